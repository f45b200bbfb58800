// Skinned-mesh instances: loading, releasing and starting animations.
#include "render/skin/SkinMesh.h"

#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "core/objects/Object.h"
#include "render/Renderer.h"
#include "render/skin/SkinMeshGpu.h"

#include <cstdio>

ESkinMesh::ESkinMesh() = default;
ESkinMesh::~ESkinMesh() = default;

void ESkinMesh::Load(const char* fileName)
{
    if (!fileName)
        return;
    m_fRadius = 1.0f;
    std::snprintf(m_szFileName, sizeof(m_szFileName), "%s", fileName);

    const aiScene* scene = ImportSkinModelFile(fileName);
    if (!scene)
        return;
    CreateFromScene(scene);
    if (!m_pStr)
        return;
    if (!CreateBoneBuffer(this))
        LogStr2("FAILED to create skinmesh matrices buffer for ", m_hObject ? m_hObject->szFileName : m_szFileName);
    CreateSkeletonBuffer(this);
    m_bValid = 1;
}

void ESkinMesh::CreateFromScene(const aiScene* scene)
{
    m_pStr = GetSkinModel(scene, m_szFileName);
    if (!m_pStr)
        return;
    // Each mesh with faces is drawn with the texture its material names: the
    // instance joins that texture's user list under the mesh's number.
    for (uint32_t i = 0; i < m_pStr->dwNumMeshes; ++i) {
        const strSkinMeshPart& part = m_pStr->Meshes[i];
        if (part.Vertices.empty() || part.Indices.empty())
            continue;
        Renderer.LoadSkinMeshTexture(m_pStr->MeshTextureName(i), this, static_cast<int32_t>(i));
    }
}

void ESkinMesh::Release()
{
    Renderer.RemoveSkinMeshFromTextures(this);
    m_bValid = 0;
    m_hObject = nullptr;
    ReleaseSkinInstanceBuffers(this);
}

const strSkinAnimation* ESkinMesh::FindAnimation(const char* name) const
{
    if (!m_pStr || !name)
        return nullptr;
    // An animation that failed to convert has no frames and cannot be found.
    for (const strSkinAnimation& animation : m_pStr->Animations)
        if (!animation.Frames.empty() && StrCmpNoCase(animation.szName, name) == 0)
            return &animation;
    return nullptr;
}

void ESkinMesh::SetAnimation(const char* name, bool loop, float speed)
{
    // An instance whose model failed to load has nothing to play.
    if (!name || !m_pStr)
        return;
    const strSkinAnimation* animation = FindAnimation(name);
    if (!animation) {
        LogStr4("No animation ", name, " for ", m_szFileName);
        return;
    }
    m_fTime = animation->bReversed ? animation->fLength : 0.0f;
    m_pAnimation = animation;
    m_fSpeed = speed;
    m_bLoop = loop ? 1 : 0;
    m_bHold = 0;
}

bool ESkinMesh::HasAnimation(const char* name) const
{
    return FindAnimation(name) != nullptr;
}

bool ESkinMesh::IsAnimationFinished() const
{
    if (m_bLoop || m_bHold || !m_pStr || m_pStr->Animations.empty())
        return false;
    if (!m_pAnimation)
        return true;
    if (m_pAnimation->bReversed)
        return m_fTime <= 0.01f;
    return m_fTime >= m_pAnimation->fLength - 0.01f;
}
