// The promises of the grass definitions' reader (the "texture" and "prefab"
// lines of a field script, EPlantGrassMgr::ReadGrassDefs), checked by every
// target that feeds it: at most 8 definitions and 228 prefab names, each
// definition's first prefab number following the one before, the names
// terminated, and only numbers 1..(names read) naming a prefab.
#pragma once

#include "farm/PlantGrassMgr.h"
#include "tests/fuzz/FuzzTarget.h"

#include <cstdint>

namespace fuzz {

inline void CheckGrassDefs(const EPlantGrassMgr& mgr)
{
    FUZZ_CHECK(mgr.m_dwDefs <= static_cast<uint32_t>(MAX_GRASS_DEFS));
    FUZZ_CHECK(mgr.m_dwPrefabs <= static_cast<uint32_t>(MAX_GRASS_DEFS_PREFABS));
    uint32_t counted = 0;
    for (uint32_t i = 0; i < mgr.m_dwDefs; ++i) {
        const strGrassDef& def = mgr.m_Defs[i];
        FUZZ_CHECK(IsTerminated(def.szName, GRASS_NAME_CHARS));
        FUZZ_CHECK(def.dwFirstPrefab == counted);
        counted += def.dwPrefabs;
    }
    FUZZ_CHECK(counted == mgr.m_dwPrefabs);
    for (uint32_t i = 0; i < mgr.m_dwPrefabs; ++i)
        FUZZ_CHECK(IsTerminated(mgr.m_Prefabs[i].szName, GRASS_NAME_CHARS));
    for (uint32_t n = 0; n < 256; ++n) {
        const char* name = mgr.PrefabName(static_cast<uint8_t>(n));
        FUZZ_CHECK(!name || (n >= 1 && n <= mgr.m_dwPrefabs));
    }
}

} // namespace fuzz
