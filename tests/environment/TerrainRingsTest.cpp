// The worker's rings around the camera: how far each ring reaches with the
// normal and the low-graphics radii and the far distance, the camera outside
// the grid, the middle ring near the grid's last column, and the full array.
#include "tests/environment/TerrainTestSupport.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using namespace terraintest;

// A grid of side x side vertices `spacing` apart from (x0, x0), heights 0.
class TerrainRings : public ::testing::Test {
protected:
    void TearDown() override { ResetTerrain(); }

    void UseGrid(uint32_t side, float spacing, float x0)
    {
        m_Grid = tgen::FlatGrid(side, side, spacing, x0, x0);
        terraintest::UseGrid(m_Grid);
    }

    static void Build(vm::Float3 camera, float farZ = 1024.0f, bool low = false)
    {
        Terrain.PublishView(camera, farZ, low);
        Terrain.BuildAroundCamera();
    }

    // Per quad size in cells: the farthest corner from the camera (the
    // larger of the x and z distances).
    std::map<int, float> Reach(vm::Float3 camera, float spacing) const
    {
        std::map<int, float> reach;
        for (const strQuad& q : BuiltQuads()) {
            const int cells = static_cast<int>(std::lround(q.Width() / spacing));
            for (const vm::Float3& p : q.corner)
                reach[cells] = std::max(reach[cells], std::max(std::fabs(p.x - camera.x), std::fabs(p.z - camera.z)));
        }
        return reach;
    }

    tgen::Grid m_Grid;
};

