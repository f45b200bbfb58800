// The tablet's work contracts page (83) without a device: when the job list
// is offered, the chosen job, and what the page draws and orders with the
// cursor over a field of the map. Places are worked by hand at the
// recorder's 1280 x 720 (SX 1.25, SY 0.9375): the list's column at
// 512 SX + 156 SY = 786.25, the field lines at 531 SX + 156 SY = 810 from
// 488 SY = 457.5 down, 16 SY = 15 apart, the warning at (791.25, 442.5).
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "farm/PlantMgr.h"
#include "farm/RuchAI.h"
#include "multiplayer/Multi.h"
#include "player/Player.h"
#include "tests/TextKeysScope.h"
#include "tests/ui/HudRecorder.h"
#include "tests/ui/TabletPage.h"
#include "ui/AutoMap.h"
#include "ui/Menu.h"
#include "ui/MenuTablet.h"
#include "ui/Panel.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float SY = CHudRecorder::SY;
constexpr uint32_t C0 = TABLET_TEST_COLORS[0], RED = 0xFFFF0000u;
constexpr float COLUMN_X = 786.25f, LINE_X = 810.0f, FIRST_LINE = 457.5f, LINE = 15.0f;
constexpr int32_t PLOUGH = 12, SOW_FIRST = 14, TO_ORCHARD = 26, TO_FIELD = 27;
constexpr uint32_t FIELD = 0;

class MenuTabletContracts : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Keys.Add({">MP24=Not here", ">MP28=Pick a job", ">MP32=Plough", ">MP43=>>", ">WG00=Not yours",
                    ">MP03=Ploughed", ">MP04=Cultivated", ">MP05=Sown", ">MP09=Ripe", ">MP10=Cut",
                    ">MP42=Price", ">M09=EUR", ">MP44=Too expensive", ">MP114=Busy field", ">MP115=No workers",
                    ">OR14=Orchard already", ">OR15=No orchard"});
        g_GameState = strGameState{};
        g_GameState.FreePlayFlag = 1;
        g_GameState.Money = 100000;
        Player.m_hHome = nullptr;
        Player.m_vPosition = {0.0f, 0.0f, 0.0f};
        Player.m_fStatistics[10] = 0.0f;
        Env.m_dwYear = 0;
        Multi.m_bMultiOn = 0;
        // Field 0: a 200 x 200 square about the origin, owned, area 10; the
        // map centred on the origin, so the picture's middle shows it.
        m_Square.bActive = 1;
        m_Square.bVisible = 1;
        m_Square.ObjectType = OBJECT_MESH;
        const vm::Matrix world = vm::MatrixScaling(200.0f, 1.0f, 200.0f);
        vm::StoreFloat4x4(m_Square.mWorld, world);
        vm::StoreFloat4x4(m_Square.mWorldInv, vm::MatrixInverse(world, nullptr));
        ResetFieldState(&PlantMgr.m_FieldState[FIELD], &m_Square);
        PlantMgr.m_FieldState[FIELD].fAreaHa = 10.0f;
        PlantMgr.m_Grass[FIELD].bBought = 1;
        PlantMgr.m_Orchards[FIELD].bIsOrchard = 0;
        PlantMgr.m_dwGrass = 1;
        m_Crop = {PlantMgr.m_fCropBasePrice[1], PlantMgr.m_fCropPriceFactor[1]};
        PlantMgr.m_fCropBasePrice[1] = 500.0f;
        PlantMgr.m_fCropPriceFactor[1] = 1.0f;
        CPAutoMap::m_vCenter = {0.0f, 0.0f, 0.0f};
        for (strRuchAIJob& job : CRuchAI::m_Jobs)
            job = strRuchAIJob{};
    }
    void TearDown() override
    {
        Menu.Off();
        Menu.m_iOrderKind = -1;
        Menu.m_bOrderPending = 0;
        Menu.m_bButtonDown = Menu.m_bButtonWasDown = 0;
        for (strRuchAIJob& job : CRuchAI::m_Jobs)
            job = strRuchAIJob{};
        ResetFieldState(&PlantMgr.m_FieldState[FIELD], nullptr);
        PlantMgr.m_Grass[FIELD].bBought = 0;
        PlantMgr.m_Orchards[FIELD].bIsOrchard = 0;
        PlantMgr.m_dwGrass = 0;
        PlantMgr.m_fCropBasePrice[1] = m_Crop.first;
        PlantMgr.m_fCropPriceFactor[1] = m_Crop.second;
        Player.m_hHome = nullptr;
        Player.m_fStatistics[10] = 0.0f;
        Env.m_dwYear = 0;
        Multi.m_bMultiOn = 0;
    }
    static void Open() { OpenMenuPage(PAGE_TABLET_CONTRACTS); }
    static const EMenuItem* Item(int32_t id) { return Menu.FindItem(id); }
    static std::string Text(int32_t id)
    {
        const EMenuItem* item = Item(id);
        return item ? item->m_szText : "(none)";
    }
    // Opens the page with the job's button clicked.
    static void Choose(int32_t button)
    {
        Open();
        ClickMenuItem(button);
    }
    // One frame's drawing with the cursor at the picture's middle (the
    // origin) and the left button going down when `click`: the page's lines.
    std::vector<strHudCall> DrawOverField(bool click)
    {
        const strScreenRect rect = TabletMapRect();
        Menu.m_fCursorX = 0.5f * (rect.left + rect.right);
        Menu.m_fCursorY = 0.5f * (rect.top + rect.bottom);
        Menu.m_bButtonDown = click ? 1 : 0;
        Menu.m_bButtonWasDown = 0;
        m_Scope.Recorder().Clear();
        DrawTabletContracts(Menu);
        std::vector<strHudCall> lines;
        for (const strHudCall& call : m_Scope.Recorder().Calls())
            if (call.kind == EHudCall::Text && call.size == 12.0f && call.top >= 440.0f && call.left > rect.right)
                lines.push_back(call);
        return lines;
    }

    CTabletPageScope m_Scope;
    testsupport::CTextKeysScope m_Keys;
    strObject m_Square{};
    strObject m_Home{};
    std::pair<float, float> m_Crop;
};

