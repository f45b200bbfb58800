// The silo pages without a device: page 8's and 11's load buttons against
// the hitched trailer and the stock, the loading request they leave, page
// 9's bin prices, levels and purchases through the silo manager at the
// loading spout (a silo mesh of the physics fixture with the spout "wsyp"
// 8.5 m east, 4 m up), and the pages' panels through the recorder. Page 11
// is the potato and beet store's: a store mesh 40 m east, the current silo
// while it is open.
#include "core/base/TextMgr.h"
#include "farm/SiloMgr.h"
#include "player/Player.h"
#include "tests/physics/world/PhysicsTestSupport.h"
#include "tests/ui/OwnVehicle.h"
#include "tests/ui/StationDrawing.h"
#include "tests/ui/TabletPage.h"
#include "ui/Menu.h"
#include "ui/StationPages.h"
#include "world/GameState.h"
#include "world/QuestSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace physicstest;

constexpr char SILO_FILE[] = "prefabs\\world\\buildings\\silo_base_nocenter.x";
constexpr char STORE_FILE[] = "prefabs\\world\\buildings\\beets_storage_nocenter.x";
constexpr char SILO_SOCKETS[] = "socket parking -8.5 0 0\r\nsocket wsyp 8.5 0 4\r\n";
constexpr vm::Float3 AT_SPOUT{8.5f, 1.0f, 1.0f};     // on foot, 1 m from the spout
constexpr vm::Float3 AWAY{8.5f, 1.0f, 3.5f};         // 3.5 m

constexpr uint32_t STORE = 1;   // the store's index among the silos

int32_t LoadButton(int row) { return 5 + 3 * row; }

std::string T(const char* key) { return TextMgr.GetText(key); }

class SiloPages : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        m_GameState = g_GameState;
        Menu.Off();
        Engine.m_bWorldLoaded = 0;
        SiloMgr::ReleaseAll();
        SiloMgr::ClearUnloading();
        LoadSocketFiles("silopage", {{SILO_FILE, SILO_SOCKETS}, {STORE_FILE, SILO_SOCKETS}});
        m_hSilo = Add(SILO_FILE, {0.0f, 0.0f, 0.0f});
        SiloMgr::m_Silos[0].hSilo = m_hSilo;
        SiloMgr::m_Silos[STORE].hSilo = Add(STORE_FILE, {40.0f, 0.0f, 0.0f});
        SiloMgr::m_Silos[STORE].bRootCropStore = 1;
        SiloMgr::m_dwSilo = 2;
        SiloMgr::m_dwCurrentSilo = 0;
        for (int g = 0; g < SILO_GOODS; ++g)
            std::snprintf(Menu.m_szGoodNames[g], MENU_TEXT_CHARS, "good%d", g);
        m_Trailer.dsc->grain = 1;
        m_Tractor.truck.hRearPartner = m_Trailer.object.get();
    }
    void TearDown() override
    {
        Menu.Off();
        Engine.m_bQuit = 0;
        Player.m_bJazda = 0;
        Player.m_hObject = nullptr;
        Player.m_vPosition = vm::Float3{0.0f, 0.0f, 0.0f};
        g_QuestSystem.pCurrent = nullptr;
        SiloMgr::ReleaseAll();
        SiloMgr::ClearUnloading();
        g_GameState = m_GameState;
        PhysicsWorld::TearDown();
    }
    void Drive(bool withTrailer)
    {
        m_Tractor.truck.hRearPartner = withTrailer ? m_Trailer.object.get() : nullptr;
        Player.m_bJazda = 1;
        Player.m_hObject = m_Tractor.object.get();
    }
    void OnFoot(vm::Float3 at)
    {
        Player.m_bJazda = 0;
        Player.m_hObject = &m_Hero;
        Player.m_vPosition = at;
    }
    // As at the station: the store is the current silo on its page.
    static void Open(int32_t page)
    {
        Menu.Off();
        SiloMgr::m_dwCurrentSilo = page == PAGE_SILO_OTHER ? STORE : 0;
        OpenMenuPage(page);
    }
    static std::string Text(int32_t id) { return TabletItem(id).m_szText; }
    static strSilo& Silo(int32_t page = PAGE_SILO) { return SiloMgr::m_Silos[page == PAGE_SILO_OTHER ? STORE : 0]; }

    strGameState m_GameState;
    HOBJECT m_hSilo = nullptr;
    strObject m_Hero;
    strOwnVehicle m_Tractor, m_Trailer;
};