TEST_F(TerrainRings, RingsReachTheirRadii)
{
    constexpr float SPACING = 5.0f;
    UseGrid(401, SPACING, -1000.0f);
    const vm::Float3 camera{12.0f, 30.0f, -7.0f};
    const struct {
        const char* name;
        bool low;
        float farZ;
        float inner, middle, outer;   // the radius each ring must reach
        float outerSlack;             // cells past it the outer ring may reach
    } cases[] = {
        {"normal", false, 600.0f, 140.0f, 320.0f, 600.0f, 16.0f},
        {"low graphics", true, 600.0f, 80.0f, 220.0f, 600.0f, 16.0f},
        // A far distance short of the middle ring: the outer ring still
        // reaches eight cells beyond it.
        {"short FarZ", false, 100.0f, 140.0f, 320.0f, 320.0f + 8.0f * SPACING, 16.0f},
        {"short FarZ, low graphics", true, 100.0f, 80.0f, 220.0f, 220.0f + 8.0f * SPACING, 16.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(camera, c.farZ, c.low);
        std::map<int, float> reach = Reach(camera, SPACING);
        ASSERT_EQ(reach.size(), 3u);
        // Each ring: at least its radius, at most its margin beyond (inner 2
        // cells, middle 6 and a step, outer one step and the cell rounding).
        EXPECT_GE(reach[1], c.inner);
        EXPECT_LE(reach[1], c.inner + 4.0f * SPACING);
        EXPECT_GE(reach[2], c.middle);
        EXPECT_LE(reach[2], c.middle + 10.0f * SPACING);
        EXPECT_GE(reach[8], c.outer - 10.0f * SPACING);
        EXPECT_LE(reach[8], c.outer + c.outerSlack * SPACING);
        EXPECT_GT(reach[8], reach[2]);
        EXPECT_EQ(Terrain.m_dwBuiltTriangles * 2, Terrain.m_dwBuiltVertices);
        EXPECT_FALSE(Terrain.m_bRebuilt.load());
    }
}

// Exact ring extents, worked out by hand in grid columns and rows. A grid of
// 257 x 257 vertices 257/64 apart from 0 has cells of exactly 4 (extent
// 1,028 over W = 257); the camera at (514, 514) stands in cell 128.
// Normal radii 140 and 320 give the inner block 93..163, the middle one
// 48..208; FarZ 480 the outer 8..248. Inner quads run from 2 cells before
// to 2 after (91..165: 74 x 74); the middle ring's rows start 6 before and
// both its rows and columns end 6 after in steps of 2 (rows 42..214, columns
// 48..214: 86 x 83 quads, less the 34 x 34 strictly inside the inner block);
// the outer ring's in steps of 8 end before e1 - 8 (8..240: 29 x 29, less
// 18 x 18). Low graphics (80, 220) and a FarZ short of the middle ring
// (the outer ring then reaches 320 + 8 cells) likewise.
TEST_F(TerrainRings, RingExtentsInCellsByHand)
{
    constexpr float SPACING = 257.0f / 64.0f;
    UseGrid(257, SPACING, 0.0f);
    struct strRing {
        int quads, col0, col1, row0, row1;
    };
    const struct {
        const char* name;
        bool low;
        float farZ;
        strRing inner, middle, outer;
    } cases[] = {
        {"normal", false, 480.0f, {74 * 74, 91, 165, 91, 165}, {86 * 83 - 34 * 34, 48, 214, 42, 214},
         {29 * 29 - 18 * 18, 8, 240, 8, 240}},
        {"low graphics", true, 480.0f, {44 * 44, 106, 150, 106, 150}, {61 * 58 - 19 * 19, 73, 189, 67, 189},
         {29 * 29 - 12 * 12, 8, 240, 8, 240}},
        {"short FarZ", false, 100.0f, {74 * 74, 91, 165, 91, 165}, {86 * 83 - 34 * 34, 48, 214, 42, 214},
         {21 * 21 - 18 * 18, 40, 208, 40, 208}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build({514.0f, 10.0f, 514.0f}, c.farZ, c.low);
        std::map<int, strRing> built;
        for (const strQuad& q : BuiltQuads()) {
            const int cells = static_cast<int>(std::lround(q.Width() / SPACING));
            const int col0 = static_cast<int>(std::lround(q.corner[0].x / SPACING));
            const int col1 = static_cast<int>(std::lround(q.corner[3].x / SPACING));
            const int row0 = static_cast<int>(std::lround(q.corner[0].z / SPACING));
            const int row1 = static_cast<int>(std::lround(q.corner[3].z / SPACING));
            strRing& r = built.try_emplace(cells, strRing{0, col0, col1, row0, row1}).first->second;
            r.quads += 1;
            r.col0 = std::min(r.col0, col0);
            r.col1 = std::max(r.col1, col1);
            r.row0 = std::min(r.row0, row0);
            r.row1 = std::max(r.row1, row1);
        }
        ASSERT_EQ(built.size(), 3u);
        const std::pair<int, strRing> expected[] = {{1, c.inner}, {2, c.middle}, {8, c.outer}};
        for (const auto& [cells, want] : expected) {
            SCOPED_TRACE(cells);
            const strRing& got = built[cells];
            EXPECT_EQ(got.quads, want.quads);
            EXPECT_EQ(got.col0, want.col0);
            EXPECT_EQ(got.col1, want.col1);
            EXPECT_EQ(got.row0, want.row0);
            EXPECT_EQ(got.row1, want.row1);
        }
    }
}

TEST_F(TerrainRings, CameraOutsideTheGridBuildsAtTheNearestEdge)
{
    UseGrid(401, 5.0f, -1000.0f);
    const struct {
        vm::Float3 outside, edge;
    } cases[] = {
        {{-5000.0f, 2.0f, 30.0f}, {-1000.0f, 2.0f, 30.0f}},
        {{40.0f, 2.0f, 7000.0f}, {40.0f, 2.0f, 1000.0f}},
        {{9000.0f, -50.0f, -9000.0f}, {1000.0f, -50.0f, -1000.0f}},
    };
    for (const auto& c : cases) {
        Build(c.edge);
        const std::vector<strQuad> atEdge = BuiltQuads();
        Build(c.outside);
        const std::vector<strQuad> outside = BuiltQuads();
        ASSERT_FALSE(outside.empty());
        ASSERT_EQ(outside.size(), atEdge.size());
        for (size_t q = 0; q < outside.size(); ++q)
            for (int k = 0; k < 4; ++k) {
                ASSERT_EQ(outside[q].corner[k].x, atEdge[q].corner[k].x);
                ASSERT_EQ(outside[q].corner[k].z, atEdge[q].corner[k].z);
            }
    }
}

// 65 x 65 vertices, cells of 10 (650 / 65): from column 26 the middle ring
// ends at column 58 = W - 7 and starts clamped at 1, an odd span, so its
// last two-cell quad would take column 65, one past the grid.
TEST_F(TerrainRings, MiddleRingStaysInsideTheGrid)
{
    constexpr uint32_t SIDE = 65;
    constexpr float SPACING = 650.0f / 64.0f;
    UseGrid(SIDE, SPACING, 0.0f);
    Build({265.0f, 0.0f, 265.0f});
    const std::vector<strQuad> quads = BuiltQuads();
    ASSERT_FALSE(quads.empty());
    float lastTwoCellColumn = 0.0f;
    for (const strQuad& q : quads) {
        // A corner past the last column would wrap to the next row.
        ASSERT_GT(q.Width(), 0.0f);
        ASSERT_GT(q.Depth(), 0.0f);
        for (const vm::Float3& p : q.corner) {
            ASSERT_GE(p.x, 0.0f);
            ASSERT_LE(p.x, 650.0f);
            ASSERT_LE(p.z, 650.0f);
        }
        if (std::lround(q.Width() / SPACING) == 2)
            lastTwoCellColumn = std::max(lastTwoCellColumn, q.corner[1].x);
    }
    EXPECT_FLOAT_EQ(lastTwoCellColumn, 63.0f * SPACING);
}

// 1001 x 1001 vertices 1 m apart: the inner ring alone would need 284 x 284
// quads. The arrays fill to their limit; every further quad is refused and
// logged, again at the next build.
TEST_F(TerrainRings, FullArraysRefuseFurtherQuads)
{
    UseGrid(1001, 1.0f, 0.0f);
    plat::RemoveFile("!console.txt");
    Build({500.0f, 0.0f, 500.0f});
    EXPECT_EQ(Terrain.m_dwBuiltVertices, TERRAIN_VB_LIMIT);
    EXPECT_EQ(Terrain.m_dwBuiltTriangles, TERRAIN_VB_LIMIT / 2);
    const int refused = testsupport::LoggedCount("MAX_TERRAIN_VB exceeded!");
    EXPECT_GT(refused, 284 * 284 - static_cast<int>(TERRAIN_VB_LIMIT / 4));
    for (uint32_t i = 0; i < 3 * Terrain.m_dwBuiltTriangles; ++i)
        ASSERT_LT(Terrain.m_Indices[i], Terrain.m_dwBuiltVertices);
    Build({500.0f, 0.0f, 500.0f});
    EXPECT_EQ(testsupport::LoggedCount("MAX_TERRAIN_VB exceeded!"), 2 * refused);
    EXPECT_FALSE(testsupport::Logged("MAX_TERRAIN_IB exceeded!"));
}

// A quad's four corners and two triangles: (c0, r0), (c1, r0), (c0, r1),
// (c1, r1); indices n, n + 2, n + 3 and n, n + 3, n + 1; colours unpacked.
TEST_F(TerrainRings, QuadCornersTrianglesAndColours)
{
    UseGrid(8, 1.0f, 0.0f);
    m_Grid.colors0[8 * 2 + 3] = 0x80FF4000u;
    m_Grid.colors1[8 * 2 + 3] = 0x000000FFu;
    Terrain.m_dwBuiltVertices = 4;
    Terrain.m_dwBuiltTriangles = 2;
    Terrain.BuildRegion(3, 2, 5, 4);
    ASSERT_EQ(Terrain.m_dwBuiltVertices, 8u);
    ASSERT_EQ(Terrain.m_dwBuiltTriangles, 4u);
    const float corners[4][2] = {{3, 2}, {5, 2}, {3, 4}, {5, 4}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Terrain.m_Vertices[4 + k].vPosition.x, corners[k][0]);
        EXPECT_EQ(Terrain.m_Vertices[4 + k].vPosition.z, corners[k][1]);
    }
    const strTerrainVertex& first = Terrain.m_Vertices[4];
    EXPECT_FLOAT_EQ(first.vColor0.x, 1.0f);
    EXPECT_FLOAT_EQ(first.vColor0.y, 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(first.vColor0.z, 0.0f);
    EXPECT_FLOAT_EQ(first.vColor0.w, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(first.vColor1.z, 1.0f);
    EXPECT_FLOAT_EQ(first.vColor1.w, 0.0f);
    const uint32_t indices[6] = {4, 6, 7, 4, 7, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Terrain.m_Indices[6 + i], indices[i]);
}

} // namespace
