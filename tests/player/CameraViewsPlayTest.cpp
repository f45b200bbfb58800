// The driving views of the sample yard at 1280 x 720, through the game's own
// window, input and frames: the player climbs into "tractor01" as soon as
// the world is ready and later into "combine01", where they stand, and C
// cycles the cab view, the near and the far chase view. Every view is
// checked in one place (CheckView):
//   - the camera lies in no body of the physics world and in no vehicle's
//     or building's mesh box (the cab view in its own vehicle's box, as it
//     must), and over the terrain; in the chase views also all round the
//     vehicle, the orbit turned and tilted over its whole range;
//   - no flat plane covers a field: the fields within 40 m in the picture
//     show their texture;
//   - in the chase views, the driver figure sits within the cab;
//   - the near chase view pulled in beside the tractor's rear tyre is not
//     burnt out white;
// and its picture is written to the output folder. Then the player walks
// against the front, back and sides of both: his eye stays clear of them.
#include "tests/player/PlayTestSupport.h"
#include "tests/player/DriverSeat.h"

#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "core/objects/RayTest.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "render/device/VideoConfig.h"
#include "world/GameState.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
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
constexpr int CMD_FORWARD = 3;
constexpr uint32_t CAB = 1, NEAR_CHASE = 2, FAR_CHASE = 3;
constexpr const char* VEHICLES[] = {"tractor01", "combine01"};

// Walking against a vehicle: from 3 m off its box, for two seconds. The near
// plane (0.2 m ahead, 1280 x 720 at the game's field of view) reaches 0.27 m
// from the eye at its corners.
constexpr float WALK_START = 3.0f;
constexpr int WALK_FRAMES = 2 * SECOND;
constexpr float NEAR_CLEARANCE = 0.27f;

// The chase orbit's range: yaw all round, pitch -0.9..0.35.
constexpr int ORBIT_YAWS = 24;
constexpr float ORBIT_PITCHES[] = {-0.9f, -0.45f, 0.0f, 0.2f, 0.35f};

// A point a body holds: the physics world's solid bodies (a sphere of 2 cm
// about the point reaching in at least its own depth).
constexpr float PROBE_RADIUS = 0.02f;
constexpr float GROUND_PROBE = 100.0f;   // up and down from the camera

// A field's sampled pixels that may each match the next one to the right
// (every channel within FLAT_STEP): the sample field's texture leaves some
// 10 % alike at 1280 x 720, a flat plane over the field more than 90 %.
constexpr int FLAT_STEP = 2;
constexpr double FLAT_SHARE = 0.5;
constexpr int MIN_FIELD_SAMPLES = 500;
constexpr float FIELD_RANGE = 40.0f;   // metres along a pixel's ray: the field near enough to show its texture
constexpr const char* FIELDS[] = {"field01", "field02", "field03", "field04a", "field04b", "orchard01"};
constexpr int SAMPLE_STEP = 4;   // pixels between samples

