// The repeated-object manager's far billboards: two crossed quads per
// instance without an engine object, from one texture atlas, written into CPU
// copies and uploaded when an instance changed state; drawn in one call.
#include "world/ObjectMgr.h"

#include "core/base/Log.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "render/Renderer.h"
#include "render/device/D3DMain.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/Camera.h"

#include <algorithm>
#include <cstring>

namespace gpu = plat::gpu;

namespace {

// Turns the instances that need a billboard into vertices and indices, uploads them and draws
// them. RebuildVB has WriteBillboards refill the CPU arrays from the start, one WriteBillboard
// call per chosen instance, and then copies only the filled part to the GPU buffers. The two
// counters link the steps: they say where the next billboard goes, how much is uploaded and how
// many indices are drawn. CreateBuffers must have run before, and a kind's box must have been
// taken from an engine object for its billboards to have a size.
constexpr uint32_t VB_BYTES = OBJECTMGR_BILLBOARD_ROOM * OM_BILLBOARD_VERTICES * sizeof(strOMVertex);
constexpr uint32_t IB_BYTES = OBJECTMGR_BILLBOARD_ROOM * OM_BILLBOARD_INDICES * sizeof(uint32_t);
// 24,006 billboards of 8 vertices at 36 bytes make 6,913,728 bytes; 12 indices of 4 bytes each
// make 1,152,288.
static_assert(VB_BYTES == 6913728 && IB_BYTES == 1152288, "billboard buffer sizes");

// Farther than this, billboards grow towards three times their size at the
// far distance.
constexpr float FAR_SCALE_START = 600.0f;
// Caps on half the size, so a billboard is at most 60 units across, however much the distance
// enlarges it.
constexpr float MAX_HALF_WIDTH = 20.0f;
constexpr float MAX_HALF_HEIGHT = 30.0f;


} // namespace

// Failures are only logged; RebuildVB and RenderBillboards test the buffers before using them. The
// byte counts match the arrays allocated in the constructor, so the two memsets cover them
// exactly.
void ObjectMgr::CreateBuffers()
{
    // A second call makes the buffers anew rather than losing the first ones.
    ReleaseBuffers();
    if (Failed(D3DMain::CreateVertexBuffer(VB_BYTES, gpu::Usage::Default, &m_VB)))
        LogLine("ObjectMgr FAILED to create m_VB!");
    m_IB = g_pDevice ? g_pDevice->CreateBuffer({IB_BYTES, gpu::Usage::Default, gpu::BIND_INDEX_BUFFER}, nullptr)
                     : nullptr;
    if (!m_IB)
        LogLine("ObjectMgr FAILED to create m_VB!");
    std::memset(static_cast<void*>(m_pVertices.get()), 0, VB_BYTES);
    std::memset(m_pIndices.get(), 0, IB_BYTES);
}

void ObjectMgr::ReleaseBuffers()
{
    gpu::SafeRelease(m_VB);
    gpu::SafeRelease(m_IB);
}

// Appends one billboard at the current counters. The limit here protects the arrays' full room,
// while WriteBillboards stops earlier, at 23,999.
void ObjectMgr::WriteBillboard(const strObjectInstance* instance, int index)
{
    if (!instance || index < 0 || index >= MAX_OBJECTMGR_DEFS || m_dwNumBillboards >= OBJECTMGR_BILLBOARD_ROOM)
        return;
    float sx = instance->vScale.x;
    float sy = instance->vScale.y;
    const float farZ = GetFarZ();
    const float distance = vm::Distance(instance->vPosition, g_Camera.vPosition);
    // The test on the far distance also keeps the divisor above zero. With a far distance of 1600,
    // an instance 1100 away gets 500 * 2 / 1000 + 1 = 2, and one at 1600 gets 3.
    if (farZ > FAR_SCALE_START && distance > FAR_SCALE_START) {
        const float k = (distance - FAR_SCALE_START) * 2.0f / (farZ - FAR_SCALE_START) + 1.0f;
        sx *= k;
        sy *= k;
    }
    const vm::Float3& lo = m_BoxMin[index];
    const vm::Float3& hi = m_BoxMax[index];
    // Each half extent is capped before the larger is taken, and that one value serves both
    // directions, so the quads are square. A box 10 wide and 16 high at scale 1 gives max(5, 8) =
    // 8, a quad of 16 by 16.
    const float h = std::max(std::min((hi.x - lo.x) * sx * 0.5f, MAX_HALF_WIDTH),
                             std::min((hi.y - lo.y) * sy * 0.5f, MAX_HALF_HEIGHT));
    const vm::Float3 c = Add(instance->vPosition, Scale(Add(lo, hi), 0.5f));
    const vm::Float3 f = Scale(instance->vForward, h);
    const vm::Float3 s = Scale(instance->vSide, h);
    const vm::Float3 u = Scale(instance->vUp, h);
    const vm::Float4& r = m_AtlasRect[index];   // uLeft, vTop, uRight, vBottom
    const vm::Float4 white{1.0f, 1.0f, 1.0f, 1.0f};

    // Index values are absolute, so each billboard adds its own base: the third one starts at
    // vertex 16.
    const uint32_t b = m_dwNumBillboards * OM_BILLBOARD_VERTICES;
    strOMVertex* v = &m_pVertices[b];
    // One quad spans forward and up, the other side and up, and both pass through the same centre.
    // Corners run top left, top right, bottom right, bottom left in the atlas rectangle.
    const vm::Float3 axes[2] = {f, s};
    for (int q = 0; q < 2; ++q) {
        const vm::Float3& a = axes[q];
        v[q * 4 + 0] = {Add(Sub(c, a), u), white, r.x, r.y};
        v[q * 4 + 1] = {Add(Add(c, a), u), white, r.z, r.y};
        v[q * 4 + 2] = {Sub(Add(c, a), u), white, r.z, r.w};
        v[q * 4 + 3] = {Sub(Sub(c, a), u), white, r.x, r.w};
    }
    // Two triangles per quad, the second quad using vertices 4 to 7. With a base of 16 the first
    // triangle is 16, 18, 19.
    const uint32_t order[OM_BILLBOARD_INDICES] = {0, 2, 3, 0, 1, 2, 4, 6, 7, 4, 5, 6};
    for (uint32_t i = 0; i < OM_BILLBOARD_INDICES; ++i)
        m_pIndices[m_dwNumIndices + i] = b + order[i];
    m_dwNumIndices += OM_BILLBOARD_INDICES;
    ++m_dwNumBillboards;
}

