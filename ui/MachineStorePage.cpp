// Page 50, the machine store: the machines of one of nine categories, five
// rows at a time, at the dealer's discount; a bought machine is delivered
// as a new owned vehicle at one of the shop's three markers. The list is
// built when the menu opens and at every category click; the markers are
// measured at every page build, and a machine whose marker is taken or
// missing cannot be bought.
#include "ui/StationPages.h"

#include "core/base/Orientation.h"
#include "core/base/TextCase.h"
#include "core/base/TextCopy.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "core/objects/FinalizeObject.h"
#include "environment/Env.h"
#include "farm/Stations.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"
#include "ui/MachineStoreList.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "world/GameState.h"
#include "world/QuestSystem.h"
#include "ui/UiScale.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t SHOWN_ROWS = 5;
constexpr uint32_t STORE_ENTRIES = CAR_LIST_ENTRIES;
constexpr float MACHINE_DISCOUNT = 0.1f;      // at a full dealer bonus
constexpr float BONUS_FACTOR = 0.2f;
constexpr float PRICE_LIMIT = 1000000.0f;     // a price this high is never offered
constexpr float MARKER_CLEARANCE = 8.0f;      // no vehicle this close to a free marker
constexpr float ICON_SIZE = 64.0f;
constexpr int32_t CROPS = 10;

// Delivery heights above the marker, then above the ground under it.
constexpr float CAR_RAISE = 0.1f, HEADER_RAISE = 1.2f, TRAILER_RAISE = 0.5f;
constexpr float GROUND_RAISE = 0.4f, HEADER_GROUND_RAISE = 0.2f;
constexpr uint32_t DELIVERED_FLAGS = 5;

// Item ids in build order.
enum : int32_t {
    ITEM_DOWN = 0,
    ITEM_UP = 1,
    ITEM_BUY_TAB = 2,
    ITEM_SALE_TAB = 3,
    ITEM_FIRST_CATEGORY = 4,
    ITEM_FIRST_ROW = 13,
    ITEMS_PER_ROW = 4,
    ROW_BUY = 3,           // the buy button is a row's fourth item
};
constexpr int32_t CATEGORIES[] = {STORE_TRACTORS, STORE_COMBINES, STORE_TRAILERS, STORE_SOIL,  STORE_SEEDERS,
                                  STORE_SPRAYERS, STORE_HARVESTERS, STORE_ORCHARD, STORE_OTHER};
constexpr const char* CATEGORY_KEYS[] = {">NT57", ">NT58", ">NT59", ">NT60", ">NT61",
                                         ">NT62", ">NT63", ">NT63a", ">NT64"};
constexpr int32_t CATEGORY_COUNT = static_cast<int32_t>(sizeof(CATEGORIES) / sizeof(CATEGORIES[0]));

// Layout on the reference screen (ScaleY units from the panel's left edge
// and the screen's top; the panel is the station pages' own).
constexpr float TABS_Y = 130.0f, STORE_TAB_X = 160.0f, SALE_TAB_X = 330.0f;
constexpr float CATEGORIES_Y = 166.0f, CATEGORY_MARGIN = 80.0f;
constexpr float ROWS_TOP = 196.0f, ROW_STEP = 72.0f * 1.25f;
constexpr float PICTURE_X = 24.0f, PICTURE_SIDE = 72.0f, PICTURE_BORDER = 72.0f * 0.05f;
constexpr float TEXT_X = PICTURE_X + PICTURE_SIDE + 16.0f, TEXT_STEP = 20.0f;
constexpr float BUY_INSET = 150.0f, BUY_DROP = 36.0f;
constexpr float ARROWS_INSET = 40.0f, UP_Y = 206.0f, DOWN_Y = 600.0f;
constexpr float NOTES_Y = 648.0f, NOTES_STEP = 20.0f;

const strStationPanel PANEL{};

float PanelRight() { return StationPanelLeft(PANEL) + 2.0f * PANEL.halfWidth * SY(); }

// The machine's price at the player's dealer bonus (the discount c).
float StorePrice(const strVehicleDsc& d) { return (1.0f - MACHINE_DISCOUNT * Player.DealerDiscount()) * d.Price; }

// The marker a machine is delivered at: headers and front implements at the
// header marker, trailers and implements at the trailer marker, the rest at
// the car marker.
strStoreMarker& MarkerOf(EMenu& menu, const strVehicleDsc& d)
{
    if (d.heder || d.front3p)
        return menu.m_HeaderMarker;
    return d.przyczepa ? menu.m_TrailerMarker : menu.m_CarMarker;
}

