// Page 86 of the tablet: the farm's buildings and upgrades. A scrolled list
// of at most 19 entries, eight shown at a time: the yard buildings, the
// animal houses with two levels each, the weather station, the six bins of
// the current silo and, in the fruit world, the four fruit-processing
// buildings. A purchase takes the money at once and builds its step.
#include "ui/MenuTablet.h"

#include "core/app/App.h"
#include "core/base/NumberText.h"
#include "core/base/TextMgr.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "farm/FBMgr.h"
#include "farm/SiloMgr.h"
#include "multiplayer/Multi.h"
#include "player/Player.h"
#include "render/Renderer.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "world/GameState.h"
#include "ui/UiScale.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// Turns building levels, silo bins and the player's money into a flat list of entries, shows a
// window of it and carries out purchases. BuildTabletBuildings refills the list through
// EMenu::FillBuildingsList and adds the buttons; DrawTabletBuildings then draws boxes, icons and
// text from the same m_BuildingEntries. A click reaches ActOnTabletBuildings, which maps a price
// button back to a list index, hands it to Buy and rebuilds the page. m_dwBuildingsTop, the first
// entry shown, ties building, drawing and clicks together. An entry's index alone decides what it
// is, so the tables and index constants must stay in step.
constexpr int32_t SHOWN = 8;                 // entries on the page at a time
constexpr int32_t ITEM_DOWN = TABLET_TABS;   // ">Dn"
constexpr int32_t ITEM_UP = TABLET_TABS + 1; // ">Up"
// The item numbers follow the order in which BuildTabletBuildings adds its buttons after the tabs:
// the two arrows, then the prices. An item added among them shifts those after it and must be
// matched here.
constexpr int32_t FIRST_PRICE_ITEM = TABLET_TABS + 2;

constexpr float CENTRE_X = 512.0f;           // ScaleX units
constexpr float HALF_WIDTH = 480.0f;         // ScaleY units from here on
constexpr float TOP = 64.0f;
constexpr float WIDTH = 960.0f;
constexpr float HEIGHT = 640.0f;
constexpr float ARROWS_X = 400.0f;           // right of the centre
constexpr float DOWN_Y = 668.8f;
constexpr float UP_Y = 145.6f;
constexpr float PRICES_X = 256.0f;           // right of the centre
constexpr float PRICES_Y = 208.0f;
// The price buttons and the drawn boxes both advance by this, which keeps them side by side. At
// scale 1 the first box starts at 64 + 64 + 18.75 + 15 + 30 = 191.75 and its button stands at 208;
// the second pair is at 251.75 and 268.
constexpr float ROW = 60.0f;
constexpr float ENTRY_MARGIN = 40.0f;
constexpr float ENTRY_HEIGHT = 46.5f;
constexpr float ICON_LEFT = 42.0f, ICON_RIGHT = 85.0f, ICON_TOP = 2.0f, ICON_BOTTOM = 45.0f;
constexpr float FIRST_ENTRY_BELOW = 30.0f;   // below the third heading line
constexpr uint32_t ICON_COLOUR = 0xFFFFFFFFu;

// Must equal the number of YARD rows, now eight: StepOf tests the yard range first, so a ninth row
// would take index 8 away from the station.
constexpr int32_t STATION_ENTRY = 8;
constexpr int32_t FIRST_BIN_ENTRY = 9;
constexpr int32_t STATION_PRICE = 10000;
constexpr float DEALER_SHARE_CUT = 0.25f;    // the station's bonus factor: 1 - this x bonus share

// A building bought in steps through FBMgr: level 0 shows lines[0], level k
// lines[k]; the step to level k costs prices[k - 1]. The four steps whose
// shown and charged prices differ take the charged one.
struct strBuildingStep {
    const char* icon;
    const char* title;
    const char* line1;
    // Indexed by level, so a building needs one text more than it has levels. With a single level
    // the third pointer stays null, and the clamp in FillStep keeps it from being read.
    const char* lines[3];
    const char* priceKey;
    int32_t kind;
    int32_t levels;   // 1, or 2 for the animal houses
    int32_t prices[2];
};

