// A quest hides the farm yard's tractor and shows it again, in this process
// on the game's own device: the career's script is replaced by one that
// waits, hides "tractor01", waits, shows it, and the console's "NextQuest"
// moves it on. With the game's clock stopped ("GlobalTimeSpeed" 0) nothing
// else in the yard changes between the pictures: the one without the tractor
// differs from the one with it only where the tractor and its shadow stood
// (but for a few single pixels that the post-processing's whole-screen passes
// move), and the one after "unhide" equals the first. With the clock running, the
// hidden tractor's chassis stays 10 below it and the tractor comes back
// where it stood.
#include "tests/render/frame/FrameTestSupport.h"
#include "tests/world/ScreenPoint.h"

#include "core/app/WinMain.h"
#include "core/base/Orientation.h"
#include "core/console/ConsoleTargets.h"
#include "environment/Env.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/gpu/Screenshot.h"
#include "player/Player.h"
#include "world/GameState.h"
#include "world/QuestSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;
constexpr double FRAME_TIME = 0.05;
constexpr const char* LAND = "worlds\\land.w";
constexpr const char* TRACTOR = "tractor01";
constexpr int CHANNEL_TOLERANCE = 24;   // a pixel differs when a channel moves by more
constexpr int REGION_MARGIN = 3;        // pixels around the tractor's region (edges, occlusion shading)
// Single pixels elsewhere that the post-processing's whole-screen passes
// (the exposure from the frame's average luminance, blurs) move past the
// tolerance when the tractor goes: at most this share of the picture.
constexpr int STRAY_PIXELS = WIDTH * HEIGHT / 5000;
// Pixels of the wheels' treads that may differ once the tractor is back.
constexpr int WHEEL_SPIN_PIXELS = 40;

struct Picture {
    std::vector<uint8_t> rgba;
    int w = 0;
    int h = 0;
    bool Differs(const Picture& other, int x, int y) const
    {
        const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(rgba[i + c]) - int(other.rgba[i + c])) > CHANNEL_TOLERANCE)
                return true;
        return false;
    }
};

// Pixels of the screen, marked.
struct Region {
    std::vector<uint8_t> in = std::vector<uint8_t>(size_t(WIDTH) * HEIGHT, 0);
    bool Has(int x, int y) const { return in[size_t(y) * WIDTH + size_t(x)] != 0; }
};

// A world point on the screen, or false when it lies behind the camera.
bool OnScreen(const vm::Float3& p, float* x, float* y)
{
    return worldtest::ScreenPoint(p, WIDTH, HEIGHT, x, y);
}

// The screen box of the object's world box and of that box's shadow on the
// ground at `groundY` along the sky light, grown by the margin, added to the
// region.
void AddObject(HOBJECT object, float groundY, Region* region)
{
    const vm::Float3 lo = object->vMeshMin, hi = object->vMeshMax;
    const vm::Float3& d = Env.m_vSkyLightDir;
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (int corner = 0; corner < 8; ++corner) {
        const float local[4] = {corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z, 1.0f};
        vm::Float3 world{0.0f, 0.0f, 0.0f};
        float* w = &world.x;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 4; ++r)
                w[c] += local[r] * object->mWorld.m[r][c];
        std::vector<vm::Float3> points{world};
        if (d.y < -0.01f) {
            const float t = (groundY - world.y) / d.y;
            points.push_back({world.x + t * d.x, groundY, world.z + t * d.z});
        }
        for (const vm::Float3& p : points) {
            float x = 0.0f, y = 0.0f;
            if (!OnScreen(p, &x, &y))
                continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    const int x0 = std::max(0, int(std::floor(minX)) - REGION_MARGIN);
    const int x1 = std::min(WIDTH - 1, int(std::ceil(maxX)) + REGION_MARGIN);
    const int y0 = std::max(0, int(std::floor(minY)) - REGION_MARGIN);
    const int y1 = std::min(HEIGHT - 1, int(std::ceil(maxY)) + REGION_MARGIN);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            region->in[size_t(y) * WIDTH + size_t(x)] = 1;
}

std::vector<HOBJECT> s_Parts;
void CollectPart(HOBJECT part) { s_Parts.push_back(part); }

class QuestHideVehicle : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(
            frametest::CRunningGame::Open("Tillvane quest hide test", WIDTH, HEIGHT, FRAME_TIME));
    }
    static void TearDownTestSuite()
    {
        g_Settings.GlobalTimeSpeed = 1.0f;
        QuestSystem::FreeScript();
        frametest::CRunningGame::Close();
    }

    static void RunFrames(int n)
    {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(Engine.UpdateFrameTime());
            ASSERT_TRUE(::RunFrame());
        }
    }
    // A few frames drawn (so that what follows the picture's content, such
    // as the exposure, settles), then the last one read back and written.
    static Picture Shoot(const std::string& path)
    {
        RunFrames(6);
        Picture picture;
        EXPECT_TRUE(plat::gpu::ReadBackBuffer(&picture.rgba, &picture.w, &picture.h));
        EXPECT_TRUE(plat::gpu::SaveScreenshot(path.c_str())) << path;
        return picture;
    }
};

