// The test world's row of hay decals, in this process on the sample folder:
// entering "worlds\test.w" logs "TworzDaneBelowania()" and lays 800 hay
// decals (kind 0) from (-20, -0.02, -100) in steps of 0.125 along +z; the
// farm yard has none; entering the test world again lays the row afresh.
#include "tests/world/SampleGameTest.h"

#include "core/engine/Engine.h"
#include "environment/GroundMgr.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"

#include <cmath>
#include <string>

namespace {

constexpr const char* TEST_WORLD = "worlds\\test.w";
constexpr uint32_t HAY = 0;
constexpr uint32_t ROW = 800;
// Hay's lift above the ground point and half its jitter.
constexpr float HAY_LIFT = 0.4f;
constexpr float HAY_HALF_JITTER = 0.75f;

class SampleDecals : public CSampleGameTest {
protected:
    static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(OpenGame("Tillvane sample decals test", "decals")); }
    static void TearDownTestSuite() { CloseGame(); }

    static void Enter(const char* world)
    {
        plat::RemoveFile("!console.txt");
        ASSERT_NO_FATAL_FAILURE(frametest::CRunningGame::Start(world));
        RunFrames(3);
    }

    static std::string Log() { return testsupport::ReadWholeFile(plat::NativePath("!console.txt")); }

    // Decal i of the row lies at its point, lifted, within half the jitter.
    static void ExpectTheRow()
    {
        ASSERT_EQ(g_PGroundMgr.EffectCount(HAY), ROW);
        EXPECT_EQ(g_PGroundMgr.Kind(HAY)->dwTriangles, 4 * ROW);
        const strGroundEffect* decals = g_PGroundMgr.Effects(HAY);
        const strGroundVertex* vertices = g_PGroundMgr.Vertices(HAY);
        int off = 0;
        for (uint32_t i = 0; i < ROW && off < 5; ++i) {
            const strGroundEffect& e = decals[i];
            const float z = -100.0f + 0.125f * static_cast<float>(i);
            const bool ok = std::fabs(e.vCenter.x + 20.0f) <= HAY_HALF_JITTER &&
                            std::fabs(e.vCenter.z - z) <= HAY_HALF_JITTER &&
                            std::fabs(e.vCenter.y - (-0.02f + HAY_LIFT)) < 1e-5f && e.bRemoved == 0 &&
                            e.fFadeIn == 1.0f && vertices[i * GROUND_DECAL_VERTICES].vPos.z == e.vCenter.z;
            if (!ok) {
                ++off;
                ADD_FAILURE() << "decal " << i << " at (" << e.vCenter.x << ", " << e.vCenter.y << ", "
                              << e.vCenter.z << ")";
            }
        }
        // Nothing of any other kind.
        for (uint32_t kind = 1; kind < g_PGroundMgr.KindCount(); ++kind)
            EXPECT_EQ(g_PGroundMgr.EffectCount(kind), 0u) << kind;
    }
};

TEST_F(SampleDecals, TheTestWorldLaysItsRowOfHayAfreshAtEachEntry)
{
    ASSERT_NO_FATAL_FAILURE(Enter(TEST_WORLD));
    EXPECT_TRUE(Logged("TworzDaneBelowania()")) << Log();
    EXPECT_TRUE(Logged("exit TworzDaneBelowania()"));
    EXPECT_LT(Log().find("TworzDaneBelowania()"), Log().find("exit TworzDaneBelowania()"));
    ASSERT_NO_FATAL_FAILURE(ExpectTheRow());

    // The farm yard lays no row: the test world's decals went at its exit.
    ASSERT_NO_FATAL_FAILURE(Enter(LAND));
    EXPECT_FALSE(Logged("TworzDaneBelowania()"));
    EXPECT_EQ(g_PGroundMgr.EffectCount(HAY), 0u);

    // Back in the test world: 800 again, not appended to an old row.
    ASSERT_NO_FATAL_FAILURE(Enter(TEST_WORLD));
    EXPECT_TRUE(Logged("TworzDaneBelowania()"));
    ASSERT_NO_FATAL_FAILURE(ExpectTheRow());
}

} // namespace
