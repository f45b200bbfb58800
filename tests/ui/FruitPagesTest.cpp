// The fruit factory (page 75) and the train station (page 76) on fixture
// objects: which buttons are offered, the crates' fruit into the inputs,
// products onto the lorry up to 20 000 and back, the sale at 5, 8, 10 and
// 15 a unit of the chosen lorry only, and the lines the station draws.
#include "core/base/TextMgr.h"
#include "core/objects/Object.h"
#include "farm/FBMgr.h"
#include "farm/Stations.h"
#include "physics/vehicles/Truck.h"
#include "player/Player.h"
#include "tests/physics/world/PhysicsTestSupport.h"
#include "tests/ui/StationDrawing.h"
#include "tests/ui/TabletPage.h"
#include "ui/Menu.h"
#include "ui/StationPages.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using namespace physicstest;

// The tests play the fruit factory and train station pages through the real menu: they place a
// station marker, lorries and crates in a small physics world, open a page, click a button and
// compare stocks, loads and money. Pages and tests meet in the engine's objects, g_FBMgr and
// g_GameState, which the fixture saves, clears as needed and restores. The tests reopen the page
// after changing the world, before they read its buttons. Button ids belong to a page, so DELIVER
// and SELL can both be 0.
constexpr int32_t DELIVER = 0, LOAD = 1, UNLOAD = 2, SELL = 0;
constexpr char BOX[] = "models\\st_box.x";

// Each model gets a socket called hak, the name that the hitch and wheel lines of kVehicles refer
// to. The paths must match the prefab lines there.
const std::pair<const char*, const char*> kSocketFiles[] = {
    {"models\\st_tractor.x", "socket hak 0 -2.2 0.5\r\n"},
    {"models\\st_lorry.x", "socket hak 0 3 0.7\r\n"},
};
// FixtureVehicle looks the two types up by name, so Ciagnik and Tir must stay the same here, in
// Lorry and in HitchToPlayer.
constexpr char kVehicles[] =
    "Vehicle Ciagnik\nprefab models\\st_tractor.x\ntraktor\nplayer_can_drive\nMass 3000\nhak hak\n"
    "front_wheel models\\st_wheel.x hak 1\nrear_wheel models\\st_wheel.x hak 1\n"
    "Vehicle Tir\nprefab models\\st_lorry.x\nprzyczepa\ntruck_only\nMass 1000\nhak hak\n"
    "front_wheel models\\st_wheel.x hak 1\nrear_wheel models\\st_wheel.x hak 1\n";

std::string T(const char* key) { return TextMgr.GetText(key); }