const strBuildingStep YARD[] = {
    {"icon_shed.tga", ">MP119", ">MP119a", {">MP119b", ">MP119c"}, ">MP119d", FB_KIND_SHED, 1, {20000}},
    {"icon_fuel.tga", ">MP120", ">MP120a", {">MP120b", ">MP120c"}, ">MP120d", FB_KIND_GAS_STATION, 1, {30000}},
    {"icon_garage.tga", ">MP121", ">MP121a", {">MP120b", ">MP120c"}, ">MP121d", FB_KIND_CAR_SERVICE, 1, {40000}},
    {"icon_rafinery.tga", ">MP126", ">MP126a", {">MP126b", ">MP126c"}, ">MP126d", FB_KIND_BIOREFINERY, 1, {75000}},
    {"icon_sheep.tga", ">MP122", ">MP122a", {">MP122b", ">MP122c", ">MP122d"}, ">MP122e", FB_KIND_SHEEP_BARN, 2,
     {75000, 100000}},
    {"icon_cow.tga", ">MP123", ">MP123a", {">MP123b", ">MP123c", ">MP123d"}, ">MP123e", FB_KIND_COWSHED, 2,
     {75000, 100000}},
    {"icon_hen.tga", ">MP124", ">MP124a", {">MP124b", ">MP124c", ">MP124d"}, ">MP124e", FB_KIND_HENHOUSE, 2,
     {50000, 80000}},
    {"icon_horse.tga", ">MP125", ">MP125a", {">MP125b", ">MP125c", ">MP125d"}, ">MP125e", FB_KIND_STABLE, 2,
     {80000, 120000}},
};
const strBuildingStep FRUIT[] = {
    {"icon_frozen.tga", ">FC001", ">FC001a", {">MP120b", ">MP120c"}, ">FC001d", FB_KIND_FROZEN_FRUIT, 1, {75000}},
    {"icon_canned.tga", ">FC002", ">FC002a", {">MP120b", ">MP120c"}, ">FC002d", FB_KIND_CANNED_FRUIT, 1, {125000}},
    {"icon_syrup.tga", ">FC003", ">FC003a", {">MP120b", ">MP120c"}, ">FC003d", FB_KIND_SYRUP, 1, {220000}},
    {"icon_jam.tga", ">FC004", ">FC004a", {">MP120b", ">MP120c"}, ">FC004d", FB_KIND_JAM, 1, {260000}},
};
constexpr int32_t YARD_ENTRIES = static_cast<int32_t>(std::size(YARD));
constexpr int32_t FIRST_FRUIT_ENTRY = FIRST_BIN_ENTRY + SILO_BINS;

const char* const BIN_ICONS[SILO_BINS] = {"icon_wheat.tga", "icon_corn.tga", "icon_barley.tga",
                                          "icon_rape.tga",  "icon_pea.tga",  "icon_soy.tga"};

// The centre moves with the X scale while the width follows the Y scale, so the tablet keeps its
// proportions when the two differ. At scale 1 this is 512 - 480 = 32.
float Left() { return CENTRE_X * SX() - HALF_WIDTH * SY(); }

// N is deduced from the array, so text that is too long is cut to fit and still terminated.
// Passing a plain pointer as the target does not compile.
template <size_t N, typename... Args> void Format(char (&out)[N], const char* format, Args... args)
{
    std::snprintf(out, N, format, args...);
}

// The step table of an entry; null for the weather station and the bins.
const strBuildingStep* StepOf(int32_t entry)
{
    if (entry >= 0 && entry < YARD_ENTRIES)
        return &YARD[entry];
    if (entry >= FIRST_FRUIT_ENTRY && entry < FIRST_FRUIT_ENTRY + static_cast<int32_t>(std::size(FRUIT)))
        return &FRUIT[entry - FIRST_FRUIT_ENTRY];
    return nullptr;
}

