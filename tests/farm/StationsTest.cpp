// The stations and info points on fixture objects over a flat box ground
// (top at y 0): the station kinds an object's names make and their order,
// the info points' tests, places, texts and "info" sockets, full tables,
// the marker effects, the station the player stands at (kinds' conditions,
// radius, a guest's stations), the goods valued and taken at a sale point
// (never vehicles, their parts or boxes riding an orchard machine), the
// fruit crates counted and taken at the fruit factory, the lorries' crates,
// the prompts, the sale point page's pay-out and the stations section as a
// 52-byte image written out by hand.
#include "farm/Stations.h"

#include "core/base/Random.h"
#include "core/base/SaveStream.h"
#include "core/base/TextMgr.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "environment/FX.h"
#include "farm/FBMgr.h"
#include "multiplayer/Multi.h"
#include "physics/vehicles/Truck.h"
#include "player/Player.h"
#include "tests/farm/FarmTestSupport.h"
#include "tests/physics/world/PhysicsTestSupport.h"
#include "ui/FruitPage.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace physicstest;

constexpr char BOX[] = "models\\st_box.x";
constexpr char BALE[] = "prefabs\\pojazdy\\baller01_A\\hay.X";
constexpr char WORKSHOP[] = "prefabs\\world\\buildings\\car_service_home_upg1_nocenter.x";
constexpr char STABLE[] = "prefabs\\world\\buildings\\stable_st.x";
constexpr char COWSHED[] = "prefabs\\world\\buildings\\cowshed_st.x";
constexpr char COWSHED_BARE[] = "prefabs\\world\\buildings\\cowshed_bare.x";
constexpr char BIOREFINERY_BARE[] = "prefabs\\world\\buildings\\biorafinery_bare.x";
constexpr char BARN[] = "prefabs\\world\\buildings\\barn_st.x";

// Socket lines give x, then z (along), then y (up).
const std::pair<const char*, const char*> kSocketFiles[] = {
    {STABLE, "socket info 1 -5 2\r\n"},
    {COWSHED, "socket info 0 -6 1\r\n"},
    {BARN, "socket info 2 3 0\r\n"},
    {"models\\st_tractor.x", "socket hak 0 -2.2 0.5\r\n"},
    {"models\\st_baletrailer.x", "socket hak 0 3 0.7\r\nsocket b01 -1 -2 1\r\nsocket b02 1 -2 1\r\n"
                                 "socket b03 -1 0 1\r\nsocket b04 1 0 1\r\n"},
    {"models\\st_lorry.x", "socket hak 0 3 0.7\r\n"},
    {"models\\st_pair.x", "socket hak 0 3 0.7\r\nsocket zs 0 3.5 0.6\r\n"},
    {"models\\st_drawbar.x", "socket tp 0 -1 0\r\nsocket tt 0 1.2 0.1\r\n"},
};

constexpr char kWheels[] = "front_wheel models\\st_wheel.x hak 1\nrear_wheel models\\st_wheel.x hak 1\n";

const std::pair<const char*, const char*> kVehicles[] = {
    {"Ciagnik", "prefab models\\st_tractor.x\ntraktor\nplayer_can_drive\nMass 3000\nhak hak\n"},
    {"Belowka", "prefab models\\st_baletrailer.x\nprzyczepa\nbale\nMass 1000\nhak hak\n"},
    {"Tir", "prefab models\\st_lorry.x\nprzyczepa\ntruck_only\nMass 1000\nhak hak\n"},
    {"Para", "prefab models\\st_pair.x\nprzyczepa\nMass 1000\nhak hak\nzaczep models\\st_drawbar.x zs tp tt\n"},
    {"Opryskiwacz", "prefab models\\st_sprayer.x\nsprayer\nplayer_can_drive\nMass 1000\nhak hak\n"},
    {"Siewnik", "prefab models\\st_seeder.x\nsiewnik\nMass 1000\nhak hak\n"},
    {"Rozsiewacz", "prefab models\\st_spreader.x\nnawoz\nMass 1000\nhak hak\n"},
    {"Obornik", "prefab models\\st_dung.x\nnawoz\ndung\nMass 1000\nhak hak\n"},
};


class Stations : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        AddGround(400.0f);
        meshes().SetBox("models\\st_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        meshes().SetBox("models\\st_baletrailer.x", {{-1.25f, 0.0f, -3.0f}, {1.25f, 1.0f, 3.0f}});
        meshes().SetBox(BALE, {{-0.6f, -0.6f, -0.6f}, {0.6f, 0.6f, 0.6f}});
        LoadSocketFiles("stations", {std::begin(kSocketFiles), std::end(kSocketFiles)});
        std::string script;
        for (const auto& [name, lines] : kVehicles)
            script += std::string("Vehicle ") + name + "\n" + lines + kWheels;
        LoadFixtureVehicles("stations.txt", script);
        Physics.m_fDt = 0.01f;
        CStations::ClearInfoPoints();
        CStations::ResetStations();
        Player.m_hHome = nullptr;
        Player.m_hObject = nullptr;
        Player.m_bJazda = 0;
        Player.m_hCarriedObject = nullptr;
        Player.m_vPosition = {0.0f, 0.0f, 0.0f};
        Player.m_fStatistics[9] = 0.0f;
        Multi.m_bMultiOn = 0;
        Multi.m_bHost = 0;
        for (int32_t& level : g_FBMgr.m_UpgradeLevels)
            level = 0;
    }
    void TearDown() override
    {
        CStations::ClearInfoPoints();
        CStations::ResetStations();
        CStations::m_bAtStation = 0;
        CStations::m_iCurrentStation = 0;
        Player.m_hHome = nullptr;
        Player.m_hObject = nullptr;
        Player.m_bJazda = 0;
        Player.m_hCarriedObject = nullptr;
        Player.m_fStatistics[9] = 0.0f;
        Multi.m_bMultiOn = 0;
        Multi.m_bHost = 0;
        for (int32_t& level : g_FBMgr.m_UpgradeLevels)
            level = 0;
        // The hitches were links only (no joints): undone before the
        // vehicles go.
        for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i)
            if (strTruck* t = Engine.m_hObjects[i].bActive ? Engine.m_hObjects[i].hTruck : nullptr) {
                t->hRearPartner = nullptr;
                t->hFrontPartner = nullptr;
            }
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    // A world object (the world-file flag set) of the name and model file.
    static HOBJECT Named(const char* name, const char* file, vm::Float3 at, int32_t range = 10)
    {
        HOBJECT object = Add(file, at);
        if (!object)
            return nullptr;
        std::snprintf(object->szName, sizeof(object->szName), "%s", name);
        object->iLightRange = range;
        object->bWorldFile = 1;
        return object;
    }

    // The station registered from a marker of the name (range = radius).
    static HOBJECT StationAt(const char* name, vm::Float3 at, int32_t range = 10)
    {
        HOBJECT marker = Named(name, BOX, at, range);
        CStations::RegisterStation(marker);
        return marker;
    }

    // A round bale with its body, a small bale or a crate of fruit.
    static HOBJECT RoundBale(vm::Float3 at, float wrap = 0.0f)
    {
        HOBJECT bale = Add(BALE, at, OBJFLAG_SKY_DYNAMIC | 1);
        if (bale && !bale->pBody)
            Physics.AddPhysicsObject(bale, nullptr);
        if (bale)
            bale->fShaderValue = wrap;
        return bale;
    }
    static HOBJECT SmallBale(vm::Float3 at)
    {
        HOBJECT bale = Add("models\\st_small_bale.x", at, OBJFLAG_SKY_DYNAMIC | 1);
        if (bale)
            bale->bSmallBale = 1;
        return bale;
    }
    static HOBJECT Crate(vm::Float3 at, std::vector<int32_t> amounts)
    {
        HOBJECT crate = Add("models\\st_crate.x", at, 1);
        if (!crate)
            return nullptr;
        crate->bPalletBox = 1;
        for (size_t k = 0; k < amounts.size() && k < PALLET_COUNTERS; ++k)
            crate->iPalletContents[k] = amounts[k];
        return crate;
    }

    static HOBJECT Owned(const char* name, vm::Float3 at)
    {
        HOBJECT vehicle = FixtureVehicle(name, at);
        if (vehicle)
            vehicle->hTruck->bOwned = 1;
        return vehicle;
    }

    static void Hitch(HOBJECT front, HOBJECT rear)
    {
        front->hTruck->hRearPartner = rear;
        rear->hTruck->hRearPartner = front;
    }

    // The kinds of the table, in order.
    static std::vector<int32_t> Kinds()
    {
        std::vector<int32_t> kinds;
        for (uint32_t i = 0; i < CStations::m_dwStations; ++i)
            kinds.push_back(CStations::m_Stations[i].kind);
        return kinds;
    }

    // One station search now.
    static void Search()
    {
        CStations::m_fUpdateTimer = 0.0f;
        Engine.m_FrameTime = 0.01f;
        CStations::Update();
    }

    // The kind of the station the player stands at, -1 when none.
    static int32_t Current()
    {
        int32_t kind = -1;
        return CStations::GetCurrentStation(&kind) ? kind : -1;
    }

    // The objects marked for deletion.
    static std::set<HOBJECT> Marked()
    {
        std::set<HOBJECT> marked;
        for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i)
            if (Engine.m_hObjects[i].bActive && Engine.m_hObjects[i].bDeleteMe)
                marked.insert(&Engine.m_hObjects[i]);
        return marked;
    }
};

