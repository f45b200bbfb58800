// The civilian traffic on fixture paths and a fixture car built from box
// meshes over a flat box ground (Bullet, no GL): the entry point nearest the
// player (340 behind, 180 further back beside another car, nothing beyond
// 4000 or without a traffic path), the start, the first placement upright on
// the path, engine force and brake against speed, target and stop flag, the
// player ahead or aside, the curve test, lights by the hour, the car on its
// roof taken back near the player, the engine sound's pitch, and one "hitbig"
// per touch of the player's vehicle.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/actions/BezierMovers.h"
#include "core/base/Random.h"
#include "core/input/Controllers.h"
#include "environment/Env.h"
#include "environment/FX.h"
#include "multiplayer/Multi.h"
#include "physics/vehicles/MovingVehicles.h"
#include "physics/vehicles/Truck.h"
#include "tests/core/input/ScriptedJoystick.h"
#include "world/TrafficMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>

namespace {

using namespace physicstest;

constexpr char kPickup[] = "prefabs\\pojazdy\\cars\\pickup01\\pickup01_nocenter.x";
constexpr float DT = 0.02f;

// A straight path of one segment from `from` to `to` (control points at
// thirds), ending in a node of its own.
std::string StraightPath(const char* name, int nr, vm::Float3 from, vm::Float3 to)
{
    char text[1024];
    const vm::Float3 c1{from.x + (to.x - from.x) / 3, from.y + (to.y - from.y) / 3, from.z + (to.z - from.z) / 3};
    const vm::Float3 c2{from.x + 2 * (to.x - from.x) / 3, from.y + 2 * (to.y - from.y) / 3,
                        from.z + 2 * (to.z - from.z) / 3};
    std::snprintf(text, sizeof(text),
                  "bezier_node %s\r\nnr %d\r\npos %g %g %g\r\nksztalt1 %g %g %g\r\nksztalt2 %g %g %g\r\n"
                  "next_in_path_nr %d\r\nvalues 10 0 0 0 0\r\n\r\n"
                  "bezier_node %s_end\r\nnr %d\r\npos %g %g %g\r\nnext_in_path_nr 9999\r\n\r\n",
                  name, nr, from.x, from.y, from.z, c1.x, c1.y, c1.z, c2.x, c2.y, c2.z, nr + 1, name, nr + 1,
                  to.x, to.y, to.z);
    return text;
}

// An L: 100 east from the origin, then 100 north, each leg straight.
std::string LPath()
{
    return "bezier_node ruch001\r\nnr 0\r\npos 0 0 0\r\nksztalt1 33.3333 0 0\r\nksztalt2 66.6667 0 0\r\n"
           "next_in_path_nr 1\r\n\r\n"
           "bezier_node corner\r\nnr 1\r\npos 100 0 0\r\nksztalt1 100 0 33.3333\r\nksztalt2 100 0 66.6667\r\n"
           "next_in_path_nr 2\r\n\r\n"
           "bezier_node l_end\r\nnr 2\r\npos 100 0 100\r\nnext_in_path_nr 9999\r\n\r\n";
}

// The sampled point nearest along a straight 1000 path: point i of 199.
double Sample1000(int i) { return 1000.0 * i / 199.0; }

class Traffic : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        Multi.m_bMultiOn = 0;
        FreeBezierNodes();
        g_TrafficMgr.RemoveAll();
        g_TrafficMgr = CTrafficMgr();
        Player.m_vPosition = vm::Float3{0.0f, 0.0f, 0.0f};
        Player.m_bJazda = 0;
        Env.m_fPora = 12.0f;
        FixRandomSeed(5);
        meshes().SetBox(kPickup, {{-1.0f, 0.0f, -2.4f}, {1.0f, 1.4f, 2.4f}});
        meshes().SetBox("models\\t_wheel.x", {{-0.15f, -0.35f, -0.35f}, {0.15f, 0.35f, 0.35f}});
        // Socket lines give x, then z (along), then y (up).
        LoadSocketFiles("traffic", {{kPickup, "socket fl -0.9 1.5 0.35\r\nsocket fr 0.9 1.5 0.35\r\n"
                                              "socket rl -0.9 -1.5 0.35\r\nsocket rr 0.9 -1.5 0.35\r\n"
                                              "socket rura 0.5 -2.4 0.3\r\n"}});
        LoadFixtureVehicles("traffic.txt", std::string("Vehicle Pickup\nprefab ") + kPickup +
                                               "\ntraffic\nMass 1500\n"
                                               "front_wheel models\\t_wheel.x fl 1\nfront_wheel models\\t_wheel.x fr 1\n"
                                               "rear_wheel models\\t_wheel.x rl 1\nrear_wheel models\\t_wheel.x rr 1\n");
    }
    void TearDown() override
    {
        g_TrafficMgr.RemoveAll();
        g_TrafficMgr = CTrafficMgr();
        FreeBezierNodes();
        Player.m_bJazda = 0;
        Player.m_hObject = nullptr;
        ReleaseFixedRandomSeed();
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    static void Paths(const std::string& text)
    {
        std::filesystem::create_directories(plat::NativePath("worlds"));
        testsupport::WriteWholeFile(plat::NativePath("worlds\\traffic_test.bzr"), text);
        ASSERT_TRUE(LoadBezierNodes(plat::OpenFile("worlds\\traffic_test.bzr", "rt")));
    }

    // Entry point of the traffic for the player at the point.
    struct Entry {
        bool found;
        vm::Float3 point;
        double distance;
        std::string name;
    };
    static Entry EntryFor(vm::Float3 player)
    {
        Player.m_vPosition = player;
        Entry e{false, {0.0f, 0.0f, 0.0f}, -1.0, ""};
        char name[BEZIER_NODE_NAME] = {};
        e.found = ZnajdzNajblizszegoBeziera(&g_TrafficMgr, &e.point, &e.distance, name);
        e.name = name;
        return e;
    }

    // Runs the traffic's frame (after the game object's 30th frame).
    static void Frames(int count)
    {
        Engine.m_FrameTime = DT;
        for (int i = 0; i < count; ++i)
            g_TrafficMgr.Update();
    }

    // A car in slot 0 on the 1000 straight "ruch001" along +x at the
    // distance, put on the ground by its first frame.
    static strTrafficCar& PlacedCar(double distance)
    {
        g_TrafficMgr.InitCar(0, "ruch001", distance);
        strTrafficCar& car = g_TrafficMgr.m_Cars[0];
        EXPECT_NE(car.hObject, nullptr);
        Frames(1);
        return car;
    }
};

