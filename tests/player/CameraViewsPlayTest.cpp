// The driving views of the sample yard at 1280 x 720, through the game's own
// window, input and frames: the player climbs into "tractor01" and then into
// "combine01" where they stand, and C cycles the cab view, the near and the
// far chase view. Every view is checked in one place (CheckView):
//   - the camera lies in no body of the physics world and in no vehicle's
//     or building's mesh box (the cab view in its own vehicle's box, as it
//     must), and above the ground; in the chase views also all round the
//     vehicle, the orbit turned and tilted over its whole range;
//   - no flat plane covers the ground: the ground in the picture, away from
//     the vehicles, is not one colour;
// and its picture is written to the output folder.
#include "tests/player/PlayTestSupport.h"

#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "farm/PlantMgr.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "render/device/VideoConfig.h"
#include "world/GameState.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace playtest {

void Frames(int count) { MainLoopFrames(count, std::chrono::milliseconds(1)); }

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr int SECOND = 30;   // frames
constexpr int CMD_ENTER = 18;
constexpr uint32_t CAB = 1, NEAR_CHASE = 2, FAR_CHASE = 3;
constexpr const char* VEHICLES[] = {"tractor01", "combine01"};

// The chase orbit's range: yaw all round, pitch -0.9..0.35.
constexpr int ORBIT_YAWS = 24;
constexpr float ORBIT_PITCHES[] = {-0.9f, -0.45f, 0.0f, 0.2f, 0.35f};

// A point a body holds: the physics world's solid bodies (a sphere of 2 cm
// about the point reaching in at least its own depth).
constexpr float PROBE_RADIUS = 0.02f;

// The share of the ground's pixels one colour (channels in steps of 6) may
// cover: a textured field stays far below it, a flat plane over the field
// fills nearly all of it.
constexpr double FLAT_SHARE = 0.5;
constexpr int SAMPLE_STEP = 4;   // pixels

