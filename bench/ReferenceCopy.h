// The reference the frame benchmarks measure against: one full-screen
// textured copy of the lit scene's target into the post-processing target,
// drawn with the post-processing chain's own copy effect.
#pragma once

#include "platform/gpu/Context.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/post/PostProcess.h"

inline void DrawReferenceCopy(int width, int height)
{
    plat::gpu::Context* ctx = pImmediateContext;
    PostProcess.BindQuadState(ctx);
    plat::gpu::RenderTargetView* target = PostProcess.m_PPTarget.pRTV;
    ctx->SetRenderTargets(1, &target, nullptr);
    ctx->SetShaderResources(plat::gpu::Stage::Pixel, 0, 1, &PostProcess.m_DefTarget[0].pSRV);
    ctx->SetSamplers(plat::gpu::Stage::Pixel, 0, 1, &g_pLinearSampler);
    ctx->SetSamplers(plat::gpu::Stage::Pixel, 1, 1, &g_pLinearSampler);
    const int32_t copy = PostProcess.m_Effects[static_cast<int>(EPPEffect::Copy)];
    PostProcess.DrawFullScreen(ctx, EffectMgr.Slot(copy).shaders[EFFECT_PS], width, height);
    plat::gpu::ShaderResourceView* none = nullptr;
    ctx->SetShaderResources(plat::gpu::Stage::Pixel, 0, 1, &none);
}