// ---- Registration ----------------------------------------------------------------

TEST_F(Stations, ObjectsMakeTheirKindsInTheTestOrder)
{
    struct strCase {
        const char* name;
        const char* file;
        std::vector<int32_t> kinds;
    };
    const strCase cases[] = {
        {"shop_magazine01", BOX, {0}},
        {"shop_fuel01", BOX, {1}},
        {"shop_home_fuel01", BOX, {2}},   // holds no "shop_fuel"
        {"shop_bank01", BOX, {3}},
        {"shop_car01", BOX, {4}},
        {"shop_car01_out_car", BOX, {}},
        {"shop_car01_out_heder", BOX, {}},
        {"shop_car01_out_trailer", BOX, {4}},
        {"SHOP_AGRO01", BOX, {5}},
        {"wysyp_skup01", BOX, {6}},
        {"bale_buyer01", BOX, {7}},
        {"workshop", WORKSHOP, {8}},
        {"shop_fruits", BOX, {9}},
        {"train_station", BOX, {10}},
        // One object, several stations: 0, 1, 2, 8, 3, 4, 5, 6, 7, 9, 10.
        {"train_station_bale_shop_bank", WORKSHOP, {8, 3, 7, 10}},
        {"shop_fuel_shop_magazine", BOX, {0, 1}},
        // The delivery points end the tests: no later kind.
        {"shop_fuel_bale_shop_car_out_car", BOX, {1}},
    };
    float x = -300.0f;
    for (const strCase& c : cases) {
        CStations::ResetStations();
        HOBJECT object = Named(c.name, c.file, {x, 1.5f, 20.0f}, 12);
        ASSERT_TRUE(object);
        x += 20.0f;
        CStations::RegisterStation(object);
        EXPECT_EQ(Kinds(), c.kinds) << c.name;
        for (uint32_t i = 0; i < CStations::m_dwStations; ++i) {
            const strStation& s = CStations::m_Stations[i];
            EXPECT_EQ(s.hObject, object);
            EXPECT_FLOAT_EQ(s.fRadius, 12.0f);
            ExpectNear3(s.vPosition, object->vPosition, c.name);
        }
    }

    // Inactive objects, other object kinds and null make none.
    CStations::ResetStations();
    HOBJECT idle = Named("shop_bank02", BOX, {0.0f, 0.0f, 40.0f});
    idle->bActive = 0;
    CStations::RegisterStation(idle);
    idle->bActive = 1;
    idle->ObjectType = OBJECT_SKINMESH;
    CStations::RegisterStation(idle);
    idle->ObjectType = OBJECT_MESH;
    CStations::RegisterStation(nullptr);
    CStations::AddStation(nullptr, STATION_BANK);
    EXPECT_EQ(CStations::m_dwStations, 0u);
}

TEST_F(Stations, FullTablesRefuseFurtherEntries)
{
    for (int i = 0; i < MAX_INFO_POINTS + 2; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "shop_bank%03d", i);
        HOBJECT object = Named(name, BOX, {static_cast<float>(i) - 60.0f, 0.0f, -100.0f});
        ASSERT_TRUE(object);
        CStations::RegisterStation(object);
        CStations::RegisterInfoPoint(object);
    }
    EXPECT_EQ(CStations::m_dwStations, static_cast<uint32_t>(MAX_STATIONS));
    EXPECT_EQ(CStations::m_dwInfoPoints, static_cast<uint32_t>(MAX_INFO_POINTS));
    EXPECT_STREQ(CStations::m_Stations[MAX_STATIONS - 1].hObject->szName, "shop_bank063");
    EXPECT_STREQ(CStations::m_InfoPoints[MAX_INFO_POINTS - 1].hObject->szName, "shop_bank127");
    CStations::AddStation(CStations::m_Stations[0].hObject, STATION_FUEL);
    EXPECT_EQ(CStations::m_dwStations, static_cast<uint32_t>(MAX_STATIONS));
}

