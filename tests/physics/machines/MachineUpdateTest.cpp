// The per-frame machine update on fixture vehicles built from box meshes
// (GL-free): the wheel band over static ground slabs, wheels in water, the
// wheel spin, the turned wheels, the hitch points, the steering wheel and the
// driver figure (a skinned stand-in with the three driving animations), the
// behaviours' order, the machine state sent to the other players with its
// 56-byte block, and the box tests. Expected values are worked by hand from
// the update's rules: wheel radius r = 0.4, the contact at most 1.6 r below
// the socket, the band k x r (0.1, planter 0.16, grain trailer on a drawbar
// 0.15, car 0.2), 4 (menu 10) per second, the cover sinking 0.23.
#include "tests/multiplayer/SentRecords.h"
#include "tests/physics/world/PhysicsTestSupport.h"
#include "tests/physics/world/SkinModelMeshes.h"

#include "core/base/Orientation.h"
#include "core/engine/StandInCalls.h"
#include "core/objects/ObjectOps.h"
#include "multiplayer/Multi.h"
#include "physics/vehicles/Truck.h"
#include "ui/Menu.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

using namespace physicstest;

constexpr float kDt = 0.01f;
constexpr float kPy = 2.5f;   // every wheel socket's height: the vehicles stand at y 2, sockets 0.5 up
constexpr vm::Float3 kAt{0.0f, 2.0f, 0.0f};

// Socket lines give x, then z (along), then y (up).
constexpr char kSockets[] = "socket w0 -1 1.5 0.5\r\nsocket w1 1 1.5 0.5\r\nsocket w2 -1 -1.5 0.5\r\n"
                            "socket w3 1 -1.5 0.5\r\nsocket hak 0 -2.5 0.6\r\nsocket zs 0 2.1 0.6\r\n"
                            "socket kierowca 0.3 0.2 1.4\r\nsocket kier 0.3 0.6 1.6\r\n";
// A body with its wheel sockets only.
constexpr char kBareSockets[] = "socket w0 -1 1.5 0.5\r\nsocket w1 1 1.5 0.5\r\nsocket w2 -1 -1.5 0.5\r\n"
                                "socket w3 1 -1.5 0.5\r\n";

constexpr char kFrontRear[] = "front_wheel models\\mu_wheel.x w0 1\nfront_wheel models\\mu_wheel.x w1 1\n"
                              "rear_wheel models\\mu_wheel.x w2 1\nrear_wheel models\\mu_wheel.x w3 1\n";
constexpr char kPlainWheels[] = "rear_wheel models\\mu_wheel.x w0 1\nrear_wheel models\\mu_wheel.x w1 1\n"
                                "rear_wheel models\\mu_wheel.x w2 1\nwheel_invisible models\\mu_wheel.x w3 1\n";

// Name, body, description lines (the wheels added by the table).
struct strFixture {
    const char* name;
    const char* body;
    const char* lines;
    const char* wheels;
};
const strFixture kFixtures[] = {
    {"Ciagnik", "models\\mu_tractor.x",
     "traktor\nhak hak\nsteering_wheel models\\mu_steer.x kier\n", kFrontRear},
    {"Kombajn", "models\\mu_combine.x", "kombajn\n", kFrontRear},
    {"Przyczepa", "models\\mu_trailer.x", "przyczepa\n", kPlainWheels},
    {"Sadzarka", "models\\mu_planter.x", "sadzarka\n", kPlainWheels},
    {"Auto", "models\\mu_car.x", "car\nsadzarka\n", kPlainWheels},
    {"Skret", "models\\mu_turn.x", "limited_wheel_turn\n", kFrontRear},
    {"Wywrotka", "models\\mu_grain.x", "przyczepa\ngrain\nzaczep models\\mu_drawbar.x zs tp tt\n", kFrontRear},
    {"Heder", "models\\mu_header.x", "heder\n",
     "rear_wheel models\\mu_wheel.x w0 1\nrear_wheel models\\mu_wheel.x w1 1\nrear_wheel models\\mu_wheel.x w2 1\n"},
    {"Goly", "models\\mu_bare.x", "hak nowhere\nsteering_wheel models\\mu_steer.x nowhere\n", kPlainWheels},
};

// A skinned figure with the three driving animations, two seconds each.
class FigureMeshes : public SkinModelMeshes {
public:
    FigureMeshes()
    {
        for (const char* name : {"drive", "drive_left", "drive_right"})
            AddAnimation(name, 2.0f);
    }
};

