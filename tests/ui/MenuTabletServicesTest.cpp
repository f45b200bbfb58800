// The tablet's services page (84) without a device: the service buttons'
// prices and states, what their clicks do, the clock's speed buttons and the
// day buttons. Places are worked by hand at the recorder's 1280 x 720 (SX
// 1.25, SY 0.9375): the services centred on 512 SX + 300 SY = 921.25, the
// time column on 512 SX - 204.8 SY = 448.
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/engine/StandInCalls.h"
#include "environment/Env.h"
#include "multiplayer/Multi.h"
#include "player/Player.h"
#include "tests/TestSupport.h"
#include "tests/multiplayer/HostRecords.h"
#include "tests/TextKeysScope.h"
#include "tests/ui/HintText.h"
#include "tests/ui/HudRecorder.h"
#include "tests/ui/OwnVehicle.h"
#include "tests/ui/TabletPage.h"
#include "ui/Menu.h"
#include "ui/MenuTablet.h"
#include "ui/Panel.h"
#include "world/GameState.h"
#include "world/SaveMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr float SY = CHudRecorder::SY;
constexpr uint32_t C0 = TABLET_TEST_COLORS[0], C4 = TABLET_TEST_COLORS[4];
constexpr int32_t REPAIR = 12, TOWING = 16, REFUEL = 20, SLEEP = 22, SAVE = 23, FIRST_SPEED = 25, MONTH = 33;
constexpr float TIME_X = 448.0f;

class MenuTabletServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Keys.Add({">M27=Repair", ">M09=EUR", ">MP14=No vehicle", ">MP14a=In water", ">NT24=Tow", ">NT28=Fill",
                    ">NT30=Sleep", ">NT42=Save the farm.", ">MOK=Done", ">MP15=April"});
        g_GameState = strGameState{};
        g_GameState.Money = 20000;
        m_Vehicle.dsc->Price = 100000.0f;
        m_Vehicle.dsc->Tank = 200.0f;
        std::strcpy(m_Vehicle.dsc->name, "Tractor");
        Env.m_fPoraTimeMultiplier = 6.0f;
        Env.m_dwMonth = 0;
        Env.m_dwDayInMonth = Env.m_dwDayOfYear = 2;
        ClearStandInCalls();
        ClearHint();
    }
    void TearDown() override
    {
        Menu.Off();
        Player.m_hObject = nullptr;
        Player.m_bJazda = Player.m_bSleeping = 0;
        Multi.m_bMultiOn = Multi.m_bHost = 0;
        SaveMgr.m_bSavePending = 0;
        Env.m_fPoraTimeMultiplier = 6.0f;
        Env.m_dwMonth = Env.m_dwDayInMonth = Env.m_dwDayOfYear = 0;
        ClearStandInCalls();
        ClearHint();
    }
    // The player in the test's vehicle, or on foot.
    void Drive(bool driving)
    {
        Player.m_hObject = driving ? m_Vehicle.object.get() : nullptr;
        Player.m_bJazda = driving ? 1 : 0;
    }
    static void Open() { OpenMenuPage(PAGE_TABLET_SERVICES); }
    static const EMenuItem& Item(int32_t id) { return TabletItem(id); }
    static std::string Text(int32_t id) { return Item(id).m_szText; }

    CTabletPageScope m_Scope;
    testsupport::CTextKeysScope m_Keys;
    strOwnVehicle m_Vehicle;
};

