// The dashboard panel's elements, read through the drawing recorder without
// a GPU: a 512 x 512 panel enabled by hand for a vehicle of the test's own
// with the sample tractor's positions. Expected needle angles are worked by
// hand from the dial formulas (12 degrees a step from the rest angles,
// 46 degrees over the temperature and fuel arcs).
#include "core/base/TextMgr.h"
#include "environment/Env.h"
#include "farm/PlantMgr.h"
#include "physics/vehicles/PhysicsPanel.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "render/Renderer.h"
#include "tests/TestSupport.h"
#include "tests/ui/HudRecorder.h"
#include "tests/ui/OwnVehicle.h"
#include "ui/Panel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr uint32_t LCD = 0xFF142B1Fu;
// The top byte is the opacity: 0x60 is 96 of 255, about 38 percent, while the LCD colours have
// 0xFF there and cover fully.
constexpr uint32_t UNLIT = 0x60FFFFFFu;
constexpr uint32_t GEAR_SHADOW = 0xFF1C2D48u;
constexpr float PANEL_SIZE = 512.0f;

// Taking the array by reference fixes its length at two, so the three-value rev needle position
// cannot be passed here and is filled by hand in SampleLayout.
void Set(float (&field)[2], float x, float y) { field[0] = x, field[1] = y; }

// The sample tractor's positions ("scripts\vehicles\tractor.txt").
void SampleLayout(strVehicleDsc& d)
{
    // The third value is the scale of the needle's picture, not a coordinate: 0.75 of the base
    // half size of 120 gives 90.
    d.wskazowka_obrotow[0] = 168, d.wskazowka_obrotow[1] = 150, d.wskazowka_obrotow[2] = 0.75f;
    Set(d.wskazowka_predkosc, 352, 150);
    Set(d.wskazowka_paliwo, 256, 300);
    Set(d.wskazowka_temp, 256, 300);
    Set(d.napis_obroty, 132, 196);
    Set(d.napis_predkosc, 318, 190);
    Set(d.napis_czas, 220, 390);
    Set(d.napis_bieg0, 240, 442);
    Set(d.napis_bieg1, 238, 440);
    Set(d.ikona_heder_wlaczony, 112, 8);
    Set(d.ikona_swiatla, 160, 8);
    Set(d.ikona_max_temp, 208, 8);
    Set(d.ikona_WOM, 272, 8);
    Set(d.ikona_3P, 320, 8);
    Set(d.ikona_heder_podniesiony, 368, 8);
    Set(d.graf_wypelnienie, 8, 180);
    Set(d.graf_pole, 440, 180);
    // The divisor of the fuel share. SetUp fills the vehicle with the same 80, so the fuel needle
    // starts at full.
    d.Tank = 80.0f;
}

// The characters of the LCD glyphs ("hud_5.tga", "hud_colon.tga") drawn
// with their top at y, in order.
std::string LcdAt(const std::vector<strHudCall>& calls, float y)
{
    // The row is matched by exact equality of floats, which holds because the layout's y values
    // are whole numbers handed through unchanged. Rows must differ in y to be told apart: revs at
    // 196, speed at 190, clock at 390.
    std::string text;
    for (const strHudCall& c : calls) {
        if (c.kind != EHudCall::Picture || c.top != y)
            continue;
        // The colon is tested first because its longer name would fail the digit pattern. A
        // digit's name has exactly nine characters with the digit at index 4, so "hud_5.tga" gives
        // '5', and icons such as "hud_lcd_3P.tga" are passed over.
        if (c.name == "hud_colon.tga")
            text += ':';
        else if (c.name.size() == 9 && c.name.compare(0, 4, "hud_") == 0 && c.name.compare(5, 4, ".tga") == 0)
            text += c.name[4];
    }
    return text;
}

// Picks the calls of one name and keeps their drawing order. Pictures are named by their texture
// and texts by their own characters, so a gear text is found by asking for "3A".
std::vector<strHudCall> Named(const std::vector<strHudCall>& calls, const char* name)
{
    std::vector<strHudCall> out;
    for (const strHudCall& c : calls)
        if (c.name == name)
            out.push_back(c);
    return out;
}