class MachineUpdate : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        InstallMeshMgr(&m_Meshes);
        m_Meshes.SetBox("models\\mu_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        std::vector<std::pair<const char*, const char*>> sockets;
        std::string script;
        for (const strFixture& f : kFixtures) {
            m_Meshes.SetBox(f.body, {{-1.0f, 0.0f, -2.0f}, {1.0f, 1.5f, 2.0f}});
            sockets.emplace_back(f.body, std::strcmp(f.name, "Goly") ? kSockets : kBareSockets);
            script += std::string("Vehicle ") + f.name + "\nprefab " + f.body + "\n" + f.lines + f.wheels;
        }
        sockets.emplace_back("models\\mu_drawbar.x", "socket tp 0 -1 0\r\nsocket tt 0 1.2 0.1\r\n");
        LoadSocketFiles("machine", sockets);
        LoadFixtureVehicles("machine.txt", script);
        Physics.m_fDt = kDt;
        Engine.m_FrameTime = kDt;
        Multi.m_bMultiOn = 0;
        Menu.m_bOn = 0;
        Panel.m_dwWarning = 0;
        Panel.m_fWarningTime = 0.0f;
        ResetPlayer();
        ClearStandInCalls();
    }
    void TearDown() override
    {
        Physics.m_bNoteMachineBehaviours = 0;
        Multi.m_bMultiOn = 0;
        Multi.m_bHost = 0;
        Menu.m_bOn = 0;
        Panel.m_dwWarning = 0;
        Panel.m_fWarningTime = 0.0f;
        ResetPlayer();
        ClearStandInCalls();
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }
    static void ResetPlayer()
    {
        Player.m_hObject = nullptr;
        Player.m_bJazda = 0;
        Player.m_dwCameraMode = 1;
        Player.m_bTransition = 0;
        Player.m_hTransitionVehicle = nullptr;
    }

    // A static slab of ground, its top at the height, over all of x and the
    // z range given; a water surface when asked.
    HOBJECT Slab(float top, bool water = false, float zMin = -50.0f, float zMax = 50.0f)
    {
        const std::string file = "models\\mu_slab" + std::to_string(m_Slabs++) + ".x";
        m_Meshes.SetBox(file.c_str(), {{-50.0f, top - 1.0f, zMin}, {50.0f, top, zMax}});
        HOBJECT slab = Add(file.c_str(), {0.0f, 0.0f, 0.0f}, 5);
        slab->bWater = water ? 1 : 0;
        Physics.AddTriMeshBody(slab);
        return slab;
    }

    static std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        for (int i = 0; i < StandInCallCount(); ++i)
            calls.push_back(std::string(StandInCallName(i)) + " " + StandInCallText(i));
        return calls;
    }
    // The vehicle-values records (517) that reached the server since the last look.
    static int Sends(multitest::SentRecords& sent) { return static_cast<int>(sent.OfType(517).size()); }

    FigureMeshes m_Meshes;
    int m_Slabs = 0;
};

