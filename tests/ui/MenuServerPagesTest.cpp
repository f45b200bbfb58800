// The server-list pages without a device or a network: their items and
// actions, the game-server list (rows, hover, wheel scrolling, the click that
// joins a game) and the delay warning, with answers handed to the menu as
// the server browser hands them. Places are reference units times the
// recorder's 1280 x 720 scales.
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "multiplayer/Multi.h"
#include "multiplayer/ServerBrowser.h"
#include "tests/TestSupport.h"
#include "tests/TextKeysScope.h"
#include "tests/multiplayer/GameServerDetails.h"
#include "tests/ui/HudRecorder.h"
#include "tests/ui/TabletPage.h"
#include "ui/Menu.h"
#include "ui/MenuMainPages.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float SX = CHudRecorder::SX;
constexpr float SY = CHudRecorder::SY;
// Expected text colours: ROW for a server row, HOVER for the one row under the cursor.
constexpr uint32_t ROW = 0xFFBBE8F2u;
constexpr uint32_t HOVER = 0xFFE0B33Au;

// Menu, Multi, Engine and Mouse are globals, so what one test leaves in them would reach the next.
// SetUp and TearDown therefore both close the menu and empty the server list, and g_GameState is
// copied whole and put back.
class MenuServerPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_GameState = g_GameState;
        m_Recorder = std::make_unique<CHudRecorder>();
        // Short known texts for the keys let the tests compare items with literals such as "Back".
        m_Keys.Add({">MI06=LAN", ">MI07=Internet", ">MBack=Back", ">MI08=players", ">MI09=of", ">MI10=at",
                    ">MI11=ping", ">MI12=World", ">MAlps=Alps", ">MEurope=Europe", ">MFruit=Fruit"});
        Menu.Off();
        Menu.DeleteGameServers();
        Engine.m_bWorldLoaded = 0;
        Engine.m_bScriptedCamera = 0;
        Engine.m_WorldToStart[0] = 0;
        Multi.m_bMultiOn = Multi.m_bHost = 0;
        Multi.m_ServerToJoin = 0;
        Multi.m_bDelay = Multi.m_bWaitDelay = Multi.m_bReadDelay = 0;
        // An opened page takes the current wheel value as its starting point, so scrolling is
        // counted from 0 in tests that leave this alone.
        Mouse.m_State.wheel = 0.0;
        // No picture is loaded here; this name is what the recorder reports for the list's frame.
        std::snprintf(Menu.m_Frames[1].m_TextureName, RECT_TEXTURE_NAME_CHARS, "menu_ramka2.tga");
    }
    void TearDown() override
    {
        Menu.m_Frames[1].m_bCreated = 0;
        Menu.Off();
        Menu.DeleteGameServers();
        Engine.m_bQuit = 0;
        Engine.m_WorldToStart[0] = 0;
        Multi.m_bMultiOn = 0;
        Multi.m_bDelay = Multi.m_bWaitDelay = Multi.m_bReadDelay = 0;
        Mouse.m_State.wheel = 0.0;
        m_Recorder.reset();
        g_GameState = m_GameState;
    }
    // Servers "S0".."S<n-1>" answer in this order; each its own map, address and identity.
    static void AddServers(int n, const char* map = "1")
    {
        for (int i = 0; i < n; ++i) {
            const std::string name = "S" + std::to_string(i);
            const plat::OnlineServerEntry e =
                GameServerDetails(10u << 24 | static_cast<uint32_t>(i), 27015, map, 1, 3, name.c_str(), 100u + i);
            Menu.AddGameServer(&e);
        }
    }
    // The page's drawing of one frame: its texts.
    std::vector<strHudCall> Draw()
    {
        m_Recorder->Clear();
        Menu.m_Frames[1].m_bCreated = 1;   // the page's build loads pictures that the tests do not have
        // Drawing also handles the page's input: the wheel, the cursor and the released button
        // take effect in this call. Each Draw() therefore counts as one frame, and drawing twice
        // can scroll twice if the wheel changed in between.
        DrawServerListPage(Menu);
        return m_Recorder->Calls();
    }
    // The row texts drawn, each cut at its first blank (the server's name).
    std::vector<std::string> RowNames()
    {
        std::vector<std::string> names;
        // Rows are told from the other texts by their size, 16 units; the delay warning uses 10. A
        // text without a blank is kept whole, because find then gives npos.
        for (const strHudCall& c : Draw())
            if (c.kind == EHudCall::Text && c.size == 16.0f * SY)
                names.push_back(c.name.substr(0, c.name.find(' ')));
        return names;
    }

    testsupport::CTextKeysScope m_Keys;
    std::unique_ptr<CHudRecorder> m_Recorder;
    strGameState m_GameState;
};

} // namespace

