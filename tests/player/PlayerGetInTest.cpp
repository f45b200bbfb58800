// Getting into and out of a vehicle: who may enter and when, when the driver
// may step out, the climbing transitions to the end (with the faults of a
// vehicle without a seat socket, a vehicle deleted on the way out and a phase
// of no length), and the vehicle cameras' limits and wall test. A fixture
// tractor on box meshes stands on a box ground; frames run at 0.02 s.
#include "tests/player/PlayerTestSupport.h"

#include "core/input/Mouse.h"
#include "core/objects/RayTest.h"
#include "physics/PhysicsPanel.h"
#include "physics/Truck.h"
#include "render/Camera.h"
#include "render/MeshSockets.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using namespace playertest;

constexpr char kBody[] = "models\\fixture_tractor_nocenter.x";
constexpr char kNoSeat[] = "models\\fixture_noseat_nocenter.x";
constexpr char kFlat[] = "models\\fixture_flat_nocenter.x";
constexpr char kNoDoor[] = "models\\fixture_nodoor_nocenter.x";
constexpr int kEnterExit = 18;   // the command that enters and leaves
// Vehicles whose exit is tested stand as the parked sample tractor rests on
// its wheels: the origin 0.11 m under the ground's top.
constexpr vm::Float3 kLow{0.0f, -0.11f, 0.0f};

// A 2 x 1 x 4 body standing on its origin: the driver's eye 1.5 m over the
// roof at the middle, the door on its left, a door attachment.
constexpr char kSockets[] = "socket kamera 0 0 2.5\r\nsocket in_out -1.2 0 0.5\r\nsocket arm 0 1 1\r\n"
                            "socket kierowca 0 0 1.5\r\n";
// Seat and door on one spot at 1.7 m: both phases have no length.
constexpr char kFlatSockets[] = "socket kamera 0 0 1.7\r\nsocket in_out 0 0 1.7\r\n";

class PlayerGetIn : public PlayerWorld {
protected:
    void SetUp() override
    {
        PlayerWorld::SetUp();
        for (const char* body : {kBody, kNoSeat, kFlat, kNoDoor})
            meshes().SetBox(body, {{-1.0f, 0.0f, -2.0f}, {1.0f, 1.0f, 2.0f}});
        plat::CreateFolder("scripts\\mesh_sockets");
        testsupport::WriteWholeFile(plat::NativePath("scripts\\mesh_sockets\\getin_1.txt"),
                                    std::string("mesh_filename ") + kBody + "\r\n" + kSockets);
        testsupport::WriteWholeFile(plat::NativePath("scripts\\mesh_sockets\\getin_2.txt"),
                                    std::string("mesh_filename ") + kNoSeat + "\r\nsocket arm 0 1 1\r\n");
        testsupport::WriteWholeFile(plat::NativePath("scripts\\mesh_sockets\\getin_3.txt"),
                                    std::string("mesh_filename ") + kFlat + "\r\n" + kFlatSockets);
        testsupport::WriteWholeFile(plat::NativePath("scripts\\mesh_sockets\\getin_4.txt"),
                                    std::string("mesh_filename ") + kNoDoor + "\r\nsocket kamera 0 0 2.5\r\n");
        MeshSocketsMgr::LoadAll();
        plat::CreateFolder("scripts\\vehicles\\fixtures");
        testsupport::WriteWholeFile(plat::NativePath("scripts\\vehicles\\fixtures\\getin.txt"),
                                    std::string("Vehicle Tractor\nprefab ") + kBody +
                                        "\nplayer_can_drive\ntraktor\nattachment_door models\\door.x arm arm 90\n"
                                        "Vehicle NoSeat\nprefab " + kNoSeat +
                                        "\nplayer_can_drive\nVehicle Flat\nprefab " + kFlat + "\nplayer_can_drive\n" +
                                        "Vehicle NoDoor\nprefab " + kNoDoor + "\nplayer_can_drive\n");
        Physics.m_dwVehicleDsc = 0;
        Physics.ReadVehicleScript("scripts\\vehicles\\fixtures\\getin.txt", "getin.txt");

        Mouse.m_State = strMouseState{};
        Engine.m_FrameNumber = 100;

        m_Ground = AddGround();
        m_Hero = Add(kHeroFile, {-4.0f, 0.0f, 0.0f});
        PlacePlayer();
        Physics.CreatePlayerController(&Player.m_vPosition);
    }
    void TearDown() override
    {
        Mouse.m_State = strMouseState{};
        Engine.m_FrameNumber = 0;
        PlayerWorld::TearDown();
    }