void ExpectVector(const vm::Float3& got, vm::Float3 want, float tolerance, const char* what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

TEST_F(MachineUpdate, WheelsStandInTheirBandAroundTheSocket)
{
    // Ground: none (G = Py + 3.5, beyond 1.6 r: C = Py - 0.64, T = Py - 0.24),
    // or a slab top. S0 is the height shown last frame.
    struct strCase {
        const char* what;
        const char* vehicle;
        int wheel;
        bool ground;
        float top;
        float s0;
        bool menu;
        float cover;     // WheelCover, the shown value starting at 0
        float want;
    };
    const float noGround = 0.0f;
    const strCase cases[] = {
        {"no ground: down to the band's foot at 4/s", "Przyczepa", 0, false, noGround, 2.5f, false, 0.0f, 2.46f},
        {"far above: into the band first, then 4/s", "Przyczepa", 0, false, noGround, 9.0f, false, 0.0f, 2.50f},
        {"a car's band 0.2 r", "Auto", 0, false, noGround, 9.0f, false, 0.0f, 2.54f},
        {"a car's band 0.2 r, 10/s in the menu", "Auto", 0, false, noGround, 9.0f, true, 0.0f, 2.48f},
        {"ground in reach: T = G + r, clamped up", "Przyczepa", 1, true, 2.3f, 2.5f, false, 0.0f, 2.54f},
        {"ground 1 above: contact 1.6 r below", "Przyczepa", 1, true, 3.5f, 2.5f, false, 0.0f, 2.46f},
        {"a planter's band 0.16 r, stops at T", "Sadzarka", 2, false, noGround, 2.44f, false, 0.0f, 2.436f},
        {"plain band from the same start", "Przyczepa", 2, false, noGround, 2.44f, false, 0.0f, 2.46f},
        {"a car overrides the planter", "Auto", 2, false, noGround, 2.44f, false, 0.0f, 2.42f},
        {"planter, T inside the band: 4/s", "Sadzarka", 0, true, 2.12f, 2.44f, false, 0.0f, 2.48f},
        {"tractor front wheel at its socket", "Ciagnik", 0, true, 2.3f, 9.0f, false, 0.0f, 2.5f},
        {"tractor front wheel sinks with the cover", "Ciagnik", 1, false, noGround, 2.0f, false, 1.0f,
         2.5f - 0.23f * 0.012f},
        {"tractor rear wheel in its band", "Ciagnik", 2, true, 2.3f, 2.5f, false, 0.0f, 2.54f},
        {"combine front wheel at its socket", "Kombajn", 1, false, noGround, 2.3f, false, 0.0f, 2.5f},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT vehicle = FixtureVehicle(c.vehicle, kAt);
        ASSERT_TRUE(vehicle);
        HOBJECT slab = c.ground ? Slab(c.top) : nullptr;
        strTruck& t = *vehicle->hTruck;
        t.WheelShownHeight[c.wheel] = c.s0;
        t.WheelCover[c.wheel] = c.cover;
        t.WheelCoverShown[c.wheel] = 0.0f;
        Menu.m_bOn = c.menu ? 1 : 0;
        Physics.UpdateMachine(vehicle);
        Menu.m_bOn = 0;
        EXPECT_NEAR(t.WheelShownHeight[c.wheel], c.want, 1e-5f);
        const vm::Float3 socket{c.wheel % 2 ? 1.0f : -1.0f, c.want, c.wheel < 2 ? 1.5f : -1.5f};
        ExpectVector(t.WheelCentre[c.wheel], socket, 1e-5f, "centre");
        ExpectVector(t.WheelCentreCopy[c.wheel], socket, 1e-5f, "copy");
        ExpectVector(t.hWheels[c.wheel]->vPosition, socket, 1e-5f, "wheel object");
        Engine.DeleteObject(vehicle);
        if (slab)
            Engine.DeleteObject(slab);
    }

    // A "wheel_invisible" wheel is hidden while the others take the
    // vehicle's visibility.
    HOBJECT trailer = FixtureVehicle("Przyczepa", kAt);
    ASSERT_TRUE(trailer);
    strTruck& t = *trailer->hTruck;
    t.hWheels[3]->dwFlags |= 1u;
    Physics.UpdateMachine(trailer);
    EXPECT_EQ(t.hWheels[0]->dwFlags & 1u, 1u);
    EXPECT_EQ(t.hWheels[3]->dwFlags & 1u, 0u);
    trailer->dwFlags &= ~1u;
    Physics.UpdateMachine(trailer);
    EXPECT_EQ(t.hWheels[0]->dwFlags & 1u, 0u);
}

TEST_F(MachineUpdate, WheelsInWaterWarnTheDriverAndFourWearTheVehicleOut)
{
    struct strCase {
        const char* what;
        bool player;
        bool frontOnly;   // water under the front wheels, ground under the rear
        float wear;
        int32_t count;
        float wantWear;
        uint32_t warning;
    };
    const strCase cases[] = {
        {"four wheels of the player's vehicle", true, false, 0.3f, 4, 1.0f, 26},
        {"two wheels: only the warning", true, true, 0.3f, 2, 0.3f, 26},
        {"worn out already: no warning", true, true, 1.0f, 2, 1.0f, 0},
        {"another vehicle: nothing", false, false, 0.3f, 0, 0.3f, 0},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT vehicle = FixtureVehicle("Ciagnik", kAt);
        ASSERT_TRUE(vehicle);
        HOBJECT water = Slab(2.2f, true, c.frontOnly ? 0.0f : -50.0f, 50.0f);
        HOBJECT ground = c.frontOnly ? Slab(2.2f, false, -50.0f, 0.0f) : nullptr;
        Player.m_hObject = c.player ? vehicle : nullptr;
        vehicle->fWear = c.wear;
        Panel.m_dwWarning = 0;
        Panel.m_fWarningTime = 0.0f;
        Physics.UpdateMachine(vehicle);
        EXPECT_EQ(vehicle->hTruck->WaterWheelCount, c.count);
        EXPECT_FLOAT_EQ(vehicle->fWear, c.wantWear);
        EXPECT_EQ(Panel.m_dwWarning, c.warning);
        EXPECT_FLOAT_EQ(Panel.m_fWarningTime, c.warning ? 5.0f : 0.0f);
        Player.m_hObject = nullptr;
        Engine.DeleteObject(vehicle);
        Engine.DeleteObject(water);
        if (ground)
            Engine.DeleteObject(ground);
    }

    // A pass the network skipped keeps the last count: still worn out; the
    // flag is cleared and the wheels stay where the network put them.
    HOBJECT vehicle = FixtureVehicle("Ciagnik", kAt);
    ASSERT_TRUE(vehicle);
    HOBJECT water = Slab(2.2f, true);
    Player.m_hObject = vehicle;
    Physics.UpdateMachine(vehicle);
    ASSERT_EQ(vehicle->hTruck->WaterWheelCount, 4);
    Engine.DeleteObject(water);
    vehicle->fWear = 0.5f;
    vehicle->hTruck->WheelsPlacedByNetwork = 1;
    const vm::Float3 placed{7.0f, 7.0f, 7.0f};
    Engine.SetObjectTransform(vehicle->hTruck->hWheels[0], &placed, &vehicle->Orientation, false, true);
    Physics.UpdateMachine(vehicle);
    EXPECT_EQ(vehicle->hTruck->WaterWheelCount, 4);
    EXPECT_FLOAT_EQ(vehicle->fWear, 1.0f);
    EXPECT_EQ(vehicle->hTruck->WheelsPlacedByNetwork, 0);
    ExpectVector(vehicle->hTruck->hWheels[0]->vPosition, placed, 0.0f, "placed by the network");
    // The next pass counts afresh: out of the water.
    vehicle->fWear = 0.5f;
    Physics.UpdateMachine(vehicle);
    EXPECT_EQ(vehicle->hTruck->WaterWheelCount, 0);
    EXPECT_FLOAT_EQ(vehicle->fWear, 0.5f);
    // A skipped pass with three wheels counted last: not worn out.
    vehicle->hTruck->WaterWheelCount = 3;
    vehicle->hTruck->WheelsPlacedByNetwork = 1;
    Physics.UpdateMachine(vehicle);
    EXPECT_EQ(vehicle->hTruck->WaterWheelCount, 3);
    EXPECT_FLOAT_EQ(vehicle->fWear, 0.5f);
}

TEST_F(MachineUpdate, WheelSpinFollowsTheDistanceDriven)
{
    // In the air: dt 0.1 x km/h x 0.06 / 3.6.
    struct strCase {
        const char* what;
        float velocity;   // m/s along the vehicle's forward axis
        float want;
    };
    const strCase cases[] = {
        {"forward 10 m/s (36 km/h)", 10.0f, 0.06f},
        {"reversing 5 m/s turns them back", -5.0f, -0.03f},
        {"0.002 m/s (0.0072 km/h) counts as standing", 0.002f, 0.0f},
        {"0.003 m/s (0.0108 km/h) spins them", 0.003f, 0.1f * 0.0108f * 0.06f / 3.6f},
        {"-0.003 m/s turns them back", -0.003f, -0.1f * 0.0108f * 0.06f / 3.6f},
    };
    HOBJECT vehicle = FixtureVehicle("Przyczepa", kAt);
    ASSERT_TRUE(vehicle);
    strTruck& t = *vehicle->hTruck;
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetTruckVelocity(vehicle, {0.0f, 0.0f, c.velocity});
        EXPECT_NEAR(Physics.GetSpeedMs(vehicle), c.velocity, 1e-4f);
        t.WheelRollDistance = 1.0f;
        Engine.m_FrameTime = 0.1f;
        Physics.UpdateMachine(vehicle);
        EXPECT_NEAR(t.WheelRollDistance, 1.0f + c.want, 2e-6f);
    }
    Engine.m_FrameTime = kDt;
    // No raycast vehicle: no speed.
    HOBJECT header = FixtureVehicle("Heder", kAt);
    ASSERT_TRUE(header);
    EXPECT_EQ(Physics.GetSpeedMs(header), 0.0f);
}

