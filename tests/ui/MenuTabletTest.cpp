// The tablet's frame, tab bar, overview (page 80) and help (page 87) without
// a device: items, tab clicks and the recorded drawing. Places are worked by
// hand from the tablet's layout (L = 512 SX - 480 SY, T = 64 SY, ...) at the
// recorder's 1280 x 720 (SX 1.25, SY 0.9375): L 190, R 1090, T 60, B 660.
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "tests/TestSupport.h"
#include "tests/TextKeysScope.h"
#include "tests/ui/HudRecorder.h"
#include "tests/ui/TabletPage.h"
#include "ui/Menu.h"
#include "ui/MenuTablet.h"
#include "ui/Panel.h"
#include "ui/TaskNews.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float SY = CHudRecorder::SY;
constexpr uint32_t C0 = 0xCF252525u, C1 = 0xCF3C797Eu, C2 = 0x80FFFFFFu, C3 = 0xCFE0E0E0u, C4 = 0xCF3CA531u;

struct strItem {
    int32_t id;
    int32_t type;
    std::string text;
    float x, y;   // pixels
    uint32_t box;
    bool operator==(const strItem& o) const
    {
        return id == o.id && type == o.type && text == o.text && std::fabs(x - o.x) < 0.01f &&
               std::fabs(y - o.y) < 0.01f && box == o.box;
    }
};

std::ostream& operator<<(std::ostream& out, const strItem& i)
{
    return out << "{" << i.id << " t" << i.type << " '" << i.text << "' (" << i.x << ", " << i.y << ") 0x"
               << std::hex << i.box << std::dec << "}";
}

std::string HelpPath() { return plat::NativePath("scripts\\help.txt"); }

class MenuTablet : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Settings = g_Settings;
        m_GameState = g_GameState;
        std::memcpy(m_Colors, PanelColors, sizeof(m_Colors));
        std::memcpy(m_News, TaskNews::s_News, sizeof(m_News));
        std::memcpy(m_Skills, Player.m_fStatistics, sizeof(m_Skills));
        m_Help = testsupport::ReadWholeFile(HelpPath());
        const uint32_t colors[PANEL_COLORS] = {C0, C1, C2, C3, C4};
        std::memcpy(PanelColors, colors, sizeof(colors));
        std::memset(TaskNews::s_News, 0, sizeof(TaskNews::s_News));
        m_Recorder = std::make_unique<CHudRecorder>();
        Panel.m_Currency.SetColor(0xFFFFFFFFu);
        m_Keys.Add({">MP00=Overview", ">MP01=Fields", ">MP02=Vehicles", ">MP23=Contracts", ">NT16=Services",
                    ">MP66=Animals", ">MP116=Buildings", ">HCN0=Help", ">MINFO=Farm info", ">G02=News",
                    ">G06=Tips", ">MO00=Skills", ">MO01=One", ">MO02=Two", ">MO03=Three", ">MO04=Level",
                    ">MO17=Progress", ">MO06=Driving", ">MO07=Ploughing", ">MO08=Sowing", ">MO09=S3",
                    ">MO10=S4", ">MO11=S5", ">MO12=S6", ">MO13=S7", ">MO14=S8", ">MO15=Dealer", ">MO16=Hiring"});
        Menu.Off();
        Engine.m_bWorldLoaded = 0;
        Engine.m_bScriptedCamera = 0;
        Engine.m_FrameTime = 1.0f / 30.0f;
        g_Settings.FruitWorldStarted = 0;
    }
    void TearDown() override
    {
        Menu.Off();
        Engine.m_bQuit = 0;
        testsupport::WriteWholeFile(HelpPath(), m_Help);
        Menu.ReadHelp();
        m_Recorder.reset();
        std::memcpy(PanelColors, m_Colors, sizeof(m_Colors));
        std::memcpy(TaskNews::s_News, m_News, sizeof(m_News));
        std::memcpy(Player.m_fStatistics, m_Skills, sizeof(m_Skills));
        g_GameState = m_GameState;
        g_Settings = m_Settings;
    }
    static void Open(int32_t page) { OpenMenuPage(page); }
    static std::vector<strItem> Items()
    {
        std::vector<strItem> items;
        for (const EMenuItem* i = Menu.m_pItems; i; i = i->m_pNext)
            items.insert(items.begin(), strItem{i->m_iId, i->m_iType, i->m_szText, i->m_fX, i->m_fY, i->m_dwBoxColor});
        return items;
    }
    static void Act(int32_t id) { ClickMenuItem(id); }
    // The tab bar at the recorder's screen with the tab of `page` current:
    // centres 108 SY apart from 512 SX - 378 SY, at 74 SY.
    static std::vector<strItem> Tabs(int32_t page)
    {
        const char* const texts[] = {"Overview", "Fields", "Vehicles", "Contracts", "Services",
                                     "Animals", "Buildings", "Help"};
        std::vector<strItem> tabs;
        for (int32_t k = 0; k < 8; ++k)
            tabs.push_back({k, MENU_BUTTON, texts[k], 285.625f + 101.25f * static_cast<float>(k), 69.375f,
                            80 + k == page ? C4 : C1});
        return tabs;
    }
    // The frame of a page other than 86 with this title and money text.
    static std::vector<strHudCall> Frame(const char* title, const char* money)
    {
        return {HudBox(190, 60, 730, 660, C2),
                HudBox(730, 60, 1090, 660, C3),
                HudBox(190, 60, 1090, 93.75f, C3),
                HudBox(190, 39.375f, 1090, 60, C0),
                HudText(title, 208.75f, 42.1875f, C3, 15, 0),
                HudText(money, 1046.875f, 42.1875f, C3, 15, 2),
                HudPicture("hud_currency_euro.tga", 1052.5f, 43.125f, 1067.5f, 55.3125f, 0xFFFFFFFFu)};
    }

    strEngineSettings m_Settings;
    strGameState m_GameState;
    uint32_t m_Colors[PANEL_COLORS] = {};
    char m_News[TaskNews::NEWS_LINES][TaskNews::NEWS_LINE_CHARS] = {};
    float m_Skills[PLAYER_STATISTICS] = {};
    std::string m_Help;
    std::unique_ptr<CHudRecorder> m_Recorder;
    testsupport::CTextKeysScope m_Keys;
};