// Line 2 the machine's figures; line 3 the crops a seeder (not an orchard
// planter) sows, in crop order.
void WriteFigures(strCarMenuEntry& e, const strVehicleDsc& d, const char (*cropNames)[MENU_TEXT_CHARS])
{
    VehicleFiguresLine(d, e.m_szLine2, sizeof(e.m_szLine2));
    e.m_szLine3[0] = 0;
    if (!d.siewnik || d.orchard)
        return;
    std::string crops;
    for (int32_t crop = 0; crop < CROPS; ++crop) {
        if (!d.suitable_for[crop])
            continue;
        crops += crops.empty() ? "(" : ", ";
        crops += cropNames[crop];
    }
    if (!crops.empty())
        CopyCut(e.m_szLine3, (crops + ")").c_str());
}

int32_t CheckMarker(strStoreMarker& marker, const char* name, const char* missingLine, bool onGround)
{
    HOBJECT object = Engine.FindObjectByName(name, false, false);
    if (!object) {
        char line[CAR_LIST_LINE_CHARS];
        std::snprintf(line, sizeof(line), "%s\"%s\"", missingLine, name);
        Console.Print(line);
        marker.m_iState = -1;
        return marker.m_iState;
    }
    marker.m_vPosition = object->vPosition;
    if (onGround) {
        vm::Float3 ground = object->vPosition;
        if (Physics.ProbeGround(&object->vPosition, &ground))
            marker.m_vPosition = ground;
    }
    marker.m_vDirection = object->Orientation.vForward;
    marker.m_iState = 0;
    // The vehicle list is rebuilt whenever a vehicle is built or deleted.
    for (uint32_t i = 0; i < Physics.m_dwTrucks && i < MAX_VEHICLES; ++i) {
        const strObject* vehicle = Physics.m_hTrucks[i];
        if (vehicle && vehicle->bActive && vehicle->hTruck &&
            vm::Length(vm::Sub(vehicle->vPosition, marker.m_vPosition)) < MARKER_CLEARANCE)
            marker.m_iState = 1;
    }
    return marker.m_iState;
}

// The pending name the quest gave the next bought combine or tractor; null
// for other machines.
char* PendingName(const strVehicleDsc& d)
{
    if (d.kombajn)
        return g_QuestSystem.szBoughtCombineName;
    return d.traktor ? g_QuestSystem.szBoughtTractorName : nullptr;
}

// Delivers the machine at its marker and, once it stands there as a
// vehicle, charges it, grows the dealer bonus and uses up the quest's
// pending name; a machine that cannot be built is deleted again and costs
// nothing.
void Buy(EMenu& menu, const strVehicleDsc& d)
{
    const strStoreMarker& marker = MarkerOf(menu, d);
    const float raise = d.heder || d.front3p ? HEADER_RAISE : d.przyczepa ? TRAILER_RAISE : CAR_RAISE;
    vm::Float3 place = marker.m_vPosition;
    place.y += raise;
    vm::Float3 ground = place;
    if (Physics.ProbeGround(&place, &ground)) {
        place = ground;
        place.y += GROUND_RAISE + (d.heder ? HEADER_GROUND_RAISE : 0.0f);
    }
    const float price = StorePrice(d);

    strOrientation orientation;
    InitOrientation(&orientation);
    UpdateOrientation(&orientation);
    SetOrientationDirection(&marker.m_vDirection, &orientation);
    const vm::Float3 scale = {1.0f, 1.0f, 1.0f};
    HOBJECT object = Engine.AddObjectFromFile(OBJECT_MESH, d.prefab, DELIVERED_FLAGS, 0, &place, &scale, &orientation);
    char* pending = PendingName(d);
    if (object) {
        if (pending && pending[0])
            CopyCut(object->szName, pending);
        else
            Engine.MakeObjectName(object, object->iSlot);
        if (!object->hTruck)
            FinalizeObject(object);
    }
    if (!object || !object->hTruck) {
        Console.Print((std::string("machine store: no vehicle built from \"") + d.prefab + "\"").c_str());
        Engine.DeleteObject(object);
        return;
    }
    if (pending)
        pending[0] = 0;
    ChargeMoney(price);
    GrowDealerBonus(d.Price, BONUS_FACTOR);
    strTruck& truck = *object->hTruck;
    if (d.nawoz || d.sprayer) {
        truck.dTankContent = 0.0;
        truck.dFillFactor = 0.0;
    }
    truck.bOwned = 1;
}

int32_t AddRowLabel(EMenu& menu, const char* text, float x, float y)
{
    return menu.AddItem(MENU_LABEL, text, x, y, 0.8f, false, -1, false, false, 1.0f, PanelColors[0], 0);
}

} // namespace

void EMenu::ClearCarMenuList()
{
    for (strCarMenuEntry& e : m_StoreEntries) {
        e.m_Picture.Release();
        e.pDsc = nullptr;
    }
    m_dwStoreCount = 0;
    m_dwStoreFirst = 0;
}

