// The status panel (money, date, weather picture, clock), the dashboard
// (speed, engine speed, gear text, fill and fuel bars) and the cargo icon,
// read through the drawing recorder on a small vehicle fixture: a driven
// vehicle and a machine behind it, each an object with a record and a
// description of its own, without a world.
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"
#include "tests/ui/HudRecorder.h"
#include "tests/ui/OwnVehicle.h"
#include "ui/Panel.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The scales from layout units to pixels, taken from the recorder so that expected and recorded
// positions share one screen size. At 1280 x 720 they come to 1.25 and 0.9375, so 20 SX is 25
// pixels and 20 SY is 18.75.
constexpr float SX = CHudRecorder::SX;
constexpr float SY = CHudRecorder::SY;
// A palette of five different values, so that a draw call using the wrong entry shows up as a
// wrong colour. The expectations below use entry 0 for dark boxes and the text on bars, 2 for the
// unfilled part of a bar, 3 for light text and 4 for the filled part.
constexpr uint32_t COLORS[PANEL_COLORS] = {0xC1252525u, 0xC23C797Eu, 0x83FFFFFFu, 0xC4E0E0E0u, 0xC53CA531u};
constexpr uint32_t WHITE = 0xFFFFFFFFu;   // the pictures' created colour
constexpr uint32_t RED = 0xFFFF0000u;

// The status panel at 1280 x 720: the right edge 230 SY = 215.625, the
// middle 25 + (215.625 - 25) / 2 = 120.3125.
constexpr float RIGHT = 230 * SY;
constexpr float MID = 20 * SX + (230 * SY - 20 * SX) / 2;

// The dashboard's bars: 720 SY to 746 SY; the fill bar from 824 SX over
// 88.8 SX (111 pixels) to 912.8 SX; the fuel bar from 915.2 SX to 1004 SX.
constexpr float BAR_T = 720 * SY, BAR_B = 746 * SY;

// Puts known values into the globals that the panel reads, draws one part of it and hands back the
// recorded calls. The tests compare these by position, so the order of drawing is checked as well
// as the content. A change in the panel's order of calls therefore moves the fixed indices used
// below.
class PanelStatusTest : public ::testing::Test {
protected:
    // Saves the palette, game state, hour, rain and date before overwriting them, because they are
    // globals shared with other tests in the same program. Drive() comes last and leaves a vehicle
    // ready, so a test may draw at once.
    void SetUp() override
    {
        std::memcpy(m_Colors, PanelColors, sizeof(m_Colors));
        std::memcpy(PanelColors, COLORS, sizeof(COLORS));
        m_GameState = g_GameState;
        m_Hour = Env.m_fPora, m_Rain = Env.m_fRain;
        m_Day = Env.m_dwDayInMonth, m_Month = Env.m_dwMonth;
        g_GameState = strGameState{};
        // The pictures as the world entry creates them: white.
        Panel.ForEachPicture([](ERect& r, const char*) { r.SetColor(WHITE); });
        Drive();
    }
    // The player's fields go back to zero instead of to saved values. The object pointer has to be
    // cleared because the fixture owns the vehicle and destroys it after this method, while Player
    // lives on.
    void TearDown() override
    {
        Player.m_bJazda = 0;
        Player.m_hObject = nullptr;
        Player.m_fSpeed = Player.m_fRevs = 0.0f;
        Player.m_bCruiseControl = 0;
        g_GameState = m_GameState;
        Env.m_fPora = m_Hour, Env.m_fRain = m_Rain;
        Env.m_dwDayInMonth = m_Day, Env.m_dwMonth = m_Month;
        std::memcpy(PanelColors, m_Colors, sizeof(m_Colors));
    }

    // The player drives a fresh vehicle (full tank of 100 l, first gear),
    // nothing hitched.
    void Drive()
    {
        // Replacing the vehicles destroys the previous pair, so references from V(), VD(), H() and
        // HD() and the player's object pointer are stale from here. The pointer is set again
        // below, before anything is drawn.
        m_Vehicle = std::make_unique<strOwnVehicle>();
        m_Hitched = std::make_unique<strOwnVehicle>();
        // Tank size and fuel are equal, so a case that sets neither has a full fuel bar and stays
        // clear of the red warning colour.
        m_Vehicle->dsc->Tank = 100.0f;
        m_Vehicle->truck.fFuel = 100.0f;
        Player.m_bJazda = 1;
        Player.m_hObject = m_Vehicle->object.get();
        Player.m_fSpeed = 0.0f;
        Player.m_fRevs = 0.0f;
        Player.m_bCruiseControl = 0;
        // The game state is cleared too, so a case must set its speed range and CVT fields after
        // calling Drive(), not before.
        g_GameState = strGameState{};
    }
    strTruck& V() { return m_Vehicle->truck; }
    strVehicleDsc& VD() { return *m_Vehicle->dsc; }
    // The machine behind the driven vehicle, hitched.
    strTruck& H()
    {
        V().hRearPartner = m_Hitched->object.get();
        return m_Hitched->truck;
    }
    // Unlike H(), this leaves the hitch alone, so a description can be passed to a case that has
    // nothing hitched.
    strVehicleDsc& HD() { return *m_Hitched->dsc; }

