// Ground decals: flat textured squares lying on the ground (hay left by
// mowing and raking, grass lying after cutting). Each kind has a fixed table
// of decals, one CPU vertex copy and one vertex buffer, made at engine start;
// the decals are drawn by the scene pass, cleared each new year, written
// into the saved game (section 13) and read back.
//
// Section 13, little-endian: for each kind slot 0..7 that is enabled, has a
// decal table and holds a decal: int32 kind id, int32 count, then per decal
// float x, y, z of the centre (lift and shift included) and one byte, the
// removed flag; after the slots int32 8.
#pragma once

#include "platform/math/VMath.h"

#include <cstdint>
#include <cstdio>

namespace plat::gpu {
struct Buffer;
class Context;
} // namespace plat::gpu
struct strTexture;

constexpr uint32_t MAX_GROUND_KINDS = 8;
constexpr uint32_t GROUND_KINDS_SET_UP = 6;
// Decals a kind's table holds; at most MAX_GROUND_EFFECTS are ever in use.
constexpr uint32_t GROUND_EFFECT_TABLE = 20000;
constexpr uint32_t MAX_GROUND_EFFECTS = 19999;
// The vertex copy and buffer hold this many decals of 12 vertices.
constexpr uint32_t GROUND_VB_DECALS = 20006;
constexpr uint32_t GROUND_DECAL_VERTICES = 12;
constexpr uint32_t GROUND_VERTEX_STRIDE = 36;
constexpr uint32_t GROUND_VB_BYTES = GROUND_VB_DECALS * GROUND_DECAL_VERTICES * GROUND_VERTEX_STRIDE;
// The only kind a machine moves (lying grass).
constexpr uint32_t GROUND_STRIP_KIND = 5;
// Every move pulls the corners this far toward the new centre.
constexpr float GROUND_MOVE_SHRINK = 0.6f;
// Fade-in: a moved decal starts here and rises by the rate a second to 1.
constexpr float GROUND_FADE_MOVED = 0.1f;
constexpr float GROUND_FADE_RATE = 0.35f;
constexpr float GROUND_HIDDEN_Y = -1000.0f;
constexpr int32_t GROUND_SAVE_END = 8;

// One decal vertex, the renderer's position-colour-texture layout.
struct strGroundVertex {
    vm::Float3 vPos;
    float fColor[4];
    float fU, fV;
};
static_assert(sizeof(strGroundVertex) == GROUND_VERTEX_STRIDE);

struct strGroundEffect {
    vm::Float3 vCenter;
    vm::Float3 vCorner[4];
    float fU[5];   // the centre's, then corners 0-3
    float fV[5];
    vm::Float3 vNormal;
    uint8_t bRemoved;
    // 1.0 when fully shown; Update raises a lower value to 1.
    float fFadeIn;
};

struct GroundEffectKind {
    int32_t id = 0;
    char szTexture[64] = {};
    float fHalfSize = 0.0f;
    float fLift = 0.0f;
    float fJitter = 0.0f;
    uint8_t bEnabled = 0;
    uint8_t bHasGeometry = 0;
    uint8_t bRandomTurn = 0;
    uint8_t bAtlasQuarter = 0;
    strGroundEffect* pEffects = nullptr;
    uint32_t dwCount = 0;
    strTexture* pTexture = nullptr;
    uint32_t dwTriangles = 0;
};

class PGroundMgr {
public:
    PGroundMgr();
    virtual ~PGroundMgr();
    PGroundMgr(const PGroundMgr&) = delete;
    PGroundMgr& operator=(const PGroundMgr&) = delete;

    // Process start state: no kind, no buffer (what the engine start does first).
    void Clear();
    // Engine start: the six kinds, their buffers, vertex copies and tables.
    void Init();
    // Fades decals in and uploads the changed range of each vertex copy.
    void Update();
    // Engine shut-down: buffers, copies and tables go; no kind is left.
    void Release();
    // World exit: every decal and texture goes.
    void Reset();
    // New year: every decal goes; textures stay.
    void ClearEffects();
    // World entry: each kind's texture.
    void LoadTextures();

    // Lays a decal of a kind at the ground point. Null direction: facing +x.
    void AddEffect(const vm::Float3* direction, const vm::Float3* position, uint32_t kind, const vm::Float3* normal);
    void AddEffect(const vm::Float3& direction, const vm::Float3& position, uint32_t kind, const vm::Float3& normal)
    {
        AddEffect(&direction, &position, kind, &normal);
    }
    // Hides one decal; it keeps its slot and stays in the count.
    void RemoveEffect(uint32_t index, uint32_t kind);
    // Moves a lying-grass decal to the new centre, shrinking it to 0.6 and
    // starting its fade-in again.
    void MoveStripEffect(const vm::Float3* center, uint32_t index);

    void Render(plat::gpu::Context* context);
    bool Save(FILE* file);
    bool Load(FILE* file);

    // Read-only views for the field work and the machines.
    const GroundEffectKind* Kind(uint32_t kind) const { return kind < m_dwKinds ? &m_Kinds[kind] : nullptr; }
    uint32_t KindCount() const { return m_dwKinds; }
    const strGroundEffect* Effects(uint32_t kind) const { return kind < m_dwKinds ? m_Kinds[kind].pEffects : nullptr; }
    uint32_t EffectCount(uint32_t kind) const { return kind < m_dwKinds ? m_Kinds[kind].dwCount : 0; }
    const strGroundVertex* Vertices(uint32_t kind) const { return kind < MAX_GROUND_KINDS ? m_pVertices[kind] : nullptr; }
    plat::gpu::Buffer* VertexBuffer(uint32_t kind) const { return kind < MAX_GROUND_KINDS ? m_pVB[kind] : nullptr; }

private:
    void CreateKindVB(uint32_t kind);
    void WriteVertices(uint32_t kind, uint32_t firstVertex, const strGroundEffect& effect);
    void MarkDirty(uint32_t kind, uint32_t firstByte, uint32_t endByte);
    void Upload(uint32_t kind);
    void ClearDecals(uint32_t kind);

    GroundEffectKind m_Kinds[MAX_GROUND_KINDS];
    uint32_t m_dwKinds = 0;
    plat::gpu::Buffer* m_pVB[MAX_GROUND_KINDS] = {};
    strGroundVertex* m_pVertices[MAX_GROUND_KINDS] = {};
    // Bytes of each copy written since the last upload ([first, end), empty when equal).
    uint32_t m_dwDirtyFirst[MAX_GROUND_KINDS] = {};
    uint32_t m_dwDirtyEnd[MAX_GROUND_KINDS] = {};
};

extern PGroundMgr& g_PGroundMgr;
