// Deferred lighting: the full-screen composition of the scene with the sun's
// shadows and the ambient occlusion, the point lights and projectors drawn as
// their range cubes, darkening lights, and the ambient occlusion of the
// scene's depth from the kit in the platform layer.
#include "render/post/PostProcess.h"

#include "core/console/Console.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "platform/gpu/AmbientOcclusion.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/Camera.h"
#include "render/frame/SceneConstants.h"
#include "render/frame/SkyProjector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gpu = plat::gpu;

namespace {

constexpr uint32_t CUBE_STRIDE = 24;
constexpr uint32_t CUBE_VERTICES = 36;
constexpr uint32_t CB_MATRICES = 0;
constexpr uint32_t CB_SCENE = 1;
constexpr uint32_t CB_INV_VIEW = 4;
constexpr uint32_t CB_LIGHT = 6;
constexpr uint32_t CB_PROJECTOR = 7;
constexpr uint32_t SAMPLER_COMPARISON = 3;
constexpr uint32_t SR_PROJECTOR = 3;
constexpr float MINUS_LIGHT_DISTANCE = 400.0f;
constexpr uint32_t AO_FIRST_FRAME = 20;
constexpr float AO_FIELD_OF_VIEW = 0.7853982f;
// The shaders' luma weights, and the ambient luma from which the kept share
// of the light is 1 however the rounding falls (the shader's floor is 0.001).
constexpr float LUMA_RED = 0.299f, LUMA_GREEN = 0.587f, LUMA_BLUE = 0.114f;
constexpr float UNSHADED_SKY_LUMA = 0.002f;

void BindConstants(gpu::Context* ctx, gpu::Stage stage, uint32_t reg, gpu::Buffer* buffer)
{
    ctx->SetConstantBuffers(stage, reg, 1, &buffer);
}

gpu::Buffer* LightBuffer(const strObject& object)
{
    return reinterpret_cast<gpu::Buffer*>(object.pCBLWorld);
}

// The inside/outside states of consecutive light volumes. The scene's depth
// is bound read-only (when its view exists): an outer face draws where it is
// in front of the scene, and a camera inside a volume sees its inner faces
// where they are behind the scene. Elsewhere the scene lies outside the
// volume, beyond the light's range, where the light adds nothing. States
// change only when the status does.
class CVolumeStates {
public:
    explicit CVolumeStates(gpu::Context* ctx) : m_ctx(ctx) {}
    void For(const strObject& object)
    {
        if (object.bCameraInside && !m_bInside) {
            m_ctx->SetDepthStencilState(g_pDepthReadOnlyView ? g_pDepthInsideLights : g_pDepthOffLights, 1);
            m_ctx->SetRasterizerState(g_pRasterizerCullNone);
            m_bInside = true;
        } else if (!object.bCameraInside && m_bInside) {
            Outside();
        }
    }
    void End()
    {
        if (m_bInside)
            Outside();
    }

private:
    void Outside()
    {
        m_ctx->SetDepthStencilState(g_pDepthNoWrite, 1);
        m_ctx->SetRasterizerState(g_pRasterizerCullBack);
        m_bInside = false;
    }
    gpu::Context* m_ctx;
    bool m_bInside = false;
};

void DrawVolume(gpu::Context* ctx, const strObject& object)
{
    gpu::Buffer* light = LightBuffer(object);
    if (!light)
        Console.Print("!h->pCBLWorld");
    BindConstants(ctx, gpu::Stage::Vertex, CB_LIGHT, light);
    BindConstants(ctx, gpu::Stage::Pixel, CB_LIGHT, light);
    ctx->Draw(CUBE_VERTICES, 0);
}

// The projector's picture from the texture table. Nothing else loads the
// pictures of the projectors made at run time (lamps, vehicle lights): one
// not in the table yet is loaded on its first frame, so that the projector
// does not shine an empty picture (black, adding nothing). Names that the
// table never finds (under four characters) are not loaded every frame.
const strTexture* ProjectorPicture(const strObject& object)
{
    if (const strTexture* picture = Renderer.FindTexture(object.szFileName))
        return picture;
    if (std::strlen(object.szFileName) < 4)
        return nullptr;
    return Renderer.TextureOfSlot(Renderer.GetTexture(object.szFileName, false));
}

} // namespace