// The level the next purchase of the building reaches; 0 when none is left.
int32_t NextLevel(const strBuildingStep& step)
{
    // A negative stored level counts as nothing built. For the cowshed, -1 and 0 give 1, 1 gives
    // 2, and 2 gives 0.
    const int32_t level = std::max(g_FBMgr.m_UpgradeLevels[step.kind], 0);
    return level < step.levels ? level + 1 : 0;
}

// The current silo's entry; null while no silo is registered.
strSilo* CurrentSilo()
{
    const uint32_t index = SiloMgr::m_dwCurrentSilo;
    // The first test also covers an empty list: with a count of 0 even index 0 is refused. The
    // second keeps the index inside the array whatever the count says.
    if (index >= SiloMgr::m_dwSilo || index >= static_cast<uint32_t>(MAX_SILO))
        return nullptr;
    return &SiloMgr::m_Silos[index];
}

// The bin's bought upgrade, -1 for none (also without a silo).
int32_t BinLevel(int32_t bin)
{
    const strSilo* silo = CurrentSilo();
    return silo ? silo->iLevel[bin] : -1;
}

void FillStep(BuildingEntry& e, const strBuildingStep& step)
{
    const int32_t level = std::clamp(g_FBMgr.m_UpgradeLevels[step.kind], 0, step.levels);
    Format(e.m_szTitle, "%s", TextMgr.GetText(step.title));
    Format(e.m_szLine1, "%s", TextMgr.GetText(step.line1));
    Format(e.m_szLine2, "%s", TextMgr.GetText(step.lines[level]));
    const int32_t next = NextLevel(step);
    if (next > 0) {
        // Prices are indexed by the level reached, less one: with the sheep barn at level 1, next
        // is 2 and prices[1] gives 100000. Having exactly that much money is enough.
        const int32_t price = step.prices[next - 1];
        Format(e.m_szPrice, "%s (%s %s)", TextMgr.GetText(step.priceKey), FormatThousands(price),
               TextMgr.GetText(">M09"));
        e.m_bCanBuy = g_GameState.Money >= price ? 1 : 0;
    } else {
        Format(e.m_szPrice, "%s", TextMgr.GetText(step.priceKey));
        e.m_bCanBuy = 0;
    }
    Format(e.m_szIconFile, "%s", step.icon);
}

void FillStation(BuildingEntry& e)
{
    const bool owned = g_GameState.WeatherStationOwned != 0;
    Format(e.m_szTitle, "%s", TextMgr.GetText(">FC000"));
    Format(e.m_szLine1, "%s", TextMgr.GetText(">In068"));
    Format(e.m_szLine2, "%s", TextMgr.GetText(owned ? ">MP121c" : ">MP121b"));
    // The amount is written out in the format text, so a change of STATION_PRICE has to be made
    // here too.
    Format(e.m_szPrice, "%s (10 000 %s).", TextMgr.GetText(">MP60"), TextMgr.GetText(">M09"));
    e.m_bCanBuy = g_GameState.Money >= STATION_PRICE && !owned ? 1 : 0;
    Format(e.m_szIconFile, "%s", "icon_meteo.tga");
}

