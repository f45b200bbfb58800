// The tablet's buildings page (86) without a device: the list and its
// scrolling, prices and button states, every kind of purchase, the dealer
// bonus of the weather station and the drawn layout. Places are worked by
// hand at the recorder's 1280 x 720 (SX 1.25, SY 0.9375): the price buttons
// centred on 512 SX + 256 SY = 880, 208 SY + 60 SY x i = 195 + 56.25 i.
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "core/objects/Object.h"
#include "farm/FBMgr.h"
#include "farm/SiloMgr.h"
#include "multiplayer/Multi.h"
#include "player/Player.h"
#include "tests/TextKeysScope.h"
#include "tests/ui/HudRecorder.h"
#include "tests/ui/TabletPage.h"
#include "ui/Menu.h"
#include "ui/MenuTablet.h"
#include "ui/Panel.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float SY = CHudRecorder::SY;
constexpr uint32_t C0 = 0xCF252525u, C3 = 0xCFE0E0E0u, C4 = 0xCF3CA531u;
constexpr int32_t DOWN = 8, UP = 9, FIRST_PRICE = 10;
constexpr int32_t FIRST_BIN = 9;

class MenuTabletBuildings : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Settings = g_Settings;
        m_GameState = g_GameState;
        std::memcpy(m_Colors, PanelColors, sizeof(m_Colors));
        const uint32_t colors[PANEL_COLORS] = {C0, 0xCF3C797Eu, 0x80FFFFFFu, C3, C4};
        std::memcpy(PanelColors, colors, sizeof(colors));
        m_Recorder = std::make_unique<CHudRecorder>();
        m_Keys.Add({">M09=EUR", ">MP119=Shed", ">MP119a=For tools", ">MP119b=Not built", ">MP119c=Built",
                    ">MP119d=Buy shed", ">MP125=Stable", ">MP125e=Buy stable", ">FC002d=Buy cannery",
                    ">FC003d=Buy syrup", ">FC004d=Buy jam", ">MP60=Buy station", ">MP121b=Not owned",
                    ">MP121c=Owned", ">SI19=Bin", ">MS10=Level", ">MS11=of", ">MS06=Capacity", ">MS05=t",
                    ">MS12=No bin", ">MS13=Upgrade", ">MS16=Full", ">MS17=New bin", ">MP116=Buildings",
                    ">MP117=Buy here", ">MP118=Prices"});
        Menu.Off();
        Engine.m_bWorldLoaded = 0;
        Engine.m_FrameTime = 1.0f / 30.0f;
        g_Settings.FruitWorldStarted = 0;
        g_GameState.Money = 0;
        g_GameState.WeatherStationOwned = 0;
        g_FBMgr.Reset();
        SiloMgr::m_dwSilo = 0;
        SiloMgr::m_dwCurrentSilo = 0;
        Mouse.m_State.wheel = 0.0;
        std::snprintf(Menu.m_szGoodNames[0], MENU_TEXT_CHARS, "%s", "wheat");
    }
    void TearDown() override
    {
        Menu.Off();
        Engine.m_bQuit = 0;
        g_FBMgr.Reset();
        SiloMgr::m_Silos[0] = strSilo{};
        SiloMgr::m_dwSilo = 0;
        Multi.m_bMultiOn = 0;
        Multi.m_bHost = 0;
        Player.m_fStatistics[SKILL_DEALER] = 0.0f;
        Panel.m_bWorkNotice = 0;
        Mouse.m_State.wheel = 0.0;
        m_Recorder.reset();
        std::memcpy(PanelColors, m_Colors, sizeof(m_Colors));
        g_GameState = m_GameState;
        g_Settings = m_Settings;
    }
    // Opens page 86 scrolled to the offset.
    static void Open(uint32_t top = 0)
    {
        OpenMenuPage(PAGE_TABLET_BUILDINGS);
        if (::testing::Test::HasFatalFailure())
            return;
        Menu.m_dwBuildingsTop = top;
        ShowPageNow(Menu, PAGE_TABLET_BUILDINGS);
    }
    static const EMenuItem& Item(int32_t id)
    {
        static const EMenuItem none{};
        const EMenuItem* item = Menu.FindItem(id);
        EXPECT_NE(item, nullptr) << id;
        return item ? *item : none;
    }
    static std::string Price(int32_t entry) { return Menu.m_BuildingEntries[entry].m_szPrice; }
    // A registered silo on a test-owned object, current.
    void AddSilo()
    {
        m_Silo.bActive = 1;
        SiloMgr::m_Silos[0] = strSilo{};
        SiloMgr::m_Silos[0].hSilo = &m_Silo;
        SiloMgr::m_dwSilo = 1;
        SiloMgr::m_dwCurrentSilo = 0;
    }

    strEngineSettings m_Settings;
    strGameState m_GameState;
    uint32_t m_Colors[PANEL_COLORS] = {};
    std::unique_ptr<CHudRecorder> m_Recorder;
    testsupport::CTextKeysScope m_Keys;
    strObject m_Silo;
};

