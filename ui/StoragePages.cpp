// Pages 10 (seed and fertiliser) and 12 (orchard seedlings) of the farm
// storage. The machine they serve is the vehicle the player drives when it
// loads at the storage itself, else the machine hitched behind it; without
// one the menu closes. Each page shows what the machine holds, takes its
// load back into the stock it came from, and loads it from the stock: never
// more than the machine's room or the stock. A hopper kind outside the
// tables (a damaged record) is shown and unloaded as kind 0.
#include "ui/StationPages.h"

#include "core/base/TextCase.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "farm/PlantMgr.h"
#include "farm/Stations.h"
#include "farm/TreeDefs.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"
#include "ui/Menu.h"
#include "ui/Panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Reference units; x offsets from the panel's left are vertical units
// unless said otherwise.
constexpr strStationPanel PANEL{.halfWidth = 465.0f, .rightWidth = 387.5f, .barTop = 74.0f, .bodyTop = 94.0f, .bottom = 704.0f};
constexpr float HEADER_Y = 384.0f - 310.0f + 24.0f;
constexpr float UNLOAD_X = 692.0f;            // ScaleX units
constexpr float TAB_DROP = 40.0f;
constexpr float SEED_TAB_X = 180.0f;          // ScaleX units right of the panel's left
constexpr float ORCHARD_TAB_X = 320.0f;
constexpr float TAB_BOX = 0.7f;
constexpr float FIRST_ROW_Y = HEADER_Y + 3.0f * 20.0f + 18.0f;
constexpr float ROW = 42.0f;
constexpr float BUTTON_X = 60.0f + 580.0f;     // the fertiliser button, as the rows'
constexpr float FERTILISER_X = 60.0f;
constexpr float FERTILISER_TEXT_DROP = 20.0f;
constexpr float FERTILISER_BUTTON_DROP = 10.0f;
constexpr float ICON_X = 60.0f;
constexpr float FIRST_ICON_Y = 166.0f;
constexpr float ICON_SIZE = 42.0f;
constexpr int LINE_CHARS = 256;

constexpr double EMPTY_MACHINE = 0.001;
constexpr float MIN_SEED_STOCK = 0.01f;
constexpr double MIN_FERTILISER_CAPACITY = 1.0;

enum : int32_t {
    MACHINE_LINE = 0, UNLOAD = 1, SEED_TAB = 2, ORCHARD_TAB = 3, FIRST_ROW_ID = 4, ROW_IDS = 3,
    FERTILISER_LINE = FIRST_ROW_ID + ROW_IDS * STATION_SEED_KINDS, LOAD_FERTILISER
};

float Left() { return StationPanelLeft(PANEL); }
float Sy() { return g_Settings.UIScaleY; }

// A description that loads at the storage itself: a seeder, a potato
// planter, a fertiliser machine or a tree planter; a tractor's machine is
// the one hitched to it.
bool LoadsAtStorage(const strVehicleDsc& d) { return d.siewnik || d.sadzarka || d.nawoz || d.sadzi_drzewka; }

// The machine the pages serve; null when the player drives none.
strTruck* StorageMachine()
{
    if (!Player.m_bJazda || !Player.m_hObject)
        return nullptr;
    strTruck* t = Player.m_hObject->hTruck;
    if (!t || !t->pDsc)
        return nullptr;
    if (LoadsAtStorage(*t->pDsc))
        return t;
    const HOBJECT rear = t->hRearPartner;
    return rear && rear->hTruck && rear->hTruck->pDsc ? rear->hTruck : nullptr;
}

strTruck* MachineOrClose(EMenu& menu)
{
    strTruck* t = StorageMachine();
    if (!t)
        menu.Off();
    return t;
}

bool IsOrchardMachine(const strTruck& t) { return t.pDsc->sadzi_drzewka != 0; }
bool HoldsLoad(const strTruck& t) { return t.siewnik || t.sadzarka; }
double Capacity(const strTruck& t) { return t.pDsc->grain_capacity; }
uint32_t TreeKinds() { return std::min(TreeDefs::dwDefs, static_cast<uint32_t>(MAX_TREE_DEFS)); }

// The kind, or 0 when it lies outside 0..count-1.
int32_t KindOrFirst(int32_t kind, uint32_t count)
{
    return kind >= 0 && static_cast<uint32_t>(kind) < count ? kind : 0;
}
int32_t SeedKind(const strTruck& t) { return KindOrFirst(t.iCargoKind, STATION_SEED_KINDS); }
int32_t TreeKind(const strTruck& t) { return KindOrFirst(t.iCargoKind, std::max(TreeKinds(), 1u)); }

