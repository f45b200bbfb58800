// The HUD's status panel (money, date, weather picture, clock), the
// dashboard while driving (speed, engine speed, gear, fill and fuel bars)
// and the cargo icon of the driven vehicle or its trailer.
#include "ui/Panel.h"
#include "ui/PanelVehicle.h"

#include "core/app/App.h"
#include "core/base/NumberText.h"
#include "core/base/TextMgr.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "physics/cargo/CapacityShare.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "platform/gpu/Device.h"
#include "player/Player.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "world/GameState.h"
#include "ui/UiScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The status panel, on the 1024 x 768 screen; its right edge is 230 times SY.
constexpr float STATUS_LEFT = 20.0f;
constexpr float STATUS_RIGHT_SY = 230.0f;
constexpr float NIGHT_BEFORE = 5.0f;     // hours below this and above the next are night
constexpr float NIGHT_AFTER = 20.0f;

// The dashboard, bottom right.
constexpr float DASH_LEFT = 824.0f;
constexpr float DASH_RIGHT = 1004.0f;
constexpr float DASH_MIDDLE = 914.0f;
constexpr float BAR_TOP = 720.0f;
constexpr float BAR_BOTTOM = 746.0f;
constexpr float BAR_WIDTH = 88.8f;
constexpr float FILL_RIGHT = 912.8f;     // the divider lies between the two bars
constexpr float FUEL_LEFT = 915.2f;
constexpr double COMBINE_TANK_SCALE = 0.8333333;   // a combine's tank reads up to 1.2
constexpr float FILL_SHOWN_FROM = 0.01f;
constexpr double FUEL_LOW = 0.05;
constexpr uint32_t FUEL_LOW_COLOUR = 0xFFFF0000u;
constexpr int32_t HITCHED_LOAD_KIND = 4;  // "kombajn_id" of a machine whose load rides on the machine behind

// The cargo icon at the right edge, a square of 56 times SY.
constexpr double CARRIES_ABOVE = 0.01;
constexpr int32_t LAST_CARGO_KIND = PANEL_CROP_ICONS - 1;
constexpr int32_t LAST_FRUIT_PICTURE = PANEL_FRUIT_PICTURES - 1;


using panel::Dsc;
using panel::DrivenTruck;
using panel::HitchedTruck;

bool Carries(const strTruck& t) { return t.CargoFill > CARRIES_ABOVE; }

// The gear text: a speed range or cruise control, the CVT drive's state, the
// single-letter and one-digit gearboxes, else gear and range (such as 3B).
void GearText(const strTruck& vehicle, char* text, size_t size)
{
    const strVehicleDsc& dsc = Dsc(vehicle);
    if (g_GameState.SpeedRange > 0 || Player.m_bCruiseControl)
        std::snprintf(text, size, "T%d", g_GameState.SpeedRange);
    else if (g_GameState.Cvt)
        std::snprintf(text, size, "%s",
                      TextMgr.GetText(!g_GameState.CvtValue     ? ">PD06"
                                      : g_GameState.CvtSwitch2 ? ">PD04"
                                                                : ">PD05"));
    else if (dsc.automatic)
        std::snprintf(text, size, "%c", vehicle.bReverse ? 'R' : 'F');
    else if (dsc.old_manual)
        std::snprintf(text, size, "%c", static_cast<char>('1' + vehicle.dwGear));
    else
        std::snprintf(text, size, "%c%c", static_cast<char>('1' + vehicle.dwGear),
                      static_cast<char>('A' + vehicle.dwRange));
}

// The fill fraction of the working machine; false when no source matches.
// Later sources win.
bool FillFraction(const strTruck& vehicle, const strTruck* hitched, float* f)
{
    bool found = false;
    auto take = [&](double value) {
        *f = static_cast<float>(value);
        found = true;
    };
    if (hitched && hitched->nawoz)
        take(hitched->dFillFactor);
    if (hitched && Dsc(*hitched).sprayer)
        take(hitched->dFillFactor);
    if (Dsc(vehicle).sprayer)
        take(vehicle.dFillFactor);
    if (hitched && hitched->prasa)
        take(hitched->BalerFill);
    if (vehicle.kombajn) {
        // In single precision, so that a full tank (1.2) reads exactly 1.
        *f = static_cast<float>(vehicle.CargoFill) * static_cast<float>(COMBINE_TANK_SCALE);
        found = true;
    }
    if (vehicle.potatoes_harvester)
        take(vehicle.CargoFill);
    if (hitched && hitched->potatoes_harvester)
        take(hitched->CargoFill);
    if (hitched && hitched->przyczepa && (hitched->grain || hitched->siewnik))
        take(hitched->CargoFill);
    return found;
}

} // namespace

