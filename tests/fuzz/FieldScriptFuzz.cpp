// The field scripts of "scripts\grass\": the input is one script of the
// folder as it stands, and again behind a "world" line naming the current
// world, so that the choice of the file and the reading of the chosen one
// both see it. The table, the records' names and the two name lists stay
// within their capacities; after the unpacking every record holds at most
// one name unless the table filled up; the table is empty again afterwards.
// The grass manager then reads the "texture" and "prefab" lines of the same
// chosen file, as a world entry does, under the grass definitions' checks.
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/GrassDefsCheck.h"

#include "core/engine/Engine.h"
#include "farm/PlantGrassMgr.h"
#include "farm/PlantMgr.h"
#include "platform/os/Os.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* FUZZ_WORLD = "worlds\\fuzzfields.w";
constexpr const char* RAW_SCRIPT = "scripts\\grass\\a_input.txt";
constexpr const char* WORLD_SCRIPT = "scripts\\grass\\b_world.txt";

void CheckNames(const char (*names)[FIELD_NAME_CHARS], uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        FUZZ_CHECK(fuzz::IsTerminated(names[i], FIELD_NAME_CHARS));
}

} // namespace

FUZZ_TARGET(field_script)(const uint8_t* data, size_t size)
{
    std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", FUZZ_WORLD);
    plat::CreateFolder("scripts");
    plat::CreateFolder("scripts\\grass");
    fuzz::WriteGameFile(RAW_SCRIPT, data, size);
    const std::string named = std::string("world ") + FUZZ_WORLD + "\r\n" + fuzz::AsText(data, size);
    fuzz::WriteGameFile(WORLD_SCRIPT, reinterpret_cast<const uint8_t*>(named.data()), named.size());

    PlantMgr.ClearFieldDefs();
    const char* path = PlantMgr.FindValidFile();
    FUZZ_CHECK(path != nullptr);
    FUZZ_CHECK(std::strcmp(path, RAW_SCRIPT) == 0 || std::strcmp(path, WORLD_SCRIPT) == 0);
    PlantMgr.ReadFieldDefs(path);

    const uint32_t fields = PlantMgr.m_dwGrass.load();
    FUZZ_CHECK(fields <= static_cast<uint32_t>(MAX_GRASS));
    for (uint32_t i = 0; i < static_cast<uint32_t>(MAX_GRASS); ++i) {
        const strField& rec = PlantMgr.m_Grass[i];
        FUZZ_CHECK(rec.dwMeshes <= static_cast<uint32_t>(MAX_FIELD_SCRIPT_MESHES));
        FUZZ_CHECK(rec.dwMeshes <= 1 || fields == static_cast<uint32_t>(MAX_GRASS));
        CheckNames(rec.szMeshes, MAX_FIELD_MESHES);
        FUZZ_CHECK(i < fields || (rec.dwMeshes == 0 && rec.szMeshes[0][0] == 0 && rec.iGrows == 0));
        FUZZ_CHECK(rec.pPlants == nullptr && rec.pVertices == nullptr && rec.pIndices == nullptr);
    }
    FUZZ_CHECK(PlantMgr.m_dwBoughtAtStart <= static_cast<uint32_t>(MAX_GRASS));
    FUZZ_CHECK(PlantMgr.m_dwNoOwnerNeeded <= static_cast<uint32_t>(MAX_GRASS));
    CheckNames(PlantMgr.m_szBoughtAtStart, MAX_GRASS);
    CheckNames(PlantMgr.m_szNoOwnerNeeded, MAX_GRASS);

    // The grass definitions of the world's file, found as the fields' was.
    PlantGrassMgr.ClearGrassDefs();
    PlantGrassMgr.FindGrassFile();
    FUZZ_CHECK(std::strcmp(PlantGrassMgr.m_szGrassFile, RAW_SCRIPT) == 0 ||
               std::strcmp(PlantGrassMgr.m_szGrassFile, WORLD_SCRIPT) == 0);
    fuzz::CheckGrassDefs(PlantGrassMgr);
    PlantGrassMgr.ClearGrassDefs();
    FUZZ_CHECK(PlantGrassMgr.m_dwDefs == 0 && PlantGrassMgr.m_dwPrefabs == 0);

    PlantMgr.ClearFieldDefs();
    FUZZ_CHECK(PlantMgr.m_dwGrass.load() == 0 && PlantMgr.m_dwBoughtAtStart == 0 && PlantMgr.m_dwNoOwnerNeeded == 0);
    Engine.m_CurrentWorld[0] = 0;
}