TEST_F(MachineUpdate, TurnedWheelsSpinAndSteerAboutTheVehiclesAxes)
{
    // Forward axis of a wheel of an unturned vehicle: spun by s = d 2 pi / r
    // about the right axis, (0, -sin s, cos s); steered by A about up, front
    // (sin A, 0, cos A), rear (-sin A, 0, cos A).
    HOBJECT turning = FixtureVehicle("Skret", kAt);
    ASSERT_TRUE(turning);
    strTruck& t = *turning->hTruck;
    t.WheelRollDistance = 0.1f;   // s = pi / 2
    Physics.UpdateMachine(turning);
    for (int wheel : {0, 3})
        ExpectVector(t.hWheels[wheel]->Orientation.vForward, {0.0f, -1.0f, 0.0f}, 1e-4f, "spun a quarter turn");
    t.WheelRollDistance = 0.0f;
    t.fSmoothSteering = 0.5f;   // "limited_wheel_turn": A = 0.225
    Physics.UpdateMachine(turning);
    const float a = 0.225f;
    ExpectVector(t.hWheels[1]->Orientation.vForward, {std::sin(a), 0.0f, std::cos(a)}, 1e-4f, "front");
    ExpectVector(t.hWheels[2]->Orientation.vForward, {-std::sin(a), 0.0f, std::cos(a)}, 1e-4f, "rear");

    // A grain trailer on a tractor's drawbar: A is its right axis against
    // the tractor's forward axis, and its band is 0.15 r.
    HOBJECT tractor = FixtureVehicle("Ciagnik", {0.0f, 2.0f, 8.0f});
    HOBJECT trailer = FixtureVehicle("Wywrotka", kAt);
    ASSERT_TRUE(tractor && trailer);
    strTruck& g = *trailer->hTruck;
    g.WheelShownHeight[2] = kPy - 0.05f;
    Physics.UpdateMachine(trailer);
    EXPECT_NEAR(g.WheelShownHeight[2], kPy - 0.04f, 1e-5f);   // unhitched: 0.1 r
    Physics.Zaczep(tractor, trailer);
    ASSERT_EQ(g.hRearPartner, tractor);
    strOrientation turned;
    SetOrientationEuler(&turned, 0.3f, 0.0f, 0.0f);   // forward (sin 0.3, 0, cos 0.3)
    Engine.SetObjectTransform(tractor, &tractor->vPosition, &turned, false, false);
    g.WheelShownHeight[2] = kPy - 0.05f;
    Physics.UpdateMachine(trailer);
    EXPECT_NEAR(g.WheelShownHeight[2], kPy - 0.06f, 1e-5f);
    const float b = std::sin(0.3f);
    ExpectVector(g.hWheels[0]->Orientation.vForward, {std::sin(b), 0.0f, std::cos(b)}, 1e-4f, "trailer front");
    ExpectVector(g.hWheels[3]->Orientation.vForward, {-std::sin(b), 0.0f, std::cos(b)}, 1e-4f, "trailer rear");
}

TEST_F(MachineUpdate, WithoutRaycastWheelsEachWheelTakesItsPairsSocket)
{
    HOBJECT header = FixtureVehicle("Heder", kAt);
    ASSERT_TRUE(header);
    strTruck& t = *header->hTruck;
    ASSERT_EQ(t.m_vehicle, nullptr);
    // The third wheel's pair (socket line 3) does not exist: it stays put.
    const vm::Float3 marker{7.0f, 7.0f, 7.0f};
    Engine.SetObjectTransform(t.hWheels[2], &marker, &header->Orientation, false, true);
    Physics.UpdateMachine(header);
    ExpectVector(t.hWheels[0]->vPosition, {1.0f, kPy, 1.5f}, 1e-5f, "wheel 0 at w1");
    ExpectVector(t.hWheels[1]->vPosition, {-1.0f, kPy, 1.5f}, 1e-5f, "wheel 1 at w0");
    ExpectVector(t.WheelCentre[0], {1.0f, kPy, 1.5f}, 1e-5f, "centre");
    ExpectVector(t.hWheels[2]->vPosition, marker, 0.0f, "wheel 2 stays");
}