TEST_F(Stations, InfoPointsTakeTheFirstMatchingTest)
{
    HOBJECT home = Named("home", BOX, {0.0f, 1.8f, 0.0f});
    Player.m_hHome = home;
    struct strCase {
        const char* name;
        const char* file;
        vm::Float3 at;
        const char* key;          // the first of the three, null: no point
        vm::Float3 point;         // where the point stands
        bool worldFile = true;
    };
    const strCase cases[] = {
        {"SHOP_FRUITS", BOX, {10.0f, 2.0f, 30.0f}, ">FC005", {10.0f, 2.0f, 30.0f}},
        {"shop_fruits01", BOX, {10.0f, 2.0f, 40.0f}, nullptr, {}},   // contains, but does not equal
        {"train_station", BOX, {10.0f, 2.0f, 50.0f}, ">FC008", {10.0f, 2.0f, 50.0f}},
        {"stable01", STABLE, {20.0f, 0.0f, 30.0f}, ">SI01", {21.0f, 2.0f, 25.0f}},
        {"cowshed01", COWSHED, {30.0f, 0.0f, 30.0f}, ">SI07", {30.0f, 1.0f, 24.0f}},
        // A cowshed without its socket: no point, and no later test.
        {"cowshed_bale", COWSHED_BARE, {40.0f, 0.0f, 30.0f}, nullptr, {}},
        // Optional sockets: the socket, else the object's position.
        {"barn01", BARN, {50.0f, 0.0f, 30.0f}, ">SI22", {52.0f, 0.0f, 33.0f}},
        {"biorefinery01", BIOREFINERY_BARE, {60.0f, 0.0f, 30.0f}, ">SI13", {60.0f, 0.0f, 30.0f}},
        // Beyond 250 of "home" a building is none, but later tests go on.
        {"stable_bale", STABLE, {260.0f, 2.0f, 0.0f}, ">SI49", {260.0f, 4.0f, 0.0f}},
        {"stable_far", STABLE, {-260.0f, 2.0f, 0.0f}, nullptr, {}},
        // 249 of "home" is at home, 250 is not.
        {"stable_249", STABLE, {0.0f, 0.0f, 249.0f}, ">SI01", {1.0f, 2.0f, 244.0f}},
        {"stable_250", STABLE, {0.0f, 0.0f, -250.0f}, nullptr, {}},
        // Shops: 4 above the ground under them.
        {"shop_car01", BOX, {0.0f, 2.0f, -50.0f}, ">SI46", {0.0f, 4.0f, -50.0f}},
        {"shop_car01_out_trailer", BOX, {0.0f, 2.0f, -60.0f}, nullptr, {}},
        {"shop_car01_out_heder_bale", BOX, {0.0f, 2.0f, -70.0f}, nullptr, {}},
        {"bale_buyer01", BOX, {10.0f, 2.0f, -50.0f}, ">SI49", {10.0f, 4.0f, -50.0f}},
        {"wysyp_skup01", BOX, {20.0f, 2.0f, -50.0f}, ">SI52", {20.0f, 4.0f, -50.0f}},
        {"shop_agro01", BOX, {30.0f, 2.0f, -50.0f}, ">SI58", {30.0f, 4.0f, -50.0f}},
        {"shop_fuel01", BOX, {40.0f, 2.0f, -50.0f}, ">SI61", {40.0f, 4.0f, -50.0f}},
        {"shop_bank01", BOX, {50.0f, 2.0f, -50.0f}, ">SI64", {50.0f, 4.0f, -50.0f}},
        // No ground under it: 4 above the object.
        {"shop_bank_off", BOX, {600.0f, 7.0f, 0.0f}, ">SI64", {600.0f, 11.0f, 0.0f}},
        // Not placed by the world file.
        {"shop_bank02", BOX, {60.0f, 2.0f, -50.0f}, nullptr, {}, false},
    };
    for (const strCase& c : cases) {
        CStations::ClearInfoPoints();
        HOBJECT object = Named(c.name, c.file, c.at);
        ASSERT_TRUE(object);
        object->bWorldFile = c.worldFile ? 1 : 0;
        CStations::RegisterInfoPoint(object);
        if (!c.key) {
            EXPECT_EQ(CStations::m_dwInfoPoints, 0u) << c.name;
            continue;
        }
        ASSERT_EQ(CStations::m_dwInfoPoints, 1u) << c.name;
        const strInfoPoint& point = CStations::m_InfoPoints[0];
        EXPECT_EQ(point.hObject, object);
        ExpectNear3(point.vPosition, c.point, c.name);
        EXPECT_EQ(point.fTimer, 0.0f);
        // The keys follow one another: ">SI49", ">SI50", ">SI51".
        const std::string key = c.key;
        const int number = std::stoi(key.substr(3));
        for (int k = 0; k < 3; ++k) {
            char next[8];
            std::snprintf(next, sizeof(next), key[1] == 'F' ? ">FC%03d" : ">SI%02d", number + k);
            EXPECT_STRNE(TextMgr.GetText(next), "") << next;
            EXPECT_STREQ(point.szText[k], TextMgr.GetText(next)) << c.name << " " << next;
        }
    }
    EXPECT_TRUE(Logged(std::string(BIOREFINERY_BARE) + " failed to read info socket!"));
    EXPECT_FALSE(Logged(std::string(COWSHED_BARE) + " failed to read info socket!"));
    EXPECT_FALSE(Logged(std::string(BARN) + " failed to read info socket!"));

    // Without a home marker every building counts as at home.
    Player.m_hHome = nullptr;
    CStations::ClearInfoPoints();
    HOBJECT far = Named("stable_far2", STABLE, {-300.0f, 0.0f, 0.0f});
    CStations::RegisterInfoPoint(far);
    ASSERT_EQ(CStations::m_dwInfoPoints, 1u);
    EXPECT_STREQ(CStations::m_InfoPoints[0].szText[0], TextMgr.GetText(">SI01"));

    // Clearing keeps the position.
    CStations::ClearInfoPoint(&CStations::m_InfoPoints[0]);
    EXPECT_EQ(CStations::m_InfoPoints[0].hObject, nullptr);
    EXPECT_STREQ(CStations::m_InfoPoints[0].szText[2], "");
    ExpectNear3(CStations::m_InfoPoints[0].vPosition, {-299.0f, 2.0f, -5.0f}, "kept");
}

