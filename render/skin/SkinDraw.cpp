// Drawing of skinned-mesh instances: the model's meshes with the instance's
// bone palette, and the debug skeleton.
#include "render/skin/SkinMesh.h"

#include "core/console/Console.h"
#include "platform/gpu/Context.h"
#include "render/effects/EffectMgr.h"
#include "render/skin/SkinMeshGpu.h"

#include <cstring>

namespace gpu = plat::gpu;

namespace {

// Draws one mesh of a skinned model from its GPU buffers and, for debugging, the bone hierarchy as
// lines. DrawSubset binds the bone palette, vertices and indices but no effect, input layout or
// topology, so the caller has to set those first. DrawSkeleton sets the line state, DrawBones
// walks down from bone 0, and DrawBoneLine sends one line at a time through a shared buffer. The
// line ends come from m_vBonePositions, which must be filled for the current pose beforehand.
constexpr uint32_t kSkinVertexStride = 88;
constexpr uint32_t kBoneConstantSlot = 3;

} // namespace

uint32_t ESkinMesh::DrawSubset(gpu::Context* context, uint32_t mesh)
{
    if (!m_pStr || !context || mesh >= m_pStr->dwNumMeshes)
        return 0;
    const strSkinMeshPart& part = m_pStr->Meshes[mesh];
    const uint32_t indices = static_cast<uint32_t>(part.Indices.size());
    // Meshes that ConvertMeshes skipped as empty have no indices and end here, counted as 0
    // triangles.
    if (indices == 0 || !part.pVertexBuffer || !part.pIndexBuffer)
        return 0;

    gpu::Buffer* bones = m_pBoneBuffer;
    context->SetConstantBuffers(gpu::Stage::Vertex, kBoneConstantSlot, 1, &bones);
    gpu::Buffer* vertices = part.pVertexBuffer;
    // The stride has to match SkinVertex: 14 floats from position to texture coordinates, four
    // bone indices and four weights make 22 values of 4 bytes, or 88.
    const uint32_t stride = kSkinVertexStride;
    const uint32_t offset = 0;
    context->SetVertexBuffers(0, 1, &vertices, &stride, &offset);
    context->SetIndexBuffer(part.pIndexBuffer, gpu::IndexFormat::Uint32, 0);
    context->DrawIndexed(indices, 0, 0);
    return indices / 3;
}

void ESkinMesh::DrawSkeleton(gpu::Context* context)
{
    if (!context)
        return;
    if (!m_pStr) {
        Console.Print("!m_pStr");
        return;
    }
    const strBone* root = m_pStr->dwNumBones ? m_pStr->pBones[0] : nullptr;
    if (!root) {
        Console.Print("!m_pStr->pBones[0]");
        return;
    }
    if (root->dwChildren == 0) {
        Console.Print("!m_pStr->pBones[0]->dwChildren");
        return;
    }
    context->SetTopology(gpu::Topology::LineList);
    EffectMgr.Apply(g_iLineEffect, context);
    context->SetInputLayout(g_pLineVertexLayout);
    // The lines show through the model, so the skeleton is drawn without depth.
    context->SetDepthStencilState(g_pDepthOff, 0);
    DrawBones(context, root);
    // Topology and depth state go back to what meshes use, but the line input layout stays bound,
    // so the next mesh draw needs its own set again.
    context->SetTopology(gpu::Topology::TriangleList);
    context->SetDepthStencilState(g_pDepthDefault, 0);
}

void ESkinMesh::DrawBones(gpu::Context* context, const strBone* bone)
{
    static const vm::Float4 kWeighting{1.0f, 1.0f, 1.0f, 1.0f};
    static const vm::Float4 kOther{0.25f, 0.05f, 0.15f, 1.0f};
    for (uint32_t i = 0; i < bone->dwChildren; ++i) {
        const strBone* child = bone->pChildren[i];
        if (!child)
            continue;
        // ConvertBoneWeights gives a bone its offset when a mesh lists it, so white joins two such
        // bones and the dark colour marks a link with at least one plain node.
        const bool weighting = bone->bHasOffset && child->bHasOffset;
        DrawBoneLine(context, m_vBonePositions[bone->dwIndex], m_vBonePositions[child->dwIndex],
                     weighting ? kWeighting : kOther);
        DrawBones(context, child);
    }
}

void ESkinMesh::DrawBoneLine(gpu::Context* context, const vm::Float3& from, const vm::Float3& to,
                             const vm::Float4& colour)
{
    if (!m_pSkeletonBuffer) {
        LogStr2("!m_pSkeletonBuffer dla ", m_szFileName);
        return;
    }
    // Each line overwrites the same buffer, so it has to be drawn before the next one is written.
    float* data = static_cast<float*>(context->MapDiscard(m_pSkeletonBuffer));
    if (!data)
        return;
    const float line[14] = {from.x, from.y, from.z, colour.x, colour.y, colour.z, colour.w,
                            to.x,   to.y,   to.z,   colour.x, colour.y, colour.z, colour.w};
    static_assert(sizeof(line) == SKIN_SKELETON_BUFFER_BYTES, "two line vertices");
    std::memcpy(data, line, sizeof(line));
    context->Unmap(m_pSkeletonBuffer);
    gpu::Buffer* buffer = m_pSkeletonBuffer;
    const uint32_t stride = SKIN_LINE_VERTEX_BYTES;
    const uint32_t offset = 0;
    context->SetVertexBuffers(0, 1, &buffer, &stride, &offset);
    context->Draw(2, 0);
}