    // The recorder is cleared first, so indices count from the first call of this one drawing. The
    // list is returned by value and stays valid when the next drawing clears the recorder.
    std::vector<strHudCall> Status()
    {
        m_Rec.Clear();
        Panel.DrawStatusPanel();
        return m_Rec.Calls();
    }
    // Calls 0 to 5 are the box, the speed and engine speed with their units, 6 and 7 the gear
    // picture and text, and the fill bar starts at 8. A filled bar takes two boxes and an empty
    // one takes one, so the whole drawing has 18 or 17 calls and the fuel bar starts at 12 or 11.
    std::vector<strHudCall> Dashboard()
    {
        m_Rec.Clear();
        Panel.DrawDashboard();
        return m_Rec.Calls();
    }
    std::vector<strHudCall> Cargo()
    {
        m_Rec.Clear();
        Panel.DrawCargoIcon();
        return m_Rec.Calls();
    }

    // Being a member, the recorder exists before SetUp() runs and until after TearDown(), so it
    // covers each drawing a test makes.
    CHudRecorder m_Rec;
    // Both vehicles exist from Drive() on, but the second has no effect on the drawing until H()
    // links it.
    std::unique_ptr<strOwnVehicle> m_Vehicle, m_Hitched;
    // From here down are the saved globals, which hold their real values once SetUp() has run.
    uint32_t m_Colors[PANEL_COLORS] = {};
    strGameState m_GameState;
    float m_Hour = 0.0f, m_Rain = 0.0f;
    uint32_t m_Day = 0, m_Month = 0;
};

// ---- The status panel ----

TEST_F(PanelStatusTest, StatusPanelLayout)
{
    g_GameState.Money = 1234567;
    // Day and month count from 0, and month 0 is April: day 0 of month 2 is drawn as 1 June.
    Env.m_dwDayInMonth = 0;
    Env.m_dwMonth = 2;
    Env.m_fPora = 9.5f;
    Env.m_fRain = 0.1f;
    // The expected list fixes the indices that the next two tests rely on: 2 is the money, 4 the
    // day, 5 the month, 7 the weather picture and 8 the clock. The 2 added to the money's height
    // is in pixels and does not scale.
    ExpectCalls(Status(),
                {
                    HudBox(20 * SX, 20 * SY, RIGHT, 38 * SY, COLORS[0]),
                    HudPicture("hud_currency_euro.tga", 30 * SX, 21 * SY, 44 * SX, 37 * SY, WHITE),
                    HudText("1 234 567 ", 50 * SX, 20 * SY + 2, COLORS[3], 12, 0),
                    HudBox(20 * SX, 38 * SY, MID, 68 * SY, COLORS[4]),
                    HudText("1", 36 * SX, 40 * SY, COLORS[3], 20, 1),
                    HudText("June", 50 * SX, 44 * SY, COLORS[3], 12, 0),
                    HudBox(MID, 38 * SY, RIGHT, 68 * SY, COLORS[3]),
                    HudPicture("hud_watch_sun0.tga", MID - 10 * SX, 38 * SY, MID + 40 * SX, 63 * SY, WHITE),
                    HudText("09:30", MID + 26 * SX, 40 * SY, COLORS[0], 20, 0),
                },
                "status panel");
}