TEST_F(Stations, MarkersBlinkWithin100AndTheLastPointWithin9IsReported)
{
    const vm::Float3 places[] = {{0.0f, 4.0f, 0.0f}, {6.0f, 4.0f, 0.0f}, {150.0f, 4.0f, 0.0f}};
    for (const vm::Float3& at : places) {
        strInfoPoint& point = CStations::m_InfoPoints[CStations::m_dwInfoPoints++];
        point.vPosition = at;
    }
    const uint32_t spawned = FX.m_dwSpawned;
    const int missing = CountLogged("Effect afx_info not found");
    Player.m_vPosition = {3.0f, 50.0f, 0.0f};   // height does not count
    Engine.m_FrameTime = 0.5f;
    CStations::UpdateInfoPoints();
    EXPECT_EQ(CStations::m_bAtInfoPoint, 1);
    EXPECT_EQ(CStations::m_iInfoPoint, 1);
    EXPECT_FLOAT_EQ(CStations::m_InfoPoints[0].fTimer, 2.13f);
    EXPECT_FLOAT_EQ(CStations::m_InfoPoints[1].fTimer, 2.13f);
    EXPECT_FLOAT_EQ(CStations::m_InfoPoints[2].fTimer, 0.0f);
    // Two marker effects asked for ("afx_info").
    EXPECT_EQ((FX.m_dwSpawned - spawned) + static_cast<uint32_t>(CountLogged("Effect afx_info not found") - missing),
              2u);

    // At x 60 no point is within 9; the timers of all three run (the third,
    // 90 away, blinks now).
    Player.m_vPosition = {60.0f, 0.0f, 0.0f};
    CStations::UpdateInfoPoints();
    EXPECT_EQ(CStations::m_bAtInfoPoint, 0);
    EXPECT_FLOAT_EQ(CStations::m_InfoPoints[0].fTimer, 1.63f);
    EXPECT_FLOAT_EQ(CStations::m_InfoPoints[1].fTimer, 1.63f);
    EXPECT_FLOAT_EQ(CStations::m_InfoPoints[2].fTimer, 2.13f);
    // Exactly 100 from the first point, beyond it for the others: theirs stay.
    Player.m_vPosition = {-100.0f, 0.0f, 0.0f};
    CStations::UpdateInfoPoints();
    EXPECT_FLOAT_EQ(CStations::m_InfoPoints[0].fTimer, 1.13f);
    EXPECT_FLOAT_EQ(CStations::m_InfoPoints[1].fTimer, 1.63f);
    EXPECT_FLOAT_EQ(CStations::m_InfoPoints[2].fTimer, 2.13f);
    // Only the first point within 9: it is reported.
    Player.m_vPosition = {-4.0f, 0.0f, 0.0f};
    CStations::UpdateInfoPoints();
    EXPECT_EQ(CStations::m_bAtInfoPoint, 1);
    EXPECT_EQ(CStations::m_iInfoPoint, 0);
    // 8.9 from it is at it, 9 is not.
    Player.m_vPosition = {0.0f, 0.0f, -8.9f};
    CStations::UpdateInfoPoints();
    EXPECT_EQ(CStations::m_bAtInfoPoint, 1);
    EXPECT_EQ(CStations::m_iInfoPoint, 0);
    Player.m_vPosition = {0.0f, 0.0f, -9.0f};
    CStations::UpdateInfoPoints();
    EXPECT_EQ(CStations::m_bAtInfoPoint, 0);
}

// ---- The current station -----------------------------------------------------------

