// The post-processing chain of a frame: the scene targets bound before the
// scene, then lighting and the world effects, luminance and tone mapping,
// anti-aliasing and the water, depth-of-field blur, sun shafts, bloom and the
// final picture.
#include "render/post/PostProcess.h"

#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "environment/Water.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/Camera.h"
#include "render/frame/PassTimes.h"
#include "render/frame/SceneConstants.h"
#include "render/textures/TextureTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gpu = plat::gpu;

namespace {

// Turns the scene targets into the back-buffer picture through a row of full-screen quad draws,
// where a pass reads what earlier ones wrote. BeginScene must run before the scene is drawn; it
// also uploads the constants that FinalCombine reads. Render then runs the steps in a fixed order.
// That order matters because targets are reused: ResolveScene writes the tone-mapped picture over
// the first scene target, and m_HalfTarget[0] is scratch for BlurScene before RenderSunFlare
// leaves the shafts in it. Passes need BindQuad's state first and unbind their inputs afterwards.
// The blank flags set by Render let FinalShader choose a lighter last pass.
constexpr uint32_t QUAD_STRIDE = 24;
constexpr float SCENE_CLEAR[4] = {105.0f / 255.0f, 105.0f / 255.0f, 105.0f / 255.0f, 1.0f};
constexpr float BLACK[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float BLUR_SIGMA = 2.0f;
// Used while m_bCloseFocus is set; BlurScene glides between the two widths instead of jumping.
constexpr float BLUR_SIGMA_CLOSE = 3.0f;
constexpr float BLUR_MULTIPLIER = 1.025f;
// Wide for 15 taps: with this sigma and the multiplier below, the weights add up to about 0.88,
// because the ends of the curve lie outside the seven texels on either side.
constexpr float FLARE_SIGMA = 6.0f;
constexpr float FLARE_MULTIPLIER = 1.125f;
constexpr float BLOOM_SIGMA = 3.0f;
// With sigma 3 the weights add up to about 1.20, so a bloom blur pass brightens as well as
// spreads.
constexpr float BLOOM_MULTIPLIER = 1.25f;
// Constant-buffer registers of the passes.
constexpr uint32_t CB_MATRICES = 0;
constexpr uint32_t CB_SCENE = 1;
// The same register as CB_SCENE, so a pass that binds the FXAA block must put the scene constants
// back, as ResolveScene does.
constexpr uint32_t CB_FXAA = 1;
constexpr uint32_t CB_SUN_FLARE = 2;
constexpr uint32_t CB_BLOOM = 3;
constexpr uint32_t CB_INV_VIEW = 4;

// The memory image of m_pcbInvView. Its size must stay equal to INV_VIEW_BYTES in PostProcess.cpp,
// and the order of its values is part of the agreement with the shaders.
struct strInvView {
    vm::Float4x4 mInvViewProjT;
    float values[12];
};
static_assert(sizeof(strInvView) == 112, "inverse-view block");

// Without a depth argument the depth buffer is unbound too, which is what the full-screen passes
// want.
void BindTarget(gpu::Context* ctx, const strPPTarget& target, gpu::DepthStencilView* depth = nullptr)
{
    gpu::RenderTargetView* rtv = target.pRTV;
    ctx->SetRenderTargets(1, &rtv, depth);
}

// Puts the views into pixel slots from 0 in list order, so the order is the shader's slot order.
// The list has room for eight; the longest caller, FinalCombine, passes six. Slots past the last
// view keep their old binding.
void BindResources(gpu::Context* ctx, std::initializer_list<gpu::ShaderResourceView*> views)
{
    gpu::ShaderResourceView* list[8] = {};
    uint32_t n = 0;
    for (gpu::ShaderResourceView* v : views)
        list[n++] = v;
    ctx->SetShaderResources(gpu::Stage::Pixel, 0, n, list);
}

// Clears the eight slots BindResources can fill. A texture must not stay bound for reading when
// the next pass draws into it, and the passes here pass targets straight on as sources.
void UnbindResources(gpu::Context* ctx)
{
    gpu::ShaderResourceView* none[8] = {};
    ctx->SetShaderResources(gpu::Stage::Pixel, 0, 8, none);
}

void BindConstants(gpu::Context* ctx, gpu::Stage stage, uint32_t reg, gpu::Buffer* buffer)
{
    ctx->SetConstantBuffers(stage, reg, 1, &buffer);
}

// Moves value towards target by step, never past it.
float Approach(float value, float target, float step)
{
    // With a step of 0.016, 2.0 moves towards 3.0 as 2.016, while 2.99 stops at 3.0 rather than
    // going to 3.006. The step must not be negative. Equal values stay as they are.
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

} // namespace

// Fills the table for one blur direction; GaussianPass decides which axis the offsets go to. Size
// is the number of texels along that axis and, like sigma, must not be 0, since both are divided
// by.
void EPostProcess::GaussianTaps(float size, float* offsets, vm::Float4* weights, float sigma, float multiplier)
{
    const float norm = 1.0f / std::sqrt(2.0f * vm::PI * sigma * sigma);
    for (int i = 0; i < PP_TAPS; ++i) {
        // Runs from -7 to 7, with 0 at i = 7. For a size of 960 the first offset is -7 / 960,
        // about -0.0073 of the picture.
        const int k = i - PP_TAPS / 2;
        offsets[i] = static_cast<float>(k) / size;
        // Example with sigma 2 and multiplier 1.025: the centre gets 0.1995 and its neighbours
        // 1.025 x 0.8825 x 0.1995, about 0.180. Leaving the multiplier off the centre lifts the
        // surroundings a little against the middle.
        const float w = k == 0 ? norm
                               : multiplier * std::exp(-static_cast<float>(k * k) / (2.0f * sigma * sigma)) * norm;
        // The fourth component is a fixed 1.0, not a weight; the fifteen taps do not add up to 1
        // there.
        weights[i] = {w, w, w, 1.0f};
    }
}

// Sets the state DrawFullScreen takes for granted: layout, strip topology, no tessellation stages,
// no blending, no depth test and no culling. Call it again after code that draws other geometry,
// such as the world effects or the water. Targets, textures, samplers and constants are left to
// the pass.
void EPostProcess::BindQuad(gpu::Context* ctx)
{
    ctx->SetInputLayout(m_pQuadLayout);
    ctx->SetTopology(gpu::Topology::TriangleStrip);
    ctx->SetShader(gpu::Stage::Hull, nullptr);
    ctx->SetShader(gpu::Stage::Domain, nullptr);
    ctx->SetBlendState(g_pBlendOpaque);
    ctx->SetDepthStencilState(g_pDepthOff, 1);
    ctx->SetRasterizerState(g_pRasterizerCullNone);
}

// Draws the quad over width x height texels of the bound target, which should be that target's own
// size. Sets the vertex buffer and both shaders itself, but not the layout or topology, so
// BindQuad must have run before.
void EPostProcess::DrawFullScreen(gpu::Context* ctx, gpu::Shader* pixelShader, uint32_t width, uint32_t height)
{
    // Kept and put back after the draw, so passes into small targets do not change the viewport
    // the caller had.
    const gpu::Viewport saved = ctx->GetViewport();
    gpu::Viewport viewport;
    viewport.width = static_cast<float>(width);
    viewport.height = static_cast<float>(height);
    ctx->SetViewport(viewport);
    const uint32_t stride = QUAD_STRIDE, offset = 0;
    ctx->SetVertexBuffers(0, 1, &m_pQuadVB, &stride, &offset);
    const int32_t quad = m_Effects[static_cast<int>(EPPEffect::QuadVS)];
    // The quad's vertex shader is looked up by index at each draw, so no shader pointer is held
    // between frames.
    ctx->SetShader(gpu::Stage::Vertex, quad >= 0 ? EffectMgr.Slot(quad).shaders[EFFECT_VS] : nullptr);
    ctx->SetShader(gpu::Stage::Pixel, pixelShader);
    ctx->Draw(4, 0);
    ctx->SetViewport(saved);
}

// Runs once in BeginScene, so the final pass sees the focus and console values of the frame's
// start. When FinalCombine is called alone, it uses the last values uploaded here.
void EPostProcess::UploadInvView(gpu::Context* ctx)
{
    strInvView block{};
    const vm::Matrix viewProj = CameraViewProj();
    vm::StoreFloat4x4(block.mInvViewProjT, vm::MatrixTranspose(vm::MatrixInverse(viewProj)));
    const float filter = ConsoleGetTarget(EConsoleTarget::CinematicFilter);
    // The order is the shader's layout. There are eleven values for twelve places; the last stays
    // 0 because the block was zeroed. Of these the cinematic filter alone is clamped, so 1.7 goes
    // in as 1.0.
    const float values[11] = {ConsoleGetTarget(EConsoleTarget::Desaturacja),
                              m_fFocusNear,
                              m_fFocusFar,
                              std::clamp(filter, 0.0f, 1.0f),
                              ConsoleGetTarget(EConsoleTarget::CineA),
                              ConsoleGetTarget(EConsoleTarget::CineB),
                              ConsoleGetTarget(EConsoleTarget::CineC),
                              ConsoleGetTarget(EConsoleTarget::CineD),
                              ConsoleGetTarget(EConsoleTarget::CineE),
                              ConsoleGetTarget(EConsoleTarget::CineF),
                              ConsoleGetTarget(EConsoleTarget::CineLinearWhite)};
    std::memcpy(block.values, values, sizeof(values));
    ctx->UpdateSubresource(m_pcbInvView, &block);
}

void EPostProcess::BeginScene()
{
    // Without a complete set of resources the bound targets are left unchanged.
    if (!m_bResourcesCreated || !pImmediateContext)
        return;
    gpu::Context* ctx = pImmediateContext;
    UploadInvView(ctx);
    gpu::RenderTargetView* targets[2] = {m_DefTarget[0].pRTV, m_DefTarget[1].pRTV};
    // Both scene targets are bound together with the depth buffer, so one scene draw can fill the
    // two of them. This method clears just the first.
    ctx->SetRenderTargets(2, targets, g_pDepthStencilView);
    ctx->ClearRenderTarget(m_DefTarget[0].pRTV, SCENE_CLEAR);
}

// One direction of a separable blur; a full blur is a horizontal and a vertical call through a
// second target. Source and target must be different textures, and size must be the width for a
// horizontal pass and the height for a vertical one. The pass relies on the caller's BindQuad.
void EPostProcess::GaussianPass(gpu::Context* ctx, const strPPTarget& source, const strPPTarget& target,
                                uint32_t width, uint32_t height, float size, bool horizontal, float sigma,
                                float multiplier, gpu::Sampler* sampler)
{
    float offsets[PP_TAPS];
    vm::Float4 block[2 * PP_TAPS] = {};
    // The weights go straight into the second half of the block; the loop below spreads the
    // offsets over the first half, in x or in y.
    GaussianTaps(size, offsets, block + PP_TAPS, sigma, multiplier);
    for (int i = 0; i < PP_TAPS; ++i)
        block[i] = horizontal ? vm::Float4{offsets[i], 0.0f, 0.0f, 0.0f} : vm::Float4{0.0f, offsets[i], 0.0f, 0.0f};
    // The one buffer serves the blur passes in turn, and discarding its old contents lets it be
    // rewritten between draws. If mapping gives null, the upload is skipped and the pass still
    // draws.
    if (void* data = ctx->MapDiscard(m_pcbBloom)) {
        std::memcpy(data, block, sizeof(block));
        ctx->Unmap(m_pcbBloom);
    }
    BindTarget(ctx, target);
    BindResources(ctx, {source.pSRV});
    ctx->SetSamplers(gpu::Stage::Pixel, 0, 1, &sampler);
    BindConstants(ctx, gpu::Stage::Pixel, CB_BLOOM, m_pcbBloom);
    DrawFullScreen(ctx, PixelShader(EPPEffect::Bloom), width, height);
    // Lets the next blur pass draw into the texture that was just read.
    UnbindResources(ctx);
}

// Shrinks the HDR picture step by step to a single texel, the average luminance, then tone-maps
// with it into m_PPTarget.
void EPostProcess::MeasureLuminanceAndToneMap(gpu::Context* ctx)
{
    const strPPTargetSizes s = PPTargetSizes(g_Settings.ScreenWidth, g_Settings.ScreenHeight);
    // Takes the HDR target off the output first, because the next draw reads it as a texture.
    ctx->SetRenderTargets(0, nullptr, nullptr);
    gpu::Sampler* samplers[2] = {m_pPointSampler, m_pLinearSampler};
    ctx->SetSamplers(gpu::Stage::Pixel, 0, 2, samplers);
    BindTarget(ctx, m_ToneMap[PP_TONEMAP_TARGETS - 1]);
    BindResources(ctx, {m_HDRTarget.pSRV});
    // The size must match the last entry of TONEMAP_SIDES in PostProcess.cpp.
    DrawFullScreen(ctx, PixelShader(EPPEffect::DownScale2x2Lum), 81, 81);
    // Four passes, reading level i and writing level i - 1: 81 to 27, 9, 3 and 1. The resources
    // are unbound at the start of a pass because the level just written becomes the next source.
    for (int i = PP_TONEMAP_TARGETS - 1; i > 0; --i) {
        UnbindResources(ctx);
        BindTarget(ctx, m_ToneMap[i - 1]);
        BindResources(ctx, {m_ToneMap[i].pSRV});
        const uint32_t side = gpu::GetDesc(m_ToneMap[i - 1].pTexture).width;
        DrawFullScreen(ctx, PixelShader(EPPEffect::DownScale3x3), side, side);
    }
    UnbindResources(ctx);
    BindTarget(ctx, m_PPTarget);
    // Slot 0 is the HDR colour and slot 1 the 1x1 average from the loop above.
    BindResources(ctx, {m_HDRTarget.pSRV, m_ToneMap[0].pSRV});
    BindConstants(ctx, gpu::Stage::Pixel, CB_SCENE, g_pCBSceneParams);
    DrawFullScreen(ctx, PixelShader(EPPEffect::HDR), s.width, s.height);
    UnbindResources(ctx);
}

// Moves the tone-mapped picture from m_PPTarget into m_DefTarget[0], with FXAA or as a plain copy.
// From here on that target no longer holds the scene passes' output but the picture that blur,
// shafts, bloom and final pass read, so lighting must be finished before.
void EPostProcess::ResolveScene(gpu::Context* ctx)
{
    const strPPTargetSizes s = PPTargetSizes(g_Settings.ScreenWidth, g_Settings.ScreenHeight);
    BindTarget(ctx, m_DefTarget[0]);
    // The size of one texel in texture coordinates, 1 / 1920 and 1 / 1080 on such a screen; a zero
    // size counts as 1 to avoid dividing by 0.
    const float fxaa[4] = {1.0f / static_cast<float>(s.width ? s.width : 1),
                           1.0f / static_cast<float>(s.height ? s.height : 1), 0.0f, 0.0f};
    if (void* data = ctx->MapDiscard(m_pcbFXAA)) {
        std::memcpy(data, fxaa, sizeof(fxaa));
        ctx->Unmap(m_pcbFXAA);
    }
    BindConstants(ctx, gpu::Stage::Vertex, CB_FXAA, m_pcbFXAA);
    BindConstants(ctx, gpu::Stage::Pixel, CB_FXAA, m_pcbFXAA);
    BindResources(ctx, {m_PPTarget.pSRV});
    gpu::Sampler* samplers[3] = {m_pPointSampler, m_pLinearSampler, g_pAnisotropicSampler};
    ctx->SetSamplers(gpu::Stage::Pixel, 0, 3, samplers);
    gpu::Shader* aa = nullptr;
    if (g_Settings.FXAAEnabled && g_iPostProcessAAEffect >= 0 && g_iPostProcessAAEffect < EffectMgr.Count())
        aa = EffectMgr.Slot(g_iPostProcessAAEffect).shaders[EFFECT_PS];
    DrawFullScreen(ctx, g_Settings.FXAAEnabled ? aa : PixelShader(EPPEffect::Copy), s.width, s.height);
    UnbindResources(ctx);
    // The FXAA block at b1 is the scene's slot too: the scene constants go back.
    BindConstants(ctx, gpu::Stage::Pixel, CB_SCENE, g_pCBSceneParams);
    BindConstants(ctx, gpu::Stage::Vertex, CB_SCENE, g_pCBSceneParams);
    // Comes after luminance and anti-aliasing, so the water affects neither, but before blur,
    // shafts and bloom, which read the picture with it.
    EWater::Render(ctx);
    BindTarget(ctx, m_DefTarget[0], g_pDepthStencilView);
}

// Makes the soft picture for depth of field: a half-size copy, blurred across into m_HalfTarget[1]
// and down into m_BlurTarget. m_HalfTarget[0] is left holding the unblurred copy, which
// RenderSunFlare or the clear in Render must replace before the final pass.
void EPostProcess::BlurScene(gpu::Context* ctx)
{
    const strPPTargetSizes s = PPTargetSizes(g_Settings.ScreenWidth, g_Settings.ScreenHeight);
    // Needed again because the water was drawn since the last call.
    BindQuad(ctx);
    BindTarget(ctx, m_HalfTarget[0]);
    BindResources(ctx, {m_DefTarget[0].pSRV, g_pSRView});
    gpu::Sampler* samplers[2] = {m_pPointSampler, m_pLinearSampler};
    ctx->SetSamplers(gpu::Stage::Pixel, 0, 2, samplers);
    DrawFullScreen(ctx, PixelShader(EPPEffect::Copy), s.halfWidth, s.halfHeight);
    UnbindResources(ctx);
    const float wanted = m_bCloseFocus ? BLUR_SIGMA_CLOSE : BLUR_SIGMA;
    // The width is kept between frames and moves by the frame time, so going from 2 to 3 takes
    // frame times adding up to 1.0, whatever the frame rate.
    m_fBlurSigma = Approach(m_fBlurSigma, wanted, Engine.m_FrameTime);
    const float halfW = static_cast<float>(s.halfWidth), halfH = static_cast<float>(s.halfHeight);
    GaussianPass(ctx, m_HalfTarget[0], m_HalfTarget[1], s.halfWidth, s.halfHeight, halfW, true, m_fBlurSigma,
                 BLUR_MULTIPLIER, m_pPointSampler);
    GaussianPass(ctx, m_HalfTarget[1], m_BlurTarget, s.halfWidth, s.halfHeight, halfH, false, m_fBlurSigma,
                 BLUR_MULTIPLIER, m_pPointSampler);
}

strSunFlareBlock SunFlareBlock(const vm::Float3& sunScreen, const vm::Float3& skyLight, float multiplier, float rain)
{
    // Rain 0.25 with multiplier 2 gives a strength of 2 x 0.75 = 1.5. The clamp keeps rain above 1
    // from making the strength negative.
    const float dry = 1.0f - std::clamp(rain, 0.0f, 1.0f);
    return {{sunScreen.x, sunScreen.y, sunScreen.z, 1.0f, skyLight.x, skyLight.y, skyLight.z, 0.0f, 24.0f, 1.0f,
             2700.0f, 0.98f, 0.009f, multiplier * dry, 0.0f, 0.0f}};
}

// Draws the shafts at half size and blurs them across into m_HalfTarget[1] and back down into
// m_HalfTarget[0], where FinalCombine looks for them. Must run after BlurScene, which writes both
// of these targets.
void EPostProcess::RenderSunFlare(gpu::Context* ctx)
{
    const strPPTargetSizes s = PPTargetSizes(g_Settings.ScreenWidth, g_Settings.ScreenHeight);
    BindQuad(ctx);
    BindTarget(ctx, m_HalfTarget[0]);
    BindResources(ctx, {m_DefTarget[0].pSRV, g_pSRView});
    gpu::Sampler* samplers[2] = {m_pPointSampler, m_pLinearSampler};
    ctx->SetSamplers(gpu::Stage::Pixel, 0, 2, samplers);
    // CreateResources carries on when this buffer could not be made, so it may be null here.
    if (m_pSunFlare) {
        const strSunFlareBlock block =
            SunFlareBlock(m_vSunScreen,
                          {ConsoleGetTarget(EConsoleTarget::SkyLightR), ConsoleGetTarget(EConsoleTarget::SkyLightG),
                           ConsoleGetTarget(EConsoleTarget::SkyLightB)},
                          ConsoleGetTarget(EConsoleTarget::SunFlareMultiplier), ConsoleGetTarget(EConsoleTarget::Rain));
        ctx->UpdateSubresource(m_pSunFlare, &block);
    }
    BindConstants(ctx, gpu::Stage::Pixel, CB_SUN_FLARE, m_pSunFlare);
    // The whole screen picture over the half-size target.
    DrawFullScreen(ctx, PixelShader(EPPEffect::SunFlare), s.halfWidth, s.halfHeight);
    UnbindResources(ctx);
    GaussianPass(ctx, m_HalfTarget[0], m_HalfTarget[1], s.halfWidth, s.halfHeight,
                 static_cast<float>(s.halfWidth), true, FLARE_SIGMA, FLARE_MULTIPLIER, m_pPointSampler);
    GaussianPass(ctx, m_HalfTarget[1], m_HalfTarget[0], s.halfWidth, s.halfHeight,
                 static_cast<float>(s.halfHeight), false, FLARE_SIGMA, FLARE_MULTIPLIER, m_pPointSampler);
}

// Extracts the bright parts of the picture, using the 1x1 luminance, and blurs them three times:
// across, down and across again. The odd number of passes goes from m_BrightPass by way of
// m_Bloom[1] and ends in m_Bloom[0], which the final pass reads; another pass would leave the
// result in the other target.
void EPostProcess::RenderBloom(gpu::Context* ctx)
{
    const strPPTargetSizes s = PPTargetSizes(g_Settings.ScreenWidth, g_Settings.ScreenHeight);
    BindQuad(ctx);
    BindTarget(ctx, m_BrightPass);
    BindResources(ctx, {m_DefTarget[0].pSRV, m_ToneMap[0].pSRV});
    ctx->SetSamplers(gpu::Stage::Pixel, 0, 1, &m_pPointSampler);
    BindConstants(ctx, gpu::Stage::Pixel, CB_SCENE, g_pCBSceneParams);
    DrawFullScreen(ctx, PixelShader(EPPEffect::BrightPass), s.bloomWidth, s.bloomHeight);
    UnbindResources(ctx);
    // Divisors for the tap offsets, raised to 1 just as MakeTarget raises the size of the target.
    const float w = static_cast<float>(s.bloomWidth ? s.bloomWidth : 1);
    const float h = static_cast<float>(s.bloomHeight ? s.bloomHeight : 1);
    GaussianPass(ctx, m_BrightPass, m_Bloom[0], s.bloomWidth, s.bloomHeight, w, true, BLOOM_SIGMA,
                 BLOOM_MULTIPLIER, m_pLinearSampler);
    GaussianPass(ctx, m_Bloom[0], m_Bloom[1], s.bloomWidth, s.bloomHeight, h, false, BLOOM_SIGMA,
                 BLOOM_MULTIPLIER, m_pLinearSampler);
    GaussianPass(ctx, m_Bloom[1], m_Bloom[0], s.bloomWidth, s.bloomHeight, w, true, BLOOM_SIGMA,
                 BLOOM_MULTIPLIER, m_pLinearSampler);
}

// Runs after the scene passes and needs BeginScene in the same frame. The Begin and End pairs time
// the steps and are kept even when a setting turns a step off.
void EPostProcess::Render()
{
    if (!m_bResourcesCreated || !pImmediateContext)
        return;
    gpu::Context* ctx = pImmediateContext;
    ERenderPassTimes::Begin(ERenderPass::DeferredLighting);
    ComposeDeferred(ctx);
    ERenderPassTimes::End(ERenderPass::DeferredLighting);
    // The world effects over the lit scene (the HDR target with the depth).
    ERenderPassTimes::Begin(ERenderPass::WorldEffects);
    // Drawn before luminance is measured, so bright effects count in the average and are
    // tone-mapped with the scene.
    Engine.RenderWorldEffects(ctx);
    ERenderPassTimes::End(ERenderPass::WorldEffects);

    ERenderPassTimes::Begin(ERenderPass::ToneMap);
    // The effects have drawn their own geometry, so the quad's state is set again.
    BindQuad(ctx);
    MeasureLuminanceAndToneMap(ctx);
    ERenderPassTimes::End(ERenderPass::ToneMap);
    ERenderPassTimes::Begin(ERenderPass::Resolve);
    BindQuad(ctx);
    ResolveScene(ctx);
    ERenderPassTimes::End(ERenderPass::Resolve);
    ERenderPassTimes::Begin(ERenderPass::Blur);
    // The DrawBlooms setting controls this blur as well as the bloom further down; FinalCombine
    // takes the sharp picture instead when it is off.
    if (g_Settings.DrawBlooms)
        BlurScene(ctx);
    ERenderPassTimes::End(ERenderPass::Blur);
    ERenderPassTimes::Begin(ERenderPass::SunShafts);
    // The target is cleared rather than skipped because it still holds an old picture: BlurScene's
    // half-size copy of this frame or earlier shafts, which the full final pass would add.
    if (g_Settings.SunFlareEnabled)
        RenderSunFlare(ctx);
    else
        ctx->ClearRenderTarget(m_HalfTarget[0].pRTV, BLACK);
    // Follows what was really done to the target just above, since FinalShader trusts it to mean
    // black.
    m_bSunFlareBlank = !g_Settings.SunFlareEnabled;
    ERenderPassTimes::End(ERenderPass::SunShafts);
    ERenderPassTimes::Begin(ERenderPass::Bloom);
    // Here too the clear removes the bloom of earlier frames that would otherwise stay in the
    // picture.
    if (g_Settings.DrawBlooms)
        RenderBloom(ctx);
    else
        ctx->ClearRenderTarget(m_Bloom[0].pRTV, BLACK);
    m_bBloomBlank = !g_Settings.DrawBlooms;
    ERenderPassTimes::End(ERenderPass::Bloom);
    ERenderPassTimes::Begin(ERenderPass::FinalCombine);
    FinalCombine(ctx);
    ERenderPassTimes::End(ERenderPass::FinalCombine);
}

// Reads nothing but what earlier passes left in the targets, which is why it can be repeated
// without a new scene. It writes to the back buffer alone, so running it again gives the same
// inputs.
void EPostProcess::FinalCombine(gpu::Context* ctx)
{
    if (!m_bResourcesCreated || !ctx)
        return;
    const strPPTargetSizes s = PPTargetSizes(g_Settings.ScreenWidth, g_Settings.ScreenHeight);
    BindQuad(ctx);
    // The back buffer is bound without depth.
    ctx->SetRenderTargets(1, &g_pRenderTargetView, nullptr);
    gpu::ShaderResourceView* palette = m_pPaletteTexture ? m_pPaletteTexture->pView : nullptr;
    // Slot order for the shader: picture, bloom, palette, sun shafts, g_pSRView, blurred picture.
    // With DrawBlooms off m_BlurTarget is not refreshed, so the sharp picture takes its slot
    // instead of a stale one. Without a palette texture slot 2 is null.
    BindResources(ctx, {m_DefTarget[0].pSRV, m_Bloom[0].pSRV, palette, m_HalfTarget[0].pSRV, g_pSRView,
                        g_Settings.DrawBlooms ? m_BlurTarget.pSRV : m_DefTarget[0].pSRV});
    gpu::Sampler* samplers[2] = {m_pPointSampler, m_pLinearSampler};
    ctx->SetSamplers(gpu::Stage::Pixel, 0, 2, samplers);
    BindConstants(ctx, gpu::Stage::Pixel, CB_MATRICES, g_pCBMatrices);
    BindConstants(ctx, gpu::Stage::Pixel, CB_SCENE, g_pCBSceneParams);
    BindConstants(ctx, gpu::Stage::Pixel, CB_INV_VIEW, m_pcbInvView);
    DrawFullScreen(ctx, PixelShader(FinalShader()), s.width, s.height);
    UnbindResources(ctx);
    // Leaves the back buffer with the depth buffer, triangle lists, back-face culling and the
    // default depth test for whatever is drawn next.
    ctx->SetRenderTargets(1, &g_pRenderTargetView, g_pDepthStencilView);
    ctx->SetTopology(gpu::Topology::TriangleList);
    ctx->SetRasterizerState(g_pRasterizerCullBack);
    ctx->SetDepthStencilState(g_pDepthDefault, 1);
}

EPPEffect EPostProcess::FinalShader() const
{
    // Without blooms the blurred scene bound is the scene itself, so the
    // depth of field blends a colour with itself; black bloom and sun-flare
    // targets add nothing. The bare pass leaves those four reads out.
    const bool realistic = g_Settings.RealisticRender != 0;
    const EPPEffect bare = realistic ? EPPEffect::FinalCombineRBare : EPPEffect::FinalCombineBare;
    // The setting and the flags are both needed: the setting decides what slot 5 holds now, while
    // the flags tell what the last Render left in the targets, and the setting may have changed
    // since. With DrawBlooms off but sun shafts on, m_bSunFlareBlank is 0 and the full pass is
    // used. It is also used when the bare shader did not load.
    if (!s_bFullPassesOnly && !g_Settings.DrawBlooms && m_bBloomBlank && m_bSunFlareBlank && PixelShader(bare))
        return bare;
    return realistic ? EPPEffect::FinalCombineR : EPPEffect::FinalCombine;
}
