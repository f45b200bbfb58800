// The machine store (page 50) over fixture descriptions read from a vehicle
// script and box meshes in the physics world: the nine categories and the
// entry rules, the rows' lines, the discounted price and the dealer bonus,
// the delivery markers and their notes, the delivery places, and what a
// purchase changes (or, when no vehicle can be built, leaves alone).
#include "core/base/TextMgr.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "environment/Env.h"
#include "farm/Stations.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "player/Player.h"
#include "tests/physics/world/PhysicsTestSupport.h"
#include "tests/ui/StationDrawing.h"
#include "tests/ui/TabletPage.h"
#include "ui/MachineStoreList.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "ui/StationPages.h"
#include "world/GameState.h"
#include "world/QuestSystem.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using physicstest::ExpectNear3;
using testsupport::Logged;

// Expected lines are put together from the text table itself, so they compare equal whatever
// wording the table holds for a key.
std::string T(const char* key) { return TextMgr.GetText(key); }

// Read in this order; the comments give the category each one belongs to.
const char* const kScript =
    "Vehicle Tractor A\nprefab models\\ms_tractor_a.x\ntag T-1\nicon ms_tractor.tga\ntraktor\n1st_season\n"
    "Price 100000\nBHP 95.7\nTank 120.9\nCVT 1\n"                                         // 1
    "Vehicle Tractor B\nprefab models\\ms_tractor_b.x\ntag T-2\ntraktor\nPrice 20000\nCVT 0\n"   // 1
    "Vehicle Tractor C\nprefab models\\ms_tractor_c.x\ntag T-3\ntraktor\nPrice 999999\n"       // 1
    "Vehicle Tractor Million\nprefab models\\ms_million.x\ntraktor\nPrice 1000000\n"         // never
    "Vehicle Old Car\nprefab models\\ms_oldcar.x\ntraktor\nold_car\nPrice 3000\n"             // 256
    "Vehicle Truck\nprefab models\\ms_truck.x\ntraktor\ntruck_only\nPrice 40000\n"            // 256, fruit world
    "Vehicle Traffic Car\nprefab models\\ms_traffic.x\ntraffic\nPrice 100\n"                  // never
    "Vehicle Header One\nprefab models\\ms_header1.x\nheder\nkombajn_id 1\nPrice 15000\n"     // 2
    "Vehicle Combine A\nprefab models\\ms_combine_a.x\ntag C-1\nkombajn\nkombajn_id 1\n"
    "grain_capacity 5000\nBHP 200\nTank 300\nPrice 60000\n"                                   // 2
    "Vehicle Combine B\nprefab models\\ms_combine_b.x\nkombajn\nkombajn_id 1\nPrice 70000\n"  // 2
    "Vehicle Header Two\nprefab models\\ms_header2.x\nheder\nkombajn_id 2\nPrice 15000\n"     // no combine
    "Vehicle Bale Trailer\nprefab models\\ms_bales.x\nprzyczepa\nbale\nPrice 5000\n"          // 4, second
    "Vehicle Grain Trailer\nprefab models\\ms_grain.x\nprzyczepa\ngrain\ngrain_capacity 8000.7\nPrice 9000\n"
    "Vehicle Cultivator\nprefab models\\ms_cultivator.x\nprzyczepa\nkultywator\nPrice 5500\n" // 8, second
    "Vehicle Plough\nprefab models\\ms_plough.x\nprzyczepa\nplug\nPrice 4000\n"               // 8
    "Vehicle Planter\nprefab models\\ms_planter.x\nprzyczepa\nsadzarka\nPrice 7000\n"         // 16, second
    "Vehicle Seeder\nprefab models\\ms_seeder.x\ntag S-3\nprzyczepa\nsiewnik\nsuitable_for 0 3\n"
    "grain_capacity 2500\nPrice 8000\n"
    "Vehicle Seeder Bare\nprefab models\\ms_seeder_bare.x\nprzyczepa\nsiewnik\nPrice 8000\n"  // 16
    "Vehicle Sprayer\nprefab models\\ms_sprayer.x\nprzyczepa\nsprayer\ngrain_capacity 3000\nPrice 6000\n"  // 32
    "Vehicle Spreader\nprefab models\\ms_spreader.x\nprzyczepa\nnawoz\ngrain_capacity 2000\nPrice 6000\n"  // 32
    "Vehicle Sprayer Tractor\nprefab models\\ms_sprayer_tractor.x\ntraktor\nsprayer\nPrice 50000\n"       // 32
    "Vehicle Potato Harvester\nprefab models\\ms_potatoes.x\nprzyczepa\npotatoes_harvester\nPrice 30000\n"
    "Vehicle Orchard Planter\nprefab models\\ms_orchard_planter.x\nprzyczepa\nsiewnik\norchard\nPrice 9000\n"
    "Vehicle Orchard Tractor\nprefab models\\ms_orchard_tractor.x\ntraktor\norchard\nPrice 30000\n"       // 128
    "Vehicle Wrapper\nprefab models\\ms_wrapper.x\nprzyczepa\nbale_wrapper\nPrice 12000\n"                 // 256
    "Vehicle Ghost\nprefab models\\ms_missing.x\ntraktor\nPrice 1000\n";                 // 1, no mesh