// Money in groups of three (a negative amount shows 0), the day counted
// from 1, the month's name, and the clock's minutes truncated.
TEST_F(PanelStatusTest, MoneyDateAndClockTexts)
{
    struct strCase {
        int32_t money;
        uint32_t day, month;
        float hour;
        const char* moneyText;
        const char* dayText;
        const char* monthText;
        const char* clock;
    };
    // A positive amount ends in a space, as in "999 ", while 0 and negative amounts give a bare
    // "0". For the clock, 23.999 leaves 0.999 x 60 = 59.94 minutes, which must read 59; rounding
    // would give 60.
    const strCase cases[] = {
        {1234567, 0, 0, 9.5f, "1 234 567 ", "1", "April", "09:30"},
        {-5, 29, 5, 14.05f, "0", "30", "September", "14:03"},
        {999, 9, 1, 23.999f, "999 ", "10", "May", "23:59"},
        {0, 1, 3, 0.0f, "0", "2", "July", "00:00"},
    };
    // Each case sets the four inputs it checks, so no fresh vehicle is needed between cases.
    for (const strCase& c : cases) {
        g_GameState.Money = c.money;
        Env.m_dwDayInMonth = c.day;
        Env.m_dwMonth = c.month;
        Env.m_fPora = c.hour;
        const std::vector<strHudCall> calls = Status();
        // Stops the test when the count is off, since the indices below would otherwise read the
        // wrong call or run past the end of the list.
        ASSERT_EQ(calls.size(), 9u);
        EXPECT_EQ(calls[2].name, c.moneyText) << c.money;
        EXPECT_EQ(calls[4].name, c.dayText) << c.day;
        EXPECT_EQ(calls[5].name, c.monthText) << c.month;
        EXPECT_EQ(calls[8].name, c.clock) << c.hour;
    }
}

// Night is below 5 o'clock or after 20; light rain shows the moon at night
// and the sun by day, heavier rain the same pictures day and night.
TEST_F(PanelStatusTest, WeatherPictureByRainAndHour)
{
    struct strCase {
        float rain, hour;
        const char* picture;
    };
    // Exactly 5.0 and 20.0 still count as day, with 4.99 and 20.01 just outside. Rain of 0.1, 0.3,
    // 0.5, 0.7 and 0.8 stands for pictures 0 to 4; the exact limits between these steps are not
    // pinned here. A moon exists for pictures 0 and 1, and from 0.5 on the sun name is expected at
    // night too.
    const strCase cases[] = {
        {0.1f, 20.0f, "hud_watch_sun0.tga"},   {0.1f, 20.01f, "hud_watch_moon0.tga"},
        {0.1f, 4.99f, "hud_watch_moon0.tga"},  {0.1f, 5.0f, "hud_watch_sun0.tga"},
        {0.3f, 12.0f, "hud_watch_sun1.tga"},   {0.3f, 23.0f, "hud_watch_moon1.tga"},
        {0.5f, 20.0f, "hud_watch_sun2.tga"},   {0.5f, 20.01f, "hud_watch_sun2.tga"},
        {0.7f, 2.0f, "hud_watch_sun3.tga"},    {0.8f, 12.0f, "hud_watch_sun4.tga"},
        {1.0f, 22.0f, "hud_watch_sun4.tga"},
    };
    for (const strCase& c : cases) {
        Env.m_fRain = c.rain;
        Env.m_fPora = c.hour;
        const std::vector<strHudCall> calls = Status();
        ASSERT_EQ(calls.size(), 9u);
        EXPECT_EQ(calls[7].name, c.picture) << "rain " << c.rain << " at " << c.hour;
    }
}

// ---- The dashboard ----