std::string Where(const vm::Float3& p)
{
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

// The field squares are unit squares in x and z, scaled to the fields.
bool InFieldSquare(HOBJECT field, const vm::Float3& p)
{
    const vm::Float3 d{p.x - field->vPosition.x, 0.0f, p.z - field->vPosition.z};
    const vm::Float3& r = field->Orientation.vRight;
    const vm::Float3& f = field->Orientation.vForward;
    const float x = (d.x * r.x + d.z * r.z) / field->vScale.x;
    const float z = (d.x * f.x + d.z * f.z) / field->vScale.z;
    return x > field->vMeshMin.x && x < field->vMeshMax.x && z > field->vMeshMin.z && z < field->vMeshMax.z;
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
    strIntersectResult ground;
    IntersectSegmentTo({eye.x, eye.y + GROUND_PROBE, eye.z}, {eye.x, eye.y - GROUND_PROBE, eye.z}, RayFilterTerrain,
                       nullptr, &ground);
    ASSERT_EQ(ground.bHit, 1) << at << " has no ground under it";
    EXPECT_GT(eye.y, ground.vPoint.y + PROBE_RADIUS) << at << " is not over the ground at " << ground.vPoint.y;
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

// Where the picture shows a field: per sampled pixel the ray from the camera
// through it meets the terrain inside one of the fields' squares.
std::vector<uint8_t> FieldPixels()
{
    std::vector<HOBJECT> fields;
    for (const char* name : FIELDS)
        if (HOBJECT field = Engine.FindObjectByName(name, false, false))
            fields.push_back(field);
    const float tanY = std::tan(g_Camera.fFovFactor * vm::PI / 8.0f);
    const float tanX = tanY * static_cast<float>(WIDTH) / static_cast<float>(HEIGHT);
    const vm::Float3 eye = g_Camera.vPosition;
    std::vector<uint8_t> onField(size_t(WIDTH) * HEIGHT, 0);
    for (int y = 0; y < HEIGHT; y += SAMPLE_STEP)
        for (int x = 0; x < WIDTH; x += SAMPLE_STEP) {
            const float sx = (2.0f * (static_cast<float>(x) + 0.5f) / WIDTH - 1.0f) * tanX;
            const float sy = (1.0f - 2.0f * (static_cast<float>(y) + 0.5f) / HEIGHT) * tanY;
            const vm::Float3& f = g_Camera.vForward;
            const vm::Float3& r = g_Camera.vRight;
            const vm::Float3& u = g_Camera.vUp;
            const vm::Float3 to{eye.x + (f.x + r.x * sx + u.x * sy) * FIELD_RANGE,
                                eye.y + (f.y + r.y * sx + u.y * sy) * FIELD_RANGE,
                                eye.z + (f.z + r.z * sx + u.z * sy) * FIELD_RANGE};
            strIntersectResult hit;
            if (!IntersectSegmentTo(eye, to, RayFilterTerrain, nullptr, &hit))
                continue;
            for (HOBJECT field : fields)
                if (InFieldSquare(field, hit.vPoint))
                    onField[size_t(y) * WIDTH + x] = 1;
        }
    return onField;
}

// The share of the field's sampled pixels whose colour is that of the next
// sample to the right within FLAT_STEP in every channel, and how many were
// compared: a textured field changes from sample to sample, a flat plane
// drawn over it hardly at all.
double FlatFieldShare(const Picture& picture, const std::vector<uint8_t>& onField, int* compared)
{
    int flat = 0;
    *compared = 0;
    for (int y = 0; y < picture.h; y += SAMPLE_STEP)
        for (int x = 0; x + SAMPLE_STEP < picture.w; x += SAMPLE_STEP) {
            const size_t a = size_t(y) * picture.w + x;
            const size_t b = a + SAMPLE_STEP;
            if (!onField[a] || !onField[b])
                continue;
            ++*compared;
            bool same = true;
            for (int c = 0; c < 3; ++c)
                same = same && std::abs(int(picture.rgba[a * 4 + c]) - int(picture.rgba[b * 4 + c])) <= FLAT_STEP;
            flat += same ? 1 : 0;
        }
    return *compared > 0 ? double(flat) / double(*compared) : 0.0;
}

// Everything asked of one view of the vehicle.
void CheckView(HOBJECT vehicle, const std::string& view, const std::string& output)
{
    ExpectCameraOutsideBodies(vehicle, view);
    const std::vector<uint8_t> onField = FieldPixels();
    const Picture picture = Shoot(output + "/camera_" + view + ".png");
    ASSERT_EQ(picture.w, WIDTH);
    ASSERT_EQ(picture.h, HEIGHT);
    int compared = 0;
    const double flat = FlatFieldShare(picture, onField, &compared);
    ::testing::Test::RecordProperty(view + "_flat_field_share", std::to_string(flat));
    if (compared >= MIN_FIELD_SAMPLES) {
        EXPECT_LT(flat, FLAT_SHARE) << view << ": a flat plane covers the field (" << compared << " samples)";
    }
    if (Player.m_dwCameraMode > CAB) {
        // The figure is posed when it is drawn: the picture above drew it.
        std::string seat;
        EXPECT_TRUE(driverseat::DriverWithinCab(vehicle, &seat)) << view << ": " << seat;
        ExpectOrbitOutsideBodies(vehicle, view);
    }
}

// The near chase view of "tractor01" turned to the house beside it, tilted
// low and zoomed out to its farthest: the house pulls the camera in beside
// the rear wheel, whose black tyre fills much of the picture. The rest of the
// picture is lifted by the exposure but not burnt out white.
constexpr float TYRE_VIEW_ZOOM = 8.0f;
constexpr float TYRE_VIEW_YAW = -vm::PI + 2.0f * vm::PI * 16.0f / 24.0f;
constexpr float TYRE_VIEW_PITCH = 0.35f;
constexpr double LEAST_BLACK = 0.15;   // the tyre's share of the picture (0.2 where it stands)
constexpr double MOST_WHITE = 0.05;    // burnt out: every channel above 250

void ExpectACloseTyreBurnsNothingOut(const std::string& output)
{
    Player.m_fZoomTarget = Player.m_fZoom = TYRE_VIEW_ZOOM;
    Player.m_fCabYaw = TYRE_VIEW_YAW;
    Player.m_fCabPitch = TYRE_VIEW_PITCH;
    Frames(3);
    const Picture picture = Shoot(output + "/camera_tractor01_near_chase_beside_the_tyre.png");
    size_t black = 0, white = 0;
    const size_t pixels = picture.rgba.size() / 4;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = &picture.rgba[i * 4];
        black += p[0] < 10 && p[1] < 10 && p[2] < 10;
        white += p[0] > 250 && p[1] > 250 && p[2] > 250;
    }
    Player.m_fZoomTarget = Player.m_fZoom = 0.0f;
    Player.m_fCabYaw = Player.m_fCabPitch = 0.0f;
    const double blackShare = double(black) / double(pixels), whiteShare = double(white) / double(pixels);
    ::testing::Test::RecordProperty("beside_the_tyre_white_share", std::to_string(whiteShare));
    ASSERT_GT(blackShare, LEAST_BLACK) << "the camera at " << Where(g_Camera.vPosition) << " is not beside the tyre";
    EXPECT_LT(whiteShare, MOST_WHITE) << "beside the tyre the picture is burnt out";
}

// How far the point lies outside the object's mesh box (0 inside).
float OutsideMeshBox(HOBJECT object, const vm::Float3& p)
{
    vm::Float3 local{0.0f, 0.0f, 0.0f};
    ObjectWorldToLocal(&p, &local, object);
    const float dx = std::max({0.0f, object->vMeshMin.x - local.x, local.x - object->vMeshMax.x});
    const float dy = std::max({0.0f, object->vMeshMin.y - local.y, local.y - object->vMeshMax.y});
    const float dz = std::max({0.0f, object->vMeshMin.z - local.z, local.z - object->vMeshMax.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// On foot, W walks the player against the vehicle's front, back and sides
// (aimed at its middle from 3 m off): the body stops him with his eye far
// enough from the vehicle's box that the near plane cuts none of it.
void ExpectWalkingAgainstItKeepsTheEyeOutside(HOBJECT vehicle, const std::string& output)
{
    const vm::Float3 middle{(vehicle->vMeshMin.x + vehicle->vMeshMax.x) * 0.5f, 1.2f,
                            (vehicle->vMeshMin.z + vehicle->vMeshMax.z) * 0.5f};
    struct strSide {
        const char* name;
        float x, z;   // direction from the middle, in the vehicle's space
    };
    constexpr strSide SIDES[] = {{"front", 0.0f, 1.0f}, {"back", 0.0f, -1.0f}, {"left", -1.0f, 0.0f},
                                 {"right", 1.0f, 0.0f}};
    for (const strSide& side : SIDES) {
        const vm::Float3 localStart{middle.x + side.x * (vehicle->vMeshMax.x + WALK_START),
                                    0.0f,
                                    middle.z + (side.z > 0.0f ? vehicle->vMeshMax.z - middle.z + WALK_START
                                                              : side.z < 0.0f ? vehicle->vMeshMin.z - middle.z - WALK_START
                                                                              : 0.0f)};
        vm::Float3 start = vehicle->vPosition, aim = vehicle->vPosition;
        ObjectLocalToWorld(&localStart, &start, vehicle);
        ObjectLocalToWorld(&middle, &aim, vehicle);
        start.y = vehicle->vPosition.y;
        ASSERT_NO_FATAL_FAILURE(StandAndLook(start, aim));
        float nearest = OutsideMeshBox(vehicle, g_Camera.vPosition);
        SetKey(sdltest::SC_W, CMD_FORWARD, true);
        for (int i = 0; i < WALK_FRAMES; ++i) {
            Frames(1);
            nearest = std::min(nearest, OutsideMeshBox(vehicle, g_Camera.vPosition));
        }
        const std::string view = std::string(vehicle->szName) + "_on_foot_" + side.name;
        if (side.z > 0.0f)
            Shoot(output + "/camera_" + view + ".png");
        SetKey(sdltest::SC_W, CMD_FORWARD, false);
        EXPECT_GE(nearest, NEAR_CLEARANCE) << view << ": the eye came " << nearest << " m from the vehicle's box";
        ::testing::Test::RecordProperty(view + "_clearance", std::to_string(nearest));
    }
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
            if (name == VEHICLES[0] && mode == NEAR_CHASE) {
                ASSERT_NO_FATAL_FAILURE(ExpectACloseTyreBurnsNothingOut(output));
            }
        }
        ASSERT_NO_FATAL_FAILURE(Frames(SECOND));   // in the vehicle long enough to get out
        ASSERT_NO_FATAL_FAILURE(ClimbOut());
    }
    // On foot against each of them where they stand, and against the
    // front-loader tractor, whose body is the small tractor's.
    for (const char* name : {VEHICLES[0], VEHICLES[1], "loader01"})
        ASSERT_NO_FATAL_FAILURE(
            ExpectWalkingAgainstItKeepsTheEyeOutside(Engine.FindObjectByName(name, false, false), output));
}

} // namespace