    // On foot beside the start, free to enter (the last exit long ago).
    void PlacePlayer()
    {
        CPlayer& p = Player;
        p.m_hObject = m_Hero;
        p.m_hHero = m_Hero;
        p.m_bJazda = 0;
        p.m_bTransition = 0;
        p.m_hTransitionVehicle = nullptr;
        p.m_hVehicleToGetInto = nullptr;
        p.m_hCarriedObject = nullptr;
        p.m_fTimeSinceExit = 10.0f;
        p.m_fTimeInVehicle = 10.0f;
        p.m_fExitCheckTimer = 0.0f;
        p.m_fSpeed = 0.0f;
        p.m_fFrameTime = kFrameTime;
        p.m_vPosition = vm::Float3{-4.0f, 0.92f, 0.0f};
        p.m_dwCameraMode = 1;
        p.m_fCabYaw = p.m_fCabPitch = 0.0f;
        p.m_fZoom = p.m_fZoomTarget = p.m_fSwing = p.m_fLag = p.m_fSteering = 0.0f;
        p.m_vPrevForward = vm::Float3{0.0f, 0.0f, 1.0f};
        p.m_vPrevRight = vm::Float3{1.0f, 0.0f, 0.0f};
        p.m_vPrevUp = vm::Float3{0.0f, 1.0f, 0.0f};
        Physics.m_bPlayerHidden = 0;
        SaveMgr.m_bWorldFromSave = 0;
    }

    // An owned vehicle of the body at the point, facing +z.
    static HOBJECT Vehicle(const char* body = kBody, vm::Float3 at = {0.0f, 0.0f, 0.0f})
    {
        strObjectParams params;
        std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", body);
        params.vPosition = at;
        HOBJECT object = Engine.AddObject(&params);
        Physics.CreateTruckForObject(object);
        EXPECT_TRUE(object && object->hTruck);
        std::snprintf(object->szName, sizeof(object->szName), "tractor01");
        object->hTruck->bOwned = 1;
        return object;
    }

    // The camera at the player's eye on the vehicle's left, looking at it.
    static void LookAtVehicleFrom(vm::Float3 eye)
    {
        SetCameraPosition(&eye);
        strOrientation look;
        const vm::Float3 east{1.0f, 0.0f, 0.0f};
        SetOrientationDirection(&east, &look);
        SetCameraTransform(&look);
    }

    static void PressEnter(bool down) { HoldCommand(kEnterExit, down); }

    // Transition frames until it ends (at most the limit); the frames run.
    static int RunTransition(int limit = 1000)
    {
        int frames = 0;
        while (Player.m_bTransition && frames < limit) {
            Player.UpdateGettingIn();
            ++frames;
        }
        return frames;
    }

    // Climbs into the vehicle from its left; true once driving.
    bool EnterFromLeft(HOBJECT vehicle)
    {
        LookAtVehicleFrom({vehicle->vPosition.x - 3.0f, 1.6f, vehicle->vPosition.z});
        PressEnter(true);
        const bool started = Player.CheckGetIn();
        PressEnter(false);
        RunTransition();
        return started && Player.m_bJazda;
    }

    HOBJECT m_Ground = nullptr;
    HOBJECT m_Hero = nullptr;
};