void EPostProcess::UpdateLightVolumes()
{
    const vm::Float3& camera = g_Camera.vPosition;
    for (int32_t slot = FIRST_LIGHT; slot < FIRST_SPRITE; ++slot) {
        strObject& object = Engine.m_hObjects[slot];
        if (!object.bActive)
            continue;
        const float r = object.fRadius;
        const vm::Float3& p = object.vPosition;
        object.bCameraInside = std::fabs(camera.x - p.x) < r && std::fabs(camera.y - p.y) < r &&
                               std::fabs(camera.z - p.z) < r;
    }
}

// What the light passes bind before their volumes: the cube, the frame's
// matrices and scene constants (the sun, sky and fog the lights take off the
// scene's colour), the scene and its depth, blending and the outside states.
static void BeginLightPass(gpu::Context* ctx, EPostProcess& pp, int32_t effect, gpu::BlendState* blend)
{
    ctx->SetBlendState(blend);
    EffectMgr.Apply(effect, ctx);
    ctx->SetInputLayout(pp.m_pQuadLayout);
    ctx->SetTopology(gpu::Topology::TriangleList);
    ctx->SetDepthStencilState(g_pDepthNoWrite, 1);
    ctx->SetRasterizerState(g_pRasterizerCullBack);
    BindConstants(ctx, gpu::Stage::Vertex, CB_MATRICES, g_pCBMatrices);
    BindConstants(ctx, gpu::Stage::Pixel, CB_MATRICES, g_pCBMatrices);
    BindConstants(ctx, gpu::Stage::Pixel, CB_SCENE, g_pCBSceneParams);
    BindConstants(ctx, gpu::Stage::Pixel, CB_INV_VIEW, pp.m_pcbInvView);
    const uint32_t stride = CUBE_STRIDE, offset = 0;
    ctx->SetVertexBuffers(0, 1, &pp.m_pCubeVB, &stride, &offset);
    gpu::ShaderResourceView* views[3] = {pp.m_DefTarget[0].pSRV, pp.m_DefTarget[1].pSRV, g_pSRView};
    ctx->SetShaderResources(gpu::Stage::Pixel, 0, 3, views);
    ctx->SetSamplers(gpu::Stage::Pixel, 0, 1, &g_pLinearSampler);
}

EPPEffect EPostProcess::ComposeShader() const
{
    if (g_Settings.DrawNormals)
        return EPPEffect::DeferredNN;
    if (g_Settings.DrawShadows)
        return EPPEffect::Deferred;
    // Without shadows a surface keeps the share (sky x occlusion + sun) /
    // max(sky + sun, 0.001) of its colour, sky the ambient light's luma: 1
    // exactly while the occlusion is blank and the sky alone is above the
    // floor, whatever the surface's normal, position or fog. The composition
    // is then the scene's colour, with no position or normal rebuilt.
    const vm::Float3& ambient = UploadedSceneParams().vAmbientColour;
    const float sky = LUMA_RED * ambient.x + LUMA_GREEN * ambient.y + LUMA_BLUE * ambient.z;
    if (!s_bFullPassesOnly && m_bOcclusionBlank && sky >= UNSHADED_SKY_LUMA && PixelShader(EPPEffect::DeferredUnshaded))
        return EPPEffect::DeferredUnshaded;
    return EPPEffect::DeferredNoShadow;
}

