#include "render/meshes/MeshLods.h"

#include "core/base/CNumber.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "platform/os/Os.h"
#include "render/meshes/MeshMgr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A whole number as the C library reads it (40.5 gives 40, none gives 0),
// held to the range of the field.
int32_t ReadDistance(const char* word)
{
    return static_cast<int32_t>(std::clamp<long>(CStrToLong(word), INT32_MIN, INT32_MAX));
}

// A LOD1 or LOD2 line: the level's file ('*' for none) and its distance.
void ReadLevel(const char* line, char* name, int32_t* distance)
{
    std::snprintf(name, MESH_LOD_NAME, "%s", GetToken(line, 1));
    if (name[0] == '*')
        name[0] = 0;
    *distance = ReadDistance(GetToken(line, 2));
}

// For each subset of the mesh, the last subset of the level with the same
// texture file (A-Z folded); LOD_NO_SUBSET for none.
void BuildSubsetMap(const strMesh& mesh, const strMesh& level, uint32_t* map)
{
    std::fill(map, map + MAX_MESH_SUBSETS, LOD_NO_SUBSET);
    const uint32_t subsets = std::min(mesh.dwNumSubsets, MAX_MESH_SUBSETS);
    const uint32_t levelSubsets = std::min(level.dwNumSubsets, MAX_MESH_SUBSETS);
    for (uint32_t i = 0; i < subsets; ++i) {
        for (uint32_t j = 0; j < levelSubsets; ++j)
            if (StrCmpNoCase(mesh.SubsetTextures[i], level.SubsetTextures[j]) == 0)
                map[i] = j;
    }
}

} // namespace

void EMeshMgr::LoadMeshLods()
{
    CScriptFile file;
    if (!file.Open("scripts\\mesh_lods.txt"))
        return;
    strMeshLod* open = nullptr;
    char line[SCRIPT_LINE_CHARS + 1];
    for (;;) {
        file.ReadLine(line, SCRIPT_LINE_CHARS);
        if (IsKeyword(line, "prefab"))
            open = GetLodEntry(GetToken(line, 1));
        // Kept as the game reads it: a level line that ends the file without
        // a line break is not applied (a prefab line is).
        if (file.AtEnd())
            break;
        if (!open)
            continue;
        if (IsKeyword(line, "LOD1"))
            ReadLevel(line, open->szLod1, &open->iLod1Distance);
        else if (IsKeyword(line, "LOD2"))
            ReadLevel(line, open->szLod2, &open->iLod2Distance);
    }
}

strMeshLod* EMeshMgr::GetLodEntry(const char* prefabName)
{
    if (!prefabName || !prefabName[0])
        return nullptr;
    for (strMeshLod& entry : m_MeshLods) {
        if (entry.bUsed)
            continue;
        entry.bUsed = 1;
        std::snprintf(entry.szPrefab, sizeof(entry.szPrefab), "%s", prefabName);
        return &entry;
    }
    LogStr2("ERROR in EMeshMgr: MAX_MESH_LODS exceeded! ", prefabName);
    return nullptr;
}

strMeshLod* EMeshMgr::FindLodEntry(const char* meshName)
{
    if (!meshName || !meshName[0])
        return nullptr;
    for (strMeshLod& entry : m_MeshLods)
        if (entry.bUsed && StrCmpNoCase(entry.szPrefab, meshName) == 0)
            return &entry;
    return nullptr;
}

void EMeshMgr::LinkMeshLods(strMesh* mesh)
{
    if (!mesh || mesh->pLod1Mesh)
        return;
    const strMeshLod* entry = FindLodEntry(mesh->szName);
    if (!entry)
        return;
    struct Level {
        const char* name;
        int32_t distance;
        strMesh** link;
        float* linkDistance;
        uint32_t* map;
    };
    const Level levels[] = {
        {entry->szLod1, entry->iLod1Distance, &mesh->pLod1Mesh, &mesh->fLod1Distance, mesh->Lod1SubsetMap},
        {entry->szLod2, entry->iLod2Distance, &mesh->pLod2Mesh, &mesh->fLod2Distance, mesh->Lod2SubsetMap},
    };
    for (const Level& level : levels) {
        if (!level.name[0])
            continue;
        *level.link = GetMesh(level.name);
        *level.linkDistance = static_cast<float>(level.distance);
        if (*level.link)
            BuildSubsetMap(*mesh, **level.link, level.map);
    }
}

strMeshLevel ChooseMeshLevel(const strMesh& mesh, float distance, float factor)
{
    if (mesh.pLod2Mesh && distance > mesh.fLod2Distance * factor)
        return {mesh.pLod2Mesh, mesh.Lod2SubsetMap};
    if (mesh.pLod1Mesh && distance > mesh.fLod1Distance * factor)
        return {mesh.pLod1Mesh, mesh.Lod1SubsetMap};
    return {&mesh, nullptr};
}

uint32_t LevelSubset(const strMeshLevel& level, uint32_t subset)
{
    if (subset >= MAX_MESH_SUBSETS)
        return LOD_NO_SUBSET;
    return level.pSubsetMap ? level.pSubsetMap[subset] : subset;
}
