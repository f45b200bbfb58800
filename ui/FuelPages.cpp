// Pages 20 (fuel station), 30 (home fuel tank) and 35 (workshop): each
// serves the vehicle the player drives and closes the menu at once when he
// drives none. The fuel station refuels at 1.5 a litre, as much as the tank
// takes and the money buys, and sells 1000 litres for the home tank for
// 1200; the home tank refuels free of charge from its stock; the workshop
// repairs the wear for 20 % of the list price times the wear, the hitched
// machines free; both home pages wash the vehicle and its partners.
#include "ui/StationPages.h"

#include "core/base/NumberText.h"
#include "core/base/TextCase.h"
#include "core/base/TextMgr.h"
#include "core/objects/Object.h"
#include "farm/Stations.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "world/GameState.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr float NAME_Y = 150.0f;       // ScaleY units
constexpr float ROW = 40.0f;
constexpr float BUTTON_BOX = 1.6f;
constexpr int LINE_CHARS = 256;

constexpr float FUEL_PRICE = 1.5f;           // a litre at the station
constexpr float LITRES_PER_MONEY = 0.6666667f;
constexpr float HOME_FUEL_PRICE = 1.2f;      // a litre for the home tank
constexpr int32_t HOME_FUEL_BATCH_PRICE = 1200;
constexpr float HOME_FUEL_BATCH = 1000.0f;
constexpr float HOME_FUEL_FULL = 20000.0f;
constexpr float REPAIR_SHARE = 0.2f;         // of the list price, times the wear

enum : int32_t { FUEL_REFUEL = 4, FUEL_HOME_BATCH = 7 };
enum : int32_t { TANK_REFUEL = 3, TANK_WASH = 4 };
enum : int32_t { WORKSHOP_REPAIR = 3, WORKSHOP_WASH = 4 };

// The vehicle the player drives, with its record and description; null on
// foot.
HOBJECT DrivenVehicle()
{
    if (!Player.m_bJazda || !Player.m_hObject)
        return nullptr;
    const strTruck* t = Player.m_hObject->hTruck;
    return t && t->pDsc ? Player.m_hObject : nullptr;
}

// The litres the station puts in: what the tank takes, at most what the
// money buys.
float StationRefuel(const strTruck& t)
{
    const float f = std::max(t.pDsc->Tank - t.fFuel, 0.0f);
    return std::min(f, static_cast<float>(g_GameState.Money) * LITRES_PER_MONEY);
}

// The litres the home tank puts in: what the tank takes, at most the stock.
float HomeRefuel(const strTruck& t)
{
    const float g = std::max(t.pDsc->Tank - t.fFuel, 0.0f);
    return std::min(g, CStations::m_fHomeFuel);
}

// The driven vehicle; on foot the menu closes (null).
HOBJECT VehicleOrClose(EMenu& menu)
{
    const HOBJECT vehicle = DrivenVehicle();
    if (!vehicle)
        menu.Off();
    return vehicle;
}

int32_t RepairPrice(HOBJECT vehicle)
{
    return MoneyAmount(vehicle->hTruck->pDsc->Price * REPAIR_SHARE * vehicle->fWear);
}

// Each builder's head: the quest's continuation; on foot the menu closes
// (null), else the vehicle's name line, id 0.
HOBJECT StartVehiclePage(EMenu& menu)
{
    ContinueShopQuest();
    const HOBJECT vehicle = VehicleOrClose(menu);
    if (!vehicle)
        return nullptr;
    char name[DSC_NAME];
    std::snprintf(name, sizeof(name), "%s", vehicle->hTruck->pDsc->name);
    name[0] = ToUpperChar(name[0]);
    char line[LINE_CHARS + DSC_NAME];
    std::snprintf(line, sizeof(line), "%s: %s.", TextMgr.GetText(">MS35"), name);
    AddStationLabel(menu, line, NAME_Y, PanelColors[0]);
    return vehicle;
}

// The rows below the name line, ROW apart.
struct strRows {
    EMenu& menu;
    float y = NAME_Y;
    void Label(const char* text) { AddStationLabel(menu, text, y += ROW); }
    void Button(const char* text, bool disabled) { AddStationButton(menu, text, y += ROW, BUTTON_BOX, disabled); }
};

// The tank line of pages 20 and 30, the fuel amount in the given format.
void AddTankLine(strRows& rows, const strTruck& t, const char* amountFormat)
{
    char format[LINE_CHARS];
    std::snprintf(format, sizeof(format), "%%s %s %%s (%%s: %%i %%s).", amountFormat);
    char line[LINE_CHARS];
    std::snprintf(line, sizeof(line), format, TextMgr.GetText(">MS39"), t.fFuel, TextMgr.GetText(">MS36"),
                  TextMgr.GetText(">MS37"), static_cast<int>(t.pDsc->Tank), TextMgr.GetText(">MS38"));
    rows.Label(line);
}

// A machine made ready to move again with a fresh state: the vehicle, then
// its rear partner, then its front or header partner.
template <typename F> void ForVehicleAndPartners(HOBJECT vehicle, F&& f)
{
    const strTruck* t = vehicle->hTruck;
    f(vehicle);
    for (HOBJECT partner : {t->hRearPartner, t->hFrontPartner})
        if (partner)
            f(partner);
}

void Wash(HOBJECT vehicle)
{
    ForVehicleAndPartners(vehicle, [](HOBJECT o) {
        Physics.KeepMachineAwake(o);
        o->fDirt = 0.0f;
    });
}

} // namespace

