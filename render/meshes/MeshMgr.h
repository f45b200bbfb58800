// Static meshes and the mesh manager that shares them by file name.
//
// A mesh is loaded once per world (from its cache file or its .x file), its
// vertices and faces uploaded into one vertex and one index buffer, and each
// subset drawn with one indexed draw at its offsets into those buffers. All
// meshes are released together at world start and at shut-down. Without a
// device the meshes still load, with null buffers. Tests and tools may
// install a manager of their own (InstallMeshMgr); the engine asks only the
// active manager.
#pragma once

#include "platform/math/VMath.h"
#include "render/device/CreationParams.h"
#include "render/meshes/MeshFormat.h"
#include "render/meshes/MeshLods.h"

#include <cstdint>
#include <vector>

class ESkinMesh;
class btTriangleIndexVertexArray;
class btBvhTriangleMeshShape;
namespace plat::gpu { struct Buffer; class Context; }

constexpr int MESH_NAME = 256;
// Meshes loaded at once (slot numbers 0..MAX_MESHES-1).
constexpr uint32_t MAX_MESHES = 4096;
// Meshes above this many vertices get no collision copy.
constexpr uint32_t MAX_COLLISION_VERTICES = 62999;

// A position of the collision copy: x, y, z and 0.
struct alignas(16) strCollisionVertex {
    float x, y, z, w;
};

// One loaded static mesh, shared by every object made from its file.
struct strMesh {
    uint32_t dwSlot = 0;
    char szName[MESH_NAME] = {};    // the file name it was asked for
    uint8_t bCentred = 0;           // positions moved to the centre of their box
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

    // GPU copies: AR_VERTEX records, and three 32-bit indices a face relative
    // to the face's subset's first vertex. Null without a device.
    plat::gpu::Buffer* pVertexBuffer = nullptr;
    plat::gpu::Buffer* pIndexBuffer = nullptr;
    uint32_t SubsetVertexStart[MAX_MESH_SUBSETS] = {};
    uint32_t SubsetVertexCount[MAX_MESH_SUBSETS] = {};
    uint32_t SubsetFaceStart[MAX_MESH_SUBSETS] = {};
    uint32_t SubsetFaceCount[MAX_MESH_SUBSETS] = {};
    uint32_t dwNumVertices = 0;
    uint32_t dwNumFaces = 0;

    // Collision copy for the physics (meshes of at most
    // MAX_COLLISION_VERTICES vertices): positions, and indices that already
    // include their subset's first vertex.
    uint32_t dwCollisionVertices = 0;
    uint32_t dwCollisionFaces = 0;
    std::vector<strCollisionVertex> CollisionVertices;
    std::vector<uint32_t> CollisionIndices;
    // The physics' triangle array over that copy and its triangle shape,
    // made on first use and shared by every object of the mesh; freed with
    // the mesh (ReleaseMeshData).
    btTriangleIndexVertexArray* pCollisionArray = nullptr;
    btBvhTriangleMeshShape* pCollisionShape = nullptr;

    // Filled by object creation from the subset textures: the texture slot
    // (a TextureSlot) and its transparent and translucent flags.
    uint32_t SubsetTexture[MAX_MESH_SUBSETS] = {};
    uint8_t SubsetTransparent[MAX_MESH_SUBSETS] = {};
    uint8_t SubsetTranslucent[MAX_MESH_SUBSETS] = {};

    vm::Float3 vSphereCentre{0.0f, 0.0f, 0.0f};   // always 0
    uint8_t bHasTangent = 0;
    uint8_t bHasBinormal = 0;
    uint8_t bHasNormal = 0;
    uint8_t bRendered = 0;          // a subset was drawn this frame

    strMesh* pNext = nullptr;       // older
    strMesh* pPrev = nullptr;       // newer
};

class EMeshMgr {
public:
    EMeshMgr();
    virtual ~EMeshMgr();
    EMeshMgr(const EMeshMgr&) = delete;
    EMeshMgr& operator=(const EMeshMgr&) = delete;

    // The shared mesh of a file, loaded on first request; null for an empty
    // name, when all MAX_MESHES slots are taken ("Too many different
    // meshes!") or when it cannot be loaded ("*** Mesh %s failed!" in the log
    // and "!error.txt"). A new mesh gets its levels of detail linked.
    virtual strMesh* GetMesh(const char* fileName);
    // The loaded mesh of that name (A-Z folded), or null.
    strMesh* FindMesh(const char* fileName) const;
    // Draws one subset with the bound shaders: its vertices and faces at
    // their offsets, one indexed draw. Returns the face count drawn (0 for a
    // subset out of range, an empty one or a mesh without buffers).
    uint32_t DrawSubset(uint32_t subset, strMesh* mesh, plat::gpu::Context* context);
    // A new skinned-mesh instance with its defaults (nothing loaded yet);
    // the caller owns it.
    virtual ESkinMesh* NewSkinMesh();

    // ---- Levels of detail (render/meshes/MeshLods.cpp) ----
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

    // ---- Creation parameters (render/device/CreationParams.cpp) ----
    // Engine start: reads "scripts\creation_params.txt" (nothing when it is
    // missing).
    void LoadCreationParams();
    // The first entry whose fragment occurs in the object's file name,
    // ignoring the case of A-Z and the accented letters; null when none or
    // for an empty name.
    const strCreationParams* FindCreationParams(const char* objectFileName) const;

    // Once a frame: "NumRenderedUniqueMeshes" and "NumRenderedUniqueSubsets"
    // from the meshes drawn since the last call, whose flags it clears.
    void CountRenderedMeshes();
    // Releases every mesh (world start and shut-down, once no object uses
    // them); their slots are free again.
    void ReleaseAll();
    // Frees one mesh's buffers and physics shapes.
    void ReleaseMeshData(strMesh* mesh);

    // Both tables are read once per run and outlive every world.
    strMeshLod m_MeshLods[MAX_MESH_LODS];
    strCreationParams CreationParamsTable[MAX_CREATION_PARAMS];
    uint32_t m_dwCreationParams = 0;

    strMesh* m_pMeshes = nullptr;              // newest first
    strMesh* m_pMeshSlots[MAX_MESHES] = {};    // null: a free slot
};

extern EMeshMgr& MeshMgr;

// The manager objects take their meshes from: MeshMgr unless another was
// installed. Installing null restores MeshMgr.
EMeshMgr& ActiveMeshMgr();
void InstallMeshMgr(EMeshMgr* manager);
