/*
 * Makes, fills and releases the GPU buffers that skinned meshes are drawn from. A mesh's vertex
 * and index buffers belong to the shared model and get their content at creation, while an
 * instance's bone and skeleton buffers are made empty and written later, the bone palette through
 * UploadBonePalette. The creating functions release the old handle before storing a new one, so
 * they can run again for the same model or instance.
 */
#include "render/skin/SkinMeshGpu.h"

#include "render/device/DeviceGlobals.h"
#include "render/skin/SkinMesh.h"

#include <cstring>

namespace {

// A default-usage buffer of the array's bytes, created empty and filled with
// one update of its whole content; null when it cannot be made.
plat::gpu::Buffer* CreateFilledBuffer(const void* data, size_t bytes, uint32_t bindFlags)
{
    // The description holds a 32-bit byte count, so a larger array is refused here rather than cut
    // by the cast below.
    if (!g_pDevice || !data || bytes == 0 || bytes > UINT32_MAX)
        return nullptr;
    plat::gpu::BufferDesc desc;
    desc.byteWidth = static_cast<uint32_t>(bytes);
    desc.usage = plat::gpu::Usage::Default;
    desc.bindFlags = bindFlags;
    plat::gpu::Buffer* buffer = g_pDevice->CreateBuffer(desc, nullptr);
    if (buffer && pImmediateContext)
        pImmediateContext->UpdateSubresource(buffer, data);
    return buffer;
}

// Uses g_pDevice unchecked: callers test it first.
plat::gpu::Buffer* CreateDynamicBuffer(uint32_t bytes, uint32_t bindFlags)
{
    plat::gpu::BufferDesc desc;
    desc.byteWidth = bytes;
    desc.usage = plat::gpu::Usage::Dynamic;
    desc.bindFlags = bindFlags;
    return g_pDevice->CreateBuffer(desc, nullptr);
}

} // namespace

void CreateSkinMeshBuffers(strSkinMesh* model, uint32_t mesh)
{
    if (!g_pDevice || !model || mesh >= MAX_SKINMESH_MESHES)
        return;
    strSkinMeshPart& part = model->Meshes[mesh];
    if (part.Vertices.empty() || part.Indices.empty())
        return;
    plat::gpu::Release(part.pVertexBuffer);
    plat::gpu::Release(part.pIndexBuffer);
    part.pVertexBuffer = CreateFilledBuffer(part.Vertices.data(), part.Vertices.size() * sizeof(SkinVertex),
                                            plat::gpu::BIND_VERTEX_BUFFER);
    part.pIndexBuffer = CreateFilledBuffer(part.Indices.data(), part.Indices.size() * sizeof(uint32_t),
                                           plat::gpu::BIND_INDEX_BUFFER);
}

// Having no device counts as success, so ESkinMesh::Load logs a failure only when a device refused
// the buffer.
bool CreateBoneBuffer(ESkinMesh* instance)
{
    if (!instance || !g_pDevice)
        return true;
    plat::gpu::Release(instance->m_pBoneBuffer);
    instance->m_pBoneBuffer = CreateDynamicBuffer(SKIN_BONE_BUFFER_BYTES, plat::gpu::BIND_CONSTANT_BUFFER);
    return instance->m_pBoneBuffer != nullptr;
}

void CreateSkeletonBuffer(ESkinMesh* instance)
{
    if (!instance || !g_pDevice)
        return;
    plat::gpu::Release(instance->m_pSkeletonBuffer);
    instance->m_pSkeletonBuffer = CreateDynamicBuffer(SKIN_SKELETON_BUFFER_BYTES, plat::gpu::BIND_VERTEX_BUFFER);
}

bool UploadBonePalette(ESkinMesh* instance, const vm::Float4x4* block)
{
    if (!instance || !block || !g_pDevice || !pImmediateContext || !instance->m_pBoneBuffer)
        return true;
    void* data = pImmediateContext->MapDiscard(instance->m_pBoneBuffer);
    if (!data)
        return false;
    // Copies 128 x 64 = 8,192 bytes whatever the model's bone count, so `block` must hold
    // MAX_BONES matrices.
    std::memcpy(data, block, SKIN_BONE_BUFFER_BYTES);
    pImmediateContext->Unmap(instance->m_pBoneBuffer);
    return true;
}

void ReleaseSkinInstanceBuffers(ESkinMesh* instance)
{
    if (!instance)
        return;
    plat::gpu::Release(instance->m_pBoneBuffer);
    plat::gpu::Release(instance->m_pSkeletonBuffer);
    // A handle left set would be released a second time by the next CreateBoneBuffer.
    instance->m_pBoneBuffer = nullptr;
    instance->m_pSkeletonBuffer = nullptr;
}
