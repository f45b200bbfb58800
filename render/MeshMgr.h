// Static meshes and the mesh manager that shares them by file name.
//
// Until the model loading is built, the global manager loads nothing: every
// mesh request fails, and no skinned model loads into the instances it makes.
// Tests and tools install a manager of their own (InstallMeshMgr) that hands
// out meshes without a GPU. The engine asks only the active manager, so the
// real loading replaces the bodies of these operations and nothing else.
#pragma once

#include "platform/math/VMath.h"
#include "render/CreationParams.h"
#include "render/MeshFormat.h"
#include "render/MeshLods.h"

#include <cstdint>

class ESkinMesh;

constexpr int MESH_NAME = 256;

// One loaded static mesh, shared by every object made from its file.
struct strMesh {
    uint32_t dwSlot = 0;
    char szName[MESH_NAME] = {};    // the file name it was asked for
    uint8_t bFromCache = 0;         // read from its cache file
    vm::Float3 vBoxMin{0.0f, 0.0f, 0.0f};
    vm::Float3 vBoxMax{0.0f, 0.0f, 0.0f};
    float fRadius = 0.0f;           // largest distance of a vertex from the origin

    // Subsets and their texture files.
    uint32_t dwNumSubsets = 0;
    char SubsetTextures[MAX_MESH_SUBSETS][MESH_TEXTURE_NAME] = {};

    // Lower levels of detail (EMeshMgr::LinkMeshLods): the level meshes, the
    // distances from which they are drawn, and for each subset of this mesh
    // the subset of the level with the same texture (LOD_NO_SUBSET for none).
    strMesh* pLod1Mesh = nullptr;
    strMesh* pLod2Mesh = nullptr;
    float fLod1Distance = 0.0f;
    float fLod2Distance = 0.0f;
    uint32_t Lod1SubsetMap[MAX_MESH_SUBSETS] = {};
    uint32_t Lod2SubsetMap[MAX_MESH_SUBSETS] = {};
};

class EMeshMgr {
public:
    EMeshMgr();
    virtual ~EMeshMgr();
    EMeshMgr(const EMeshMgr&) = delete;
    EMeshMgr& operator=(const EMeshMgr&) = delete;

    // The shared mesh of a file, loaded on first request; null for an empty
    // name or when it cannot be loaded.
    virtual strMesh* GetMesh(const char* fileName);
    // A new skinned-mesh instance with its defaults (nothing loaded yet);
    // the caller owns it.
    virtual ESkinMesh* NewSkinMesh();

    // ---- Levels of detail (render/MeshLods.cpp) ----
    // Engine start: reads "scripts\mesh_lods.txt" (nothing when it is missing).
    void LoadMeshLods();
    // The first free entry, marked used and given the name; null for an empty
    // name or a full table.
    strMeshLod* GetLodEntry(const char* prefabName);
    // The first used entry whose prefab name equals the name ignoring the
    // case of A-Z; null when none or for an empty name.
    strMeshLod* FindLodEntry(const char* meshName);
    // Gives a just-loaded mesh its lower levels from the LOD table (GetMesh
    // does this once the mesh has loaded): each level file is asked for with
    // GetMesh, its distance stored and its subset map built.
    void LinkMeshLods(strMesh* mesh);

    // ---- Creation parameters (render/CreationParams.cpp) ----
    // Engine start: reads "scripts\creation_params.txt" (nothing when it is
    // missing).
    void LoadCreationParams();
    // The first entry whose fragment occurs in the object's file name,
    // ignoring the case of A-Z and the accented letters; null when none or
    // for an empty name.
    const strCreationParams* FindCreationParams(const char* objectFileName) const;

    // Once a frame: the rendered-mesh statistics.
    void CountRenderedMeshes();
    // Releases every mesh (world start and shut-down).
    void ReleaseAll();

    // Both tables are read once per run and outlive every world.
    strMeshLod m_MeshLods[MAX_MESH_LODS];
    strCreationParams CreationParamsTable[MAX_CREATION_PARAMS];
    uint32_t m_dwCreationParams = 0;
};

extern EMeshMgr& MeshMgr;

// The manager objects take their meshes from: MeshMgr unless another was
// installed. Installing null restores MeshMgr.
EMeshMgr& ActiveMeshMgr();
void InstallMeshMgr(EMeshMgr* manager);
