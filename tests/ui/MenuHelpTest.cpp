// The help topics file and the menu's cached texts.
#include "core/base/TextMgr.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"
#include "tests/TextKeysScope.h"
#include "ui/Menu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string HelpPath() { return plat::NativePath("scripts\\help.txt"); }

class MenuHelp : public ::testing::Test {
protected:
    void SetUp() override { m_Help = testsupport::ReadWholeFile(HelpPath()); }
    void TearDown() override
    {
        testsupport::WriteWholeFile(HelpPath(), m_Help);
        m_Keys.reset();
        Menu.CacheTexts();
    }
    // Reads the help file holding these lines (CR LF ends); returns what
    // the log gained.
    static std::string Read(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        testsupport::WriteWholeFile(HelpPath(), text);
        testsupport::CFileMark log("!console.txt");
        Menu.ReadHelp();
        return log.Since();
    }
    static void AddKeys(const std::vector<std::string>& lines) { testsupport::CTextKeysScope::Add(lines); }
    static std::vector<std::string> Lines(const strHelpTopic& topic)
    {
        std::vector<std::string> lines;
        for (uint32_t i = 0; i < topic.m_dwLines; ++i)
            lines.emplace_back(topic.m_szLines[i]);
        return lines;
    }
    std::string m_Help;
    std::optional<testsupport::CTextKeysScope> m_Keys{std::in_place};
};

// Paragraphs wrap at the last blank among 90 characters, the blank
// beginning the next line; each ends with an empty gap line.
TEST_F(MenuHelp, ParagraphsWrapIntoLinesOfAtMost89Characters)
{
    const std::string a50(50, 'a'), b39(39, 'b'), x89(89, 'x'), w90(90, 'w');
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"89 characters: one line and the gap", x89, {x89, ""}},
        {"90 characters: split at the last blank", a50 + " " + b39, {a50, " " + b39, ""}},
        {"two blanks: the later one breaks", "ab " + a50 + " " + std::string(36, 'c'),
         {"ab " + a50, " " + std::string(36, 'c'), ""}},
        {"a word of 90 characters: nothing", w90, {}},
        {"a word of 90 characters, then a blank: nothing", w90 + " end", {}},
        {"89 characters, then a blank: one line", x89 + " end", {x89, " end", ""}},
        {"a word of 90 after a short one: the short one, no gap", "ab " + w90 + " cd", {"ab"}},
        {"a long paragraph: three lines and the gap",
         std::string(80, 'k') + " " + std::string(80, 'm') + " " + std::string(10, 'n'),
         {std::string(80, 'k'), " " + std::string(80, 'm'), " " + std::string(10, 'n'), ""}},
    };
    for (const Case& c : cases) {
        Read({"category Topic", "text " + c.text});
        ASSERT_EQ(Menu.m_iHelpTopicCount, 1) << c.what;
        EXPECT_EQ(Lines(Menu.m_HelpTopics[0]), c.lines) << c.what;
    }
}

// Lines before the first "category" do nothing; the 15th category and
// everything after it are ignored; titles are cut at 63 characters.
TEST_F(MenuHelp, TopicsBeginAtCategoryLinesAndStopAtFourteen)
{
    std::vector<std::string> lines = {"text Before any topic.", "fruit_company"};
    for (int i = 1; i <= 15; ++i) {
        lines.push_back("CATEGORY Topic " + std::to_string(i));
        lines.push_back("Text Paragraph " + std::to_string(i) + ".");
    }
    lines.push_back("fruit_company");
    lines.push_back("category " + std::string(70, 't'));
    const std::string log = Read(lines);

    ASSERT_EQ(Menu.m_iHelpTopicCount, 14);
    EXPECT_EQ(Menu.m_iHelpTopicShown, 0);
    EXPECT_STREQ(Menu.m_HelpTopics[0].m_szTitle, "Topic 1");
    EXPECT_EQ(Lines(Menu.m_HelpTopics[0]), (std::vector<std::string>{"Paragraph 1.", ""}));
    EXPECT_EQ(Menu.m_HelpTopics[0].m_bFruitCompany, 0);
    EXPECT_STREQ(Menu.m_HelpTopics[13].m_szTitle, "Topic 14");
    EXPECT_EQ(Lines(Menu.m_HelpTopics[13]), (std::vector<std::string>{"Paragraph 14.", ""}));
    EXPECT_EQ(Menu.m_HelpTopics[13].m_bFruitCompany, 0);
    EXPECT_TRUE(testsupport::HasLine(log, "Po odczytaniu pomocy"));

    Read({"category " + std::string(70, 't'), "fruit_company"});
    ASSERT_EQ(Menu.m_iHelpTopicCount, 1);
    EXPECT_EQ(std::string(Menu.m_HelpTopics[0].m_szTitle), std::string(63, 't'));
    EXPECT_EQ(Menu.m_HelpTopics[0].m_bFruitCompany, 1);
}

