/*
 * Shares static meshes by file name and owns them until they are released together. A request
 * first searches the list of loaded meshes; a miss claims a free slot, loads the data into a
 * temporary strMeshData, copies its tables and bounds into the mesh, uploads it, and only then
 * links its levels of detail, which may request further meshes. The slot table limits the number
 * of meshes, while the list serves lookup, counting and release.
 */
#include "render/meshes/MeshMgr.h"

#include "core/base/FileUtil.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "render/meshes/MeshCache.h"
#include "render/skin/SkinMesh.h"

#include <cstdio>
#include <cstring>
#include <memory>

// Upload of a loaded mesh (render/meshes/MeshBuffers.cpp).
void CreateVideoObjects(strMesh* mesh, const strMeshData& data);

namespace {

// Not owned: nothing here deletes an installed manager, so it must outlive its installation.
EMeshMgr* s_pInstalled = nullptr;

// The finished data of one load, taken over into the mesh.
void TakeMeshData(strMesh* mesh, const strMeshData& data)
{
    mesh->bCentred = data.bCentred;
    mesh->bFromCache = data.bFromCache;
    mesh->dwNumSubsets = data.dwNumSubsets;
    // Sizes come from the destination; both structs dimension these tables with the same
    // constants. Vertices and indices are not copied here, so the data must live on until
    // CreateVideoObjects has run.
    std::memcpy(mesh->SubsetVertexStart, data.SubsetVertexStart, sizeof(mesh->SubsetVertexStart));
    std::memcpy(mesh->SubsetVertexCount, data.SubsetVertexCount, sizeof(mesh->SubsetVertexCount));
    std::memcpy(mesh->SubsetFaceStart, data.SubsetFaceStart, sizeof(mesh->SubsetFaceStart));
    std::memcpy(mesh->SubsetFaceCount, data.SubsetFaceCount, sizeof(mesh->SubsetFaceCount));
    std::memcpy(mesh->SubsetTextures, data.SubsetTextures, sizeof(mesh->SubsetTextures));
    mesh->dwNumVertices = data.dwVertices;
    mesh->dwNumFaces = data.dwIndices;
    mesh->vBoxMin = data.vBoxMin;
    mesh->vBoxMax = data.vBoxMax;
    mesh->vSphereCentre = data.vSphereCentre;
    mesh->fRadius = data.fRadius;
    mesh->bHasTangent = data.bHasTangent;
    mesh->bHasBinormal = data.bHasBinormal;
    mesh->bHasNormal = data.bHasNormal;
}

} // namespace

EMeshMgr::EMeshMgr() = default;

EMeshMgr::~EMeshMgr()
{
    ReleaseAll();
}

strMesh* EMeshMgr::FindMesh(const char* fileName) const
{
    if (!fileName)
        return nullptr;
    for (strMesh* mesh = m_pMeshes; mesh; mesh = mesh->pNext)
        if (StrCmpNoCase(mesh->szName, fileName) == 0)
            return mesh;
    return nullptr;
}

strMesh* EMeshMgr::GetMesh(const char* fileName)
{
    if (!fileName || !fileName[0])
        return nullptr;
    if (strMesh* found = FindMesh(fileName))
        return found;
    uint32_t slot = 0;
    while (slot < MAX_MESHES && m_pMeshSlots[slot])
        ++slot;
    if (slot == MAX_MESHES) {
        Console.Print("Too many different meshes!");
        return nullptr;
    }

    // The new mesh heads the list while it loads, so that levels of detail
    // naming it find it rather than loading it again.
    auto owned = std::make_unique<strMesh>();
    strMesh* mesh = owned.get();
    mesh->dwSlot = slot;
    std::snprintf(mesh->szName, sizeof(mesh->szName), "%s", fileName);
    m_pMeshSlots[slot] = mesh;

    auto data = std::make_unique<strMeshData>();
    // On failure the slot must be emptied, since the mesh it points to is destroyed with its
    // unique_ptr on return.
    if (!LoadMeshData(fileName, data.get())) {
        // Not remembered: a later request tries the file again.
        m_pMeshSlots[slot] = nullptr;
        char text[sizeof("*** Mesh  failed!") + MESH_NAME];
        std::snprintf(text, sizeof(text), "*** Mesh %s failed!", fileName);
        AppendLineToFile(nullptr, text);
        Console.Print(text);
        return nullptr;
    }
    TakeMeshData(mesh, *data);
    CreateVideoObjects(mesh, *data);
    // Freed before linking, so that the load data of a mesh and its levels do not pile up in
    // memory.
    data.reset();

    // Must precede LinkMeshLods: if A names B as a level and B names A, the nested GetMesh finds A
    // in the list, and the recursion ends.
    mesh->pNext = m_pMeshes;
    if (m_pMeshes)
        m_pMeshes->pPrev = mesh;
    m_pMeshes = owned.release();

    LinkMeshLods(mesh);
    return mesh;
}

ESkinMesh* EMeshMgr::NewSkinMesh()
{
    return new ESkinMesh();
}

void EMeshMgr::CountRenderedMeshes()
{
    uint32_t meshes = 0;
    uint32_t subsets = 0;
    for (strMesh* mesh = m_pMeshes; mesh; mesh = mesh->pNext) {
        if (!mesh->bRendered)
            continue;
        ++meshes;
        subsets += mesh->dwNumSubsets;
        // Clearing the flag starts the next count. Two drawn meshes of 3 and 5 subsets report 2
        // and 8, however many objects drew them.
        mesh->bRendered = 0;
    }
    Console.SetValue("NumRenderedUniqueMeshes", static_cast<float>(meshes), 0);
    Console.SetValue("NumRenderedUniqueSubsets", static_cast<float>(subsets), 0);
}

void EMeshMgr::ReleaseAll()
{
    while (strMesh* mesh = m_pMeshes) {
        m_pMeshes = mesh->pNext;
        if (m_pMeshes)
            m_pMeshes->pPrev = nullptr;
        // Level links are not followed for deletion: level meshes stand in this list themselves
        // and are deleted on their own turn.
        ReleaseMeshData(mesh);
        if (mesh->dwSlot < MAX_MESHES && m_pMeshSlots[mesh->dwSlot] == mesh)
            m_pMeshSlots[mesh->dwSlot] = nullptr;
        delete mesh;
    }
}

EMeshMgr& ActiveMeshMgr()
{
    return s_pInstalled ? *s_pInstalled : MeshMgr;
}

void InstallMeshMgr(EMeshMgr* manager)
{
    s_pInstalled = manager;
}
