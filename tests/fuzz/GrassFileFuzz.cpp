// The grass placement file (a world's "<name>.pgr" through
// EPlantGrassMgr::LoadPlants): a taken file holds every entry it counts and
// the whole grid within them, with finite ordered bounds; a refused one
// leaves no grass; the grid look-ups stay inside the entries. And the grass
// definitions ("texture" and "prefab" lines of a field script through
// EPlantGrassMgr::ReadGrassDefs): the tables stay within their capacities.
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/GrassDefsCheck.h"

#include "core/engine/Engine.h"
#include "farm/PlantGrassMgr.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* WORLD = "worlds\\fuzz_pgr.w";
constexpr const char* WORLD_PGR = "worlds\\fuzz_pgr.w.pgr";
constexpr const char* GRASS_DEFS = "scripts\\grass\\fuzz_grass_defs.txt";

// One manager for every input: the tables are large.
EPlantGrassMgr& Mgr()
{
    static EPlantGrassMgr* s_Mgr = new EPlantGrassMgr;
    return *s_Mgr;
}

} // namespace

FUZZ_TARGET(pgr_file)(const uint8_t* data, size_t size)
{
    std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", WORLD);
    fuzz::WriteGameFile(WORLD_PGR, data, size);
    EPlantGrassMgr& mgr = Mgr();
    for (uint32_t i = 0; i < MAX_GRASS_DEFS_PREFABS; ++i)
        std::snprintf(mgr.m_Prefabs[i].szName, GRASS_NAME_CHARS, "p%u", i);
    mgr.m_dwPrefabs = MAX_GRASS_DEFS_PREFABS;

    if (!mgr.LoadPlants()) {
        FUZZ_CHECK(!mgr.m_bGrassLoaded.load() && mgr.m_pPoints == nullptr && mgr.m_Header.dwEntries == 0);
        FUZZ_CHECK(mgr.GetGridCell(vm::Float3{0.0f, 0.0f, 0.0f}) == nullptr);
        return;
    }
    const strGrassHeader& h = mgr.m_Header;
    FUZZ_CHECK(mgr.m_bGrassLoaded.load());
    FUZZ_CHECK(size >= 48 && static_cast<uint64_t>(h.dwEntries) * 12 <= size - 48);
    FUZZ_CHECK(static_cast<uint64_t>(h.dwColumns) * h.dwRows <= h.dwEntries);
    FUZZ_CHECK(std::isfinite(h.fMinX) && std::isfinite(h.fMaxX) && h.fMinX <= h.fMaxX);
    FUZZ_CHECK(std::isfinite(h.fMinZ) && std::isfinite(h.fMaxZ) && h.fMinZ <= h.fMaxZ);
    FUZZ_CHECK(h.dwEntries == 0 || std::memcmp(mgr.m_pPoints, data + 48, 12) == 0);

    // Look-ups at the corners, the middle and beyond: any cell answered is an
    // entry of the file (ASan watches the read).
    const float xs[] = {h.fMinX, (h.fMinX + h.fMaxX) * 0.5f, h.fMaxX, h.fMaxX - 0.001f, h.fMinX - 1.0f, NAN};
    const float zs[] = {h.fMinZ, (h.fMinZ + h.fMaxZ) * 0.5f, h.fMaxZ, h.fMaxZ - 0.001f, h.fMinZ - 1.0f};
    for (float x : xs) {
        for (float z : zs) {
            uint32_t column = 0, row = 0;
            mgr.GetGridCell(&column, &row, vm::Float3{x, 0.0f, z});
            FUZZ_CHECK(column <= h.dwColumns && row <= h.dwRows);
            if (const strGrassGridCell* cell = mgr.GetGridCell(vm::Float3{x, 0.0f, z}))
                FUZZ_CHECK(!cell->szMesh || std::strlen(cell->szMesh) < GRASS_NAME_CHARS);
        }
    }
    mgr.FreePoints();
}

FUZZ_TARGET(grass_defs)(const uint8_t* data, size_t size)
{
    fuzz::WriteGameFile(GRASS_DEFS, data, size);
    EPlantGrassMgr& mgr = Mgr();
    mgr.ClearGrassDefs();
    mgr.ReadGrassDefs(GRASS_DEFS);
    fuzz::CheckGrassDefs(mgr);
    mgr.ClearGrassDefs();
}