// A tractor in gear 3A at 100 km/h and 1500 a minute, a grain trailer half
// full behind it, 25 of 100 litres in the tank.
TEST_F(PanelStatusTest, DashboardLayout)
{
    // Gears count from 0, so 2 is shown as 3, and the range left at its starting value gives the
    // letter A.
    V().dwGear = 2;
    V().fFuel = 25.0f;
    Player.m_fSpeed = 27.78f;   // 100.008 km/h
    // The value is in thousands and the display in hundreds, so 1.5 becomes "15" beside "x100".
    Player.m_fRevs = 1.5f;
    // Both flags are needed for this bar: a machine with przyczepa alone leaves it empty, as the
    // plain trailer case further down shows.
    H().przyczepa = 1;
    H().grain = 1;
    H().CargoFill = 0.5;
    // Both bars are 111 pixels wide. Half of the fill bar ends at 1030 + 55.5 = 1085.5, and a
    // quarter of the fuel bar at 1144 + 27.75 = 1171.75.
    const float fill = 824 * SX + 111 * 0.5f, fuel = 915.2f * SX + 111 * 0.25f;
    // The fuel bar first gets a box over its whole width and then the filled and unfilled parts on
    // top, so it has one box more than the fill bar. The strip between the bars, 3 pixels from
    // 1141 to 1144, is drawn last.
    ExpectCalls(Dashboard(),
                {
                    HudBox(824 * SX, 680 * SY, 1004 * SX, 720 * SY, COLORS[0]),
                    HudText("100", 844 * SX, 685 * SY, COLORS[3], 24, 1),
                    HudText("km/h", 824 * SX + 38 * SX, 686 * SY, COLORS[3], 12, 0),
                    HudText("15", 944 * SX, 685 * SY, COLORS[3], 24, 1),
                    HudText("rpm", 958 * SX, 686 * SY, COLORS[3], 12, 0),
                    HudText("x100", 958 * SX, 699 * SY, COLORS[3], 10, 0),
                    HudPicture("hud_gear.tga", 906 * SX, 684 * SY, 922 * SX, 700 * SY, WHITE),
                    HudText("3A", 914 * SX, 699 * SY, COLORS[3], 10, 1),
                    HudBox(824 * SX, BAR_T, fill, BAR_B, COLORS[4]),
                    HudBox(fill, BAR_T, 912.8f * SX, BAR_B, COLORS[2]),
                    HudText("50%", 868 * SX, 724 * SY, COLORS[0], 14, 0),
                    HudPicture("hud_fill.tga", 848 * SX, 722 * SY, 868 * SX, 742 * SY, WHITE),
                    HudBox(915.2f * SX, BAR_T, 1004 * SX, BAR_B, COLORS[4]),
                    HudBox(915.2f * SX, BAR_T, fuel, BAR_B, COLORS[4]),
                    HudBox(fuel, BAR_T, 1004 * SX, BAR_B, COLORS[2]),
                    HudText("25 l", 958 * SX, 724 * SY, COLORS[0], 14, 0),
                    HudPicture("hud_gas.tga", 938 * SX, 722 * SY, 958 * SX, 742 * SY, WHITE),
                    HudBox(912.8f * SX, BAR_T, 915.2f * SX, BAR_B, COLORS[0]),
                },
                "dashboard");
}

// Speed and engine speed truncated, either way of travel; the unit moves
// 6 SX right from 100 km/h on.
TEST_F(PanelStatusTest, SpeedAndEngineSpeedTexts)
{
    struct strCase {
        float speed, revs;
        const char* speedText;
        float unitX;
        const char* revsText;
    };
    // Metres a second times 3.6: 27.75 gives 99.9 and must read 99 with the unit still at its left
    // position, while 27.78 gives 100.008 and moves it. The negative speeds check that the sign is
    // dropped before the number is drawn.
    const strCase cases[] = {
        {27.75f, 0.99f, "99", 856 * SX, "9"},      // 99.9 km/h
        {27.78f, 2.6f, "100", 862 * SX, "26"},     // 100.008 km/h
        {-27.78f, 0.5f, "100", 862 * SX, "5"},     // reversing
        {-2.5f, 0.0f, "9", 856 * SX, "0"},
    };
    for (const strCase& c : cases) {
        Player.m_fSpeed = c.speed;
        Player.m_fRevs = c.revs;
        const std::vector<strHudCall> calls = Dashboard();
        ASSERT_GE(calls.size(), 4u);
        // Compares the speed, its unit and the engine speed, leaving out the background box at
        // index 0.
        ExpectCalls({calls[1], calls[2], calls[3]},
                    {HudText(c.speedText, 844 * SX, 685 * SY, COLORS[3], 24, 1),
                     HudText("km/h", c.unitX, 686 * SY, COLORS[3], 12, 0),
                     HudText(c.revsText, 944 * SX, 685 * SY, COLORS[3], 24, 1)},
                    c.speedText);
    }
}

