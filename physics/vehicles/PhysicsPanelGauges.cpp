// The dashboard panel's elements over its image: needles, icons, bars, LCD
// digits, clock and gear text, each at its description position in pixels
// of the panel texture. An element whose position is not given (x or y not
// above 0) is not drawn.
#include "physics/vehicles/PhysicsPanel.h"

#include "core/app/App.h"
#include "core/base/TextMgr.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "farm/PlantMgr.h"
#include "physics/cargo/CapacityShare.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"
#include "ui/Panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The dial constants below are in radians and work together: a reading becomes a number of
// 12-degree steps, is multiplied by this, and the gauge's rest angle is added. Changing this value
// rescales the revs and the speed dial alike.
constexpr float RADIANS_PER_STEP = 0.20943952f;   // 12 degrees
constexpr float REVS_STEPS = 5.32f;               // revs level 1 is 5.32 steps of the dial
constexpr float REVS_REST = -1.8f;
constexpr float REVS_HALF_SIZE = 120.0f;
constexpr float REVS_MIN_SCALE = 0.01f;
constexpr float SPEED_REST = -1.87f;
constexpr float SPEED_HALF_SIZE = 86.0f;
constexpr float SPEED_STEPS = 1.05f;              // per m/s
constexpr float CAR_SPEED_FACTOR = 0.3f;
constexpr float GAUGE_HALF_SIZE = 64.0f;
// The temperature and fuel gauges sweep 46 degrees each but in opposite directions: the span is
// subtracted from the cold angle (106 down to 60 degrees) and added to the empty one (254 up to
// 300).
constexpr float TEMPERATURE_COLD = 1.850049f;     // 106 degrees
constexpr float TEMPERATURE_SPAN = 0.80285144f;   // 46 degrees
constexpr float FUEL_EMPTY = 4.4331365f;          // 254 degrees
constexpr float FUEL_SPAN = 0.8028512f;

constexpr float REVS_GLYPH = 30.0f, REVS_ADVANCE = 0.6f;
constexpr float SPEED_GLYPH = 42.0f, SPEED_ADVANCE = 0.6f;
constexpr float CLOCK_GLYPH = 30.0f, CLOCK_ADVANCE = 0.5f;
constexpr float GEAR_TEXT_SIZE = 26.0f;
constexpr int32_t HITCHED_LOAD_COMBINE = 4;       // "kombajn_id" of a combine whose fill bar stays empty

bool Given(const float position[2]) { return position[0] > 0.0f && position[1] > 0.0f; }

// The vehicle of the player's current object (null on foot).
const strTruck* CurrentVehicle() { return Player.m_hObject ? Player.m_hObject->hTruck : nullptr; }

// A vehicle without a description gets one shared default description, so callers can read fields
// without testing pDsc first.
const strVehicleDsc& Dsc(const strTruck& t)
{
    static const strVehicleDsc s_None{};
    return t.pDsc ? *t.pDsc : s_None;
}

// Turns the needle texture's square about its centre and draws it.
void DrawNeedle(ERect& rect, const float position[2], const strPanelNeedle& n)
{
    if (!Given(position))
        return;
    // An ordinary rotation of the corner offsets. With y growing downwards a positive angle turns
    // clockwise: at a quarter turn the middle of the top edge (0, -h) lands at (h, 0), to the
    // right of the centre.
    const float c = std::cos(n.angle), s = std::sin(n.angle), h = n.halfSize;
    float px[4], py[4];
    const float dx[4] = {-h, h, h, -h}, dy[4] = {-h, -h, h, h};
    for (int i = 0; i < 4; ++i) {
        px[i] = n.x + dx[i] * c - dy[i] * s;
        py[i] = n.y + dx[i] * s + dy[i] * c;
    }
    // The corners run from top left through top right and bottom right to bottom left, the same
    // order DrawBar uses, and the whole texture is mapped onto them.
    rect.FillVBCorners(px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3], 0.0f, 1.0f, 0.0f, 1.0f);
    rect.Draw(true);
}

} // namespace

// Needs m_pDsc to be set. The position's third value scales the needle: 0.5 gives a half size of
// 60, while 0.01 or less counts as not given and keeps 120. Revs level 1 turns it 5.32 x 0.2094 =
// 1.114 radians, from -1.8 to about -0.686.
strPanelNeedle EPhysicsPanel::RevsNeedle() const
{
    const float* p = m_pDsc->wskazowka_obrotow;
    const float scale = p[2];
    const float v = std::fabs(Player.m_fRevs * REVS_STEPS);
    return {p[0], p[1], scale > REVS_MIN_SCALE ? REVS_HALF_SIZE * scale : REVS_HALF_SIZE,
            v * RADIANS_PER_STEP + REVS_REST};
}