// Runs the real panel object against a vehicle owned by the fixture. The panel, player,
// environment and field managers are globals shared with other tests, so whatever SetUp or a test
// changes in them has to be put back in TearDown.
class PhysicsPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved because several tests set the hour to check the clock; TearDown writes it back.
        m_Hour = Env.m_fPora;
        // Marks each rectangle as created although no device resource stands behind it, and gives
        // it the name by which the checks find its calls. TearDown clears the mark again.
        PhysicsPanel.ForEachRect([](ERect& r, const char* name) {
            std::snprintf(r.m_TextureName, sizeof(r.m_TextureName), "%s", name);
            r.m_bCreated = 1;
            r.SetColor(WHITE);
        });
        Panel.ForEachPicture([](ERect& r, const char*) { r.SetColor(WHITE); });
        std::memset(Panel.m_bLcdLamps, 0, sizeof(Panel.m_bLcdLamps));
        SampleLayout(*m_Vehicle.dsc);
        V().fFuel = 80.0f;
        // Enabled as for a 512 x 512 panel texture.
        PhysicsPanel.m_pDsc = m_Vehicle.dsc.get();
        PhysicsPanel.m_dwWidth = PhysicsPanel.m_dwHeight = 512;
        PhysicsPanel.m_bEnabled = 1;
        Player.m_hObject = m_Vehicle.object.get();
        Player.m_bJazda = 1;
        Player.m_fRevs = Player.m_fSpeed = 0.0f;
        // MAX_GRASS, one past the usable field numbers, stands for "on no field", so the field bar
        // shows its frame alone unless a test picks a field.
        PlantMgr.m_dwCurrentField = MAX_GRASS;
    }
    void TearDown() override
    {
        PhysicsPanel.ForEachRect([](ERect& r, const char*) { r.m_bCreated = 0; });
        PhysicsPanel.m_pDsc = nullptr;
        PhysicsPanel.m_dwWidth = PhysicsPanel.m_dwHeight = 0;
        PhysicsPanel.m_bEnabled = 0;
        Player.m_hObject = nullptr;
        Player.m_bJazda = 0;
        Player.m_fRevs = Player.m_fSpeed = 0.0f;
        PlantMgr.m_dwCurrentField = MAX_GRASS;
        // Field 3 is the one the field bar test fills; its shares are zeroed so that they do not
        // reach a later test.
        FieldState& state = PlantMgr.m_FieldState[3];
        state.fCut = state.fPloughed = state.fCultivated = state.fSown = state.fTreated = 0.0f;
        std::memset(Panel.m_bLcdLamps, 0, sizeof(Panel.m_bLcdLamps));
        Env.m_fPora = m_Hour;
    }

    // Draws one panel frame and returns its calls. The recorder is cleared first, so calls of
    // earlier frames never mix in, and the result is a copy that stays valid when the next frame
    // is drawn.
    std::vector<strHudCall> Frame()
    {
        m_Rec.Clear();
        PhysicsPanel.Render();
        return m_Rec.Calls();
    }
    strTruck& V() { return m_Vehicle.truck; }
    strVehicleDsc& VD() { return *m_Vehicle.dsc; }
    // The machine behind the driven vehicle, hitched.
    strTruck& R()
    {
        // Asking for the rear machine also hitches it, on every call. A test that needs the driven
        // vehicle alone must not call this, or must null the partner afterwards.
        V().hRearPartner = m_Rear.object.get();
        return m_Rear.truck;
    }
    strVehicleDsc& RD() { return *m_Rear.dsc; }

    CHudRecorder m_Rec;
    strOwnVehicle m_Vehicle, m_Rear;
    float m_Hour = 0.0f;
};

// ---- The frame ----