// Adds to PhysicsWorld the two fixture vehicles, helpers that place station objects, and copies of
// the global state that the pages change.
class FruitPages : public PhysicsWorld {
protected:
    void SetUp() override
    {
        // The base comes first because the ground, meshes and vehicles below are added to the
        // world it sets up.
        PhysicsWorld::SetUp();
        m_GameState = g_GameState;
        // Both arrays must be copied before they are zeroed further down, or TearDown would
        // restore zeros.
        std::copy(std::begin(g_FBMgr.m_ProductStock), std::end(g_FBMgr.m_ProductStock), m_Products.begin());
        std::copy(std::begin(g_FBMgr.m_FruitInput), std::end(g_FBMgr.m_FruitInput), m_Inputs.begin());
        AddGround(400.0f);
        meshes().SetBox("models\\st_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        // The wheel mesh and the sockets are in place before the vehicle text that names them is
        // loaded.
        LoadSocketFiles("fruitpages", {std::begin(kSocketFiles), std::end(kSocketFiles)});
        LoadFixtureVehicles("fruitpages.txt", kVehicles);
        Player.m_hObject = nullptr;
        Player.m_bJazda = 0;
        std::fill(std::begin(g_FBMgr.m_ProductStock), std::end(g_FBMgr.m_ProductStock), 0u);
        std::fill(std::begin(g_FBMgr.m_FruitInput), std::end(g_FBMgr.m_FruitInput), 0u);
        Menu.Off();
        Engine.m_bWorldLoaded = 0;
    }
    void TearDown() override
    {
        Menu.Off();
        Engine.m_bQuit = 0;
        Player.m_hObject = nullptr;
        // HitchToPlayer writes partner pointers by hand, without a real hitch. They are cleared on
        // every active truck before the base takes the world down.
        for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i)
            if (strTruck* t = Engine.m_hObjects[i].bActive ? Engine.m_hObjects[i].hTruck : nullptr)
                t->hRearPartner = nullptr;
        std::copy(m_Products.begin(), m_Products.end(), g_FBMgr.m_ProductStock);
        std::copy(m_Inputs.begin(), m_Inputs.end(), g_FBMgr.m_FruitInput);
        g_GameState = m_GameState;
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    // Stands for the station itself, known by its name. snprintf cuts a name that is too long for
    // szName and still terminates it.
    static HOBJECT Marker(const char* name, vm::Float3 at)
    {
        HOBJECT marker = Add(BOX, at);
        std::snprintf(marker->szName, sizeof(marker->szName), "%s", name);
        marker->iLightRange = 10;
        marker->bWorldFile = 1;
        return marker;
    }
    // An owned lorry with its load given in product order. The counts are written as they are, so
    // a test can start above the 20 000 that loading allows.
    static HOBJECT Lorry(vm::Float3 at, std::array<int32_t, STATION_CRATE_KINDS> counts)
    {
        HOBJECT lorry = FixtureVehicle("Tir", at);
        lorry->hTruck->bOwned = 1;
        std::copy(counts.begin(), counts.end(), lorry->hTruck->FruitCrateCounts);
        return lorry;
    }
    // The lorry behind the player's tractor: the one the stations choose.
    static void HitchToPlayer(HOBJECT lorry)
    {
        // The tractor stands 200 from the station at the origin, so only the link, not its place,
        // brings the lorry to the page's notice.
        HOBJECT tractor = FixtureVehicle("Ciagnik", {200.0f, 0.5f, 0.0f});
        // Both ends are set, since each vehicle names the other as its partner.
        tractor->hTruck->hRearPartner = lorry;
        lorry->hTruck->hRearPartner = tractor;
        Player.m_hObject = tractor;
    }
    // amounts holds one value for each fruit kind, from kind 0 on, and must not be longer than
    // iPalletContents. Negative values are passed on unchanged.
    static HOBJECT Crate(vm::Float3 at, std::vector<int32_t> amounts)
    {
        HOBJECT crate = Add("models\\st_crate.x", at, 1);
        crate->bPalletBox = 1;
        std::copy(amounts.begin(), amounts.end(), crate->iPalletContents);
        return crate;
    }
    static std::vector<int32_t> Counts(HOBJECT lorry)
    {
        const int32_t* c = lorry->hTruck->FruitCrateCounts;
        return {c, c + STATION_CRATE_KINDS};
    }
    static std::vector<uint32_t> Stocks()
    {
        return {std::begin(g_FBMgr.m_ProductStock), std::end(g_FBMgr.m_ProductStock)};
    }
    // Gives one character for each id from 0: 1 for enabled, 0 for disabled and ? for a button
    // that does not exist, so a missing button cannot pass as a disabled one.
    static std::string Offered(int32_t buttons)
    {
        std::string s;
        for (int32_t id = 0; id < buttons; ++id) {
            const EMenuItem* item = Menu.FindItem(id);
            s += !item ? '?' : item->m_bDisabled ? '0' : '1';
        }
        return s;
    }
    static void Open(int32_t page)
    {
        // Closing first makes the page build again from the current stocks and objects, even when
        // it was already open.
        Menu.Off();
        OpenMenuPage(page);
    }

    strGameState m_GameState;
    std::array<uint32_t, FB_PRODUCTS> m_Products{};
    std::array<uint32_t, MAX_FRUIT_KINDS> m_Inputs{};
};

// Deliver needs crates with fruit, load a lorry and products, unload a
// lorry with a load.
TEST_F(FruitPages, FactoryButtons)
{
    Marker("shop_fruits", {0.0f, 0.0f, 0.0f});
    Open(PAGE_FRUIT_FACTORY);
    EXPECT_EQ(Offered(3), "000");
    g_FBMgr.m_ProductStock[2] = 1;
    Open(PAGE_FRUIT_FACTORY);
    // Products alone are not enough: there is no lorry to take them.
    EXPECT_EQ(Offered(3), "000");
    HOBJECT lorry = Lorry({15.0f, 0.5f, 0.0f}, {0, 0, 0, 0});
    Open(PAGE_FRUIT_FACTORY);
    // An empty lorry with one unit in stock can load but has nothing to unload.
    EXPECT_EQ(Offered(3), "010");
    lorry->hTruck->FruitCrateCounts[3] = 1;
    g_FBMgr.m_ProductStock[2] = 0;
    Open(PAGE_FRUIT_FACTORY);
    EXPECT_EQ(Offered(3), "001");
    // A crate whose amounts are all 0 does not enable delivery; one unit of the last kind, in the
    // next crate, does.
    Crate({5.0f, 0.5f, 0.0f}, {0, 0, 0, 0, 0});
    Open(PAGE_FRUIT_FACTORY);
    EXPECT_EQ(Offered(3), "001");
    Crate({-5.0f, 0.5f, 0.0f}, {0, 0, 0, 0, 1});
    Open(PAGE_FRUIT_FACTORY);
    EXPECT_EQ(Offered(3), "101");
    EXPECT_EQ(Menu.FindItem(DELIVER)->m_fBoxFraction, 1.5f);
}

// The crates' fruit joins the inputs (a negative amount adds nothing), the
// crates go and the menu closes.
TEST_F(FruitPages, DeliversTheCratesFruit)
{
    Marker("shop_fruits", {0.0f, 0.0f, 0.0f});
    // The -5 checks the sign: the inputs are unsigned, so adding it to 0 would wrap to 4 294 967
    // 291.
    HOBJECT first = Crate({5.0f, 0.5f, 0.0f}, {400, -5, 0, 800, 1});
    HOBJECT second = Crate({0.0f, 0.5f, 5.0f}, {400, 0, 0, 800, 1});
    g_FBMgr.m_FruitInput[0] = 7;
    Open(PAGE_FRUIT_FACTORY);
    ClickMenuItem(DELIVER);
    EXPECT_FALSE(Menu.m_bOn);
    const std::vector<uint32_t> inputs(std::begin(g_FBMgr.m_FruitInput), std::end(g_FBMgr.m_FruitInput));
    // Kind 0 is the 7 already there plus 400 from each crate.
    EXPECT_EQ(inputs, (std::vector<uint32_t>{807, 0, 0, 1600, 2}));
    // The crates are only marked for deletion, so their handles can still be read here.
    EXPECT_EQ(first->bDeleteMe, 1);
    EXPECT_EQ(second->bDeleteMe, 1);
}

// Loading fills each count up to 20 000 from the stock (19 990 and a stock
// of 100: 10 move, 90 stay); unloading returns every count.
TEST_F(FruitPages, LoadsAndUnloadsTheLorry)
{
    Marker("shop_fruits", {0.0f, 0.0f, 0.0f});
    // The four counts are just below, at and above the limit, and empty. The one at 20 001 must
    // neither take more nor give its extra unit back.
    HOBJECT lorry = Lorry({15.0f, 0.5f, 0.0f}, {19990, 20000, 20001, 0});
    const uint32_t stocks[FB_PRODUCTS] = {100, 50, 50, 30000};
    std::copy(std::begin(stocks), std::end(stocks), g_FBMgr.m_ProductStock);
    Open(PAGE_FRUIT_FACTORY);
    ClickMenuItem(LOAD);
    EXPECT_FALSE(Menu.m_bOn);
    EXPECT_EQ(Counts(lorry), (std::vector<int32_t>{20000, 20000, 20001, 20000}));
    // The last product has more stock than room: 20 000 of 30 000 move and 10 000 stay.
    EXPECT_EQ(Stocks(), (std::vector<uint32_t>{90, 50, 50, 10000}));
    Open(PAGE_FRUIT_FACTORY);
    ClickMenuItem(UNLOAD);
    EXPECT_FALSE(Menu.m_bOn);
    EXPECT_EQ(Counts(lorry), std::vector<int32_t>(4, 0));
    // The third is 50 + 20 001 = 20 051: unloading moves everything, with no limit. The last is
    // back at its first 30 000, so the round trip loses nothing.
    EXPECT_EQ(Stocks(), (std::vector<uint32_t>{20090, 20050, 20051, 30000}));
}

// Two lorries at the station: the one behind the player's tractor (100, 10,
// 0 and 2 units) is paid 500 + 80 + 0 + 30 = 610 and emptied, the other
// keeps its load; the page's lines show the chosen lorry's counts.
TEST_F(FruitPages, TrainStationSellsTheChosenLorry)
{
    Marker("train_station", {0.0f, 0.0f, 0.0f});
    Open(PAGE_TRAIN_STATION);
    EXPECT_EQ(Offered(1), "0");
    HOBJECT chosen = Lorry({10.0f, 0.5f, 0.0f}, {100, 10, 0, 2});
    HOBJECT other = Lorry({0.0f, 0.5f, 10.0f}, {1000, 0, 0, 0});
    // Both lorries stand 10 from the marker, so distance cannot decide. The hitched one has the
    // lower slot, so a search that just kept the last lorry it found would pick the wrong one.
    ASSERT_LT(chosen->iSlot, other->iSlot);
    HitchToPlayer(chosen);
    g_GameState.Money = 1000;
    Open(PAGE_TRAIN_STATION);
    EXPECT_EQ(Offered(1), "1");
    {
        CStationDrawing drawing;
        DrawTrainStationPage(Menu);
        // The five lines share this x and lie 27 x sy apart, from 150 to 258.
        const float sy = CStationDrawing::SY, x = 218.125f + 60.0f * sy;
        const std::string currency = T(">M09");
        // The texts must match to the space: the first amount has two spaces before the currency,
        // the others one.
        ExpectCalls(drawing.m_Recorder.Calls(),
                    {CStationDrawing::Overlay(), CStationDrawing::Bar(), CStationDrawing::Body(),
                     CStationDrawing::Title(T(">FC008")),
                     HudText(T(">FC017"), x, 150.0f * sy, CStationDrawing::COLOURS[0], 13.0f, 0),
                     HudText("100 " + T(">FC013") + " = 500  " + currency + ".", x, 177.0f * sy,
                             CStationDrawing::COLOURS[0], 13.0f, 0),
                     HudText("10 " + T(">FC014") + " = 80 " + currency + ".", x, 204.0f * sy,
                             CStationDrawing::COLOURS[0], 13.0f, 0),
                     HudText("0 " + T(">FC015") + " = 0 " + currency + ".", x, 231.0f * sy,
                             CStationDrawing::COLOURS[0], 13.0f, 0),
                     HudText("2 " + T(">FC016") + " = 30 " + currency + ".", x, 258.0f * sy,
                             CStationDrawing::COLOURS[0], 13.0f, 0)},
                    "train station");
    }
    ClickMenuItem(SELL);
    EXPECT_FALSE(Menu.m_bOn);
    EXPECT_EQ(g_GameState.Money, 1610);
    EXPECT_EQ(Counts(chosen), std::vector<int32_t>(4, 0));
    EXPECT_EQ(Counts(other), (std::vector<int32_t>{1000, 0, 0, 0}));
    // The next sale takes the other lorry.
    Player.m_hObject = nullptr;
    // With no player vehicle the hitch no longer counts, and the first lorry is empty, so the one
    // still loaded is sold.
    Open(PAGE_TRAIN_STATION);
    ClickMenuItem(SELL);
    // 1000 units at 5 on top of 1610.
    EXPECT_EQ(g_GameState.Money, 6610);
    Open(PAGE_TRAIN_STATION);
    // Both lorries are still at the station, but a lorry without a load gives nothing to sell.
    EXPECT_EQ(Offered(1), "0");
}

} // namespace