TEST_F(MachineUpdate, HitchPointsSteeringWheelAndMissingSockets)
{
    HOBJECT tractor = FixtureVehicle("Ciagnik", kAt);
    HOBJECT bare = FixtureVehicle("Goly", {10.0f, 2.0f, 0.0f});
    ASSERT_TRUE(tractor && bare);
    Physics.UpdateMachine(tractor);
    ExpectVector(tractor->hTruck->HookPoint, {0.0f, 2.6f, -2.5f}, 1e-5f, "hook");
    // A missing hook socket keeps the last point; a missing steering-wheel
    // socket is logged and the wheel stays.
    bare->hTruck->HookPoint = vm::Float3{1.0f, 2.0f, 3.0f};
    HOBJECT steering = bare->hTruck->hSteeringWheel;
    ASSERT_TRUE(steering);
    const vm::Float3 before = steering->vPosition;
    Physics.UpdateMachine(bare);
    ExpectVector(bare->hTruck->HookPoint, {1.0f, 2.0f, 3.0f}, 0.0f, "kept");
    EXPECT_TRUE(Logged("FAILED reading socket nowhere dla Goly"));
    ExpectVector(steering->vPosition, before, 0.0f, "not moved");

    // The steering wheel at "kier", turned by korekcja x pi (-0.17 pi) about
    // its right axis, then by the steering x 2.5 (cab camera 0) or x 1.5
    // about its up axis: forward (sin b, -sin a cos b, cos a cos b).
    struct strCase {
        uint32_t camera;
        float b;
    };
    for (const strCase& c : {strCase{0, 0.5f}, strCase{1, 0.3f}, strCase{3, 0.3f}}) {
        SCOPED_TRACE(c.camera);
        Player.m_dwCameraMode = c.camera;
        tractor->hTruck->fSmoothSteering = 0.2f;
        tractor->hTruck->hSteeringWheel->dwFlags &= ~1u;
        Physics.UpdateMachine(tractor);
        HOBJECT wheel = tractor->hTruck->hSteeringWheel;
        const float a = -0.17f * 3.14159265f;
        ExpectVector(wheel->vPosition, {0.3f, 3.6f, 0.6f}, 1e-5f, "at its socket");
        ExpectVector(wheel->Orientation.vForward,
                     {std::sin(c.b), -std::sin(a) * std::cos(c.b), std::cos(a) * std::cos(c.b)}, 1e-4f, "turned");
        EXPECT_EQ(wheel->dwFlags & 1u, tractor->dwFlags & 1u);
    }
}

TEST_F(MachineUpdate, DriverFigureSitsHiddenOrLeansIntoTheTurns)
{
    HOBJECT tractor = FixtureVehicle("Ciagnik", kAt);
    HOBJECT other = FixtureVehicle("Przyczepa", {10.0f, 2.0f, 0.0f});
    ASSERT_TRUE(tractor && other);
    Physics.AddDriverFigure(0, tractor);
    strTruck& t = *tractor->hTruck;
    HOBJECT figure = t.hDriver;
    ASSERT_TRUE(figure && figure->pSkinMesh);

    // The seat "kierowca" at (0.3, 3.4, 0.2); 16 lower for the player's own
    // cab view, 16 more while he climbs in or out of this vehicle.
    struct strSeatCase {
        const char* what;
        bool driving;
        HOBJECT current;
        uint32_t camera;
        HOBJECT transition;
        float y;
    };
    const strSeatCase seats[] = {
        {"nobody drives", false, nullptr, 1, nullptr, 3.4f},
        {"the player's cab camera 1", true, tractor, 1, nullptr, -12.6f},
        {"the player's camera 0", true, tractor, 0, nullptr, -12.6f},
        {"the player's chase camera", true, tractor, 2, nullptr, 3.4f},
        {"the player drives another vehicle", true, other, 1, nullptr, 3.4f},
        {"climbing out in the cab view", true, tractor, 1, tractor, -28.6f},
        {"climbing out in the chase view", true, tractor, 3, tractor, -12.6f},
        {"climbing out of another vehicle", true, other, 3, other, 3.4f},
    };
    for (const strSeatCase& c : seats) {
        SCOPED_TRACE(c.what);
        Player.m_bJazda = c.driving ? 1 : 0;
        Player.m_hObject = c.current;
        Player.m_dwCameraMode = c.camera;
        Player.m_bTransition = c.transition ? 1 : 0;
        Player.m_hTransitionVehicle = c.transition;
        figure->dwFlags &= ~1u;
        Physics.UpdateMachine(tractor);
        ExpectVector(figure->vPosition, {0.3f, c.y, 0.2f}, 1e-5f, "seat");
        EXPECT_EQ(figure->dwFlags & 1u, 1u);
    }
    ResetPlayer();

    // Steps in order: the animation playing, whether it loops, its time
    // |steering x 0.15 x 12.5| while turning, and the turning byte. The
    // clock is moved by hand to see that nothing restarts it.
    struct strStep {
        const char* what;
        float steering;
        bool ai;
        float cameraDistance;
        const char* animation;
        bool loop;
        float time;
        uint8_t turning;
    };
    const strStep steps[] = {
        {"left", -0.1f, false, 0.0f, "drive_left", false, 0.1875f, 1},
        {"held further left", -0.2f, false, 0.0f, "drive_left", false, 0.375f, 1},
        {"right", 0.05f, false, 29.0f, "drive_right", false, 0.09375f, 1},
        {"back in the band: drive once", 0.004f, false, 0.0f, "drive", true, 0.0f, 0},
        {"still in the band: nothing", -0.004f, false, 0.0f, "drive", true, 0.7f, 0},
        {"a hired worker's: nothing", 0.3f, true, 0.0f, "drive", true, 0.7f, 0},
        {"30 from the camera: nothing", 0.3f, false, 30.0f, "drive", true, 0.7f, 0},
        {"near again", 0.3f, false, 0.0f, "drive_right", false, 0.5625f, 1},
        {"in the band but far: keeps leaning", 0.0f, false, 40.0f, "drive_right", false, 0.7f, 1},
    };
    ESkinMesh* skin = figure->pSkinMesh;
    for (const strStep& s : steps) {
        SCOPED_TRACE(s.what);
        t.fSmoothSteering = s.steering;
        tractor->bAIVehicle = s.ai ? 1 : 0;
        tractor->fCameraDistance = s.cameraDistance;
        skin->m_fTime = 0.7f;
        Physics.UpdateMachine(tractor);
        ASSERT_TRUE(skin->m_pAnimation);
        EXPECT_STREQ(skin->m_pAnimation->szName, s.animation);
        EXPECT_EQ(skin->m_bLoop, s.loop ? 1 : 0);
        EXPECT_NEAR(skin->m_fTime, s.time, 1e-5f);
        EXPECT_EQ(t.DriverTurning, s.turning);
    }
    tractor->bAIVehicle = 0;

    // Without "kierowca" the figure stands at the vehicle's own place.
    HOBJECT bare = FixtureVehicle("Goly", {10.0f, 2.0f, 5.0f});
    ASSERT_TRUE(bare);
    HOBJECT seated = Engine.AddObjectFromFile(OBJECT_SKINMESH, "models\\mu_driver.x", 1, 0, &kAt, nullptr,
                                              &bare->Orientation);
    ASSERT_TRUE(seated);
    bare->hTruck->hDriver = seated;
    Physics.UpdateMachine(bare);
    ExpectVector(seated->vPosition, {10.0f, 2.0f, 5.0f}, 1e-5f, "at the vehicle");
    EXPECT_TRUE(Logged("Failed to read socket \"kierowca\" from models\\mu_bare.x"));
}