// One frame in full: the panel image over the whole target, the four
// needles, the six icons, both bar frames, the digits (revs twice), the
// clock and the gear text in both colours, in that order.
TEST_F(PhysicsPanelTest, AFrameDrawsEveryElementInItsOrder)
{
    // Half past nine gives the clock four digits that are not all alike, "09:30", so a wrong order
    // of its glyphs would show.
    Env.m_fPora = 9.5f;
    // The gear is counted from 0 and shown from 1, and range 0 is the letter A, hence "3A".
    V().dwGear = 2;
    const std::vector<strHudCall> calls = Frame();
    std::vector<std::string> order;
    // Runs of equal names shrink to one entry. The eight rev digits, the two speed digits and the
    // clock's leading 0 are eleven calls of "hud_0.tga" in a row and become a single entry in the
    // wanted list.
    for (const strHudCall& c : calls)
        if (order.empty() || order.back() != c.name)
            order.push_back(c.name);
    const std::vector<std::string> want = {
        "bialy.tga", "hud_arrow_big.tga", "hud_arrow_medium.tga", "hud_lcd_mower.tga", "hud_lcd_light.tga",
        "hud_lcd_temp.tga", "hud_lcd_wom.tga", "hud_lcd_3P.tga", "hud_lcd_heder.tga", "hud_lcd_wypelnienie_tlo.tga",
        // revs "0000" twice, speed "00", clock "09:30"
        "hud_0.tga", "hud_9.tga", "hud_colon.tga", "hud_3.tga", "hud_0.tga", "3A"};
    EXPECT_EQ(order, want);
    ASSERT_FALSE(calls.empty());
    ExpectCalls({calls.front()}, {HudPicture("bialy.tga", 0, 0, PANEL_SIZE, PANEL_SIZE, WHITE)}, "background");
    // The large arrow serves revs and speed, the medium one temperature and fuel.
    EXPECT_EQ(Named(calls, "hud_arrow_big.tga").size(), 2u);
    EXPECT_EQ(Named(calls, "hud_arrow_medium.tga").size(), 2u);
    // The bar frames at (8, 180) and (440, 180), 64 x 160, in the LCD colour.
    ExpectCalls(Named(calls, "hud_lcd_wypelnienie_tlo.tga"),
                {HudPicture("hud_lcd_wypelnienie_tlo.tga", 8, 180, 72, 340, LCD),
                 HudPicture("hud_lcd_wypelnienie_tlo.tga", 440, 180, 504, 340, LCD)},
                "bar frames");
    // Revs glyphs 30 x 30, 18 apart; speed 42 x 42, 25.2 apart.
    ASSERT_GE(calls.size(), 17u);
    // The first rev digit is call 13: one background, four needles, six icons and two bar frames
    // come before it, with no bar fill because nothing is hitched and no field is set. Adding an
    // element ahead of the digits moves this index. The size check above keeps the iterators
    // inside the list.
    const std::vector<strHudCall> revs = {calls.begin() + 13, calls.begin() + 17};
    ExpectCalls(revs,
                {HudPicture("hud_0.tga", 132, 196, 162, 226, LCD), HudPicture("hud_0.tga", 150, 196, 180, 226, LCD),
                 HudPicture("hud_0.tga", 168, 196, 198, 226, LCD), HudPicture("hud_0.tga", 186, 196, 216, 226, LCD)},
                "revs digits");
    // The shadow comes first and lies two pixels right of and below the text, so the LCD coloured
    // text covers it. Each of the two has its own position in the record.
    ExpectCalls(Named(calls, "3A"),
                {HudText("3A", 240, 442, GEAR_SHADOW, 26, 0), HudText("3A", 238, 440, LCD, 26, 0)}, "gear text");
    // Eight zeros, since the four rev digits are drawn twice at the same place.
    EXPECT_EQ(LcdAt(calls, 196), "00000000");
    EXPECT_EQ(LcdAt(calls, 190), "00");
    EXPECT_EQ(LcdAt(calls, 390), "09:30");
}

TEST_F(PhysicsPanelTest, NothingIsDrawnWhileDisabledAndOnFootOnlyTheGaugesShow)
{
    PhysicsPanel.m_bEnabled = 0;
    EXPECT_TRUE(Frame().empty());
    PhysicsPanel.m_bEnabled = 1;
    // On foot the needles and the clock remain, while the bars, icons and gear text go.
    Player.m_bJazda = 0;
    const std::vector<strHudCall> calls = Frame();
    EXPECT_EQ(Named(calls, "hud_arrow_big.tga").size(), 2u);
    EXPECT_TRUE(Named(calls, "hud_lcd_wypelnienie_tlo.tga").empty());
    EXPECT_TRUE(Named(calls, "hud_lcd_mower.tga").empty());
    EXPECT_TRUE(Named(calls, "1A").empty());
    // The hour is not set in this test, so only the length of "HH:MM" is checked and not its
    // digits.
    EXPECT_EQ(LcdAt(calls, 390).size(), 5u);
}

// An element whose x or y is not above 0 is not drawn; without "napis_bieg0"
// neither gear text is.
TEST_F(PhysicsPanelTest, AnElementWithoutItsPositionIsNotDrawn)
{
    // Some elements lose their x and others their y, so a check of only one coordinate would be
    // noticed.
    Set(VD().wskazowka_predkosc, 0, 150);
    Set(VD().wskazowka_temp, 256, 0);
    Set(VD().ikona_swiatla, 0, 8);
    Set(VD().graf_pole, 0, 0);
    Set(VD().napis_czas, 0, 390);
    Set(VD().napis_bieg0, 0, 442);
    const std::vector<strHudCall> calls = Frame();
    EXPECT_EQ(Named(calls, "hud_arrow_big.tga").size(), 1u);
    EXPECT_EQ(Named(calls, "hud_arrow_medium.tga").size(), 1u);
    EXPECT_TRUE(Named(calls, "hud_lcd_light.tga").empty());
    EXPECT_EQ(Named(calls, "hud_lcd_wypelnienie_tlo.tga").size(), 1u);
    EXPECT_EQ(LcdAt(calls, 390), "");
    EXPECT_TRUE(Named(calls, "1A").empty());
}

