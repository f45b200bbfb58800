// The help topics: "scripts\help.txt" into the menu's 14 topics. Any text
// reads without harm; counts stay within their tables, every title and line
// ends within its buffer, lines hold at most 89 characters, and the same text
// gives the same topics.
#include "tests/fuzz/FuzzTarget.h"

#include "ui/Menu.h"

#include <algorithm>
#include <cstring>
#include <memory>

FUZZ_TARGET(help_txt)(const uint8_t* data, size_t size)
{
    fuzz::WriteGameFile("scripts\\help.txt", data, size);
    Menu.m_iHelpTopicCount = 0;
    Menu.ReadHelp();
    FUZZ_CHECK(Menu.m_iHelpTopicCount >= 0 && Menu.m_iHelpTopicCount <= MENU_HELP_TOPICS);
    FUZZ_CHECK(Menu.m_iHelpTopicShown == 0);
    for (int t = 0; t < Menu.m_iHelpTopicCount; ++t) {
        const strHelpTopic& topic = Menu.m_HelpTopics[t];
        FUZZ_CHECK(fuzz::IsTerminated(topic.m_szTitle, HELP_TITLE_CHARS));
        FUZZ_CHECK(topic.m_dwLines <= HELP_TOPIC_LINES);
        FUZZ_CHECK(topic.m_bFruitCompany <= 1);
        for (int l = 0; l < HELP_TOPIC_LINES; ++l)
            FUZZ_CHECK(fuzz::IsTerminated(topic.m_szLines[l], HELP_LINE_CHARS));
    }
    const auto first = std::make_unique<strHelpTopic[]>(MENU_HELP_TOPICS);
    std::copy(Menu.m_HelpTopics, Menu.m_HelpTopics + MENU_HELP_TOPICS, first.get());
    const int32_t count = Menu.m_iHelpTopicCount;
    Menu.ReadHelp();
    FUZZ_CHECK(Menu.m_iHelpTopicCount == count);
    for (int t = 0; t < count; ++t) {
        const strHelpTopic& a = first[t];
        const strHelpTopic& b = Menu.m_HelpTopics[t];
        FUZZ_CHECK(std::strcmp(a.m_szTitle, b.m_szTitle) == 0);
        FUZZ_CHECK(a.m_dwLines == b.m_dwLines && a.m_bFruitCompany == b.m_bFruitCompany);
        FUZZ_CHECK(std::memcmp(a.m_szLines, b.m_szLines, sizeof(a.m_szLines)) == 0);
    }
    Menu.m_iHelpTopicCount = 0;
}