// 15 entries, 19 in the fruit world; ">Up" moves the offset to its end and
// no further, ">Dn" back to 0 and no further; the wheel scrolls the same way.
TEST_F(MenuTabletBuildings, ListAndScrolling)
{
    const struct {
        uint8_t fruit;
        uint32_t entries, last;
    } cases[] = {{0, 15, 7}, {1, 19, 11}};
    for (const auto& c : cases) {
        g_Settings.FruitWorldStarted = c.fruit;
        Open();
        EXPECT_EQ(Menu.m_dwBuildingEntries, c.entries);
        EXPECT_FLOAT_EQ(Item(DOWN).m_fY, 627.0f);   // 668.8 SY
        EXPECT_FLOAT_EQ(Item(UP).m_fY, 136.5f);     // 145.6 SY
        EXPECT_FLOAT_EQ(Item(UP).m_fAnchorX, 1015.0f);
        Menu.m_fPageTimer = 0.25f;
        ClickMenuItem(DOWN);
        EXPECT_EQ(Menu.m_dwBuildingsTop, 0u);
        EXPECT_EQ(Menu.m_fPageTimer, 0.25f);   // not rebuilt
        for (uint32_t k = 1; k <= c.last + 2; ++k) {
            ClickMenuItem(UP);
            EXPECT_EQ(Menu.m_dwBuildingsTop, std::min(k, c.last));
        }
        EXPECT_NE(Menu.FindItem(FIRST_PRICE + 7), nullptr);   // the last entry shown
        EXPECT_EQ(Menu.FindItem(FIRST_PRICE + 8), nullptr);
        ClickMenuItem(DOWN);
        EXPECT_EQ(Menu.m_dwBuildingsTop, c.last - 1);

        // A wheel turn down (a smaller position) scrolls on, up scrolls back;
        // at the end a turn only notes its direction.
        Mouse.m_State.wheel = -3.5;
        MenuUpdate();
        EXPECT_EQ(Menu.m_dwBuildingsTop, c.last);
        EXPECT_EQ(Menu.m_iListWheel, -3);
        Mouse.m_State.wheel = -7.0;
        MenuUpdate();
        EXPECT_EQ(Menu.m_dwBuildingsTop, c.last);
        EXPECT_EQ(Menu.m_bListWheelDown, 1);
        MenuUpdate();   // an unchanged position: nothing
        EXPECT_EQ(Menu.m_bListWheelDown, 0);
        Mouse.m_State.wheel = 2.0;
        MenuUpdate();
        EXPECT_EQ(Menu.m_dwBuildingsTop, c.last - 1);
        Menu.Off();
        Mouse.m_State.wheel = 0.0;
    }
}

// The shed at 19 999 and 20 000: price line, button, the purchase.
TEST_F(MenuTabletBuildings, ShedAtItsPrice)
{
    g_GameState.Money = 19999;
    Open();
    const EMenuItem& shed = Item(FIRST_PRICE);
    EXPECT_EQ(std::string(shed.m_szText), "Buy shed (20 000  EUR)");
    EXPECT_EQ(shed.m_bDisabled, 1);
    EXPECT_FLOAT_EQ(shed.m_fAnchorX, 880.0f);
    EXPECT_FLOAT_EQ(shed.m_fY, 195.0f);
    EXPECT_FLOAT_EQ(Item(FIRST_PRICE + 7).m_fY, 588.75f);
    EXPECT_EQ(shed.m_dwTextColor, C3);
    EXPECT_EQ(shed.m_dwBoxColor, C4);

    g_GameState.Money = 20000;
    Open();
    ASSERT_EQ(Item(FIRST_PRICE).m_bDisabled, 0);
    EXPECT_EQ(std::string(Menu.m_BuildingEntries[0].m_szLine2), "Not built");
    Menu.m_fPageTimer = 0.25f;
    ClickMenuItem(FIRST_PRICE);
    EXPECT_EQ(g_GameState.Money, 0);
    EXPECT_EQ(g_FBMgr.m_UpgradeLevels[FB_KIND_SHED], 1);
    EXPECT_EQ(Menu.m_fPageTimer, 1.0f);
    EXPECT_EQ(std::string(Item(FIRST_PRICE).m_szText), "Buy shed");
    EXPECT_EQ(Item(FIRST_PRICE).m_bDisabled, 1);
    EXPECT_EQ(std::string(Menu.m_BuildingEntries[0].m_szLine2), "Built");
}

