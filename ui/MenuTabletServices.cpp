// Page 84 of the tablet: services. On the right the paid services for the
// vehicle the player sits in (repair, towing to a road, a full tank), sleep
// and saving; on the left the clock's speed and the days of the month to
// skip to. Every service acts at once from its click; prices and button
// states are worked out when the page is built.
#include "ui/MenuTablet.h"

#include "core/app/App.h"
#include "core/base/NumberText.h"
#include "core/base/TextMgr.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "farm/AnimalMgr.h"
#include "farm/RuchAI.h"
#include "multiplayer/Multi.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"
#include "ui/Menu.h"
#include "ui/MenuMainPages.h"
#include "ui/Panel.h"
#include "world/GameState.h"
#include "world/SaveMgr.h"
#include "ui/UiScale.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace {

constexpr float CENTRE_X = 512.0f;            // ScaleX units
constexpr float SERVICES_X = 300.0f;          // right of the centre, ScaleY units from here on
constexpr float TIME_X = 204.8f;              // left of the centre: 0.34 of the tablet's 1280
constexpr float LABEL_ROW = 18.0f;
constexpr float SERVICE_BOX = 1.2f;
constexpr int32_t TOWING_PRICE = 500;
constexpr float FUEL_UNIT_PRICE = 4.0f;
constexpr float SPEED_STEP = 75.0f;
constexpr float SPEED_BOX = 0.3f;
constexpr float DAY_FIRST_X = 180.0f;         // left of the time column's centre
constexpr float DAY_STEP_X = 60.0f;
constexpr float DAY_FIRST_Y = 350.0f;
constexpr float DAY_ROW = 36.0f;
constexpr float DAY_BOX = 0.2f;
constexpr uint32_t WEEK = 7;
constexpr uint32_t MORNING = 6;
constexpr int LINE_CHARS = 256;

enum : int32_t {
    ITEM_REPAIR = 12,
    ITEM_TOWING = 16,
    ITEM_REFUEL = 20,
    ITEM_SLEEP = 22,
    ITEM_SAVE = 23,
    ITEM_FIRST_SPEED = 25,
    ITEM_MONTH = 33,   // day d is the item 33 + d
};

constexpr int SPEEDS = 5;
const float SPEED_MULTIPLIERS[SPEEDS] = {1.0f, 2.0f, 6.0f, 12.0f, 24.0f};
const char* const SPEED_TEXTS[SPEEDS] = {"x1", "x2", "x6", "x12", "x24"};


bool Guest() { return Multi.m_bMultiOn && !Multi.m_bHost; }

// The player's current object when it is a vehicle (while driving, the
// driven one); null on foot.
HOBJECT Vehicle()
{
    const HOBJECT object = Player.m_hObject;
    return object && object->hTruck && object->hTruck->pDsc ? object : nullptr;
}

// Half the description's price times the damage (counted 0..1), in whole money.
int32_t RepairPrice(HOBJECT vehicle)
{
    const float damage = std::clamp(vehicle->fWear, 0.0f, 1.0f);
    return static_cast<int32_t>(vehicle->hTruck->pDsc->Price * 0.5f * damage);
}

// What the rest of the tank costs; 0 without a vehicle.
float RefuelPrice(HOBJECT vehicle)
{
    if (!vehicle)
        return 0.0f;
    const strTruck& truck = *vehicle->hTruck;
    return std::max((truck.pDsc->Tank - truck.fFuel) * FUEL_UNIT_PRICE, 0.0f);
}

// Money never goes below 0 for a service.
void Pay(int32_t price) { g_GameState.Money = std::max(g_GameState.Money - price, 0); }

void Label(EMenu& menu, const char* text, float x, float y)
{
    menu.AddItem(MENU_LABEL, text, x, y * SY(), 1.0f, true, -1, false, false, 1.0f, PanelColors[0], 0);
}

// The keys' texts one under another, 18 SY apart from y.
void LabelRows(EMenu& menu, std::initializer_list<const char*> keys, float x, float y)
{
    for (const char* key : keys) {
        Label(menu, TextMgr.GetText(key), x, y);
        y += LABEL_ROW;
    }
}