TEST_F(MachineUpdate, BehavioursRunInTheirOrder)
{
    HOBJECT vehicle = FixtureVehicle("Przyczepa", kAt);
    ASSERT_TRUE(vehicle);
    strTruck& t = *vehicle->hTruck;
    Physics.m_bNoteMachineBehaviours = 1;
    const std::vector<std::string> always = {
        "EPhysics::UpdateAttachments Przyczepa0",   "EPhysics::PlaceWrapperBale Przyczepa0",
        "EPhysics::UpdateFrontLoaderGrab Przyczepa0", "EPhysics::UpdateWheelDust Przyczepa0",
        "EPhysics::UpdateWheelTracks Przyczepa0",   "EPhysics::UpdateRollers Przyczepa0"};
    std::snprintf(vehicle->szName, sizeof(vehicle->szName), "Przyczepa0");
    ClearStandInCalls();
    Physics.UpdateMachine(vehicle);
    EXPECT_EQ(Calls(), always);

    // Every kind at once, in a multiplayer game (the state differs from the
    // empty block, so it is sent in its place).
    t.bale_wrapper = t.heder = t.prasa = t.kostkujaca = t.plug = t.nawoz = 1;
    t.iBaleEjectPhase = 0;
    strVehicleDsc& d = *const_cast<strVehicleDsc*>(t.pDsc);
    d.rake = d.sprayer = d.sadzi_drzewka = d.tree_platform = d.bush_harvester = 1;
    d.dwTrack = d.dwMoveOnOperate = d.dwMoveOnUnload = 1;
    multitest::SentRecords sent;
    Multi.m_bHost = 1;   // the host works a machine nobody drives
    ClearStandInCalls();
    Physics.UpdateMachine(vehicle);
    EXPECT_EQ(Sends(sent), 1);
    const char* order[] = {"EPhysics::FindWrapperBale",   "EPhysics::UpdateAttachments",
                           "EPhysics::PlaceWrapperBale",  "EPhysics::UpdateFrontLoaderGrab",
                           "EPhysics::UpdateWheelDust",   "EPhysics::UpdateWheelTracks",
                           "EPhysics::UpdateRollers",
                           "EPhysics::UpdateHeaderBar",   "EPhysics::UpdateRake",
                           "EPhysics::UpdatePloughSide",  "EPhysics::UpdateSpreader",
                           "EPhysics::UpdateSprayerBars", "EPhysics::UpdateTrackScroll",
                           "EPhysics::UpdateOperateScroll", "EPhysics::UpdateUnloadScroll",
                           "EPhysics::UpdateTreePlanter", "EPhysics::UpdateTreePlatform",
                           "EPhysics::UpdateBushHarvester"};
    std::vector<std::string> want;
    for (const char* name : order)
        want.push_back(std::string(name) + " Przyczepa0");
    EXPECT_EQ(Calls(), want);
    // The orchard rows run, but without "orchard" in the description they
    // make no worker, sapling or box.
    for (HOBJECT part : t.OrchardWorkers)
        EXPECT_EQ(part, nullptr);
    for (HOBJECT part : t.Saplings)
        EXPECT_EQ(part, nullptr);
    for (HOBJECT part : t.PalletBoxes)
        EXPECT_EQ(part, nullptr);

    // A held bale is wrapped; a sprayer without bars; nothing changed, so
    // nothing is sent.
    HOBJECT bale = Add("models\\mu_bale.x", {5.0f, 0.0f, 0.0f});
    t.WrapperBale = bale;
    d.bez_spryskiwaczy = 1;
    ClearStandInCalls();
    Physics.UpdateMachine(vehicle);
    EXPECT_EQ(Sends(sent), 0);
    want[0] = "EPhysics::UpdateWrapper Przyczepa0";
    want[11] = "EPhysics::UpdateBoomlessSprayer Przyczepa0";
    EXPECT_EQ(Calls(), want);
    t.WrapperBale = nullptr;
}