// Meshes that SetUp registers as boxes. A machine whose mesh is absent, such as Ghost, can still
// be listed, but a purchase of it builds nothing. A test that buys or parks a further machine
// therefore needs its mesh added here.
const char* const kMeshes[] = {"models\\ms_tractor_a.x", "models\\ms_tractor_b.x", "models\\ms_tractor_c.x",
                               "models\\ms_header1.x",   "models\\ms_combine_a.x", "models\\ms_combine_b.x",
                               "models\\ms_grain.x",     "models\\ms_sprayer.x",   "models\\ms_spreader.x",
                               "models\\ms_marker.x",    "models\\ms_seeder.x"};

// The store looks its markers up by name: SetUp writes these three into CStations and AddMarker
// gives them to objects, so both sides must stay the same. A name without an object gives the
// marker state -1.
constexpr char kCar[] = "shop_car01_out_car";
constexpr char kHeader[] = "shop_car01_out_heder";
constexpr char kTrailer[] = "shop_car01_out_trailer";

// Item ids on the page: the nine category buttons take 4 to 12, then each shown row takes four ids
// from 13 on, the buy button being the last of them. Row 2 thus starts at 21 and its button is 24.
// Ids 0 and 1 scroll the list down and up.
constexpr int32_t ITEM_FIRST_CATEGORY = 4, ITEM_FIRST_ROW = 13;

// Holds the page's fixture and the helpers that work it by clicks, as a player would. The menu,
// the game state, the player's bonus and the year are globals, so what a test changes there must
// be put back in TearDown or it reaches the next test.
class MachineStore : public physicstest::PhysicsWorld {
protected:
    void SetUp() override
    {
        // The base is set up first, and the globals are copied before anything below overwrites
        // them.
        PhysicsWorld::SetUp();
        m_GameState = g_GameState;
        m_Bonus = Player.m_fStatistics[SKILL_DEALER];
        m_Year = Env.m_dwYear;
        Menu.Off();
        Engine.m_bWorldLoaded = 0;
        // Every machine and marker gets the same box, 2 wide, 1.5 high and 3 long with its base at
        // y 0, so differences between delivery heights don't come from the meshes.
        for (const char* mesh : kMeshes)
            meshes().SetBox(mesh, {{-1.0f, 0.0f, -1.5f}, {1.0f, 1.5f, 1.5f}});
        LoadFixtureVehicles("store.txt", kScript);
        Menu.CacheTexts();
        // Free play lifts the first-season rule that would hide most machines in year 0, and a
        // million pays for any listed machine, the dearest being 999999. Tests of these rules set
        // their own values.
        g_GameState.FreePlayFlag = 1;
        g_GameState.Money = 1000000;
        Env.m_dwYear = 0;
        Player.m_fStatistics[SKILL_DEALER] = 0.0f;
        g_QuestSystem.pCurrent = nullptr;
        // With no pending quest names a bought machine gets its usual name; PendingNamesAndTanks
        // fills these in itself.
        g_QuestSystem.szBoughtCombineName[0] = 0;
        g_QuestSystem.szBoughtTractorName[0] = 0;
        Panel.m_bWorkNotice = 0;
        Panel.m_dwWorkNotice = 0;
        // Written anew for each test, since one of them replaces the car marker's name.
        std::snprintf(CStations::m_szOutCar, sizeof(CStations::m_szOutCar), "%s", kCar);
        std::snprintf(CStations::m_szOutHeder, sizeof(CStations::m_szOutHeder), "%s", kHeader);
        std::snprintf(CStations::m_szOutTrailer, sizeof(CStations::m_szOutTrailer), "%s", kTrailer);
    }
    void TearDown() override
    {
        // The menu is closed while the world it was opened over still exists; the base takes that
        // down further below.
        Menu.Off();
        Engine.m_bQuit = 0;
        g_GameState = m_GameState;
        Player.m_fStatistics[SKILL_DEALER] = m_Bonus;
        Env.m_dwYear = m_Year;
        g_QuestSystem.szBoughtCombineName[0] = 0;
        g_QuestSystem.szBoughtTractorName[0] = 0;
        Panel.m_bWorkNotice = 0;
        PhysicsWorld::TearDown();
        // Only the count is cleared: the descriptions stay in the array, but nothing beyond the
        // count belongs to the list.
        Physics.m_dwVehicleDsc = 0;
    }

    // A marker object of the name at the point, its forward axis turned to +x.
    static HOBJECT AddMarker(const char* name, vm::Float3 at)
    {
        HOBJECT marker = Add("models\\ms_marker.x", at, 1);
        // Without its mesh there is no object to name, and the caller gets null.
        if (!marker)
            return nullptr;
        std::snprintf(marker->szName, sizeof(marker->szName), "%s", name);
        // The direction is part of what the store takes from a marker: MarkersAndNotes reads it
        // back, and DeliveryPlaces expects a bought machine to face the same way.
        marker->Orientation.vForward = vm::Float3{1.0f, 0.0f, 0.0f};
        return marker;
    }
    // The three markers off the ground (no ground is probed under them).
    static void AddMarkersInTheAir()
    {
        // The markers are 20 apart, so a machine within 8 of one is at least 12 from the next and
        // can take only one of them.
        AddMarker(kCar, {100.0f, 5.0f, 0.0f});
        AddMarker(kHeader, {120.0f, 5.0f, 0.0f});
        AddMarker(kTrailer, {140.0f, 5.0f, 0.0f});
    }

