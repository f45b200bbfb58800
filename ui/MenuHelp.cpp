// The menu's cached texts and the help topics of the tablet's help page.
#include "ui/Menu.h"

#include "core/base/ScriptLine.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* HELP_FILE = "scripts\\help.txt";

const char* const GOOD_KEYS[MENU_GOODS] = {">GR00", ">GR10", ">GR20", ">GR30", ">GR40", ">GR50",
                                           ">GR60", ">GR70", ">GR80", ">GR90", ">PT10"};
const char* const CROP_KEYS[MENU_GOODS] = {">GR01", ">GR11", ">GR21", ">GR31", ">GR41", ">GR51",
                                           ">GR61", ">GR71", ">GR81", ">GR91", ">PT11"};
const char* const ORCHARD_KEYS[MENU_ORCHARD_TEXTS] = {">OR01", ">OR02", ">OR03", ">OR04", ">OR05"};

// Copies at most `size` - 1 characters and the zero.
void CopyCut(char* to, size_t size, const char* from)
{
    std::snprintf(to, size, "%s", from ? from : "");
}

} // namespace

void EMenu::CacheTexts()
{
    for (int i = 0; i < MENU_GOODS; ++i) {
        CopyCut(m_szGoodNames[i], MENU_TEXT_CHARS, TextMgr.GetText(GOOD_KEYS[i]));
        CopyCut(m_szCropNames[i], MENU_TEXT_CHARS, TextMgr.GetText(CROP_KEYS[i]));
    }
    for (int i = 0; i < MENU_ORCHARD_TEXTS; ++i)
        CopyCut(m_szOrchardTexts[i], MENU_TEXT_CHARS, TextMgr.GetText(ORCHARD_KEYS[i]));
    ReadHelp();
}

void EMenu::ReadHelp()
{
    CScriptFile file;
    if (!file.Open(HELP_FILE))
        return;
    m_iHelpTopicCount = 0;
    m_iHelpTopicShown = 0;
    strHelpTopic* topic = nullptr;
    char line[HELP_READ_CHARS + 1];
    while (file.ReadNextLine(line, HELP_READ_CHARS)) {
        if (IsKeyword(line, "category")) {
            if (m_iHelpTopicCount >= MENU_HELP_TOPICS)
                break;
            topic = &m_HelpTopics[m_iHelpTopicCount++];
            *topic = strHelpTopic{};
            CopyCut(topic->m_szTitle, HELP_TITLE_CHARS, GetLineRest(line));
        } else if (!topic) {
            continue;
        } else if (IsKeyword(line, "fruit_company")) {
            topic->m_bFruitCompany = 1;
        } else if (IsKeyword(line, "text")) {
            WrapHelpParagraph(*topic, GetLineRest(line));
        }
    }
    Console.Print("Po odczytaniu pomocy");
}

// Lines of at most 89 characters, broken at the last blank that fits (the
// blank begins the next line), then an empty line as the paragraph's gap.
void EMenu::WrapHelpParagraph(strHelpTopic& topic, const char* text)
{
    if (topic.m_dwLines >= HELP_TOPIC_LINES) {
        Console.Print("Przekroczono dwLinii");
        return;
    }
    const size_t length = std::strlen(text);
    size_t p = 0;
    while (length - p >= static_cast<size_t>(HELP_LINE_CHARS)) {
        size_t blank = p + HELP_LINE_CHARS - 1;
        while (blank > p && text[blank] != ' ')
            --blank;
        if (blank == p)
            return;   // a word of 90 characters or more ends the paragraph
        std::memcpy(topic.m_szLines[topic.m_dwLines], text + p, blank - p);
        p = blank;
        if (++topic.m_dwLines >= HELP_TOPIC_LINES) {
            Console.Print("Przekroczono dwLinii");
            return;
        }
    }
    if (length > p) {
        std::memcpy(topic.m_szLines[topic.m_dwLines], text + p, length - p);
        ++topic.m_dwLines;
        if (topic.m_dwLines < HELP_TOPIC_LINES)
            ++topic.m_dwLines;   // the gap after the paragraph
    }
}