void ServiceButton(EMenu& menu, const char* text, float x, float y, bool disabled, float boxFraction)
{
    menu.AddItem(MENU_BUTTON, text, x, y * SY(), 1.0f, true, 0, disabled, false, boxFraction, 0, PanelColors[4]);
}

void AddServices(EMenu& menu)
{
    const float x = CENTRE_X * SX() + SERVICES_X * SY();
    const char* const currency = TextMgr.GetText(">M09");
    const int32_t money = g_GameState.Money;
    const bool driving = Player.m_bJazda != 0;
    const HOBJECT vehicle = Vehicle();
    char line[LINE_CHARS];

    LabelRows(menu, {">NT17", ">NT18", ">NT19", ">NT20"}, x, 142.0f);
    if (!vehicle) {
        ServiceButton(menu, TextMgr.GetText(">MP14"), x, 226.0f, true, SERVICE_BOX);
    } else if (vehicle->hTruck->WaterWheelCount >= 4) {
        ServiceButton(menu, TextMgr.GetText(">MP14a"), x, 226.0f, true, SERVICE_BOX);
    } else {
        const int32_t price = RepairPrice(vehicle);
        char repair[LINE_CHARS + DSC_NAME];
        std::snprintf(repair, sizeof(repair), "%s %s - %s %s", TextMgr.GetText(">M27"), vehicle->hTruck->pDsc->name,
                      FormatThousands(price), currency);
        ServiceButton(menu, repair, x, 226.0f, price == 0 || money < price, SERVICE_BOX);
    }

    LabelRows(menu, {">NT21", ">NT22", ">NT23"}, x, 274.0f);
    std::snprintf(line, sizeof(line), "%s (%i %s)!", TextMgr.GetText(">NT24"), TOWING_PRICE, currency);
    ServiceButton(menu, line, x, 340.0f, !(money >= TOWING_PRICE && driving), SERVICE_BOX);

    LabelRows(menu, {">NT25", ">NT26", ">NT27"}, x, 388.0f);
    const float fuel = RefuelPrice(vehicle);
    std::snprintf(line, sizeof(line), "%s (%s %s)!", TextMgr.GetText(">NT28"), FormatMoney(fuel), currency);
    ServiceButton(menu, line, x, 454.0f, !(money >= static_cast<int32_t>(fuel) && driving), SERVICE_BOX);

    Label(menu, TextMgr.GetText(">NT29"), x, 502.0f);
    ServiceButton(menu, TextMgr.GetText(">NT30"), x, 532.0f, Multi.m_bMultiOn != 0, 1.0f);
    ServiceButton(menu, TextMgr.GetText(">NT42"), x, 580.0f, Guest(), 1.0f);
}

// The clock's speed now: the highest step it reaches.
int CurrentSpeed()
{
    int speed = 0;
    for (int s = 1; s < SPEEDS; ++s)
        if (Env.m_fPoraTimeMultiplier >= SPEED_MULTIPLIERS[s])
            speed = s;
    return speed;
}

void AddTimeColumn(EMenu& menu)
{
    const float sy = SY();
    const float xc = CENTRE_X * SX() - TIME_X * sy;
    Label(menu, TextMgr.GetText(">M42"), xc, 158.0f);
    const int current = CurrentSpeed();
    const bool multi = Multi.m_bMultiOn != 0;
    for (int s = 0; s < SPEEDS; ++s) {
        const float x = xc + SPEED_STEP * sy * static_cast<float>(s - 2);
        menu.AddItem(MENU_BUTTON, SPEED_TEXTS[s], x, 188.0f * sy, 1.0f, true, 0, s == current || multi, false,
                     SPEED_BOX, 0, s == current ? PanelColors[4] : PanelColors[0]);
    }
    float y = 236.0f;
    for (const char* key : {">M43", ">M44", ">M45"}) {
        Label(menu, TextMgr.GetText(key), xc, y);
        y += 24.0f;
    }
    const uint32_t month = Env.m_dwMonth % MONTHS_IN_YEAR;
    char line[LINE_CHARS];
    std::snprintf(line, sizeof(line), "%s:", EEnv::GetMonthName(month));
    Label(menu, line, xc, 320.0f);
    // The week's columns run on over the year: day 1 takes the column after
    // the previous month's last day.
    const uint32_t firstColumn = EEnv::m_dwMonthStart[month] % WEEK;
    const bool guest = Guest();
    for (uint32_t d = 1; d <= EEnv::m_dwMonthLength[month]; ++d) {
        const uint32_t cell = firstColumn + d - 1;
        const float x = xc - DAY_FIRST_X * sy + DAY_STEP_X * sy * static_cast<float>(cell % WEEK);
        const float dayY = (DAY_FIRST_Y + DAY_ROW * static_cast<float>(cell / WEEK)) * sy;
        std::snprintf(line, sizeof(line), "%u", d);
        const bool today = d - 1 == Env.m_dwDayInMonth;
        menu.AddItem(MENU_BUTTON, line, x, dayY, 1.0f, true, 0, d - 1 <= Env.m_dwDayInMonth || guest, false, DAY_BOX,
                     0, today ? PanelColors[4] : PanelColors[0]);
    }
}

