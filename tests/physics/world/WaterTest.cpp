// The rivers' strips from bezier paths marked "generate_river" and the
// water's collision body under them: a table of paths (straight nodes with
// control points at thirds, so every curve length is exact) against the
// quads built, the vertex limit, the body one unit below the surface that a
// ground probe meets, and its removal.
#include "core/actions/BezierMovers.h"
#include "environment/Water.h"
#include "tests/physics/world/PhysicsTestSupport.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using physicstest::PhysicsWorld;

struct strRiverNode {
    float x0, x1;             // along x at y = 2, z = 0
    const char* extra;        // further keywords of the node
};

// One path of straight nodes along +x, each ending where the next begins,
// and its end node.
std::string RiverPath(int firstNr, const std::vector<strRiverNode>& nodes)
{
    std::string text;
    int nr = firstNr;
    for (const strRiverNode& n : nodes) {
        char node[512];
        const float third = (n.x1 - n.x0) / 3.0f;
        std::snprintf(node, sizeof(node),
                      "bezier_node river%d\r\nnr %d\r\npos %g 2 0\r\nksztalt1 %g 2 0\r\nksztalt2 %g 2 0\r\n"
                      "next_in_path_nr %d\r\n%s\r\n\r\n",
                      nr, nr, n.x0, n.x0 + third, n.x0 + 2.0f * third, nr + 1, n.extra);
        text += node;
        ++nr;
    }
    char end[256];
    const float x = nodes.back().x1;
    std::snprintf(end, sizeof(end),
                  "bezier_node river%d\r\nnr %d\r\npos %g 2 0\r\nksztalt1 %g 2 0\r\nksztalt2 %g 2 0\r\n"
                  "next_in_path_nr -1\r\n\r\n",
                  nr, nr, x, x, x);
    return text + end;
}

class Water : public PhysicsWorld {
protected:
    void TearDown() override
    {
        EWater::DeletePhysics();
        FreeBezierNodes();
        PhysicsWorld::TearDown();
    }

    static void LoadPaths(const std::string& text)
    {
        FreeBezierNodes();
        testsupport::WriteWholeFile(plat::NativePath("water_fixture.bzr"), text);
        ASSERT_TRUE(LoadBezierNodes(plat::OpenFile("water_fixture.bzr", "rt")));
        plat::RemoveFile("water_fixture.bzr");
        EWater::BuildStrips();
    }

    static const strWaterVertex& Corner(uint32_t quad, uint32_t corner)
    {
        return EWater::m_pVertices[quad * 4 + corner];
    }
};

// A cross-section pair: the same distance along x, 8 apart across it, flat
// at the path's height.
void ExpectCrossSection(const strWaterVertex& a, const strWaterVertex& b, float x)
{
    EXPECT_NEAR(a.vPosition.x, x, 1e-3f);
    EXPECT_NEAR(b.vPosition.x, x, 1e-3f);
    EXPECT_NEAR(std::fabs(a.vPosition.z - b.vPosition.z), 8.0f, 1e-3f);
    EXPECT_NEAR(a.vPosition.z, -b.vPosition.z, 1e-3f);
    EXPECT_FLOAT_EQ(a.vPosition.y, 2.0f);
    EXPECT_FLOAT_EQ(b.vPosition.y, 2.0f);
}

TEST_F(Water, StripsFollowTheRiverPaths)
{
    // Each quad as the distances along x of the cross-section before it and
    // its own; the quads of a path come in the order the node list is walked.
    struct strCase {
        const char* what;
        std::vector<strRiverNode> path;
        std::vector<std::pair<float, float>> quads;
    };
    const char* river = "generate_river 1 8 24";
    const strCase cases[] = {
        {"length 50, width 8, step 24: steps at 24, 48 and 50", {{0, 50, river}}, {{0, 24}, {24, 48}, {48, 50}}},
        {"two nodes: the second goes on from the first's last cross-section",
         {{0, 30, river}, {30, 40, river}},
         {{0, 24}, {24, 30}, {30, 40}}},
        {"a node under 0.1 ends the strip; the node after it starts its own",
         {{0, 50, river}, {50, 50.05f, river}, {50.05f, 80.05f, river}},
         {{0, 24}, {24, 48}, {48, 50}, {50.05f, 74.05f}, {74.05f, 80.05f}}},
        {"a node that is not a river ends the strip", {{0, 30, river}, {30, 60, ""}}, {{0, 24}, {24, 30}}},
        {"a path without the keyword", {{0, 50, ""}}, {}},
        {"the step given", {{0, 10, "generate_river 1 8 4"}}, {{0, 4}, {4, 8}, {8, 10}}},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(LoadPaths(RiverPath(0, c.path)));
        ASSERT_EQ(EWater::m_dwTriangles, c.quads.size() * 2);
        std::vector<std::pair<float, float>> built;
        for (uint32_t quad = 0; quad < c.quads.size(); ++quad) {
            // p0, p1 the new cross-section, p2, p3 the one before; p0 and p2
            // on one side.
            const float from = Corner(quad, 2).vPosition.x, to = Corner(quad, 0).vPosition.x;
            ExpectCrossSection(Corner(quad, 0), Corner(quad, 1), to);
            ExpectCrossSection(Corner(quad, 2), Corner(quad, 3), from);
            EXPECT_FLOAT_EQ(Corner(quad, 0).vPosition.z, Corner(quad, 2).vPosition.z);
            built.emplace_back(std::round(from * 100.0f) / 100.0f, std::round(to * 100.0f) / 100.0f);
            const uint32_t n = quad * 4;
            const std::vector<uint32_t> indices(EWater::m_pIndices + quad * 6, EWater::m_pIndices + quad * 6 + 6);
            EXPECT_EQ(indices, (std::vector<uint32_t>{n, n + 3, n + 2, n, n + 1, n + 3}));
            for (uint32_t k = 0; k < 4; ++k) {
                EXPECT_FLOAT_EQ(Corner(quad, k).vNormal.y, 1.0f);
                EXPECT_FLOAT_EQ(Corner(quad, k).vTangent.z, 1.0f);
            }
        }
        std::sort(built.begin(), built.end());
        std::vector<std::pair<float, float>> expected;
        for (const auto& [from, to] : c.quads)
            expected.emplace_back(std::round(from * 100.0f) / 100.0f, std::round(to * 100.0f) / 100.0f);
        EXPECT_EQ(built, expected);
    }
}

