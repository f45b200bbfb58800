// The terrain's collision strips: 20 x 20 bands over the height grid, every
// row and column covered (the last band reaches the grid's last row even
// when the side is no multiple of 20), nothing read outside the grid.
#include "tests/physics/world/PhysicsTestSupport.h"

#include <algorithm>

namespace {

using namespace physicstest;

using PhysicsTerrain = PhysicsWorld;

// A grid of 1 m cells from the origin, x along the columns and z along the rows.
std::vector<vm::Float3> MakeGrid(uint32_t width, uint32_t height)
{
    std::vector<vm::Float3> grid;
    grid.reserve(static_cast<size_t>(width) * height);
    for (uint32_t r = 0; r < height; ++r)
        for (uint32_t c = 0; c < width; ++c)
            grid.push_back({static_cast<float>(c), 0.01f * static_cast<float>((r + c) % 7), static_cast<float>(r)});
    return grid;
}

TEST_F(PhysicsTerrain, StripsCoverTheWholeGrid)
{
    struct Case {
        uint32_t width, height;
        int bodies;
        // Columns covered by the first strip and first column of the last band.
        float firstStripEnd, lastBandStart;
    };
    const Case cases[] = {
        {1000, 1000, 400, 51.0f, 950.0f},   // strips of 52 (the last band 50)
        {1010, 1010, 400, 51.0f, 950.0f},   // the last band takes the 10 left over
        {20, 20, 19 * 19, 2.0f, 18.0f},     // band 19 would start at the last row
        {8, 8, 7 * 7, 2.0f, 6.0f},
        {41, 23, 20 * 20, 3.0f, 38.0f},     // rows and columns apart
    };
    constexpr float MARGIN = 0.1f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::vector<vm::Float3> grid = MakeGrid(c.width, c.height);
        Terrain.m_pPositions = grid.data();
        Terrain.m_dwWidth = c.width;
        Terrain.m_dwHeight = c.height;
        Physics.CreateTerrainPhysics();

        int bodies = 0;
        vm::Float3 reach{0.0f, 0.0f, 0.0f};
        strBodyInfo first;
        strBodyInfo lastOfFirstRow;
        for (int i = 0; i < TERRAIN_STRIPS; ++i) {
            const strTerrainStrip& strip = Physics.m_TerrainStrips[i];
            if (!strip.pBody)
                continue;
            ++bodies;
            strBodyInfo body;
            ASSERT_TRUE(GetBodyInfo(strip.pBody, &body));
            EXPECT_EQ(body.hUser, Physics.m_hTerrainMarker);
            EXPECT_EQ(body.Shape, BodyShape::TriangleMesh);
            EXPECT_FLOAT_EQ(body.fFriction, 1.0f);
            // Inside the grid: nothing read past its last row or column.
            EXPECT_GE(body.vAabbMin.x, -MARGIN);
            EXPECT_GE(body.vAabbMin.z, -MARGIN);
            EXPECT_LE(body.vAabbMax.x, static_cast<float>(c.width - 1) + MARGIN);
            EXPECT_LE(body.vAabbMax.z, static_cast<float>(c.height - 1) + MARGIN);
            reach.x = std::max(reach.x, body.vAabbMax.x);
            reach.z = std::max(reach.z, body.vAabbMax.z);
            if (i == 0)
                first = body;
            if (i < TERRAIN_STRIP_BANDS)
                lastOfFirstRow = body;
        }
        EXPECT_EQ(bodies, c.bodies);
        EXPECT_NEAR(reach.x, static_cast<float>(c.width - 1), MARGIN);
        EXPECT_NEAR(reach.z, static_cast<float>(c.height - 1), MARGIN);
        EXPECT_NEAR(first.vAabbMax.x, c.firstStripEnd, MARGIN);
        EXPECT_NEAR(lastOfFirstRow.vAabbMin.x, c.lastBandStart, MARGIN);

        Physics.DeleteTerrainPhysics();
        Terrain.m_pPositions = nullptr;
    }
}

TEST_F(PhysicsTerrain, NoGridLeavesOnlyTheMarker)
{
    Physics.CreateTerrainPhysics();
    EXPECT_TRUE(Logged("Terrain data missing!"));
    HOBJECT marker = Physics.m_hTerrainMarker;
    ASSERT_NE(marker, nullptr);
    EXPECT_STREQ(marker->szName, "terrain physics");
    EXPECT_STREQ(marker->szFileName, "prefabs\\special\\marker.x");
    EXPECT_EQ(marker->bTerrain, 1);
    EXPECT_EQ(marker->bWorldFile, 1);
    EXPECT_EQ(marker->dwFlags, 0u);
    for (const strTerrainStrip& strip : Physics.m_TerrainStrips)
        EXPECT_EQ(strip.pBody, nullptr);
    EXPECT_EQ(Physics.NumCollisionObjects(), 0);

    // The marker goes with the strips; another object in its slot would stay.
    Physics.DeleteTerrainPhysics();
    EXPECT_FALSE(marker->bActive);
    EXPECT_EQ(Physics.m_hTerrainMarker, nullptr);
}

} // namespace