// Opens both list pages and checks the request sent on opening, the three items and what the two
// buttons do.
TEST_F(MenuServerPages, EachPageAsksForItsListWithItsItems)
{
    struct Case {
        int32_t page;
        const char* refresh;
        const char* logLine;
    };
    // Without a game client the request shows only as a log line. The test counts these lines and
    // compares with the count taken before, so lines logged earlier do not matter.
    const Case cases[] = {
        {PAGE_SERVERS_INTERNET, "Internet", "CMulti::CreateInternetServers - !m_pGameClient"},
        {PAGE_SERVERS_LAN, "LAN", "CMulti::CreateLANServers - !m_pGameClient"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // A value other than 0 shows that opening the page really takes over the wheel, which the
        // m_fLastWheel check below relies on.
        Mouse.m_State.wheel = 7.0;
        const int before = testsupport::LoggedCount(c.logLine);
        OpenMenuPage(c.page);
        EXPECT_EQ(testsupport::LoggedCount(c.logLine), before + 1);
        EXPECT_EQ(Menu.m_fLastWheel, 7.0f);
        struct Item {
            int32_t id, type;
            std::string text;
            float y;
            int32_t box;
        };
        const Item items[] = {{0, MENU_LABEL, " ", 120.0f, -1}, {1, MENU_BUTTON, c.refresh, 600.0f, 0},
                              {2, MENU_BUTTON, "Back", 640.0f, 0}};
        for (const Item& i : items) {
            const EMenuItem* item = Menu.FindItem(i.id);
            ASSERT_NE(item, nullptr) << i.id;
            EXPECT_EQ(item->m_iType, i.type) << i.id;
            EXPECT_EQ(item->m_szText, i.text) << i.id;
            EXPECT_EQ(item->m_fAnchorX, 512.0f * SX) << i.id;
            EXPECT_EQ(item->m_fY, i.y * SY) << i.id;
            EXPECT_EQ(item->m_bCentred, 1) << i.id;
            EXPECT_EQ(item->m_iBox, i.box) << i.id;
        }
        // Ids count up from 0, so this rules out a further item after Back.
        EXPECT_EQ(Menu.FindItem(3), nullptr);

        // Refresh asks again at once; Back goes to the main menu.
        Menu.m_pHovered = Menu.FindItem(1);
        // DoAction works on m_pHovered, so setting that pointer stands in for the mouse.
        Menu.DoAction();
        EXPECT_EQ(testsupport::LoggedCount(c.logLine), before + 2);
        EXPECT_EQ(Menu.m_iPage, c.page);
        Menu.m_pHovered = Menu.FindItem(2);
        Menu.DoAction();
        // Back only leaves a request, so the page number is not checked here.
        EXPECT_EQ(Menu.m_iRequestedPage, PAGE_MAIN);
        Menu.Off();
    }
}

// m_pServers is the newest entry and pNext leads to older ones: S2, S1, S0 after three answers.
// m_pServerTop marks the entry drawn in the first row, here the oldest.
TEST_F(MenuServerPages, TheListIsNewestFirstAndANullAnswerAddsNothing)
{
    Menu.AddGameServer(nullptr);
    EXPECT_EQ(Menu.m_iServerCount, 0);
    EXPECT_EQ(Menu.m_pServers, nullptr);
    AddServers(3);
    ASSERT_EQ(Menu.m_iServerCount, 3);
    EXPECT_STREQ(Menu.m_pServers->pEntry->m_szName, "S2");
    EXPECT_STREQ(Menu.m_pServerTop->pEntry->m_szName, "S0");   // the first answer is the first row
    EXPECT_EQ(Menu.m_pServers->pPrev, nullptr);
    EXPECT_EQ(Menu.m_pServers->pNext->pPrev, Menu.m_pServers);
    // SetUp deletes the list too and may log the same line, so only the increase counts.
    const int deletes = testsupport::LoggedCount("Delete Game Servers");
    Menu.DeleteGameServers();
    EXPECT_EQ(testsupport::LoggedCount("Delete Game Servers"), deletes + 1);
    EXPECT_TRUE(testsupport::Logged("exiting Delete Game Servers"));
    EXPECT_EQ(Menu.m_iServerCount, 0);
    EXPECT_EQ(Menu.m_pServers, nullptr);
    // This pointer leads into the list, so it has to be cleared with it; otherwise the next
    // drawing would start at a deleted entry.
    EXPECT_EQ(Menu.m_pServerTop, nullptr);
}

// Twelve servers are more than the eight rows that fit, so both ends and the full page are
// reached.
TEST_F(MenuServerPages, TheWheelScrollsTwelveServersOneRowAFrameAndStopsAtTheEnds)
{
    OpenMenuPage(PAGE_SERVERS_LAN);
    AddServers(12);
    // Rows run from the first one towards older servers: S2 first gives S2, S1, S0, and from S7 on
    // all eight rows are filled. A falling wheel moves to newer servers, a rising one back. The
    // size of the jump does not count: 0 to -10 moves one row, as does -19 to -15. Half a notch,
    // -10 to -10.5, moves nothing, but -11 then does.
    struct Step {
        double wheel;
        const char* first;
        size_t rows;
    };
    // The first answer (S0) is the oldest: the list starts at its older end.
    const Step steps[] = {
        {0.0, "S0", 1},   {1.0, "S0", 1},    {0.0, "S1", 2},    {-10.0, "S2", 3},  {-10.0, "S2", 3},
        {-10.5, "S2", 3}, {-11.0, "S3", 4},  {-12.0, "S4", 5},  {-13.0, "S5", 6},  {-14.0, "S6", 7},
        {-15.0, "S7", 8}, {-16.0, "S8", 8},  {-17.0, "S9", 8},  {-18.0, "S10", 8}, {-19.0, "S11", 8},
        {-20.0, "S11", 8}, {-19.0, "S10", 8}, {-15.0, "S9", 8},
    };
    // The steps build on each other and must stay in this order. The wheel is followed even at an
    // end: 1.0 cannot scroll past S0, yet going back to 0.0 moves on to S1, and -20 at S11 is
    // followed by S10 at -19.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.wheel);
        Mouse.m_State.wheel = s.wheel;
        const std::vector<std::string> names = RowNames();
        // Stops the test before names[0] could read an empty vector.
        ASSERT_EQ(names.size(), s.rows);
        EXPECT_EQ(names[0], s.first);
    }
}