// Page 80's items: the tabs, ">G02" and the news lines that are not empty,
// 24 SY apart without gaps, only the first a button.
TEST_F(MenuTablet, OverviewItemsAndNews)
{
    Open(PAGE_TABLET_OVERVIEW);
    EXPECT_EQ(Menu.m_bMapOnPage, 1);
    std::vector<strItem> want = Tabs(80);
    want.push_back({8, MENU_LABEL, "News", 786.25f, 144.375f, 0});
    EXPECT_EQ(Items(), want);

    std::strcpy(TaskNews::s_News[0], "Plough the field");
    std::strcpy(TaskNews::s_News[2], "Sell the wheat");
    ShowPageNow(Menu, PAGE_TABLET_OVERVIEW);
    want.push_back({9, MENU_BUTTON, "Plough the field", 805.0f, 166.875f, 0});
    want.push_back({10, MENU_LABEL, "Sell the wheat", 805.0f, 189.375f, 0});
    EXPECT_EQ(Items(), want);
}

// On 1920 x 1080 the tablet is 1350 wide and centred, its tabs 151.875 apart.
TEST_F(MenuTablet, TabsOnAWideScreen)
{
    g_Settings.ScreenWidth = 1920;
    g_Settings.ScreenHeight = 1080;
    g_Settings.UIScaleX = 1.875f;
    g_Settings.UIScaleY = 1.40625f;
    Open(PAGE_TABLET_OVERVIEW);
    for (int32_t k = 0; k < 8; ++k) {
        const EMenuItem* tab = Menu.FindItem(k);
        ASSERT_NE(tab, nullptr);
        EXPECT_FLOAT_EQ(tab->m_fX, 428.4375f + 151.875f * static_cast<float>(k)) << k;
    }
    m_Recorder->Clear();
    DrawTabletFrame(Menu);
    ASSERT_GE(m_Recorder->Calls().size(), 1u);
    const strHudCall& body = m_Recorder->Calls()[0];
    EXPECT_FLOAT_EQ(body.left, 285.0f);
    EXPECT_FLOAT_EQ(m_Recorder->Calls()[1].right - body.left, 1350.0f);
}

