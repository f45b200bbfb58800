// The live part of the engine's object table: each kind's slot range up to
// its high-water mark (sprites are never walked). No object lives at or
// above its range's mark, so a walk over the live part meets every object a
// walk over the whole table meets, in the same slot order. The marks are read
// as the walk goes: objects made or deleted on the way are met as the whole
// walk would meet them.
#pragma once

#include "core/engine/Engine.h"

// Records fetched ahead of the one being visited, so memory latency overlaps.
constexpr int32_t LIVE_SLOT_PREFETCH = 8;

// Calls visit(record) for each slot of the live part in slot order (with
// projectors or without) while it returns true; false when it stopped early.
// EngineT is EEngine or const EEngine.
template <typename EngineT, typename Visit>
bool WalkLiveSlots(EngineT& engine, bool withProjectors, Visit visit)
{
    const struct {
        int32_t first;
        const int32_t* end;
    } ranges[4] = {{FIRST_MESH, &engine.m_MeshMark},
                   {FIRST_SKINMESH, &engine.m_SkinMeshMark},
                   {FIRST_LIGHT, &engine.m_LightMark},
                   {FIRST_PROJECTOR, withProjectors ? &engine.m_ProjectorMark : &FIRST_PROJECTOR}};
    for (const auto& range : ranges)
        for (int32_t slot = range.first; slot < *range.end; ++slot) {
            if (slot + LIVE_SLOT_PREFETCH < *range.end)
                __builtin_prefetch(&engine.m_hObjects[slot + LIVE_SLOT_PREFETCH]);
            if (!visit(engine.m_hObjects[slot]))
                return false;
        }
    return true;
}