void ObjectMgr::WriteBillboards()
{
    m_dwNumBillboards = 0;
    m_dwNumIndices = 0;
    const vm::Float3 camera = g_Camera.vPosition;
    const float farZ = GetFarZ();
    for (int d = 0; d < m_iNumDefs; ++d) {
        const ObjectDef& def = m_Defs[d];
        if (!def.bBillboard)
            continue;
        for (uint32_t i = 0; i < def.dwCount; ++i) {
            const strObjectInstance& inst = def.pInstances[i];
            // A shown object draws itself, so a billboard would double it. An object in a hidden
            // sector still gets one.
            if (inst.hObject && !inst.hObject->bSectorHidden)
                continue;
            // Distance and size are those at the time of writing; they stay in the buffers until
            // the next rebuild.
            if (vm::Distance(inst.vPosition, camera) > farZ)
                continue;
            // The break leaves only this kind's loop. Later kinds meet the same check, so the
            // count stays at the limit.
            if (m_dwNumBillboards >= MAX_OBJECTMGR_TREES) {
                LogLine("MAX_OBJECTMGR_TREES EXCEEDED!");
                break;
            }
            WriteBillboard(&inst, d);
        }
    }
}

// Without a vertex buffer the request flag stays set and nothing is written.
void ObjectMgr::RebuildVB(gpu::Context* context)
{
    if (!m_VB)
        return;
    if (g_Settings.Debug)
        LogUnsigned("ObjectMgr RebuildVB ", Engine.m_FrameNumber);
    WriteBillboards();
    m_bRebuildVB = 0;
    // Only the written billboards go up; the draw reads no further.
    if (context && m_dwNumBillboards > 0) {
        // The box is a byte range from the buffer's start: 100 billboards upload 28,800 bytes of
        // vertices and 4,800 of indices.
        const gpu::Box vertices{0, 0, 0, m_dwNumBillboards * OM_BILLBOARD_VERTICES * uint32_t{sizeof(strOMVertex)}, 1,
                                1};
        context->UpdateSubresource(m_VB, &vertices, m_pVertices.get());
        if (m_IB) {
            const gpu::Box indices{0, 0, 0, m_dwNumIndices * uint32_t{sizeof(uint32_t)}, 1, 1};
            context->UpdateSubresource(m_IB, &indices, m_pIndices.get());
        }
    }
    if (g_Settings.Debug)
        LogLine("ObjectMgr RebuildVB exit.");
}

void ObjectMgr::RenderBillboards(gpu::Context* context)
{
    if (!context || !m_VB || !m_IB || m_dwNumBillboards == 0)
        return;
    context->SetTopology(gpu::Topology::TriangleList);
    context->SetInputLayout(g_pSpriteVertexLayout);
    EffectMgr.Apply(g_iOMEffect, context);
    context->SetDepthStencilState(g_pDepthDefault, 1);
    context->SetBlendState(g_pBlendOpaque);
    // When the slot yields no texture the atlas binding is skipped, but the draw still goes ahead.
    if (strTexture* atlas = Renderer.TextureOfSlot(m_AtlasTexture))
        Renderer.BindMaterial(atlas, context, true, false);
    gpu::Sampler* samplers[2] = {g_pLinearSampler, g_pAnisotropicSampler};
    context->SetSamplers(gpu::Stage::Pixel, 0, 2, samplers);
    context->SetConstantBuffers(gpu::Stage::Pixel, 1, 1, &g_pCBSceneParams);
    context->SetConstantBuffers(gpu::Stage::Vertex, 0, 1, &g_pCBMatrices);
    // The quads are flat and can be seen from either side, so culling has to be off.
    context->SetRasterizerState(g_pRasterizerCullNone);
    context->SetConstantBuffers(gpu::Stage::Vertex, 3, 1, &g_pCBMovementParams);
    const uint32_t stride = sizeof(strOMVertex);
    const uint32_t offset = 0;
    context->SetVertexBuffers(0, 1, &m_VB, &stride, &offset);
    context->SetIndexBuffer(m_IB, gpu::IndexFormat::Uint32, 0);
    // The count comes from the last write; whatever lies behind it in the buffer is left over and
    // not drawn.
    context->DrawIndexed(m_dwNumIndices, 0, 0);
}
