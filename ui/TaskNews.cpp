#include "ui/TaskNews.h"

#include "audio/SoundCache.h"
#include "audio/SoundMgr.h"
#include "core/app/App.h"
#include "core/base/SaveStream.h"
#include "core/base/TextCopy.h"
#include "core/base/TextMgr.h"
#include "core/engine/Settings.h"
#include "core/input/CommandMgr.h"
#include "platform/os/Os.h"
#include "ui/Panel.h"

#include <cstring>

namespace {

constexpr size_t LINES_BYTES = sizeof(TaskNews::s_News);
static_assert(LINES_BYTES == 320, "five lines of 64 bytes");
static_assert(TaskNews::SECTION_BYTES == 324, "the lines and the age");

constexpr float TEXT_SIZE = 13.0f;

} // namespace

bool TaskNews::Reset()
{
    std::memset(s_News, 0, LINES_BYTES);
    bool cached = false;
    if (FILE* file = plat::OpenFile(SOUND_FILE, "rb")) {
        std::fclose(file);
        cached = CSoundCache::LoadToCache(SOUND_FILE) != 0;
    }
    s_fTimer = SHOW_SECONDS;
    return cached;
}

void TaskNews::Advance(float frameTime) { s_fTimer += frameTime; }

void TaskNews::Add(const char* text)
{
    if (!text || !text[0])
        return;
    std::memmove(s_News[1], s_News[0], (NEWS_LINES - 1) * NEWS_LINE_CHARS);
    CopyCut(s_News[0], text);
    s_fTimer = 0.0f;
    // The chime: a plain 2D one-shot at full volume, pan centred (nothing
    // with the setting `sound` off or when it cannot be created).
    SoundMgr.PlaySound2DOnce(SOUND_FILE, 1.0f);
}

void TaskNews::AddKey(const char* key)
{
    if (!key || !key[0])
        return;
    char textKey[NEWS_LINE_CHARS];
    std::snprintf(textKey, sizeof(textKey), ">%s", key);
    Add(TextMgr.GetText(textKey));
}

bool TaskNews::Save(FILE* file)
{
    if (!file)
        return false;
    const bool lines = WriteBytes(file, s_News, LINES_BYTES);
    const bool age = WriteFloat(file, s_fTimer);
    return lines && age;
}

bool TaskNews::Load(FILE* file)
{
    if (!file)
        return false;
    char lines[NEWS_LINES][NEWS_LINE_CHARS];
    float age = 0.0f;
    const bool linesRead = ReadBytes(lines, file, LINES_BYTES);
    const bool ageRead = ReadFloat(&age, file);
    if (!linesRead || !ageRead)
        return false;
    // A damaged save's lines may lack their terminators: each line ends at
    // its last byte, so the panel and the tablet never read past 64 bytes.
    for (char* line : lines)
        line[NEWS_LINE_CHARS - 1] = 0;
    std::memcpy(s_News, lines, LINES_BYTES);
    s_fTimer = age;
    return true;
}

void TaskNews::ClearText() { s_TaskText[0] = 0; }

bool TaskNews::PanelShown() { return s_fTimer >= 0.0f && s_fTimer <= SHOW_SECONDS && s_News[0][0] != 0; }

bool TaskNews::BuildPrompt(char* line, size_t size)
{
    if (!line || size == 0 || !(s_fTimer < SHOW_SECONDS))
        return false;
    // A key outside the table shows the name stored for key 0, as an unbound
    // command does.
    int32_t code = CommandMgr.m_Bindings[TABLET_COMMAND][0];
    if (code < 0 || code >= MAX_KEY_CODES)
        code = 0;
    std::snprintf(line, size, "'%.*s': %s.", KEY_NAME_CHARS - 1, CommandMgr.m_KeyNames[code],
                  TextMgr.GetText(">G01"));
    return true;
}

void TaskNews::Draw(CPanel& panel)
{
    if (!PanelShown())
        return;
    const uint32_t* colors = PanelColors;
    const float sx = g_Settings.UIScaleX;
    const float sy = g_Settings.UIScaleY;
    // The half-width is 170 layout units of the screen's height.
    const float left = 512.0f * sx - 170.0f * sy;
    const float right = 512.0f * sx + 170.0f * sy;
    panel.DrawBox(left, 420.0f * sy, right, 500.0f * sy, colors[2]);
    panel.DrawBox(left, 402.0f * sy, right, 420.0f * sy, colors[0]);
    DrawScreenText(TextMgr.GetText(">G04"), colors[3], 512.0f * sx, 404.0f * sy, TEXT_SIZE, true, false);
    DrawScreenText(s_News[0], colors[0], 512.0f * sx, 450.0f * sy, TEXT_SIZE, true, false);
}