// Needs m_pDsc to be set. The sign of the speed is dropped, so reversing turns the needle the same
// way. At 10 m/s it moves 10.5 steps, to about 0.33 radians; with the description's car flag the
// same speed gives 3.15 steps, about -1.21.
strPanelNeedle EPhysicsPanel::SpeedNeedle() const
{
    const float* p = m_pDsc->wskazowka_predkosc;
    float v = std::fabs(Player.m_fSpeed);
    if (m_pDsc->car)
        v *= CAR_SPEED_FACTOR;
    v *= SPEED_STEPS;
    return {p[0], p[1], SPEED_HALF_SIZE, v * RADIANS_PER_STEP + SPEED_REST};
}

// Warming lowers the angle, so the needle turns anticlockwise. Without a current vehicle it reads
// cold.
strPanelNeedle EPhysicsPanel::TemperatureNeedle() const
{
    const float* p = m_pDsc->wskazowka_temp;
    const strTruck* vehicle = CurrentVehicle();
    const float v = vehicle ? std::clamp(vehicle->fEngineTemperature, 0.0f, 1.0f) : 0.0f;
    return {p[0], p[1], GAUGE_HALF_SIZE, TEMPERATURE_COLD - v * TEMPERATURE_SPAN};
}

// A half-full tank stands at 277 degrees. Without a current vehicle the needle reads full, unlike
// the temperature one, which falls back to its lowest reading.
strPanelNeedle EPhysicsPanel::FuelNeedle() const
{
    const float* p = m_pDsc->wskazowka_paliwo;
    const strTruck* vehicle = CurrentVehicle();
    // Through CapacityShare: a description with "Tank" 0 reads empty instead
    // of a share that is not a number (the needle would vanish).
    const float v = vehicle ? std::clamp(static_cast<float>(CapacityShare(vehicle->fFuel, m_pDsc->Tank)), 0.0f, 1.0f)
                            : 1.0f;
    return {p[0], p[1], GAUGE_HALF_SIZE, v * FUEL_SPAN + FUEL_EMPTY};
}

// The null test here covers the drawing methods called below, which read m_pDsc without checking
// it. Later elements cover earlier ones where they overlap. One rectangle serves two gauges, so
// each needle is filled and drawn before the next reuses it.
void EPhysicsPanel::DrawGauges()
{
    if (!m_pDsc)
        return;
    m_BigNeedle.SetColor(PANEL_NEEDLE_COLOUR);
    DrawNeedle(m_BigNeedle, m_pDsc->wskazowka_obrotow, RevsNeedle());
    m_BigNeedle.SetColor(PANEL_NEEDLE_COLOUR);
    DrawNeedle(m_BigNeedle, m_pDsc->wskazowka_predkosc, SpeedNeedle());
    DrawNeedle(m_MediumNeedle, m_pDsc->wskazowka_temp, TemperatureNeedle());
    DrawNeedle(m_MediumNeedle, m_pDsc->wskazowka_paliwo, FuelNeedle());

    // Icons, bars and gear text depend on m_bJazda as well as on a current vehicle; the needles
    // and the LCD texts are drawn without either.
    const strTruck* vehicle = Player.m_bJazda ? CurrentVehicle() : nullptr;
    if (vehicle)
        DrawIconsAndBars(*vehicle);
    DrawTexts();
    if (vehicle)
        DrawGearText(*vehicle);
}