void AddMachineLine(EMenu& menu, const strTruck& t)
{
    const char* name = t.pDsc->name;
    char line[LINE_CHARS + DSC_NAME];
    if (!HoldsLoad(t))
        std::snprintf(line, sizeof(line), "%s: %s.", TextMgr.GetText(">MS26"), name);
    else if (IsOrchardMachine(t))
        std::snprintf(line, sizeof(line), "%s: %s %s %.63s %.0f %s.", TextMgr.GetText(">MS26"), name,
                      TextMgr.GetText(">MS27"), TreeDefs::Defs[TreeKind(t)].szName, t.CargoMass,
                      TextMgr.GetText(">MS30b"));
    else
        std::snprintf(line, sizeof(line), "%s: %s %s %.2f %s %s.", TextMgr.GetText(">MS26"), name,
                      TextMgr.GetText(">MS27"), t.CargoMass, TextMgr.GetText(">MS28"),
                      PlantMgr.GetCropName(SeedKind(t)));
    line[0] = ToUpperChar(line[0]);
    AddStationLabel(menu, line, HEADER_Y, PanelColors[0]);
}

// Ids 0-3 of both pages: the machine line, the unload button and the tabs.
void AddHeader(EMenu& menu, const strTruck& t, int32_t page)
{
    AddMachineLine(menu, t);
    const float sx = g_Settings.UIScaleX;
    const float y = (HEADER_Y + TAB_DROP) * Sy();
    const bool orchard = IsOrchardMachine(t);
    menu.AddItem(MENU_BUTTON, TextMgr.GetText(orchard ? ">MS31a" : ">MS31"), UNLOAD_X * sx, y, 1.0f, true, 0,
                 !HoldsLoad(t) || t.CargoFill < EMPTY_MACHINE, false, 1.0f, 0, 0);
    const bool seeds = page == PAGE_STORAGE;
    menu.AddItem(MENU_BUTTON, TextMgr.GetText(">NT64a"), Left() + SEED_TAB_X * sx, y, 1.0f, true, 0, false, false,
                 TAB_BOX, 0, PanelColors[seeds ? 4 : 0]);
    menu.AddItem(MENU_BUTTON, TextMgr.GetText(">NT63a"), Left() + ORCHARD_TAB_X * sx, y, 1.0f, true, 0, false, false,
                 TAB_BOX, 0, PanelColors[seeds ? 0 : 4]);
}

float RowY(int row) { return FIRST_ROW_Y + ROW * static_cast<float>(row); }

void AddRowLabel(EMenu& menu, const char* text, float x, float y)
{
    menu.AddItem(MENU_LABEL, text, Left() + x * Sy(), y * Sy(), 1.0f, false, -1, false, false, 1.0f, PanelColors[0],
                 0);
}

void AddRowButton(EMenu& menu, const char* text, float y, bool disabled)
{
    menu.AddItem(MENU_BUTTON, text, Left() + BUTTON_X * Sy(), y * Sy(), 1.0f, true, 0, disabled, false, 1.0f, 0, 0);
}

// The room left in the machine, at most the stock (0 at least).
double Room(double capacity, double amount, double stock) { return std::min(std::max(capacity - amount, 0.0), stock); }

// The machine's whole load back to the stock it came from; its fertiliser
// stays.
void Unload(strTruck& t)
{
    if (IsOrchardMachine(t))
        TreeDefs::SeedlingStock[TreeKind(t)] += static_cast<int32_t>(std::lround(t.CargoMass));
    else
        CStations::m_fSeeds[SeedKind(t)] += static_cast<float>(t.CargoMass);
    t.CargoMass = 0.0;
    t.CargoFill = 0.0;
}

// Into the hopper, x of kind from the stock (the caller takes it there).
void Fill(strTruck& t, double x, int32_t kind)
{
    t.CargoMass += x;
    t.CargoFill = t.CargoMass / Capacity(t);
    t.iCargoKind = kind;
}

void LoadFertiliser(strTruck& t)
{
    const double x = Room(Capacity(t), t.dTankContent, CStations::m_fFertiliser);
    if (x <= 0.0)
        return;
    if (Capacity(t) < MIN_FERTILISER_CAPACITY)
        const_cast<strVehicleDsc*>(t.pDsc)->grain_capacity = MIN_FERTILISER_CAPACITY;
    const double capacity = Capacity(t);
    t.dTankContent = std::min(t.dTankContent + x, capacity);
    t.dFillFactor = std::min(t.dTankContent / capacity, 1.0);
    CStations::m_fFertiliser -= static_cast<float>(x);
}

// The actions both pages share: the unload and the tabs; true when the
// item was one of them.
bool ActOnHeader(EMenu& menu, strTruck& t, const EMenuItem& item, int32_t page)
{
    switch (item.m_iId) {
    case UNLOAD:
        Unload(t);
        ShowPageNow(menu, page);
        return true;
    case SEED_TAB:
    case ORCHARD_TAB: {
        const int32_t wanted = item.m_iId == SEED_TAB ? PAGE_STORAGE : PAGE_ORCHARD_STORE;
        if (wanted != page) {
            menu.m_iRequestedPage = wanted;
            menu.m_bClearOnBuild = 1;
        }
        return true;
    }
    default: return false;
    }
}

} // namespace

