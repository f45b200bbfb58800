// Static meshes and the mesh manager that shares them by file name.
//
// Until the model loading is built, the global manager loads nothing: every
// mesh request fails, and no skinned model loads into the instances it makes.
// Tests and tools install a manager of their own (InstallMeshMgr) that hands
// out meshes without a GPU. The engine asks only the active manager, so the
// real loading replaces the bodies of these operations and nothing else.
#pragma once

#include "platform/math/VMath.h"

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

    // Engine start: "scripts\creation_params.txt" and "scripts\mesh_lods.txt"
    // (nothing is read until the model loading is built).
    void LoadCreationParams();
    void LoadMeshLods();
    // Once a frame: the rendered-mesh statistics.
    void CountRenderedMeshes();
    // Releases every mesh (world start and shut-down).
    void ReleaseAll();
};

extern EMeshMgr& MeshMgr;

// The manager objects take their meshes from: MeshMgr unless another was
// installed. Installing null restores MeshMgr.
EMeshMgr& ActiveMeshMgr();
void InstallMeshMgr(EMeshMgr* manager);
