// Tyre tracks: the quad table, its per-frame rebuild into the two vertex
// buffers and their draw.
#include "environment/Slady.h"

#include "core/console/Console.h"
#include "environment/CableEffect.h"
#include "environment/WorldSprites.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"

#include <algorithm>

namespace gpu = plat::gpu;

namespace {

// What is left of a quad's life, 1 for a quad added in this frame.
float RemainingLife(const strSladyQuad& quad)
{
    return quad.fAge > 0.0f ? (SLADY_LIFE - quad.fAge) / SLADY_LIFE : 1.0f;
}

// The vertex alpha: the integer part of fade x strength x 255 as the alpha
// byte over white. The byte is held in 0..255, so a strength above 1 cannot
// wrap into a faint track.
float VertexAlpha(float fade, float strength)
{
    const float scaled = std::clamp(fade * strength * 255.0f, 0.0f, 255.0f);
    return static_cast<float>(static_cast<int32_t>(scaled)) / 255.0f;
}

// Triangles (A, B, C) and (A, C, D); u 0 on the A-D side, 1 on the B-C side.
void WriteQuadVertices(const strSladyQuad& q, float alpha, strSladyVertex* out)
{
    const auto vertex = [alpha](const vm::Float3& p, float u, float v) {
        return strSladyVertex{p.x, p.y, p.z, 1.0f, 1.0f, 1.0f, alpha, u, v};
    };
    const strSladyVertex a = vertex(q.vA, 0.0f, q.fVStart);
    const strSladyVertex b = vertex(q.vB, 1.0f, q.fVStart);
    const strSladyVertex c = vertex(q.vC, 1.0f, q.fVEnd);
    const strSladyVertex d = vertex(q.vD, 0.0f, q.fVEnd);
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = a;
    out[4] = c;
    out[5] = d;
}

gpu::Buffer* CreateTrackBuffer()
{
    if (!g_pDevice)
        return nullptr;
    return g_pDevice->CreateBuffer({SLADY_VB_BYTES, gpu::Usage::Dynamic, gpu::BIND_VERTEX_BUFFER}, nullptr);
}

void DrawBuffer(gpu::Context* context, const char* texture, gpu::Buffer* buffer, uint32_t triangles)
{
    if (!buffer || triangles == 0)
        return;
    Renderer.SetTexture(context, Renderer.GetTexture(texture, false), 0);
    const uint32_t stride = SLADY_VERTEX_BYTES, offset = 0;
    context->SetVertexBuffers(0, 1, &buffer, &stride, &offset);
    context->Draw(triangles * 3, 0);
}

} // namespace

void CSlady::CreateBuffers()
{
    ReleaseBuffers();
    m_pVB = CreateTrackBuffer();
    m_pVBMaly = CreateTrackBuffer();
    m_pModeCB = CreateCableModeBuffer(CABLE_MODE_TRACKS);
}

void CSlady::ReleaseBuffers()
{
    gpu::SafeRelease(m_pVB);
    gpu::SafeRelease(m_pVBMaly);
    gpu::SafeRelease(m_pModeCB);
    // The counts belong to the released buffers: a new buffer that is never
    // filled is not drawn with the old world's counts.
    m_dwTriangles = 0;
    m_dwTrianglesMaly = 0;
}

void CSlady::AddTrack(const vm::Float3& cornerD, const vm::Float3& cornerC, uint8_t bMaly, const vm::Float3& cornerA,
                      const vm::Float3& cornerB, float vStart, float vEnd, float strength)
{
    int32_t slot = -1;
    for (int32_t i = 0; i < MAX_SLADY_QUADS; ++i)
        if (!m_Quads[i].bUsed) {
            slot = i;
            break;
        }
    if (slot < 0) {
        float least = 1.0f;
        for (int32_t i = 0; i < MAX_SLADY_QUADS; ++i) {
            const float life = RemainingLife(m_Quads[i]);
            if (life < least) {
                least = life;
                slot = i;
            }
        }
        if (slot < 0)
            return;   // every quad was added in this frame
    }
    strSladyQuad& q = m_Quads[slot];
    q.bUsed = 1;
    q.bMaly = bMaly;
    q.fAge = 0.0f;
    q.vA = cornerA;
    q.vB = cornerB;
    q.vC = cornerC;
    q.vD = cornerD;
    q.fVStart = vStart;
    q.fVEnd = vEnd;
    q.fStrength = strength;
}

void CSlady::WriteQuads(strSladyVertex* tractor, strSladyVertex* small)
{
    for (strSladyQuad& q : m_Quads) {
        if (!q.bUsed)
            continue;
        q.fAge += m_fFrameTime;
        const float fade = q.fAge <= SLADY_FADE_IN ? q.fAge * 2.0f : (SLADY_LIFE - (q.fAge - SLADY_FADE_IN)) / SLADY_LIFE;
        if (q.fAge > SLADY_LIFE + SLADY_FADE_IN) {
            q.bUsed = 0;
            continue;
        }
        // 2,048 quads of six vertices always fit the 2,049 quads of a buffer.
        uint32_t& triangles = q.bMaly ? m_dwTrianglesMaly : m_dwTriangles;
        strSladyVertex* out = (q.bMaly ? small : tractor) + triangles / 2 * SLADY_QUAD_VERTICES;
        WriteQuadVertices(q, VertexAlpha(fade, q.fStrength), out);
        triangles += 2;
    }
}

void CSlady::FillBuffers()
{
    if (!m_pVB) {
        Console.Print("CSlady: m_pVB==NULL!");
        return;
    }
    if (!m_pVBMaly) {
        Console.Print("CSlady: m_pVBMaly==NULL!");
        return;
    }
    m_dwTriangles = 0;
    m_dwTrianglesMaly = 0;
    gpu::Context* context = pImmediateContext;
    void* tractor = context ? context->MapDiscard(m_pVB) : nullptr;
    if (!tractor) {
        Console.Print("CSlady FAILED to lock m_pVB");
        return;
    }
    void* small = context->MapDiscard(m_pVBMaly);
    if (!small)
        Console.Print("CSlady FAILED to lock m_pVBMaly");
    else
        WriteQuads(static_cast<strSladyVertex*>(tractor), static_cast<strSladyVertex*>(small));
    context->Unmap(m_pVB);
    if (small)
        context->Unmap(m_pVBMaly);
}

void CSlady::Render(gpu::Context* context)
{
    if (!context || !m_pVB || (m_dwTriangles == 0 && m_dwTrianglesMaly == 0))
        return;
    BeginWorldSprites(context, g_iCableEffect);
    // The "Cable" effect in its track mode: the vertex colour tints, its
    // alpha fades.
    BindCableMode(context, m_pModeCB);
    DrawBuffer(context, SLADY_TEXTURE_TRACTOR, m_pVB, m_dwTriangles);
    DrawBuffer(context, SLADY_TEXTURE_SMALL, m_pVBMaly, m_dwTrianglesMaly);
    EndWorldSprites(context);
}