void FillBin(BuildingEntry& e, int32_t bin, const char* goodName)
{
    const strSilo* silo = CurrentSilo();
    const int32_t level = BinLevel(bin);
    Format(e.m_szTitle, "%s: %s.", TextMgr.GetText(">SI19"), goodName);
    // A level of 0 or more proves that there is a silo, as BinLevel gives -1 without one; that is
    // why silo can be read here unchecked. Levels count from 0 but are shown from 1, so level 2
    // reads as 3, and a capacity of 50000 appears as 50.00.
    if (level >= 0)
        Format(e.m_szLine1, "%s: %i %s 4 (%s: %.2f %s).", TextMgr.GetText(">MS10"), level + 1,
               TextMgr.GetText(">MS11"), TextMgr.GetText(">MS06"), static_cast<double>(silo->fCapacity[bin]) * 0.001,
               TextMgr.GetText(">MS05"));
    else
        Format(e.m_szLine1, "%s", TextMgr.GetText(">MS12"));
    e.m_szLine2[0] = 0;
    // The highest level is SILO_UPGRADES - 1. Stopping there keeps next, in the other branch, a
    // valid index into the price table.
    if (level >= SILO_UPGRADES - 1) {
        Format(e.m_szPrice, "%s", TextMgr.GetText(">MS16"));
        e.m_bCanBuy = 0;
    } else {
        // An unbuilt bin at -1 starts with level 0 and the first price; a bin at level 1 goes to
        // level 2 and the third price.
        const int32_t next = level < 0 ? 0 : level + 1;
        const int32_t price = SILO_UPGRADE_PRICE[next];
        Format(e.m_szPrice, "%s (%s %s)", TextMgr.GetText(level < 0 ? ">MS17" : ">MS13"), FormatThousands(price),
               TextMgr.GetText(">M09"));
        // Without a silo there is no bin to build.
        e.m_bCanBuy = silo && g_GameState.Money >= price ? 1 : 0;
    }
    Format(e.m_szIconFile, "%s", BIN_ICONS[bin]);
}

// Prices, texts and the disabled state are copies made when the page is built, so a purchase or a
// scroll shows only after building it anew.
void RebuildPage(EMenu& menu) { ShowPageNow(menu, PAGE_TABLET_BUILDINGS); }

// The list can scroll down by one more entry.
bool CanScrollDown(const EMenu& menu)
{
    // Signed 64-bit arithmetic keeps a list shorter than a page from wrapping round to a huge
    // number. With 15 entries the last top is 7: 6 < 7 allows one more step, 7 < 7 does not.
    return static_cast<int64_t>(menu.m_dwBuildingsTop) < static_cast<int64_t>(menu.m_dwBuildingEntries) - SHOWN;
}

// Sorts the index into the same ranges as FillBuildingsList, so what is bought matches what was
// shown. The next level and its price are worked out again from the present state, not taken from
// the entry. Table buildings and the station are charged first and then set up; a bin is charged
// after Dokup has accepted it.
void Buy(EMenu& menu, int32_t entry)
{
    if (const strBuildingStep* step = StepOf(entry)) {
        const int32_t next = NextLevel(*step);
        if (next <= 0)
            return;
        g_GameState.Money -= step->prices[next - 1];
        g_FBMgr.SetUpgradeLevel(step->kind, next);
    } else if (entry == STATION_ENTRY) {
        // Read before the bonus grows, so the factor rests on the share held before this purchase.
        // A share of 0.2 gives 1 - 0.25 * 0.2 = 0.95.
        const float share = Player.DealerDiscount();
        g_GameState.Money -= STATION_PRICE;
        g_GameState.WeatherStationOwned = 1;
        GrowDealerBonus(static_cast<float>(STATION_PRICE) * menu.PriceLevel, 1.0f - DEALER_SHARE_CUT * share);
        CreateMeteoStation();
    } else if (entry >= FIRST_BIN_ENTRY && entry < FIRST_BIN_ENTRY + SILO_BINS) {
        const int32_t bin = entry - FIRST_BIN_ENTRY;
        const int32_t level = BinLevel(bin);
        const int32_t next = level < 0 ? 0 : level + 1;
        const strSilo* silo = CurrentSilo();
        // Paid only for a bin that was built: Dokup refuses (and logs) a
        // silo or level it cannot build.
        if (next < SILO_UPGRADES && silo && SiloMgr::Dokup(silo->hSilo, bin, next))
            g_GameState.Money -= SILO_UPGRADE_PRICE[next];
    }
}

} // namespace