// The repair button: half the price times the damage counted 0..1, whole
// money; no price, too little money, no vehicle or four wheels in water
// disable it.
TEST_F(MenuTabletServices, RepairButton)
{
    const struct {
        bool driving;
        float wear;
        int32_t wheelsInWater;
        int32_t money;
        const char* text;
        bool disabled;
    } cases[] = {
        {true, 0.37f, 0, 20000, "Repair Tractor - 18 500  EUR", false},
        {true, 0.37f, 3, 18500, "Repair Tractor - 18 500  EUR", false},
        {true, 0.37f, 0, 18499, "Repair Tractor - 18 500  EUR", true},
        {true, 0.0f, 0, 20000, "Repair Tractor - 0 EUR", true},
        {true, 1.2f, 0, 50000, "Repair Tractor - 50 000  EUR", false},
        {true, 0.37f, 4, 20000, "In water", true},
        {false, 0.37f, 0, 20000, "No vehicle", true},
    };
    for (const auto& c : cases) {
        Drive(c.driving);
        m_Vehicle.object->fWear = c.wear;
        m_Vehicle.truck.WaterWheelCount = c.wheelsInWater;
        g_GameState.Money = c.money;
        Open();
        EXPECT_EQ(Text(REPAIR), c.text) << c.wear << " " << c.money;
        EXPECT_EQ(Item(REPAIR).m_bDisabled, c.disabled ? 1 : 0) << c.wear << " " << c.money;
        EXPECT_FLOAT_EQ(Item(REPAIR).m_fAnchorX, 921.25f);
        EXPECT_FLOAT_EQ(Item(REPAIR).m_fY, 226.0f * SY);
        EXPECT_FLOAT_EQ(Item(REPAIR).m_fBoxFraction, 1.2f);
        EXPECT_EQ(Item(REPAIR).m_dwBoxColor, C4);
        Menu.Off();
    }
}

// A repair pays and clears the damage; a damage of 1.2 is paid as 1.
TEST_F(MenuTabletServices, Repair)
{
    const struct {
        float wear;
        int32_t left;
    } cases[] = {{0.37f, 1500}, {1.2f, 0}};
    for (const auto& c : cases) {
        Drive(true);
        m_Vehicle.object->fWear = c.wear;
        g_GameState.Money = c.left + static_cast<int32_t>(c.wear > 1.0f ? 50000 : 18500);
        Open();
        ClickMenuItem(REPAIR);
        EXPECT_EQ(g_GameState.Money, c.left) << c.wear;
        EXPECT_EQ(m_Vehicle.object->fWear, 0.0f);
        EXPECT_EQ(Menu.m_bOn, 0);
    }
}

// On foot towing and refuelling are disabled; towing needs 500; towing at
// exactly 500 leaves 0.
TEST_F(MenuTabletServices, Towing)
{
    Drive(false);
    Open();
    EXPECT_EQ(Text(TOWING), "Tow (500 EUR)!");
    EXPECT_EQ(Item(TOWING).m_bDisabled, 1);
    EXPECT_FLOAT_EQ(Item(TOWING).m_fY, 340.0f * SY);
    EXPECT_EQ(Text(REFUEL), "Fill (0 EUR)!");
    EXPECT_EQ(Item(REFUEL).m_bDisabled, 1);
    Menu.Off();

    // Driving a machine the towing leaves where it is (no vehicle record).
    Player.m_bJazda = 1;
    g_GameState.Money = 300;
    Open();
    EXPECT_EQ(Item(TOWING).m_bDisabled, 1);
    Menu.Off();
    g_GameState.Money = 500;
    Open();
    ASSERT_EQ(Item(TOWING).m_bDisabled, 0);
    ClickMenuItem(TOWING);
    EXPECT_EQ(g_GameState.Money, 0);
    EXPECT_EQ(Menu.m_bOn, 0);
}

// A tank of 200 holding 150: 200.00 to fill, the tank full afterwards.
TEST_F(MenuTabletServices, Refuel)
{
    Drive(true);
    m_Vehicle.truck.fFuel = 150.0f;
    g_GameState.Money = 199;
    Open();
    EXPECT_EQ(Text(REFUEL), "Fill (200  EUR)!");
    EXPECT_FLOAT_EQ(Item(REFUEL).m_fY, 454.0f * SY);
    EXPECT_EQ(Item(REFUEL).m_bDisabled, 1);
    Menu.Off();
    g_GameState.Money = 1000;
    Open();
    ASSERT_EQ(Item(REFUEL).m_bDisabled, 0);
    ClickMenuItem(REFUEL);
    EXPECT_EQ(g_GameState.Money, 800);
    EXPECT_EQ(m_Vehicle.truck.fFuel, 200.0f);
    EXPECT_EQ(Menu.m_bOn, 0);
}

