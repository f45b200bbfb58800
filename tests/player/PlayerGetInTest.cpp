// Getting into and out of a vehicle: who may enter and when, when the driver
// may step out, the climbing transitions to the end (with the faults of a
// vehicle without a seat socket, a vehicle deleted on the way out and a phase
// of no length), and the vehicle cameras' limits and wall test. A fixture
// tractor on box meshes stands on a box ground; frames run at 0.02 s.
#include "tests/player/PlayerTestSupport.h"

#include "core/input/Mouse.h"
#include "core/objects/RayTest.h"
#include "physics/vehicles/PhysicsMirror.h"
#include "physics/vehicles/PhysicsPanel.h"
#include "physics/vehicles/Truck.h"
#include "render/frame/Camera.h"
#include "render/meshes/MeshSockets.h"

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
        const int mirrorEnables = testsupport::LoggedCount("EPhysicsMirror.Enable");
        EXPECT_EQ(Player.CheckGetIn(), c.enters);
        EXPECT_EQ(Player.m_bTransition, c.enters ? 1 : 0);
        if (c.enters) {
            EXPECT_EQ(Player.m_hTransitionVehicle, vehicle);
            EXPECT_EQ(Player.m_bTransitionIn, 1);
            EXPECT_EQ(Player.m_iTransitionPhase, 0);
            // One step straight away from the vehicle.
            EXPECT_NEAR(Player.m_vPosition.x, before.x - 1.0f, 1e-4f);
        }
        // Getting in starts binding the mirrors to the vehicle (without a
        // device the binding itself fails).
        EXPECT_EQ(testsupport::LoggedCount("EPhysicsMirror.Enable"), mirrorEnables + (c.enters ? 1 : 0));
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
    // The fixture tractor names no panel: it stays disabled.
    EXPECT_EQ(PhysicsPanel.m_bEnabled, 0);
    EXPECT_EQ(PhysicsPanel.m_pTexture, nullptr);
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
    EXPECT_NE(log.find("PhysicsPanel.Enable\n"), std::string::npos);
    EXPECT_EQ(log.find("PhysicsPanel.Enable OK"), std::string::npos);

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
    EXPECT_EQ(PhysicsPanel.m_bEnabled, 0);
    EXPECT_EQ(EPhysicsMirror::m_hVehicle, nullptr);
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

