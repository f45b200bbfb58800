/*
 * Puts constant buffers, samplers and material views at their registers for the mesh passes, on a
 * context the caller gets from PassContext and has tested for null. A material takes two steps:
 * CollectMaterial fills the shared MaterialViews array, then BindMaterialViews hands its first
 * elements to a stage, so the array must stay untouched in between. The effect for a texture is
 * picked by EffectForTexture and applied through CEffectSwitch, which skips repeats.
 */
#include "render/frame/MeshPassState.h"

#include "platform/gpu/Context.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/textures/TextureTable.h"

namespace gpu = plat::gpu;

namespace meshpass {

namespace {
constexpr uint32_t MATERIAL_ENVIRONMENT = 2;
constexpr uint32_t MATERIAL_DETAIL = 3;
constexpr uint32_t SAMPLER_COMPARISON = 3;
} // namespace

// Null comes back when neither context exists, so a pass tests the result before its first call on
// it.
gpu::Context* PassContext(gpu::Context* context)
{
    return context ? context : pImmediateContext;
}

void SetPassSamplers(gpu::Context* context, gpu::Stage stage)
{
    gpu::Sampler* const filtering[2] = {g_pLinearSampler, g_pAnisotropicSampler};
    context->SetSamplers(stage, 0, 2, filtering);
    // Bound on its own because slot 2 lies between: the call above covers slots 0 and 1, and slot
    // 2 keeps what it held.
    context->SetSamplers(stage, SAMPLER_COMPARISON, 1, &g_pComparisonSampler);
}

void SetConstantBuffer(gpu::Context* context, gpu::Stage stage, uint32_t reg, gpu::Buffer* buffer)
{
    context->SetConstantBuffers(stage, reg, 1, &buffer);
}

void BindFrameBuffers(gpu::Context* context, gpu::Buffer* matrices)
{
    SetConstantBuffer(context, gpu::Stage::Vertex, CB_MATRICES, matrices);
    SetConstantBuffer(context, gpu::Stage::Pixel, CB_MATRICES, matrices);
    SetConstantBuffer(context, gpu::Stage::Pixel, CB_SCENE, g_pCBSceneParams);
}

void SetView(gpu::Context* context, gpu::Stage stage, uint32_t reg, gpu::ShaderResourceView* view)
{
    context->SetShaderResources(stage, reg, 1, &view);
}

void CollectMaterial(ETextureTable& table, strTexture* texture, strTexture* picture, bool withNormal,
                     EEnvironmentView environment)
{
    table.BindMaterial(picture, nullptr, withNormal, true);
    const strTexture* env = texture ? texture->pEnvironment : nullptr;
    gpu::ShaderResourceView* envView = nullptr;
    if (env)
        envView = environment == EEnvironmentView::Cube ? env->hTexture : env->pView;
    // Written even when null, so that the previous material's view does not stay in the array.
    MaterialViews[MATERIAL_ENVIRONMENT] = envView;
    const strTexture* detail = texture ? texture->pDetailMap : nullptr;
    MaterialViews[MATERIAL_DETAIL] = detail ? detail->pView : nullptr;
}

void BindMaterialViews(gpu::Context* context, gpu::Stage stage, uint32_t count)
{
    context->SetShaderResources(stage, 0, count, MaterialViews);
}

void BindTextureParams(gpu::Context* context, const strTexture* texture)
{
    SetConstantBuffer(context, gpu::Stage::Pixel, CB_TEXTURE, texture ? texture->pParams : nullptr);
}

int32_t EffectForTexture(const strTexture& texture, int32_t full, int32_t plain)
{
    // The texture's CBTextureParams tell the shaders the same two things.
    const bool extras = texture.pEnvironment || texture.pDetailMap;
    // Groups as (extras || plain < 0) ? full : plain. With plain at -1 the result is full whatever
    // the texture has.
    return extras || plain < 0 ? full : plain;
}

void CEffectSwitch::To(int32_t effect)
{
    // Holds only while nothing else applies an effect on this context during the walk, because
    // m_Current is not read back from it.
    if (effect == m_Current)
        return;
    EffectMgr.Apply(effect, m_pContext);
    m_Current = effect;
}

} // namespace meshpass