// The list is offered within 170 of "home", in a career from its second
// year, in free play from the first day, never in a multiplayer game.
TEST_F(MenuTabletContracts, WhenTheListIsOffered)
{
    const struct {
        bool home;
        float distance;
        int32_t freePlay;
        uint32_t year;
        bool multi;
        bool offered;
    } cases[] = {
        {true, 170.0f, 1, 0, false, true},  {true, 171.0f, 1, 0, false, false}, {false, 5000.0f, 1, 0, false, true},
        {false, 0.0f, 0, 0, false, false},  {false, 0.0f, 0, 1, false, true},   {false, 0.0f, 1, 0, true, false},
    };
    for (const auto& c : cases) {
        m_Home.vPosition = {170.0f, 3.0f, 0.0f};
        Player.m_hHome = c.home ? &m_Home : nullptr;
        Player.m_vPosition = {170.0f - c.distance, 3.0f, 0.0f};
        g_GameState.FreePlayFlag = c.freePlay;
        Env.m_dwYear = c.year;
        Multi.m_bMultiOn = c.multi ? 1 : 0;
        Open();
        const std::string what = std::to_string(c.distance) + " " + std::to_string(c.freePlay) + " " +
                                 std::to_string(c.year) + " " + std::to_string(c.multi);
        EXPECT_EQ(Menu.m_bContractsAvailable, c.offered ? 1 : 0) << what;
        EXPECT_EQ(Text(8), c.offered ? "Pick a job" : "Not here") << what;
        EXPECT_EQ(Item(PLOUGH) != nullptr, c.offered) << what;
        Menu.Off();
    }
}