TEST_F(PlayerGetIn, EntryIsRefusedUnlessEveryConditionHolds)
{
    struct strCase {
        const char* what;
        void (*arrange)(HOBJECT vehicle, HOBJECT hero);
        bool enters;
    };
    const strCase cases[] = {
        {"an owned free vehicle in front", [](HOBJECT, HOBJECT) {}, true},
        {"not owned", [](HOBJECT v, HOBJECT) { v->hTruck->bOwned = 0; }, false},
        {"no player may drive it", [](HOBJECT v, HOBJECT) { v->hTruck->player_can_drive = 0; }, false},
        {"another player drives it", [](HOBJECT v, HOBJECT) { v->bPlayerInside = 1; }, false},
        {"a hired worker drives it", [](HOBJECT v, HOBJECT) { v->bAIVehicle = 1; }, false},
        {"left a vehicle 1.9 s ago", [](HOBJECT, HOBJECT) { Player.m_fTimeSinceExit = 1.9f; }, false},
        {"carrying something", [](HOBJECT, HOBJECT h) { Player.m_hCarriedObject = h; }, false},
        {"engine frame 39", [](HOBJECT, HOBJECT) { Engine.m_FrameNumber = 39; }, false},
        {"already driving", [](HOBJECT, HOBJECT) { Player.m_bJazda = 1; }, false},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlacePlayer();
        Engine.m_FrameNumber = 100;
        HOBJECT vehicle = Vehicle();
        c.arrange(vehicle, m_Hero);
        LookAtVehicleFrom({-3.0f, 1.6f, 0.0f});
        PressEnter(true);
        const vm::Float3 before = Player.m_vPosition;
        EXPECT_EQ(Player.CheckGetIn(), c.enters);
        EXPECT_EQ(Player.m_bTransition, c.enters ? 1 : 0);
        if (c.enters) {
            EXPECT_EQ(Player.m_hTransitionVehicle, vehicle);
            EXPECT_EQ(Player.m_bTransitionIn, 1);
            EXPECT_EQ(Player.m_iTransitionPhase, 0);
            // One step straight away from the vehicle.
            EXPECT_NEAR(Player.m_vPosition.x, before.x - 1.0f, 1e-4f);
            EXPECT_EQ(EPhysicsMirror::s_hVehicle, vehicle);
        }
        PressEnter(false);
        Player.m_bJazda = 0;
        Player.m_bTransition = 0;
        Player.m_hCarriedObject = nullptr;
        Engine.DeleteObject(vehicle);
    }
}

TEST_F(PlayerGetIn, OnlyTheNearestHitCountsAndTheKeyStartsTheClimb)
{
    HOBJECT vehicle = Vehicle();
    // Without the key the vehicle is only named for the HUD.
    LookAtVehicleFrom({-3.0f, 1.6f, 0.0f});
    EXPECT_FALSE(Player.CheckGetIn());
    EXPECT_EQ(Player.m_hVehicleToGetInto, vehicle);
    EXPECT_EQ(Player.m_bTransition, 0);
    // Looking away clears it.
    LookAtVehicleFrom({-3.0f, 1.6f, 10.0f});
    EXPECT_FALSE(Player.CheckGetIn());
    EXPECT_EQ(Player.m_hVehicleToGetInto, nullptr);
    // A crate between the player and the vehicle takes the ray.
    HOBJECT crate = Add("crate.x", {-1.6f, 0.9f, 0.0f}, 5);
    Physics.AddBoxBody(crate);
    LookAtVehicleFrom({-3.0f, 1.6f, 0.0f});
    PressEnter(true);
    EXPECT_FALSE(Player.CheckGetIn());
    EXPECT_EQ(Player.m_hVehicleToGetInto, nullptr);
}