TEST_F(MenuServerPages, RowsAreDrawnAndHoveredInTheirBands)
{
    OpenMenuPage(PAGE_SERVERS_INTERNET);
    AddServers(3);
    // One notch down makes S1 the first row. The wheel then stays at -1, so the draws below do not
    // scroll again.
    Mouse.m_State.wheel = -1.0;
    RowNames();   // S1 first: S1, S0
    // Row r covers x from 120 up to but not including 720, and y from 200 + 20r up to but not
    // including 220 + 20r. So y 219.9 is row 0, 220 is row 1, and 240 lies below the last drawn
    // row.
    struct Case {
        float x, y;   // cursor, reference units
        int hovered;  // row, -1 none
    };
    const Case cases[] = {
        {120.0f, 200.0f, 0}, {119.9f, 200.0f, -1}, {719.9f, 219.9f, 0}, {720.0f, 210.0f, -1},
        {300.0f, 220.0f, 1}, {300.0f, 239.9f, 1},  {300.0f, 240.0f, -1}, {300.0f, 199.9f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        Menu.m_fCursorX = c.x * SX;
        Menu.m_fCursorY = c.y * SY;
        std::vector<strHudCall> rows;
        for (const strHudCall& call : Draw())
            if (call.kind == EHudCall::Text)
                rows.push_back(call);
        ASSERT_EQ(rows.size(), 2u);
        for (int r = 0; r < 2; ++r) {
            EXPECT_EQ(rows[r].left, 120.0f * SX);
            EXPECT_EQ(rows[r].top, (200.0f + 20.0f * r) * SY);
            EXPECT_EQ(rows[r].size, 16.0f * SY);
            EXPECT_EQ(rows[r].align, 0);
            // With hovered at -1 no r matches, so both rows must have the plain colour.
            EXPECT_EQ(rows[r].colour, r == c.hovered ? HOVER : ROW) << r;
        }
    }
    // The recorder is cleared only when Draw() begins, so it still holds the last case's frame.
    // The picture comes first, which puts the rows on top of it.
    const strHudCall& frame = m_Recorder->Calls().front();
    EXPECT_EQ(frame.kind, EHudCall::Picture);
    EXPECT_EQ(frame.name, "menu_ramka2.tga");
    EXPECT_EQ(frame.left, 100.0f * SX);
    EXPECT_EQ(frame.top, 90.0f * SY);
    EXPECT_EQ(frame.right, 924.0f * SX);
    EXPECT_EQ(frame.bottom, 720.0f * SY);
}

TEST_F(MenuServerPages, AReleasedClickOnARowJoinsItsGameOnceThePageIsOld)
{
    // A click counts when the button was down in the previous frame and is up in this one, on a
    // page at least 1.5 old. The two refused button cases use 2.0, so the timer cannot be what
    // stops them.
    struct Case {
        const char* name;
        const char* map;
        float pageTimer;
        bool wasDown, down;
        const char* world;   // null: no join
    };
    const Case cases[] = {
        {"a click on a page 1.4 old", "1", 1.4f, true, false, nullptr},
        {"the button still down", "1", 2.0f, true, true, nullptr},
        {"the button just pressed", "1", 2.0f, false, true, nullptr},
        {"released: land", "1", 1.5f, true, false, "worlds\\land.w"},
        {"released: fruit", "2", 1.5f, true, false, "worlds\\fruit.w"},
        {"a map that is not a number starts the alps", "abc", 1.5f, true, false, "worlds\\alps.w"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenMenuPage(PAGE_SERVERS_LAN);
        // The identity needs all 64 bits: cut to 32 it would be 1, and the check on m_ServerToJoin
        // would fail.
        const plat::OnlineServerEntry e =
            GameServerDetails(10u << 24 | 5u, 27015, c.map, 1, 3, "Farm of Anna", 0xAB00000000000001ull);
        Menu.AddGameServer(&e);
        // Inside the band of the first row, which holds the only server.
        Menu.m_fCursorX = 130.0f * SX;
        Menu.m_fCursorY = 205.0f * SY;
        // Set after the page is opened, so that opening it cannot overwrite the age under test.
        Menu.m_fPageTimer = c.pageTimer;
        Menu.m_bButtonWasDown = c.wasDown;
        Menu.m_bButtonDown = c.down;
        // A join leaves these set, so they are cleared for each case; otherwise an earlier join
        // could pass for a new one.
        Multi.m_bMultiOn = 0;
        Multi.m_ServerToJoin = 0;
        Multi.m_szServerName[0] = 0;
        Engine.m_WorldToStart[0] = 0;
        Draw();
        if (!c.world) {
            EXPECT_EQ(Menu.m_bOn, 1);
            EXPECT_EQ(Multi.m_bMultiOn, 0);
            EXPECT_EQ(Multi.m_ServerToJoin, 0u);
            EXPECT_STREQ(Engine.m_WorldToStart, "");
        } else {
            // Joining closes the menu, names the world to start and turns multiplayer on as a
            // guest, not as host.
            EXPECT_EQ(Menu.m_bOn, 0);
            EXPECT_STREQ(Engine.m_WorldToStart, c.world);
            EXPECT_EQ(Multi.m_bMultiOn, 1);
            EXPECT_EQ(Multi.m_bHost, 0);
            EXPECT_EQ(Multi.m_ServerToJoin, 0xAB00000000000001ull);
            EXPECT_STREQ(Multi.m_szServerName, "Farm of Anna");
        }
        // A refused click leaves the menu open and the server listed; both are undone so that the
        // next case again has one server in the first row.
        Menu.Off();
        Menu.DeleteGameServers();
    }
}

TEST_F(MenuServerPages, TheDelayWarningShowsOnlyWithAListedServer)
{
    const std::string delay = "Multiplayer code registers update delays - check your networking hardware/software or "
                              "the multiplayer game may become sloppy.";
    OpenMenuPage(PAGE_SERVERS_LAN);
    Menu.m_fCursorX = Menu.m_fCursorY = 0.0f;
    // With no server listed nothing is written, even though the delay flag is set. Otherwise the
    // warning comes first, and a second line names the slow call. When both wait and read are set,
    // only "PacketAvailable" is named.
    struct Case {
        bool servers, wait, read;
        std::vector<std::string> lines;   // after the rows
    };
    const Case cases[] = {
        {false, true, false, {}},
        {true, false, false, {delay}},
        {true, true, true, {delay, "PacketAvailable"}},
        {true, false, true, {delay, "ReadPacket"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.size());
        Menu.DeleteGameServers();
        if (c.servers)
            AddServers(1);
        Multi.m_bDelay = 1;
        Multi.m_bWaitDelay = c.wait;
        Multi.m_bReadDelay = c.read;
        std::vector<strHudCall> texts;
        // The size of 10 units separates the warning from the server rows.
        for (const strHudCall& call : Draw())
            if (call.kind == EHudCall::Text && call.size == 10.0f * SY)
                texts.push_back(call);
        ASSERT_EQ(texts.size(), c.lines.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            // Only a part of the drawn text has to match, so anything written around it is not
            // checked.
            EXPECT_NE(texts[i].name.find(c.lines[i]), std::string::npos) << texts[i].name;
            EXPECT_EQ(texts[i].left, 512.0f * SX);
            EXPECT_EQ(texts[i].top, (i == 0 ? 688.0f : 704.0f) * SY);
            EXPECT_EQ(texts[i].align, 1);
            EXPECT_EQ(texts[i].colour, 0xFFBBE8F2u);
        }
    }
}