TEST_F(Stations, TheSearchWaitsAnEighthToAQuarterOfASecond)
{
    StationAt("shop_bank01", {0.0f, 0.0f, 0.0f});
    Player.m_hObject = Add(BOX, {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(Player.m_hObject);
    FixRandomSeed(0);
    Search();
    ReleaseFixedRandomSeed();
    // The first draw from seed 0: bits 16..30 of 2,531,011 are 38.
    EXPECT_FLOAT_EQ(CStations::m_fUpdateTimer, 0.125f + 0.125f * 38.0f / 32768.0f);
    EXPECT_EQ(Current(), 3);
    // While the timer runs the player who left is still at the bank.
    Player.m_vPosition = {0.0f, 0.0f, 500.0f};
    Engine.m_FrameTime = 0.125f;
    CStations::Update();
    EXPECT_EQ(Current(), 3);
    CStations::Update();
    EXPECT_EQ(Current(), -1);
}

TEST_F(Stations, TheCurrentStationFollowsTheKindsConditions)
{
    HOBJECT storage = StationAt("shop_magazine01", {-200.0f, 0.0f, 0.0f});
    HOBJECT fuel = StationAt("shop_fuel01", {-150.0f, 0.0f, 0.0f});
    HOBJECT homeFuel = StationAt("shop_home_fuel01", {-100.0f, 0.0f, 0.0f});
    HOBJECT workshop = Named("workshop", WORKSHOP, {-50.0f, 0.0f, 0.0f});
    CStations::RegisterStation(workshop);
    HOBJECT bank = StationAt("shop_bank01", {0.0f, 0.0f, 0.0f});
    HOBJECT grain = StationAt("wysyp_skup01", {50.0f, 0.0f, 0.0f});
    HOBJECT buyer = StationAt("bale_buyer01", {100.0f, 0.0f, 0.0f});
    HOBJECT store = StationAt("shop_car01", {150.0f, 0.0f, 0.0f});
    ASSERT_EQ(Kinds(), (std::vector<int32_t>{0, 1, 2, 8, 3, 6, 7, 4}));

    HOBJECT hero = Add(BOX, {0.0f, 0.0f, 200.0f});
    HOBJECT tractor = Owned("Ciagnik", {0.0f, 0.5f, 250.0f});
    HOBJECT sprayer = Owned("Opryskiwacz", {20.0f, 0.5f, 250.0f});
    HOBJECT seeder = Owned("Siewnik", {40.0f, 0.5f, 250.0f});
    HOBJECT spreader = Owned("Rozsiewacz", {60.0f, 0.5f, 250.0f});
    HOBJECT dung = Owned("Obornik", {80.0f, 0.5f, 250.0f});
    HOBJECT lorry = Owned("Tir", {100.0f, 0.5f, 250.0f});
    ASSERT_TRUE(hero && tractor && sprayer && seeder && spreader && dung && lorry);

    enum EHow {
        ON_FOOT,
        TRACTOR,
        TRACTOR_SPRAYER,
        SPRAYER,
        TRACTOR_SEEDER,
        TRACTOR_SPREADER,
        TRACTOR_DUNG,
        TRACTOR_LORRY
    };
    struct strCase {
        const char* what;
        HOBJECT station;
        EHow how;
        int32_t gasLevel;
        int32_t serviceLevel;
        int32_t want;   // -1: none
    };
    const strCase cases[] = {
        {"storage on foot", storage, ON_FOOT, 0, 0, -1},
        {"storage, tractor alone", storage, TRACTOR, 0, 0, -1},
        {"storage, tractor with lorry", storage, TRACTOR_LORRY, 0, 0, -1},
        {"storage, sprayer behind", storage, TRACTOR_SPRAYER, 0, 0, 0},
        {"storage, sprayer driven", storage, SPRAYER, 0, 0, 0},
        {"storage, seeder behind", storage, TRACTOR_SEEDER, 0, 0, 0},
        {"storage, spreader behind", storage, TRACTOR_SPREADER, 0, 0, 0},
        {"storage, dung spreader behind", storage, TRACTOR_DUNG, 0, 0, -1},
        {"fuel on foot", fuel, ON_FOOT, 0, 0, -1},
        {"fuel driving", fuel, TRACTOR, 0, 0, 1},
        {"home tank, no gas station", homeFuel, TRACTOR, 0, 0, -1},
        {"home tank on foot", homeFuel, ON_FOOT, 1, 0, -1},
        {"home tank", homeFuel, TRACTOR, 1, 0, 2},
        {"workshop, no car service", workshop, TRACTOR, 0, 0, -1},
        {"workshop on foot", workshop, ON_FOOT, 0, 2, -1},
        {"workshop", workshop, TRACTOR, 0, 2, 8},
        {"bank on foot", bank, ON_FOOT, 0, 0, 3},
        {"bank driving", bank, TRACTOR, 0, 0, 3},
        {"grain sale on foot", grain, ON_FOOT, 0, 0, -1},
        {"grain sale driving", grain, TRACTOR, 0, 0, -1},
        {"bale buyer with nothing", buyer, ON_FOOT, 0, 0, -1},
        {"machine store", store, ON_FOOT, 0, 0, 4},
    };
    for (const strCase& c : cases) {
        tractor->hTruck->hRearPartner = nullptr;
        switch (c.how) {
        case ON_FOOT: Player.m_hObject = hero; break;
        case SPRAYER: Player.m_hObject = sprayer; break;
        default: Player.m_hObject = tractor; break;
        }
        const HOBJECT behind[] = {nullptr, nullptr, sprayer, nullptr, seeder, spreader, dung, lorry};
        tractor->hTruck->hRearPartner = behind[c.how];
        Player.m_bJazda = c.how == ON_FOOT ? 0 : 1;
        g_FBMgr.m_UpgradeLevels[FB_KIND_GAS_STATION] = c.gasLevel;
        g_FBMgr.m_UpgradeLevels[FB_KIND_CAR_SERVICE] = c.serviceLevel;
        Player.m_vPosition = vm::Add(c.station->vPosition, {3.0f, 0.0f, -4.0f});
        Search();
        EXPECT_EQ(Current(), c.want) << c.what;
        if (c.want < 0) {
            EXPECT_EQ(CStations::m_iCurrentStation, 0) << c.what;
        }
    }
    // The machine store's delivery points.
    EXPECT_STREQ(CStations::m_szOutCar, "shop_car01_out_car");
    EXPECT_STREQ(CStations::m_szOutHeder, "shop_car01_out_heder");
    EXPECT_STREQ(CStations::m_szOutTrailer, "shop_car01_out_trailer");

    // The radius, in 3D and strictly.
    Player.m_hObject = hero;
    for (const auto& [offset, at] : {std::pair{vm::Float3{9.99f, 0.0f, 0.0f}, true},
                                     {vm::Float3{10.0f, 0.0f, 0.0f}, false},
                                     {vm::Float3{0.0f, 10.0f, 0.0f}, false},
                                     {vm::Float3{6.0f, 6.0f, 6.0f}, false},
                                     {vm::Float3{5.0f, 5.0f, 5.0f}, true}}) {
        Player.m_vPosition = vm::Add(bank->vPosition, offset);
        Search();
        EXPECT_EQ(Current() == STATION_BANK, at) << offset.x << " " << offset.y;
    }

    // Every 0.125-0.25 s; nothing without a current object.
    Player.m_vPosition = bank->vPosition;
    Search();
    ASSERT_EQ(Current(), STATION_BANK);
    EXPECT_GE(CStations::m_fUpdateTimer, 0.125f);
    EXPECT_LE(CStations::m_fUpdateTimer, 0.25f);
    Player.m_vPosition = {0.0f, 0.0f, 300.0f};
    Engine.m_FrameTime = 0.1f;
    CStations::m_fUpdateTimer = 0.125f;
    CStations::Update();
    EXPECT_EQ(Current(), STATION_BANK);   // not yet searched
    Player.m_hObject = nullptr;
    Search();
    EXPECT_EQ(Current(), STATION_BANK);
    EXPECT_LE(CStations::m_fUpdateTimer, 0.0f);
    Player.m_hObject = hero;
    Search();
    EXPECT_EQ(Current(), -1);
}

TEST_F(Stations, ABaleBuyerIsCurrentOnlyWithGoodsInReach)
{
    HOBJECT buyer = StationAt("bale_buyer01", {0.0f, 0.0f, 0.0f});
    HOBJECT hero = Add(BOX, {0.0f, 0.0f, 200.0f});
    Player.m_hObject = hero;
    Player.m_vPosition = {1.0f, 0.0f, 1.0f};
    Search();
    EXPECT_EQ(Current(), -1);
    EXPECT_EQ(CStations::m_iFoundGoods, 0);
    // A bale 29.9 away (radius 10 + 20) makes it current.
    RoundBale({29.9f, 0.0f, 0.0f});
    Search();
    EXPECT_EQ(Current(), STATION_BALE_BUYER);
    EXPECT_EQ(CStations::m_iFoundGoods, 1);
    EXPECT_EQ(CStations::m_iDeliveredValue, 200);
    EXPECT_EQ(CStations::m_Stations[CStations::m_iCurrentStation].hObject, buyer);
}

TEST_F(Stations, AGuestCannotUseTheShopsThatTakeMoney)
{
    struct strCase {
        const char* name;
        int32_t kind;
        bool guest;   // a guest may use it
    };
    const strCase cases[] = {
        {"shop_magazine01", 0, true}, {"shop_fuel01", 1, false},   {"shop_home_fuel01", 2, true},
        {"shop_bank01", 3, false},    {"shop_car01", 4, false},    {"shop_agro01", 5, false},
        {"bale_buyer01", 7, true},    {"workshop", 8, true},       {"shop_fruits", 9, false},
        {"train_station", 10, true},
    };
    HOBJECT tractor = Owned("Ciagnik", {0.0f, 0.5f, 300.0f});
    HOBJECT sprayer = Owned("Opryskiwacz", {20.0f, 0.5f, 300.0f});
    ASSERT_TRUE(tractor && sprayer);
    Hitch(tractor, sprayer);
    Player.m_hObject = tractor;
    Player.m_bJazda = 1;
    g_FBMgr.m_UpgradeLevels[FB_KIND_GAS_STATION] = 1;
    g_FBMgr.m_UpgradeLevels[FB_KIND_CAR_SERVICE] = 1;
    float x = -250.0f;
    for (const strCase& c : cases) {
        const vm::Float3 at{x, 0.0f, 0.0f};
        x += 50.0f;
        HOBJECT object = StationAt(c.name, at);
        if (c.kind == STATION_HOME_WORKSHOP) {
            object = Named(c.name, WORKSHOP, at);
            CStations::RegisterStation(object);
        }
        if (c.kind == STATION_BALE_BUYER)
            SmallBale(vm::Add(at, {0.0f, 0.0f, 5.0f}));
        Player.m_vPosition = vm::Add(at, {1.0f, 0.0f, 0.0f});
        for (const auto& [multi, host, usable] :
             {std::tuple{0, 0, true}, {1, 1, true}, {1, 0, c.guest}}) {
            Multi.m_bMultiOn = static_cast<uint8_t>(multi);
            Multi.m_bHost = static_cast<uint8_t>(host);
            Search();
            EXPECT_EQ(Current(), usable ? c.kind : -1) << c.name << " multi " << multi << " host " << host;
        }
    }
}

// ---- Goods at a sale point ----------------------------------------------------------

TEST_F(Stations, GoodsAreValuedByKindAndTheCountByTheDealerBonus)
{
    StationAt("bale_buyer01", {0.0f, 0.0f, 0.0f});
    SmallBale({3.0f, 0.5f, 0.0f});
    RoundBale({-3.0f, 0.6f, 0.0f});
    RoundBale({0.0f, 0.6f, 3.0f}, 0.5f);
    Crate({0.0f, 0.5f, -3.0f}, {10, 10, 10, 10, 10, 99, 99, 99});   // counters 5-7 are no fruit
    struct strCase {
        float skill;
        int32_t result;
    };
    for (const strCase& c : {strCase{0.0f, 4}, {50.0f, 5}, {100.0f, 6}, {150.0f, 6}, {-20.0f, 4}, {99.9f, 5}}) {
        Player.m_fStatistics[9] = c.skill;
        EXPECT_EQ(CStations::ValueOfDeliveredGoods(0), c.result) << c.skill;
        EXPECT_EQ(CStations::m_iDeliveredValue, 150 + 200 + 300 + (12 + 13 + 14 + 16 + 15));
        EXPECT_EQ(CStations::m_bCratesDelivered, 1);
    }

    // Each term of a crate rounded toward zero; a wrap of 0.1 is no wrap.
    CStations::ResetStations();
    StationAt("bale_buyer02", {200.0f, 0.0f, 0.0f});
    Crate({200.0f, 0.5f, 3.0f}, {1, 1, 1, 1, 1});
    Player.m_fStatistics[9] = 0.0f;
    EXPECT_EQ(CStations::ValueOfDeliveredGoods(0), 1);
    EXPECT_EQ(CStations::m_iDeliveredValue, 5);
    HOBJECT bale = RoundBale({203.0f, 0.6f, 0.0f}, 0.1f);
    EXPECT_EQ(CStations::ValueOfDeliveredGoods(0), 2);
    EXPECT_EQ(CStations::m_iDeliveredValue, 205);
    // Within radius + 20 only (3D, strictly).
    bale->vPosition = {230.0f, 0.0f, 0.0f};
    EXPECT_EQ(CStations::ValueOfDeliveredGoods(0), 1);
    bale->vPosition = {200.0f, 29.99f, 0.0f};
    EXPECT_EQ(CStations::ValueOfDeliveredGoods(0), 2);

    // A free entry or an index out of the table: 0, and no value.
    EXPECT_EQ(CStations::ValueOfDeliveredGoods(1), 0);
    EXPECT_EQ(CStations::m_iDeliveredValue, 0);
    EXPECT_EQ(CStations::ValueOfDeliveredGoods(-1), 0);
    EXPECT_EQ(CStations::ValueOfDeliveredGoods(MAX_STATIONS), 0);
}

// Vehicles, their wheels and drawbars, world objects and boxes riding an
// orchard machine are no goods: never valued, never taken.
TEST_F(Stations, ParkedMachinesAndRidingBoxesAreNeitherValuedNorTaken)
{
    StationAt("bale_buyer01", {0.0f, 0.0f, 0.0f});
    HOBJECT tractor = Owned("Ciagnik", {4.0f, 0.5f, 0.0f});
    HOBJECT pair = Owned("Para", {-4.0f, 0.5f, 6.0f});
    HOBJECT stranger = FixtureVehicle("Belowka", {0.0f, 0.5f, -6.0f});
    ASSERT_TRUE(tractor && pair && stranger && pair->hTruck->m_hZaczep);
    HOBJECT riding = Crate({4.0f, 2.0f, 0.0f}, {100, 100, 100, 100, 100});
    tractor->hTruck->PalletBoxes[3] = riding;
    HOBJECT placed = RoundBale({1.0f, 0.6f, 1.0f});
    placed->bWorldFile = 1;
    HOBJECT fence = Add(BOX, {2.0f, 0.5f, 2.0f}, OBJFLAG_SKY_DYNAMIC | 1);
    HOBJECT bale = RoundBale({-2.0f, 0.6f, -2.0f});
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i)
        Engine.m_hObjects[i].dwFlags |= OBJFLAG_SKY_DYNAMIC;

    EXPECT_EQ(CStations::ValueOfDeliveredGoods(0), 1);
    EXPECT_EQ(CStations::m_iDeliveredValue, 200);
    EXPECT_EQ(CStations::m_bCratesDelivered, 0);
    CStations::m_iCurrentStation = 0;
    CStations::TakeDeliveredGoods();
    EXPECT_EQ(Marked(), std::set<HOBJECT>{bale});
    EXPECT_EQ(fence->bDeleteMe, 0);
    // Let go by the machine, the box is goods again.
    tractor->hTruck->PalletBoxes[3] = nullptr;
    EXPECT_EQ(CStations::ValueOfDeliveredGoods(0), 2);
    EXPECT_EQ(CStations::m_iDeliveredValue, 200 + 120 + 130 + 140 + 160 + 150);
}

// R = radius 10 + 20 = 30: goods within R go (the carried one thrown first),
// bale trailers within 1.1 R = 33 are unloaded.
TEST_F(Stations, TakingGoodsUnloadsBaleTrailersAndThrowsTheCarriedBale)
{
    HOBJECT buyer = StationAt("bale_buyer01", {0.0f, 0.0f, 0.0f});
    HOBJECT near = Owned("Belowka", {31.5f, 0.5f, 0.0f});
    HOBJECT far = Owned("Belowka", {0.0f, 0.5f, 34.0f});
    HOBJECT tractor = Owned("Ciagnik", {-5.0f, 0.5f, 0.0f});
    ASSERT_TRUE(near && far && tractor);
    // Two bales in each trailer's grid, two on the near trailer's sockets.
    std::vector<HOBJECT> nearGrid, farGrid;
    for (int i = 0; i < 2; ++i) {
        nearGrid.push_back(RoundBale({-100.0f, 0.6f, static_cast<float>(i) * 3.0f}));
        ASSERT_TRUE(Physics.LoadBaleOntoTrailer(nearGrid.back(), near));
        farGrid.push_back(RoundBale({-110.0f, 0.6f, static_cast<float>(i) * 3.0f}));
        ASSERT_TRUE(Physics.LoadBaleOntoTrailer(farGrid.back(), far));
    }
    std::vector<HOBJECT> socketBales;
    for (const char* socket : {"b01", "b04"}) {
        vm::Float3 at;
        ASSERT_TRUE(GetObjectSocket(near, socket, &at, nullptr));
        socketBales.push_back(RoundBale(at));
    }
    Physics.AttachBaleSockets(near);
    ASSERT_EQ(socketBales[0]->bOnTrailer, 1);
    ASSERT_EQ(socketBales[1]->bOnTrailer, 1);
    HOBJECT loose = RoundBale({5.0f, 0.6f, 5.0f});
    HOBJECT carried = RoundBale({0.0f, 1.0f, -8.0f});
    Player.m_hCarriedObject = carried;
    HOBJECT beyond = SmallBale({0.0f, 0.5f, -30.5f});

    CStations::m_iCurrentStation = 0;
    ASSERT_EQ(CStations::m_Stations[0].hObject, buyer);
    CStations::TakeDeliveredGoods();
    EXPECT_EQ(Player.m_hCarriedObject, nullptr);
    EXPECT_EQ(Marked(), (std::set<HOBJECT>{loose, carried}));
    // The near trailer: its sockets let go (the bales stay, 31.5 away), its
    // grid deleted; the far one keeps its load.
    EXPECT_EQ(near->hTruck->LoadedBales, 0u);
    for (HOBJECT b : nearGrid)
        EXPECT_EQ(b->bActive, 0);
    for (HOBJECT b : socketBales) {
        EXPECT_EQ(b->bActive, 1);
        EXPECT_EQ(b->bOnTrailer, 0);
    }
    for (uint32_t s = 0; s < near->hTruck->BaleSocketCount; ++s)
        EXPECT_EQ(near->hTruck->BaleSocketUsed[s], 0);
    EXPECT_EQ(far->hTruck->LoadedBales, 2u);
    for (HOBJECT b : farGrid)
        EXPECT_EQ(b->bActive, 1);
    EXPECT_EQ(beyond->bDeleteMe, 0);
    EXPECT_TRUE(Logged(std::string("Detach bale sockets ") + near->szFileName));

    Engine.DeleteFlaggedObjects();
    EXPECT_EQ(loose->bActive, 0);
    EXPECT_EQ(carried->bActive, 0);
    EXPECT_EQ(tractor->bActive, 1);
    EXPECT_EQ(near->bActive, 1);

    // A free entry at the current index takes nothing.
    CStations::ResetStations();
    HOBJECT left = RoundBale({1.0f, 0.6f, 0.0f});
    CStations::TakeDeliveredGoods();
    EXPECT_EQ(left->bDeleteMe, 0);
}

// ---- Fruit crates ----------------------------------------------------------------------

// The factory's range 10 + 20 = 30: crates nearer than 30 (3D) are counted
// and, after the fruit page's delivery, taken; nothing else is.
TEST_F(Stations, TheFruitPageTakesTheCountedCratesOnly)
{
    HOBJECT factory = StationAt("shop_fruits", {0.0f, 0.0f, 0.0f});
    ASSERT_EQ(Kinds(), std::vector<int32_t>{STATION_FRUIT_FACTORY});
    int32_t amounts[STATION_FRUIT_KINDS] = {9, 9, 9, 9, 9};
    EXPECT_FALSE(CStations::CountFruitShopCrates(amounts));
    EXPECT_EQ(std::vector<int32_t>(amounts, amounts + 5), std::vector<int32_t>(5, 0));

    HOBJECT first = Crate({5.0f, 0.5f, 0.0f}, {10, 20, 30, 40, 50, 60});
    HOBJECT second = Crate({0.0f, 29.9f, 0.0f}, {1, 2, 3, 4, 5});
    HOBJECT farther = Crate({30.0f, 0.0f, 0.0f}, {1000, 0, 0, 0, 0});
    HOBJECT placed = Crate({-5.0f, 0.5f, 0.0f}, {1000, 0, 0, 0, 0});
    placed->bWorldFile = 1;
    HOBJECT bale = RoundBale({0.0f, 0.6f, 5.0f});
    HOBJECT trailer = Owned("Belowka", {0.0f, 0.5f, -10.0f});
    HOBJECT loaded = RoundBale({-100.0f, 0.6f, 0.0f});
    ASSERT_TRUE(Physics.LoadBaleOntoTrailer(loaded, trailer));
    HOBJECT tractor = Owned("Ciagnik", {10.0f, 0.5f, 10.0f});
    HOBJECT riding = Crate({10.0f, 2.0f, 10.0f}, {1000, 0, 0, 0, 0});
    tractor->hTruck->PalletBoxes[0] = riding;
    // A bale buyer elsewhere is the current station: it plays no part.
    StationAt("bale_buyer01", {200.0f, 0.0f, 0.0f});
    CStations::m_iCurrentStation = 1;

    EXPECT_TRUE(CStations::CountFruitShopCrates(amounts));
    EXPECT_EQ(std::vector<int32_t>(amounts, amounts + 5), (std::vector<int32_t>{11, 22, 33, 44, 55}));
    EXPECT_FALSE(CStations::CountFruitShopCrates(nullptr));

    const uint32_t input0 = g_FBMgr.m_FruitInput[0];
    const uint32_t input4 = g_FBMgr.m_FruitInput[4];
    EXPECT_TRUE(FruitPage::DeliverCratesAtFactory());
    EXPECT_EQ(g_FBMgr.m_FruitInput[0], input0 + 11);
    EXPECT_EQ(g_FBMgr.m_FruitInput[4], input4 + 55);
    EXPECT_EQ(Marked(), (std::set<HOBJECT>{first, second}));
    EXPECT_EQ(trailer->hTruck->LoadedBales, 1u);
    EXPECT_EQ(loaded->bActive, 1);
    EXPECT_EQ(bale->bDeleteMe, 0);
    EXPECT_EQ(farther->bDeleteMe, 0);
    EXPECT_EQ(riding->bDeleteMe, 0);
    Engine.DeleteFlaggedObjects();
    EXPECT_FALSE(CStations::CountFruitShopCrates(amounts));
    EXPECT_FALSE(FruitPage::DeliverCratesAtFactory());
    EXPECT_EQ(g_FBMgr.m_FruitInput[0], input0 + 11);

    // Without the factory object nothing is counted.
    Engine.DeleteObject(factory);
    Crate({1.0f, 0.5f, 1.0f}, {1, 1, 1, 1, 1});
    EXPECT_FALSE(CStations::CountFruitShopCrates(amounts));
    g_FBMgr.m_FruitInput[0] = input0;
    g_FBMgr.m_FruitInput[4] = input4;
}

// Range 10 + 20 = 30, horizontal and inclusive; the player's own lorries
// ("truck_only" trailers) only.
TEST_F(Stations, LorryCratesAreSummedAtTheFactoryAndTheTrainStation)
{
    int32_t counts[STATION_CRATE_KINDS] = {7, 7, 7, 7};
    EXPECT_EQ(CStations::CountFruitShopTrailerCrates(counts), nullptr);
    EXPECT_EQ(std::vector<int32_t>(counts, counts + 4), std::vector<int32_t>(4, 0));

    Named("shop_fruits", BOX, {0.0f, 0.0f, 0.0f});
    HOBJECT first = Owned("Tir", {20.0f, 0.5f, 0.0f});
    HOBJECT second = Owned("Tir", {0.0f, 0.5f, 30.0f});
    HOBJECT stranger = FixtureVehicle("Tir", {-10.0f, 0.5f, 0.0f});
    HOBJECT baleTrailer = Owned("Belowka", {0.0f, 0.5f, -10.0f});
    HOBJECT beyond = Owned("Tir", {-30.1f, 0.5f, 0.0f});
    ASSERT_TRUE(first && second && stranger && baleTrailer && beyond);
    const int32_t crates[][4] = {{1, 2, 3, 4}, {10, 20, 30, 40}, {100, 100, 100, 100}};
    HOBJECT lorries[] = {first, second, stranger};
    for (int i = 0; i < 3; ++i)
        std::copy(std::begin(crates[i]), std::end(crates[i]), lorries[i]->hTruck->FruitCrateCounts);
    std::fill(std::begin(baleTrailer->hTruck->FruitCrateCounts), std::end(baleTrailer->hTruck->FruitCrateCounts), 500);
    std::fill(std::begin(beyond->hTruck->FruitCrateCounts), std::end(beyond->hTruck->FruitCrateCounts), 500);
    first->vPosition.y = 40.0f;   // height does not count

    ASSERT_LT(first->iSlot, second->iSlot);
    EXPECT_EQ(CStations::CountFruitShopTrailerCrates(counts), second);   // the last one counted
    EXPECT_EQ(std::vector<int32_t>(counts, counts + 4), (std::vector<int32_t>{11, 22, 33, 44}));
    // The lorry behind the player's tractor comes first.
    HOBJECT tractor = Owned("Ciagnik", {200.0f, 0.5f, 0.0f});
    Hitch(tractor, first);
    Player.m_hObject = tractor;
    EXPECT_EQ(CStations::CountFruitShopTrailerCrates(counts), first);
    // Not at the train station, which does not exist.
    EXPECT_EQ(CStations::CountTrainStationTrailerCrates(counts), nullptr);
    EXPECT_EQ(std::vector<int32_t>(counts, counts + 4), std::vector<int32_t>(4, 0));
    Named("train_station", BOX, {-30.0f, 0.0f, 0.0f}, 1);
    EXPECT_EQ(CStations::CountTrainStationTrailerCrates(counts), beyond);
    EXPECT_EQ(std::vector<int32_t>(counts, counts + 4), std::vector<int32_t>(4, 500));
}

// ---- Prompts and the pay-out ---------------------------------------------------------------

TEST_F(Stations, PromptsComeFromTheKindsKeys)
{
    const char* keys[STATION_KINDS] = {">MS18", ">MS19", ">MS20", ">MS21", ">MS22", ">MS23",
                                       nullptr, ">NT33", ">MP121e", ">FC005", ">FC008"};
    for (int32_t kind = 0; kind < STATION_KINDS; ++kind) {
        std::string want = keys[kind] ? TextMgr.GetText(keys[kind]) : "";
        if (kind == STATION_BALE_BUYER) {
            ASSERT_FALSE(want.empty());
            ASSERT_NE(want[0], std::toupper(static_cast<unsigned char>(want[0])));   // the text starts in lower case
            want[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(want[0])));
        }
        EXPECT_EQ(std::string(CStations::GetStationPrompt(kind)), want) << kind;
        if (keys[kind]) {
            EXPECT_FALSE(want.empty()) << keys[kind];
        }
    }
    EXPECT_STREQ(CStations::GetStationPrompt(-1), "");
    EXPECT_STREQ(CStations::GetStationPrompt(STATION_KINDS), "");

    // The current station gives its kind, whose prompt the HUD shows.
    HOBJECT hero = Add(BOX, {0.0f, 0.0f, 200.0f});
    Player.m_hObject = hero;
    StationAt("shop_bank01", {0.0f, 0.0f, 0.0f});
    Player.m_vPosition = {50.0f, 0.0f, 0.0f};
    Search();
    int32_t kind = STATION_NONE;
    EXPECT_FALSE(CStations::GetCurrentStation(&kind));
    Player.m_vPosition = {1.0f, 0.0f, 0.0f};
    Search();
    EXPECT_TRUE(CStations::GetCurrentStation(&kind));
    EXPECT_STREQ(CStations::GetStationPrompt(kind), TextMgr.GetText(">MS21"));
}