// While the panel draws, pixels convert with the target's size (512 x 512)
// whatever the window; the screen's size comes back after.
TEST_F(PhysicsPanelTest, PixelsConvertWithTheTargetsSizeWhileThePanelDraws)
{
    // Static, so that the hook below can write to them without capturing anything.
    static float s_Right, s_Bottom;
    // The conversion has to be sampled from inside the drawing: after Render the screen's size is
    // in force again and the target's can no longer be observed.
    ERect::SetDrawHook([](const ERect& r, bool) {
        if (std::strcmp(r.m_TextureName, "bialy.tga") == 0) {
            s_Right = ERect::ClipX(r.m_Right);
            s_Bottom = ERect::ClipY(r.m_Bottom);
        }
    });
    // A window size unlike the panel's makes the two conversions differ. With a width of 640 the
    // right edge at 512 would land at 2 x 512 / 640 - 1 = 0.6 instead of 1.
    g_Settings.ScreenWidth = 640;
    g_Settings.ScreenHeight = 360;
    PhysicsPanel.Render();
    EXPECT_FLOAT_EQ(s_Right, 1.0f);
    EXPECT_FLOAT_EQ(s_Bottom, -1.0f);
    EXPECT_FLOAT_EQ(ERect::ClipX(640.0f), 1.0f);
    EXPECT_FLOAT_EQ(ERect::ClipY(360.0f), -1.0f);
}

// ---- LCD texts ----

TEST_F(PhysicsPanelTest, RevsSpeedAndClockDigits)
{
    // Revs are shown times 1000 without sign and with the last digit held at 0: 1.234 gives
    // "1230". Speed is metres per second times 3.6, without sign, cut and not rounded, and padded
    // to two digits: 99.9 gives "99", 5 gives "05", 100 takes three. The clock's minutes are the
    // hour's fraction times 60, also cut: 23.999 gives 59.94 and so "23:59".
    struct strCase {
        float revs, speed, hour;
        const char *revsText, *speedText, *clock;
    } cases[] = {
        {0.5f, 0.0f, 9.5f, "0500", "00", "09:30"},
        {0.05f, 20.0f / 3.6f, 14.05f, "0050", "20", "14:03"},
        {1.234f, -5.0f / 3.6f, 0.0f, "1230", "05", "00:00"},
        {-0.5f, 99.9f / 3.6f, 23.999f, "0500", "99", "23:59"},
        {2.6f, 100.0f / 3.6f, 12.0f, "2600", "100", "12:00"},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.revsText);
        Player.m_fRevs = c.revs;
        Player.m_fSpeed = c.speed;
        Env.m_fPora = c.hour;
        const std::vector<strHudCall> calls = Frame();
        EXPECT_EQ(LcdAt(calls, 196), std::string(c.revsText) + c.revsText);   // drawn twice
        EXPECT_EQ(LcdAt(calls, 190), c.speedText);
        EXPECT_EQ(LcdAt(calls, 390), c.clock);
    }
}

// ---- Needles ----

TEST_F(PhysicsPanelTest, NeedleAnglesFromRevsSpeedTemperatureAndFuel)
{
    // Revs: 0.5 x 5.32 = 2.66 steps of 12 degrees from -1.8; half size
    // 120 x 0.75.
    Player.m_fRevs = 0.5f;
    // 2.66 steps of 12 degrees are 31.92 degrees or 0.5571 radians, and -1.8 + 0.5571 = -1.2429.
    strPanelNeedle n = PhysicsPanel.RevsNeedle();
    EXPECT_FLOAT_EQ(n.x, 168.0f);
    EXPECT_FLOAT_EQ(n.y, 150.0f);
    EXPECT_FLOAT_EQ(n.halfSize, 90.0f);
    EXPECT_NEAR(n.angle, -1.2428909f, 1e-5f);
    // The sign of the revs is dropped, so the angle is the same as for +0.5.
    Player.m_fRevs = -0.5f;
    EXPECT_NEAR(PhysicsPanel.RevsNeedle().angle, -1.2428909f, 1e-5f);
    // A scale this small counts as not given; taken literally it would shrink the needle to a half
    // size of 1.2.
    VD().wskazowka_obrotow[2] = 0.01f;   // not above 0.01: 120
    EXPECT_FLOAT_EQ(PhysicsPanel.RevsNeedle().halfSize, 120.0f);

    // Speed: 10 m/s x 1.05 = 10.5 steps from -1.87, either way of travel; a
    // "car" turns 0.3 as far.
    struct strSpeed {
        // For 10 m/s, 10.5 steps of 12 degrees are 126 degrees or 2.1991 radians, giving -1.87 +
        // 2.1991 = 0.3291. For a car 0.3 of that is 0.6597, giving -1.2103. At rest the factor has
        // no effect.
        float speed;
        uint8_t car;
        float angle;
    } speeds[] = {
        {0.0f, 0, -1.87f},
        {10.0f, 0, 0.32911496f},
        {-10.0f, 0, 0.32911496f},
        {10.0f, 1, -1.2102655f},
        {0.0f, 1, -1.87f},
    };
    for (const strSpeed& s : speeds) {
        Player.m_fSpeed = s.speed;
        VD().car = s.car;
        n = PhysicsPanel.SpeedNeedle();
        EXPECT_NEAR(n.angle, s.angle, 1e-5f) << s.speed << " car " << int(s.car);
        EXPECT_FLOAT_EQ(n.halfSize, 86.0f);
    }

    // Temperature: from 106 degrees down 46 degrees over 0..1; fuel from
    // 254 degrees up 46 over the tank's share.
    struct strGauge {
        // Both inputs are held within 0 to 1. Temperature 0.5 gives 106 - 23 = 83 degrees or
        // 1.4486 radians, and 2.0 stops at 60 degrees. Fuel 20 of 80 is a quarter, 254 + 11.5 =
        // 265.5 degrees or 4.6338 radians, and 120 of 80 stops at 300 degrees.
        float temperature, fuel;
        float temperatureAngle, fuelAngle;
    } gauges[] = {
        {0.0f, 80.0f, 1.850049f, 5.2359877f},
        {0.5f, 20.0f, 1.4486233f, 4.6338493f},
        {2.0f, 120.0f, 1.0471976f, 5.2359877f},
        {-1.0f, 0.0f, 1.850049f, 4.4331365f},
    };
    for (const strGauge& g : gauges) {
        V().fEngineTemperature = g.temperature;
        V().fFuel = g.fuel;
        EXPECT_NEAR(PhysicsPanel.TemperatureNeedle().angle, g.temperatureAngle, 1e-5f) << g.temperature;
        EXPECT_NEAR(PhysicsPanel.FuelNeedle().angle, g.fuelAngle, 1e-5f) << g.fuel;
        EXPECT_FLOAT_EQ(PhysicsPanel.FuelNeedle().halfSize, 64.0f);
    }
    // A "Tank" of 0 reads empty rather than a share that is not a number.
    VD().Tank = 0.0f;
    // The fuel must be 0 as well, because 0 divided by 0 is the case that yields no number.
    V().fFuel = 0.0f;
    EXPECT_NEAR(PhysicsPanel.FuelNeedle().angle, 4.4331365f, 1e-5f);
    // Without a vehicle: cold engine, full tank.
    Player.m_hObject = nullptr;
    // The record still has a "Tank" of 0 and the truck no fuel, so the full reading comes from the
    // missing object alone and not from stored figures.
    EXPECT_NEAR(PhysicsPanel.TemperatureNeedle().angle, 1.850049f, 1e-5f);
    EXPECT_NEAR(PhysicsPanel.FuelNeedle().angle, 5.2359877f, 1e-5f);
}