TEST_F(PlayerGetIn, ClimbsInThenOutOnTheLeftAndLeavesTheTractorParked)
{
    HOBJECT vehicle = Vehicle(kBody, kLow);
    const std::string name = vehicle->szName;
    ASSERT_TRUE(EnterFromLeft(vehicle));
    EXPECT_EQ(Player.m_hObject, vehicle);
    EXPECT_EQ(Player.m_bTransition, 0);
    EXPECT_EQ(Physics.m_bPlayerHidden, 1);
    EXPECT_EQ(vehicle->hTruck->bParked, 0);
    EXPECT_NE(vehicle->hTruck->hDriver, nullptr);
    EXPECT_EQ(EPhysicsPanel::s_hVehicle, vehicle);
    // Getting in ends in the cab view at the driver's eye.
    EXPECT_EQ(Player.m_dwCameraMode, 1u);
    EXPECT_NEAR(g_Camera.vPosition.y, kLow.y + 2.5f, 1e-3f);
    // The door opened on the way in (90 degrees).
    EXPECT_NEAR(vehicle->hTruck->fDoorAngle, 1.5707964f, 1e-4f);
    const std::string log = testsupport::ReadWholeFile(plat::NativePath("!console.txt"));
    const size_t enter = log.find("Wsiadam do " + name + "\n");
    const size_t inside = log.find("W srodku\n");
    ASSERT_NE(enter, std::string::npos);
    ASSERT_NE(inside, std::string::npos);
    EXPECT_LT(enter, inside);

    // Out: the check runs every 0.1 s and the key starts the climb down.
    Player.m_fTimeInVehicle = 3.0f;
    PressEnter(true);
    bool started = false;
    for (int i = 0; i < 10 && !started; ++i)
        started = Player.CheckGetOut();
    PressEnter(false);
    ASSERT_TRUE(started);
    EXPECT_EQ(Player.m_bExitPossible, 1);
    EXPECT_EQ(Player.m_bTransitionIn, 0);
    const int frames = RunTransition();
    EXPECT_GT(frames, 10);
    EXPECT_EQ(Player.m_bJazda, 0);
    EXPECT_EQ(Player.m_hObject, m_Hero);
    EXPECT_EQ(Physics.m_bPlayerHidden, 0);
    // On the tractor's left, beside its door, standing on the ground.
    EXPECT_LT(Player.m_vPosition.x, -1.0f);
    EXPECT_NEAR(Player.m_vPosition.y, kLow.y + 1.8f, 1e-3f);
    EXPECT_EQ(vehicle->hTruck->bParked, 1);
    EXPECT_EQ(vehicle->hTruck->hDriver, nullptr);
    EXPECT_EQ(EPhysicsPanel::s_hVehicle, nullptr);
    EXPECT_EQ(EPhysicsMirror::s_hVehicle, nullptr);
    EXPECT_FLOAT_EQ(vehicle->hTruck->fDoorAngle, 0.0f);
    EXPECT_FLOAT_EQ(Player.m_fTimeSinceExit, 0.0f);
    // The look goes on level across the cab, as the climb down looked.
    EXPECT_NEAR(Player.m_LookOrientation.vForward.x, 1.0f, 1e-4f);
    EXPECT_NEAR(Mouse.m_State.pitch, 0.0, 1e-9);
    // And not straight back in.
    LookAtVehicleFrom({-3.0f, 1.6f, 0.0f});
    PressEnter(true);
    EXPECT_FALSE(Player.CheckGetIn());
}