TEST_F(Stations, TheSalePagePaysTheDeliveredValueAndTakesTheGoods)
{
    StationAt("bale_buyer01", {0.0f, 0.0f, 0.0f});
    HOBJECT tractor = Owned("Ciagnik", {-6.0f, 0.5f, 0.0f});
    Player.m_hObject = tractor;
    Player.m_bJazda = 1;
    Player.m_vPosition = tractor->vPosition;
    std::vector<HOBJECT> bales = {RoundBale({3.0f, 0.6f, 0.0f}), RoundBale({3.0f, 0.6f, 2.0f}),
                                  RoundBale({3.0f, 0.6f, 4.0f}, 1.0f)};
    Search();
    ASSERT_EQ(Current(), STATION_BALE_BUYER);
    const int32_t money = g_GameState.Money;
    ASSERT_NO_FATAL_FAILURE(farmtest::AcceptSalePoint());
    EXPECT_EQ(g_GameState.Money, money + 700);
    EXPECT_EQ(Marked(), std::set<HOBJECT>(bales.begin(), bales.end()));
    EXPECT_EQ(tractor->bDeleteMe, 0);
    g_GameState.Money = money;
}

// ---- The stations section ---------------------------------------------------------------------

std::string Floats(std::initializer_list<float> values)
{
    std::string bytes;
    for (float v : values) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<char>((bits >> (8 * b)) & 0xFF));
    }
    return bytes;
}