TEST_F(Traffic, EntryPointLiesBehindTheNearestPathPoint)
{
    AddGround(100.0f);
    // Two paths: "ruch001" along x at z 0, "ruch002" along x at z 50; a path
    // of another name and a 0.5 "ruch003" are no traffic paths.
    Paths(StraightPath("ruch001", 0, {0, 0, 0}, {1000, 0, 0}) + StraightPath("ruch002", 10, {0, 0, 50}, {1000, 0, 50}) +
          StraightPath("road9", 20, {0, 0, 10}, {1000, 0, 10}) + StraightPath("ruch003", 30, {600, 0, 4}, {600.5f, 0, 4}));
    struct Case {
        vm::Float3 player;
        const char* name;
        double along;   // the closest sampled point's distance
        double entry;
    };
    const Case cases[] = {
        // 600 lies nearest point 119 of 199: 597.99, 340 behind.
        {{600.0f, 0.0f, 5.0f}, "ruch001", Sample1000(119), Sample1000(119) - 340.0},
        {{600.0f, 0.0f, 30.0f}, "ruch002", Sample1000(119), Sample1000(119) - 340.0},
        // Less than 340 along: the path's start.
        {{100.0f, 0.0f, -3.0f}, "ruch001", Sample1000(20), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Entry e = EntryFor(c.player);
        ASSERT_TRUE(e.found);
        EXPECT_EQ(e.name, c.name);
        EXPECT_NEAR(e.distance, c.entry, 1e-3);
        EXPECT_NEAR(e.point.x, c.along, 1e-3);
    }

    // A car of the same path (names compared ignoring case) within 20 of the
    // entry moves it 180 back; a car of another path or farther away does not.
    strTrafficCar& other = g_TrafficMgr.m_Cars[7];
    other.bUsed = 1;
    std::snprintf(other.szPath, sizeof(other.szPath), "RUCH001");
    struct CarCase {
        const char* path;
        double at;
        double entry;
    };
    const double entry = Sample1000(119) - 340.0;   // 257.99
    const CarCase carCases[] = {
        {"RUCH001", entry + 19.9, entry - 180.0},
        {"ruch001", entry - 19.9, entry - 180.0},
        {"ruch001", entry + 20.1, entry},
        {"ruch002", entry, entry},
    };
    for (const CarCase& c : carCases) {
        std::snprintf(other.szPath, sizeof(other.szPath), "%s", c.path);
        other.dDistance = c.at;
        const Entry e = EntryFor({600.0f, 0.0f, 5.0f});
        EXPECT_NEAR(e.distance, c.entry, 1e-3) << c.path << " " << c.at;
    }
    // Moved back past the start, the entry wraps by the path's length.
    std::snprintf(other.szPath, sizeof(other.szPath), "ruch001");
    other.dDistance = Sample1000(80) - 340.0 + 25.0;
    EXPECT_NEAR(EntryFor({402.0f, 0.0f, 0.0f}).distance, Sample1000(80) - 340.0, 1e-3);   // 62.01: the car 25 away
    other.dDistance = 70.0;
    EXPECT_NEAR(EntryFor({402.0f, 0.0f, 0.0f}).distance, Sample1000(80) - 340.0 - 180.0 + 1000.0, 1e-3);
}

TEST_F(Traffic, NoEntryBeyond4000OrWithoutTrafficPaths)
{
    // Only a path of another name and a traffic path shorter than 1.0.
    Paths(StraightPath("road9", 0, {0, 0, 0}, {100, 0, 0}) + StraightPath("ruch001", 10, {0, 0, 5}, {0.5f, 0, 5}));
    EXPECT_FALSE(EntryFor({0.0f, 0.0f, 0.0f}).found);
    g_TrafficMgr.Start();
    EXPECT_TRUE(g_TrafficMgr.AreCarsCreated());
    EXPECT_EQ(g_TrafficMgr.m_Cars[0].bUsed, 0);
    EXPECT_EQ(Engine.FindObjectByName("CivilianCar0", false, false), nullptr);

    // The nearest path's point 4000.5 from the origin: none; the same path
    // nearer the origin: found, though the player stands far out.
    FreeBezierNodes();
    Paths(StraightPath("ruch004", 0, {4000.5f, 0, 0}, {4100, 0, 0}) + StraightPath("ruch005", 10, {0, 0, 3000}, {0, 0, 3999}));
    EXPECT_FALSE(EntryFor({4050.0f, 0.0f, 0.0f}).found);
    const Entry near = EntryFor({500.0f, 0.0f, 4050.0f});
    EXPECT_TRUE(near.found);
    EXPECT_EQ(near.name, "ruch005");

    // The world entry lets the traffic start again.
    g_TrafficMgr.ResetSpawnCursors();
    EXPECT_FALSE(g_TrafficMgr.AreCarsCreated());
}

TEST_F(Traffic, StartPutsAVehicleOnThePathAndItsFirstFrameStandsItOnTheGround)
{
    AddGround(600.0f);
    Paths(StraightPath("ruch001", 0, {-500, 0, 20}, {500, 0, 20}));
    // The player by 100 (along 600 - sample 119 = 597.99): entry 257.99,
    // the car 120 behind it.
    Player.m_vPosition = vm::Float3{100.0f, 0.0f, 0.0f};
    MainGame.m_StartupFrames = 100;
    g_TrafficMgr.Start();
    const strTrafficCar& car = g_TrafficMgr.m_Cars[0];
    ASSERT_EQ(car.bUsed, 1);
    ASSERT_NE(car.hObject, nullptr);
    EXPECT_EQ(car.hObject, Engine.FindObjectByName("CivilianCar0", false, false));
    EXPECT_NE(car.hObject->hTruck, nullptr);
    EXPECT_EQ(car.hObject->bAIVehicle, 1);
    EXPECT_EQ(car.hObject->hTruck->bDriven, 1);
    EXPECT_EQ(car.hObject->hTruck->bParked, 0);
    EXPECT_EQ(std::string(car.szPath), "ruch001");
    EXPECT_NEAR(car.dDistance, Sample1000(119) - 340.0 - 120.0, 1e-3);
    EXPECT_NEAR(car.dPathLength, 1000.0, 1e-2);
    EXPECT_DOUBLE_EQ(car.dSpeed, 4.0);
    EXPECT_DOUBLE_EQ(car.dTargetSpeed, 15.0);
    EXPECT_LE(car.fAge, -10.0f);
    EXPECT_GE(car.fAge, -30.0f);
    // Made 0.5 above the ground at its distance (x = -500 + 137.99), facing +x.
    EXPECT_NEAR(car.hObject->vPosition.x, -500.0f + 137.99f, 0.05f);
    EXPECT_NEAR(car.hObject->vPosition.z, 20.0f, 1e-3f);
    EXPECT_NEAR(car.hObject->vPosition.y, 0.5f, 1e-3f);   // the ground at y 0
    EXPECT_NEAR(car.hObject->Orientation.vForward.x, 1.0f, 1e-4f);

    // Nothing before the game object's 30th frame.
    MainGame.m_StartupFrames = 29;
    Frames(1);
    EXPECT_EQ(car.bPlaced, 0);
    // The first frame: 2 ahead on the ground (0.1 over it), upright, along +x.
    MainGame.m_StartupFrames = 30;
    Frames(1);
    EXPECT_EQ(car.bPlaced, 1);
    ExpectNear3(car.hObject->vPosition, {-500.0f + 137.99f + 2.0f, 0.1f, 20.0f}, "placed");
    EXPECT_NEAR(car.hObject->Orientation.vForward.x, 1.0f, 1e-4f);
    EXPECT_NEAR(car.hObject->Orientation.vUp.y, 1.0f, 1e-4f);
    EXPECT_NEAR(car.Orientation.vRight.z, -1.0f, 1e-4f);
}

TEST_F(Traffic, ForceAndBrakeFollowSpeedTargetAndStop)
{
    struct Case {
        double target, speed;
        bool stop;
        float force, brake;
    };
    // Brake scale 20 x 3 x frame time (0.02): 1.2 per m/s.
    const Case cases[] = {
        {10.0, 5.0, false, 480.0f * 5.0f, 0.0f},
        {10.0, 2.0, false, 480.0f * 8.0f * 1.6f, 0.0f},   // below 3 m/s: x 1.6
        {10.0, 2.9, false, 480.0f * 7.1f * 1.6f, 0.0f},
        {10.0, 3.1, false, 480.0f * 6.9f, 0.0f},
        {2.0, 2.5, false, 0.0f, 0.5f * 1.2f},              // slowing down is never boosted
        {6.0, 9.0, false, 0.0f, 3.0f * 1.2f},
        {10.0, 10.0, false, 0.0f, 0.0f},
        {10.0, 2.0, true, 0.0f, 200.0f * 1.2f},
        {2.0, 9.0, true, 0.0f, 200.0f * 1.2f},
    };
    for (const Case& c : cases) {
        float force = -1.0f;
        float brake = -1.0f;
        TrafficControls(TrafficDrive(c.target, c.speed), c.stop, DT, &force, &brake);
        EXPECT_NEAR(force, c.force, 1e-3f) << c.target << " " << c.speed << " " << c.stop;
        EXPECT_NEAR(brake, c.brake, 1e-4f) << c.target << " " << c.speed << " " << c.stop;
    }
}

// While the player drives, a car's first placing goes 0.8 of the way along
// the path from where it was made (0.5 over the ground at its distance) to
// its place 2 ahead.
TEST_F(Traffic, WhileThePlayerDrivesTheFirstPlacingGoes08OfTheWay)
{
    AddGround(600.0f);
    Paths(StraightPath("ruch001", 0, {-500, 0, 0}, {500, 0, 0}));
    Player.m_vPosition = vm::Float3{0.0f, 0.0f, 300.0f};
    Player.m_bJazda = 1;
    g_TrafficMgr.InitCar(0, "ruch001", 500.0);
    const strTrafficCar& car = g_TrafficMgr.m_Cars[0];
    ASSERT_NE(car.hObject, nullptr);
    const vm::Float3 made = car.hObject->vPosition;
    EXPECT_NEAR(made.x, 0.0f, 0.05f);
    EXPECT_NEAR(made.y, 0.5f, 1e-3f);
    Frames(1);
    EXPECT_EQ(car.bPlaced, 1);
    EXPECT_NEAR(car.hObject->vPosition.x, made.x + 0.8f * 2.0f, 1e-3f);
    Player.m_bJazda = 0;
}

// A car slower than 0.15 m/s counts as standing: its standing time grows by
// the frame time, and goes back to 0 at 0.15 or faster.
TEST_F(Traffic, SlowerThan015IsStanding)
{
    AddGround(600.0f);
    Paths(StraightPath("ruch001", 0, {-500, 0, 0}, {500, 0, 0}));
    Player.m_vPosition = vm::Float3{0.0f, 0.0f, 300.0f};
    struct Case {
        double speed;
        float standing;
    };
    for (const Case& c : {Case{0.14, 1.0f + DT}, Case{0.16, 0.0f}}) {
        SCOPED_TRACE(c.speed);
        g_TrafficMgr.InitCar(0, "ruch001", 500.0);
        strTrafficCar& car = g_TrafficMgr.m_Cars[0];
        ASSERT_NE(car.hObject, nullptr);
        car.dSpeed = c.speed;   // the first frame places the car without driving it
        car.fStandingTime = 1.0f;
        Frames(1);
        ASSERT_EQ(car.bPlaced, 1);
        EXPECT_FLOAT_EQ(car.fStandingTime, c.standing);
    }
}

// The path is sampled again once the timer has run and the car has moved 1
// or more since the last sample.
TEST_F(Traffic, PathSamplesNeedAMoveOf1)
{
    AddGround(600.0f);
    Paths(StraightPath("ruch001", 0, {-500, 0, 0}, {500, 0, 0}));
    Player.m_vPosition = vm::Float3{0.0f, 0.0f, 300.0f};
    strTrafficCar& car = PlacedCar(500.0);
    struct Case {
        float moved;
        bool sampled;
    };
    for (const Case& c : {Case{0.9f, false}, Case{1.05f, true}}) {
        SCOPED_TRACE(c.moved);
        const vm::Float3 at = car.hObject->vPosition;
        car.vLastSample = vm::Float3{at.x - c.moved, at.y, at.z};
        car.fPathSampleTimer = 1.0f;   // beyond any interval
        g_TrafficMgr.m_fFrameTime = DT;
        g_TrafficMgr.DriveCar(&car);
        EXPECT_EQ(car.fPathSampleTimer == 0.0f, c.sampled);
    }
}

TEST_F(Traffic, PlayerStraightAheadStopsTheCarButNotBeside)
{
    AddGround(600.0f);
    Paths(StraightPath("ruch001", 0, {-500, 0, 0}, {500, 0, 0}));
    Player.m_vPosition = vm::Float3{0.0f, 0.0f, 300.0f};
    strTrafficCar& car = PlacedCar(500.0);   // at x = 2, facing +x, standing
    const vm::Float3 at = car.hObject->vPosition;
    struct Case {
        const char* what;
        vm::Float3 player;
        uint8_t driving;
        bool stop;
    };
    const Case cases[] = {
        {"7 ahead", {at.x + 7.0f, at.y + 1.0f, at.z}, 0, true},
        {"7 beside", {at.x, at.y + 1.0f, at.z + 7.0f}, 0, false},
        {"9 ahead on foot", {at.x + 9.0f, at.y, at.z}, 0, false},
        {"7.9 ahead on foot", {at.x + 7.9f, at.y, at.z}, 0, true},
        {"8.5 ahead on foot", {at.x + 8.5f, at.y, at.z}, 0, false},
        {"19 ahead driving", {at.x + 19.0f, at.y, at.z}, 1, true},
        {"21 ahead driving", {at.x + 21.0f, at.y, at.z}, 1, false},
        {"7 ahead, 3 aside", {at.x + 7.0f, at.y, at.z + 3.0f}, 0, false},   // dot 0.919
    };
    for (const Case& c : cases) {
        Player.m_vPosition = c.player;
        Player.m_bJazda = c.driving;
        car.bStop = 0;
        car.dSpeed = 1.0;   // last frame's: no new target
        car.dTargetSpeed = 12.0;
        car.fTargetTimer = 5.0f;
        g_TrafficMgr.m_fFrameTime = DT;
        g_TrafficMgr.DriveCar(&car);
        EXPECT_EQ(car.bStop, c.stop ? 1 : 0) << c.what;
        // Standing: the drive is 12 x 1.6.
        EXPECT_NEAR(car.fEngineForce, c.stop ? 0.0f : 480.0f * 12.0f * 1.6f, 1e-2f) << c.what;
        EXPECT_NEAR(car.fBrake, c.stop ? 200.0f * 1.2f : 0.0f, 1e-4f) << c.what;
    }
    Player.m_bJazda = 0;

    // A vehicle 15 ahead stops it at the next scan, and the scan after it is
    // gone lets it drive.
    Player.m_vPosition = vm::Float3{0.0f, 0.0f, 300.0f};
    HOBJECT parked = FixtureVehicle("Pickup", {at.x + 15.0f, 0.0f, at.z});
    car.fObstacleTimer = 1.0f;
    g_TrafficMgr.DriveCar(&car);
    EXPECT_EQ(car.bStop, 1);
    Engine.DeleteObject(parked);
    car.fObstacleTimer = 1.0f;
    g_TrafficMgr.DriveCar(&car);
    EXPECT_EQ(car.bStop, 0);

    // A vehicle stops it nearer than 18 and within a dot product of 0.8 of
    // its heading.
    struct Parked {
        const char* what;
        float ahead, aside;
        uint8_t stop;
    };
    const Parked parkedCases[] = {
        {"17 ahead", 17.0f, 0.0f, 1},
        {"19 ahead", 19.0f, 0.0f, 0},
        {"15 away at dot 0.81", 15.0f * 0.81f, 15.0f * 0.5864299f, 1},
        {"15 away at dot 0.79", 15.0f * 0.79f, 15.0f * 0.6131068f, 0},
    };
    for (const Parked& p : parkedCases) {
        HOBJECT other = FixtureVehicle("Pickup", {at.x + p.ahead, 0.0f, at.z + p.aside});
        car.fObstacleTimer = 1.0f;
        g_TrafficMgr.DriveCar(&car);
        EXPECT_EQ(car.bStop, p.stop) << p.what;
        Engine.DeleteObject(other);
    }
}

TEST_F(Traffic, CurveAheadSlowsTheCarAndDropsTheLane)
{
    AddGround(200.0f);
    Paths(LPath());
    Player.m_vPosition = vm::Float3{50.0f, 0.0f, 300.0f};
    g_TrafficMgr.InitCar(0, "ruch001", 10.0);
    strTrafficCar& car = g_TrafficMgr.m_Cars[0];
    ASSERT_NE(car.hObject, nullptr);
    // From 2 before to 20 beyond: the corner at 100 lies ahead of 85 and
    // of 101 (from 99), not of 75 nor of 103 (from 101, all north).
    struct Case {
        double at;
        bool curve;
    };
    // 79 looks to 99, 81 to 101; 102.1 looks from 100.1, past the corner.
    for (const Case& c : {Case{75.0, false}, Case{85.0, true}, Case{101.0, true}, Case{103.0, false},
                          Case{79.0, false}, Case{81.0, true}, Case{102.1, false}}) {
        car.dDistance = c.at;
        car.fCurveTimer = 5.0f;
        car.fTargetTimer = 5.0f;
        car.fPlacedTime = 20.0f;
        car.dTargetSpeed = 12.0;
        car.dSpeed = 4.0;
        car.bPlaced = 1;
        g_TrafficMgr.m_fFrameTime = DT;
        car.vLastSample = car.hObject->vPosition;   // no new path sample
        g_TrafficMgr.DriveCar(&car);
        EXPECT_EQ(car.bCurveAhead, c.curve ? 1 : 0) << c.at;
        EXPECT_DOUBLE_EQ(car.dTargetSpeed, c.curve ? 6.0 : 12.0) << c.at;
        EXPECT_FLOAT_EQ(car.fTargetTimer, c.curve ? 2.0f : 5.0f - DT) << c.at;
    }
}

// A curve is a path direction within the look ahead whose dot product with
// the first one is below 0.7: a bend of 46 degrees (0.695) is one, a bend of
// 44 degrees (0.719) is not.
TEST_F(Traffic, BendsBeyondDot07AreCurves)
{
    AddGround(300.0f);
    // Straight along +x to (100, 0, 0), then straight on, turned by the angle.
    const auto bent = [](const char* name, int nr, float degrees) {
        const float c = std::cos(degrees * 3.14159265f / 180.0f), s = std::sin(degrees * 3.14159265f / 180.0f);
        char text[1024];
        std::snprintf(text, sizeof(text),
                      "bezier_node %s\r\nnr %d\r\npos 0 0 0\r\nksztalt1 33.3333 0 0\r\nksztalt2 66.6667 0 0\r\n"
                      "next_in_path_nr %d\r\n\r\n"
                      "bezier_node %s_bend\r\nnr %d\r\npos 100 0 0\r\nksztalt1 %g 0 %g\r\nksztalt2 %g 0 %g\r\n"
                      "next_in_path_nr %d\r\n\r\n"
                      "bezier_node %s_end\r\nnr %d\r\npos %g 0 %g\r\nnext_in_path_nr 9999\r\n\r\n",
                      name, nr, nr + 1, name, nr + 1, 100.0f + 33.3333f * c, 33.3333f * s, 100.0f + 66.6667f * c,
                      66.6667f * s, nr + 2, name, nr + 2, 100.0f + 100.0f * c, 100.0f * s);
        return std::string(text);
    };
    Paths(bent("ruch001", 0, 46.0f) + bent("ruch002", 10, 44.0f));
    Player.m_vPosition = vm::Float3{50.0f, 0.0f, 300.0f};
    struct Case {
        const char* path;
        bool curve;
    };
    for (const Case& c : {Case{"ruch001", true}, Case{"ruch002", false}}) {
        SCOPED_TRACE(c.path);
        g_TrafficMgr.InitCar(0, c.path, 10.0);
        strTrafficCar& car = g_TrafficMgr.m_Cars[0];
        ASSERT_NE(car.hObject, nullptr);
        car.dDistance = 85.0;   // the bend at 100 lies ahead
        car.fCurveTimer = 5.0f;
        car.fTargetTimer = 5.0f;
        car.fPlacedTime = 20.0f;
        car.dTargetSpeed = 12.0;
        car.dSpeed = 4.0;
        car.bPlaced = 1;
        g_TrafficMgr.m_fFrameTime = DT;
        car.vLastSample = car.hObject->vPosition;   // no new path sample
        g_TrafficMgr.DriveCar(&car);
        EXPECT_EQ(car.bCurveAhead, c.curve ? 1 : 0);
        EXPECT_DOUBLE_EQ(car.dTargetSpeed, c.curve ? 6.0 : 12.0);
    }
}

TEST_F(Traffic, SteersTowardsTheLaneRightOfThePath)
{
    AddGround(600.0f);
    Paths(StraightPath("ruch001", 0, {-500, 0, 0}, {500, 0, 0}));
    Player.m_vPosition = vm::Float3{0.0f, 0.0f, 300.0f};
    strTrafficCar& car = PlacedCar(400.0);   // at x = -98, on the centre line, facing +x (right is -z)
    car.fPathSampleTimer = 1.0f;
    car.vLastSample = vm::Float3{0.0f, 0.0f, 1000.0f};
    // In its first 8 s the car keeps to the centre line: no steering.
    g_TrafficMgr.DriveCar(&car);
    EXPECT_NEAR(car.fSteering, 0.0f, 1e-4f);
    car.fPlacedTime = 7.9f;
    g_TrafficMgr.DriveCar(&car);
    EXPECT_NEAR(car.fSteering, 0.0f, 1e-4f);
    // Later the lane lies 2 to its right, 4 ahead: b = r . (4, 0, -2)/|..| = 0.447.
    car.fPlacedTime = 8.1f;
    g_TrafficMgr.DriveCar(&car);
    EXPECT_NEAR(car.fSteering, 0.3f * 0.4472f, 2e-3f);
    // Turned across the path (facing +z, its right axis +x along the path):
    // both shares are held at 0.5, and so is the steering.
    strOrientation across;
    const vm::Float3 north{0.0f, 0.0f, 1.0f};
    SetOrientationDirection(&north, &across);
    Engine.SetObjectTransform(car.hObject, &car.hObject->vPosition, &across, false, true);
    g_TrafficMgr.DriveCar(&car);
    EXPECT_NEAR(car.fSteering, 0.5f, 1e-5f);
}

// A new target speed, 10 + a random 0..3 m/s for 6 s, is drawn when the timer
// has run out or the car is slower than 0.25 m/s.
TEST_F(Traffic, TargetSpeedsOf10To13For6Seconds)
{
    AddGround(600.0f);
    Paths(StraightPath("ruch001", 0, {-500, 0, 0}, {500, 0, 0}));
    Player.m_vPosition = vm::Float3{0.0f, 0.0f, 300.0f};
    strTrafficCar& car = PlacedCar(500.0);
    struct Case {
        float timer;
        double speed;
        bool drawn;
    };
    for (const Case& c : {Case{0.01f, 4.0, true}, Case{0.03f, 4.0, false}, Case{5.0f, 0.24, true},
                          Case{5.0f, 0.26, false}}) {
        SCOPED_TRACE(testing::Message() << c.timer << " " << c.speed);
        car.fTargetTimer = c.timer;
        car.dSpeed = c.speed;
        car.dTargetSpeed = 20.0;
        g_TrafficMgr.m_fFrameTime = DT;
        g_TrafficMgr.DriveCar(&car);
        if (c.drawn) {
            EXPECT_FLOAT_EQ(car.fTargetTimer, 6.0f);
            EXPECT_GE(car.dTargetSpeed, 10.0);
            EXPECT_LT(car.dTargetSpeed, 13.0);
        } else {
            EXPECT_FLOAT_EQ(car.fTargetTimer, c.timer - DT);
            EXPECT_EQ(car.dTargetSpeed, 20.0);
        }
    }
    double least = 20.0, most = 0.0;
    for (int i = 0; i < 300; ++i) {
        car.fTargetTimer = 0.0f;
        g_TrafficMgr.DriveCar(&car);
        least = std::min(least, car.dTargetSpeed);
        most = std::max(most, car.dTargetSpeed);
    }
    EXPECT_GE(least, 10.0);
    EXPECT_LT(least, 10.1);
    EXPECT_GT(most, 12.9);
    EXPECT_LT(most, 13.0);
}

TEST_F(Traffic, LightsAreOnBefore5AndAfter20)
{
    AddGround(600.0f);
    Paths(StraightPath("ruch001", 0, {-500, 0, 0}, {500, 0, 0}));
    Player.m_vPosition = vm::Float3{0.0f, 0.0f, 300.0f};
    strTrafficCar& car = PlacedCar(500.0);
    struct Case {
        float hour;
        uint8_t on;
    };
    for (const Case& c : {Case{12.0f, 0}, Case{4.0f + 59.0f / 60.0f, 1}, Case{5.0f, 0}, Case{20.0f, 0},
                          Case{20.0f + 1.0f / 60.0f, 1}, Case{0.0f, 1}, Case{6.0f, 0}}) {
        Env.m_fPora = c.hour;
        Frames(1);
        EXPECT_EQ(car.bLightsOn, c.on) << c.hour;
    }
}

TEST_F(Traffic, CarOnItsRoofFarAwayComesBackNearThePlayer)
{
    AddGround(1000.0f);
    Paths(StraightPath("ruch001", 0, {-500, 0, 0}, {500, 0, 0}));
    Player.m_vPosition = vm::Float3{0.0f, 0.0f, 300.0f};
    strTrafficCar& car = PlacedCar(900.0);   // at x = 402
    HOBJECT object = car.hObject;
    // Seen close by, it stays while it lies on its roof; after 6 s it is marked.
    object->bVisible = 1;
    object->fCameraDistance = 10.0f;
    strOrientation roof;
    const vm::Float3 forward{1.0f, 0.0f, 0.0f};
    SetOrientationDirection(&forward, &roof);
    RotateOrientationAxis(&forward, &roof, vm::PI);
    Engine.SetObjectTransform(object, &object->vPosition, &roof, false, true);
    Engine.m_FrameTime = 0.1f;
    for (int i = 0; i < 59; ++i)
        g_TrafficMgr.Update();
    EXPECT_EQ(car.bRecycle, 0);
    g_TrafficMgr.Update();
    g_TrafficMgr.Update();
    EXPECT_EQ(car.bRecycle, 1);
    EXPECT_NEAR(object->vPosition.x, 402.0f, 0.5f);
    // Marked, it has no engine force and no steering.
    g_TrafficMgr.Update();
    EXPECT_EQ(car.fEngineForce, 0.0f);
    EXPECT_EQ(car.fSteering, 0.0f);
    // Young it stays; older than 5 s and over 600 from the player it comes
    // back at the path point nearest him, upright, and drives again.
    Player.m_vPosition = vm::Float3{-450.0f, 0.0f, 10.0f};
    car.fAge = 4.9f;
    g_TrafficMgr.Update();
    EXPECT_EQ(car.bRecycle, 1);
    car.fAge = 5.5f;
    g_TrafficMgr.Update();
    EXPECT_EQ(car.bRecycle, 0);
    EXPECT_EQ(car.hObject, object);
    EXPECT_NEAR(object->vPosition.x, -450.0f, 3.0f);
    EXPECT_NEAR(object->vPosition.z, 0.0f, 0.01f);
    EXPECT_NEAR(object->Orientation.vUp.y, 1.0f, 1e-3f);
    EXPECT_NEAR(object->Orientation.vForward.x, 1.0f, 1e-3f);
    EXPECT_EQ(car.dDistance, 0.0);   // 50.25 along, 340 behind: the start
    EXPECT_EQ(std::string(car.szPath), "ruch001");
}

// The recycling check: a car stays while it is not stuck (standing at most
// 5 s, or within 120 of the camera and seen, or within 60), not both marked
// and unseen, and near (below 600 from the player, younger than 5 s, or seen
// and below 1200); a marked car older than 5 s beyond 600 comes back at once.
// One that fails comes back at the entry point nearest the player.
TEST_F(Traffic, RecyclingKeepsCarsThatAreNearSeenOrMoving)
{
    AddGround(1000.0f);
    Paths(StraightPath("ruch001", 0, {-500, 0, 0}, {500, 0, 0}));
    struct Case {
        const char* what;
        uint8_t marked, seen;
        float camera, player, age, standing;
        bool back;
    };
    const Case cases[] = {
        {"marked, seen, 599 from the player", 1, 1, 10.0f, 599.0f, 5.5f, 0.0f, false},
        {"marked, seen, 601 from the player", 1, 1, 10.0f, 601.0f, 5.5f, 0.0f, true},
        {"marked and unseen, near", 1, 0, 500.0f, 100.0f, 6.0f, 0.0f, true},
        {"unseen, 599 from the player", 0, 0, 500.0f, 599.0f, 6.0f, 0.0f, false},
        {"unseen, 601 from the player", 0, 0, 500.0f, 601.0f, 6.0f, 0.0f, true},
        {"unseen, 601 from the player, 4.9 s old", 0, 0, 500.0f, 601.0f, 4.9f, 0.0f, false},
        {"seen, 1199 from the player", 0, 1, 500.0f, 1199.0f, 6.0f, 0.0f, false},
        {"seen, 1201 from the player", 0, 1, 500.0f, 1201.0f, 6.0f, 0.0f, true},
        {"standing 5 s, unseen far from the camera", 0, 0, 500.0f, 100.0f, 6.0f, 5.0f, false},
        {"standing 5.1 s, unseen far from the camera", 0, 0, 500.0f, 100.0f, 6.0f, 5.1f, true},
        {"standing 5.1 s, seen 120 from the camera", 0, 1, 120.0f, 100.0f, 6.0f, 5.1f, false},
        {"standing 5.1 s, seen 121 from the camera", 0, 1, 121.0f, 100.0f, 6.0f, 5.1f, true},
        {"standing 5.1 s, unseen 60 from the camera", 0, 0, 60.0f, 100.0f, 6.0f, 5.1f, false},
        {"standing 5.1 s, unseen 61 from the camera", 0, 0, 61.0f, 100.0f, 6.0f, 5.1f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player.m_vPosition = vm::Float3{0.0f, 0.0f, 300.0f};
        strTrafficCar& car = PlacedCar(900.0);   // at x = 402
        ASSERT_NE(car.hObject, nullptr);
        ASSERT_NEAR(car.hObject->vPosition.x, 402.0f, 0.5f);
        car.bRecycle = c.marked;
        car.hObject->bVisible = c.seen;
        car.hObject->fCameraDistance = c.camera;
        car.fAge = c.age;
        car.fStandingTime = c.standing;
        // The player off the path, back along x by 0.6 of the distance.
        const vm::Float3 at = car.hObject->vPosition;
        Player.m_vPosition = vm::Float3{at.x - 0.6f * c.player, at.y, 0.8f * c.player};
        Frames(1);
        // Back: at the path point nearest the player (points 5.03 apart).
        EXPECT_NEAR(car.hObject->vPosition.x, c.back ? at.x - 0.6f * c.player : at.x, 3.0f);
    }
}

// The time on the roof starts again whenever the car stands upright: 5 s on
// its roof, one frame upright and 5 s more leave it unmarked.
TEST_F(Traffic, UprightFrameStartsTheRoofTimeAgain)
{
    AddGround(1000.0f);
    Paths(StraightPath("ruch001", 0, {-500, 0, 0}, {500, 0, 0}));
    Player.m_vPosition = vm::Float3{0.0f, 0.0f, 300.0f};
    strTrafficCar& car = PlacedCar(900.0);
    HOBJECT object = car.hObject;
    object->bVisible = 1;
    object->fCameraDistance = 10.0f;
    const vm::Float3 forward{1.0f, 0.0f, 0.0f};
    strOrientation roof, upright;
    SetOrientationDirection(&forward, &upright);
    SetOrientationDirection(&forward, &roof);
    RotateOrientationAxis(&forward, &roof, vm::PI);
    Engine.m_FrameTime = 0.1f;
    Engine.SetObjectTransform(object, &object->vPosition, &roof, false, true);
    for (int i = 0; i < 50; ++i)
        g_TrafficMgr.Update();
    EXPECT_GT(car.fUpsideDownTime, 4.5f);
    Engine.SetObjectTransform(object, &object->vPosition, &upright, false, true);
    g_TrafficMgr.Update();
    EXPECT_EQ(car.fUpsideDownTime, 0.0f);
    Engine.SetObjectTransform(object, &object->vPosition, &roof, false, true);
    for (int i = 0; i < 50; ++i)
        g_TrafficMgr.Update();
    EXPECT_EQ(car.bRecycle, 0);
}

TEST_F(Traffic, RespawnWithoutPathLogsIt)
{
    AddGround(100.0f);
    Paths(StraightPath("ruch001", 0, {0, 0, 0}, {100, 0, 0}));
    strTrafficCar& car = PlacedCar(50.0);
    const vm::Float3 before = car.hObject->vPosition;
    FreeBezierNodes();
    g_TrafficMgr.Respawn(&car);
    EXPECT_TRUE(Logged("ZnajdzNajblizszegoBeziera false"));
    ExpectNear3(car.hObject->vPosition, before, "stays");
}

TEST_F(Traffic, EngineFrequencyFollowsSpeed)
{
    struct Case {
        double speed;
        uint32_t hz;
    };
    for (const Case& c : {Case{0.0, 10000}, Case{10.0, 40000}, Case{5.0, 17500}, Case{-10.0, 40000},
                          Case{30.0, 200000}, Case{25.0, 197500}})
        EXPECT_EQ(TrafficEngineFrequency(c.speed), c.hz) << c.speed;
}

// Exhaust smoke only within 60 of the player: "dymek_rura" at the socket
// "rura", again 0.02 s later.
TEST_F(Traffic, SmokePuffsWithin60OfThePlayer)
{
    AddGround(600.0f);
    Paths(StraightPath("ruch001", 0, {-500, 0, 0}, {500, 0, 0}));
    Player.m_vPosition = vm::Float3{0.0f, 0.0f, 300.0f};
    FX.ClearCache();
    FX.RemoveAllEffects();
    FX.RebuildFreeList();
    strFXDef& smoke = FX.m_FXCache[0];
    InitFxDefinition(&smoke);
    std::snprintf(smoke.m_szName, sizeof(smoke.m_szName), "%s", "dymek_rura");
    strTrafficCar& car = PlacedCar(500.0);
    ASSERT_NE(car.hObject, nullptr);
    const vm::Float3 at = car.hObject->vPosition;
    struct Case {
        float away;
        bool puffs;
    };
    for (const Case& c : {Case{59.5f, true}, Case{60.5f, false}}) {
        SCOPED_TRACE(c.away);
        FX.RemoveAllEffects();
        FX.RebuildFreeList();
        Player.m_vPosition = vm::Float3{at.x, at.y, at.z + c.away};
        car.fSmokeTimer = 0.01f;
        Frames(1);
        EXPECT_FLOAT_EQ(car.fSmokeTimer, c.puffs ? 0.02f : 0.01f - DT);
        int puffs = 0;
        for (int32_t slot = 1; slot < MAX_FX_INSTANCES; ++slot)
            puffs += FX.m_Instances[slot].m_bUsed && std::strcmp(FX.m_Instances[slot].m_szName, "dymek_rura") == 0;
        EXPECT_EQ(puffs, c.puffs ? 1 : 0);
    }
    FX.RemoveAllEffects();
    FX.ClearCache();
}

TEST_F(Traffic, RemoveAllDeletesTheCars)
{
    AddGround(100.0f);
    Paths(StraightPath("ruch001", 0, {0, 0, 0}, {100, 0, 0}));
    PlacedCar(50.0);
    ASSERT_NE(Engine.FindObjectByName("CivilianCar0", false, false), nullptr);
    g_TrafficMgr.RemoveAll();
    EXPECT_EQ(Engine.FindObjectByName("CivilianCar0", false, false), nullptr);
    EXPECT_EQ(g_TrafficMgr.m_Cars[0].bUsed, 0);
    EXPECT_EQ(g_TrafficMgr.m_Cars[0].hObject, nullptr);
    EXPECT_EQ(std::size(g_TrafficMgr.m_Cars), 20u);   // the car slots
}

TEST_F(Traffic, EachTouchOfThePlayersVehicleStartsHitbigOnce)
{
    constexpr const char* HITBIG = "effects\\ff\\hitbig.ffe";
    const std::string saved = testsupport::ReadWholeFile(plat::NativePath(HITBIG));
    plat::CreateFolder("effects\\ff");
    testsupport::WriteWholeFile(plat::NativePath(HITBIG), "constant 100 10000 0 0 0 0 5000 0 0 0\r\n");
    ReleaseDirectInput();
    testjoy::EffectLog log;
    ASSERT_TRUE(AddJoystickDevice(std::make_unique<testjoy::ScriptedJoystick>("wheel", false, &log)));
    SelectJoystick(0);
    ASSERT_GE(log.Count("create"), 1);
    const int before = log.Count("start");   // an endless "spring" starts on selection

    AddGround(100.0f);
    Paths(StraightPath("ruch001", 0, {-90, 0, 0}, {90, 0, 0}));
    Player.m_vPosition = vm::Float3{0.0f, 0.0f, 60.0f};
    strTrafficCar& car = PlacedCar(10.0);
    HOBJECT mine = FixtureVehicle("Pickup", {0.0f, 0.0f, 60.0f});
    ASSERT_NE(mine, nullptr);
    Player.m_hObject = mine;
    Player.m_bJazda = 1;
    const vm::Float3 at = car.hObject->vPosition;
    strOrientation o;
    // Far, touching for three frames, far, touching again; on foot nothing.
    const struct {
        float dz;
        int starts;
    } steps[] = {{60.0f, 0}, {1.0f, 1}, {1.0f, 1}, {1.0f, 1}, {60.0f, 1}, {1.0f, 2}};
    for (const auto& s : steps) {
        const vm::Float3 p{at.x, at.y, at.z + s.dz};
        Engine.SetObjectTransform(mine, &p, &o, false, true);
        Player.m_vPosition = p;
        car.bStop = 0;
        Frames(1);
        EXPECT_EQ(log.Count("start"), before + s.starts) << s.dz;
    }
    const vm::Float3 away{at.x, at.y, at.z + 60.0f};
    Engine.SetObjectTransform(mine, &away, &o, false, true);
    Frames(1);
    Player.m_bJazda = 0;
    const vm::Float3 close{at.x, at.y, at.z + 1.0f};
    Engine.SetObjectTransform(mine, &close, &o, false, true);
    Frames(1);
    EXPECT_EQ(log.Count("start"), before + 2);

    Player.m_hObject = nullptr;
    ReleaseDirectInput();
    if (saved.empty())
        plat::RemoveFile(HITBIG);
    else
        testsupport::WriteWholeFile(plat::NativePath(HITBIG), saved);
}

} // namespace

namespace {

TEST_F(Traffic, TheGameStartsTheTrafficOutsideAMultiplayerGameOnly)
{
    AddGround(600.0f);
    Paths(StraightPath("ruch001", 0, {-500, 0, 0}, {500, 0, 0}));
    Engine.m_bWorldReady = 1;
    // In a multiplayer game the frames after the 22nd start nothing.
    Multi.m_bMultiOn = 1;
    MainGame.m_StartupFrames = 39;
    MainGame.UpdateWorldStart();
    EXPECT_FALSE(g_TrafficMgr.AreCarsCreated());
    EXPECT_EQ(Engine.FindObjectByName("CivilianCar0", false, false), nullptr);
    // Alone, the next frame starts it.
    Multi.m_bMultiOn = 0;
    MainGame.UpdateWorldStart();
    EXPECT_TRUE(g_TrafficMgr.AreCarsCreated());
    EXPECT_NE(Engine.FindObjectByName("CivilianCar0", false, false), nullptr);
    MainGame.m_StartupFrames = 100;
}

} // namespace
