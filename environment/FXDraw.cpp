// Effect drawing: once a frame the visible sprites and blood drops are sorted
// into one bucket per texture slot and their quads written into the bucket's
// vertex copy, which is uploaded with one write-discard; the world-effects
// pass then draws the buckets in two sweeps, normal-blended sprites first and
// additive ones second, one draw call per texture. Also the spark buffer
// (filled, not drawn) and the named distortion-normal records (not drawn).
#include "environment/FX.h"

#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/Camera.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace gpu = plat::gpu;

namespace {

constexpr uint32_t SPRITE_VB_VERTICES = FX_SPRITE_VB_BYTES / FX_SPRITE_VERTEX_BYTES;
constexpr uint32_t SPARK_VERTICES = FX_SPARKS_VB_BYTES / FX_SPRITE_VERTEX_BYTES;
// Light sprites farther than this grow with the square root of the distance.
constexpr float LIGHT_SPRITE_NEAR = 6.0f;
constexpr float SPRITE_SIZE_FACTOR = 0.5f;
// An animated sprite's texture is a sheet of 8 x 8 frames, row by row.
constexpr uint32_t SHEET_COLUMNS_SHIFT = 3;
constexpr uint32_t SHEET_COLUMN_MASK = 7;
constexpr uint32_t SHEET_LAST_FRAME = 63;
constexpr float SHEET_CELL = 0.125f;

void PrintNumbered(const char* text, uint32_t number)
{
    char line[128];
    std::snprintf(line, sizeof(line), "%s%u", text, number);
    Console.Print(line);
}

gpu::Buffer* CreateDynamicVB(uint32_t bytes)
{
    if (!g_pDevice)
        return nullptr;
    return g_pDevice->CreateBuffer({bytes, gpu::Usage::Dynamic, gpu::BIND_VERTEX_BUFFER}, nullptr);
}


// A packed 0xAARRGGBB colour's channels, each 0..1.
void UnpackColour(uint32_t colour, float rgba[4])
{
    rgba[0] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    rgba[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    rgba[2] = static_cast<float>(colour & 0xFF) / 255.0f;
    rgba[3] = static_cast<float>((colour >> 24) & 0xFF) / 255.0f;
}

struct strSheetCell {
    float s0, t0, s1, t1;
};

// The texture rectangle of a sprite; an animated sprite's clock advances by
// the frame time first.
strSheetCell SheetCell(strFXInstance& fx, float frameTime)
{
    if (!fx.m_bAnimated)
        return {0.0f, 0.0f, 1.0f, 1.0f};
    fx.m_fAnimTime += frameTime;
    // A sprite without frames has no length to wrap by; its frame below
    // restarts the clock instead of a division by zero.
    if (fx.m_fAnimLength > 0.0f && fx.m_fAnimTime >= fx.m_fAnimLength)
        fx.m_fAnimTime = std::fmod(fx.m_fAnimTime, fx.m_fAnimLength);
    const float frame = std::trunc(fx.m_fAnimTime / fx.m_fFrameTime);
    uint32_t shown = 0;
    if (frame >= 0.0f && frame <= static_cast<float>(fx.m_dwNumFrames))
        shown = static_cast<uint32_t>(frame);
    else
        fx.m_fAnimTime = 0.0f;   // a frame beyond the last restarts the clock
    uint32_t f = shown + fx.m_dwFirstFrame;
    if (f > SHEET_LAST_FRAME)
        f = SHEET_LAST_FRAME;
    const float s0 = static_cast<float>(f & SHEET_COLUMN_MASK) * SHEET_CELL;
    const float t0 = static_cast<float>(f >> SHEET_COLUMNS_SHIFT) * SHEET_CELL;
    return {s0, t0, s0 + SHEET_CELL, t0 + SHEET_CELL};
}

// The six vertices of one sprite: a camera-facing quad, one along the
// instance's own axes (texture flag 2), or one lying flat.
void WriteSprite(const strFXInstance& fx, const strSheetCell& cell, strFXSpriteVertex* out)
{
    float k = SPRITE_SIZE_FACTOR;
    if (fx.m_bLightSprite && fx.m_fCamDist > LIGHT_SPRITE_NEAR)
        k = std::sqrt(fx.m_fCamDist) * 0.1f + SPRITE_SIZE_FACTOR;
    const float h = fx.m_vBaseScale.y * k;
    const float w = fx.m_vBaseScale.x * k;
    vm::Float3 a, b;
    if (fx.m_dwTexFlags & FX_TEX_ROTATED) {
        a = Scale(fx.m_vRight, h);
        b = Scale(fx.m_vUp, w);
    } else if (fx.m_bFlatRotation) {
        a = {h, 0.0f, 0.0f};
        b = {0.0f, 0.0f, w};
    } else {
        a = Scale(g_Camera.vUp, h);
        b = Scale(g_Camera.vRight, w);
    }
    const vm::Float3& c = fx.m_vWorldPos;
    float rgba[4];
    UnpackColour(fx.m_dwColor, rgba);
    const auto vertex = [&](float sa, float sb, float u, float v) {
        return strFXSpriteVertex{c.x + sa * a.x + sb * b.x, c.y + sa * a.y + sb * b.y, c.z + sa * a.z + sb * b.z,
                                 rgba[0], rgba[1], rgba[2], rgba[3], u, v};
    };
    out[0] = vertex(1.0f, -1.0f, cell.s0, cell.t0);
    out[1] = vertex(1.0f, 1.0f, cell.s1, cell.t0);
    out[2] = vertex(-1.0f, 1.0f, cell.s1, cell.t1);
    out[3] = out[2];
    out[4] = vertex(-1.0f, -1.0f, cell.s0, cell.t1);
    out[5] = out[0];
}

// The bucket's GPU buffer and CPU copy, made the first time its texture has
// sprites; false (logged) when either cannot be made.
bool PrepareBucket(strFXSpriteBucket& bucket, uint32_t index)
{
    if (!bucket.m_pVB && !(bucket.m_pVB = CreateDynamicVB(FX_SPRITE_VB_BYTES))) {
        PrintNumbered("Failed to create FX sprite pVB ", index);
        return false;
    }
    if (!bucket.m_pVerts && !(bucket.m_pVerts = new (std::nothrow) strFXSpriteVertex[SPRITE_VB_VERTICES])) {
        PrintNumbered("Failed to create FX sprite buffer VB ", index);
        return false;
    }
    return true;
}

void WriteBucket(strFXSpriteBucket& bucket, float frameTime)
{
    for (uint32_t n = 0; n < bucket.m_dwCollected && bucket.m_dwWritten < FX_BUCKET_WRITE; ++n) {
        strFXInstance& fx = *bucket.m_pCollected[n];
        const strSheetCell cell = SheetCell(fx, frameTime);
        if (fx.m_fCamDist > fx.m_fCullDist)
            continue;
        bucket.m_bVisible = 1;
        // The last written sprite decides the bucket's pass.
        if (fx.m_dwBlend & FX_BLEND_ADDITIVE)
            bucket.m_dwPass = FX_PASS_ADDITIVE;
        else if (fx.m_dwBlend & FX_BLEND_MULTIPLY)
            bucket.m_dwPass = FX_PASS_MULTIPLY;
        else
            bucket.m_dwPass = FX_PASS_NORMAL;
        WriteSprite(fx, cell, bucket.m_pVerts + bucket.m_dwWritten * FX_SPRITE_VERTICES);
        ++bucket.m_dwWritten;
    }
}

} // namespace

void CFX::RenderSprites()
{
    // The collection is made afresh each frame. The effect update clears it
    // too, but it does not run while the menu is shown or "UpdateFX" is off:
    // without this the same sprites would pile up in their buckets frame
    // after frame and be drawn over themselves.
    for (strFXSpriteBucket& bucket : m_Buckets)
        bucket.m_dwCollected = 0;

    for (int32_t slot = 1; slot < MAX_FX_INSTANCES; ++slot) {
        strFXInstance& fx = m_Instances[slot];
        if (!fx.m_bUsed)
            continue;
        if (fx.m_dwType == FX_TYPE_SPRITE)
            fx.m_dwColor = ((AlphaAtLife(&fx) & 0xFF) << 24) | (ColorAtLife(&fx) & 0xFFFFFF);
        if (fx.m_dwType != FX_TYPE_SPRITE && fx.m_dwType != FX_TYPE_BLOODDROP)
            continue;
        if (fx.m_fCamDist > fx.m_fCullDist || (fx.m_bLightSprite && !fx.m_bLineOfSight)) {
            // Without an effect update in between the count is not refilled:
            // it stops at 0 rather than wrapping.
            if (m_dwDrawn > 0)
                --m_dwDrawn;
            continue;
        }
        // A texture slot outside the table has no bucket.
        if (fx.m_Texture >= static_cast<TextureSlot>(FX_SPRITE_BUCKETS))
            continue;
        strFXSpriteBucket& bucket = m_Buckets[fx.m_Texture];
        if (bucket.m_dwCollected < FX_BUCKET_COLLECT)
            bucket.m_pCollected[bucket.m_dwCollected++] = &fx;
    }

    for (uint32_t i = 0; i < static_cast<uint32_t>(FX_SPRITE_BUCKETS); ++i) {
        strFXSpriteBucket& bucket = m_Buckets[i];
        bucket.m_dwWritten = 0;
        bucket.m_bVisible = 0;
        if (bucket.m_dwCollected > 0 && PrepareBucket(bucket, i))
            WriteBucket(bucket, m_fFrameTime);
    }

    gpu::Context* context = pImmediateContext;
    for (uint32_t i = 0; i < static_cast<uint32_t>(FX_SPRITE_BUCKETS); ++i) {
        strFXSpriteBucket& bucket = m_Buckets[i];
        if (!bucket.m_pVB || !bucket.m_pVerts || !bucket.m_bVisible)
            continue;
        void* mapped = context ? context->MapDiscard(bucket.m_pVB) : nullptr;
        if (!mapped) {
            PrintNumbered("Failed to lock CFX sprite pVB ", i);
            continue;
        }
        // Only the written sprites are drawn, so only they are uploaded.
        std::memcpy(mapped, bucket.m_pVerts, static_cast<size_t>(bucket.m_dwWritten) * FX_SPRITE_BYTES);
        context->Unmap(bucket.m_pVB);
    }
}

void CFX::RenderDistortion(gpu::Context* context)
{
    if (!g_Settings.DrawFX || !context)
        return;
    context->SetInputLayout(g_pSpriteVertexLayout);
    context->SetTopology(gpu::Topology::TriangleList);
    context->SetRasterizerState(g_pRasterizerCullNone);
    DrawSprites(context);
    context->SetRasterizerState(g_pRasterizerCullBack);
    context->SetBlendState(g_pBlendOpaque);
}

void CFX::DrawSprites(gpu::Context* context)
{
    if (!context)
        return;
    gpu::DepthStencilState* depth = g_pDepthNoWrite;
    context->SetDepthStencilState(depth, 0);
    context->SetBlendState(g_pBlendAlpha);
    context->SetConstantBuffers(gpu::Stage::Vertex, 0, 1, &g_pCBMatrices);
    context->SetConstantBuffers(gpu::Stage::Pixel, 1, 1, &g_pCBSceneParams);
    gpu::Sampler* samplers[2] = {g_pLinearSampler, g_pAnisotropicSampler};
    context->SetSamplers(gpu::Stage::Pixel, 0, 2, samplers);

    // Multiplied sprites (pass 1) are collected and written but not drawn.
    const struct {
        uint32_t pass;
        int32_t effect;
        gpu::BlendState* blend;
    } sweeps[] = {
        {FX_PASS_NORMAL, g_iSpriteEffect, g_pBlendAlpha},
        {FX_PASS_ADDITIVE, g_iSpriteNoLightEffect, g_pBlendAdditive},
    };
    for (const auto& sweep : sweeps) {
        EffectMgr.Apply(sweep.effect, context);
        context->SetBlendState(sweep.blend);
        for (uint32_t i = 0; i < static_cast<uint32_t>(FX_SPRITE_BUCKETS); ++i) {
            strFXSpriteBucket& bucket = m_Buckets[i];
            if (bucket.m_dwWritten == 0 || !bucket.m_pVB || bucket.m_dwPass != sweep.pass ||
                bucket.m_dwCollected == 0 || !bucket.m_pCollected[0])
                continue;
            // Light sprites shine through what stands in front of them: their
            // own line-of-sight test hides them.
            gpu::DepthStencilState* wanted =
                (bucket.m_pCollected[0]->m_dwTexFlags & FX_TEX_LIGHT) ? g_pDepthOff : g_pDepthNoWrite;
            if (wanted != depth) {
                depth = wanted;
                context->SetDepthStencilState(depth, 0);
            }
            Renderer.SetTexture(context, i, 0);
            const uint32_t stride = FX_SPRITE_VERTEX_BYTES, offset = 0;
            context->SetVertexBuffers(0, 1, &bucket.m_pVB, &stride, &offset);
            if (g_Settings.DrawFX)
                context->Draw(bucket.m_dwWritten * FX_SPRITE_VERTICES, 0);
        }
    }
}

strDistortionNormal* CFX::GetDistortionNormal(const char* name)
{
    if (!name || !name[0])
        return nullptr;
    for (uint32_t n = 0; n < m_dwDistortionNormals; ++n)
        if (StrCmpNoCase(m_DistortionNormals[n].m_szName, name) == 0)
            return &m_DistortionNormals[n];
    if (m_dwDistortionNormals >= static_cast<uint32_t>(MAX_DISTORTION_NORMALS)) {
        Console.Print("Error: Trying to exceed MAX_DISTORTION_NORMALS!");
        return nullptr;
    }
    strDistortionNormal& record = m_DistortionNormals[m_dwDistortionNormals];
    record = strDistortionNormal{};
    std::snprintf(record.m_szName, sizeof(record.m_szName), "%s", name);
    record.m_pVB = CreateDynamicVB(FX_SPRITE_VB_BYTES);
    if (!record.m_pVB)
        PrintNumbered("Failed to create FX Distortion Normal pVB ", m_dwDistortionNormals);
    record.m_Texture = Renderer.GetTexture(name, false);
    ++m_dwDistortionNormals;
    return &record;
}

void CFX::CreateSparkBuffer()
{
    ReleaseSparkBuffers();
    m_pSparksVB = CreateDynamicVB(FX_SPARKS_VB_BYTES);
    if (!m_pSparksVB)
        Console.Print("Failed to create CFX m_pSparksVB");
}

// One vertex per live spark: its position and packed colour.
void CFX::FillSparkBuffer()
{
    m_dwSparks = 0;
    gpu::Context* context = pImmediateContext;
    if (!m_pSparksVB || !context)
        return;
    auto* out = static_cast<strFXSpriteVertex*>(context->MapDiscard(m_pSparksVB));
    if (!out)
        return;
    for (int32_t slot = 1; slot < MAX_FX_INSTANCES && m_dwSparks < SPARK_VERTICES; ++slot) {
        const strFXInstance& fx = m_Instances[slot];
        if (!fx.m_bUsed || fx.m_dwType != FX_TYPE_SPARK)
            continue;
        float rgba[4];
        UnpackColour(fx.m_dwColor, rgba);
        out[m_dwSparks++] = {fx.m_vWorldPos.x, fx.m_vWorldPos.y, fx.m_vWorldPos.z, rgba[0], rgba[1], rgba[2], rgba[3],
                             0.0f, 0.0f};
    }
    context->Unmap(m_pSparksVB);
}

void CFX::ReleaseSparkBuffers()
{
    gpu::SafeRelease(m_pSparksVB);
    m_dwSparks = 0;
}

void CFX::ReleaseSpriteBuffers()
{
    for (strFXSpriteBucket& bucket : m_Buckets) {
        gpu::SafeRelease(bucket.m_pVB);
        delete[] bucket.m_pVerts;
        bucket.m_pVerts = nullptr;
        bucket.m_dwCollected = 0;
        bucket.m_dwWritten = 0;
        bucket.m_bVisible = 0;
        bucket.m_dwPass = FX_PASS_NONE;
    }
}

void CFX::ReleaseDistortionNormals()
{
    for (strDistortionNormal& record : m_DistortionNormals) {
        gpu::SafeRelease(record.m_pVB);
        record = strDistortionNormal{};
    }
    m_dwDistortionNormals = 0;
}
