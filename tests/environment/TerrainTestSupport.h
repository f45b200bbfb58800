// Shared by the terrain tests: terrain files written into the test's game
// folder, loaded by name, and the terrain set back to no grid afterwards.
#pragma once

#include "core/console/Console.h"
#include "environment/Terrain.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"
#include "tools/terrain/TerrainWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace terraintest {

inline std::string TerrainPath(const std::string& name)
{
    return plat::NativePath(("scripts\\terrain\\" + name + ".bin").c_str());
}

inline void WriteTerrain(const std::string& name, const std::vector<uint8_t>& bytes)
{
    ASSERT_TRUE(tgen::SaveBytes(TerrainPath(name), bytes));
}

// Names the terrain and loads it, as a world file and the world entry do.
inline void LoadTerrain(const std::string& name)
{
    Terrain.SetName(name.c_str());
    Terrain.Load();
}

static_assert(sizeof(tgen::Vec3) == sizeof(vm::Float3), "the writer's vectors are the terrain's");

// Points the terrain at a grid the caller keeps (ResetTerrain lets it go).
inline void UseGrid(tgen::Grid& grid)
{
    Terrain.m_dwWidth = grid.width;
    Terrain.m_dwHeight = grid.height;
    Terrain.m_pPositions = reinterpret_cast<vm::Float3*>(grid.positions.data());
    Terrain.m_pNormals = reinterpret_cast<vm::Float3*>(grid.normals.data());
    Terrain.m_pColors0 = grid.colors0.data();
    Terrain.m_pColors1 = grid.colors1.data();
}

// No grid, no buffers, nothing named, the worker's view at the origin.
inline void ResetTerrain()
{
    Terrain.Release();
    Terrain.ClearName();
    Terrain.PublishView({0.0f, 0.0f, 0.0f}, 1024.0f, false);
}

// The quads of the last build: four vertices each.
struct strQuad {
    vm::Float3 corner[4];
    float Width() const { return corner[1].x - corner[0].x; }
    float Depth() const { return corner[2].z - corner[0].z; }
};

inline std::vector<strQuad> BuiltQuads()
{
    std::vector<strQuad> quads(Terrain.m_dwBuiltVertices / 4);
    for (size_t q = 0; q < quads.size(); ++q)
        for (int k = 0; k < 4; ++k)
            quads[q].corner[k] = Terrain.m_Vertices[4 * q + k].vPosition;
    return quads;
}

} // namespace terraintest