// Tab clicks: another tab's page shows at once without fading in; the tab
// of the page shown does nothing on page 80 and rebuilds page 87.
TEST_F(MenuTablet, TabClicks)
{
    Menu.m_iHelpTopicCount = 0;
    Open(PAGE_TABLET_OVERVIEW);
    Menu.m_fPageTimer = 0.25f;
    Act(0);
    EXPECT_EQ(Menu.m_iPage, PAGE_TABLET_OVERVIEW);
    EXPECT_EQ(Menu.m_fPageTimer, 0.25f);
    Act(8);
    EXPECT_EQ(Menu.m_fPageTimer, 0.25f);
    Act(6);
    EXPECT_EQ(Menu.m_iPage, PAGE_TABLET_BUILDINGS);
    EXPECT_EQ(Menu.m_fPageTimer, 1.0f);
    m_Recorder->Clear();
    DrawTabletFrame(Menu);   // page 86: one translucent body
    ASSERT_GE(m_Recorder->Calls().size(), 2u);
    ExpectCalls({m_Recorder->Calls()[0], m_Recorder->Calls()[1]},
                {HudBox(190, 60, 1090, 660, C2), HudBox(190, 60, 1090, 93.75f, C3)}, "page 86's body");

    ShowPageNow(Menu, PAGE_TABLET_OVERVIEW);
    Act(7);
    EXPECT_EQ(Menu.m_iPage, PAGE_TABLET_HELP);
    EXPECT_EQ(Items(), Tabs(87));
    Menu.m_fPageTimer = 0.25f;
    Act(7);
    EXPECT_EQ(Menu.m_iPage, PAGE_TABLET_HELP);
    EXPECT_EQ(Menu.m_fPageTimer, 1.0f);
    Act(0);
    EXPECT_EQ(Menu.m_iPage, PAGE_TABLET_OVERVIEW);
}

// Page 80 drawn: the frame with the money in groups of three (a negative
// amount shows 0), the overview's texts and each skill as level and percent.
TEST_F(MenuTablet, OverviewDrawing)
{
    Open(PAGE_TABLET_OVERVIEW);
    const float skills[PLAYER_STATISTICS] = {0.0f, 2.5f, 100.0f, 3.25f, 0, 0, 0, 0, 0, 0, 99.99f};
    std::memcpy(Player.m_fStatistics, skills, sizeof(skills));
    g_GameState.Money = 1234567;
    m_Recorder->Clear();
    DrawTabletOverview(Menu);

    std::vector<strHudCall> want = Frame("FARM INFO", "1 234 567 ");
    want.push_back(HudText("Tips", 786.25f, 303.75f, C0, 12, 0));
    want.push_back(HudText("Skills", 226, 135, C0, 14, 0));
    const char* const notes[] = {"One", "Two", "Three"};
    for (int i = 0; i < 3; ++i)
        want.push_back(HudText(notes[i], 226, 156.09375f + 16.875f * static_cast<float>(i), C0, 11, 0));
    const char* const labels[] = {"Driving", "Ploughing", "Sowing", "S3", "S4", "S5",
                                  "S6", "S7", "S8", "Dealer", "Hiring"};
    const char* const values[] = {"Level 1. Progress 0%.", "Level 3. Progress 50%.", "Level 101. Progress 0%.",
                                  "Level 4. Progress 25%.", "Level 1. Progress 0%.", "Level 1. Progress 0%.",
                                  "Level 1. Progress 0%.", "Level 1. Progress 0%.", "Level 1. Progress 0%.",
                                  "Level 1. Progress 0%.", "Level 100. Progress 98%."};
    for (int s = 0; s < PLAYER_STATISTICS; ++s) {
        const float y = 223.59375f + 33.75f * static_cast<float>(s);   // 14.4 + 21.6 SY a skill
        want.push_back(HudText(labels[s], 226, y, C0, 11, 0));
        want.push_back(HudText(values[s], 226, y + 13.5f, C0, 11, 0));
    }
    ExpectCalls(m_Recorder->Calls(), want, "overview");
    EXPECT_FLOAT_EQ(Menu.m_fTabletLeft, 172.0f);    // 40 + 0.11 x 1200
    EXPECT_FLOAT_EQ(Menu.m_fTabletRight, 1108.0f);
    EXPECT_FLOAT_EQ(Menu.m_fTabletTop, 60.0f);
    EXPECT_FLOAT_EQ(Menu.m_fTabletBottom, 636.0f);

    g_GameState.Money = -5;
    m_Recorder->Clear();
    DrawTabletFrame(Menu);
    ExpectCalls(m_Recorder->Calls(), Frame("FARM INFO", "0"), "negative money");
}