// ---- Gear text ----

TEST_F(PhysicsPanelTest, GearTextByGearbox)
{
    // The CVT text is looked up in the text table and not spelled out here, so the test does not
    // depend on its wording. An empty text would make the comparison meaningless, hence the
    // assertion.
    const std::string cvt = TextMgr.GetText(">MS70");
    ASSERT_FALSE(cvt.empty());
    // The text is the gear plus 1 followed by the range's letter: gear 2 and range 1 give "3B". An
    // old manual gearbox drops the letter, so gear 3 gives "4" whatever the range. CVT replaces
    // the whole text and wins when both flags are set.
    struct strCase {
        const char* what;
        uint8_t oldManual, cvt;
        uint32_t gear, range;
        std::string text;
    } cases[] = {
        {"gear and range", 0, 0, 2, 1, "3B"},
        {"first gear", 0, 0, 0, 0, "1A"},
        {"old manual", 1, 0, 3, 2, "4"},
        {"CVT", 0, 1, 2, 1, cvt},
        {"CVT over old manual", 1, 1, 2, 1, cvt},
    };
    for (const strCase& c : cases) {
        VD().old_manual = c.oldManual;
        VD().CVT = c.cvt;
        V().dwGear = c.gear;
        V().dwRange = c.range;
        // The calls are looked up by the expected text, so a wrong gear text shows up as an empty
        // list.
        ExpectCalls(Named(Frame(), c.text.c_str()),
                    {HudText(c.text, 240, 442, GEAR_SHADOW, 26, 0), HudText(c.text, 238, 440, LCD, 26, 0)}, c.what);
    }
}

// ---- Icons ----