TEST_F(PlayerGetIn, ExitIsRefusedByWallsMissingGroundSpeedAndTime)
{
    struct strCase {
        const char* what;
        int arrange;   // 0 none, 1 wall on the left, 2 no ground, 3 speed, 4 time, 5 wall on the right,
                       // 6 riding 4 mm over the ground (as the driven sample tractor does)
        bool exits;
    };
    const strCase cases[] = {
        {"clear on the left", 0, true},     {"a wall on the left", 1, false},
        {"no ground within 2 m", 2, false}, {"2.1 m/s", 3, false},
        {"1.9 s after entering", 4, false}, {"a wall on the right", 5, true},
        {"riding just over the ground", 6, true},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlacePlayer();
        const vm::Float3 at = c.arrange == 2 ? vm::Float3{0.0f, 5.0f, 0.0f}
                              : c.arrange == 6 ? vm::Float3{0.0f, 0.004f, 0.0f}
                                               : kLow;
        HOBJECT vehicle = Vehicle(kBody, at);
        HOBJECT wall = nullptr;
        if (c.arrange == 1 || c.arrange == 5) {
            wall = Add("wall.x", {c.arrange == 1 ? -2.0f : 2.0f, 2.0f, 0.0f}, 5);
            Physics.AddBoxBody(wall);
        }
        Player.m_bJazda = 1;
        Player.m_hObject = vehicle;
        Player.m_fSpeed = c.arrange == 3 ? 2.1f : -1.9f;
        Player.m_fTimeInVehicle = c.arrange == 4 ? 1.9f : 2.0f;
        PressEnter(true);
        // The first call comes before 0.1 s have passed.
        Player.m_fFrameTime = 0.05f;
        EXPECT_FALSE(Player.CheckGetOut());
        EXPECT_EQ(Player.CheckGetOut(), c.exits);
        EXPECT_EQ(Player.m_bExitPossible, c.exits ? 1 : 0);
        EXPECT_EQ(Player.m_bTransition, c.exits ? 1 : 0);
        PressEnter(false);
        Player.m_bTransition = 0;
        Player.m_bJazda = 0;
        Player.m_hObject = m_Hero;
        if (wall) {
            Physics.RemoveObjectBody(wall);
            Engine.DeleteObject(wall);
        }
        Engine.DeleteObject(vehicle);
    }
}

TEST_F(PlayerGetIn, WithoutASeatSocketThePlayerIsInAndOutAtOnce)
{
    HOBJECT vehicle = Vehicle(kNoSeat);
    LookAtVehicleFrom({-3.0f, 1.6f, 0.0f});
    PressEnter(true);
    ASSERT_TRUE(Player.CheckGetIn());
    PressEnter(false);
    EXPECT_EQ(RunTransition(), 1);
    EXPECT_EQ(Player.m_bJazda, 1);
    EXPECT_EQ(Player.m_hObject, vehicle);
    const std::string line = std::string(kNoSeat) + " - brak socketa kamera";
    EXPECT_EQ(CountLogged(line), 1);

    Player.m_hTransitionVehicle = vehicle;
    Player.m_bTransition = 1;
    Player.m_bTransitionIn = 0;
    Player.m_iTransitionPhase = 0;
    Player.m_fTransitionProgress = 0.0f;
    EXPECT_EQ(RunTransition(), 1);
    EXPECT_EQ(Player.m_bJazda, 0);
    EXPECT_EQ(Player.m_hObject, m_Hero);
    EXPECT_EQ(CountLogged(line), 2);
}

TEST_F(PlayerGetIn, WithoutADoorSocketTheClimbStartsBesideTheSeat)
{
    HOBJECT vehicle = Vehicle(kNoDoor);
    LookAtVehicleFrom({-3.0f, 1.6f, 0.0f});
    PressEnter(true);
    ASSERT_TRUE(Player.CheckGetIn());
    PressEnter(false);
    Player.UpdateGettingIn();
    // Half the 2 m width plus 0.75 left of the seat, at 1.7 over the vehicle.
    EXPECT_NEAR(g_Camera.vPosition.x, -1.75f, 1e-4f);
    EXPECT_NEAR(g_Camera.vPosition.y, 1.7f, 0.05f);
    EXPECT_EQ(CountLogged(std::string(kNoDoor) + " - brak socketa in_out"), 1);
    // It climbs all the way in; without a door attachment no door moves.
    EXPECT_GT(RunTransition(), 10);
    EXPECT_EQ(Player.m_bJazda, 1);
    EXPECT_FLOAT_EQ(vehicle->hTruck->fDoorAngle, 0.0f);
}