// Sleep ends the workers' jobs and starts the player's sleep.
TEST_F(MenuTabletServices, Sleep)
{
    Open();
    Panel.m_fFadeTime = 3.0f;
    ClickMenuItem(SLEEP);
    EXPECT_EQ(Player.m_bSleeping, 1);
    EXPECT_EQ(Panel.m_fFadeTime, 0.0f);
    EXPECT_EQ(Menu.m_bOn, 0);
}

// The save hint shows only when the save is then pending (a failed mission
// refuses it).
TEST_F(MenuTabletServices, SaveHintsOnlyAPendingSave)
{
    for (bool refused : {false, true}) {
        SaveMgr.m_bSavePending = 0;
        ClearHint();
        g_GameState.GameFailed = refused ? 1 : 0;
        Open();
        ClickMenuItem(SAVE);
        EXPECT_EQ(Menu.m_bOn, 0) << refused;
        EXPECT_EQ(SaveMgr.m_bSavePending, refused ? 0 : 1);
        EXPECT_EQ(HintText(), refused ? "" : "Save the farm: Done.") << refused;
    }
}

// The clock's speed: the step reached is coloured and disabled; a click sets
// it, rebuilds the page and tells the other players.
TEST_F(MenuTabletServices, TimeSpeedButtons)
{
    const struct {
        float multiplier;
        int32_t current;
    } cases[] = {{1.0f, 0}, {3.0f, 1}, {6.0f, 2}, {23.9f, 3}, {24.0f, 4}, {100.0f, 4}};
    const char* const texts[] = {"x1", "x2", "x6", "x12", "x24"};
    const float xs[] = {TIME_X - 150 * SY, TIME_X - 75 * SY, TIME_X, TIME_X + 75 * SY, TIME_X + 150 * SY};
    for (const auto& c : cases) {
        Env.m_fPoraTimeMultiplier = c.multiplier;
        Open();
        for (int32_t s = 0; s < 5; ++s) {
            const EMenuItem& button = Item(FIRST_SPEED + s);
            EXPECT_EQ(std::string(button.m_szText), texts[s]);
            EXPECT_FLOAT_EQ(button.m_fAnchorX, xs[s]);
            EXPECT_FLOAT_EQ(button.m_fY, 188.0f * SY);
            EXPECT_EQ(button.m_bDisabled, s == c.current ? 1 : 0) << c.multiplier << " " << s;
            EXPECT_EQ(button.m_dwBoxColor, s == c.current ? C4 : C0) << c.multiplier << " " << s;
        }
        Menu.Off();
    }
    Env.m_fPoraTimeMultiplier = 6.0f;
    // The buttons work in a single-player game only: the state then goes to nobody.
    multitest::HostRecords host;
    ASSERT_TRUE(host.Ready());
    Multi.m_bMultiOn = 0;
    Open();
    Menu.m_fPageTimer = 0.25f;
    ClickMenuItem(FIRST_SPEED + 4);
    EXPECT_EQ(Env.m_fPoraTimeMultiplier, 24.0f);
    EXPECT_EQ(Menu.m_iPage, PAGE_TABLET_SERVICES);
    EXPECT_EQ(Menu.m_fPageTimer, 1.0f);
    EXPECT_EQ(Item(FIRST_SPEED + 4).m_bDisabled, 1);
    EXPECT_EQ(Item(FIRST_SPEED + 2).m_bDisabled, 0);
    EXPECT_TRUE(host.Sent(1).empty());
}

