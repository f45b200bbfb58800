// A skinned-mesh instance: what one skinned object keeps of its own while it
// shares the converted model of its file (strSkinMesh) with every other
// instance of that file: the current animation and its clock, the bone
// matrices of its last pose, and its GPU buffers.
//
// The object table makes one instance per skinned object (through the mesh
// manager, which tests may replace with a test class derived from this
// one), sets its owner and loads it. Once a frame the engine's object update
// calls Update, which advances the clock, poses the model's bones under the
// owner's world matrix and hands the bone palette to the GPU.
//
// All instances of a model pose through the model's shared bones, one after
// another, on the main thread.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "render/skin/SkinModel.h"

#include <cstdint>

namespace plat::gpu { class Context; }

struct strOrientation;

class ESkinMesh {
public:
    ESkinMesh();
    virtual ~ESkinMesh();
    ESkinMesh(const ESkinMesh&) = delete;
    ESkinMesh& operator=(const ESkinMesh&) = delete;

    // Imports the model file (every load imports; the conversion is shared)
    // and prepares the instance; m_bValid is set when it is ready. Nothing
    // happens for a null name. The owner (m_hObject) is set before.
    virtual void Load(const char* fileName);
    // Leaves the texture lists and releases the buffers; the model stays.
    virtual void Release();
    // The shared model of the imported scene (converted on first use).
    void CreateFromScene(const aiScene* scene);

    // Starts a named animation (A-Z case ignored) from its start (from its
    // end when reversed). An unknown name is logged and changes nothing;
    // without a model nothing happens.
    void SetAnimation(const char* name, bool loop, float speed);
    bool HasAnimation(const char* name) const;
    // False while looping or held, and without a model or animations; true
    // without a current animation or once the clock reached the end.
    bool IsAnimationFinished() const;

    // Once a frame: advances the clock by the engine's frame time, poses the
    // bones under the owner's world matrix (identity without an owner) and
    // uploads the palette.
    void Update();
    // The pose of a bone and, recursively, of its children.
    void UpdateBoneHierarchy(strBone* bone, const vm::Matrix& parent);

    // Draws mesh `mesh` of the model with the instance's bone palette (vertex
    // constant slot 3); returns its face count, 0 when nothing was drawn.
    uint32_t DrawSubset(plat::gpu::Context* context, uint32_t mesh);
    // Debug drawing of the skeleton as lines between bones and their children.
    void DrawSkeleton(plat::gpu::Context* context);
    void DrawBones(plat::gpu::Context* context, const strBone* bone);
    void DrawBoneLine(plat::gpu::Context* context, const vm::Float3& from, const vm::Float3& to,
                      const vm::Float4& colour);

    // The world position and orientation of a socket of the model as the
    // last update posed it; each output is optional.
    bool GetSocket(const char* name, vm::Float3* position, strOrientation* orientation) const;

    // The clock and the model first: the game asks every instance each frame
    // whether its animation finished, and these share the first cache line.
    uint8_t m_bValid = 0;                          // loaded
    uint8_t m_bLoop = 0;
    uint8_t m_bHold = 0;                           // the clock stands still
    float m_fTime = 0.0f;                          // seconds
    float m_fSpeed = 1.0f;
    const strSkinAnimation* m_pAnimation = nullptr;
    strSkinMesh* m_pStr = nullptr;                 // the shared model
    HOBJECT m_hObject = nullptr;                   // the owning object
    float m_fRadius = 1.0f;                        // bounding radius the object takes
    plat::gpu::Buffer* m_pBoneBuffer = nullptr;        // 8,192-byte bone constant buffer
    plat::gpu::Buffer* m_pSkeletonBuffer = nullptr;    // two line vertices, skeleton drawing
    vm::Float4x4 m_mSkinning[MAX_BONES] = {};      // bone palette of the last update, transposed as uploaded
    vm::Float4x4 m_mBoneWorld[MAX_BONES] = {};     // each bone's world transform of the last update
    vm::Float3 m_vBonePositions[MAX_BONES] = {};   // their translations
    char m_szFileName[SKIN_NAME] = {};

private:
    const strSkinAnimation* FindAnimation(const char* name) const;
    void AdvanceClock();
};