// The job buttons stand 16 SY apart from 224 SY, the orchard jobs 8 SY
// lower; the chosen job gets its mark beside it and survives the rebuild.
TEST_F(MenuTabletContracts, JobButtonsAndTheChosenJob)
{
    Open();
    ASSERT_NE(Item(PLOUGH), nullptr);
    EXPECT_EQ(Text(PLOUGH), "Plough");
    EXPECT_EQ(Item(PLOUGH)->m_iType, MENU_BUTTON);
    EXPECT_FLOAT_EQ(Item(PLOUGH)->m_fAnchorX, COLUMN_X + 120 * SY);
    EXPECT_FLOAT_EQ(Item(PLOUGH)->m_fY, 224 * SY);
    EXPECT_FLOAT_EQ(Item(25)->m_fY, 432 * SY);
    EXPECT_FLOAT_EQ(Item(TO_ORCHARD)->m_fY, 456 * SY);
    EXPECT_FLOAT_EQ(Item(TO_FIELD)->m_fY, 472 * SY);
    EXPECT_EQ(Item(28), nullptr);
    EXPECT_FLOAT_EQ(Item(8)->m_fAnchorX, COLUMN_X);
    EXPECT_FLOAT_EQ(Item(11)->m_fY, 192 * SY);

    ClickMenuItem(TO_FIELD);
    EXPECT_EQ(Menu.m_iOrderKind, 15);
    EXPECT_EQ(Menu.m_iPage, PAGE_TABLET_CONTRACTS);
    ASSERT_NE(Item(28), nullptr);
    EXPECT_EQ(Text(28), ">>");
    EXPECT_FLOAT_EQ(Item(28)->m_fAnchorX, COLUMN_X + 20 * SY);
    EXPECT_FLOAT_EQ(Item(28)->m_fY, 472 * SY);
    ClickMenuItem(3);   // the page's own tab
    EXPECT_EQ(Menu.m_iOrderKind, 15);
    ClickMenuItem(0);
    EXPECT_EQ(Menu.m_iPage, PAGE_TABLET_OVERVIEW);
    EXPECT_EQ(Menu.m_iOrderKind, 15);
}

// Prices on a field of area 10: ploughing 2 000 at skill 0, half at skill
// 100 and above; sowing crop 1 (base 500, factor 1.0) 7 000, at factor 1.2
// 2 000 x (1 + 500 x 10 x 0.0005 x 1.2) = 8 000. A click orders at the price.
TEST_F(MenuTabletContracts, Prices)
{
    const struct {
        int32_t button;
        float skill, factor;
        const char* line;
        float price;
    } cases[] = {{PLOUGH, 0.0f, 1.0f, "Price: 2 000  EUR.", 2000.0f},
                 {PLOUGH, 100.0f, 1.0f, "Price: 1 000  EUR.", 1000.0f},
                 {PLOUGH, 150.0f, 1.0f, "Price: 1 000  EUR.", 1000.0f},
                 {SOW_FIRST + 1, 0.0f, 1.0f, "Price: 7 000  EUR.", 7000.0f},
                 {SOW_FIRST + 1, 0.0f, 1.2f, "Price: 8 000  EUR.", 8000.0f}};
    for (const auto& c : cases) {
        Player.m_fStatistics[10] = c.skill;
        PlantMgr.m_fCropPriceFactor[1] = c.factor;
        Choose(c.button);
        const std::vector<strHudCall> want = {
            HudText("Ploughed: 0.00%.", LINE_X, FIRST_LINE, C0, 12, 0),
            HudText("Cultivated: 0.00%.", LINE_X, FIRST_LINE + LINE, C0, 12, 0),
            HudText("Sown: 0.00%.", LINE_X, FIRST_LINE + 2 * LINE, C0, 12, 0),
            HudText(c.line, LINE_X, FIRST_LINE + 3 * LINE, C0, 12, 0),
        };
        ExpectCalls(DrawOverField(false), want, c.line);
        EXPECT_EQ(Menu.m_bOrderPending, 0);
        DrawOverField(true);
        EXPECT_EQ(Menu.m_bOrderPending, 1) << c.line;
        EXPECT_FLOAT_EQ(Menu.m_fOrderPrice, c.price);
        EXPECT_EQ(Menu.m_iOrderArg, 0);
        Menu.m_bOrderPending = 0;
        Menu.Off();
    }
}

// The growing and cut shares show only above 0; a field not the player's
// shows only that.
TEST_F(MenuTabletContracts, FieldLines)
{
    FieldState& state = PlantMgr.m_FieldState[FIELD];
    state.fPloughed = 0.5f;
    state.fCultivated = 0.25f;
    state.fSown = 0.125f;
    state.fRipe = 0.0625f;
    state.fCut = 0.75f;
    Choose(PLOUGH);
    const std::vector<strHudCall> want = {
        HudText("Ploughed: 50.00%.", LINE_X, FIRST_LINE, C0, 12, 0),
        HudText("Cultivated: 25.00%.", LINE_X, FIRST_LINE + LINE, C0, 12, 0),
        HudText("Sown: 12.50%.", LINE_X, FIRST_LINE + 2 * LINE, C0, 12, 0),
        HudText("Ripe: 6.25%.", LINE_X, FIRST_LINE + 3 * LINE, C0, 12, 0),
        HudText("Cut: 75.00%.", LINE_X, FIRST_LINE + 4 * LINE, C0, 12, 0),
        HudText("Price: 2 000  EUR.", LINE_X, FIRST_LINE + 5 * LINE, C0, 12, 0),
    };
    ExpectCalls(DrawOverField(false), want, "shares");

    PlantMgr.m_Grass[FIELD].bBought = 0;
    ExpectCalls(DrawOverField(true), {HudText("Not yours", LINE_X, FIRST_LINE, C0, 12, 0)}, "not owned");
    EXPECT_EQ(Menu.m_bOrderPending, 0);
}