// Page 8's load button of barley (good 2) and page 11's of potatoes (good
// 8) against the trailer and the stock.
TEST_F(SiloPages, LoadButtonTruthTable)
{
    const struct {
        const char* what;
        int32_t page;
        bool trailer;
        uint8_t grain;
        double fill;
        int32_t kind;
        float stock;
        bool enabled;
    } cases[] = {
        {"no trailer", PAGE_SILO, false, 1, 0.0, 2, 500.0f, false},
        {"trailer without grain", PAGE_SILO, true, 0, 0.0, 2, 500.0f, false},
        {"nearly empty, another good", PAGE_SILO, true, 1, 0.0099, 0, 500.0f, true},
        {"1 % of another good", PAGE_SILO, true, 1, 0.01, 0, 500.0f, false},
        {"half of the same good", PAGE_SILO, true, 1, 0.5, 2, 500.0f, true},
        {"same good below 99 %", PAGE_SILO, true, 1, 0.9899, 2, 500.0f, true},
        {"same good, full", PAGE_SILO, true, 1, 0.99, 2, 500.0f, false},
        {"half of another good", PAGE_SILO, true, 1, 0.5, 3, 500.0f, false},
        {"stock 0.00001", PAGE_SILO, true, 1, 0.0, 0, 0.00001f, true},
        {"stock below 0.00001", PAGE_SILO, true, 1, 0.0, 0, 0.000009f, false},
        {"store: stock 0.001", PAGE_SILO_OTHER, true, 1, 0.0, 0, 0.001f, true},
        {"store: stock below 0.001", PAGE_SILO_OTHER, true, 1, 0.0, 0, 0.0009f, false},
        {"store: stock 0.00001", PAGE_SILO_OTHER, true, 1, 0.0, 0, 0.00001f, false},
    };
    for (const auto& c : cases) {
        Drive(c.trailer);
        m_Trailer.dsc->grain = c.grain;
        m_Trailer.truck.CargoFill = c.fill;
        m_Trailer.truck.iCargoKind = c.kind;
        const int32_t good = c.page == PAGE_SILO ? 2 : 8;
        Silo(c.page).fContents[good] = c.stock;
        Open(c.page);
        EXPECT_EQ(!TabletItem(LoadButton(c.page == PAGE_SILO ? 2 : 0)).m_bDisabled, c.enabled) << c.what;
    }
}

// The rows show each good's stock and capacity in tonnes; a load button
// closes the menu and leaves the loading request for the silo manager.
TEST_F(SiloPages, RowsAndLoadingRequest)
{
    Drive(true);
    Silo().fContents[2] = 12340.0f;
    Silo().fCapacity[2] = 100000.0f;
    Open(PAGE_SILO);
    EXPECT_EQ(Text(9), "good2.");
    EXPECT_EQ(Text(10), T(">MS04") + ": 12.34 " + T(">MS05") + " (" + T(">MS06") + ": 100.00 " + T(">MS05") + ").");
    EXPECT_EQ(Text(LoadButton(2)), T(">MS07"));
    EXPECT_EQ(Text(21), T(">MS08"));
    EXPECT_EQ(Text(22), T(">MS09"));
    EXPECT_EQ(TabletItem(1).m_dwBoxColor, PanelColors[4]);
    EXPECT_EQ(TabletItem(2).m_dwBoxColor, PanelColors[0]);
    ClickMenuItem(LoadButton(2));
    EXPECT_FALSE(Menu.m_bOn);
    EXPECT_TRUE(SiloMgr::m_bLoading);
    EXPECT_EQ(SiloMgr::m_iLoadingKind, 2);

    SiloMgr::m_bLoading = 0;
    Silo(PAGE_SILO_OTHER).fContents[9] = 30000.0f;
    Open(PAGE_SILO_OTHER);
    EXPECT_EQ(Text(6), "good9.");
    EXPECT_EQ(TabletItem(1).m_fScale, -1.0f);
    ClickMenuItem(LoadButton(1));
    EXPECT_FALSE(Menu.m_bOn);
    EXPECT_TRUE(SiloMgr::m_bLoading);
    EXPECT_EQ(SiloMgr::m_iLoadingKind, 9);
}