void EMenu::AddCarMenuEntry(const strVehicleDsc* dsc)
{
    if (!dsc || m_dwStoreCount >= STORE_ENTRIES)
        return;
    const strVehicleDsc& d = *dsc;
    // In the first year of a career only the first season's machines are sold.
    if (!g_GameState.FreePlayFlag && Env.m_dwYear == 0 && !d._1st_season)
        return;
    for (uint32_t i = 0; i < m_dwStoreCount; ++i)
        if (m_StoreEntries[i].pDsc == dsc)
            return;
    if (d.Price >= PRICE_LIMIT || (d.truck_only && !g_Settings.FruitWorldStarted))
        return;
    strCarMenuEntry& e = m_StoreEntries[m_dwStoreCount];
    if (d.icon[0])
        e.m_Picture.Create(d.icon, 0.0f, 0.0f, ICON_SIZE, ICON_SIZE, 0xFFFFFFFFu);
    char price[32];
    std::snprintf(price, sizeof(price), "%.0f", static_cast<double>(StorePrice(d)));
    CopyCut(e.m_szLine1,
            (std::string(d.tag) + " " + d.name + ". " + TextMgr.GetText(">MS57") + ": " + price + ". ").c_str());
    WriteFigures(e, d, m_szCropNames);
    e.pDsc = dsc;
    ++m_dwStoreCount;
}

void EMenu::CarMenuTworzListe()
{
    Console.Print("CarMenuTworzListe");
    ClearCarMenuList();
    for (const strVehicleDsc* dsc : StoreCategoryOffers(m_iStoreCategory, Physics.m_VehicleDsc, Physics.m_dwVehicleDsc))
        AddCarMenuEntry(dsc);
    Console.Print("exiting sCarMenuTworzListe");
}

int32_t EMenu::CheckCarMarker()
{
    return CheckMarker(m_CarMarker, CStations::m_szOutCar, "NIE Znaleziono machine store Car marker: ", true);
}

int32_t EMenu::CheckHeaderMarker()
{
    return CheckMarker(m_HeaderMarker, CStations::m_szOutHeder, "NIE Znaleziono machine store heder marker: ", false);
}

int32_t EMenu::CheckTrailerMarker()
{
    return CheckMarker(m_TrailerMarker, CStations::m_szOutTrailer, "NIE Znaleziono machine store trailer marker: ",
                       false);
}

void EMenu::ScrollMachineStore() { ScrollStationList(*this, m_dwStoreFirst, m_dwStoreCount, PAGE_MACHINE_STORE); }

void BuildMachineStorePage(EMenu& menu)
{
    ContinueShopQuest();
    menu.m_iListWheel = static_cast<int32_t>(Mouse.m_State.wheel);
    const int32_t car = menu.CheckCarMarker();
    const int32_t header = menu.CheckHeaderMarker();
    const int32_t trailer = menu.CheckTrailerMarker();

    const float sy = SY();
    const float left = StationPanelLeft(PANEL);
    const float right = PanelRight();
    const float arrowsX = right - ARROWS_INSET * sy;
    menu.AddItem(MENU_BUTTON, TextMgr.GetText(">Dn"), arrowsX, DOWN_Y * sy, 0.9f, true, 0, false, false, 0.4f, 0, 0);
    menu.AddItem(MENU_BUTTON, TextMgr.GetText(">Up"), arrowsX, UP_Y * sy, 0.9f, true, 0, false, false, 0.4f, 0, 0);
    const float middle = (left + right) * 0.5f;
    // The tabs stand where the vehicle sale's do.
    menu.AddItem(MENU_BUTTON, TextMgr.GetText(">NT40"), left + STORE_TAB_X * sy, TABS_Y * sy, 1.0f, true, 0, false,
                 false, 0.7f, 0, PanelColors[4]);
    menu.AddItem(MENU_BUTTON, TextMgr.GetText(">NT41"), left + SALE_TAB_X * sy, TABS_Y * sy, 1.0f, true, 0, false,
                 false, 0.7f, 0, PanelColors[1]);
    const float spanLeft = left + CATEGORY_MARGIN * sy;
    const float span = right - CATEGORY_MARGIN * sy - spanLeft;
    for (int32_t k = 0; k < CATEGORY_COUNT; ++k) {
        const uint32_t tint = CATEGORIES[k] == menu.m_iStoreCategory ? PanelColors[4] : PanelColors[1];
        menu.AddItem(MENU_BUTTON, TextMgr.GetText(CATEGORY_KEYS[k]),
                     spanLeft + span * (static_cast<float>(k) + 0.5f) / static_cast<float>(CATEGORY_COUNT),
                     CATEGORIES_Y * sy, 0.7f, true, 0, false, false, 0.4f, 0, tint);
    }
    const float money = static_cast<float>(g_GameState.Money);
    for (uint32_t n = 0; n < SHOWN_ROWS; ++n) {
        const uint32_t index = menu.m_dwStoreFirst + n;
        const strCarMenuEntry* e = index < STORE_ENTRIES ? &menu.m_StoreEntries[index] : nullptr;
        if (!e || !e->pDsc) {
            Console.Print("!p->pDsc - wychodze");
            break;
        }
        const float top = (ROWS_TOP + ROW_STEP * static_cast<float>(n)) * sy;
        const float textX = left + TEXT_X * sy;
        AddRowLabel(menu, e->m_szLine1, textX, top);
        AddRowLabel(menu, e->m_szLine2, textX, top + TEXT_STEP * sy);
        AddRowLabel(menu, e->m_szLine3, textX, top + 2.0f * TEXT_STEP * sy);
        const bool blocked = money < StorePrice(*e->pDsc) || MarkerOf(menu, *e->pDsc).m_iState != 0;
        menu.AddItem(MENU_BUTTON, TextMgr.GetText(">MS40"), right - BUY_INSET * sy, top + BUY_DROP * sy, 0.9f, true, 0,
                     blocked, false, 0.6f, 0, 0);
    }
    char note[CAR_LIST_LINE_CHARS];
    if (car > 0 && trailer > 0) {
        std::snprintf(note, sizeof(note), "%s", TextMgr.GetText(">MS76"));
    } else {
        std::snprintf(note, sizeof(note), "%s", TextMgr.GetText(">MS75"));
        note[0] = ToUpperChar(note[0]);
    }
    menu.AddItem(MENU_LABEL, note, middle, NOTES_Y * sy, 0.8f, true, -1, false, false, 1.0f, PanelColors[0], 0);
    if (header > 0 || trailer > 0 || car != 0)
        menu.AddItem(MENU_LABEL, TextMgr.GetText(">MS77"), middle, (NOTES_Y + NOTES_STEP) * sy, 0.8f, true, -1, false,
                     false, 1.0f, PanelColors[0], 0);
}

