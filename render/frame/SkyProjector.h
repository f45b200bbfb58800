// The sky-light shadow maps: two orthographic depth maps of the sun's (or
// moon's) light centred on the camera, the near one (100 x 100 units) redrawn
// every frame and the far one (600 x 600) when the camera moved more than 8
// units or the terrain was rebuilt. The quality setting `DrawShadows` picks
// their side: 0 none, 1 1024, 2 2048 with the trees swaying in the wind.
//
// Each map is a 32-bit float depth texture seen from a left-handed look-to
// view along the quantised light direction, the eye snapped to a 4-unit grid
// so that the shadows do not crawl as the camera moves. Objects get their
// matrix for each map in their own constant buffers (pCBSkyShadowWorldView
// for the near map, pCBMatrices for the far one), made on demand.
// Main thread only.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>

namespace plat::gpu {
class Context;
struct ShaderResourceView;
struct Texture;
struct TextureDesc;
}

constexpr int SKY_SHADOW_MAPS = 2;   // 0 near, 1 far
constexpr int NEAR_SKY_SHADOW_MAP = 0;
constexpr int FAR_SKY_SHADOW_MAP = 1;

// Per map: the box side, the depth range and the camera distances of the
// objects drawn into it.
struct strSkyShadowMapParams {
    float boxSide;
    float depthRange;
    float minDistance;
    float maxDistance;
};
constexpr strSkyShadowMapParams SKY_SHADOW_MAP_PARAMS[SKY_SHADOW_MAPS] = {
    {100.0f, 600.0f, 0.0f, 100.0f},
    {600.0f, 1200.0f, 40.0f, 600.0f},
};
// The far map is drawn again once the camera is farther than this from where
// it was last drawn.
constexpr float FAR_MAP_REDRAW_DISTANCE = 8.0f;

class ESkyProjector {
public:
    // View x projection of the near and the far map.
    static vm::Float4x4 s_mNearViewProj;
    static vm::Float4x4 s_mFarViewProj;
    // Per map: view and orthographic projection.
    static vm::Float4x4 s_mView[SKY_SHADOW_MAPS];
    static vm::Float4x4 s_mProjection[SKY_SHADOW_MAPS];
    // Set when the far map must be drawn again; the caller clears it after.
    static uint8_t s_bRenderFarMap;
    // The `DrawShadows` level the maps were made for (0: none exist).
    static uint8_t s_CreatedLevel;
    // The camera position at the last far-map request.
    static vm::Float3 s_vFarMapCentre;

    // World start (from the renderer's per-world creation): the maps for the
    // current `DrawShadows`, with its fallback, and the far map flagged.
    static void Create();
    // Re-creates the maps for the current `DrawShadows`; a level the device
    // refuses falls back 2 -> 1 -> 0 and is stored in "video.cfg".
    static void ApplySetting();
    // Both maps at the side of the current level; false at the first failure.
    static bool CreateMaps();
    // Once a frame from the renderer's update: a changed `DrawShadows` is
    // applied, and a camera far enough from the far map's centre flags it.
    static void Update();
    // The maps' views and projections from the light direction and camera.
    static void UpdateLightProjection();
    // Once a frame from the render sequence: the light projection, then every
    // shadow caster's matrix for the near map (and the far map when flagged).
    static void UpdateMatrices();
    // Draws one map: opaque subsets, alpha-tested leaves, the terrain and
    // (near map only) the skinned meshes.
    static void RenderShadowMap(int map);
    // The map's shader view, null while no map exists.
    static plat::gpu::ShaderResourceView* ShadowView(int map = NEAR_SKY_SHADOW_MAP);
    // World end: the maps' views and textures.
    static void Release();

    // ---- The rules, on their own ----
    // One component in steps of 0.05: v x 20 truncated towards zero, x 0.05;
    // a value within float error of a step (0.85, 0.65) gives that step.
    static float QuantiseLightComponent(float v);
    // Each component quantised, then normalised (a zero vector stays zero).
    static vm::Float3 QuantiseLightDirection(const vm::Float3& direction);
    // Each coordinate truncated towards zero to a multiple of 4.
    static vm::Float3 SnapToShadowGrid(const vm::Float3& position);
    // An object that may cast a shadow: active, within 600 of the camera,
    // without FLAGS2_NO_SKY_SHADOW; a mesh also at least 1 unit high and of
    // radius 0.8 or more.
    static bool CastsShadow(const strObject& object);
    // The object's camera distance lies in the map's band.
    static bool InMapBand(const strObject& object, int map);

    // Tests stand in for the device's creation of the map textures (null:
    // the device's own).
    using MapTextureFactory = plat::gpu::Texture* (*)(const plat::gpu::TextureDesc& desc);
    static void SetMapTextureFactory(MapTextureFactory factory);
};