// The gear text in the order of its rules, and the gear picture upside
// down (top 680 SY + 4 pixels + 16 SY, bottom 684 SY) while reversing.
TEST_F(PanelStatusTest, GearTextAndPicture)
{
    struct strCase {
        const char* what;
        int32_t speedRange;
        uint8_t cruise, cvt, cvtValue, cvtSwitch2;
        uint8_t automatic, oldManual, reverse;
        uint32_t gear, range;
        const char* text;
    };
    // The rows set fields of lower rules as well, to show which one wins. A speed range or cruise
    // control gives T and the range number, ahead of CVT; CVT comes before automatic, automatic
    // before the old manual box, and gear with range is last. The old manual box shows the gear
    // without a letter, so gear 2 in range 3 reads "3". Reversing alters the text under the
    // automatic rule, F to R, but not the number of a manual gear.
    const strCase cases[] = {
        {"speed range", 2, 0, 0, 0, 0, 0, 0, 0, 3, 1, "T2"},
        {"cruise control", 0, 1, 0, 0, 0, 0, 0, 0, 3, 1, "T0"},
        {"speed range over CVT", 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, "T1"},
        {"CVT, both", 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, "CVT II"},
        {"CVT, value", 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, "CVT"},
        {"CVT, no value", 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, "AUTO"},
        {"CVT over automatic", 0, 0, 1, 1, 0, 1, 0, 1, 0, 0, "CVT"},
        {"automatic", 0, 0, 0, 1, 1, 1, 0, 0, 4, 2, "F"},
        {"automatic reversing", 0, 0, 0, 0, 0, 1, 1, 1, 4, 2, "R"},
        {"old manual", 0, 0, 0, 0, 0, 0, 1, 0, 2, 3, "3"},
        {"old manual reversing", 0, 0, 0, 0, 0, 0, 1, 1, 0, 3, "1"},
        {"gear and range", 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, "3B"},
        {"gear and range reversing", 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, "2A"},
    };
    for (const strCase& c : cases) {
        // A fresh vehicle and game state for each row, so that a flag from one row cannot decide
        // the text of the next.
        Drive();
        g_GameState.SpeedRange = c.speedRange;
        Player.m_bCruiseControl = c.cruise;
        g_GameState.Cvt = c.cvt;
        g_GameState.CvtValue = c.cvtValue;
        g_GameState.CvtSwitch2 = c.cvtSwitch2;
        VD().automatic = c.automatic;
        VD().old_manual = c.oldManual;
        V().bReverse = c.reverse;
        V().dwGear = c.gear;
        V().dwRange = c.range;
        const std::vector<strHudCall> calls = Dashboard();
        ASSERT_GE(calls.size(), 8u);
        // Reversing is drawn by a top edge lying below the bottom edge: 637.5 + 4 + 15 = 656.5
        // against 641.25. The upright picture runs from 641.25 to 656.25, so the two differ by a
        // quarter of a pixel at the lower end.
        const strHudCall picture =
            c.reverse ? HudPicture("hud_gear.tga", 906 * SX, 680 * SY + 4 + 16 * SY, 922 * SX, 684 * SY, WHITE)
                      : HudPicture("hud_gear.tga", 906 * SX, 684 * SY, 922 * SX, 700 * SY, WHITE);
        ExpectCalls({calls[6], calls[7]}, {picture, HudText(c.text, 914 * SX, 699 * SY, COLORS[3], 10, 1)}, c.what);
    }
}