void ActOnMachineStorePage(EMenu& menu, const EMenuItem& item)
{
    const int32_t id = item.m_iId;
    int32_t page = PAGE_MACHINE_STORE;
    if (id == ITEM_DOWN) {
        if (!StationListCanGoDown(menu.m_dwStoreFirst, menu.m_dwStoreCount))
            return;
        ++menu.m_dwStoreFirst;
    } else if (id == ITEM_UP) {
        if (menu.m_dwStoreFirst == 0)
            return;
        --menu.m_dwStoreFirst;
    } else if (id == ITEM_SALE_TAB) {
        page = PAGE_VEHICLE_SALE;
    } else if (id >= ITEM_FIRST_CATEGORY && id < ITEM_FIRST_CATEGORY + CATEGORY_COUNT) {
        menu.m_iStoreCategory = CATEGORIES[id - ITEM_FIRST_CATEGORY];
        menu.CarMenuTworzListe();
    } else if (id >= ITEM_FIRST_ROW && (id - ITEM_FIRST_ROW) % ITEMS_PER_ROW == ROW_BUY &&
               (id - ITEM_FIRST_ROW) / ITEMS_PER_ROW < static_cast<int32_t>(SHOWN_ROWS)) {
        const uint32_t index = menu.m_dwStoreFirst + static_cast<uint32_t>((id - ITEM_FIRST_ROW) / ITEMS_PER_ROW);
        if (index >= menu.m_dwStoreCount || !menu.m_StoreEntries[index].pDsc)
            return;
        Buy(menu, *menu.m_StoreEntries[index].pDsc);
    } else {
        return;
    }
    ShowPageNow(menu, page);
}

void DrawMachineStorePage(EMenu& menu)
{
    DrawStationPage(menu, ">MS22", true, nullptr, PANEL);
    DrawStationMoney(PANEL);
    const float sy = SY();
    const float left = StationPanelLeft(PANEL);
    const float right = PanelRight();
    for (uint32_t n = 0; n < SHOWN_ROWS; ++n) {
        const uint32_t index = menu.m_dwStoreFirst + n;
        if (index >= menu.m_dwStoreCount)
            break;
        strCarMenuEntry& e = menu.m_StoreEntries[index];
        const float x = left + PICTURE_X * sy;
        const float y = (ROWS_TOP + ROW_STEP * static_cast<float>(n)) * sy;
        const float border = PICTURE_BORDER * sy;
        const float side = PICTURE_SIDE * 1.05f * sy;
        Panel.DrawBox(x - border, y - border, right - PICTURE_X * sy, y - border + side, PanelColors[0]);
        if (e.m_Picture.m_bCreated) {
            e.m_Picture.SetRect(x - border, y - border, x - border + side, y - border + side);
            e.m_Picture.Draw(true);
        }
    }
}
