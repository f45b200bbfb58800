// The sample world's terrain as the game runs it on its own device: "land.w"
// names it, the world entry loads it and hands it to the physics, the worker
// builds around the camera and the render side uploads it; the yard's
// objects stand where the terrain lies at height 0. A world without a
// terrain started next keeps nothing of it.
#include "tests/environment/TerrainTestSupport.h"
#include "tests/render/frame/FrameTestSupport.h"

#include "core/engine/WorkerThreads.h"
#include "core/objects/Object.h"
#include "physics/Physics.h"
#include "world/MainGame.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;
constexpr double FRAME_TIME = 0.02;

class TerrainWorld : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(frametest::CRunningGame::Open("Tillvane terrain world test", WIDTH, HEIGHT, FRAME_TIME));
    }
    static void TearDownTestSuite() { frametest::CRunningGame::Close(); }

    static void Start(const char* world) { frametest::CRunningGame::Start(world); }
    // Frames as the main loop runs them, without drawing, each collecting
    // what the terrain worker built as the render step does.
    static void RunFrames(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            ASSERT_NO_FATAL_FAILURE(frametest::CRunningGame::RunFrames(1));
            if (Terrain.m_bRebuilt.load() && TryLockWorker(EWorker::Terrain, RENDER_COLLECT_WAIT)) {
                Terrain.Rebuild();
                UnlockWorker(EWorker::Terrain);
            }
        }
    }
    static int TerrainBodies()
    {
        int bodies = 0;
        for (const strTerrainStrip& strip : Physics.m_TerrainStrips)
            bodies += strip.pBody ? 1 : 0;
        return bodies;
    }
};

TEST_F(TerrainWorld, LandHasItsTerrainAndAWorldWithoutOneKeepsNone)
{
    plat::RemoveFile("!console.txt");
    Start("worlds\\land.w");
    EXPECT_STREQ(Terrain.m_szName, "land");
    EXPECT_STREQ(Renderer.m_TerrainName, "land");
    ASSERT_TRUE(Terrain.HasGrid());
    EXPECT_GE(Terrain.m_dwWidth, 8u);
    EXPECT_NE(Terrain.m_pVB, nullptr);
    EXPECT_GT(TerrainBodies(), 0);
    EXPECT_NE(Renderer.m_TerrainLayers.pLayers[0], nullptr);

    // The worker starts after the world's first frames and builds at once:
    // the camera is far from where nothing was built.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (Terrain.m_dwDrawTriangles == 0 && std::chrono::steady_clock::now() < until) {
        ASSERT_NO_FATAL_FAILURE(RunFrames(1));
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_GT(Terrain.m_dwDrawTriangles, 1000u);
    EXPECT_FALSE(testsupport::Logged("MAX_TERRAIN_VB exceeded!"));
    EXPECT_FALSE(testsupport::Logged("Failed to load terrain land"));

    // Every object standing on the ground stands where the terrain is flat
    // at 0, one cell around it included; the physics finds the yard at "home".
    // The field squares (flat, never drawn) lie on the rolling ground around
    // the yard instead.
    const strTerrainGrid grid = Terrain.GetGrid();
    const vm::Float3 first = grid.pPositions[0];
    const vm::Float3 last = grid.pPositions[static_cast<size_t>(grid.dwWidth) * grid.dwHeight - 1];
    const float cellX = (last.x - first.x) / static_cast<float>(grid.dwWidth - 1);
    const float cellZ = (last.z - first.z) / static_cast<float>(grid.dwHeight - 1);
    int standing = 0;
    for (const strObject& o : Engine.m_hObjects) {
        if (!o.bActive || o.ObjectType != OBJECT_MESH || !o.bWorldFile || std::fabs(o.vWorldMin.y) > 0.02f ||
            std::strcmp(o.szFileName, "models\\fields\\field_square.x") == 0)
            continue;
        ++standing;
        const int c0 = static_cast<int>(std::floor((o.vWorldMin.x - first.x) / cellX)) - 1;
        const int c1 = static_cast<int>(std::ceil((o.vWorldMax.x - first.x) / cellX)) + 1;
        const int r0 = static_cast<int>(std::floor((o.vWorldMin.z - first.z) / cellZ)) - 1;
        const int r1 = static_cast<int>(std::ceil((o.vWorldMax.z - first.z) / cellZ)) + 1;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                ASSERT_EQ(grid.pPositions[static_cast<size_t>(r) * grid.dwWidth + c].y, 0.0f) << o.szName;
    }
    EXPECT_GT(standing, 10);
    HOBJECT home = Engine.FindObjectByName("home", false, false);
    ASSERT_NE(home, nullptr);
    vm::Float3 ground{};
    ASSERT_TRUE(Physics.ProbeGround(&home->vPosition, &ground));
    EXPECT_NEAR(ground.y, 0.0f, 0.05f);
    // Hills around the yard.
    float highest = 0.0f;
    for (size_t i = 0; i < static_cast<size_t>(grid.dwWidth) * grid.dwHeight; ++i)
        highest = std::max(highest, grid.pPositions[i].y);
    EXPECT_GT(highest, 20.0f);

    Start("worlds\\test.w");
    EXPECT_EQ(Terrain.m_szName[0], 0);
    EXPECT_EQ(Renderer.m_TerrainName[0], 0);
    EXPECT_FALSE(Terrain.HasGrid());
    EXPECT_EQ(Terrain.m_pPositions, nullptr);
    EXPECT_EQ(Terrain.m_pVB, nullptr);
    EXPECT_EQ(Terrain.m_dwDrawTriangles, 0u);
    EXPECT_EQ(TerrainBodies(), 0);
    ASSERT_NO_FATAL_FAILURE(RunFrames(40));
    std::this_thread::sleep_for(150ms);
    ASSERT_NO_FATAL_FAILURE(RunFrames(1));
    EXPECT_EQ(Terrain.m_dwDrawTriangles, 0u);
    EXPECT_FALSE(Terrain.m_bRebuilt.load());

    // Back to land: it builds again around the same camera.
    Start("worlds\\land.w");
    const auto again = std::chrono::steady_clock::now() + 10s;
    while (Terrain.m_dwDrawTriangles == 0 && std::chrono::steady_clock::now() < again) {
        ASSERT_NO_FATAL_FAILURE(RunFrames(1));
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_GT(Terrain.m_dwDrawTriangles, 1000u);
}

} // namespace
