// The rivers of a world.
//
// At world entry every bezier path that the world's bezier file marks with
// "generate_river" becomes a flat strip of quads (one vertex buffer, one
// index buffer), a static collision body one unit below that surface, and a
// 512 x 512 reflection target that holds the sky alone. Every frame the wave
// phase and two scroll offsets move in a small constant buffer; the
// post-processing draws the water over the scene picture, the mirrors and the
// map through a simpler path. One water for the process (its state is
// static). Main thread only.
#pragma once

#include "core/objects/Object.h"
#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>

namespace plat::gpu {
class Context;
struct Buffer;
struct Texture;
struct RenderTargetView;
struct ShaderResourceView;
} // namespace plat::gpu

constexpr uint32_t MAX_WATER_VERTICES = 40000;
constexpr uint32_t MAX_WATER_INDICES = 60000;
// A strip stops growing once this many vertices are used (a quad takes four).
constexpr uint32_t WATER_VERTEX_LIMIT = 39994;
constexpr uint32_t WATER_REFLECTION_SIZE = 512;
// The collision surface lies this far below the drawn one.
constexpr float WATER_BODY_DEPTH = 1.0f;

// One surface vertex: the renderer's standard 56-byte mesh vertex.
struct strWaterVertex {
    vm::Float3 vPosition;
    vm::Float3 vNormal;      // always 0, 1, 0
    vm::Float3 vTangent;     // always 0, 0, 1
    vm::Float3 vBinormal;    // always 0
    float tu, tv;            // always 0
};
static_assert(sizeof(strWaterVertex) == 56, "the water vertex is the standard mesh vertex");

// The water's pixel constants (pixel slot 5).
struct strWaterConstants {
    float fScroll0;
    float fScroll1;
    float fWaveSine;         // sine of the wave phase
    float fWorldTime;        // seconds since the world was entered
};
static_assert(sizeof(strWaterConstants) == 16, "the water's constant buffer is 16 bytes");

class EWater {
public:
    // World entry, in this order: the three buffers (the previous ones
    // released first); the surface from the river paths; the reflection
    // target; the collision body.
    static void CreateBuffers();
    static void BuildSurface();
    static void CreateReflectionTarget();
    static void CreatePhysics();
    // World exit: buffers, reflection target and views, then DeletePhysics.
    static void Release();
    // The marker object and the collision body.
    static void DeletePhysics();
    // Once a frame from the engine update: phase, scrolls and the buffer.
    static void Update();
    // Once a frame before the scene passes (from the 30th frame of a world,
    // while the surface is in the camera's view): the sky, without its
    // translucent subsets, into the reflection target.
    static void RenderReflection();
    // Some quad of the surface has a part in the view volume of `viewProj`
    // (not all four corners beyond one side of it): the surface may be drawn.
    static bool SurfaceInView(const vm::Matrix& viewProj);
    // From the post-processing, over the resolved scene picture.
    static void Render(plat::gpu::Context* context);
    // From the mini-map and the mirrors, with their view constants bound.
    static void RenderView(plat::gpu::Context* context);

    // The strips of the river paths into the CPU arrays (no device needed):
    // `m_dwTriangles` is set from 0.
    static void BuildStrips();
    // Appends one quad p0..p3 (indices n, n+3, n+2, n, n+1, n+3).
    static void AddQuad(const vm::Float3& p0, const vm::Float3& p1, const vm::Float3& p2, const vm::Float3& p3);

    static inline plat::gpu::Buffer* m_pVB = nullptr;
    static inline plat::gpu::Buffer* m_pIB = nullptr;
    static inline plat::gpu::Buffer* m_pCBsf = nullptr;
    static inline strWaterVertex* m_pVertices = nullptr;   // MAX_WATER_VERTICES, made on first use
    static inline uint32_t* m_pIndices = nullptr;          // MAX_WATER_INDICES
    static inline uint32_t m_dwTriangles = 0;              // two a quad; the vertex count is twice this
    static inline plat::gpu::Texture* m_pReflectionTexture = nullptr;
    static inline plat::gpu::RenderTargetView* m_pReflectionRTV = nullptr;
    static inline plat::gpu::ShaderResourceView* m_pReflectionSRV = nullptr;
    static inline HOBJECT m_hWater = nullptr;              // "water physics"
    static inline strPesel m_WaterPesel{};
    static inline float m_fWavePhase = 0.0f;               // radians, 0..2 pi
    static inline float m_fScroll0 = 0.0f;
    static inline float m_fScroll1 = 0.0f;
    static inline strWaterConstants m_Constants{};         // the last values written

private:
    static bool ReserveArrays();
};
