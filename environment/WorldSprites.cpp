/*
 * Binds the pipeline state for blended sprite triangles and afterwards puts back the rasterizer
 * and blend states alone, so the depth state, samplers, layout, effect and constant buffers stay
 * bound for whatever the context draws next.
 */
#include "environment/WorldSprites.h"

#include "platform/gpu/Context.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"

namespace gpu = plat::gpu;

void BeginWorldSprites(gpu::Context* context, int32_t effect)
{
    context->SetTopology(gpu::Topology::TriangleList);
    context->SetInputLayout(g_pSpriteVertexLayout);
    EffectMgr.Apply(effect, context);
    context->SetDepthStencilState(g_pDepthNoWrite, 1);
    context->SetBlendState(g_pBlendAlpha);
    context->SetRasterizerState(g_pRasterizerCullNone);
    gpu::Sampler* samplers[2] = {g_pLinearSampler, g_pAnisotropicSampler};
    context->SetSamplers(gpu::Stage::Pixel, 0, 2, samplers);
    // Both shader stages get the scene constants in slot 1; the matrices go to the vertex stage
    // alone.
    context->SetConstantBuffers(gpu::Stage::Pixel, 1, 1, &g_pCBSceneParams);
    context->SetConstantBuffers(gpu::Stage::Vertex, 1, 1, &g_pCBSceneParams);
    context->SetConstantBuffers(gpu::Stage::Vertex, 0, 1, &g_pCBMatrices);
}

void EndWorldSprites(gpu::Context* context)
{
    context->SetRasterizerState(g_pRasterizerCullBack);
    context->SetBlendState(g_pBlendOpaque);
}