    // Brings up the list of category button k, from 0 to 8. An open page is switched by a click;
    // it isn't opened again, so a test that changes markers, money or rules calls Menu.Off first.
    // The assertion leaves only this helper, and the calling test goes on after a failure.
    static void OpenCategory(int32_t k)
    {
        if (Menu.m_bOn) {
            ClickMenuItem(ITEM_FIRST_CATEGORY + k);
        } else {
            // A newly opened page starts on the first category, so button 0 needs no click here.
            Menu.On(PAGE_MACHINE_STORE);
            if (k != 0)
                ClickMenuItem(ITEM_FIRST_CATEGORY + k);
        }
        ASSERT_EQ(Menu.m_iPage, PAGE_MACHINE_STORE);
    }
    // The names of the store's list.
    static std::vector<std::string> Listed()
    {
        // Reads the whole list up to m_dwStoreCount, not just the five rows that fit on the page.
        std::vector<std::string> names;
        for (uint32_t i = 0; i < Menu.m_dwStoreCount; ++i)
            names.push_back(Menu.m_StoreEntries[i].pDsc->name);
        return names;
    }
    // The shown row of the machine (-1 when not shown).
    static int32_t RowOf(const char* name)
    {
        // Looks through the first label of each of the five rows for the name as a part of its
        // text, so the first match wins: "Seeder" would also be found in the row of "Seeder Bare".
        // A machine scrolled out of view counts as not shown.
        for (int32_t n = 0; n < 5; ++n) {
            const EMenuItem* line = Menu.FindItem(ITEM_FIRST_ROW + 4 * n);
            if (line && line->m_iType == MENU_LABEL && std::strstr(line->m_szText, name))
                return n;
        }
        return -1;
    }
    static const EMenuItem* BuyButton(const char* name)
    {
        // The button is the row's fourth item. The result is null for a machine that isn't shown,
        // so callers that read it directly must first open the right category.
        const int32_t row = RowOf(name);
        return row < 0 ? nullptr : Menu.FindItem(ITEM_FIRST_ROW + 4 * row + 3);
    }
    static void Buy(const char* name)
    {
        // Checks that the button can be pressed before clicking it; otherwise a blocked purchase
        // would look like one that failed. A failed check ends Buy alone, not the test.
        const EMenuItem* button = BuyButton(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_FALSE(button->m_bDisabled) << name;
        ClickMenuItem(button->m_iId);
    }
    static bool Shows(const std::string& text)
    {
        // Walks the page's linked items and compares whole texts, so a note must match exactly and
        // not just be contained in a longer line.
        for (EMenuItem* item = Menu.m_pItems; item; item = item->m_pNext)
            if (text == item->m_szText)
                return true;
        return false;
    }
    static HOBJECT Named(const char* name) { return Engine.FindObjectByName(name, false, false); }

    // Copies of the globals from before the test, written back by TearDown.
    strGameState m_GameState;
    float m_Bonus = 0.0f;
    uint32_t m_Year = 0;
};

TEST_F(MachineStore, CategoriesListTheirPassesInOrder)
{
    // Without the fruit world the truck_only machine would be missing from the last category.
    g_Settings.FruitWorldStarted = 1;
    // The order within a category comes from its passes, not from the script: Plough precedes
    // Cultivator though it is read later. Header One follows Combine A, the first combine with its
    // kombajn_id 1, and isn't repeated after Combine B. Header Two, with id 2, has no combine and
    // is left out.
    const std::vector<std::vector<std::string>> expected = {
        {"Tractor A", "Tractor B", "Tractor C", "Ghost"},
        {"Combine A", "Header One", "Combine B"},
        {"Grain Trailer", "Bale Trailer"},
        {"Plough", "Cultivator"},
        {"Seeder", "Seeder Bare", "Planter"},
        {"Spreader", "Sprayer", "Sprayer Tractor"},
        {"Potato Harvester"},
        {"Orchard Planter", "Orchard Tractor"},
        {"Old Car", "Truck", "Wrapper"},
    };
    for (int32_t k = 0; k < 9; ++k) {
        OpenCategory(k);
        EXPECT_EQ(Listed(), expected[static_cast<size_t>(k)]) << "category button " << k;
        EXPECT_EQ(Menu.m_dwStoreFirst, 0u);
    }
    // Any other value lists the rest, as 256 does.
    EXPECT_EQ(StoreCategoryOffers(3, Physics.m_VehicleDsc, Physics.m_dwVehicleDsc).size(), 3u);
}

TEST_F(MachineStore, EntryRules)
{
    // Each row sets the three inputs of the rules. In a career's year 0 only a 1st_season machine
    // is offered; a later year or free play lifts that, while truck_only depends on the fruit
    // world alone.
    const struct {
        const char* what;
        uint8_t freePlay;
        uint32_t year;
        uint8_t fruitWorld;
        int32_t k;
        std::vector<std::string> listed;
    } cases[] = {
        {"a career's first year: first-season machines only", 0, 0, 0, 0, {"Tractor A"}},
        {"a career's second year", 0, 1, 0, 0, {"Tractor A", "Tractor B", "Tractor C", "Ghost"}},
        {"free play in year 0", 1, 0, 0, 0, {"Tractor A", "Tractor B", "Tractor C", "Ghost"}},
        {"truck only without the fruit world", 1, 0, 0, 8, {"Old Car", "Wrapper"}},
        {"truck only with the fruit world", 1, 0, 1, 8, {"Old Car", "Truck", "Wrapper"}},
    };
    for (const auto& c : cases) {
        g_GameState.FreePlayFlag = c.freePlay;
        Env.m_dwYear = c.year;
        g_Settings.FruitWorldStarted = c.fruitWorld;
        // The page is closed so that the list is built again under this row's rules.
        Menu.Off();
        OpenCategory(c.k);
        EXPECT_EQ(Listed(), c.listed) << c.what;
    }
}

TEST_F(MachineStore, ListHolds194)
{
    // The list is built directly here, with no page open, so the category has to be set by hand.
    Menu.m_iStoreCategory = STORE_OTHER;
    Physics.m_dwVehicleDsc = 0;
    for (uint32_t i = 0; i < MAX_VEHICLE_DSCS; ++i) {
        strVehicleDsc& d = Physics.m_VehicleDsc[i];
        // Resets the entry so that no flag of the script's machines remains; a plain crate with a
        // price then falls into the "other" category.
        d = strVehicleDsc{};
        std::snprintf(d.name, sizeof(d.name), "crate %u", i);
        d.Price = 10.0f;
    }
    // The count is raised only after all entries are filled, as the list is built from exactly
    // that many.
    Physics.m_dwVehicleDsc = MAX_VEHICLE_DSCS;
    Menu.CarMenuTworzListe();
    EXPECT_EQ(Menu.m_dwStoreCount, 194u);
    // Neither a blank description nor a priced one gets into a full list: the count stays at 194
    // and nothing is written past the end.
    strVehicleDsc extra{};
    Menu.AddCarMenuEntry(&extra);
    EXPECT_EQ(Menu.m_dwStoreCount, 194u);
    Menu.AddCarMenuEntry(&Physics.m_VehicleDsc[0]);
    EXPECT_EQ(Menu.m_dwStoreCount, 194u);
    // The list scrolls to its last five rows and no further.
    AddMarkersInTheAir();
    Menu.On(PAGE_MACHINE_STORE);
    ClickMenuItem(ITEM_FIRST_CATEGORY + 8);
    // More clicks than there are steps, so the last ones run into the lower limit. With 194
    // entries and five rows shown, the last possible first row is 194 - 5 = 189.
    for (int i = 0; i < 200; ++i)
        ClickMenuItem(0);
    EXPECT_EQ(Menu.m_dwStoreFirst, 189u);
    ClickMenuItem(1);
    EXPECT_EQ(Menu.m_dwStoreFirst, 188u);
    // The wheel: down a step is a row further, up a row back.
    Mouse.m_State.wheel = static_cast<double>(Menu.m_iListWheel - 1);
    // The wheel is a running position compared with m_iListWheel, so the test sets it one below or
    // above that value to make a single step.
    Menu.ScrollMachineStore();
    EXPECT_EQ(Menu.m_dwStoreFirst, 189u);
    Mouse.m_State.wheel = static_cast<double>(Menu.m_iListWheel + 1);
    Menu.ScrollMachineStore();
    EXPECT_EQ(Menu.m_dwStoreFirst, 188u);
    // The mouse state is shared with other tests, so the wheel goes back to zero.
    Mouse.m_State.wheel = 0.0;
}

TEST_F(MachineStore, FewerThanFiveRowsDoNotScroll)
{
    // Category 1 holds three machines. The last first row would be 3 - 5 = -2, and since
    // m_dwStoreFirst is unsigned the limit has to stop at 0 instead of wrapping to a huge index.
    AddMarkersInTheAir();
    OpenCategory(1);
    ClickMenuItem(0);
    EXPECT_EQ(Menu.m_dwStoreFirst, 0u);
    Mouse.m_State.wheel = static_cast<double>(Menu.m_iListWheel - 1);
    Menu.ScrollMachineStore();
    EXPECT_EQ(Menu.m_dwStoreFirst, 0u);
    Mouse.m_State.wheel = 0.0;
}

TEST_F(MachineStore, RowLines)
{
    AddMarkersInTheAir();
    OpenCategory(0);
    // This refers to a slot of the menu's list, not to a copy: opening another category refills
    // the slot, so everything about Tractor A is checked before that.
    const strCarMenuEntry& a = Menu.m_StoreEntries[0];
    EXPECT_EQ(std::string(a.m_szLine1), "T-1 Tractor A. " + T(">MS57") + ": 100000. ");
    // Figures are cut to whole numbers, not rounded: 95.7 BHP shows as 95 and a tank of 120.9 as
    // 120.
    EXPECT_EQ(std::string(a.m_szLine2),
              T(">MS67") + " 95, " + T(">MS68") + ": 120, " + T(">MS69") + ": " + T(">MS71") + ".");
    EXPECT_STREQ(a.m_szLine3, "");
    // The gearbox has three texts: CVT 1 gives ">MS71", CVT 0 gives ">MS70", and a script without
    // a CVT line, as for Tractor C, gives ">MS72".
    EXPECT_NE(std::string(Menu.m_StoreEntries[1].m_szLine2).find(T(">MS70")), std::string::npos);
    EXPECT_NE(std::string(Menu.m_StoreEntries[2].m_szLine2).find(T(">MS72")), std::string::npos);
    // The rows show the lines in order beside the buy button.
    EXPECT_EQ(std::string(TabletItem(ITEM_FIRST_ROW).m_szText), a.m_szLine1);
    EXPECT_EQ(std::string(TabletItem(ITEM_FIRST_ROW + 1).m_szText), a.m_szLine2);
    EXPECT_EQ(std::string(TabletItem(ITEM_FIRST_ROW + 3).m_szText), T(">MS40"));

    OpenCategory(1);
    // A combine puts its grain capacity before the engine figures; having no CVT line, it ends in
    // ">MS72".
    EXPECT_EQ(std::string(Menu.m_StoreEntries[0].m_szLine2), T(">MS66") + " 5000. " + T(">MS67") + " 200, " +
                                                                 T(">MS68") + ": 300, " + T(">MS69") + ": " +
                                                                 T(">MS72") + ".");
    OpenCategory(2);
    // A trailer has a capacity but no engine part, and 8000.7 is cut to 8000.
    EXPECT_EQ(std::string(Menu.m_StoreEntries[0].m_szLine2), T(">MS66") + " 8000.");
    OpenCategory(4);
    // A seeder's capacity, its crops 0 and 3 in crop order; one without crops has no third line.
    EXPECT_EQ(std::string(Menu.m_StoreEntries[0].m_szLine2), T(">MS66") + " 2500.");
    // Crop 0 is named by ">GR01" and crop 3 by ">GR31", joined by a comma and set in brackets.
    EXPECT_EQ(std::string(Menu.m_StoreEntries[0].m_szLine3), "(" + T(">GR01") + ", " + T(">GR31") + ")");
    EXPECT_STREQ(Menu.m_StoreEntries[1].m_szLine3, "");
}

TEST_F(MachineStore, DiscountAndDealerBonus)
{
    AddMarkersInTheAir();
    // The price falls by a tenth of the bonus in per cent: at 50 that is 5 per cent, so 100000
    // becomes 95000. The discount stops at 10 per cent, so 120 pays 90000 as 100 does. A purchase
    // adds less the higher the bonus is, 2 at 0 and 1 at 50, and leaves it at 100 at most. The
    // notice comes only when the bonus has grown.
    const struct {
        float bonus;
        const char* shown;
        int32_t charged;
        float after;
        bool notice;
    } cases[] = {
        {0.0f, "100000", 100000, 2.0f, true},
        {50.0f, "95000", 95000, 51.0f, true},
        {100.0f, "90000", 90000, 100.0f, false},
        {120.0f, "90000", 90000, 100.0f, false},
    };
    for (const auto& c : cases) {
        Player.m_fStatistics[SKILL_DEALER] = c.bonus;
        Panel.m_bWorkNotice = 0;
        Panel.m_dwWorkNotice = 0;
        g_GameState.Money = 1000000;
        // The tractor bought in the previous round stands at the car marker and would block the
        // next purchase. All objects go, the truck list is rebuilt without them, and the markers,
        // deleted as well, are added again.
        Engine.DeleteAllObjects();
        Physics.m_fTruckListTimer = 0.0f;
        Physics.RebuildTruckList();
        AddMarkersInTheAir();
        Menu.Off();
        OpenCategory(0);
        // The price is looked for with its colon and full stop, so that its digits can't match as
        // part of a longer number.
        EXPECT_NE(std::string(Menu.m_StoreEntries[0].m_szLine1).find(std::string(": ") + c.shown + ". "),
                  std::string::npos)
            << c.bonus;
        Buy("Tractor A");
        EXPECT_EQ(g_GameState.Money, 1000000 - c.charged) << c.bonus;
        EXPECT_NEAR(Player.m_fStatistics[SKILL_DEALER], c.after, 1e-3f) << c.bonus;
        EXPECT_EQ(Panel.m_bWorkNotice != 0, c.notice) << c.bonus;
        if (c.notice) {
            EXPECT_EQ(Panel.m_dwWorkNotice, 9u);
        }
    }
}

TEST_F(MachineStore, BuyButtonNeedsTheMoney)
{
    AddMarkersInTheAir();
    Player.m_fStatistics[SKILL_DEALER] = 50.0f;
    // At a bonus of 50 Tractor A costs 95000. One less blocks its button and exactly 95000 frees
    // it, so the button goes by the discounted price, not the listed 100000. Tractor B, at 19000,
    // can be bought either way.
    g_GameState.Money = 94999;
    OpenCategory(0);
    EXPECT_TRUE(BuyButton("Tractor A")->m_bDisabled);
    EXPECT_FALSE(BuyButton("Tractor B")->m_bDisabled);
    // The buttons are set when the page is built, so it is opened again after the money changes.
    Menu.Off();
    g_GameState.Money = 95000;
    OpenCategory(0);
    EXPECT_FALSE(BuyButton("Tractor A")->m_bDisabled);
}

TEST_F(MachineStore, MarkersAndNotes)
{
    AddGround();
    AddMarker(kCar, {0.0f, 0.5f, 0.0f});
    AddMarker(kHeader, {20.0f, 0.5f, 0.0f});
    AddMarker(kTrailer, {-20.0f, 0.5f, 20.0f});
    // A single vehicle serves all cases and is moved from place to place; at its starting point it
    // is over 8 from each marker.
    HOBJECT parked = FixtureVehicle("Tractor B", {30.0f, 0.0f, 30.0f});
    ASSERT_NE(parked, nullptr);
    // The page shows this note with a capital first letter. The cast to unsigned char is needed
    // because toupper is undefined for negative values, which letters beyond ASCII can have as a
    // plain char.
    const std::string freeNote = [] {
        std::string text = T(">MS75");
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        return text;
    }();
    // State 1 means taken and 0 free, with the limit strictly below 8: a vehicle at 7.9 blocks the
    // marker and one at 8.0 doesn't. One taken marker adds ">MS77" but leaves the first note as it
    // is.
    const struct {
        const char* what;
        vm::Float3 at;
        int32_t car, header, trailer;
        bool tractorBlocked, headerBlocked, trailerBlocked;
        const std::string& note;
        bool taken;
    } cases[] = {
        {"far away", {30.0f, 0.0f, 30.0f}, 0, 0, 0, false, false, false, freeNote, false},
        {"7.9 from the car marker's ground point", {7.9f, 0.0f, 0.0f}, 1, 0, 0, true, false, false, freeNote, true},
        {"8.0 from it", {8.0f, 0.0f, 0.0f}, 0, 0, 0, false, false, false, freeNote, false},
        {"7.9 from the header marker", {20.0f, 0.5f, 7.9f}, 0, 1, 0, false, true, false, freeNote, true},
        {"7.9 from the trailer marker", {-20.0f, 0.5f, 12.1f}, 0, 0, 1, false, false, true, freeNote, true},
    };
    for (const auto& c : cases) {
        parked->vPosition = c.at;
        Menu.Off();
        OpenCategory(0);
        EXPECT_EQ(Menu.m_CarMarker.m_iState, c.car) << c.what;
        EXPECT_EQ(Menu.m_HeaderMarker.m_iState, c.header) << c.what;
        EXPECT_EQ(Menu.m_TrailerMarker.m_iState, c.trailer) << c.what;
        EXPECT_EQ(BuyButton("Tractor B")->m_bDisabled != 0, c.tractorBlocked) << c.what;
        EXPECT_TRUE(Shows(c.note)) << c.what;
        EXPECT_EQ(Shows(T(">MS77")), c.taken) << c.what;
        OpenCategory(1);
        EXPECT_EQ(BuyButton("Header One")->m_bDisabled != 0, c.headerBlocked) << c.what;
        // A combine is delivered to the car marker, so it is blocked together with the tractors
        // and not with the headers of its own category.
        EXPECT_EQ(BuyButton("Combine A")->m_bDisabled != 0, c.tractorBlocked) << c.what;
        OpenCategory(2);
        EXPECT_EQ(BuyButton("Grain Trailer")->m_bDisabled != 0, c.trailerBlocked) << c.what;
    }
    // The car marker's position is the ground under it, the others' their own.
    ExpectNear3(Menu.m_CarMarker.m_vPosition, {0.0f, 0.0f, 0.0f}, "car marker");
    // The height of 0.5 is kept here, while the car marker above, placed at the same height, came
    // down to 0.
    ExpectNear3(Menu.m_HeaderMarker.m_vPosition, {20.0f, 0.5f, 0.0f}, "header marker");
    ExpectNear3(Menu.m_CarMarker.m_vDirection, {1.0f, 0.0f, 0.0f}, "car marker direction");
}

TEST_F(MachineStore, BothCarAndTrailerTakenAndAMissingMarker)
{
    // The header marker is left out on purpose, to give the state -1 beside two taken ones.
    AddMarker(kCar, {100.0f, 5.0f, 0.0f});
    AddMarker(kTrailer, {140.0f, 5.0f, 0.0f});
    HOBJECT a = FixtureVehicle("Tractor B", {101.0f, 5.0f, 0.0f});
    HOBJECT b = FixtureVehicle("Tractor C", {141.0f, 5.0f, 0.0f});
    ASSERT_TRUE(a && b);
    // The positions are written again after creation, so that each vehicle is exactly 1 from its
    // marker.
    a->vPosition = {101.0f, 5.0f, 0.0f};
    b->vPosition = {141.0f, 5.0f, 0.0f};
    OpenCategory(1);
    EXPECT_EQ(Menu.m_CarMarker.m_iState, 1);
    EXPECT_EQ(Menu.m_TrailerMarker.m_iState, 1);
    EXPECT_EQ(Menu.m_HeaderMarker.m_iState, -1);
    EXPECT_TRUE(Logged(std::string("NIE Znaleziono machine store heder marker: \"") + kHeader + "\""));
    // With both the car and the trailer marker taken, the first note changes to ">MS76".
    EXPECT_TRUE(Shows(T(">MS76")));
    EXPECT_TRUE(Shows(T(">MS77")));
    // A missing marker blocks its machines just as a taken one does.
    EXPECT_TRUE(BuyButton("Header One")->m_bDisabled);

    // Only the header marker missing: the note of free markers, no ">MS77".
    Menu.Off();
    // Both vehicles are now at least 60 from either marker, which leaves the missing header marker
    // as the only thing that blocks.
    a->vPosition = {200.0f, 5.0f, 0.0f};
    b->vPosition = {200.0f, 5.0f, 10.0f};
    OpenCategory(1);
    EXPECT_FALSE(Shows(T(">MS77")));
    EXPECT_TRUE(BuyButton("Header One")->m_bDisabled);
    EXPECT_FALSE(BuyButton("Combine A")->m_bDisabled);

    // The car marker missing: its line, and ">MS77".
    Menu.Off();
    // No object has this name. It is changed while the menu is closed, since the markers are
    // looked up when the page opens.
    std::snprintf(CStations::m_szOutCar, sizeof(CStations::m_szOutCar), "%s", "shop_car02_out_car");
    OpenCategory(0);
    EXPECT_EQ(Menu.m_CarMarker.m_iState, -1);
    EXPECT_TRUE(Logged("NIE Znaleziono machine store Car marker: \"shop_car02_out_car\""));
    EXPECT_TRUE(Shows(T(">MS77")));
    EXPECT_TRUE(BuyButton("Tractor B")->m_bDisabled);
}

TEST_F(MachineStore, DeliveryPlaces)
{
    AddGround();
    // In the air nothing is probed: the marker raised by the machine's height.
    AddMarkersInTheAir();
    // On the ground: probed again, raised by 0.4 (a header by 0.6).
    struct strPlace {
        const char* what;
        int32_t k;      // the category button
        const char* name;
        vm::Float3 place;
    };
    // From the marker's height of 5 a tractor is raised by 0.1, a header by 1.2 and a trailer by
    // 0.5, although all have the same box mesh.
    const strPlace air[] = {
        {"tractor at the car marker", 0, "Tractor B", {100.0f, 5.1f, 0.0f}},
        {"header at the header marker", 1, "Header One", {120.0f, 6.2f, 0.0f}},
        {"trailer at the trailer marker", 2, "Grain Trailer", {140.0f, 5.5f, 0.0f}},
    };
    for (const auto& c : air) {
        OpenCategory(c.k);
        // Counted after the page is open, so that the purchase alone must account for the one
        // added object.
        const uint32_t objects = Engine.m_TotalObjects;
        Buy(c.name);
        ASSERT_EQ(Engine.m_TotalObjects, objects + 1) << c.what;
        // A new vehicle is appended to the truck list, so the last entry is the one just bought.
        HOBJECT bought = Physics.m_hTrucks[Physics.m_dwTrucks - 1];
        ASSERT_NE(bought, nullptr);
        ExpectNear3(bought->vPosition, c.place, c.what);
        ExpectNear3(bought->Orientation.vForward, {1.0f, 0.0f, 0.0f}, c.what);
        EXPECT_EQ(bought->hTruck->bOwned, 1) << c.what;
        // Removed at once, so that it doesn't stay on the marker and block a later delivery.
        Engine.DeleteObject(bought);
    }
    // The old markers must go before new ones take their names, or the lookup by name could still
    // find them in the air.
    Engine.DeleteObject(Named(kCar));
    Engine.DeleteObject(Named(kHeader));
    Engine.DeleteObject(Named(kTrailer));
    AddMarker(kCar, {0.0f, 0.5f, 0.0f});
    AddMarker(kHeader, {-20.0f, 3.0f, 0.0f});
    AddMarker(kTrailer, {20.0f, 3.0f, 0.0f});
    // The marker's own height no longer counts: the header's, at 3, gives 0 + 0.6 and the car's,
    // at 0.5, gives 0 + 0.4.
    const strPlace ground[] = {
        {"tractor on the ground", 0, "Tractor B", {0.0f, 0.4f, 0.0f}},
        {"header on the ground", 1, "Header One", {-20.0f, 0.6f, 0.0f}},
        {"trailer on the ground", 2, "Grain Trailer", {20.0f, 0.4f, 0.0f}},
    };
    for (const auto& c : ground) {
        // Reopening makes the page find the markers at their new places.
        Menu.Off();
        OpenCategory(c.k);
        Buy(c.name);
        HOBJECT bought = Physics.m_hTrucks[Physics.m_dwTrucks - 1];
        ASSERT_NE(bought, nullptr);
        ExpectNear3(bought->vPosition, c.place, c.what);
        Engine.DeleteObject(bought);
    }
}

TEST_F(MachineStore, PendingNamesAndTanks)
{
    AddMarkersInTheAir();
    // Both names are pending at once, to show that a tractor uses up only its own and leaves the
    // combine's for the combine bought further below.
    std::snprintf(g_QuestSystem.szBoughtTractorName, sizeof(g_QuestSystem.szBoughtTractorName), "quest_tractor");
    std::snprintf(g_QuestSystem.szBoughtCombineName, sizeof(g_QuestSystem.szBoughtCombineName), "quest_combine");
    OpenCategory(0);
    Buy("Tractor B");
    HOBJECT tractor = Named("quest_tractor");
    ASSERT_NE(tractor, nullptr);
    EXPECT_TRUE(tractor->hTruck && tractor->hTruck->bOwned);
    EXPECT_STREQ(g_QuestSystem.szBoughtTractorName, "");
    EXPECT_STREQ(g_QuestSystem.szBoughtCombineName, "quest_combine");
    Engine.DeleteObject(tractor);

    // Without a pending name the usual name.
    OpenCategory(0);
    Buy("Tractor B");
    HOBJECT plain = Physics.m_hTrucks[Physics.m_dwTrucks - 1];
    ASSERT_NE(plain, nullptr);
    // The usual name isn't fixed by the test: it must only be present and differ from the name
    // still pending for a combine.
    EXPECT_NE(plain->szName[0], 0);
    EXPECT_STRNE(plain->szName, "quest_combine");
    Engine.DeleteObject(plain);

    OpenCategory(1);
    Buy("Combine A");
    ASSERT_NE(Named("quest_combine"), nullptr);
    EXPECT_STREQ(g_QuestSystem.szBoughtCombineName, "");
    Engine.DeleteObject(Named("quest_combine"));

    // A sprayer and a spreader come with empty tanks.
    for (const char* name : {"Sprayer", "Spreader"}) {
        Menu.Off();
        OpenCategory(5);
        Buy(name);
        HOBJECT bought = Physics.m_hTrucks[Physics.m_dwTrucks - 1];
        ASSERT_TRUE(bought && bought->hTruck) << name;
        // Both have a capacity in the script, 3000 and 2000, so the zeros show that a new machine
        // isn't filled up to it.
        EXPECT_EQ(bought->hTruck->dTankContent, 0.0) << name;
        EXPECT_EQ(bought->hTruck->dFillFactor, 0.0) << name;
        EXPECT_EQ(bought->hTruck->bOwned, 1) << name;
        Engine.DeleteObject(bought);
    }
}

TEST_F(MachineStore, FailedCreationChargesNothing)
{
    AddMarkersInTheAir();
    // At 50 a completed purchase would raise the bonus to 51, so any change made before the
    // vehicle is known to exist would show.
    Player.m_fStatistics[SKILL_DEALER] = 50.0f;
    std::snprintf(g_QuestSystem.szBoughtTractorName, sizeof(g_QuestSystem.szBoughtTractorName), "quest_tractor");
    // No object (its mesh is missing), and an object that gets no vehicle
    // (none is built while a world loads): it is deleted again.
    const struct {
        const char* name;
        const char* file;
        uint8_t loading;
    } cases[] = {{"Ghost", "models\\ms_missing.x", 0}, {"Tractor B", "models\\ms_tractor_b.x", 1}};
    for (const auto& c : cases) {
        Menu.Off();
        OpenCategory(0);
        const uint32_t objects = Engine.m_TotalObjects;
        const uint32_t trucks = Physics.m_dwTrucks;
        // The flag is set only around the click: the page is already open, and it is lowered again
        // before the checks and the next case.
        Engine.m_bWorldLoading = c.loading;
        Buy(c.name);
        Engine.m_bWorldLoading = 0;
        EXPECT_EQ(g_GameState.Money, 1000000) << c.name;
        EXPECT_EQ(Player.m_fStatistics[SKILL_DEALER], 50.0f) << c.name;
        EXPECT_FALSE(Panel.m_bWorkNotice) << c.name;
        // The pending name has to survive a failure, so that the next successful purchase can
        // still take it.
        EXPECT_STREQ(g_QuestSystem.szBoughtTractorName, "quest_tractor") << c.name;
        // The totals match those from before the click, so a half-made object is gone again and no
        // entry for it stays in the truck list.
        EXPECT_EQ(Engine.m_TotalObjects, objects) << c.name;
        EXPECT_EQ(Physics.m_dwTrucks, trucks) << c.name;
        EXPECT_EQ(Named("quest_tractor"), nullptr) << c.name;
        EXPECT_TRUE(Logged(std::string("machine store: no vehicle built from \"") + c.file + "\"")) << c.name;
        EXPECT_EQ(Menu.m_iPage, PAGE_MACHINE_STORE);
    }
}

TEST_F(MachineStore, TabsAndCategoryButtons)
{
    AddMarkersInTheAir();
    OpenCategory(3);
    EXPECT_EQ(Menu.m_iStoreCategory, STORE_SOIL);
    for (int32_t k = 0; k < 9; ++k) {
        const EMenuItem& button = TabletItem(ITEM_FIRST_CATEGORY + k);
        // Only the chosen category's button has the highlight colour; the other eight keep the
        // ordinary one.
        EXPECT_EQ(button.m_dwBoxColor, k == 3 ? PanelColors[4] : PanelColors[1]) << k;
    }
    EXPECT_EQ(std::string(TabletItem(2).m_szText), T(">NT40"));
    // Item 3 is the tab that leaves the store for the vehicle sale page.
    ClickMenuItem(3);
    EXPECT_EQ(Menu.m_iPage, PAGE_VEHICLE_SALE);
}

// The overlay, panel and title of the station pages, the money and the
// currency picture in the title bar, a highlight box per row (the picture's square: 72 x 1.05 from 72 x 0.05
// above and left of the row's anchor at (24, 196), rows 90 apart).
TEST_F(MachineStore, Drawing)
{
    AddMarkersInTheAir();
    // Seven digits show the grouping by threes; the expected text also ends in a blank.
    g_GameState.Money = 1234567;
    OpenCategory(2);
    // Recording starts once the page is open, so only the calls made by drawing it are compared.
    CStationDrawing drawing;
    // The picture keeps its own colour between draws, so it is set to the one expected below.
    Panel.m_Currency.SetColor(0xFFFFFFFFu);
    DrawMachineStorePage(Menu);
    constexpr float SY = CStationDrawing::SY;
    // Lengths across the page are scaled by SY as well, not SX, which keeps squares square: the
    // left edge is 218.125 + 20.4 x 0.9375 = 237.25 and the right one 1061.875 - 22.5 = 1039.375.
    const float boxLeft = 218.125f + (24.0f - 3.6f) * SY, boxRight = 1061.875f - 24.0f * SY;
    // The order counts as much as the values. Category 2 has two machines, hence two row boxes:
    // the first runs from 192.4 x 0.9375 = 180.375 down to 268 x 0.9375 = 251.25, the second lies
    // 90 x 0.9375 = 84.375 lower.
    ExpectCalls(drawing.m_Recorder.Calls(),
                {CStationDrawing::Overlay(), CStationDrawing::Bar(), CStationDrawing::Body(),
                 CStationDrawing::Title(T(">MS22")),
                 HudText("1 234 567 ", 1061.875f - 46.0f * SY, 86.0f * SY, CStationDrawing::COLOURS[3], 15.0f, 2),
                 HudPicture("hud_currency_euro.tga", 1061.875f - 40.0f * SY, 90.0f * SY, 1061.875f - 24.0f * SY,
                            103.0f * SY, 0xFFFFFFFFu),
                 HudBox(boxLeft, (196.0f - 3.6f) * SY, boxRight, (196.0f - 3.6f + 75.6f) * SY,
                        CStationDrawing::COLOURS[0]),
                 HudBox(boxLeft, (286.0f - 3.6f) * SY, boxRight, (286.0f - 3.6f + 75.6f) * SY,
                        CStationDrawing::COLOURS[0])},
                "machine store");
}

} // namespace