TEST_F(MachineUpdate, MachineStateIsSentWhenItMovedByAHundredth)
{
    HOBJECT vehicle = FixtureVehicle("Przyczepa", kAt);
    ASSERT_TRUE(vehicle);
    strTruck& t = *vehicle->hTruck;
    // Distinct values in every field; the block written out by hand.
    t.fFuel = 1.5f;               // 0x3FC00000
    t.iCargoKind = -2;            // 0xFFFFFFFE
    t.CargoMass = 2.0;            // 0x4000000000000000
    t.CargoFill = 0.5;            // 0x3FE0000000000000
    t.BalerFill = 0.25;           // 0x3FD0000000000000
    t.dTankContent = 100.0;       // 0x4059000000000000
    t.dFillFactor = 1.0;          // 0x3FF0000000000000
    vehicle->fDirt = 0.75f;       // 0x3F400000
    vehicle->fWear = 1.0f;        // 0x3F800000
    multitest::SentRecords sent;
    Physics.SendMachineStateIfChanged(vehicle);
    const std::array<uint8_t, 56> image = {
        0x00, 0x00, 0xC0, 0x3F, 0xFE, 0xFF, 0xFF, 0xFF,                          // Fuel, CargoKind
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,                          // CargoMass
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F,                          // CargoFill
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F,                          // BalerFill
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x59, 0x40,                          // TankLevel
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,                          // TankFill
        0x00, 0x00, 0x40, 0x3F, 0x00, 0x00, 0x80, 0x3F};                         // dirt, wear
    std::array<uint8_t, 56> written{};
    WriteSyncedState(t.SyncedState, written.data());
    EXPECT_EQ(written, image);
    // The record: type 517, the Pesel at 4, the block at 16; 72 bytes, reliably.
    {
        const std::vector<multitest::SentRecord> records = sent.OfType(517);
        ASSERT_EQ(records.size(), 1u);
        std::vector<uint8_t> record(72, 0);
        record[0] = 0x05;
        record[1] = 0x02;
        std::memcpy(&record[4], &vehicle->Pesel, 12);
        std::copy(image.begin(), image.end(), record.begin() + 16);
        EXPECT_EQ(records[0].bytes, record);
        EXPECT_TRUE(records[0].reliable);
    }

    // Changes against what was sent last: below 0.01 nothing, until the
    // differences add up; the kind at once.
    struct strStep {
        const char* what;
        void (*change)(strTruck&, HOBJECT);
        int sends;
    };
    const strStep steps[] = {
        {"nothing changed", [](strTruck&, HOBJECT) {}, 0},
        {"mass +0.004", [](strTruck& r, HOBJECT) { r.CargoMass += 0.004; }, 0},
        {"mass +0.008 in all", [](strTruck& r, HOBJECT) { r.CargoMass += 0.004; }, 0},
        {"mass +0.012 in all", [](strTruck& r, HOBJECT) { r.CargoMass += 0.004; }, 1},
        {"kind by one", [](strTruck& r, HOBJECT) { r.iCargoKind += 1; }, 1},
        {"fuel -0.008", [](strTruck& r, HOBJECT) { r.fFuel -= 0.008f; }, 0},
        {"fuel -0.02 in all", [](strTruck& r, HOBJECT) { r.fFuel -= 0.012f; }, 1},
        {"tank level", [](strTruck& r, HOBJECT) { r.dTankContent -= 0.02; }, 1},
        {"tank fill", [](strTruck& r, HOBJECT) { r.dFillFactor -= 0.02; }, 1},
        {"baler fill", [](strTruck& r, HOBJECT) { r.BalerFill += 0.02; }, 1},
        {"cargo fill", [](strTruck& r, HOBJECT) { r.CargoFill += 0.02; }, 1},
        {"dirt", [](strTruck&, HOBJECT o) { o->fDirt -= 0.02f; }, 1},
        {"wear", [](strTruck&, HOBJECT o) { o->fWear -= 0.02f; }, 1},
        {"dirt by 0.005", [](strTruck&, HOBJECT o) { o->fDirt -= 0.005f; }, 0},
    };
    for (const strStep& s : steps) {
        SCOPED_TRACE(s.what);
        s.change(t, vehicle);
        Physics.SendMachineStateIfChanged(vehicle);
        EXPECT_EQ(Sends(sent), s.sends);
    }
    EXPECT_DOUBLE_EQ(t.SyncedState.CargoMass, t.CargoMass);
    EXPECT_EQ(t.SyncedState.CargoKind, -1);

    // Only in a multiplayer game does the update send; an inactive object
    // sends nothing.
    t.CargoMass += 1.0;
    Multi.m_bMultiOn = 0;
    Physics.UpdateMachine(vehicle);
    EXPECT_EQ(Sends(sent), 0);
    Multi.m_bMultiOn = 1;
    Multi.m_bHost = 1;   // the host works a machine nobody drives
    Physics.UpdateMachine(vehicle);
    EXPECT_EQ(Sends(sent), 1);
    t.CargoMass += 1.0;
    vehicle->bActive = 0;
    Physics.SendMachineStateIfChanged(vehicle);
    vehicle->bActive = 1;
    EXPECT_EQ(Sends(sent), 0);
}

