// The field-cell file (a world's "worlds\<name>.grs" through
// EPlantMgr::CzytajDaneZPliku, then written back and read again) and the
// fields section of a saved game (EPlantMgr::Load): what is taken fits its
// tables, names are terminated, and a refused input leaves the table as it
// was.
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/UserFolder.h"

#include "core/engine/Engine.h"
#include "farm/PlantMgr.h"
#include "multiplayer/Multi.h"
#include "world/SaveMgr.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A path relative to the game folder. grs_file writes its input to WORLD_GRS, which is this world
// path with ".grs" added.
constexpr const char* WORLD = "worlds\\fuzz_grs.w";
constexpr const char* WORLD_GRS = "worlds\\fuzz_grs.w.grs";
// Nonzero, so a marked record differs from one that ClearTable has zeroed.
constexpr int32_t MARK = 4321;

// Frees what the table owns and returns it to the empty state that both targets start from and
// leave behind. The memset must follow FreeFieldData, because it wipes the pointers to the cells.
void ClearTable()
{
    // Raised to the full capacity during the freeing, so that records beyond the current count lie
    // within it too. It drops to zero once the records are blank.
    PlantMgr.m_dwGrass = MAX_GRASS;
    PlantMgr.FreeFieldData();
    std::memset(PlantMgr.m_Grass, 0, sizeof(PlantMgr.m_Grass));
    PlantMgr.m_dwGrass = 0;
    PlantMgr.ReleaseOrchardTrees();
    PlantMgr.FieldStatesBlock = {};
    PlantMgr.m_fReserved = 0.0f;
    PlantMgr.m_bCellsLoaded = 0;
}

// A table a refused input must leave alone: one field owning one cell.
strPlant* MarkTable()
{
    ClearTable();
    PlantMgr.m_dwGrass = 1;
    PlantMgr.m_Grass[0].iGrows = MARK;
    PlantMgr.m_Grass[0].pPlants = new strPlant[1]{};
    PlantMgr.m_Grass[0].dwPlants = 1;
    return PlantMgr.m_Grass[0].pPlants;
}

// With fromSave 0 the world's own file is read, with 1 the save-specific copy. The flags are
// globals that outlive an input, so each target run sets them again.
void UseWorld(uint8_t fromSave)
{
    fuzz::UseUserFolder();
    std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", WORLD);
    SaveMgr.m_bLoading = 0;
    SaveMgr.m_bWorldFromSave = fromSave;
    Multi.m_bMultiOn = 0;
}

// Compares bytes instead of values. Input bytes can form a NaN, which is unequal to itself under
// ==, while 0.0f and -0.0f would pass as equal.
bool SameBits(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

// The stored members of two records and their cells are the same.
bool SameField(const strField& a, const strField& b)
{
    return a.iGrows == b.iGrows && a.bBought == b.bBought && a.bNoOwnerNeeded == b.bNoOwnerNeeded &&
           SameBits(&a.vPosition, &b.vPosition, sizeof(a.vPosition)) &&
           SameBits(a.Unread20, b.Unread20, sizeof(a.Unread20)) && a.dwSzer == b.dwSzer && a.dwWys == b.dwWys &&
           SameBits(a.Unread52, b.Unread52, sizeof(a.Unread52)) &&
           SameBits(a.szMeshes, b.szMeshes, sizeof(a.szMeshes)) && a.dwMeshes == b.dwMeshes &&
           SameBits(&a.fWidth, &b.fWidth, 4) && SameBits(&a.fHeight, &b.fHeight, 4) &&
           a.bySoilClass == b.bySoilClass && SameBits(&a.fRandom, &b.fRandom, 4) && a.bEnabled == b.bEnabled &&
           a.iEnabled == b.iEnabled && SameBits(a.Unread10324, b.Unread10324, sizeof(a.Unread10324)) &&
           a.dwPlants == b.dwPlants && (!a.dwPlants || SameBits(a.pPlants, b.pPlants, a.dwPlants * sizeof(strPlant)));
}

// Checks the table after an accepted read, going through the records below the count.
void CheckTaken()
{
    const uint32_t count = PlantMgr.m_dwGrass.load();
    FUZZ_CHECK(count <= static_cast<uint32_t>(MAX_GRASS));
    FUZZ_CHECK(PlantMgr.m_bCellsLoaded.load() == 1);
    for (uint32_t i = 0; i < count; ++i) {
        const strField& f = PlantMgr.m_Grass[i];
        FUZZ_CHECK(f.dwMeshes <= static_cast<uint32_t>(MAX_FIELD_MESHES));
        // Goes through every name slot, also those past dwMeshes.
        for (const auto& name : f.szMeshes)
            FUZZ_CHECK(fuzz::IsTerminated(name, FIELD_NAME_CHARS));
        FUZZ_CHECK((f.pPlants != nullptr) == (f.dwPlants != 0));
        // Multiplied in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and hide a mismatch. A
        // record without cells may still carry a grid size.
        FUZZ_CHECK(f.dwPlants == 0 || static_cast<uint64_t>(f.dwSzer) * f.dwWys == f.dwPlants);
        if (f.dwPlants)   // every cell is there to read
            FUZZ_CHECK(PlantFlagsOf(f.pPlants[f.dwPlants - 1]) == f.pPlants[f.dwPlants - 1].PlantFlags);
        FUZZ_CHECK(f.bySoilClass <= 3);
        // Pointers and counts of built geometry mean nothing when they come from a file, so a
        // record just read must have them empty.
        FUZZ_CHECK(!f.pVertices && !f.pIndices && f.dwVertices == 0 && f.dwIndices == 0 && f.dwSciete == 0);
        FUZZ_CHECK(PlantMgr.GetSoilYieldFactor(i) > 0.0f && PlantMgr.GetSoilYieldFactor(i) <= 1.0f);
    }
}

} // namespace