void CPanel::DrawStatusPanel()
{
    TraceEngineStep("CPanel::DrawStatusPanel");
    const float sx = SX(), sy = SY();
    const uint32_t* c = PanelColors;
    const float left = STATUS_LEFT * sx;
    const float right = STATUS_RIGHT_SY * sy;
    const float mid = left + (right - left) / 2.0f;

    // The money bar.
    DrawBox(left, 20.0f * sy, right, 38.0f * sy, c[0]);
    m_Currency.SetRect(30.0f * sx, 21.0f * sy, 44.0f * sx, 37.0f * sy);
    m_Currency.Draw(true);
    DrawScreenText(FormatThousands(g_GameState.Money), c[3], 50.0f * sx, 20.0f * sy + 2.0f, 12.0f, false, false);

    // The date: the day in the month counted from 1, and the month's name.
    DrawBox(left, 38.0f * sy, mid, 68.0f * sy, c[4]);
    char text[32];
    std::snprintf(text, sizeof(text), "%u", Env.m_dwDayInMonth + 1);
    DrawScreenText(text, c[3], 36.0f * sx, 40.0f * sy, 20.0f, true, false);
    DrawScreenText(EEnv::GetMonthName(Env.m_dwMonth), c[3], 50.0f * sx, 44.0f * sy, 12.0f, false, false);

    // The clock box and the weather picture.
    DrawBox(mid, 38.0f * sy, right, 68.0f * sy, c[3]);
    const float hour = Env.m_fPora;
    const float rain = Env.m_fRain;
    const bool night = hour < NIGHT_BEFORE || hour > NIGHT_AFTER;
    ERect* weather = &m_WatchSun[4];
    if (rain < 0.2f)
        weather = night ? &m_WatchMoon[0] : &m_WatchSun[0];
    else if (rain < 0.4f)
        weather = night ? &m_WatchMoon[1] : &m_WatchSun[1];
    else if (rain < 0.6f)
        weather = &m_WatchSun[2];
    else if (rain < 0.8f)
        weather = &m_WatchSun[3];
    weather->SetRect(mid - 10.0f * sx, 38.0f * sy, mid + 40.0f * sx, 63.0f * sy);
    weather->Draw(true);

    // The clock: hours and minutes, the minutes truncated.
    const int hours = static_cast<int>(hour);
    const int minutes = static_cast<int>((hour - static_cast<float>(hours)) * 60.0f);
    std::snprintf(text, sizeof(text), "%02d:%02d", hours, minutes);
    DrawScreenText(text, c[0], mid + 26.0f * sx, 40.0f * sy, 20.0f, false, false);
}

