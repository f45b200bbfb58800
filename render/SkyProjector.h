// The sky-light shadow maps: two orthographic depth maps of the sun's (or
// moon's) light centred on the camera, the near one redrawn every frame and
// the far one when flagged.
//
// Stand-in until the sky-light shadow maps are built (rendering): no map is
// made, both view x projection matrices stay identity, nothing is drawn and
// no shadow view exists. The shadow-map unit replaces this one.
#pragma once

#include "platform/math/VMath.h"

#include <cstdint>

namespace plat::gpu { struct ShaderResourceView; }

constexpr int SKY_SHADOW_MAPS = 2;   // 0 near, 1 far

class ESkyProjector {
public:
    // View x projection of the near and the far map.
    static vm::Float4x4 s_mNearViewProj;
    static vm::Float4x4 s_mFarViewProj;
    // Set when the far map must be drawn again; the caller clears it after.
    static uint8_t s_bRenderFarMap;

    // World start (from the renderer's per-world creation).
    static void Create();
    // Once a frame from the renderer's update.
    static void Update();
    // Once a frame from the render sequence, before the matrices are uploaded.
    static void UpdateMatrices();
    static void RenderShadowMap(int map);
    // The map's shader view, null while no map exists.
    static plat::gpu::ShaderResourceView* ShadowView(int map = 0);
    // World end: the maps' views and textures.
    static void Release();
};
