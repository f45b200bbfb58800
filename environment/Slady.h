// Tyre tracks: the marks wheels leave on the ground. The vehicle physics
// hands over one quad per wheel step, its corners already on the ground; a
// quad fades in over half a second, fades out over the next 30 seconds and
// then frees its slot. Two dynamic vertex buffers are rebuilt every frame,
// one per tyre texture. One global object, main thread only.
#pragma once

#include "platform/math/VMath.h"

#include <cstdint>

namespace plat::gpu {
class Context;
struct Buffer;
} // namespace plat::gpu

// Quad slots shared by all vehicles.
constexpr int32_t MAX_SLADY_QUADS = 2048;
// Each vertex buffer: room for 2,049 quads of six vertices.
constexpr uint32_t SLADY_VB_BYTES = 442584;
constexpr uint32_t SLADY_VERTEX_BYTES = 36;
constexpr uint32_t SLADY_VB_VERTICES = SLADY_VB_BYTES / SLADY_VERTEX_BYTES;
constexpr uint32_t SLADY_QUAD_VERTICES = 6;
// A quad is whole at this age (s) and gone SLADY_LIFE seconds later.
constexpr float SLADY_FADE_IN = 0.5f;
constexpr float SLADY_LIFE = 30.0f;
// Tyre textures: small tyres, and the tractor tyres of vehicles with either
// of the two loading flags.
constexpr const char* SLADY_TEXTURE_SMALL = "special_tire.tga";
constexpr const char* SLADY_TEXTURE_TRACTOR = "special_tire_tractor.tga";

// One track quad.
struct strSladyQuad {
    uint8_t bUsed = 0;
    uint8_t bMaly = 0;   // 1: small tyre (m_pVBMaly), 0: tractor tyre (m_pVB)
    vm::Float3 vA{0.0f, 0.0f, 0.0f};
    vm::Float3 vB{0.0f, 0.0f, 0.0f};
    vm::Float3 vC{0.0f, 0.0f, 0.0f};
    vm::Float3 vD{0.0f, 0.0f, 0.0f};
    float fVStart = 0.0f;   // texture v at corners A and B
    float fVEnd = 0.0f;     // texture v at corners C and D
    float fAge = 0.0f;      // seconds since the quad was added
    float fStrength = 0.0f;
};

// The renderer's position-colour-texture vertex.
struct strSladyVertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};
static_assert(sizeof(strSladyVertex) == SLADY_VERTEX_BYTES, "track vertex");

class CSlady {
public:
    CSlady() = default;

    // World entry: releases the two buffers when they exist and creates them
    // again; a buffer that cannot be created stays null.
    void CreateBuffers();
    // World leave: the two vertex buffers.
    void ReleaseBuffers();
    // The engine frame time, the tracks' time step of the next FillBuffers.
    void SetFrameTime(float frameTime) { m_fFrameTime = frameTime; }
    // Kept in the frame for the track points the wheels pass again; nothing
    // queues such points, so it does nothing.
    void EraseNearPoints() {}
    // One quad per wheel step. A full table gives the slot of the quad closest
    // to the end of its life (first in index order among equals); a quad is
    // dropped when every slot was filled in this very frame.
    void AddTrack(const vm::Float3& cornerD, const vm::Float3& cornerC, uint8_t bMaly, const vm::Float3& cornerA,
                  const vm::Float3& cornerB, float vStart, float vEnd, float strength);
    // Once a frame: ages every quad and rewrites both buffers whole.
    void FillBuffers();
    // After the scene: both buffers with their tyre textures, alpha blended
    // over the ground without writing depth.
    void Render(plat::gpu::Context* context);

    // The per-frame step into CPU memory: ages every used quad by the frame
    // time, frees those past their life and writes the others' six vertices
    // each into `tractor` or `small` (SLADY_VB_VERTICES each), counting the
    // triangles of each. FillBuffers hands it the mapped buffers.
    void WriteQuads(strSladyVertex* tractor, strSladyVertex* small);

    strSladyQuad m_Quads[MAX_SLADY_QUADS];
    plat::gpu::Buffer* m_pVB = nullptr;       // tractor tyres
    plat::gpu::Buffer* m_pVBMaly = nullptr;   // small tyres
    plat::gpu::Buffer* m_pModeCB = nullptr;   // the "Cable" effect's per-object block: track mode
    uint32_t m_dwTriangles = 0;               // written into m_pVB this frame
    uint32_t m_dwTrianglesMaly = 0;           // written into m_pVBMaly this frame
    float m_fFrameTime = 0.0f;
};

extern CSlady& Slady;
