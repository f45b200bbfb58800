// The renderer: the texture table, the texture descriptions, the per-frame
// draw lists and frame constants, and the frame flags the engine's
// visibility pass raises.
//
// The texture table and descriptions are ETextureTable (TextureTable.h).
// Stand-in until the draw lists are built (rendering): the per-frame update
// builds no list; the frame flags and counters are kept. The renderer
// replaces this unit.
#pragma once

#include "render/TextureTable.h"

#include <cstdint>

constexpr int RENDER_DRAW_STATISTICS = 4;

class ERenderer : public ETextureTable {
public:
    ERenderer();
    virtual ~ERenderer();
    ERenderer(const ERenderer&) = delete;
    ERenderer& operator=(const ERenderer&) = delete;

    // ---- Per frame ----
    void Update();
    // The four per-frame drawing statistics.
    void ClearDrawStatistics();
    // The two counters the shut-down clears.
    void ClearCounters();

    // Frame flags: a mesh / a skinned mesh is visible this frame.
    uint8_t m_bMeshesVisible = 0;
    uint8_t m_bSkinMeshesVisible = 0;
    uint32_t m_DrawStatistics[RENDER_DRAW_STATISTICS] = {};
    uint32_t m_Counters[2] = {};
};

extern ERenderer& Renderer;