FUZZ_TARGET(grs_file)(const uint8_t* data, size_t size)
{
    UseWorld(0);
    strPlant* marked = MarkTable();
    fuzz::WriteGameFile(WORLD_GRS, data, size);
    if (!PlantMgr.CzytajDaneZPliku()) {
        FUZZ_CHECK(PlantMgr.m_dwGrass.load() == 1);
        FUZZ_CHECK(PlantMgr.m_Grass[0].iGrows == MARK);
        FUZZ_CHECK(PlantMgr.m_Grass[0].pPlants == marked && PlantMgr.m_Grass[0].dwPlants == 1);
        // Still 0 from ClearTable, so a refused read has not announced loaded cells.
        FUZZ_CHECK(PlantMgr.m_bCellsLoaded.load() == 0);
        ClearTable();
        return;
    }
    CheckTaken();

    // Written to the save-specific copy and read from there: the same records.
    const uint32_t count = PlantMgr.m_dwGrass.load();
    // Copies the records but not their cells: pPlants still points into the table, whose arrays
    // the second read replaces. The loop below therefore gives each copy its own cells, owned by
    // the vector `cells`.
    std::vector<strField> first(PlantMgr.m_Grass, PlantMgr.m_Grass + count);
    std::vector<std::unique_ptr<strPlant[]>> cells(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!first[i].dwPlants)
            continue;
        cells[i].reset(new strPlant[first[i].dwPlants]);
        std::memcpy(cells[i].get(), first[i].pPlants, first[i].dwPlants * sizeof(strPlant));
        first[i].pPlants = cells[i].get();
    }
    // Written while the world still counts as not coming from a save. Only the read after
    // UseWorld(1) looks for the save-specific copy.
    FUZZ_CHECK(PlantMgr.WriteGrs());
    UseWorld(1);
    FUZZ_CHECK(PlantMgr.CzytajDaneZPliku());
    // Checked before the loop, which indexes both tables up to the same count.
    FUZZ_CHECK(PlantMgr.m_dwGrass.load() == count);
    for (uint32_t i = 0; i < count; ++i)
        FUZZ_CHECK(SameField(first[i], PlantMgr.m_Grass[i]));
    UseWorld(0);
    ClearTable();
}

FUZZ_TARGET(fields_section)(const uint8_t* data, size_t size)
{
    // Marks each part the section can replace: the count, the reserved value, a counter, an
    // orchard and its tree array. A refusal after some of them were read would show in at least
    // one mark.
    ClearTable();
    PlantMgr.m_dwGrass = 3;
    PlantMgr.m_fReserved = 80.0f;
    PlantMgr.FieldStatesBlock.iCounters[1] = MARK;
    PlantMgr.m_Orchards[0] = strOrchard{1, 1, 1, 1, 1};
    // The address is kept for comparison, and the single tree agrees with the dwTrees of 1 set
    // above.
    strDrzewko* trees = PlantMgr.m_pOrchardTrees[0] = new strDrzewko[1]{};
    FILE* file = fuzz::OpenInput(data, size);
    const bool taken = PlantMgr.Load(file);
    std::fclose(file);
    if (!taken) {
        FUZZ_CHECK(PlantMgr.m_dwGrass.load() == 3 && PlantMgr.m_fReserved == 80.0f);
        FUZZ_CHECK(PlantMgr.FieldStatesBlock.iCounters[1] == MARK);
        FUZZ_CHECK(PlantMgr.m_pOrchardTrees[0] == trees && PlantMgr.m_Orchards[0].dwTrees == 1);
        ClearTable();
        return;
    }
    const uint32_t count = PlantMgr.m_dwGrass.load();
    FUZZ_CHECK(count <= static_cast<uint32_t>(MAX_GRASS));
    for (uint32_t i = 0; i < count; ++i) {
        const FieldState& st = PlantMgr.m_FieldState[i];
        FUZZ_CHECK(st.bMarked <= 1 && st.bWorkAllowed <= 1);
        FUZZ_CHECK(PlantMgr.m_Grass[i].bBought <= 1 && PlantMgr.m_Grass[i].bNoOwnerNeeded <= 1);
        const strOrchard& o = PlantMgr.m_Orchards[i];
        const strDrzewko* t = PlantMgr.m_pOrchardTrees[i];
        // The record's pTrees only tells whether there are trees; the usable array is the one in
        // m_pOrchardTrees.
        FUZZ_CHECK((o.pTrees != 0) == (t != nullptr));
        if (!t)
            continue;
        FUZZ_CHECK(static_cast<uint64_t>(o.dwSzer) * o.dwWys == o.dwTrees);
        // Handles from an earlier run refer to nothing in this process, so each tree must come out
        // of the load with both at zero.
        for (uint32_t k = 0; k < o.dwTrees; ++k)
            FUZZ_CHECK(t[k].hDrzewko == 0 && t[k].hFruit == 0);
    }
    ClearTable();
}