std::string Where(const vm::Float3& p)
{
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

bool InMeshBox(HOBJECT object, const vm::Float3& p)
{
    vm::Float3 local{0.0f, 0.0f, 0.0f};
    ObjectWorldToLocal(&p, &local, object);
    return local.x > object->vMeshMin.x && local.x < object->vMeshMax.x && local.y > object->vMeshMin.y &&
           local.y < object->vMeshMax.y && local.z > object->vMeshMin.z && local.z < object->vMeshMax.z;
}

// Vehicles and the buildings with bodies, as drawn.
std::vector<HOBJECT> Solids()
{
    std::vector<HOBJECT> solids;
    for (int i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        HOBJECT o = &Engine.m_hObjects[i];
        if (o->bActive && o->bVisible && !o->bTerrain && (o->hTruck || (o->dwFlags & OBJFLAG_COLLISION)))
            solids.push_back(o);
    }
    return solids;
}

// The camera lies in no body nor mesh box (but its own vehicle's in the cab
// view) and over the ground.
void ExpectCameraOutsideBodies(HOBJECT vehicle, const std::string& view)
{
    const vm::Float3 eye = g_Camera.vPosition;
    const std::string at = view + ", camera at " + Where(eye) + " (yaw " + std::to_string(Player.m_fCabYaw) +
                           ", pitch " + std::to_string(Player.m_fCabPitch) + ")";
    HOBJECT body = nullptr;
    EXPECT_FALSE(Physics.SolidBodyAt(&eye, PROBE_RADIUS, &body))
        << at << " is in the body of " << (body ? body->szName : "an object without a name");
    for (HOBJECT solid : Solids()) {
        if (Player.m_dwCameraMode <= CAB && solid == vehicle)
            continue;
        EXPECT_FALSE(InMeshBox(solid, eye)) << at << " is in the box of " << solid->szName;
    }
    vm::Float3 ground{eye.x, eye.y + 50.0f, eye.z};
    EPlantMgr::ProjectToGround(&ground);
    EXPECT_GT(eye.y, ground.y + 0.2f) << at << " is not over the ground at " << ground.y;
}

// The chase orbit turned and tilted through its range, a frame for each
// (frames that are not drawn cost little).
void ExpectOrbitOutsideBodies(HOBJECT vehicle, const std::string& view)
{
    for (float pitch : ORBIT_PITCHES)
        for (int i = 0; i < ORBIT_YAWS && !::testing::Test::HasFatalFailure(); ++i) {
            Player.m_fCabYaw = -vm::PI + 2.0f * vm::PI * static_cast<float>(i) / ORBIT_YAWS;
            Player.m_fCabPitch = pitch;
            Frames(1);
            ExpectCameraOutsideBodies(vehicle, view);
        }
    Player.m_fCabYaw = 0.0f;
    Player.m_fCabPitch = 0.0f;
}

// The largest share of the ground's pixels in one colour: the lower half of
// the picture (the ground in every view here), the vehicles' boxes left out.
double FlatGroundShare(const Picture& picture, const ScreenBox& vehicles)
{
    std::map<uint32_t, int> colours;
    int ground = 0;
    for (int y = picture.h / 2; y < picture.h; y += SAMPLE_STEP)
        for (int x = 0; x < picture.w; x += SAMPLE_STEP) {
            if (x >= vehicles.x0 && x <= vehicles.x1 && y >= vehicles.y0 && y <= vehicles.y1)
                continue;
            const uint8_t* p = &picture.rgba[(static_cast<size_t>(y) * picture.w + x) * 4];
            ++colours[(uint32_t(p[0] / 6) << 16) | (uint32_t(p[1] / 6) << 8) | uint32_t(p[2] / 6)];
            ++ground;
        }
    int most = 0;
    for (const auto& [colour, count] : colours)
        most = std::max(most, count);
    return ground > 0 ? double(most) / double(ground) : 0.0;
}

// Everything asked of one view of the vehicle.
void CheckView(HOBJECT vehicle, const std::string& view, const std::string& output)
{
    ExpectCameraOutsideBodies(vehicle, view);
    ScreenBox vehicles(WIDTH, HEIGHT);
    if (Player.m_dwCameraMode > CAB)
        vehicles.AddCorners(vehicle);
    const Picture picture = Shoot(output + "/camera_" + view + ".png");
    ASSERT_EQ(picture.w, WIDTH);
    ASSERT_EQ(picture.h, HEIGHT);
    EXPECT_LT(FlatGroundShare(picture, vehicles), FLAT_SHARE) << view << ": one colour covers the ground";
    if (Player.m_dwCameraMode > CAB)
        ExpectOrbitOutsideBodies(vehicle, view);
}

// E, stopped: the player climbs out.
void ClimbOut()
{
    SetKey(sdltest::SC_E, CMD_ENTER, true);
    Frames(10);
    SetKey(sdltest::SC_E, CMD_ENTER, false);
    ASSERT_GE(FramesUntil(400, [] { return Player.m_bJazda == 0 && !Player.m_bTransition; }), 0);
}

class CameraViewsPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane camera views play test", 3, WIDTH, HEIGHT, FRAME_TIME));
        // What a new game folder starts with on this renderer.
        g_Settings.LowSpecMode = 1;
        SetLowVideoQuality();
    }
    static void TearDownTestSuite() { CloseSampleGame(); }
};

TEST_F(CameraViewsPlay, TheCabAndChaseViewsOfTheTractorAndTheCombineShowTheYardFromOutsideEveryBody)
{
    const std::string output = PLAYER_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);
    // Into the tractor as soon as the world is ready: the game refuses
    // getting in for its first frames, and E is held through them.
    ASSERT_NO_FATAL_FAILURE(DrawUntilWorldReady());
    g_GameState.FreePlayFlag = 1;   // the quest script stands still
    for (const char* name : VEHICLES) {
        const HOBJECT vehicle = Engine.FindObjectByName(name, false, false);
        ASSERT_NE(vehicle, nullptr) << name;
        ASSERT_NE(vehicle->hTruck, nullptr) << name;
        ASSERT_NO_FATAL_FAILURE(ClimbInto(vehicle));
        ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
        for (uint32_t mode : {CAB, NEAR_CHASE, FAR_CHASE}) {
            ASSERT_NO_FATAL_FAILURE(CameraMode(mode));
            ASSERT_NO_FATAL_FAILURE(Frames(SECOND / 3));
            if (name == VEHICLES[0] && mode == CAB) {
                ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());
            }
            const char* views[] = {"", "cab", "near_chase", "far_chase"};
            ASSERT_NO_FATAL_FAILURE(CheckView(vehicle, std::string(name) + "_" + views[mode], output));
        }
        ASSERT_NO_FATAL_FAILURE(Frames(SECOND));   // in the vehicle long enough to get out
        ASSERT_NO_FATAL_FAILURE(ClimbOut());
    }
}

} // namespace
