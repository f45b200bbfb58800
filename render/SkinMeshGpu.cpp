/*
 * Makes and uploads nothing, yet bone-buffer creation and palette upload return true for every
 * argument; release accepts a null instance.
 */
#include "render/SkinMeshGpu.h"

#include "render/SkinMesh.h"

void CreateSkinMeshBuffers(strSkinMesh*, uint32_t) {}

bool CreateBoneBuffer(ESkinMesh*)
{
    return true;
}

void CreateSkeletonBuffer(ESkinMesh*) {}

bool UploadBonePalette(ESkinMesh*, const vm::Float4x4*)
{
    return true;
}

void ReleaseSkinInstanceBuffers(ESkinMesh* instance)
{
    if (!instance)
        return;
    instance->m_pBoneBuffer = nullptr;
    instance->m_pSkeletonBuffer = nullptr;
}