TEST_F(Stations, TheSectionIsFiftyTwoBytesOfStocks)
{
    // A new world: the home tank full, nothing else.
    CStations::m_fHomeFuel = 3.0f;
    CStations::m_fSeeds[4] = 3.0f;
    CStations::ResetStations();
    EXPECT_EQ(farmtest::SectionBytes<std::string>(CStations::Save),
              Floats({1000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(SaveBytesWritten, 52u);

    CStations::m_fHomeFuel = 812.5f;
    CStations::m_fFertiliser = 1500.0f;
    CStations::m_fSecondSupply = 300.0f;
    for (int k = 0; k < STATION_SEED_KINDS; ++k)
        CStations::m_fSeeds[k] = 100.0f * static_cast<float>(k) + 0.5f;
    // Offsets 0 home fuel, 4 fertiliser, 8 second supply, 12 + 4 k seed k.
    std::string image(52, '\0');
    image.replace(0, 4, Floats({812.5f}));
    image.replace(4, 4, Floats({1500.0f}));
    image.replace(8, 4, Floats({300.0f}));
    for (int k = 0; k < STATION_SEED_KINDS; ++k)
        image.replace(12 + 4 * static_cast<size_t>(k), 4, Floats({100.0f * static_cast<float>(k) + 0.5f}));
    EXPECT_EQ(farmtest::SectionBytes<std::string>(CStations::Save), image);

    // Read back into a fresh world: exactly 52 bytes.
    CStations::ResetStations();
    std::string other = image;
    other.replace(8, 4, Floats({-2.0f}));
    other.replace(48, 4, Floats({7.25f}));
    bool loaded = false;
    EXPECT_EQ(farmtest::ReadSectionImage(other, CStations::Load, &loaded), 4);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(SaveBytesRead, 52u);
    EXPECT_FLOAT_EQ(CStations::m_fHomeFuel, 812.5f);
    EXPECT_FLOAT_EQ(CStations::m_fFertiliser, 1500.0f);
    EXPECT_FLOAT_EQ(CStations::m_fSecondSupply, -2.0f);
    EXPECT_FLOAT_EQ(CStations::m_fSeeds[0], 0.5f);
    EXPECT_FLOAT_EQ(CStations::m_fSeeds[8], 800.5f);
    EXPECT_FLOAT_EQ(CStations::m_fSeeds[9], 7.25f);

    // A short section is refused and changes nothing.
    CStations::ResetStations();
    FILE* file = std::tmpfile();
    std::fwrite(image.data(), 1, 51, file);
    std::rewind(file);
    EXPECT_FALSE(CStations::Load(file));
    std::fclose(file);
    EXPECT_FLOAT_EQ(CStations::m_fHomeFuel, 1000.0f);
    EXPECT_FLOAT_EQ(CStations::m_fFertiliser, 0.0f);
    EXPECT_FALSE(CStations::Save(nullptr));
    EXPECT_FALSE(CStations::Load(nullptr));
}

} // namespace