void CPanel::DrawDashboard()
{
    TraceEngineStep("CPanel::DrawDashboard");
    const strTruck* vehicle = DrivenTruck();
    if (!vehicle)
        return;
    const strTruck* hitched = HitchedTruck(vehicle);
    const strVehicleDsc& dsc = Dsc(*vehicle);
    const float sx = SX(), sy = SY();
    const uint32_t* c = PanelColors;
    char text[64];

    DrawBox(DASH_LEFT * sx, 680.0f * sy, DASH_RIGHT * sx, 720.0f * sy, c[0]);

    // Speed in km/h (in double precision: 2.5 m/s is 9 km/h, not 8.99...);
    // the unit moves right from three digits on.
    const int speed = static_cast<int>(std::fabs(static_cast<double>(Player.m_fSpeed) * 3.6));
    std::snprintf(text, sizeof(text), "%i", speed);
    DrawScreenText(text, c[3], 844.0f * sx, 685.0f * sy, 24.0f, true, false);
    DrawScreenText(TextMgr.GetText(">PD02"), c[3], DASH_LEFT * sx + (speed >= 100 ? 38.0f : 32.0f) * sx,
                   686.0f * sy, 12.0f, false, false);

    // Engine speed in hundreds a minute (the revs level is in thousands).
    std::snprintf(text, sizeof(text), "%i", static_cast<int>(std::fabs(Player.m_fRevs * 10.0f)));
    DrawScreenText(text, c[3], 944.0f * sx, 685.0f * sy, 24.0f, true, false);
    DrawScreenText(TextMgr.GetText(">PD01"), c[3], 958.0f * sx, 686.0f * sy, 12.0f, false, false);
    DrawScreenText("x100", c[3], 958.0f * sx, 699.0f * sy, 10.0f, false, false);

    // The gear picture, upside down while reversing: its flipped triangles
    // are drawn without culling, the batch's culling comes back after it.
    if (vehicle->bReverse) {
        m_Gear.SetRect(DASH_MIDDLE * sx - 8.0f * sx, 680.0f * sy + 4.0f + 16.0f * sy, DASH_MIDDLE * sx + 8.0f * sx,
                       684.0f * sy);
        if (pImmediateContext)
            pImmediateContext->SetRasterizerState(g_pRasterizerCullNone);
        m_Gear.Draw(true);
        if (pImmediateContext)
            pImmediateContext->SetRasterizerState(g_pRasterizerCullBack);
    } else {
        m_Gear.SetRect(DASH_MIDDLE * sx - 8.0f * sx, 684.0f * sy, DASH_MIDDLE * sx + 8.0f * sx, 700.0f * sy);
        m_Gear.Draw(true);
    }
    GearText(*vehicle, text, sizeof(text));
    DrawScreenText(text, c[3], DASH_MIDDLE * sx, 699.0f * sy, 10.0f, true, false);

    // The fill bar of the working machine.
    float f = 0.0f;
    const bool found = FillFraction(*vehicle, hitched, &f);
    const float barTop = BAR_TOP * sy, barBottom = BAR_BOTTOM * sy;
    if (!found || f < FILL_SHOWN_FROM || (dsc.kombajn_id == HITCHED_LOAD_KIND && !vehicle->hRearPartner)) {
        DrawBox(DASH_LEFT * sx, barTop, FILL_RIGHT * sx, barBottom, c[2]);
    } else {
        f = std::clamp(f, 0.0f, 1.0f);
        const float edge = DASH_LEFT * sx + BAR_WIDTH * sx * f;
        DrawBox(DASH_LEFT * sx, barTop, edge, barBottom, c[4]);
        DrawBox(edge, barTop, FILL_RIGHT * sx, barBottom, c[2]);
    }
    // A share below 0 shows 0 (never a wrapped-around number).
    std::snprintf(text, sizeof(text), "%u%%", static_cast<unsigned>(std::max(f, 0.0f) * 100.0f));
    DrawScreenText(text, c[0], 868.0f * sx, 724.0f * sy, 14.0f, false, false);
    m_Fill.SetRect(848.0f * sx, 722.0f * sy, 868.0f * sx, 742.0f * sy);
    m_Fill.Draw(true);

    // The fuel bar: red below 5 % of the tank. An empty tank size gives the
    // share 0, never a share that is not a number.
    double g = CapacityShare(vehicle->fFuel, dsc.Tank);
    const uint32_t fuelColour = g < FUEL_LOW ? FUEL_LOW_COLOUR : c[4];
    g = std::clamp(g, 0.0, 1.0);
    const float fuelEdge = FUEL_LEFT * sx + BAR_WIDTH * sx * static_cast<float>(g);
    DrawBox(FUEL_LEFT * sx, barTop, DASH_RIGHT * sx, barBottom, fuelColour);
    DrawBox(FUEL_LEFT * sx, barTop, fuelEdge, barBottom, fuelColour);
    DrawBox(fuelEdge, barTop, DASH_RIGHT * sx, barBottom, c[2]);
    std::snprintf(text, sizeof(text), "%u l", static_cast<unsigned>(std::max(vehicle->fFuel, 0.0f)));
    DrawScreenText(text, c[0], 958.0f * sx, 724.0f * sy, 14.0f, false, false);
    m_Gas.SetRect(938.0f * sx, 722.0f * sy, 958.0f * sx, 742.0f * sy);
    m_Gas.Draw(true);

    DrawBox(FILL_RIGHT * sx, barTop, FUEL_LEFT * sx, barBottom, c[0]);
}

void CPanel::DrawCargoIcon()
{
    TraceEngineStep("CPanel::DrawCargoIcon");
    const strTruck* vehicle = DrivenTruck();
    if (!vehicle)
        return;
    const strTruck* hitched = HitchedTruck(vehicle);

    // The vehicle whose load is shown.
    const strTruck* source = nullptr;
    if (vehicle->kombajn) {
        if (Dsc(*vehicle).kombajn_id == HITCHED_LOAD_KIND)
            source = hitched && Carries(*hitched) ? hitched : nullptr;
        else
            source = Carries(*vehicle) ? vehicle : nullptr;
    } else if (vehicle->potatoes_harvester) {
        source = Carries(*vehicle) ? vehicle : nullptr;
    } else if (hitched && hitched->przyczepa && Carries(*hitched) &&
               (hitched->siewnik || hitched->grain || hitched->potatoes_harvester)) {
        source = hitched;
    }
    // A kind below 0 (a damaged save) has no picture.
    if (!source || source->iCargoKind < 0)
        return;
    const int32_t k = std::min(source->iCargoKind, LAST_CARGO_KIND);
    ERect& icon = Dsc(*source).orchard ? m_FruitIcons[std::min(k, LAST_FRUIT_PICTURE)] : m_CropIcons[k];

    const float sy = SY();
    const float left = static_cast<float>(g_Settings.ScreenWidth) - 70.0f * sy;
    icon.SetRect(left, 450.0f * sy, left + 56.0f * sy, 506.0f * sy);
    icon.Draw(true);
}