void EPostProcess::ComposeDeferred(gpu::Context* ctx)
{
    const strPPTargetSizes s = PPTargetSizes(g_Settings.ScreenWidth, g_Settings.ScreenHeight);
    gpu::RenderTargetView* hdr = m_HDRTarget.pRTV;
    ctx->SetRenderTargets(1, &hdr, nullptr);
    gpu::ShaderResourceView* views[6] = {m_DefTarget[0].pSRV, m_DefTarget[1].pSRV, g_pSRView, m_AOTarget.pSRV,
                                         ESkyProjector::ShadowView(0), ESkyProjector::ShadowView(1)};
    ctx->SetShaderResources(gpu::Stage::Pixel, 0, 6, views);
    BindConstants(ctx, gpu::Stage::Vertex, CB_MATRICES, g_pCBMatrices);
    BindConstants(ctx, gpu::Stage::Pixel, CB_MATRICES, g_pCBMatrices);
    BindConstants(ctx, gpu::Stage::Pixel, CB_SCENE, g_pCBSceneParams);
    BindConstants(ctx, gpu::Stage::Pixel, CB_INV_VIEW, m_pcbInvView);
    ctx->SetSamplers(gpu::Stage::Pixel, SAMPLER_COMPARISON, 1, &g_pComparisonSampler);
    BindQuadState(ctx);
    DrawFullScreen(ctx, PixelShader(ComposeShader()), s.width, s.height);

    // The volumes are tested against the scene's depth, which their shaders
    // read at the same time.
    ctx->SetRenderTargets(1, &hdr, g_pDepthReadOnlyView);
    ctx->SetTopology(gpu::Topology::TriangleList);
    if (RenderLights(ctx))
        RenderMinusLights(ctx);
    RenderProjectors(ctx);
    gpu::ShaderResourceView* none[6] = {};
    ctx->SetShaderResources(gpu::Stage::Pixel, 0, 6, none);
    ctx->SetRenderTargets(1, &hdr, g_pDepthStencilView);
}

bool EPostProcess::RenderLights(gpu::Context* ctx)
{
    BeginLightPass(ctx, *this, g_iDeferredLightEffect, g_pBlendAdditive);
    CVolumeStates states(ctx);
    bool negative = false;
    for (int32_t slot = FIRST_LIGHT; slot < Engine.m_LightMark; ++slot) {
        const strObject& object = Engine.m_hObjects[slot];
        if (!object.bActive || !object.bVisible)
            continue;
        if (object.fLightIntensity[0] < 0.0f) {
            negative = true;
            continue;
        }
        // Lights of the world file are drawn by the scene's own lighting.
        if (object.bWorldFile || object.bLinearScatter)
            continue;
        states.For(object);
        DrawVolume(ctx, object);
    }
    states.End();
    ctx->SetBlendState(g_pBlendOpaque);
    return negative;
}

void EPostProcess::RenderMinusLights(gpu::Context* ctx)
{
    if (!g_Settings.DrawLights)
        return;
    BeginLightPass(ctx, *this, g_iDeferredMinusLightEffect, g_pBlendMultiply);
    CVolumeStates states(ctx);
    for (int32_t slot = FIRST_LIGHT; slot < Engine.m_LightMark; ++slot) {
        const strObject& object = Engine.m_hObjects[slot];
        if (!object.bActive || !object.bVisible || object.bWorldFile || object.fLightIntensity[0] >= 0.0f ||
            object.fCameraDistance > MINUS_LIGHT_DISTANCE)
            continue;
        states.For(object);
        DrawVolume(ctx, object);
    }
    states.End();
    ctx->SetBlendState(g_pBlendOpaque);
}

