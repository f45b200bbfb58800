// Skinned models: the converted model of a file (bones, skinned vertices,
// animations sampled at 30 frames a second, sockets), shared by every
// instance made from that file, and the animation descriptions that speed up,
// slow down or reverse named animations of named models.
//
// Models are imported through the model importer (SkinImport.cpp) and
// converted once: GetSkinModel builds the bone tree (CreateBone), then runs
// ConvertMeshes, ConvertAnimations and LoadSockets. Converted models stay in
// a list, newest first, for the whole run of the program; their meshes'
// buffers go with the device (ReleaseSkinModelBuffers).
//
// Matrices are kept in the engine's row-vector convention; the importer's
// matrices (column-vector convention) are transposed on conversion.
#pragma once

#include "platform/math/VMath.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct aiScene;
struct aiNode;
namespace plat::gpu {
struct Buffer;
} // namespace plat::gpu

constexpr int SKIN_NAME = 256;                  // model, bone, texture and animation names
constexpr int SKIN_SOCKET_NAME = 64;
constexpr uint32_t MAX_BONES = 128;             // bones of one model (and matrices of the bone buffer)
constexpr uint32_t MAX_BONE_CHILDREN = 128;
constexpr uint32_t MAX_BONE_MESHES = 256;       // scene meshes attached to one node
constexpr uint32_t MAX_SKINMESH_MESHES = 256;
constexpr uint32_t MAX_SKINMESH_TEXTURES = 256;
constexpr uint32_t MAX_MATERIAL_TEXTURES = 8;   // diffuse textures taken from one material
constexpr uint32_t MAX_SKINMESH_SOCKETS = 64;
constexpr uint32_t MAX_ANIMATION_DESCRIPTIONS = 256;
constexpr uint32_t SKIN_FRAMES_PER_SECOND = 30;
// Ten minutes of frames: an animation whose keys run longer is refused
// rather than allocating frames for every bone without bound.
constexpr uint32_t MAX_ANIMATION_FRAMES = 10 * 60 * SKIN_FRAMES_PER_SECOND;

// Every bone is a child of at most one other bone, so a model's bone limit
// also keeps each children table from overflowing.
static_assert(MAX_BONE_CHILDREN >= MAX_BONES - 1, "a bone can hold every other bone as a child");

// The vertex of skinned meshes (88 bytes).
struct SkinVertex {
    float x, y, z;
    uint32_t dwBones[4];     // bone indices
    float fWeights[4];
    float nx, ny, nz;        // normal
    float tx, ty, tz;        // tangent
    float bx, by, bz;        // bitangent
    float u, v;
};
static_assert(sizeof(SkinVertex) == 88, "skinned vertex layout");

// One bone: one node of the imported scene hierarchy.
struct strBone {
    strBone();
    // final := local x parent's local x grandparent's local ... up to the root.
    void ComputeBindPose();

    char szName[SKIN_NAME];
    vm::Float4x4 mOffset;        // mesh space to bone space; identity for bones that weight nothing
    vm::Float4x4 mLocal;         // relative to the parent; rewritten by every instance update
    vm::Float4x4 mFinal;         // skinning matrix of the last pose, transposed (bind pose after conversion)
    vm::Float4x4 mBindLocal;     // the node's transform at conversion
    uint8_t bHasOffset;          // some mesh's bone data named this bone
    uint32_t dwOffsetSourceSize; // index count of the mesh the offset matrix came from
    strBone* pParent;
    strBone* pChildren[MAX_BONE_CHILDREN];
    uint32_t dwChildren;
    uint32_t dwMeshes[MAX_BONE_MESHES];   // scene meshes attached to the node
    uint32_t dwNumMeshes;
    uint32_t dwIndex;            // position in strSkinMesh::pBones
};

// One animation, sampled: frame matrices bone after bone (bone index x frame
// count + frame). A failed conversion leaves the name empty and no frames.
struct strSkinAnimation {
    char szName[SKIN_NAME] = {};
    uint32_t dwNumFrames = 0;
    uint32_t dwNumChannels = 0;
    float fLength = 0.0f;        // seconds
    std::vector<vm::Float4x4> Frames;
    uint8_t bReversed = 0;
};