TEST_F(PhysicsPanelTest, IconsLitInTheLcdColourAndUnlitTranslucent)
{
    // Only their presence counts: never followed.
    btGeneric6DofConstraint* const joint3P = reinterpret_cast<btGeneric6DofConstraint*>(uintptr_t{8});
    btHingeConstraint* const headerJoint = reinterpret_cast<btHingeConstraint*>(uintptr_t{8});
    // The first four icons follow their lamps. The last two need a machine type and a joint:
    // three-point for a tractor, header for a combine that is not commanded to lower. The joints
    // flag sets both joints at once, so the first case shows that a joint without the machine type
    // lights nothing, and the tractor and combine cases that each lights only its own icon.
    struct strCase {
        const char* what;
        int lamp;                    // lit lamp, -1 none
        uint8_t traktor, kombajn, lowerOn;
        bool joints;
        uint32_t colours[6];         // header on, lights, overheating, PTO, three-point, header
    } cases[] = {
        {"all off", -1, 0, 0, 0, true, {UNLIT, UNLIT, UNLIT, UNLIT, UNLIT, UNLIT}},
        {"header working", LAMP_HEADER, 0, 0, 0, false, {LCD, UNLIT, UNLIT, UNLIT, UNLIT, UNLIT}},
        {"lights", LAMP_LIGHTS, 0, 0, 0, false, {UNLIT, LCD, UNLIT, UNLIT, UNLIT, UNLIT}},
        {"overheating", LAMP_OVERHEATING, 0, 0, 0, false, {UNLIT, UNLIT, LCD, UNLIT, UNLIT, UNLIT}},
        {"power take-off", LAMP_PTO, 0, 0, 0, false, {UNLIT, UNLIT, UNLIT, LCD, UNLIT, UNLIT}},
        {"tractor with a three-point joint", -1, 1, 0, 0, true, {UNLIT, UNLIT, UNLIT, UNLIT, LCD, UNLIT}},
        {"tractor without one", -1, 1, 0, 0, false, {UNLIT, UNLIT, UNLIT, UNLIT, UNLIT, UNLIT}},
        {"combine, header down", -1, 0, 1, 0, true, {UNLIT, UNLIT, UNLIT, UNLIT, UNLIT, LCD}},
        {"combine, lowering on", -1, 0, 1, 1, true, {UNLIT, UNLIT, UNLIT, UNLIT, UNLIT, UNLIT}},
    };
    const char* const names[6] = {"hud_lcd_mower.tga", "hud_lcd_light.tga", "hud_lcd_temp.tga",
                                  "hud_lcd_wom.tga",   "hud_lcd_3P.tga",    "hud_lcd_heder.tga"};
    // The same x values as in SampleLayout, in the order of the names above; change them together.
    const float xs[6] = {112, 160, 208, 272, 320, 368};
    for (const strCase& c : cases) {
        // Lamps stay as they were set, so the one lit by the case before must be put out first.
        std::memset(Panel.m_bLcdLamps, 0, sizeof(Panel.m_bLcdLamps));
        // -1 means no lamp and must not be used as an index.
        if (c.lamp >= 0)
            Panel.m_bLcdLamps[c.lamp] = 1;
        V().traktor = c.traktor;
        V().kombajn = c.kombajn;
        V().CmdLowerOn = c.lowerOn;
        V().m_p3PJoint = c.joints ? joint3P : nullptr;
        V().m_pHederJoint = c.joints ? headerJoint : nullptr;
        const std::vector<strHudCall> calls = Frame();
        // All six icons are checked in each case, which also catches a lamp that lights a
        // neighbour.
        for (int i = 0; i < 6; ++i)
            ExpectCalls(Named(calls, names[i]), {HudPicture(names[i], xs[i], 8, xs[i] + 32, 40, c.colours[i])},
                        c.what);
    }
    // The made-up addresses are taken out so that nothing that runs after the test can follow
    // them.
    V().m_p3PJoint = nullptr;
    V().m_pHederJoint = nullptr;
}

// ---- Bars ----

// The bar at x (top 180): its frame in the LCD colour, then, for a share of
// 0 or more, its fill (white) rising from the bottom, 160 pixels when full.
void ExpectBar(const std::vector<strHudCall>& calls, float x, float share, const char* what)
{
    std::vector<strHudCall> want = {HudPicture("hud_lcd_wypelnienie_tlo.tga", x, 180, x + 64, 340, LCD)};
    // The bottom edge stays at 340 and only the top moves: a share of 0.25 puts it at 180 + 160 x
    // 0.75 = 300, a fill 40 pixels high.
    if (share >= 0)
        want.push_back(HudPicture("hud_lcd_wypelnienie.tga", x, 180 + 160 * (1 - share), x + 64, 340, WHITE));
    std::vector<strHudCall> got;
    // The prefix matches both the frame's and the fill's name, and the left edge separates the two
    // bars, 8 for the fill bar and 440 for the field bar. An unexpected fill therefore fails the
    // comparison too.
    for (const strHudCall& call : calls)
        if (call.name.rfind("hud_lcd_wypelnienie", 0) == 0 && call.left == x)
            got.push_back(call);
    ExpectCalls(got, want, what);
}