TEST_F(Water, AStripStopsAtTheVertexLimit)
{
    // A step of 1 mm on a 100 m node would take 100,000 quads.
    ASSERT_NO_FATAL_FAILURE(LoadPaths(RiverPath(0, {{0, 100, "generate_river 1 8 0.001"}})));
    EXPECT_LE(EWater::m_dwTriangles * 2, MAX_WATER_VERTICES);
    EXPECT_GE(EWater::m_dwTriangles * 2, WATER_VERTEX_LIMIT);
    EXPECT_EQ(physicstest::CountLogged("MAX_WATER_VERTICES exceeded!"), 1);
}

TEST_F(Water, AGroundProbeMeetsTheBodyOneUnitBelowTheSurface)
{
    ASSERT_NO_FATAL_FAILURE(LoadPaths(RiverPath(0, {{0, 50, "generate_river 1 8 24"}})));
    EWater::CreatePhysics();
    ASSERT_NE(EWater::m_hWater, nullptr);
    EXPECT_STREQ(EWater::m_hWater->szName, "water physics");
    EXPECT_EQ(EWater::m_hWater->bWater, 1);
    EXPECT_EQ(EWater::m_hWater->bWorldFile, 1);
    ASSERT_TRUE(Physics.HasWaterBody());

    vm::Float3 ground{};
    const vm::Float3 over{25.0f, 10.0f, 1.0f};
    ASSERT_TRUE(Physics.ProbeGround(&over, &ground));
    EXPECT_NEAR(ground.y, 1.0f, 1e-4f);   // exactly 1.0 below the surface at 2
    const vm::Float3 beside{25.0f, 10.0f, 6.0f};
    EXPECT_FALSE(Physics.ProbeGround(&beside, &ground));

    EWater::DeletePhysics();
    EXPECT_FALSE(Physics.HasWaterBody());
    EXPECT_EQ(EWater::m_hWater, nullptr);
    EXPECT_FALSE(Physics.ProbeGround(&over, &ground));
}

TEST_F(Water, AWorldWithoutRiversHasNoBody)
{
    ASSERT_NO_FATAL_FAILURE(LoadPaths(RiverPath(0, {{0, 50, ""}})));
    EWater::CreatePhysics();
    EXPECT_EQ(EWater::m_hWater, nullptr);
    EXPECT_FALSE(Physics.HasWaterBody());
}

// Frame by frame from zero: the phase grows by 0.6 x the world time (and is
// wrapped into one turn), the two scrolls by 2.9 and 0.37 x the frame time.
TEST(WaterPhase, WavesAndScrollsByHand)
{
    const float savedClock = Engine.m_WorldClock;
    const float savedFrame = Engine.m_FrameTime;
    EWater::m_fWavePhase = EWater::m_fScroll0 = EWater::m_fScroll1 = 0.0f;
    const struct {
        float clock, frame;
        float phase, scroll0, scroll1;
    } frames[] = {
        {1.0f, 0.5f, 0.6f, 1.45f, 0.185f},
        {2.0f, 0.25f, 1.8f, 2.175f, 0.2775f},
        {10.0f, 1.0f, 7.8f - 2.0f * 3.14159265f, 5.075f, 0.6475f},
    };
    for (const auto& f : frames) {
        Engine.m_WorldClock = f.clock;
        Engine.m_FrameTime = f.frame;
        EWater::Update();
        EXPECT_NEAR(EWater::m_fWavePhase, f.phase, 1e-5f) << f.clock;
        EXPECT_NEAR(EWater::m_Constants.fScroll0, f.scroll0, 1e-5f) << f.clock;
        EXPECT_NEAR(EWater::m_Constants.fScroll1, f.scroll1, 1e-5f) << f.clock;
        EXPECT_NEAR(EWater::m_Constants.fWaveSine, std::sin(f.phase), 1e-5f) << f.clock;
    }
    Engine.m_WorldClock = savedClock;
    Engine.m_FrameTime = savedFrame;
    EWater::m_fWavePhase = EWater::m_fScroll0 = EWater::m_fScroll1 = 0.0f;
}

TEST(WaterPhase, WrapsFullyIntoOneTurn)
{
    // The phase grows by 0.6 x the world time every frame: after a long world
    // a single subtraction of 2 pi would no longer bring it back.
    const float savedClock = Engine.m_WorldClock;
    EWater::m_fWavePhase = 0.0f;
    for (float clock : {1.0f, 50.0f, 3600.0f, 86400.0f}) {
        Engine.m_WorldClock = clock;
        EWater::Update();
        EXPECT_GE(EWater::m_fWavePhase, 0.0f) << clock;
        EXPECT_LE(EWater::m_fWavePhase, 2.0f * 3.14159265f) << clock;
        EXPECT_FLOAT_EQ(EWater::m_Constants.fWaveSine, std::sin(EWater::m_fWavePhase));
        EXPECT_FLOAT_EQ(EWater::m_Constants.fWorldTime, clock);
    }
    Engine.m_WorldClock = savedClock;
}

} // namespace