TEST_F(QuestHideVehicle, HideLeavesNoPartOfTheTractorDrawnAndUnhideBringsItBackWhole)
{
    const std::string output = WORLD_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);

    g_GameState = strGameState{};   // career: the quest runs
    MainGame.SetWorldToStart(LAND);
    ASSERT_NO_FATAL_FAILURE(RunFrames(1));
    ASSERT_EQ(Engine.m_bWorldLoaded, 1);
    // The yard's own script gives way to the test's, before the quest starts
    // at start-up frame 20.
    ASSERT_LT(MainGame.m_StartupFrames, 20u);
    QuestSystem::FreeScript();
    g_QuestSystem.bActive = false;
    g_QuestSystem.iIdCounter = 0;
    int line = 1;
    for (const char* text : {"wait 1000", "hide tractor01", "wait 1000", "unhide tractor01", "wait 1000",
                             "hide tractor01", "wait 1000", "unhide tractor01", "wait 1000"})
        QuestSystem::ParseLine(text, line++);

    // The player looks on from the gate, 16 m from the tractor, which fills
    // a small part of the picture (the whole-screen passes follow what fills
    // the screen): the start point is moved there and he is put on it.
    const HOBJECT start = Engine.FindObjectByName("game_start_point", false, false);
    ASSERT_NE(start, nullptr);
    const vm::Float3 gate{-2.0f, 1.8f, -13.0f};
    strOrientation towardsTractor;
    InitOrientation(&towardsTractor);
    SetOrientationEuler(&towardsTractor, -16.2f * 3.14159265f / 180.0f, 0.0f, 0.0f);
    Engine.SetObjectTransform(start, &gate, &towardsTractor, false, true);
    Player.PlaceAtStartPoint();

    // The yard settles: the tractor (built when the first frames finish the
    // world's objects) stands parked on its wheels.
    ASSERT_NO_FATAL_FAILURE(RunFrames(80));
    const HOBJECT tractor = Engine.FindObjectByName(TRACTOR, false, false);
    ASSERT_NE(tractor, nullptr);
    ASSERT_NE(tractor->hTruck, nullptr);
    s_Parts.clear();
    ForEachVehiclePart(tractor, CollectPart);
    // Four wheels and the steering wheel of the sample tractor.
    ASSERT_GE(s_Parts.size(), 5u);
    ASSERT_NE(g_QuestSystem.pCurrent, nullptr);
    ASSERT_EQ(g_QuestSystem.pCurrent->command, QC_WAIT);
    g_Settings.GlobalTimeSpeed = 0.0f;
    const Picture with = Shoot(output + "/hide_1_with.png");
    const vm::Float3 stood = tractor->vPosition;
    std::vector<uint32_t> flags, flags2;
    for (HOBJECT part : s_Parts) {
        flags.push_back(part->dwFlags);
        flags2.push_back(part->dwFlags2);
    }

    // Where the tractor and its parts stand on the screen, with their shadows.
    Region region;
    AddObject(tractor, stood.y, &region);
    for (HOBJECT part : s_Parts)
        AddObject(part, stood.y, &region);

    // hide: the tractor and every part are hidden the same way; the chassis
    // is held 10 below the object, which stays where it stood.
    ConsoleNextQuest();
    ASSERT_EQ(g_QuestSystem.pCurrent->command, QC_WAIT);
    EXPECT_EQ(g_QuestSystem.pCurrent->id, 2);
    const Picture without = Shoot(output + "/hide_2_without.png");
    for (HOBJECT object : s_Parts) {
        EXPECT_EQ(object->bQuestDisabled, 1) << object->szName;
        EXPECT_EQ(object->dwFlags, 128u) << object->szName;
        EXPECT_EQ(object->dwFlags2, 0x18111040u) << object->szName;
        EXPECT_EQ(object->bVisible, 0) << object->szName;
    }
    EXPECT_EQ(tractor->bQuestDisabled, 1);
    EXPECT_EQ(tractor->bVisible, 0);
    strBodyInfo chassis;
    ASSERT_TRUE(GetBodyInfo(tractor->hTruck->m_carChassis, &chassis));
    EXPECT_NEAR(chassis.vPosition.y, stood.y - 10.0f, 1e-3f);
    EXPECT_NEAR(chassis.vPosition.x, stood.x, 1e-3f);
    EXPECT_NEAR(chassis.vPosition.z, stood.z, 1e-3f);

    // The pictures differ inside the tractor's region, and nowhere else.
    int inside = 0, outside = 0, regionPixels = 0;
    std::string strays;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            regionPixels += region.Has(x, y);
            if (!with.Differs(without, x, y))
                continue;
            if (region.Has(x, y)) {
                ++inside;
            } else {
                ++outside;
                const size_t i = (size_t(y) * WIDTH + size_t(x)) * 4;
                strays += " (" + std::to_string(x) + ", " + std::to_string(y) + ": " +
                          std::to_string(with.rgba[i]) + "," + std::to_string(with.rgba[i + 1]) + "," +
                          std::to_string(with.rgba[i + 2]) + " / " + std::to_string(without.rgba[i]) + "," +
                          std::to_string(without.rgba[i + 1]) + "," + std::to_string(without.rgba[i + 2]) + ")";
            }
        }
    }
    ASSERT_EQ(with.w, WIDTH);
    EXPECT_GT(regionPixels, WIDTH * HEIGHT / 100) << "the tractor is not in view";
    EXPECT_LT(regionPixels, WIDTH * HEIGHT / 2);
    EXPECT_GT(inside, regionPixels / 5);
    EXPECT_LE(outside, STRAY_PIXELS) << "differing outside the tractor's region:" << strays;

    // unhide: everything comes back with its flags, and the picture is the
    // first one again.
    ConsoleNextQuest();
    EXPECT_EQ(g_QuestSystem.pCurrent->id, 4);
    const Picture back = Shoot(output + "/hide_3_back.png");
    EXPECT_EQ(tractor->bQuestDisabled, 0);
    for (size_t i = 0; i < s_Parts.size(); ++i) {
        EXPECT_EQ(s_Parts[i]->bQuestDisabled, 0) << s_Parts[i]->szName;
        EXPECT_EQ(s_Parts[i]->dwFlags, flags[i]) << s_Parts[i]->szName;
        EXPECT_EQ(s_Parts[i]->dwFlags2, flags2[i]) << s_Parts[i]->szName;
    }
    ASSERT_TRUE(GetBodyInfo(tractor->hTruck->m_carChassis, &chassis));
    EXPECT_NEAR(chassis.vPosition.y, stood.y, 1e-3f);
    // Only the wheels' spin may differ: Bullet lets a wheel off the ground
    // coast, and the held chassis's wheels hang free while it is hidden.
    int differingInside = 0, differingOutside = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            if (with.Differs(back, x, y))
                ++(region.Has(x, y) ? differingInside : differingOutside);
    EXPECT_EQ(differingOutside, 0);
    EXPECT_LE(differingInside, WHEEL_SPIN_PIXELS);

    // Hidden with the clock running, the chassis is held: it neither falls
    // nor carries the object along; shown again, the tractor stands where it
    // stood, on its wheels.
    g_Settings.GlobalTimeSpeed = 1.0f;
    ConsoleNextQuest();
    EXPECT_EQ(g_QuestSystem.pCurrent->id, 6);
    ASSERT_NO_FATAL_FAILURE(RunFrames(40));
    ASSERT_TRUE(GetBodyInfo(tractor->hTruck->m_carChassis, &chassis));
    EXPECT_NEAR(chassis.vPosition.y, stood.y - 10.0f, 1e-3f);
    EXPECT_NEAR(tractor->vPosition.y, stood.y, 1e-3f);
    ConsoleNextQuest();
    EXPECT_EQ(g_QuestSystem.pCurrent->id, 8);
    ASSERT_NO_FATAL_FAILURE(RunFrames(40));
    EXPECT_EQ(tractor->bQuestDisabled, 0);
    EXPECT_NEAR(tractor->vPosition.x, stood.x, 0.05f);
    EXPECT_NEAR(tractor->vPosition.y, stood.y, 0.05f);
    EXPECT_NEAR(tractor->vPosition.z, stood.z, 0.05f);
}

} // namespace