void EMenu::FillBuildingsList()
{
    m_dwBuildingEntries = 0;
    // MAX_BUILDING_ENTRIES must not exceed FIRST_FRUIT_ENTRY plus the FRUIT rows: StepOf returns
    // null past them, and the index would reach FillBin as a bin number out of range.
    const int32_t entries = g_Settings.FruitWorldStarted ? MAX_BUILDING_ENTRIES : FIRST_FRUIT_ENTRY;
    for (int32_t i = 0; i < entries; ++i) {
        BuildingEntry& e = m_BuildingEntries[i];
        e = BuildingEntry{};
        if (const strBuildingStep* step = StepOf(i))
            FillStep(e, *step);
        else if (i == STATION_ENTRY)
            FillStation(e);
        else
            FillBin(e, i - FIRST_BIN_ENTRY, m_szGoodNames[i - FIRST_BIN_ENTRY]);
        ++m_dwBuildingEntries;
    }
    for (uint32_t i = 0; i < m_dwBuildingEntries; ++i)
        m_BuildingEntries[i].m_Icon = Renderer.GetTexture(m_BuildingEntries[i].m_szIconFile, false);
}

// Compares the wheel's running value with the last one seen: a lower value moves down the list, a
// higher one up. However far the wheel turned between two calls, the list moves by one entry.
void EMenu::ScrollBuildings()
{
    const int32_t wheel = static_cast<int32_t>(Mouse.m_State.wheel);
    m_bListWheelUp = 0;
    m_bListWheelDown = 0;
    if (wheel == m_iListWheel)
        return;
    const bool down = wheel < m_iListWheel;
    // Stored before the test for the end of the list, so a turn made at either end is used up and
    // not tried again on the next call.
    m_iListWheel = wheel;
    (down ? m_bListWheelDown : m_bListWheelUp) = 1;
    if (down ? !CanScrollDown(*this) : m_dwBuildingsTop == 0)
        return;
    m_dwBuildingsTop = down ? m_dwBuildingsTop + 1 : m_dwBuildingsTop - 1;
    m_iRequestedPage = PAGE_TABLET_BUILDINGS;
    BuildPage();
}

void BuildTabletBuildings(EMenu& menu)
{
    ShowMapUnderTablet(menu);
    // Takes the wheel's present value as the starting point, so turns made before the page was
    // built do not scroll it.
    menu.m_iListWheel = static_cast<int32_t>(Mouse.m_State.wheel);
    menu.m_bListWheelUp = 0;
    menu.m_bListWheelDown = 0;
    AddTabletTabs(menu);
    menu.FillBuildingsList();
    const float sy = SY();
    const float arrowsX = CENTRE_X * SX() + ARROWS_X * sy;
    menu.AddItem(MENU_BUTTON, TextMgr.GetText(">Dn"), arrowsX, DOWN_Y * sy, 0.9f, true, 0, false, false, 0.5f, 0, 0);
    menu.AddItem(MENU_BUTTON, TextMgr.GetText(">Up"), arrowsX, UP_Y * sy, 0.9f, true, 0, false, false, 0.5f, 0, 0);
    // In a multiplayer game the host alone can buy here; a guest sees the same list with its price
    // buttons disabled.
    const bool guest = Multi.m_bMultiOn && !Multi.m_bHost;
    for (uint32_t i = 0; i < SHOWN && menu.m_dwBuildingsTop + i < menu.m_dwBuildingEntries; ++i) {
        const BuildingEntry& e = menu.m_BuildingEntries[menu.m_dwBuildingsTop + i];
        menu.AddItem(MENU_BUTTON, e.m_szPrice, CENTRE_X * SX() + PRICES_X * sy,
                     (PRICES_Y + ROW * static_cast<float>(i)) * sy, 1.0f, true, 0, !e.m_bCanBuy || guest, false, 1.4f,
                     PanelColors[3], PanelColors[4]);
    }
}