void EPhysicsPanel::DrawIconsAndBars(const strTruck& vehicle)
{
    const uint32_t lcd = Panel.m_dwLcdColor;
    const uint8_t* lamps = Panel.m_bLcdLamps;
    // Four lamps are taken from the HUD panel's own lamp states; the last two are worked out here
    // from the vehicle's kind and its joints.
    const struct {
        ERect* rect;
        const float* position;
        bool lit;
    } icons[] = {
        {&m_IconHeaderOn, m_pDsc->ikona_heder_wlaczony, lamps[LAMP_HEADER] != 0},
        {&m_IconLights, m_pDsc->ikona_swiatla, lamps[LAMP_LIGHTS] != 0},
        {&m_IconOverheating, m_pDsc->ikona_max_temp, lamps[LAMP_OVERHEATING] != 0},
        {&m_IconPto, m_pDsc->ikona_WOM, lamps[LAMP_PTO] != 0},
        {&m_Icon3P, m_pDsc->ikona_3P, vehicle.traktor && vehicle.m_p3PJoint},
        // A combine's lowering command clear means its header is down.
        {&m_IconHeader, m_pDsc->ikona_heder_podniesiony,
         vehicle.kombajn && vehicle.m_pHederJoint && !vehicle.CmdLowerOn},
    };
    // The position is the icon's top left corner: (40, 50) covers up to (72, 82). An unlit icon is
    // still drawn, in the faint colour.
    for (const auto& icon : icons) {
        if (!Given(icon.position))
            continue;
        const float x = icon.position[0], y = icon.position[1];
        icon.rect->SetRect(x, y, x + PANEL_ICON_SIZE, y + PANEL_ICON_SIZE);
        icon.rect->SetColor(icon.lit ? lcd : PANEL_UNLIT_COLOUR);
        icon.rect->Draw(true);
    }

    // The fill bar: each source that applies replaces the earlier one.
    const strTruck* rear = vehicle.hRearPartner ? vehicle.hRearPartner->hTruck : nullptr;
    // The order of the tests below is the priority, the last match winning: a combine pulling a
    // grain trailer shows the trailer's load, not its own tank.
    bool chosen = false;
    double amount = 0.0, capacity = 0.0;
    auto choose = [&](double a, double b) {
        amount = a;
        capacity = b;
        chosen = true;
    };
    if (rear && rear->nawoz)
        choose(rear->dTankContent, Dsc(*rear).grain_capacity);
    if (Dsc(vehicle).sprayer)
        choose(vehicle.dTankContent, Dsc(vehicle).grain_capacity);
    // Clearing the choice also drops a sprayer tank picked just above. BalerFill is already a
    // share of 0..1, hence the capacity of 1.
    if (rear && rear->prasa) {
        chosen = false;   // a baler shows no fill, but a self-loading one its chamber
        if (Dsc(*rear).samozbierajaca)
            choose(rear->BalerFill, 1.0);
    }
    if (vehicle.kombajn)
        choose(vehicle.CargoMass, Dsc(vehicle).grain_capacity);
    if (rear && rear->przyczepa && (rear->siewnik || rear->grain))
        choose(rear->CargoMass, Dsc(*rear).grain_capacity);
    // The capacity test keeps the division below from running with zero. When nothing is to be
    // shown, DrawBar still draws the bar's background.
    const bool fill = chosen && Dsc(vehicle).kombajn_id != HITCHED_LOAD_COMBINE && capacity > 0.0;
    DrawBar(m_pDsc->graf_wypelnienie, fill, fill ? static_cast<float>(std::clamp(amount / capacity, 0.0, 1.0)) : 0.0f);

    // The field bar: the worked share of the player's current field.
    const uint32_t field = PlantMgr.m_dwCurrentField.load();
    chosen = false;
    float worked = 0.0f;
    // The unsigned comparison also turns away a "no field" index such as 0xFFFFFFFF, so
    // m_FieldState is not read out of range and the bar stays empty.
    if (field < static_cast<uint32_t>(MAX_GRASS)) {
        const FieldState& state = PlantMgr.m_FieldState[field];
        auto take = [&](float value) {
            worked = value;
            chosen = true;
        };
        if (vehicle.kombajn)
            take(state.fCut);
        // Again the last match wins: an implement that both cultivates and sows shows the sown
        // share.
        if (vehicle.traktor && rear) {
            if (rear->plug)
                take(state.fPloughed);
            if (rear->kultywator)
                take(state.fCultivated);
            if (rear->siewnik)
                take(state.fSown);
            if (rear->nawoz)
                take(state.fTreated);
        }
    }
    DrawBar(m_pDsc->graf_pole, chosen && worked > 0.0f, std::min(worked, 1.0f));
}

// The share must lie in 0..1; both callers limit it. With y = 100 and a share of 0.25 the fill
// runs from 220 to 260, growing upwards from the bottom edge.
void EPhysicsPanel::DrawBar(const float position[2], bool filled, float share)
{
    if (!Given(position))
        return;
    const float x = position[0], y = position[1];
    const float right = x + PANEL_BAR_WIDTH, bottom = y + PANEL_BAR_HEIGHT;
    m_BarBackground.SetRect(x, y, right, bottom);
    m_BarBackground.SetColor(Panel.m_dwLcdColor);
    m_BarBackground.Draw(true);
    if (!filled)
        return;
    // The lower part of the fill texture shows.
    const float top = y + PANEL_BAR_HEIGHT * (1.0f - share);
    m_BarFill.SetRect(x, top, right, bottom);
    // The texture's vertical range starts at 1 - share, matching the shortened rectangle, so the
    // image is uncovered rather than squeezed.
    m_BarFill.FillVBCorners(x, top, right, top, right, bottom, x, bottom, 0.0f, 1.0f, 1.0f - share, 1.0f);
    m_BarFill.Draw(true);
}