// The fill bar's source, later sources winning; an empty bar below 1 %,
// without a source, and for a machine whose load rides on a machine behind
// it when nothing is hitched.
TEST_F(PanelStatusTest, FillBarSources)
{
    struct strCase {
        const char* what;
        // The setters capture nothing and so convert to plain function pointers. The machine's
        // record h is valid even in a row that hitches nothing; it is then simply not linked to
        // the driven vehicle.
        void (*set)(strTruck& v, strVehicleDsc& vd, strTruck* h, strVehicleDsc& hd);
        bool hitch;
        float bar;   // the share drawn; below 0: the empty bar
        const char* text;
    };
    // Rows named "x, then y" set two sources with different shares, so the text tells which one
    // won. The share comes from dFillFactor for nawoz and sprayer, BalerFill for prasa and
    // CargoFill for the others.
    const strCase cases[] = {
        {"no source", [](strTruck&, strVehicleDsc&, strTruck*, strVehicleDsc&) {}, false, -1, "0%"},
        {"a plain trailer", [](strTruck&, strVehicleDsc&, strTruck* h, strVehicleDsc&) {
             h->przyczepa = 1;
             h->CargoFill = 0.5;
         }, true, -1, "0%"},
        {"spreader tank", [](strTruck&, strVehicleDsc&, strTruck* h, strVehicleDsc&) {
             h->nawoz = 1;
             h->dFillFactor = 0.25;
         }, true, 0.25f, "25%"},
        {"sprayer behind, then own sprayer", [](strTruck& v, strVehicleDsc& vd, strTruck* h, strVehicleDsc& hd) {
             hd.sprayer = 1;
             h->dFillFactor = 0.3;
             vd.sprayer = 1;
             v.dFillFactor = 0.4;
         }, true, 0.4f, "40%"},
        {"own sprayer, then baler", [](strTruck& v, strVehicleDsc& vd, strTruck* h, strVehicleDsc&) {
             vd.sprayer = 1;
             v.dFillFactor = 0.4;
             h->prasa = 1;
             h->BalerFill = 0.6;
         }, true, 0.6f, "60%"},
        {"combine at 1.2", [](strTruck& v, strVehicleDsc&, strTruck*, strVehicleDsc&) {
             // A combine is full at 1.2, so its share is CargoFill / 1.2, here 1.2 / 1.2 = 100 %.
             v.kombajn = 1;
             v.CargoFill = 1.2;
         }, false, 1.0f, "100%"},
        {"combine, then own unloading", [](strTruck& v, strVehicleDsc&, strTruck*, strVehicleDsc&) {
             // The own unloading source takes CargoFill as it stands. The 0.5 must therefore read
             // 50 %; by the combine's rule it would be 0.5 / 1.2, about 41 %.
             v.kombajn = 1;
             v.potatoes_harvester = 1;
             v.CargoFill = 0.5;
         }, false, 0.5f, "50%"},
        {"unloading machine behind", [](strTruck&, strVehicleDsc&, strTruck* h, strVehicleDsc&) {
             h->potatoes_harvester = 1;
             h->CargoFill = 0.3;
         }, true, 0.3f, "30%"},
        {"spreader, then grain trailer", [](strTruck&, strVehicleDsc&, strTruck* h, strVehicleDsc&) {
             h->nawoz = 1;
             h->dFillFactor = 0.25;
             h->przyczepa = 1;
             h->grain = 1;
             h->CargoFill = 0.75;
         }, true, 0.75f, "75%"},
        {"seeder trailer", [](strTruck&, strVehicleDsc&, strTruck* h, strVehicleDsc&) {
             h->przyczepa = 1;
             h->siewnik = 1;
             h->CargoFill = 1.5;
         }, true, 1.0f, "100%"},
        {"below 1 %", [](strTruck&, strVehicleDsc&, strTruck* h, strVehicleDsc&) {
             h->przyczepa = 1;
             h->grain = 1;
             // The 0.9 % load is treated like no load: one box in the unfilled colour and the text
             // "0%".
             h->CargoFill = 0.009;
         }, true, -1, "0%"},
        // The bar empty with nothing hitched, the text still the share. The
        // combine's share is single precision, as the full tank (1.2 reads
        // 100 %) needs: 0.6 x 0.8333333 reads 0.5, 50 %.
        {"kind 4 with nothing hitched", [](strTruck& v, strVehicleDsc& vd, strTruck*, strVehicleDsc&) {
             v.kombajn = 1;
             vd.kombajn_id = 4;
             v.CargoFill = 0.6;
         }, false, -1, "50%"},
        {"kind 4 with a trailer", [](strTruck& v, strVehicleDsc& vd, strTruck* h, strVehicleDsc&) {
             v.kombajn = 1;
             vd.kombajn_id = 4;
             // With a machine hitched, the bar follows that machine's load. The combine's own
             // CargoFill stays unset here, so the 50 % can come from nowhere but the trailer.
             h->przyczepa = 1;
             h->grain = 1;
             h->CargoFill = 0.5;
         }, true, 0.5f, "50%"},
    };
    for (const strCase& c : cases) {
        Drive();
        // H() would hitch the machine, so a row without a hitch takes the address of the unlinked
        // record directly.
        strTruck* h = c.hitch ? &H() : &m_Hitched->truck;
        c.set(V(), VD(), h, HD());
        const std::vector<strHudCall> calls = Dashboard();
        // An empty bar is a single box over the full width in place of a filled and an unfilled
        // one, hence one call fewer. A negative share in the table marks this case.
        ASSERT_EQ(calls.size(), c.bar < 0 ? 17u : 18u) << c.what;
        std::vector<strHudCall> bar;
        if (c.bar < 0) {
            bar = {HudBox(824 * SX, BAR_T, 912.8f * SX, BAR_B, COLORS[2])};
        } else {
            const float edge = 824 * SX + 111 * c.bar;
            bar = {HudBox(824 * SX, BAR_T, edge, BAR_B, COLORS[4]), HudBox(edge, BAR_T, 912.8f * SX, BAR_B, COLORS[2])};
        }
        bar.push_back(HudText(c.text, 868 * SX, 724 * SY, COLORS[0], 14, 0));
        // Takes the two or three calls from index 8 on, which are the bar's boxes and its text;
        // the picture after them is not compared.
        ExpectCalls(std::vector<strHudCall>(calls.begin() + 8, calls.begin() + 8 + static_cast<long>(bar.size())),
                    bar, c.what);
    }
}

