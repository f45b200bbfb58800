// Leaves and litter on the sample world, in the game run through its own
// window, input and frames: at noon, standing at the north edge of the
// meadow "grass" south of field01 and looking across it, the leaves' grid is
// built over the meadow (8 x 8 points, cached in "worlds\land.w.dst") and
// the leaves blow towards the camera; the picture differs from the same frame
// with "DrawDust" 0 where the leaves are, and two pictures without them do
// not. Its pictures go to the test's output folder.
#include "tests/player/PlayTestSupport.h"
#include "tests/player/HeldWorkers.h"

#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "core/engine/WorkerThreads.h"
#include "core/objects/RayTest.h"
#include "environment/Dust.h"
#include "environment/Terrain.h"
#include "farm/PlantGrassMgr.h"
#include "farm/PlantMgr.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 0.02;

vm::Float3 OnGround(float x, float z)
{
    strIntersectResult hit;
    InitIntersectResult(&hit);
    EXPECT_NE(IntersectSegmentTo(vm::Float3{x, 500.0f, z}, vm::Float3{x, -100.0f, z}, RayFilterTerrain, nullptr, &hit),
              nullptr);
    return hit.vPoint;
}

// The leaf's quad as a picture box (with the box's margin of 4 pixels).
ScreenBox LeafBox(const strDustParticle& p)
{
    ScreenBox box(WIDTH, HEIGHT);
    const vm::Float3& c = p.vPosition;
    for (float s : {-DUST_HALF_SIZE, DUST_HALF_SIZE}) {
        box.Add({c.x + g_Camera.vRight.x * s + g_Camera.vUp.x * s, c.y + g_Camera.vRight.y * s + g_Camera.vUp.y * s,
                 c.z + g_Camera.vRight.z * s + g_Camera.vUp.z * s});
        box.Add({c.x + g_Camera.vRight.x * s - g_Camera.vUp.x * s, c.y + g_Camera.vRight.y * s - g_Camera.vUp.y * s,
                 c.z + g_Camera.vRight.z * s - g_Camera.vUp.z * s});
    }
    return box;
}

} // namespace

// Frames as the main loop runs them.
void playtest::Frames(int count)
{
    for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i)
        MainLoopFrame();
}

namespace {

class DustPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane leaves play test", 43, WIDTH, HEIGHT, FRAME_TIME));
    }
    static void TearDownTestSuite() { CloseSampleGame(); }
};

TEST_F(DustPlay, LeavesBlowOverTheMeadowByDay)
{
    const std::string output = ENV_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_WORLD_READY) + 1));
    ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());
    Console.SetVariable("PoraTimeMultiplier", "0", 0);
    Console.SetVariable("Pora", "12", 0);
    g_Settings.DrawDust = 1;

    const HOBJECT meadow = Engine.FindObjectByName("grass", false, false);
    ASSERT_NE(meadow, nullptr);
    // The north edge of the meadow (z -97), looking south across it.
    ASSERT_NO_FATAL_FAILURE(StandAndLook(OnGround(-4.0f, -99.0f), OnGround(-4.0f, -135.0f)));
    ASSERT_NO_FATAL_FAILURE(Frames(200));

    ASSERT_EQ(CDust::s_bReady, 1);
    EXPECT_EQ(CDust::m_iSzer, 8);
    EXPECT_EQ(CDust::m_iDl, 8);
    const std::string cache = testsupport::ReadWholeFile(plat::NativePath("worlds\\land.w.dst"));
    EXPECT_EQ(cache.size(), 8u + 12u * 64u);
    // Every point 1 m over the meadow's ground, within its box.
    for (int32_t i = 0; i < CDust::m_iSzer * CDust::m_iDl; ++i) {
        const vm::Float3& p = CDust::m_pvCoords[i];
        EXPECT_GE(p.x, meadow->vWorldMin.x);
        EXPECT_LE(p.x, meadow->vWorldMax.x);
        EXPECT_NEAR(p.y, OnGround(p.x, p.z).y + 1.0f, 0.05f) << i;
    }

    const HeldWorkers held;
    const Picture with = Shoot(output + "/dust_meadow.png");
    int active = 0;
    size_t differing = 0, control = 0, area = 0;
    g_Settings.DrawDust = 0;
    const Picture without = Shoot(output + "/dust_meadow_without.png", false);
    const Picture again = Shoot(output + "/dust_meadow_without_again.png", false);
    g_Settings.DrawDust = 1;
    for (const strDustParticle& p : CDust::m_Particles) {
        if (!p.bActive)
            continue;
        ++active;
        const ScreenBox box = LeafBox(p);
        differing += box.Differing(with, without);
        control += box.Differing(without, again);
        area += box.Area();
    }
    EXPECT_GE(active, 20);
    EXPECT_GT(area, 0u);
    EXPECT_GE(differing, 20u) << "of " << area;
    EXPECT_LE(control * 4, differing) << control << " of " << area;
}

} // namespace