void Repair(EMenu& menu)
{
    const HOBJECT vehicle = Vehicle();
    if (!vehicle)
        return;
    const int32_t price = RepairPrice(vehicle);
    if (price > g_GameState.Money)
        return;
    g_GameState.Money -= price;
    vehicle->fWear = 0.0f;
    menu.Off();
}

void Tow(EMenu& menu)
{
    menu.Off();
    Pay(TOWING_PRICE);
    if (const HOBJECT vehicle = Vehicle())
        Physics.TowToRoad(vehicle);
}

void Refuel(EMenu& menu)
{
    menu.Off();
    const HOBJECT vehicle = Vehicle();
    const float price = RefuelPrice(vehicle);
    if (vehicle)
        vehicle->hTruck->fFuel = vehicle->hTruck->pDsc->Tank;
    Pay(static_cast<int32_t>(price));
}

void Sleep(EMenu& menu)
{
    CRuchAI::FinishAllJobs();
    menu.Off();
    Player.m_bSleeping = 1;
    Panel.m_fFadeTime = 0.0f;
}

void Save(EMenu& menu)
{
    menu.Off();
    SaveMgr.RequestSave();
    HintSaveIfPending();
}

// Skips to day d of the month, starting it at 6:00.
void SkipToDay(EMenu& menu, uint32_t d)
{
    const uint32_t month = Env.m_dwMonth % MONTHS_IN_YEAR;
    if (d < 1 || d > EEnv::m_dwMonthLength[month])
        return;
    const uint32_t day = EEnv::m_dwMonthStart[month] + d - 1;
    const int skipped = static_cast<int>(day) - static_cast<int>(Env.m_dwDayOfYear);
    Env.SetDay(day);
    Env.SetHour(MORNING);
    Panel.m_fFadeTime = 0.0f;
    CAnimalMgr::HandleNowyDzien(skipped);
    CRuchAI::FinishAllJobs();
    Multi.SendServerInfoToAll();
    menu.Off();
}

} // namespace

void BuildTabletServices(EMenu& menu)
{
    ShowMapUnderTablet(menu);
    AddTabletTabs(menu);
    AddServices(menu);
    AddTimeColumn(menu);
}

void ActOnTabletServices(EMenu& menu, const EMenuItem& item)
{
    const int32_t id = item.m_iId;
    if (ActOnTabletTab(menu, id, true))
        return;
    switch (id) {
    case ITEM_REPAIR: Repair(menu); return;
    case ITEM_TOWING: Tow(menu); return;
    case ITEM_REFUEL: Refuel(menu); return;
    case ITEM_SLEEP: Sleep(menu); return;
    case ITEM_SAVE: Save(menu); return;
    default: break;
    }
    if (id >= ITEM_FIRST_SPEED && id < ITEM_FIRST_SPEED + SPEEDS) {
        Env.m_fPoraTimeMultiplier = SPEED_MULTIPLIERS[id - ITEM_FIRST_SPEED];
        ShowPageNow(menu, PAGE_TABLET_SERVICES);
        Multi.SendServerInfoToAll();
    } else if (id > ITEM_MONTH) {
        SkipToDay(menu, static_cast<uint32_t>(id - ITEM_MONTH));
    }
}

void DrawTabletServices(EMenu& menu)
{
    DrawTabletFrame(menu);
    SetTabletArea(menu);
}
