// The terrain: its patches around the camera, rebuilt by the terrain worker.
//
// Stand-in until the terrain is built (environment and world effects): no
// terrain is loaded, so the worker's pass returns at once. The environment
// subsystem replaces this unit.
#pragma once

#include "platform/math/VMath.h"

#include <atomic>
#include <cstdint>

namespace plat::gpu { class Context; }

// The height grid the physics builds the terrain's collision bodies from:
// W x H vertex positions, row-major (column c of row r at r x W + c), x
// growing with the column and z with the row. No grid: null and 0 x 0.
struct strTerrainGrid {
    const vm::Float3* pPositions = nullptr;
    uint32_t dwWidth = 0;    // columns
    uint32_t dwHeight = 0;   // rows
};

class ETerrain {
public:
    ETerrain();
    virtual ~ETerrain();
    ETerrain(const ETerrain&) = delete;
    ETerrain& operator=(const ETerrain&) = delete;

    // The terrain worker's pass, run while it holds the terrain mutex.
    void Update();
    // World entry: reads the world's terrain (when m_bToLoad), and makes the
    // buffers of its grid (when it has one).
    void Load();
    void CreateBuffers();
    bool HasGrid() const { return m_bHasGrid != 0; }
    // The grid as loaded (none until a terrain is read).
    strTerrainGrid GetGrid() const { return {m_pPositions, m_dwWidth, m_dwHeight}; }
    // Render sequence, while holding the terrain mutex and only when
    // m_bRebuilt is set: takes over the patch arrays the worker built.
    void Rebuild();
    // The scene pass: the tessellated terrain, or the plain one while
    // "LowSpecMode" is on (nothing while no terrain is loaded).
    void RenderTessellated(plat::gpu::Context* context);
    void Render(plat::gpu::Context* context);
    // The terrain's depth into sky-light shadow map 0 (near) or 1 (far).
    // Stand-in: the terrain casts no shadow until the environment draws it.
    void RenderShadow(plat::gpu::Context* context, int map);

    uint8_t m_bToLoad = 0;      // the world file named a terrain
    uint8_t m_bLoaded = 0;      // cleared at every world start
    uint8_t m_bHasGrid = 0;
    uint32_t m_dwWidth = 0;
    uint32_t m_dwHeight = 0;
    vm::Float3* m_pPositions = nullptr;   // W x H, owned by the terrain reader
    // Set by the terrain worker when it has built new patch arrays.
    std::atomic<bool> m_bRebuilt{false};
};

extern ETerrain& Terrain;