TEST_F(MachineUpdate, PointInVehicleBoxAndInAnyVehicle)
{
    // A mesh box (-1, 0, -2)..(2, 1.5, 3), turned and moved: points given in
    // its own space. Flat and full: x and z only; flat alone: x in
    // -0.8..1.6, z in -1.4..2.1.
    m_Meshes.SetBox("models\\mu_box.x", {{-1.0f, 0.0f, -2.0f}, {2.0f, 1.5f, 3.0f}});
    HOBJECT box = Add("models\\mu_box.x", {30.0f, 1.0f, -4.0f});
    ASSERT_TRUE(box);
    strOrientation turned;
    SetOrientationEuler(&turned, 0.7f, 0.0f, 0.0f);
    Engine.SetObjectTransform(box, &box->vPosition, &turned, false, false);
    struct strCase {
        vm::Float3 local;
        bool all, flatFull, flatShrunk;
    };
    const strCase cases[] = {
        {{0.0f, 0.5f, 0.0f}, true, true, true},
        {{1.7f, 0.5f, 0.0f}, true, true, false},
        {{1.5f, 0.5f, 0.0f}, true, true, true},
        {{-0.9f, 0.5f, 0.0f}, true, true, false},
        {{-0.7f, 0.5f, 0.0f}, true, true, true},
        {{0.0f, 0.5f, 2.2f}, true, true, false},
        {{0.0f, 0.5f, 2.0f}, true, true, true},
        {{0.0f, 0.5f, -1.5f}, true, true, false},
        {{0.0f, 0.5f, -1.3f}, true, true, true},
        {{0.0f, 3.0f, 0.0f}, false, true, true},
        {{0.0f, -1.0f, 0.0f}, false, true, true},
        {{2.1f, 0.5f, 0.0f}, false, false, false},
        {{0.0f, 0.5f, -2.1f}, false, false, false},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.local.x << " " << c.local.y << " " << c.local.z);
        vm::Float3 point{0.0f, 0.0f, 0.0f};
        ObjectLocalToWorld(&c.local, &point, box);
        EXPECT_EQ(Physics.IsPointInVehicleBox(&point, box, false, false), c.all);
        EXPECT_EQ(Physics.IsPointInVehicleBox(&point, box, false, true), c.all);
        EXPECT_EQ(Physics.IsPointInVehicleBox(&point, box, true, true), c.flatFull);
        EXPECT_EQ(Physics.IsPointInVehicleBox(&point, box, true, false), c.flatShrunk);
    }
    // Only meshes have a box: a skinned object never holds the point.
    HOBJECT figure = Engine.AddObjectFromFile(OBJECT_SKINMESH, "models\\mu_driver.x", 1, 0, &box->vPosition,
                                              nullptr, &turned);
    ASSERT_TRUE(figure);
    for (bool flat : {false, true})
        for (bool full : {false, true}) {
            EXPECT_FALSE(Physics.IsPointInVehicleBox(&figure->vPosition, figure, flat, full));
            EXPECT_FALSE(Physics.IsPointInVehicleBox(nullptr, box, flat, full));
            EXPECT_FALSE(Physics.IsPointInVehicleBox(&box->vPosition, nullptr, flat, full));
        }

    // Any vehicle of the list: the flat box, whatever the height; not the
    // plain mesh box above, which is no vehicle.
    HOBJECT a = FixtureVehicle("Przyczepa", kAt);
    HOBJECT b = FixtureVehicle("Sadzarka", {20.0f, 2.0f, 0.0f});
    ASSERT_TRUE(a && b);
    Physics.m_fTruckListTimer = 0.0f;
    Physics.RebuildTruckList();
    const vm::Float3 aboveB{20.5f, 50.0f, 1.0f};
    const vm::Float3 between{10.0f, 2.0f, 0.0f};
    vm::Float3 inBox{0.0f, 0.0f, 0.0f};
    const vm::Float3 centre{0.0f, 0.5f, 0.0f};
    ObjectLocalToWorld(&centre, &inBox, box);
    EXPECT_TRUE(Physics.IsPointInAnyVehicle(&aboveB));
    EXPECT_FALSE(Physics.IsPointInAnyVehicle(&between));
    EXPECT_FALSE(Physics.IsPointInAnyVehicle(&inBox));
    EXPECT_FALSE(Physics.IsPointInAnyVehicle(nullptr));
}

TEST_F(MachineUpdate, NothingWithoutAVehicleAndItsObject)
{
    Physics.UpdateMachine(nullptr);
    HOBJECT plain = Add("models\\mu_plain.x", kAt);
    ASSERT_TRUE(plain);
    Physics.UpdateMachine(plain);
    Physics.SetControlInputs(plain, 1.0f, 0.5f);
    Physics.SendMachineStateIfChanged(plain);
    EXPECT_EQ(Physics.GetSpeedMs(plain), 0.0f);

    HOBJECT vehicle = FixtureVehicle("Przyczepa", kAt);
    ASSERT_TRUE(vehicle);
    strTruck& t = *vehicle->hTruck;
    t.hObject = nullptr;
    t.WheelsPlacedByNetwork = 1;
    t.WheelShownHeight[0] = 9.0f;
    Physics.UpdateMachine(vehicle);
    EXPECT_EQ(t.WheelsPlacedByNetwork, 1);
    EXPECT_EQ(t.WheelShownHeight[0], 9.0f);
    t.hObject = vehicle;

    // The hired workers' controls: engine input and steering.
    Physics.SetControlInputs(vehicle, 0.7f, -0.3f);
    EXPECT_FLOAT_EQ(t.fThrottle, 0.7f);
    EXPECT_FLOAT_EQ(t.fSteering, -0.3f);
}

} // namespace
