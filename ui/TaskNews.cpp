#include "ui/TaskNews.h"

#include "core/base/TextCopy.h"
#include "core/base/TextMgr.h"

#include <cstring>
#include <string>

void TaskNews::Reset()
{
    s_fTimer = 0.0f;
    for (char* line : s_News)
        line[0] = 0;
}

void TaskNews::Add(const char* text)
{
    for (int i = NEWS_LINES - 1; i > 0; --i)
        std::memcpy(s_News[i], s_News[i - 1], NEWS_TEXT);
    CopyCut(s_News[0], text);
}

void TaskNews::AddKey(const char* key)
{
    const std::string textKey = std::string(">") + (key ? key : "");
    Add(TextMgr.GetText(textKey.c_str()));
}
void TaskNews::Advance(float frameTime) { s_fTimer += frameTime; }
bool TaskNews::Save(FILE*) { return true; }
bool TaskNews::Load(FILE*) { return true; }
void TaskNews::ClearText() { s_TaskText[0] = 0; }