void BuildStoragePage(EMenu& menu)
{
    ContinueShopQuest();
    const strTruck* t = MachineOrClose(menu);
    if (!t)
        return;
    AddHeader(menu, *t, PAGE_STORAGE);
    const bool orchard = IsOrchardMachine(*t);
    for (int g = 0; g < STATION_SEED_KINDS; ++g) {
        const float stock = CStations::m_fSeeds[g];
        char line[LINE_CHARS];
        std::snprintf(line, sizeof(line), "%s: %.2f %s.", TextMgr.GetText(">MS29"), stock, TextMgr.GetText(">MS30"));
        const bool enabled = stock > MIN_SEED_STOCK && (t->CargoFill < EMPTY_MACHINE || t->iCargoKind == g) &&
                             t->pDsc->suitable_for[g] && !orchard;
        AddGoodsRow(menu, Left(), RowY(g), menu.m_szGoodNames[g], line, TextMgr.GetText(">MS32"), !enabled);
    }
    const float f = RowY(STATION_SEED_KINDS - 1 + 2);
    char line[LINE_CHARS];
    std::snprintf(line, sizeof(line), "%s: %.2f %s.", TextMgr.GetText(">MS33"), CStations::m_fFertiliser,
                  TextMgr.GetText(">MS30"));
    AddRowLabel(menu, line, FERTILISER_X, f + FERTILISER_TEXT_DROP);
    AddRowButton(menu, TextMgr.GetText(">MS34"), f + FERTILISER_BUTTON_DROP,
                 t->siewnik || CStations::m_fFertiliser <= 0.0f);
}

void ActOnStoragePage(EMenu& menu, const EMenuItem& item)
{
    strTruck* t = MachineOrClose(menu);
    if (!t || ActOnHeader(menu, *t, item, PAGE_STORAGE))
        return;
    if (item.m_iId == LOAD_FERTILISER) {
        LoadFertiliser(*t);
    } else if (const int g = GoodsRowOfButton(item.m_iId, FIRST_ROW_ID, STATION_SEED_KINDS); g >= 0) {
        const double x = Room(Capacity(*t), t->CargoMass, CStations::m_fSeeds[g]);
        if (x > 0.0) {
            Fill(*t, x, g);
            CStations::m_fSeeds[g] -= static_cast<float>(x);
        }
    } else {
        return;
    }
    ShowPageNow(menu, PAGE_STORAGE);
}

void BuildOrchardStorePage(EMenu& menu)
{
    ContinueShopQuest();
    const strTruck* t = MachineOrClose(menu);
    if (!t)
        return;
    AddHeader(menu, *t, PAGE_ORCHARD_STORE);
    const bool orchard = IsOrchardMachine(*t);
    for (uint32_t k = 0; k < TreeKinds(); ++k) {
        const uint32_t count = static_cast<uint32_t>(TreeDefs::SeedlingStock[k]);
        char line[LINE_CHARS];
        std::snprintf(line, sizeof(line), "%s: %u %s", TextMgr.GetText(">MS29a"), count, TextMgr.GetText(">MS30b"));
        const bool enabled =
            count != 0 && (t->CargoMass < 1.0 || t->iCargoKind == static_cast<int32_t>(k)) && orchard;
        AddGoodsRow(menu, Left(), RowY(static_cast<int>(k)), TreeDefs::Defs[k].szName, line, TextMgr.GetText(">MS32a"),
                    !enabled);
    }
    Console.Print("exiting Setup HomeMagazine Sad Menu");
}

void ActOnOrchardStorePage(EMenu& menu, const EMenuItem& item)
{
    strTruck* t = MachineOrClose(menu);
    if (!t || ActOnHeader(menu, *t, item, PAGE_ORCHARD_STORE))
        return;
    const int k = GoodsRowOfButton(item.m_iId, FIRST_ROW_ID, static_cast<int>(TreeKinds()));
    if (k < 0)
        return;
    int32_t& count = TreeDefs::SeedlingStock[k];
    const double x = Room(Capacity(*t), t->CargoMass, static_cast<double>(static_cast<uint32_t>(count)));
    if (x > 0.0) {
        Fill(*t, x, k);
        count -= static_cast<int32_t>(std::lround(x));
    }
    ShowPageNow(menu, PAGE_ORCHARD_STORE);
}

void DrawStoragePage(EMenu& menu)
{
    DrawStationPage(menu, ">MS18", false, nullptr, PANEL);
    if (menu.m_iPage != PAGE_STORAGE)
        return;
    DrawCropIcons(0, STATION_SEED_KINDS, Left(), ICON_X, FIRST_ICON_Y, ROW, ICON_SIZE);
}