// A topic holds 36 lines: the paragraph that would pass them logs
// "Przekroczono dwLinii" and loses its rest; later paragraphs log again.
TEST_F(MenuHelp, ATopicHoldsThirtySixLines)
{
    std::vector<std::string> lines = {"category Full"};
    for (int i = 0; i < 17; ++i)
        lines.push_back("text Short " + std::to_string(i));   // 34 lines with their gaps
    const std::string long3 = std::string(80, 'k') + " " + std::string(80, 'm') + " " + std::string(80, 'n');
    lines.push_back("text " + long3);
    lines.push_back("text Too late.");
    const std::string log = Read(lines);

    const strHelpTopic& topic = Menu.m_HelpTopics[0];
    ASSERT_EQ(topic.m_dwLines, 36u);
    EXPECT_STREQ(topic.m_szLines[33], "");
    EXPECT_EQ(std::string(topic.m_szLines[34]), std::string(80, 'k'));
    EXPECT_EQ(std::string(topic.m_szLines[35]), " " + std::string(80, 'm'));
    EXPECT_EQ(testsupport::LinesStarting(log, "Przekroczono dwLinii"), 2);

    // The last line's gap is not counted past 36.
    lines.assign({"category Full"});
    for (int i = 0; i < 17; ++i)
        lines.push_back("text Short " + std::to_string(i));
    lines.push_back("text " + std::string(80, 'k') + " " + std::string(20, 'e'));
    EXPECT_EQ(testsupport::LinesStarting(Read(lines), "Przekroczono dwLinii"), 0);
    EXPECT_EQ(topic.m_dwLines, 36u);
    EXPECT_EQ(std::string(topic.m_szLines[35]), " " + std::string(20, 'e'));
}

// Keys are replaced before the keywords are tested; a missing file changes
// nothing and logs nothing.
TEST_F(MenuHelp, KeysAreExpandedBeforeKeywordsAndAMissingFileKeepsTheTopics)
{
    AddKeys({">HTCAT = category", ">HTFRUIT = fruit_company"});
    Read({">HTCAT Orchards", ">HTFRUIT", "text Pick >GR01 early."});
    ASSERT_EQ(Menu.m_iHelpTopicCount, 1);
    EXPECT_STREQ(Menu.m_HelpTopics[0].m_szTitle, "Orchards");
    EXPECT_EQ(Menu.m_HelpTopics[0].m_bFruitCompany, 1);
    EXPECT_EQ(Lines(Menu.m_HelpTopics[0]), (std::vector<std::string>{"Pick Wheat early.", ""}));

    std::remove(HelpPath().c_str());
    testsupport::CFileMark log("!console.txt");
    Menu.ReadHelp();
    EXPECT_EQ(log.Since(), "");
    EXPECT_EQ(Menu.m_iHelpTopicCount, 1);
    EXPECT_STREQ(Menu.m_HelpTopics[0].m_szTitle, "Orchards");
}

// The sample file: three topics, the third the fruit company's, a long
// paragraph wrapped and a key replaced.
TEST_F(MenuHelp, TheSampleFileHoldsThreeTopics)
{
    Menu.ReadHelp();
    ASSERT_EQ(Menu.m_iHelpTopicCount, 3);
    EXPECT_STREQ(Menu.m_HelpTopics[0].m_szTitle, "Fields and crops");
    EXPECT_EQ(Lines(Menu.m_HelpTopics[0]),
              (std::vector<std::string>{
                  "Every field on the map can be bought at the field purchase point; the tablet shows the",
                  " fields you own, their crop and the work each of them needs next.", "",
                  "Plough, sow, fertilise and harvest: a field of Wheat is ready in summer.", 
                  ""}));
    EXPECT_EQ(Menu.m_HelpTopics[0].m_bFruitCompany, 0);
    EXPECT_EQ(Menu.m_HelpTopics[1].m_bFruitCompany, 0);
    EXPECT_STREQ(Menu.m_HelpTopics[2].m_szTitle, "Fruit company");
    EXPECT_EQ(Menu.m_HelpTopics[2].m_bFruitCompany, 1);
}

// The cached texts: ten goods and ">PT10", ten crops and ">PT11", five
// orchard texts, each cut at 63 characters.
TEST_F(MenuHelp, CachedTextsAreCutAt63Characters)
{
    // Keys given again keep the blank after "=" (the language file's rule):
    // each text below is that blank and 70, 63 or 62 letters.
    AddKeys({">GR00 = " + std::string(70, 'g'), ">PT11 = " + std::string(63, 'p'), ">OR05 = " + std::string(62, 'o')});
    Menu.CacheTexts();
    EXPECT_EQ(std::string(Menu.m_szGoodNames[0]), " " + std::string(62, 'g'));
    EXPECT_STREQ(Menu.m_szGoodNames[9], "Sugar beets");
    EXPECT_STREQ(Menu.m_szGoodNames[10], "Silage");
    EXPECT_STREQ(Menu.m_szCropNames[0], "Wheat");
    EXPECT_STREQ(Menu.m_szCropNames[9], "Sugar beet");
    EXPECT_EQ(std::string(Menu.m_szCropNames[10]), " " + std::string(62, 'p'));
    EXPECT_STREQ(Menu.m_szOrchardTexts[0], "Cherries");
    EXPECT_EQ(std::string(Menu.m_szOrchardTexts[4]), " " + std::string(62, 'o'));   // exactly 63: whole
}

} // namespace