void EPhysicsPanel::DrawTexts()
{
    const uint32_t lcd = Panel.m_dwLcdColor;
    char text[32];
    if (Given(m_pDsc->napis_obroty)) {
        // Hundredths of the revs level, with a fixed 0 appended and padding to four digits: 0.05
        // shows "0050", 0.25 shows "0250" and 1.5 shows "1500".
        const int c = static_cast<int>(std::fabs(Player.m_fRevs * 100.0f));
        if (c < 10)
            std::snprintf(text, sizeof(text), "00%i0", c);
        else if (c < 100)
            std::snprintf(text, sizeof(text), "0%i0", c);
        else
            std::snprintf(text, sizeof(text), "%i0", c);
        const float* p = m_pDsc->napis_obroty;
        // Drawn twice at the same place, as the game always has.
        for (int i = 0; i < 2; ++i)
            Panel.DrawLcdText(text, p[0], p[1], REVS_GLYPH, REVS_GLYPH, lcd, REVS_ADVANCE);
    }
    if (Given(m_pDsc->napis_predkosc)) {
        // km/h in double precision, as the HUD's dashboard reads it.
        const int k = static_cast<int>(std::fabs(static_cast<double>(Player.m_fSpeed) * 3.6));
        // At least two digits: 2 m/s is 7.2 km/h, cut to 7 and shown as "07"; 30 m/s shows "108".
        std::snprintf(text, sizeof(text), k < 10 ? "0%i" : "%i", k);
        const float* p = m_pDsc->napis_predkosc;
        Panel.DrawLcdText(text, p[0], p[1], SPEED_GLYPH, SPEED_GLYPH, lcd, SPEED_ADVANCE);
    }
    if (Given(m_pDsc->napis_czas)) {
        // The time of day in hours with a fraction: 13.75 shows "13:45". Minutes are cut, not
        // rounded, so they do not reach 60.
        const float t = Env.m_fPora;
        const int hours = static_cast<int>(t);
        const int minutes = static_cast<int>((t - static_cast<float>(hours)) * 60.0f);
        std::snprintf(text, sizeof(text), "%02d:%02d", hours, minutes);
        const float* p = m_pDsc->napis_czas;
        Panel.DrawLcdText(text, p[0], p[1], CLOCK_GLYPH, CLOCK_GLYPH, lcd, CLOCK_ADVANCE);
    }
}

void EPhysicsPanel::DrawGearText(const strTruck& vehicle)
{
    // Without the first position the second text is not drawn either, even if its own position is
    // given.
    if (!Given(m_pDsc->napis_bieg0))
        return;
    char text[8];
    // Points at the local buffer unless the CVT case below replaces it with a text from TextMgr,
    // which leaves the buffer unfilled and unread.
    const char* shown = text;
    // Gear and range count from 0: gear 2 in range 1 shows "3B", or just "3" with old_manual. Each
    // is a single character, so the digit form holds for gears 0 to 8.
    if (m_pDsc->CVT)
        shown = TextMgr.GetText(">MS70");
    else if (m_pDsc->old_manual)
        std::snprintf(text, sizeof(text), "%c", static_cast<char>('1' + vehicle.dwGear));
    else
        std::snprintf(text, sizeof(text), "%c%c", static_cast<char>('1' + vehicle.dwGear),
                      static_cast<char>('A' + vehicle.dwRange));
    const float* p = m_pDsc->napis_bieg0;
    DrawScreenText(shown, PANEL_GEAR_SHADOW_COLOUR, p[0], p[1], GEAR_TEXT_SIZE, false, false);
    // Drawn second, so the LCD-coloured text lies over the dark one where the two positions
    // overlap.
    if (Given(m_pDsc->napis_bieg1))
        DrawScreenText(shown, Panel.m_dwLcdColor, m_pDsc->napis_bieg1[0], m_pDsc->napis_bieg1[1], GEAR_TEXT_SIZE,
                       false, false);
}