// The whole-number part of the price is compared with the money: 999.9
// with 999 can be ordered, with 998 it cannot.
TEST_F(MenuTabletContracts, WholeMoneyDecides)
{
    PlantMgr.m_FieldState[FIELD].fAreaHa = 4.9995f;   // 999.9 to plough
    for (int32_t money : {999, 998}) {
        g_GameState.Money = money;
        Choose(PLOUGH);
        Menu.m_fOrderPrice = 0.0f;
        const std::vector<strHudCall> lines = DrawOverField(true);
        ASSERT_GE(lines.size(), 4u);
        EXPECT_NEAR(Menu.m_fOrderPrice, money == 999 ? 999.9f : 0.0f, 0.001f);
        EXPECT_EQ(lines.size(), money == 999 ? 4u : 5u) << money;
        if (money == 998) {
            EXPECT_EQ(lines.back().name, "Too expensive");
        }
        EXPECT_EQ(Menu.m_bOrderPending, money == 999 ? 1 : 0) << money;
        Menu.m_bOrderPending = 0;
        Menu.Off();
    }
}

// The red warning, one line above the first and 20 SY to the left, in its
// order; the workers' warnings leave the order to the worker system, the
// orchard ones order nothing.
TEST_F(MenuTabletContracts, Warnings)
{
    const struct {
        int workers;          // active worker slots
        int32_t workerField;  // the field of the first one
        bool orchard;
        int32_t button;
        const char* warning;
        bool ordered;
    } cases[] = {
        {4, 5, true, TO_ORCHARD, "No workers", true},
        {1, 0, true, TO_ORCHARD, "Busy field", true},
        {1, 5, true, TO_ORCHARD, "Orchard already", false},
        {1, 5, false, TO_FIELD, "No orchard", false},
        {1, 5, false, TO_ORCHARD, nullptr, true},
        {0, 0, true, TO_FIELD, nullptr, true},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < MAX_HIRED_JOBS; ++i) {
            CRuchAI::m_Jobs[i].bActive = i < c.workers ? 1 : 0;
            CRuchAI::m_Jobs[i].iField = i == 0 ? c.workerField : 7;
        }
        PlantMgr.m_Orchards[FIELD].bIsOrchard = c.orchard ? 1 : 0;
        Choose(c.button);
        const std::vector<strHudCall> lines = DrawOverField(true);
        const std::string what = c.warning ? c.warning : "none";
        ASSERT_FALSE(lines.empty()) << what;
        if (c.warning) {
            ExpectCalls({lines[0]}, {HudText(c.warning, LINE_X - 20 * SY, FIRST_LINE - LINE, RED, 12, 0)},
                        c.warning);
        } else {
            EXPECT_EQ(lines[0].name, "Ploughed: 0.00%.") << what;
        }
        EXPECT_EQ(Menu.m_bOrderPending, c.ordered ? 1 : 0) << what;
        Menu.m_bOrderPending = 0;
        Menu.Off();
    }
}

// Off the picture or without a chosen job the page draws no field lines.
TEST_F(MenuTabletContracts, NothingWithoutAJobOrOffThePicture)
{
    Open();
    EXPECT_TRUE(DrawOverField(true).empty());
    EXPECT_EQ(Menu.m_bOrderPending, 0);
    ClickMenuItem(PLOUGH);
    const strScreenRect rect = TabletMapRect();
    Menu.m_fCursorX = rect.left;
    Menu.m_fCursorY = 0.5f * (rect.top + rect.bottom);
    Menu.m_bButtonDown = 1;
    Menu.m_bButtonWasDown = 0;
    m_Scope.Recorder().Clear();
    DrawTabletContracts(Menu);
    EXPECT_EQ(Menu.m_bOrderPending, 0);
}

} // namespace