void ActOnTabletBuildings(EMenu& menu, const EMenuItem& item)
{
    const int32_t id = item.m_iId;
    if (ActOnTabletTab(menu, id, true))
        return;
    if (id == ITEM_DOWN) {
        if (menu.m_dwBuildingsTop == 0)
            return;
        --menu.m_dwBuildingsTop;
    } else if (id == ITEM_UP) {
        if (!CanScrollDown(menu))
            return;
        ++menu.m_dwBuildingsTop;
    } else {
        // With the top at 3, the third price button has k = 2 and means entry 5, the cowshed. The
        // checks below turn away ids before the first price and places past the end of the list.
        const int32_t k = id - FIRST_PRICE_ITEM;
        const int64_t entry = static_cast<int64_t>(menu.m_dwBuildingsTop) + k;
        if (k < 0 || k >= SHOWN || entry >= menu.m_dwBuildingEntries)
            return;
        Buy(menu, static_cast<int32_t>(entry));
    }
    RebuildPage(menu);
}

// Expects rectangle drawing to be open and leaves it open. Text is drawn while it is closed, so
// each EndDraw needs its BeginDraw before the next box.
void DrawTabletBuildings(EMenu& menu)
{
    DrawTabletFrame(menu);
    const float sy = SY();
    const float left = Left(), width = WIDTH * sy, top = TOP * sy, height = HEIGHT * sy;
    const float right = left + width;
    // These bounds end a little inside the frame's right and bottom edges: at scale 1 they run
    // from 32 to 982.4 across and from 64 to 678.4 down.
    menu.m_fTabletLeft = left;
    menu.m_fTabletRight = left + 0.99f * width;
    menu.m_fTabletTop = top;
    menu.m_fTabletBottom = top + 0.96f * height;

    ERect::EndDraw();
    float y = top + 0.1f * height;
    const float headingX = left + 0.155f * width;
    DrawTabletText(TextMgr.GetText(">MP116"), headingX, y, 14.0f);
    y += 18.75f * sy;
    DrawTabletText(TextMgr.GetText(">MP117"), headingX, y, 11.0f);
    y += 15.0f * sy;
    DrawTabletText(TextMgr.GetText(">MP118"), headingX, y, 11.0f);
    y += FIRST_ENTRY_BELOW * sy;
    ERect::BeginDraw();

    const float x = left + 0.105f * width;
    // A reference to the panel's own box, not a copy. In each row DrawBox has to come first, as
    // the icon then moves and recolours the same rectangle.
    ERect& icon = Panel.m_Box;
    for (uint32_t i = 0; i < SHOWN && menu.m_dwBuildingsTop + i < menu.m_dwBuildingEntries; ++i) {
        const BuildingEntry& e = menu.m_BuildingEntries[menu.m_dwBuildingsTop + i];
        Panel.DrawBox(left + ENTRY_MARGIN * sy, y, right - ENTRY_MARGIN * sy, y + ENTRY_HEIGHT * sy, PanelColors[3]);
        // The box's rectangle again, white, with the entry's icon bound.
        const TextureSlot white = icon.m_Texture;
        icon.SetRect(left + ICON_LEFT * sy, y + ICON_TOP * sy, left + ICON_RIGHT * sy, y + ICON_BOTTOM * sy);
        icon.SetColor(ICON_COLOUR);
        // An entry whose icon did not load keeps the box's own texture and gets a plain square.
        if (e.m_Icon)
            icon.m_Texture = e.m_Icon;
        icon.Draw(true);
        // Gives the box its texture back; otherwise the next row's background would be drawn with
        // this icon.
        icon.m_Texture = white;
        ERect::EndDraw();
        DrawTabletText(e.m_szTitle, x, y, 12.0f);
        DrawTabletText(e.m_szLine1, x, y + 15.0f * sy, 11.0f);
        DrawTabletText(e.m_szLine2, x, y + 30.0f * sy, 11.0f);
        ERect::BeginDraw();
        y += ROW * sy;
    }
}