// Red below 5 % of the tank; the bar limited to the tank; a tank size of 0
// gives an empty red bar (never edges that are not numbers).
TEST_F(PanelStatusTest, FuelBar)
{
    struct strCase {
        float fuel, tank;
        uint32_t colour;
        float share;
        const char* text;
    };
    // The limit itself is not red: 5 of 100 litres keeps the normal colour and 4 does not. The
    // text is not limited to the tank, so 150.5 litres reads "150 l" beside a full bar. With a
    // tank of 0 the share is 0, yet the litres are still shown.
    const strCase cases[] = {
        {4.0f, 100.0f, RED, 0.04f, "4 l"},       {5.0f, 100.0f, COLORS[4], 0.05f, "5 l"},
        {0.0f, 100.0f, RED, 0.0f, "0 l"},        {150.5f, 100.0f, COLORS[4], 1.0f, "150 l"},
        {20.0f, 0.0f, RED, 0.0f, "20 l"},
    };
    for (const strCase& c : cases) {
        Drive();
        V().fFuel = c.fuel;
        VD().Tank = c.tank;
        const std::vector<strHudCall> calls = Dashboard();
        // Nothing feeds the fill bar here, so it is the one-box form and the fuel bar's three
        // boxes and text are calls 11 to 14.
        ASSERT_EQ(calls.size(), 17u);
        // For 4 of 100 litres this is 1144 + 4.44 = 1148.44. A share of 0 puts the edge on the
        // bar's left end, so the filled box has no width but is still drawn.
        const float edge = 915.2f * SX + 111 * c.share;
        ExpectCalls(std::vector<strHudCall>(calls.begin() + 11, calls.begin() + 15),
                    {HudBox(915.2f * SX, BAR_T, 1004 * SX, BAR_B, c.colour),
                     HudBox(915.2f * SX, BAR_T, edge, BAR_B, c.colour), HudBox(edge, BAR_T, 1004 * SX, BAR_B, COLORS[2]),
                     HudText(c.text, 958 * SX, 724 * SY, COLORS[0], 14, 0)},
                    c.text);
    }
}

// On foot, or in an object without a vehicle record: no dashboard and no
// cargo icon.
TEST_F(PanelStatusTest, NothingWithoutADrivenVehicle)
{
    // A loaded combine would show an icon, so the empty results below come from the missing driver
    // or record and not from a missing load.
    V().kombajn = 1;
    V().CargoFill = 0.5;
    Player.m_bJazda = 0;
    EXPECT_TRUE(Dashboard().empty());
    EXPECT_TRUE(Cargo().empty());
    Player.m_bJazda = 1;
    // Cuts the link from the object to its record. The record itself is owned by m_Vehicle, so V()
    // still reaches it and can restore the link below.
    m_Vehicle->object->hTruck = nullptr;
    EXPECT_TRUE(Dashboard().empty());
    EXPECT_TRUE(Cargo().empty());
    m_Vehicle->object->hTruck = &V();
    // The control for the checks above: with the same load and the link restored, the icon appears
    // again.
    EXPECT_EQ(Cargo().size(), 1u);
}

// ---- The cargo icon ----