// The four steps whose price is the one charged: shown, enabled from it and
// taken.
TEST_F(MenuTabletBuildings, StepsTakeTheChargedPrice)
{
    g_Settings.FruitWorldStarted = 1;
    const struct {
        int32_t entry, kind, levelBefore, price;
        const char* key;
    } cases[] = {{7, FB_KIND_STABLE, 1, 120000, "Buy stable"},
                 {16, FB_KIND_CANNED_FRUIT, 0, 125000, "Buy cannery"},
                 {17, FB_KIND_SYRUP, 0, 220000, "Buy syrup"},
                 {18, FB_KIND_JAM, 0, 260000, "Buy jam"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        g_FBMgr.Reset();
        g_FBMgr.m_UpgradeLevels[c.kind] = c.levelBefore;
        const uint32_t top = c.entry < 8 ? 0u : 11u;
        const int32_t item = FIRST_PRICE + c.entry - static_cast<int32_t>(top);
        g_GameState.Money = c.price - 1;
        Open(top);
        char line[128];
        std::snprintf(line, sizeof(line), "%s (%d %03d  EUR)", c.key, c.price / 1000, c.price % 1000);
        EXPECT_EQ(std::string(Item(item).m_szText), line);
        EXPECT_EQ(Item(item).m_bDisabled, 1);
        g_GameState.Money = c.price;
        ShowPageNow(Menu, PAGE_TABLET_BUILDINGS);
        ASSERT_EQ(Item(item).m_bDisabled, 0);
        ClickMenuItem(item);
        EXPECT_EQ(g_GameState.Money, 0);
        EXPECT_EQ(g_FBMgr.m_UpgradeLevels[c.kind], c.levelBefore + 1);
        EXPECT_EQ(Item(item).m_bDisabled, 1);
        Menu.Off();
    }
}

// A bin not built: ">MS12", a new bin for 5 000; bought, it reads level 1 of
// 4 with 100.00 thousand and offers the upgrade for 10 000. A refused
// purchase charges nothing; without a silo nothing can be bought.
TEST_F(MenuTabletBuildings, SiloBins)
{
    g_GameState.Money = 100000;
    Open(7);
    const int32_t binItem = FIRST_PRICE + FIRST_BIN - 7;
    EXPECT_EQ(std::string(Menu.m_BuildingEntries[FIRST_BIN].m_szLine1), "No bin");
    EXPECT_EQ(std::string(Menu.m_BuildingEntries[FIRST_BIN].m_szTitle), "Bin: wheat.");
    EXPECT_EQ(Price(FIRST_BIN), "New bin (5 000  EUR)");
    EXPECT_EQ(Item(binItem).m_bDisabled, 1);   // no silo registered

    AddSilo();
    ShowPageNow(Menu, PAGE_TABLET_BUILDINGS);
    ASSERT_EQ(Item(binItem).m_bDisabled, 0);
    ClickMenuItem(binItem);
    EXPECT_EQ(g_GameState.Money, 95000);
    EXPECT_EQ(SiloMgr::m_Silos[0].iLevel[0], 0);
    EXPECT_EQ(std::string(Menu.m_BuildingEntries[FIRST_BIN].m_szLine1), "Level: 1 of 4 (Capacity: 100.00 t).");
    EXPECT_EQ(Price(FIRST_BIN), "Upgrade (10 000  EUR)");

    // The current silo turned out a store Dokup refuses.
    SiloMgr::m_Silos[0].bRootCropStore = 1;
    ClickMenuItem(binItem);
    EXPECT_EQ(g_GameState.Money, 95000);
    EXPECT_EQ(SiloMgr::m_Silos[0].iLevel[0], 0);

    SiloMgr::m_Silos[0].iLevel[0] = 3;
    ShowPageNow(Menu, PAGE_TABLET_BUILDINGS);
    EXPECT_EQ(Price(FIRST_BIN), "Full");
    EXPECT_EQ(Item(binItem).m_bDisabled, 1);
}

// The weather station: 10 000 flat, the owned byte, the dealer bonus grown
// by 10 000 x price level x (1 - 0.25 share) x 0.0001 x max(1 - bonus / 100,
// 0.05); a new whole number shows notice 9.
TEST_F(MenuTabletBuildings, WeatherStationAndDealerBonus)
{
    const struct {
        float before, after;
        uint8_t notice;
    } cases[] = {{0.0f, 1.0f, 1}, {99.5f, 99.5375625f, 0}, {100.0f, 100.0f, 0}, {130.0f, 100.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        g_GameState.Money = 10000;
        g_GameState.WeatherStationOwned = 0;
        Player.m_fStatistics[SKILL_DEALER] = c.before;
        Panel.m_bWorkNotice = 0;
        Open(1);
        const EMenuItem& station = Item(FIRST_PRICE + 7);
        EXPECT_EQ(std::string(station.m_szText), "Buy station (10 000 EUR).");
        ASSERT_EQ(station.m_bDisabled, 0);
        ClickMenuItem(FIRST_PRICE + 7);
        EXPECT_EQ(g_GameState.Money, 0);
        EXPECT_EQ(g_GameState.WeatherStationOwned, 1);
        EXPECT_NEAR(Player.m_fStatistics[SKILL_DEALER], c.after, 1e-4f);
        EXPECT_EQ(Panel.m_bWorkNotice, c.notice);
        if (c.notice) {
            EXPECT_EQ(Panel.m_dwWorkNotice, SKILL_DEALER);
            EXPECT_EQ(Panel.m_fWorkNoticeTime, 5.0f);
        }
        EXPECT_EQ(std::string(Menu.m_BuildingEntries[8].m_szLine2), "Owned");
        g_GameState.Money = 10000;
        ShowPageNow(Menu, PAGE_TABLET_BUILDINGS);
        EXPECT_EQ(Item(FIRST_PRICE + 7).m_bDisabled, 1);
        Menu.Off();
    }
}

// Guests of a multiplayer game see every price button disabled; the host
// can buy.
TEST_F(MenuTabletBuildings, GuestsCannotBuy)
{
    g_GameState.Money = 1000000;
    Multi.m_bMultiOn = 1;
    for (uint8_t host : {0, 1}) {
        Multi.m_bHost = host;
        Open();
        for (int32_t id = FIRST_PRICE; id < FIRST_PRICE + 8; ++id)
            EXPECT_EQ(Item(id).m_bDisabled, host ? 0 : 1) << id;
        Menu.Off();
    }
}

// The heading and one entry: box, icon, title and description lines.
TEST_F(MenuTabletBuildings, Drawn)
{
    g_GameState.Money = 0;
    Open();
    m_Recorder->Clear();
    DrawTabletBuildings(Menu);
    std::vector<strHudCall> got = m_Recorder->Calls();
    constexpr size_t FRAME_CALLS = 6;   // body, strip, title bar, title, money, currency icon
    ASSERT_GE(got.size(), FRAME_CALLS + 8);
    got.erase(got.begin(), got.begin() + FRAME_CALLS);
    got.resize(8);
    const float top = 191.75f * SY;
    const std::vector<strHudCall> want = {
        HudText("Buildings", 329.5f, 120.0f, C0, 14, 0),
        HudText("Buy here", 329.5f, 120.0f + 18.75f * SY, C0, 11, 0),
        HudText("Prices", 329.5f, 120.0f + 33.75f * SY, C0, 11, 0),
        HudBox(227.5f, top, 1052.5f, top + 46.5f * SY, C3),
        HudBox(190.0f + 42 * SY, top + 2 * SY, 190.0f + 85 * SY, top + 45 * SY, 0xFFFFFFFFu),
        HudText("Shed", 284.5f, top, C0, 12, 0),
        HudText("For tools", 284.5f, top + 15 * SY, C0, 11, 0),
        HudText("Not built", 284.5f, top + 30 * SY, C0, 11, 0),
    };
    ExpectCalls(got, want, "first entry");
    EXPECT_FLOAT_EQ(Menu.m_fTabletRight, 190.0f + 0.99f * 900.0f);
}

} // namespace
