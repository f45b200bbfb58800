// The list of converted skinned models and their bone trees.
#include "render/skin/SkinModel.h"

#include "platform/gpu/Device.h"
#include "render/skin/SkinMeshGpu.h"

#include "core/base/TextCase.h"
#include "core/console/Console.h"

#include <assimp/scene.h>

#include <cstdio>
#include <cstring>

namespace {

// TransposeImported reads a matrix as 16 consecutive floats starting at a1; padding or
// double-precision elements would break that.
static_assert(sizeof(aiMatrix4x4) == 16 * sizeof(float), "the importer's matrices hold 16 floats");

strSkinMesh* s_pModels = nullptr;   // newest first; never released (their buffers are)

} // namespace

strBone::strBone()
    : szName{}, mOffset(vm::IDENTITY_4X4), mLocal(vm::IDENTITY_4X4), mFinal(vm::IDENTITY_4X4),
      mBindLocal(vm::IDENTITY_4X4), bHasOffset(0), dwOffsetSourceSize(0), pParent(nullptr), pChildren{},
      dwChildren(0), dwMeshes{}, dwNumMeshes(0), dwIndex(0)
{
}

// Reads mLocal of the bone and of its ancestors, never a parent's mFinal, so those locals must be
// set first; CreateBone does so by finishing a parent's matrices before its children. With row
// vectors the child stands on the left: an unrotated, unscaled bone at x = 2 under a parent at x =
// 5 ends at x = 7.
void strBone::ComputeBindPose()
{
    vm::Matrix pose = vm::LoadFloat4x4(mLocal);
    for (const strBone* ancestor = pParent; ancestor; ancestor = ancestor->pParent)
        pose = vm::MatrixMultiply(pose, vm::LoadFloat4x4(ancestor->mLocal));
    vm::StoreFloat4x4(mFinal, pose);
}

strSkinMesh::strSkinMesh()
    : szName{}, szTextures{}, dwNumTextures(0), dwNumMeshes(0), pPrev(nullptr), pNext(nullptr), pRootBone(nullptr),
      pBones{}, dwNumBones(0), dwNumSockets(0), mGlobalInverse(vm::IDENTITY_4X4)
{
}

// Deletes through the flat table rather than the tree, so each bone goes once; unused slots are
// null.
strSkinMesh::~strSkinMesh()
{
    for (strBone* bone : pBones)
        delete bone;
}

// The material index is checked as well, since it comes from the scene: with 4 texture names, a
// mesh of material 5 gets null.
const char* strSkinMesh::MeshTextureName(uint32_t mesh) const
{
    if (mesh >= dwNumMeshes || Meshes[mesh].dwMaterial >= dwNumTextures)
        return nullptr;
    return szTextures[Meshes[mesh].dwMaterial];
}

// The importer keeps a translation in the fourth column, at rows[3], rows[7] and rows[11]; here it
// lands in the fourth row, as out.m[3][0] = rows[3].
vm::Float4x4 TransposeImported(const float* rows)
{
    vm::Float4x4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = rows[c * 4 + r];
    return out;
}

bool CopySkinName(char* field, size_t size, const char* name, const char* what)
{
    if (!name)
        name = "";
    // The count stops at `size`, which marks a name that doesn't fit: for a 256-byte field, 255
    // characters are kept whole, while 256 or more give 256 and are cut to 255 plus the
    // terminator.
    const size_t length = strnlen(name, size);
    const size_t kept = length < size ? length : size - 1;
    std::memcpy(field, name, kept);
    field[kept] = 0;
    if (length < size)
        return true;
    LogStr3(what, " name too long, cut: ", field);
    return false;
}

strSkinMesh* FindSkinModel(const char* fileName)
{
    if (!fileName)
        return nullptr;
    char name[SKIN_NAME];
    std::snprintf(name, sizeof(name), "%s", fileName);   // models keep their names cut to the field
    for (strSkinMesh* model = s_pModels; model; model = model->pNext)
        if (StrCmpNoCase(model->szName, name) == 0)
            return model;
    return nullptr;
}