TEST_F(PlayerGetIn, AVehicleDeletedOnTheWayOutLeavesThePlayerOnFootWhereHeIs)
{
    HOBJECT vehicle = Vehicle();
    ASSERT_TRUE(EnterFromLeft(vehicle));
    Player.m_vPosition = vehicle->vPosition;
    Player.m_hTransitionVehicle = vehicle;
    Player.m_bTransition = 1;
    Player.m_bTransitionIn = 0;
    Player.m_iTransitionPhase = 1;
    Player.m_fTransitionProgress = 0.2f;
    Engine.DeleteObject(vehicle);
    Player.UpdateGettingIn();
    EXPECT_EQ(Player.m_bTransition, 0);
    EXPECT_EQ(Player.m_bJazda, 0);
    EXPECT_EQ(Player.m_hObject, m_Hero);
    EXPECT_EQ(Physics.m_bPlayerHidden, 0);
    EXPECT_NEAR(Player.m_vPosition.y, 1.0f, 1e-4f);
    EXPECT_NEAR(Player.m_vPosition.x, 0.0f, 1e-4f);
}

TEST_F(PlayerGetIn, PhasesOfNoLengthEndAtOnceWithAFiniteCamera)
{
    HOBJECT vehicle = Vehicle(kFlat);
    for (const uint8_t in : {uint8_t{1}, uint8_t{0}}) {
        SCOPED_TRACE(in ? "in" : "out");
        Player.m_hTransitionVehicle = vehicle;
        Player.m_bTransition = 1;
        Player.m_bTransitionIn = in;
        Player.m_iTransitionPhase = 0;
        Player.m_fTransitionProgress = 0.0f;
        int frames = 0;
        while (Player.m_bTransition && frames < 5) {
            Player.UpdateGettingIn();
            ++frames;
            for (float v : {g_Camera.vPosition.x, g_Camera.vPosition.y, g_Camera.vPosition.z, g_Camera.vForward.x,
                            g_Camera.vForward.y, g_Camera.vForward.z})
                EXPECT_TRUE(std::isfinite(v));
        }
        EXPECT_EQ(frames, 2);
        EXPECT_EQ(Player.m_bJazda, in);
        if (in)
            Player.m_hVehicleToGetInto = nullptr;
    }
}

TEST_F(PlayerGetIn, CabAndChaseViewsKeepTheirLimits)
{
    HOBJECT vehicle = Vehicle();
    ASSERT_TRUE(EnterFromLeft(vehicle));
    Player.m_vPosition = vehicle->vPosition;
    struct strCase {
        uint32_t mode;
        double moveX, moveY;
        float yaw, pitch;
    };
    // Sensitivity 0.4: one count turns 0.0012 rad.
    const strCase cases[] = {
        {1, 1.0e5, 1.0e5, 2.9f, 0.7f},
        {1, -1.0e5, -1.0e5, -2.9f, -0.7f},
        {2, 0.0, 1.0e5, 0.0f, -0.9f},
        {2, 0.0, -1.0e5, 0.0f, 0.35f},
        {3, 1000.0, 0.0, 1.2f, 0.0f},
        {3, 3000.0, 0.0, 3.6f - 2.0f * 3.14159265f, 0.0f},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.moveX);
        Player.m_dwCameraMode = c.mode;
        Player.m_fCabYaw = Player.m_fCabPitch = 0.0f;
        Mouse.m_State.moveX = c.moveX;
        Mouse.m_State.moveY = c.moveY;
        Player.UpdateVehicleCamera();
        EXPECT_NEAR(Player.m_fCabYaw, c.yaw, 1e-4f);
        EXPECT_NEAR(Player.m_fCabPitch, c.pitch, 1e-4f);
        EXPECT_EQ(Player.m_dwCameraMode, c.mode);
    }
}

TEST_F(PlayerGetIn, NoNearChaseViewForAVehicleThatForbidsIt)
{
    testsupport::WriteWholeFile(plat::NativePath("scripts\\vehicles\\fixtures\\getin.txt"),
                                std::string("Vehicle Tractor\nprefab ") + kBody + "\nplayer_can_drive\nno_camera_1\n");
    Physics.m_dwVehicleDsc = 0;
    Physics.ReadVehicleScript("scripts\\vehicles\\fixtures\\getin.txt", "getin.txt");
    HOBJECT vehicle = Vehicle();
    Player.m_hObject = vehicle;
    Player.m_bJazda = 1;
    Player.m_dwCameraMode = 2;
    Player.UpdateVehicleCamera();
    EXPECT_EQ(Player.m_dwCameraMode, 3u);
}