// The fill bar's source, the later line winning.
TEST_F(PhysicsPanelTest, FillBarSourcesAndRules)
{
    struct strCase {
        const char* what;
        // A plain function pointer, so the setters cannot capture and work only on what they are
        // given. The rear machine is passed in every case, but the panel can reach it only where
        // hitch is set.
        void (*set)(strTruck& v, strVehicleDsc& vd, strTruck* r, strVehicleDsc& rd);
        bool hitch;
        float share;   // below 0: the frame alone
    } cases[] = {
        {"no source", [](strTruck&, strVehicleDsc&, strTruck*, strVehicleDsc&) {}, false, -1},
        {"spreader behind", [](strTruck&, strVehicleDsc&, strTruck* r, strVehicleDsc& rd) {
             // 250 of 1000 is 0.25.
             r->nawoz = 1, r->dTankContent = 250.0, rd.grain_capacity = 1000.0;
         }, true, 0.25f},
        {"own sprayer after the spreader", [](strTruck& v, strVehicleDsc& vd, strTruck* r, strVehicleDsc& rd) {
             // The spreader's 0.25 is a valid source too; 600 of 800 from the driven vehicle's own
             // tank replaces it.
             r->nawoz = 1, r->dTankContent = 250.0, rd.grain_capacity = 1000.0;
             vd.sprayer = 1, v.dTankContent = 600.0, vd.grain_capacity = 800.0;
         }, true, 0.75f},
        {"a baler drops the sprayer", [](strTruck& v, strVehicleDsc& vd, strTruck* r, strVehicleDsc&) {
             // A baler that is not self-loading has no fill to show, and it also cancels the
             // sprayer's 0.75 found before it.
             vd.sprayer = 1, v.dTankContent = 600.0, vd.grain_capacity = 800.0;
             r->prasa = 1, r->BalerFill = 0.5;
         }, true, -1},
        {"self-loading baler", [](strTruck&, strVehicleDsc&, strTruck* r, strVehicleDsc& rd) {
             // The baler's fill is already a share and is not divided by a capacity.
             r->prasa = 1, rd.samozbierajaca = 1, r->BalerFill = 0.5;
         }, true, 0.5f},
        {"combine at 1.2", [](strTruck& v, strVehicleDsc& vd, strTruck*, strVehicleDsc&) {
             // 1200 of 1000 would be 1.2; the cap keeps the fill from rising above its frame.
             v.kombajn = 1, v.CargoMass = 1200.0, vd.grain_capacity = 1000.0;
         }, false, 1.0f},
        {"kombajn_id 4", [](strTruck& v, strVehicleDsc& vd, strTruck*, strVehicleDsc&) {
             // The load alone would give 0.5, but this combine number shows no fill.
             v.kombajn = 1, v.CargoMass = 500.0, vd.grain_capacity = 1000.0, vd.kombajn_id = 4;
         }, false, -1},
        {"grain trailer after the combine", [](strTruck& v, strVehicleDsc& vd, strTruck* r, strVehicleDsc& rd) {
             // The combine's own 0.5 gives way to the trailer's 300 of 400.
             v.kombajn = 1, v.CargoMass = 500.0, vd.grain_capacity = 1000.0;
             r->przyczepa = 1, r->grain = 1, r->CargoMass = 300.0, rd.grain_capacity = 400.0;
         }, true, 0.75f},
        {"seeder trailer of capacity 0", [](strTruck&, strVehicleDsc&, strTruck* r, strVehicleDsc& rd) {
             // A capacity of 0 counts as no source, which keeps the 300 from being divided by it.
             r->przyczepa = 1, r->siewnik = 1, r->CargoMass = 300.0, rd.grain_capacity = 0.0;
         }, true, -1},
        {"plain trailer", [](strTruck&, strVehicleDsc&, strTruck* r, strVehicleDsc& rd) {
             // The load and capacity are those of the grain trailer above. Without the grain or
             // seeder flag a trailer is not a source.
             r->przyczepa = 1, r->CargoMass = 300.0, rd.grain_capacity = 400.0;
         }, true, -1},
    };
    for (const strCase& c : cases) {
        // New machines for each case, because the setters only switch flags on and nothing would
        // switch them off again. The panel and the player are pointed at these locals and must be
        // pointed anew on every turn.
        strOwnVehicle vehicle, rear;
        SampleLayout(*vehicle.dsc);
        PhysicsPanel.m_pDsc = vehicle.dsc.get();
        Player.m_hObject = vehicle.object.get();
        if (c.hitch)
            vehicle.truck.hRearPartner = rear.object.get();
        c.set(vehicle.truck, *vehicle.dsc, &rear.truck, *rear.dsc);
        ExpectBar(Frame(), 8, c.share, c.what);
    }
}