// Page 87 on a help file: topic 2 of the fruit company is hidden outside the
// fruit world, the second button shows topic 3, whose 36 lines reach 669 SY;
// without a help file only the tabs and no text.
TEST_F(MenuTablet, HelpPage)
{
    std::string file = "category One\r\ntext First.\r\ncategory Two\r\nfruit_company\r\ntext Second.\r\n"
                       "category Three\r\n";
    for (int i = 0; i < 17; ++i)
        file += "text Line " + std::to_string(i) + "\r\n";
    const std::string x89(89, 'x');
    file += "text " + x89 + " end\r\ncategory Four\r\n";
    testsupport::WriteWholeFile(HelpPath(), file);
    Menu.ReadHelp();
    ASSERT_EQ(Menu.m_iHelpTopicCount, 4);
    ASSERT_EQ(Menu.m_HelpTopics[2].m_dwLines, 36u);

    Open(PAGE_TABLET_HELP);
    std::vector<strItem> want = Tabs(87);
    want.push_back({8, MENU_BUTTON, "One", 921.25f, 133.125f, C4});
    want.push_back({9, MENU_BUTTON, "Three", 921.25f, 178.125f, C1});
    want.push_back({10, MENU_BUTTON, "Four", 921.25f, 223.125f, C1});
    EXPECT_EQ(Items(), want);

    Act(9);
    EXPECT_EQ(Menu.m_iHelpTopicShown, 2);
    EXPECT_EQ(Menu.m_fPageTimer, 1.0f);
    EXPECT_EQ(Menu.FindItem(9)->m_dwBoxColor, C4);
    g_GameState.Money = 20000;
    m_Recorder->Clear();
    DrawTabletHelp(Menu);
    std::vector<strHudCall> draw = Frame("HELP", "20 000 ");
    for (int i = 0; i < 17; ++i)
        draw.push_back(HudText("Line " + std::to_string(i), 226, (144.0f + 30.0f * i) * SY, C0, 11, 0));
    draw.push_back(HudText(x89, 226, 654.0f * SY, C0, 11, 0));
    draw.push_back(HudText(" end", 226, 669.0f * SY, C0, 11, 0));
    ExpectCalls(m_Recorder->Calls(), draw, "topic Three");

    g_Settings.FruitWorldStarted = 1;
    ShowPageNow(Menu, PAGE_TABLET_HELP);
    ASSERT_NE(Menu.FindItem(11), nullptr);
    EXPECT_EQ(std::string(Menu.FindItem(9)->m_szText), "Two");

    Act(0);
    EXPECT_EQ(Menu.m_iPage, PAGE_TABLET_OVERVIEW);

    // No help file: the topics as a game without one has them.
    plat::RemoveFile(HelpPath().c_str());
    for (strHelpTopic& topic : Menu.m_HelpTopics)
        topic = strHelpTopic{};
    Menu.m_iHelpTopicCount = Menu.m_iHelpTopicShown = 0;
    Menu.ReadHelp();
    ShowPageNow(Menu, PAGE_TABLET_HELP);
    EXPECT_EQ(Items(), Tabs(87));
    m_Recorder->Clear();
    DrawTabletHelp(Menu);
    ExpectCalls(m_Recorder->Calls(), Frame("HELP", "20 000 "), "no help file");
}

} // namespace