// Getting in sets the gearbox from the description: "CVT" turns the CVT
// drive on, its value the value flag, the second switch off; any other
// copies the "manual" counts; the speed range is 0. Getting out puts the
// player at the given point 1 higher, or without one 4 to the vehicle's
// left and 2 higher.
TEST_F(PlayerGetIn, GettingInSetsTheGearboxAndGettingOutPlacesThePlayer)
{
    AddVehicleScript("cvt_value.txt", "models\\fixture_cvt1_nocenter.x", "CVT 1\n");
    AddVehicleScript("cvt_plain.txt", "models\\fixture_cvt0_nocenter.x", "CVT 0\n");
    AddVehicleScript("geared.txt", "models\\fixture_geared_nocenter.x", "manual 6 3\n");
    const struct {
        const char* body;
        float x;
        uint8_t cvt, value;
        int32_t gears, ranges;
        bool point;
        vm::Float3 exit;   // by hand
    } cases[] = {
        {"models\\fixture_cvt1_nocenter.x", 0.0f, 1, 1, 9, 9, false, {2.0f - 4.0f, 2.5f, 3.0f}},
        {"models\\fixture_cvt0_nocenter.x", 10.0f, 1, 0, 9, 9, true, {7.0f, 1.0f, 7.0f}},
        {"models\\fixture_geared_nocenter.x", 20.0f, 0, 0, 6, 3, false, {2.0f - 4.0f, 2.5f, 3.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        HOBJECT vehicle = AddVehicle(c.body, {c.x, 0.0f, 0.0f}, "fixture");
        ASSERT_TRUE(vehicle && vehicle->hTruck);
        g_GameState.CvtSwitch2 = 1;
        g_GameState.SpeedRange = 3;
        g_GameState.ManualGears = g_GameState.ManualRanges = 9;
        Player.m_hVehicleToGetInto = vehicle;
        ASSERT_TRUE(Player.GetIn());
        EXPECT_EQ(g_GameState.Cvt, c.cvt);
        EXPECT_EQ(g_GameState.CvtValue, c.value);
        EXPECT_EQ(g_GameState.CvtSwitch2, 0);
        EXPECT_EQ(g_GameState.SpeedRange, 0);
        EXPECT_EQ(g_GameState.ManualGears, c.gears);
        EXPECT_EQ(g_GameState.ManualRanges, c.ranges);
        Player.m_vPosition = vm::Float3{2.0f, 0.5f, 3.0f};
        const vm::Float3 point{7.0f, 0.0f, 7.0f};
        Player.GetOut(c.point ? &point : nullptr);
        EXPECT_EQ(Player.m_bJazda, 0);
        EXPECT_NEAR(Player.m_vPosition.x, c.exit.x, 1e-5f);
        EXPECT_NEAR(Player.m_vPosition.y, c.exit.y, 1e-5f);
        EXPECT_NEAR(Player.m_vPosition.z, c.exit.z, 1e-5f);
    }
}

// One frame of each transition phase from its start, worked from the
// sockets: climbing up 1.1 m a second from the ground eye point (the door
// point at 1.7 over the vehicle's origin) to the door eye point (the door
// point at the seat's height); into the seat (|sin(14 p)| x 0.9 + 0.8) a
// second along the horizontal line to the seat, the door opening at 4 rad
// a second; out to the door at 1.5 a second; down at 1.0, the door closing
// at 5 rad a second.
TEST_F(PlayerGetIn, EachTransitionPhaseMovesTheCameraAtItsRate)
{
    HOBJECT vehicle = Vehicle();
    vm::Float3 seat, door;
    ASSERT_TRUE(GetObjectSocket(vehicle, "kamera", &seat, nullptr));
    ASSERT_TRUE(GetObjectSocket(vehicle, "in_out", &door, nullptr));
    const vm::Float3 groundEye{door.x, vehicle->vPosition.y + 1.7f, door.z};
    const vm::Float3 doorEye{door.x, seat.y, door.z};
    const float climb = std::fabs(seat.y - groundEye.y);
    const float walk = std::hypot(door.x - seat.x, door.z - seat.z);
    ASSERT_GT(climb, 0.1f);
    ASSERT_GT(walk, 0.1f);
    const float dt = kFrameTime;
    const struct {
        const char* what;
        uint8_t in;
        int32_t phase;
        float door;                  // the door's angle before
        float progress;              // after the frame
        vm::Float3 from, to;
        float length;
        float doorStep;              // the door's move, + opening
    } cases[] = {
        {"climbing up", 1, 0, 0.0f, 1.1f * dt, groundEye, doorEye, climb, 0.0f},
        {"into the seat", 1, 1, 0.0f, 0.8f * dt, doorEye, seat, walk, 4.0f * dt},
        {"out to the door", 0, 0, 0.0f, 1.5f * dt, seat, doorEye, walk, 4.0f * dt},
        {"climbing down", 0, 1, 0.5f, 1.0f * dt, doorEye, groundEye, climb, -5.0f * dt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Player.m_hTransitionVehicle = vehicle;
        Player.m_bTransition = 1;
        Player.m_bTransitionIn = c.in;
        Player.m_iTransitionPhase = c.phase;
        Player.m_fTransitionProgress = 0.0f;
        Player.m_fTransitionStepTimer = 0.0f;
        vehicle->hTruck->fDoorAngle = c.door;
        Player.UpdateGettingIn();
        ASSERT_EQ(Player.m_bTransition, 1);
        EXPECT_NEAR(Player.m_fTransitionProgress, c.progress, 1e-6f);
        const float t = c.progress / c.length;
        EXPECT_NEAR(g_Camera.vPosition.x, c.from.x + (c.to.x - c.from.x) * t, 1e-5f);
        EXPECT_NEAR(g_Camera.vPosition.y, c.from.y + (c.to.y - c.from.y) * t, 1e-5f);
        EXPECT_NEAR(g_Camera.vPosition.z, c.from.z + (c.to.z - c.from.z) * t, 1e-5f);
        EXPECT_NEAR(std::fabs(vehicle->hTruck->fDoorAngle), std::fabs(c.door) + c.doorStep, 1e-6f);
    }
    Player.m_bTransition = 0;
    Player.m_hTransitionVehicle = nullptr;
}

// The chase views one frame after a fresh start, the vehicle level at the
// origin facing +z: the look-at target 0.36 + h above the point, the camera
// at height c, d behind, 0.5 higher; the large rig (a combine) and the extra
// large one (a header trolley behind) stand higher and further back. The
// wheel zooms by 0.01 x sensitivity (0.4) a count and the zoom follows at
// 4 a second; the swing follows steering x 0.4 at (|swing| x 2 + 0.1) a
// second (x 2 in mode 2); the lag follows speed x 0.2 (mode 3) at 4 a second.
TEST_F(PlayerGetIn, ChaseViewsStandAtTheirRigsHeightsAndDistances)
{
    HOBJECT vehicle = Vehicle();
    HOBJECT trolley = Vehicle(kBody, {50.0f, 0.0f, 0.0f});
    auto* dsc = const_cast<strVehicleDsc*>(vehicle->hTruck->pDsc);
    Player.m_hObject = vehicle;
    Player.m_bJazda = 1;
    Player.m_vPosition = vehicle->vPosition;
    const float dt = kFrameTime;
    // Mode 3 with the lag: T = (0, 1.96, 0), the camera (0, 4, -10) moved
    // 4 x dt along T -> C, whose length is sqrt(2.04^2 + 10^2).
    const float lagLength = std::sqrt(2.04f * 2.04f + 100.0f);
    const float lag = 4.0f * dt;
    const struct {
        const char* what;
        uint32_t mode;
        bool combine, trolley;
        double wheel;
        float steering, speed;
        float targetY;
        vm::Float3 camera;   // by hand
    } cases[] = {
        {"near", 2, false, false, 0.0, 0.0f, 0.0f, 1.16f, {0.0f, 3.5f, -4.0f}},
        {"far", 3, false, false, 0.0, 0.0f, 0.0f, 1.96f, {0.0f, 4.5f, -10.0f}},
        {"near, large", 2, true, false, 0.0, 0.0f, 0.0f, 2.46f, {0.0f, 5.5f, -8.0f}},
        {"far, large", 3, true, false, 0.0, 0.0f, 0.0f, 2.56f, {0.0f, 6.5f, -12.0f}},
        {"near, extra large", 2, false, true, 0.0, 0.0f, 0.0f, 2.46f, {0.0f, 5.5f, -10.0f}},
        {"far, extra large", 3, false, true, 0.0, 0.0f, 0.0f, 2.56f, {0.0f, 6.5f, -14.0f}},
        {"near, zoomed out", 2, false, false, -100.0, 0.0f, 0.0f, 1.16f, {0.0f, 3.5f, -4.0f - 4.0f * dt}},
        {"near, steering", 2, false, false, 0.0, 0.5f, 0.0f, 1.16f, {2.0f * 0.1f * dt, 3.5f, -4.0f}},
        {"far, driving at 10 m/s", 3, false, false, 0.0, 0.0f, 10.0f, 1.96f,
         {0.0f, 4.0f + lag * 2.04f / lagLength + 0.5f, -10.0f - lag * 10.0f / lagLength}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dsc->kombajn = c.combine ? 1 : 0;
        dsc->header_trolley = c.trolley ? 1 : 0;
        vehicle->hTruck->hRearPartner = c.trolley ? trolley : nullptr;
        Player.m_dwCameraMode = c.mode;
        Player.m_fCabYaw = Player.m_fCabPitch = 0.0f;
        Player.m_fZoom = Player.m_fZoomTarget = Player.m_fSwing = Player.m_fLag = 0.0f;
        Player.m_fSteering = c.steering;
        Player.m_fSpeed = c.speed;
        Player.m_bForward = c.speed > 0.0f ? 1 : 0;
        Mouse.m_State.moveWheel = c.wheel;
        Engine.m_FrameTime = dt;
        Player.UpdateVehicleCamera();
        EXPECT_NEAR(Player.m_vLookAtTarget.y, c.targetY, 1e-5f);
        EXPECT_NEAR(g_Camera.vPosition.x, c.camera.x, 1e-5f);
        EXPECT_NEAR(g_Camera.vPosition.y, c.camera.y, 1e-4f);
        EXPECT_NEAR(g_Camera.vPosition.z, c.camera.z, 1e-4f);
    }
    EXPECT_NEAR(Player.m_fZoomTarget, 0.0f, 1e-6f);
    Mouse.m_State.moveWheel = -100.0;
    Player.UpdateVehicleCamera();
    EXPECT_NEAR(Player.m_fZoomTarget, 100.0f * 0.01f * 0.4f, 1e-6f);
    dsc->kombajn = 0;
    dsc->header_trolley = 0;
    vehicle->hTruck->hRearPartner = nullptr;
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