// A quest waiting at "enter_shop" goes on when page 8 or 11 is built.
TEST_F(SiloPages, EnterShopQuestGoesOn)
{
    for (int32_t page : {PAGE_SILO, PAGE_SILO_OTHER}) {
        QuestCommand enterShop{}, wait{};
        enterShop.command = QC_ENTER_SHOP;
        wait.command = QC_WAIT;
        enterShop.next = &wait;
        g_QuestSystem.pCurrent = &enterShop;
        Open(page);
        EXPECT_EQ(g_QuestSystem.pCurrent, &wait) << page;
        g_QuestSystem.pCurrent = nullptr;
    }
}

// Bins at levels -1..3: the level line, the price of the next level (5000,
// 10 000, 20 000, 50 000) and ">MS16" at level 3; a price above the money
// is disabled. Buying the new bin costs 5000 and builds level 0.
TEST_F(SiloPages, UpgradePricesAndPurchase)
{
    OnFoot(AT_SPOUT);
    const int32_t levels[SILO_BINS] = {-1, 0, 1, 2, 3, 1};
    for (int b = 0; b < SILO_BINS; ++b) {
        Silo().iLevel[b] = levels[b];
        Silo().fCapacity[b] = levels[b] < 0 ? 0.0f : SILO_BIN_CAPACITY[levels[b]];
    }
    g_GameState.Money = 19999;
    Open(PAGE_SILO_UPGRADES);
    const std::string cur = T(">M09");
    const struct {
        std::string line, button;
        bool enabled;
    } rows[SILO_BINS] = {
        {T(">MS12"), T(">MS17") + " (5 000  " + cur + ")", true},
        {T(">MS10") + ": 1 " + T(">MS11") + " 4 (" + T(">MS06") + ": 100.00 " + T(">MS05") + ").",
         T(">MS13") + " (10 000  " + cur + ")", true},
        {T(">MS10") + ": 2 " + T(">MS11") + " 4 (" + T(">MS06") + ": 250.00 " + T(">MS05") + ").",
         T(">MS13") + " (20 000  " + cur + ")", false},
        {T(">MS10") + ": 3 " + T(">MS11") + " 4 (" + T(">MS06") + ": 500.00 " + T(">MS05") + ").",
         T(">MS13") + " (50 000  " + cur + ")", false},
        {T(">MS10") + ": 4 " + T(">MS11") + " 4 (" + T(">MS06") + ": 1500.00 " + T(">MS05") + ").", T(">MS16"),
         false},
        {T(">MS10") + ": 2 " + T(">MS11") + " 4 (" + T(">MS06") + ": 250.00 " + T(">MS05") + ").",
         T(">MS13") + " (20 000  " + cur + ")", false},
    };
    for (int b = 0; b < SILO_BINS; ++b) {
        EXPECT_EQ(Text(3 + 3 * b), "good" + std::to_string(b) + ".") << b;
        EXPECT_EQ(Text(4 + 3 * b), rows[b].line) << b;
        EXPECT_EQ(Text(LoadButton(b)), rows[b].button) << b;
        EXPECT_EQ(!TabletItem(LoadButton(b)).m_bDisabled, rows[b].enabled) << b;
    }
    EXPECT_EQ(Text(21), T(">M04") + ": 19 999  " + cur + ".");
    EXPECT_EQ(TabletItem(1).m_dwBoxColor, PanelColors[0]);
    EXPECT_EQ(TabletItem(2).m_dwBoxColor, PanelColors[4]);

    ClickMenuItem(LoadButton(0));
    EXPECT_EQ(g_GameState.Money, 14999);
    EXPECT_EQ(Silo().iLevel[0], 0);
    EXPECT_FLOAT_EQ(Silo().fCapacity[0], 100000.0f);
    EXPECT_EQ(Menu.m_iPage, PAGE_SILO_UPGRADES);
    EXPECT_EQ(Text(LoadButton(0)), T(">MS13") + " (10 000  " + cur + ")");
    EXPECT_EQ(Text(21), T(">M04") + ": 14 999  " + cur + ".");

    // Level 1 to 2 with 50 000: 20 000 taken.
    g_GameState.Money = 50000;
    ShowPageNow(Menu, PAGE_SILO_UPGRADES);
    ClickMenuItem(LoadButton(2));
    EXPECT_EQ(g_GameState.Money, 30000);
    EXPECT_EQ(Silo().iLevel[2], 2);
}