// The field bar: the worked share of the current field by the driven
// machine, the later line winning; none on no field or above 0 only.
TEST_F(PhysicsPanelTest, FieldBarRules)
{
    FieldState& state = PlantMgr.m_FieldState[3];
    // The shares all differ, so the height of the bar tells which one was read. Sown is 0 to test
    // the lower limit and treated is 1.5 to test the cap.
    state.fCut = 0.4f, state.fPloughed = 0.5f, state.fCultivated = 0.25f, state.fSown = 0.0f, state.fTreated = 1.5f;
    // The combine reads the cut share, the plough the ploughed one, and so on for each machine.
    // With plough and cultivator together the cultivator's 0.25 wins although it is the smaller,
    // so the order decides and not the size. A tractor with nothing behind it has no share to
    // show.
    struct strCase {
        const char* what;
        uint32_t field;
        uint8_t kombajn, traktor, hitch, plug, kultywator, siewnik, nawoz;
        float share;   // below 0: the frame alone
    } cases[] = {
        {"no field", MAX_GRASS, 1, 0, 0, 0, 0, 0, 0, -1},
        {"combine", 3, 1, 0, 0, 0, 0, 0, 0, 0.4f},
        {"tractor and plough", 3, 0, 1, 1, 1, 0, 0, 0, 0.5f},
        {"plough and cultivator: the later", 3, 0, 1, 1, 1, 1, 0, 0, 0.25f},
        {"seeder on an unsown field", 3, 0, 1, 1, 0, 0, 1, 0, -1},
        {"spreader, share capped", 3, 0, 1, 1, 0, 0, 0, 1, 1.0f},
        {"tractor alone", 3, 0, 1, 0, 0, 0, 0, 0, -1},
    };
    for (const strCase& c : cases) {
        PlantMgr.m_dwCurrentField = c.field;
        V().kombajn = c.kombajn;
        V().traktor = c.traktor;
        // Unhitched first on each turn, since R() in an earlier case left the rear machine
        // attached. Its old flags remain but cannot be reached without the hitch.
        V().hRearPartner = nullptr;
        if (c.hitch) {
            R().plug = c.plug, R().kultywator = c.kultywator, R().siewnik = c.siewnik, R().nawoz = c.nawoz;
            R().przyczepa = 0;
        }
        ExpectBar(Frame(), 440, c.share, c.what);
    }
}

// ---- Enabling ----

std::string ReadLog() { return testsupport::ReadWholeFile(plat::NativePath("!console.txt")); }

// Without an object, a vehicle record or a "panel" entry the panel stays
// disabled after its log line; a panel texture the renderer cannot give (its
// table full) is named in the log. Each enable disables first.
TEST(PhysicsPanelEnable, WithoutAPanelOrItsTextureThePanelStaysDisabled)
{
    // Its "panel" entry is left empty, which serves the third case; the name is filled in further
    // down for the texture case.
    strOwnVehicle vehicle;
    strObject bare{};
    const struct {
        const char* what;
        HOBJECT object;
    } without[] = {{"no object", nullptr}, {"no vehicle record", &bare}, {"no panel entry", vehicle.object.get()}};
    for (const auto& c : without) {
        // The log is emptied for each case because the check below compares the whole of it: the
        // opening line and nothing after it.
        testsupport::WriteWholeFile(plat::NativePath("!console.txt"), "");
        PhysicsPanel.m_bEnabled = 1;   // as if enabled for another vehicle
        PhysicsPanel.Enable(c.object);
        EXPECT_EQ(ReadLog(), "PhysicsPanel.Enable\n") << c.what;
        EXPECT_EQ(PhysicsPanel.m_bEnabled, 0) << c.what;
        EXPECT_EQ(PhysicsPanel.m_pTexture, nullptr) << c.what;
    }

    // Every slot of the texture table taken: no slot for the panel texture.
    std::snprintf(vehicle.dsc->panel, sizeof(vehicle.dsc->panel), "%s", "panel_missing.tga");
    strTexture* taken = reinterpret_cast<strTexture*>(uintptr_t{8});   // never followed
    // Remembers only the slots taken here, so that textures already in the table keep theirs when
    // the filling is undone.
    std::vector<TextureSlot> filled;
    for (TextureSlot slot = 1; slot < MAX_TEXTURES; ++slot)
        if (!Renderer.m_pTextureSlots[slot]) {
            Renderer.m_pTextureSlots[slot] = taken;
            filled.push_back(slot);
        }
    testsupport::WriteWholeFile(plat::NativePath("!console.txt"), "");
    PhysicsPanel.Enable(vehicle.object.get());
    // The table is restored before any check, so the made-up address is gone from it whatever the
    // outcome.
    for (TextureSlot slot : filled)
        Renderer.m_pTextureSlots[slot] = nullptr;
    const std::string log = ReadLog();
    EXPECT_EQ(log.rfind("PhysicsPanel.Enable\n", 0), 0u) << log;
    EXPECT_NE(log.find("Failed to find panel texture panel_missing.tga\n"), std::string::npos) << log;
    // Searched for separately because the opening line begins with the same words and would pass a
    // check for "PhysicsPanel.Enable" alone.
    EXPECT_EQ(log.find("PhysicsPanel.Enable OK"), std::string::npos) << log;
    EXPECT_EQ(PhysicsPanel.m_bEnabled, 0);
    EXPECT_EQ(PhysicsPanel.m_pTexture, nullptr);
    // The vehicle is local to this test, so the shared panel must not keep a pointer to its
    // record.
    PhysicsPanel.m_pDsc = nullptr;
}

} // namespace