void BuildFuelStationPage(EMenu& menu)
{
    const HOBJECT vehicle = StartVehiclePage(menu);
    if (!vehicle)
        return;
    const strTruck& t = *vehicle->hTruck;
    const char* currency = TextMgr.GetText(">M09");
    const char* litre = TextMgr.GetText(">MS44");
    strRows rows{menu};
    char line[LINE_CHARS];
    AddTankLine(rows, t, "%.0f");
    std::snprintf(line, sizeof(line), "%s: %s %s.", TextMgr.GetText(">M04"), FormatThousands(g_GameState.Money),
                  currency);
    rows.Label(line);
    std::snprintf(line, sizeof(line), "%s %s %s/%s.", TextMgr.GetText(">MS42"), FormatMoney(FUEL_PRICE), currency,
                  litre);
    rows.Label(line);
    const float f = StationRefuel(t);
    std::snprintf(line, sizeof(line), "%s %.1f %s %s %s", TextMgr.GetText(">MS40"), f, TextMgr.GetText(">MS41"),
                  FormatMoney(f * FUEL_PRICE), currency);
    rows.Button(line, f <= 0.0f);
    std::snprintf(line, sizeof(line), "%s %s %s/%s.", TextMgr.GetText(">MS43"), FormatMoney(HOME_FUEL_PRICE),
                  currency, litre);
    rows.Label(line);
    std::snprintf(line, sizeof(line), "%s: %.0f %s.", TextMgr.GetText(">MS46"), CStations::m_fHomeFuel,
                  TextMgr.GetText(">MS38"));
    rows.Label(line);
    std::snprintf(line, sizeof(line), "%s 1000 %s", TextMgr.GetText(">MS40"), TextMgr.GetText(">MS45"));
    rows.Button(line, g_GameState.Money < HOME_FUEL_BATCH_PRICE || CStations::m_fHomeFuel >= HOME_FUEL_FULL);
}

void ActOnFuelStationPage(EMenu& menu, const EMenuItem& item)
{
    const HOBJECT vehicle = VehicleOrClose(menu);
    if (!vehicle)
        return;
    strTruck& t = *vehicle->hTruck;
    switch (item.m_iId) {
    case FUEL_REFUEL: {
        const float f = StationRefuel(t);
        t.fFuel += f;
        ChargeMoney(f * FUEL_PRICE);
        break;
    }
    case FUEL_HOME_BATCH:
        g_GameState.Money -= HOME_FUEL_BATCH_PRICE;
        CStations::m_fHomeFuel += HOME_FUEL_BATCH;
        break;
    default: return;
    }
    ShowPageNow(menu, PAGE_FUEL_STATION);
}

void DrawFuelStationPage(EMenu& menu) { DrawStationPage(menu, ">MS19", true, nullptr); }

void BuildFuelTankPage(EMenu& menu)
{
    const HOBJECT vehicle = StartVehiclePage(menu);
    if (!vehicle)
        return;
    const strTruck& t = *vehicle->hTruck;
    strRows rows{menu};
    AddTankLine(rows, t, "%.2f");
    char line[LINE_CHARS];
    std::snprintf(line, sizeof(line), "%s: %.2f %s.", TextMgr.GetText(">MS46"), CStations::m_fHomeFuel,
                  TextMgr.GetText(">MS38"));
    rows.Label(line);
    rows.Button(TextMgr.GetText(">MS47"), HomeRefuel(t) <= 0.0f);
    rows.Button(TextMgr.GetText(">NT51"), false);
}

void ActOnFuelTankPage(EMenu& menu, const EMenuItem& item)
{
    const HOBJECT vehicle = VehicleOrClose(menu);
    if (!vehicle)
        return;
    switch (item.m_iId) {
    case TANK_REFUEL: {
        strTruck& t = *vehicle->hTruck;
        const float g = HomeRefuel(t);
        t.fFuel += g;
        CStations::m_fHomeFuel = std::max(CStations::m_fHomeFuel - g, 0.0f);
        break;
    }
    case TANK_WASH: Wash(vehicle); break;
    default: return;
    }
    menu.Off();
}

void BuildWorkshopPage(EMenu& menu)
{
    const HOBJECT vehicle = StartVehiclePage(menu);
    if (!vehicle)
        return;
    strRows rows{menu};
    char line[LINE_CHARS];
    std::snprintf(line, sizeof(line), "%s %u%%.", TextMgr.GetText(">MP127"),
                  static_cast<unsigned>(vehicle->fWear * 100.0f));
    rows.Label(line);
    const int32_t k = RepairPrice(vehicle);
    std::snprintf(line, sizeof(line), "%s: %s %s.", TextMgr.GetText(">MP128"), FormatThousands(k),
                  TextMgr.GetText(">M09"));
    rows.Label(line);
    rows.Button(TextMgr.GetText(">MP129"), k <= 0 || g_GameState.Money < k);
    rows.Button(TextMgr.GetText(">NT51"), false);
}

void ActOnWorkshopPage(EMenu& menu, const EMenuItem& item)
{
    const HOBJECT vehicle = VehicleOrClose(menu);
    if (!vehicle)
        return;
    switch (item.m_iId) {
    case WORKSHOP_REPAIR:
        g_GameState.Money -= RepairPrice(vehicle);
        // The hitched machines are repaired free of charge.
        ForVehicleAndPartners(vehicle, [](HOBJECT o) {
            Physics.KeepMachineAwake(o);
            o->fWear = 0.0f;
        });
        break;
    case WORKSHOP_WASH: Wash(vehicle); break;
    default: return;
    }
    menu.Off();
}

void DrawServicePage(EMenu& menu) { DrawStationPage(menu, ">MS20", false, nullptr); }
