// What the sample-fields world tests ask of the running game's fields: every
// cell of a field with given flags, a field's buffers uploaded, and
// whole-field work queued as a machine queues it.
#pragma once

#include "farm/PlantMgr.h"

#include <cstdint>

namespace samplefields {

// Every existing cell of the field has the flags of the mask as given.
inline bool AllCells(int field, uint32_t mask, uint32_t value)
{
    const strField& g = PlantMgr.m_Grass[field];
    if (!g.pPlants || g.dwPlants == 0)
        return false;
    for (uint32_t k = 0; k < g.dwPlants; ++k) {
        const uint32_t f = PlantFlagsOf(g.pPlants[k]);
        if ((f & PF_EXISTS) && (f & mask) != value)
            return false;
    }
    return true;
}

inline bool Uploaded(int field)
{
    return !PlantMgr.m_bFieldDataReady.load() && !PlantMgr.m_Coverings[field].bUploadPending.load();
}

// Whole-field work on a field, queued as a machine queues it.
inline void WholeField(int field, uint8_t work, uint8_t crop)
{
    const vm::Float3 a{0.0f, 0.0f, 0.0f}, b{1.0f, 0.0f, 0.0f}, c{0.0f, 0.0f, 1.0f};
    PlantMgr.QueueToolWork(static_cast<uint8_t>(WK_WHOLE_FIELD | work), static_cast<uint8_t>(field), &a, &b, &c,
                           crop, 0);
}

} // namespace samplefields