TEST_F(PlayerGetIn, AWallPullsTheChaseCameraInFrontOfIt)
{
    HOBJECT vehicle = Vehicle();
    Player.m_hObject = vehicle;
    Player.m_bJazda = 1;
    Player.m_vPosition = vehicle->vPosition;
    Player.m_dwCameraMode = 2;
    // Free: target 0.36 + 0.8 up, camera 4 behind at 3 over the point, 0.5 higher.
    Player.UpdateVehicleCamera();
    EXPECT_NEAR(g_Camera.vPosition.x, 0.0f, 1e-4f);
    EXPECT_NEAR(g_Camera.vPosition.y, 3.5f, 1e-4f);
    EXPECT_NEAR(g_Camera.vPosition.z, -4.0f, 1e-4f);

    // A wall whose face is at z = -2.4.
    meshes().SetBox("wall.x", {{-2.0f, 0.0f, -0.1f}, {2.0f, 5.0f, 0.1f}});
    HOBJECT wall = Add("wall.x", {0.0f, 0.0f, -2.5f}, 5);
    Physics.AddBoxBody(wall);
    Player.UpdateVehicleCamera();
    const vm::Float3 T{0.0f, 1.16f, 0.0f};
    const vm::Float3 d{0.0f, 3.0f - 1.16f, -4.0f};
    const float t = 2.4f / 4.0f;
    const float length = std::sqrt(d.y * d.y + d.z * d.z);
    const vm::Float3 hit{0.0f, T.y + d.y * t, -2.4f};
    EXPECT_NEAR(g_Camera.vPosition.z, hit.z - d.z / length * 0.25f, 1e-3f);
    EXPECT_NEAR(g_Camera.vPosition.y, hit.y - d.y / length * 0.25f + 0.5f, 1e-3f);
    Physics.RemoveObjectBody(wall);
}

// The sample tractor, settled on its wheels on a flat ground: the player
// climbs in from its left and out again on its left, and it stays parked.
TEST_F(PlayerGetIn, TheSampleTractorIsLeftOnItsLeftAndStaysParked)
{
    Physics.RemoveObjectBody(m_Ground);
    Engine.DeleteObject(m_Ground);
    AddGround(200.0f);
    Physics.m_dwVehicleDsc = 0;
    HOBJECT tractor = AddSampleTractor({0.0f, 0.05f, 0.0f});
    ASSERT_TRUE(tractor && tractor->hTruck);
    Run(2.0f);
    // Parked, its origin settles near the ground's top.
    EXPECT_NEAR(tractor->vPosition.y, 0.0f, 0.25f);

    ASSERT_TRUE(EnterFromLeft(tractor));
    EXPECT_EQ(Player.m_hObject, tractor);
    Player.m_vPosition = tractor->vPosition;
    Player.m_fTimeInVehicle = 3.0f;
    Player.m_fFrameTime = 0.1f;
    PressEnter(true);
    ASSERT_TRUE(Player.CheckGetOut());
    PressEnter(false);
    RunTransition();
    EXPECT_EQ(Player.m_bJazda, 0);
    // Out at its "in_out" socket, 1.3 m to its left.
    EXPECT_NEAR(Player.m_vPosition.x, tractor->vPosition.x - 1.3f, 0.05f);
    EXPECT_EQ(tractor->hTruck->bParked, 1);
    const vm::Float3 parked = tractor->vPosition;
    Run(1.0f);
    EXPECT_NEAR(tractor->vPosition.x, parked.x, 0.02f);
    EXPECT_NEAR(tractor->vPosition.z, parked.z, 0.02f);
}

} // namespace
