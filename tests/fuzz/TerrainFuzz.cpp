// The terrain file reader (ETerrain::Load): a grid it keeps is at least 8 x 8
// with extent on both axes and arrays of W x H entries; every build around a
// camera stays within the arrays and indexes only the vertices it wrote.
#include "tests/fuzz/FuzzTarget.h"

#include "environment/Terrain.h"
#include "physics/Physics.h"

#include <cmath>

namespace {

void CheckBuild()
{
    FUZZ_CHECK(Terrain.m_dwBuiltVertices <= MAX_TERRAIN_VB && Terrain.m_dwBuiltVertices % 4 == 0);
    FUZZ_CHECK(Terrain.m_dwBuiltTriangles * 2 == Terrain.m_dwBuiltVertices);
    for (uint32_t i = 0; i < 3 * Terrain.m_dwBuiltTriangles; ++i)
        FUZZ_CHECK(Terrain.m_Indices[i] < Terrain.m_dwBuiltVertices);
}

} // namespace

FUZZ_TARGET(terrain_file)(const uint8_t* data, size_t size)
{
    fuzz::WriteGameFile("scripts\\terrain\\fuzz.bin", data, size);
    Terrain.SetName("fuzz");
    Terrain.Load();
    if (Terrain.HasGrid()) {
        const uint32_t w = Terrain.m_dwWidth, h = Terrain.m_dwHeight;
        FUZZ_CHECK(w >= TERRAIN_MIN_SIDE && h >= TERRAIN_MIN_SIDE);
        FUZZ_CHECK(Terrain.m_pPositions && Terrain.m_pNormals && Terrain.m_pColors0 && Terrain.m_pColors1);
        const vm::Float3 first = Terrain.m_pPositions[0];
        const vm::Float3 last = Terrain.m_pPositions[static_cast<size_t>(w) * h - 1];
        FUZZ_CHECK(last.x > first.x && last.z > first.z);
        // Around the grid's corners, its middle, far outside and at a far
        // distance short of the rings, with the low-graphics radii too.
        const vm::Float3 cameras[] = {first, last, {(first.x + last.x) * 0.5f, 0.0f, (first.z + last.z) * 0.5f},
                                      {-1e30f, 0.0f, 1e30f}};
        for (const vm::Float3& camera : cameras)
            for (const bool low : {false, true}) {
                Terrain.PublishView(camera, low ? 10.0f : 1000.0f, low);
                Terrain.BuildAroundCamera();
                CheckBuild();
            }
    } else {
        FUZZ_CHECK(!Terrain.m_pPositions && Terrain.m_dwWidth == 0);
    }
    Physics.DeleteTerrainPhysics();
    Terrain.Release();
    Terrain.ClearName();
}