void EPostProcess::RenderProjectors(gpu::Context* ctx)
{
    if (!g_Settings.DrawProjectors)
        return;
    BeginLightPass(ctx, *this, g_iDeferredProjectorEffect, g_pBlendAdditive);
    CVolumeStates states(ctx);
    const vm::Matrix camera = CameraViewProj();
    for (int32_t slot = FIRST_PROJECTOR; slot < Engine.m_ProjectorMark; ++slot) {
        const strObject& object = Engine.m_hObjects[slot];
        if (!object.bActive || !object.bVisible || object.bWorldFile || object.fLightIntensity[0] < 0.0f)
            continue;
        states.For(object);
        if (void* data = m_pProjMatrices ? ctx->MapDiscard(m_pProjMatrices) : nullptr) {
            vm::Float4x4 block[2];
            vm::StoreFloat4x4(block[0], vm::MatrixTranspose(camera));
            vm::StoreFloat4x4(block[1], vm::MatrixTranspose(vm::LoadFloat4x4(object.mMotion[1])));
            std::memcpy(data, block, sizeof(block));
            ctx->Unmap(m_pProjMatrices);
            BindConstants(ctx, gpu::Stage::Pixel, CB_PROJECTOR, m_pProjMatrices);
        } else {
            Console.Print("FAILED to Map EPostProcess::m_pProjMatrices");
        }
        const strTexture* picture = ProjectorPicture(object);
        gpu::ShaderResourceView* view = picture ? picture->pView : nullptr;
        ctx->SetShaderResources(gpu::Stage::Pixel, SR_PROJECTOR, 1, &view);
        DrawVolume(ctx, object);
    }
    states.End();
    ctx->SetBlendState(g_pBlendOpaque);
}

void AOParamBlock(float aoPower, uint8_t aoEnable, float* params)
{
    const float block[gpu::AO_PARAMS] = {2.32f, 8.0f, 30.0f, aoPower * 0.9f, 1.1f,
                                         0.0f,  aoEnable == 2 ? 1.0f : 0.0f, 15.0f, 3.0f, 1.0f};
    std::copy(block, block + gpu::AO_PARAMS, params);
}

void EPostProcess::ComputeAO(gpu::Context* ctx)
{
    if (!m_bResourcesCreated || !ctx || Engine.m_FrameNumber < AO_FIRST_FRAME)
        return;
    const int32_t hour = static_cast<int32_t>(ConsoleGetTarget(EConsoleTarget::Hour));
    const float nearZ = g_Camera.fNearZ, farZ = GetFarZ();
    if (!m_bAOParamsSent || m_AOLastEnable != g_Settings.AOEnable || m_AOLastHour != hour) {
        m_AOLastEnable = g_Settings.AOEnable;
        m_AOLastHour = hour;
        if (gpu::SetViewSpaceDepthsForAO(g_pDevice, g_pSRView, nearZ, farZ, 0.0f, 1.0f, 0.0f) != 0)
            Console.Print("SetViewSpaceDepthsForAO FAILED");
        float params[gpu::AO_PARAMS];
        AOParamBlock(ConsoleGetTarget(EConsoleTarget::AOPower), g_Settings.AOEnable, params);
        if (gpu::SetAOParams(params) != 0)
            Console.Print("SetAOParams FAILED");
        m_bAOParamsSent = 1;
    }

    gpu::RenderTargetView* saved[gpu::MAX_RENDER_TARGETS];
    gpu::DepthStencilView* savedDepth = nullptr;
    ctx->GetRenderTargets(saved, &savedDepth);
    const gpu::Viewport savedViewport = ctx->GetViewport();
    ctx->SetRenderTargets(1, &m_AOTarget.pRTV, nullptr);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    ctx->ClearRenderTarget(m_AOTarget.pRTV, white);
    m_bOcclusionBlank = !g_Settings.AOEnable;
    if (g_Settings.AOEnable) {
        if (gpu::SetViewSpaceDepthsForAO(g_pDevice, g_pSRView, nearZ, farZ, 0.0f, 1.0f, 0.0f) != 0)
            Console.Print("SetViewSpaceDepthsForAO FAILED");
        // The kit rebuilds positions with the camera's own field of view.
        if (gpu::RenderAO(g_pDevice, ctx, m_AOTarget.pRTV, g_Camera.fFovFactor * AO_FIELD_OF_VIEW) != 0)
            Console.Print("RenderAO FAILED");
    }
    ctx->SetRenderTargets(2, saved, savedDepth);
    ctx->SetViewport(savedViewport);
}
