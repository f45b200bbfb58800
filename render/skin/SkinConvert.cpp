// Converting the imported meshes of a skinned model: the diffuse texture
// names of the materials, and per mesh the skinned vertices with up to four
// bone weights and the index list.
#include "render/skin/SkinMeshGpu.h"
#include "render/skin/SkinModel.h"

#include "core/console/Console.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>

namespace {

void ConvertTextureNames(strSkinMesh* model, const aiScene* scene)
{
    for (uint32_t m = 0; m < scene->mNumMaterials; ++m) {
        for (uint32_t t = 0; t < MAX_MATERIAL_TEXTURES; ++t) {
            aiString path;
            if (aiGetMaterialTexture(scene->mMaterials[m], aiTextureType_DIFFUSE, t, &path) != AI_SUCCESS)
                break;
            if (model->dwNumTextures >= MAX_SKINMESH_TEXTURES) {
                LogStr2("MAX_SKINMESH_TEXTURES exceeded for ", model->szName);
                return;
            }
            CopySkinName(model->szTextures[model->dwNumTextures++], SKIN_NAME, path.C_Str(), "Texture");
        }
    }
}

// Puts one bone weight into the vertex's first free slot (a slot is free
// while its weight is 0). The fourth slot takes what the first three leave
// of 1, not the given weight.
void AddWeight(SkinVertex& vertex, uint32_t bone, float weight)
{
    for (int slot = 0; slot < 3; ++slot) {
        if (vertex.fWeights[slot] == 0.0f) {
            vertex.dwBones[slot] = bone;
            vertex.fWeights[slot] = weight;
            return;
        }
    }
    if (vertex.fWeights[3] == 0.0f) {
        vertex.dwBones[3] = bone;
        const float rest = 1.0f - (vertex.fWeights[0] + vertex.fWeights[1] + vertex.fWeights[2]);
        vertex.fWeights[3] = std::clamp(rest, 0.0f, 1.0f);
        return;
    }
    Console.Print("Too many weights per bone - exceeding 4!");
}

void ConvertBoneWeights(strSkinMesh* model, const aiMesh* mesh, strSkinMeshPart& part)
{
    const uint32_t indexCount = static_cast<uint32_t>(part.Indices.size());
    for (uint32_t b = 0; b < mesh->mNumBones; ++b) {
        const aiBone* source = mesh->mBones[b];
        strBone* bone = FindBone(model, source->mName.C_Str());
        if (!bone) {
            LogStr2("ERROR! Bone not found: ", source->mName.C_Str());
            continue;
        }
        // The mesh with the most indices gives the offset; on a tie the first stays.
        if (!bone->bHasOffset || indexCount > bone->dwOffsetSourceSize) {
            bone->mOffset = TransposeImported(&source->mOffsetMatrix.a1);
            bone->bHasOffset = 1;
            bone->dwOffsetSourceSize = indexCount;
        }
        for (uint32_t w = 0; w < source->mNumWeights; ++w) {
            const aiVertexWeight& weight = source->mWeights[w];
            if (weight.mVertexId >= part.Vertices.size()) {
                Console.Print("Error: weight vertex id is bigger than mNumVertices!");
                continue;
            }
            AddWeight(part.Vertices[weight.mVertexId], bone->dwIndex, weight.mWeight);
        }
    }
}

// A mesh without bones moves with the node it hangs under: the first bone
// whose mesh list holds it, else bone 0.
uint32_t OwnerBone(const strSkinMesh* model, uint32_t mesh)
{
    for (uint32_t i = 0; i < model->dwNumBones; ++i) {
        const strBone* bone = model->pBones[i];
        for (uint32_t m = 0; m < bone->dwNumMeshes; ++m)
            if (bone->dwMeshes[m] == mesh)
                return i;
    }
    return 0;
}

void ConvertVertices(const strSkinMesh* model, const aiMesh* mesh, strSkinMeshPart& part)
{
    const bool hasUv = mesh->HasTextureCoords(0);
    const bool hasNormals = mesh->HasNormals();
    const bool hasTangents = mesh->HasTangentsAndBitangents();
    if (!hasUv)
        LogStr3("ERROR - ", model->szName, " - no texture coords!");
    if (!hasNormals)
        LogStr3("ERROR - ", model->szName, " - no vertex normals!");
    part.Vertices.assign(mesh->mNumVertices, SkinVertex{});
    for (uint32_t i = 0; i < mesh->mNumVertices; ++i) {
        SkinVertex& v = part.Vertices[i];
        v.x = mesh->mVertices[i].x;
        v.y = mesh->mVertices[i].y;
        v.z = mesh->mVertices[i].z;
        if (hasNormals) {
            v.nx = mesh->mNormals[i].x;
            v.ny = mesh->mNormals[i].y;
            v.nz = mesh->mNormals[i].z;
        }
        if (hasTangents) {
            v.tx = mesh->mTangents[i].x;
            v.ty = mesh->mTangents[i].y;
            v.tz = mesh->mTangents[i].z;
            v.bx = mesh->mBitangents[i].x;
            v.by = mesh->mBitangents[i].y;
            v.bz = mesh->mBitangents[i].z;
        }
        if (hasUv) {
            v.u = mesh->mTextureCoords[0][i].x;
            v.v = mesh->mTextureCoords[0][i].y;
        }
    }
}

// Three indices per face. A point or line face (the importer sorts them into
// meshes of their own) has fewer: its last index is repeated, which makes a
// triangle that covers nothing instead of reading past the face.
void ConvertIndices(const aiMesh* mesh, strSkinMeshPart& part)
{
    part.Indices.assign(static_cast<size_t>(mesh->mNumFaces) * 3, 0);
    for (uint32_t f = 0; f < mesh->mNumFaces; ++f) {
        const aiFace& face = mesh->mFaces[f];
        for (uint32_t k = 0; k < 3 && face.mNumIndices > 0; ++k)
            part.Indices[f * 3 + k] = face.mIndices[std::min(k, face.mNumIndices - 1)];
    }
}

} // namespace

void ConvertMeshes(strSkinMesh* model, const aiScene* scene)
{
    if (!model || !scene)
        return;
    ConvertTextureNames(model, scene);

    uint32_t meshes = scene->mNumMeshes;
    if (meshes > MAX_SKINMESH_MESHES) {
        LogStr2("MAX_SKINMESH_MESHES exceeded for ", model->szName);
        meshes = MAX_SKINMESH_MESHES;
    }
    model->dwNumMeshes = meshes;
    for (uint32_t i = 0; i < meshes; ++i) {
        const aiMesh* mesh = scene->mMeshes[i];
        strSkinMeshPart& part = model->Meshes[i];
        part.dwMaterial = mesh->mMaterialIndex;
        if (mesh->mNumVertices == 0 || mesh->mNumFaces == 0) {
            Console.Print("Empty mesh!");
            continue;
        }
        ConvertVertices(model, mesh, part);
        ConvertIndices(mesh, part);
        if (mesh->mNumBones > 0) {
            ConvertBoneWeights(model, mesh, part);
        } else {
            const uint32_t bone = OwnerBone(model, i);
            for (SkinVertex& v : part.Vertices) {
                v.dwBones[0] = bone;
                v.fWeights[0] = 1.0f;
            }
        }
        CreateSkinMeshBuffers(model, i);
    }
}