struct strSkinSocket {
    char szName[SKIN_SOCKET_NAME] = {};
    char szBone[SKIN_NAME] = {};
    strBone* pBone = nullptr;
    vm::Float3 vOffset{0.0f, 0.0f, 0.0f};
    vm::Float3 vRotation{0.0f, 0.0f, 0.0f};   // degrees
};

// One scene mesh of a model: its vertices and indices (three per face) stay
// in memory after the upload.
struct strSkinMeshPart {
    plat::gpu::Buffer* pVertexBuffer = nullptr;   // null without a device
    plat::gpu::Buffer* pIndexBuffer = nullptr;
    std::vector<SkinVertex> Vertices;
    std::vector<uint32_t> Indices;
    uint32_t dwMaterial = 0;     // the scene mesh's material index
};

// The shared converted model of one file.
struct strSkinMesh {
    strSkinMesh();
    ~strSkinMesh();
    strSkinMesh(const strSkinMesh&) = delete;
    strSkinMesh& operator=(const strSkinMesh&) = delete;

    // The texture of a mesh: the texture name whose number is the mesh's
    // material index; null when there is no such name.
    const char* MeshTextureName(uint32_t mesh) const;

    char szName[SKIN_NAME];
    char szTextures[MAX_SKINMESH_TEXTURES][SKIN_NAME];
    uint32_t dwNumTextures;
    uint32_t dwNumMeshes;
    strSkinMeshPart Meshes[MAX_SKINMESH_MESHES];
    strSkinMesh* pPrev;          // the model list, newest first
    strSkinMesh* pNext;
    strBone* pRootBone;
    strBone* pBones[MAX_BONES];  // owned, by bone index
    uint32_t dwNumBones;
    strSkinSocket Sockets[MAX_SKINMESH_SOCKETS];
    uint32_t dwNumSockets;
    vm::Float4x4 mGlobalInverse; // inverse of the scene root's transform
    std::vector<strSkinAnimation> Animations;
};

// ---- Models -----------------------------------------------------------------

// The shared model of a file, converted from the scene on first use; null when
// the scene has no meshes.
strSkinMesh* GetSkinModel(const aiScene* scene, const char* fileName);
// The converted model of a file (A-Z case ignored), or null.
strSkinMesh* FindSkinModel(const char* fileName);
// The converted models outlive the device their meshes' buffers were made
// on: the buffers are released with the device, and GetSkinModel makes them
// again on the next device when a model is used again.
void ReleaseSkinModelBuffers();
// A bone of the model by name (A-Z case ignored), or null.
strBone* FindBone(const strSkinMesh* model, const char* name);
// The bone of a node and, depth first, of its children; null when the model
// is full (the node and its subtree are left out).
strBone* CreateBone(strSkinMesh* model, const aiNode* node, strBone* parent);
// The conversion steps.
void ConvertMeshes(strSkinMesh* model, const aiScene* scene);
void ConvertAnimations(strSkinMesh* model, const aiScene* scene);
void LoadSockets(strSkinMesh* model);
// An importer matrix (16 floats, row by row, column-vector convention) in the
// engine's row-vector convention.
vm::Float4x4 TransposeImported(const float* rows);
// Copies a name into a record field of `size` characters; a longer name is
// cut to fit and logged with `what` (false).
bool CopySkinName(char* field, size_t size, const char* name, const char* what);

// ---- The model importer ------------------------------------------------------

// Imports a model file with the skinned-model post-processing steps through
// the one importer of the program. Null on failure (logged). The scene is
// valid until the next import.
const aiScene* ImportSkinModelFile(const char* fileName);

// ---- Animation descriptions ("scripts\animation_descriptions.txt") -----------

struct strAnimationDescription {
    char szModel[SKIN_NAME];
    char szAnimation[SKIN_NAME];
    float fSpeed;          // factor on the animation's ticks per second, 0 < speed <= 100
    uint8_t bReversed;
};

// Appends the entries of the script (engine start).
void LoadAnimationDescriptions();
// The shut-down forgets every description.
void ClearAnimationDescriptions();
int AnimationDescriptionCount();
// The first entry for the model's file name and the animation name (both A-Z
// case ignored), or null.
const strAnimationDescription* FindAnimationDescription(const strSkinMesh* model, const char* animation);
