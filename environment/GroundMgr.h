// Ground decals: marks laid on the ground by machines and effects.
//
// Stand-in until the ground decals are built (environment and world effects):
// no decal is ever laid, so the table stays empty. The environment subsystem
// replaces this unit.
#pragma once

#include "platform/math/VMath.h"

#include <cstdint>
#include <cstdio>

namespace plat::gpu { class Context; }

class PGroundMgr {
public:
    PGroundMgr();
    virtual ~PGroundMgr();
    PGroundMgr(const PGroundMgr&) = delete;
    PGroundMgr& operator=(const PGroundMgr&) = delete;

    // Empties the decal table.
    void Clear();
    // A new year: every decal is cleared.
    void ClearEffects();
    void Init();
    void Update();
    void Release();
    // World leave: the decals of the world go.
    void Reset();
    // World entry: the decal textures.
    void LoadTextures();
    // Lays a decal of a kind (0 straw or hay windrow, 5 lying grass) at the
    // point, along the direction, on a ground of that normal. Stand-in: none
    // is laid.
    void AddEffect(const vm::Float3& direction, const vm::Float3& position, int32_t kind, const vm::Float3& normal);
    // The scene pass: the decals over the meshes (none are laid yet).
    void Render(plat::gpu::Context* context);
    // The ground-decals section of a saved game (stand-in: moves no bytes until the
    // environment subsystem adds its section); false when it cannot be read.
    bool Save(FILE* file);
    bool Load(FILE* file);

    int32_t m_DecalCount = 0;
    uint8_t m_bInitialised = 0;
};

extern PGroundMgr& g_PGroundMgr;