// Day 3 of the first month (30 days): days 1-3 disabled, day 3 today, 4-30
// enabled, a week a row from column 0; the second month (from day 30 of
// the year) starts in column 2.
TEST_F(MenuTabletServices, DayButtons)
{
    Open();
    EXPECT_EQ(Text(MONTH), "April:");
    for (int32_t d = 1; d <= 30; ++d) {
        const EMenuItem& button = Item(MONTH + d);
        EXPECT_EQ(std::string(button.m_szText), std::to_string(d));
        EXPECT_EQ(button.m_bDisabled, d <= 3 ? 1 : 0) << d;
        EXPECT_EQ(button.m_dwBoxColor, d == 3 ? C4 : C0) << d;
    }
    EXPECT_EQ(Menu.FindItem(MONTH + 31), nullptr);
    const struct {
        uint32_t month;
        int32_t day;
        float column, row;
    } places[] = {{0, 1, 0, 0}, {0, 7, 6, 0}, {0, 8, 0, 1}, {0, 30, 1, 4}, {1, 1, 2, 0}, {1, 6, 0, 1}, {1, 31, 4, 4}};
    for (const auto& p : places) {
        Env.m_dwMonth = p.month;
        Open();
        const EMenuItem& button = Item(MONTH + p.day);
        EXPECT_FLOAT_EQ(button.m_fAnchorX, TIME_X - 180 * SY + 60 * SY * p.column) << p.month << " " << p.day;
        EXPECT_FLOAT_EQ(button.m_fY, (350 + 36 * p.row) * SY) << p.month << " " << p.day;
        Menu.Off();
    }
}

// Choosing day 10 from day 3 skips 7 days and starts day 10 at 6:00; the
// host's guest gets the new day (from the skip and from the menu closing).
TEST_F(MenuTabletServices, SkipToDay)
{
    Env.m_fPora = 15.0f;
    const int logged = testsupport::LoggedCount("HandleNowyDzien 7");
    multitest::HostRecords host;
    ASSERT_TRUE(host.Ready());
    Open();
    ClickMenuItem(MONTH + 10);
    EXPECT_EQ(Env.m_dwDayOfYear, 9u);
    EXPECT_EQ(Env.m_dwDayInMonth, 9u);
    EXPECT_NEAR(Env.m_fPora, 6.0f, 0.01f);   // the clock's first step from 6:00
    EXPECT_EQ(testsupport::LoggedCount("HandleNowyDzien 7"), logged + 1);
    const std::vector<multitest::Bytes> sent = host.SentOfType(1, 7);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(multitest::GetU32(sent[0], 4), 9u);   // day of the year
    EXPECT_EQ(multitest::GetU32(sent[1], 4), 9u);
    EXPECT_EQ(Menu.m_bOn, 0);
}

// In a multiplayer game the clock and sleep are nobody's to change; a guest
// can neither save nor skip days.
TEST_F(MenuTabletServices, MultiplayerAndGuest)
{
    const struct {
        bool host;
        bool guestDisabled;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        Multi.m_bMultiOn = 1;
        Multi.m_bHost = c.host ? 1 : 0;
        Open();
        for (int32_t s = 0; s < 5; ++s)
            EXPECT_EQ(Item(FIRST_SPEED + s).m_bDisabled, 1) << s;
        EXPECT_EQ(Item(SLEEP).m_bDisabled, 1);
        EXPECT_EQ(Item(SAVE).m_bDisabled, c.guestDisabled ? 1 : 0) << c.host;
        EXPECT_EQ(Item(MONTH + 10).m_bDisabled, c.guestDisabled ? 1 : 0) << c.host;
        Menu.Off();
    }
    Multi.m_bMultiOn = Multi.m_bHost = 0;
    Open();
    EXPECT_EQ(Item(SLEEP).m_bDisabled, 0);
    EXPECT_EQ(Item(SAVE).m_bDisabled, 0);
}

// The page's own tab rebuilds it; another tab leaves.
TEST_F(MenuTabletServices, Tabs)
{
    Open();
    Menu.m_fPageTimer = 0.25f;
    ClickMenuItem(4);
    EXPECT_EQ(Menu.m_iPage, PAGE_TABLET_SERVICES);
    EXPECT_EQ(Menu.m_fPageTimer, 1.0f);
    ClickMenuItem(0);
    EXPECT_EQ(Menu.m_iPage, PAGE_TABLET_OVERVIEW);
}

} // namespace