// Of several bones with the same name, the one with the lowest index is returned.
strBone* FindBone(const strSkinMesh* model, const char* name)
{
    if (!model || !name)
        return nullptr;
    char wanted[SKIN_NAME];
    std::snprintf(wanted, sizeof(wanted), "%s", name);   // bones keep their names cut to the field
    for (uint32_t i = 0; i < model->dwNumBones; ++i)
        if (model->pBones[i] && StrCmpNoCase(model->pBones[i]->szName, wanted) == 0)
            return model->pBones[i];
    return nullptr;
}

// Numbers bones in depth-first order, parent before child: a root with children A and B, where A
// has a child C, gives root 0, A 1, C 2, B 3. A parent's index is therefore lower than those of
// its descendants.
strBone* CreateBone(strSkinMesh* model, const aiNode* node, strBone* parent)
{
    if (!model || !node)
        return nullptr;
    if (model->dwNumBones >= MAX_BONES) {
        Console.Print("MAX_BONES EXCEEDED!");
        return nullptr;
    }
    strBone* bone = new strBone();
    bone->dwIndex = model->dwNumBones;
    model->pBones[model->dwNumBones++] = bone;
    CopySkinName(bone->szName, sizeof(bone->szName), node->mName.C_Str(), "Bone");
    bone->pParent = parent;
    bone->mLocal = TransposeImported(&node->mTransformation.a1);
    bone->mBindLocal = bone->mLocal;
    bone->ComputeBindPose();

    uint32_t meshes = node->mNumMeshes;
    if (meshes > MAX_BONE_MESHES) {
        LogStr2("MAX_BONE_MESHES exceeded for ", bone->szName);
        meshes = MAX_BONE_MESHES;
    }
    for (uint32_t i = 0; i < meshes; ++i)
        bone->dwMeshes[i] = node->mMeshes[i];
    bone->dwNumMeshes = meshes;

    // A full model stops every further child, so the children table (as
    // large as the bone table) never overflows.
    for (uint32_t i = 0; i < node->mNumChildren; ++i) {
        // A null child is skipped without using a slot, so the first dwChildren entries are all
        // valid.
        strBone* child = CreateBone(model, node->mChildren[i], bone);
        if (child)
            bone->pChildren[bone->dwChildren++] = child;
    }
    return bone;
}

// The vertex and index arrays stay in memory, which is what lets GetSkinModel refill new buffers
// later without converting again.
void ReleaseSkinModelBuffers()
{
    for (strSkinMesh* model = s_pModels; model; model = model->pNext)
        for (uint32_t i = 0; i < model->dwNumMeshes; ++i) {
            plat::gpu::SafeRelease(model->Meshes[i].pVertexBuffer);
            plat::gpu::SafeRelease(model->Meshes[i].pIndexBuffer);
        }
}

strSkinMesh* GetSkinModel(const aiScene* scene, const char* fileName)
{
    if (!fileName)
        return nullptr;
    // A known file ignores the new scene. If either buffer of a mesh is missing, both are remade;
    // meshes without vertices or indices are passed over by CreateSkinMeshBuffers.
    if (strSkinMesh* model = FindSkinModel(fileName)) {
        for (uint32_t i = 0; i < model->dwNumMeshes; ++i)
            if (!model->Meshes[i].pVertexBuffer || !model->Meshes[i].pIndexBuffer)
                CreateSkinMeshBuffers(model, i);
        return model;
    }
    if (!scene || scene->mNumMeshes == 0 || !scene->mRootNode) {
        LogStr3("ERROR: ", fileName, " -  has NO meshes!");
        return nullptr;
    }
    strSkinMesh* model = new strSkinMesh();
    // The model joins the list before it is converted, so later loads of the file find it and
    // don't convert it again, whatever the steps below produced.
    model->pNext = s_pModels;
    if (s_pModels)
        s_pModels->pPrev = model;
    s_pModels = model;
    CopySkinName(model->szName, sizeof(model->szName), fileName, "Model");

    // The root bone carries this same transform in its mLocal, so every pose built up to the root
    // includes it; the inverse is what cancels it.
    const vm::Matrix root = vm::LoadFloat4x4(TransposeImported(&scene->mRootNode->mTransformation.a1));
    vm::StoreFloat4x4(model->mGlobalInverse, vm::MatrixInverse(root));
    model->pRootBone = CreateBone(model, scene->mRootNode, nullptr);

    ConvertMeshes(model, scene);
    ConvertAnimations(model, scene);
    LoadSockets(model);
    return model;
}