// The silo manager refuses the potato and beet store's bins: nothing is
// charged and the level stays.
TEST_F(SiloPages, RefusedUpgradeChargesNothing)
{
    OnFoot(AT_SPOUT);
    Silo().bRootCropStore = 1;
    g_GameState.Money = 100000;
    Open(PAGE_SILO_UPGRADES);
    ASSERT_FALSE(TabletItem(LoadButton(0)).m_bDisabled);
    ClickMenuItem(LoadButton(0));
    EXPECT_TRUE(Logged("SiloMgr.Dokup - wychodze bo ziemniaczany"));
    EXPECT_EQ(g_GameState.Money, 100000);
    EXPECT_EQ(Silo().iLevel[0], -1);
    EXPECT_EQ(Menu.m_iPage, PAGE_SILO_UPGRADES);
}

// Away from the spout no silo is in reach: every row shows no bin, every
// button is disabled, and a purchase changes nothing.
TEST_F(SiloPages, NoSiloInReach)
{
    OnFoot(AWAY);
    Silo().iLevel[1] = 2;
    g_GameState.Money = 100000;
    Open(PAGE_SILO_UPGRADES);
    for (int b = 0; b < SILO_BINS; ++b) {
        EXPECT_EQ(Text(4 + 3 * b), T(">MS12")) << b;
        EXPECT_TRUE(TabletItem(LoadButton(b)).m_bDisabled) << b;
    }
    for (int b : {0, 1}) {
        ClickMenuItem(LoadButton(b));
        EXPECT_EQ(g_GameState.Money, 100000) << b;
    }
    EXPECT_EQ(Silo().iLevel[0], -1);
    EXPECT_EQ(Silo().iLevel[1], 2);

    // The tabs switch pages, each built at once.
    ClickMenuItem(1);
    EXPECT_EQ(Menu.m_iPage, PAGE_SILO);
    EXPECT_EQ(Menu.m_fPageTimer, 1.0f);
    ClickMenuItem(2);
    EXPECT_EQ(Menu.m_iPage, PAGE_SILO_UPGRADES);
    EXPECT_EQ(Menu.m_fPageTimer, 1.0f);
}

// The dark overlay, the panel, the upper-case title and the goods' pictures
// (56 high, 70 apart from 180): 0-5 on pages 8 and 9, 8 and 9 on page 11.
TEST_F(SiloPages, Drawing)
{
    CStationDrawing drawing;
    constexpr float SY = CStationDrawing::SY;
    constexpr float L = 218.125f;
    const char* const icons[] = {"icon_wheat.tga", "icon_corn.tga", "icon_barley.tga", "icon_rape.tga",
                                 "icon_pea.tga",   "icon_soy.tga",  "icon_potato.tga", "icon_beetroot.tga"};
    for (int32_t page : {PAGE_SILO, PAGE_SILO_OTHER}) {
        Menu.m_iPage = page;
        drawing.m_Recorder.Clear();
        DrawSiloPage(Menu);
        std::vector<strHudCall> want = {CStationDrawing::Overlay(), CStationDrawing::Bar(), CStationDrawing::Body(),
                                        CStationDrawing::Title(T(">MS01"))};
        const int first = page == PAGE_SILO ? 0 : 6, count = page == PAGE_SILO ? 6 : 2;
        for (int i = 0; i < count; ++i) {
            const float top = (180.0f + 70.0f * static_cast<float>(i)) * SY;
            want.push_back(HudPicture(icons[first + i], L + 60.0f * SY, top, L + 116.0f * SY, top + 56.0f * SY,
                                      0xFFFFFFFFu));
        }
        ExpectCalls(drawing.m_Recorder.Calls(), want, page == PAGE_SILO ? "silo" : "store");
    }
    Menu.m_iPage = PAGE_MAIN;
}

} // namespace