TEST_F(PanelStatusTest, CargoIcon)
{
    // A null picture stands for a row in which nothing at all may be drawn.
    const char* none = nullptr;
    struct strCase {
        const char* what;
        void (*set)(strTruck& v, strVehicleDsc& vd, strTruck* h, strVehicleDsc& hd);
        bool hitch;
        const char* picture;
    };
    // The icon needs a load above 0.01: that value draws nothing and 0.02 does. The kind picks the
    // picture, with -1 giving none. A machine behind must have przyczepa together with grain,
    // siewnik or potatoes_harvester, except behind a combine of kind 4.
    const strCase cases[] = {
        {"combine", [](strTruck& v, strVehicleDsc&, strTruck*, strVehicleDsc&) {
             v.kombajn = 1;
             v.iCargoKind = 3;
             v.CargoFill = 0.5;
         }, false, "icon_rape.tga"},
        {"combine at 0.01", [](strTruck& v, strVehicleDsc&, strTruck*, strVehicleDsc&) {
             v.kombajn = 1;
             v.iCargoKind = 3;
             v.CargoFill = 0.01;
         }, false, none},
        {"kind 12", [](strTruck& v, strVehicleDsc&, strTruck*, strVehicleDsc&) {
             v.kombajn = 1;
             v.iCargoKind = 12;
             v.CargoFill = 0.5;
         }, false, "icon_corn_silage.tga"},
        {"kind -1", [](strTruck& v, strVehicleDsc&, strTruck*, strVehicleDsc&) {
             v.kombajn = 1;
             v.iCargoKind = -1;
             v.CargoFill = 0.5;
         }, false, none},
        {"kind 4 combine: the machine behind", [](strTruck& v, strVehicleDsc& vd, strTruck* h, strVehicleDsc&) {
             v.kombajn = 1;
             vd.kombajn_id = 4;
             v.iCargoKind = 3;
             v.CargoFill = 0.5;
             h->iCargoKind = 2;
             h->CargoFill = 0.2;
         }, true, "icon_barley.tga"},
        {"kind 4 combine, nothing hitched", [](strTruck& v, strVehicleDsc& vd, strTruck*, strVehicleDsc&) {
             v.kombajn = 1;
             vd.kombajn_id = 4;
             v.iCargoKind = 3;
             v.CargoFill = 0.5;
         }, false, none},
        {"unloading vehicle", [](strTruck& v, strVehicleDsc&, strTruck*, strVehicleDsc&) {
             v.potatoes_harvester = 1;
             v.iCargoKind = 8;
             v.CargoFill = 0.02;
         }, false, "icon_potato.tga"},
        {"grain trailer", [](strTruck&, strVehicleDsc&, strTruck* h, strVehicleDsc&) {
             h->przyczepa = 1;
             h->grain = 1;
             h->iCargoKind = 0;
             h->CargoFill = 0.3;
         }, true, "icon_wheat.tga"},
        {"seeder trailer", [](strTruck&, strVehicleDsc&, strTruck* h, strVehicleDsc&) {
             h->przyczepa = 1;
             h->siewnik = 1;
             h->iCargoKind = 5;
             h->CargoFill = 0.3;
         }, true, "icon_soy.tga"},
        {"unloading trailer", [](strTruck&, strVehicleDsc&, strTruck* h, strVehicleDsc&) {
             h->przyczepa = 1;
             h->potatoes_harvester = 1;
             h->iCargoKind = 9;
             h->CargoFill = 0.3;
         }, true, "icon_beetroot.tga"},
        {"plain trailer", [](strTruck&, strVehicleDsc&, strTruck* h, strVehicleDsc&) {
             h->przyczepa = 1;
             h->iCargoKind = 0;
             h->CargoFill = 0.3;
         }, true, none},
        {"grain machine that is no trailer", [](strTruck&, strVehicleDsc&, strTruck* h, strVehicleDsc&) {
             h->grain = 1;
             h->iCargoKind = 0;
             h->CargoFill = 0.3;
         }, true, none},
        {"empty grain trailer", [](strTruck&, strVehicleDsc&, strTruck* h, strVehicleDsc&) {
             h->przyczepa = 1;
             h->grain = 1;
             h->iCargoKind = 0;
             h->CargoFill = 0.0;
         }, true, none},
        {"orchard trailer, kind 2", [](strTruck&, strVehicleDsc&, strTruck* h, strVehicleDsc& hd) {
             hd.orchard = 1;
             h->przyczepa = 1;
             h->grain = 1;
             h->iCargoKind = 2;
             h->CargoFill = 0.3;
         }, true, "icon_apple.tga"},
        {"orchard trailer, kind 7", [](strTruck&, strVehicleDsc&, strTruck* h, strVehicleDsc& hd) {
             hd.orchard = 1;
             h->przyczepa = 1;
             h->grain = 1;
             h->iCargoKind = 7;
             h->CargoFill = 0.3;
         }, true, "icon_gooseberry.tga"},
        {"orchard trailer, kind 12", [](strTruck&, strVehicleDsc&, strTruck* h, strVehicleDsc& hd) {
             hd.orchard = 1;
             h->przyczepa = 1;
             h->grain = 1;
             h->iCargoKind = 12;
             h->CargoFill = 0.3;
         }, true, "icon_gooseberry.tga"},
    };
    // A square of 56 SY, 70 SY in from the right edge, 450 SY down.
    const float left = 1280 - 70 * SY;
    for (const strCase& c : cases) {
        Drive();
        strTruck* h = c.hitch ? &H() : &m_Hitched->truck;
        c.set(V(), VD(), h, HD());
        std::vector<strHudCall> want;
        // The left edge is 1280 - 65.625 = 1214.375 and the side 52.5 pixels. Both sides of the
        // square scale with SY, which keeps it square although SX and SY differ.
        if (c.picture)
            want.push_back(HudPicture(c.picture, left, 450 * SY, left + 56 * SY, 506 * SY, WHITE));
        // For a row without a picture the expected list is empty, so any drawing call at all fails
        // it.
        ExpectCalls(Cargo(), want, c.what);
    }
}

} // namespace
