// Post-processing: the scene passes draw into two screen-size scene targets
// and the depth buffer; post-processing lights them (sun shadows, ambient
// occlusion, point lights and projectors) into an HDR target, draws the world
// effects over it, measures the average luminance and tone-maps, anti-aliases
// (or copies), draws the water, blurs a half-size copy for depth of field,
// draws the sun's light shafts, extracts and blurs bloom, and composes the
// picture with a colour palette into the back buffer.
//
// The targets, buffers, samplers and quad are made at world start and
// released at world end; the thirteen effects load at the first world start
// and are kept (the effect table cannot free single entries). The deferred
// lighting and ambient occlusion live in DeferredLighting.cpp, the chain in
// PostProcessChain.cpp, the sun and the focus in PostProcessFocus.cpp.
// Main thread only.
#pragma once

#include "platform/math/VMath.h"

#include <cstdint>

namespace plat::gpu {
class Context;
struct Buffer;
struct Texture;
struct RenderTargetView;
struct ShaderResourceView;
struct Sampler;
struct InputLayout;
struct Shader;
}
struct strTexture;

// The thirteen post-processing effects, in load order.
enum class EPPEffect : uint8_t {
    DownScale2x2Lum, DownScale3x3, Copy, FinalCombine, FinalCombineR, BrightPass, Bloom, SunFlare, Deferred,
    DeferredNN, DeferredNoShadow, HDR, QuadVS,
    // The same pictures with less work, for the frames whose inputs make
    // terms vanish (see ComposeShader, FinalShader).
    DeferredUnshaded, FinalCombineBare, FinalCombineRBare, Count
};
constexpr int PP_EFFECTS = static_cast<int>(EPPEffect::Count);
constexpr int PP_TAPS = 15;
constexpr int PP_TONEMAP_TARGETS = 5;

// A render target with its two views.
struct strPPTarget {
    plat::gpu::Texture* pTexture = nullptr;
    plat::gpu::RenderTargetView* pRTV = nullptr;
    plat::gpu::ShaderResourceView* pSRV = nullptr;
};

// The sizes of the targets for a screen (integer division).
struct strPPTargetSizes {
    uint32_t width, height;          // full screen
    uint32_t halfWidth, halfHeight;  // blurs and the sun shafts
    uint32_t bloomWidth, bloomHeight;   // bright pass and bloom: w/12 x h/8
};
strPPTargetSizes PPTargetSizes(uint32_t width, uint32_t height);

// The sun-flare constants of a frame (64 bytes): the sun's screen position
// and 1.0, the sky-light colour and 0.0, then 24.0, 1.0, 2700.0, 0.98, 0.009,
// the flare's strength (multiplier x (1 - rain clamped to 0..1)) and two
// zeros.
struct strSunFlareBlock {
    float values[16];
};
static_assert(sizeof(strSunFlareBlock) == 64, "sun-flare block");
strSunFlareBlock SunFlareBlock(const vm::Float3& sunScreen, const vm::Float3& skyLight, float multiplier,
                               float rain);

// The ambient-occlusion kit's parameter block (ten values): 2.32, 8, 30.0,
// `AOPower` x 0.9, 1.1, 0, 1 for `AOEnable` 2 (else 0), 15, 3.0, 1.
void AOParamBlock(float aoPower, uint8_t aoEnable, float* params);

// The focus targets for what the camera's forward ray met (its distance):
// near at the hit, far a multiple of it by distance band (at least 6); from
// 90 on, or without a hit, fixed shares of the far clip distance. `close` is
// set for a hit nearer than 2.
void FocusTargetsForHit(bool hit, float distance, float farClip, float* nearTarget, float* farTarget, bool* close);

class EPostProcess {
public:
    EPostProcess();
    virtual ~EPostProcess();
    EPostProcess(const EPostProcess&) = delete;
    EPostProcess& operator=(const EPostProcess&) = delete;

    // Once a frame from the engine update.
    void UpdateSunScreenPosition();
    // Once a frame from the renderer's update: the depth-of-field focus.
    void UpdateFocus();
    // Ambient occlusion of the scene, after the fields and grass are drawn.
    void ComputeAO(plat::gpu::Context* context);
    // World start: the targets, buffers and effects of post-processing;
    // world end: all of them released (the effects stay loaded).
    void CreateResources();
    void Release();

    // ---- The frame's scene (render sequence) ----
    // Marks the lights and projectors whose range cube holds the camera.
    void UpdateLightVolumes();
    // Binds the scene targets before the scene passes.
    void BeginScene();
    // The chain after the scene passes, ending with the picture in the back
    // buffer.
    void Render();
    // The last pass; alone, it puts the last post-processed picture into the
    // back buffer again (behind the menu).
    void FinalCombine(plat::gpu::Context* context);

    // ---- Steps of the chain ----
    void ComposeDeferred(plat::gpu::Context* context);
    bool RenderLights(plat::gpu::Context* context);
    void RenderMinusLights(plat::gpu::Context* context);
    void RenderProjectors(plat::gpu::Context* context);
    void DrawFullScreen(plat::gpu::Context* context, plat::gpu::Shader* pixelShader, uint32_t width, uint32_t height);
    // 15 taps at -7..+7 texels: offsets k / size, weights exp(-k^2 / 2s^2) /
    // sqrt(2 pi s^2) x multiplier (the centre tap without the multiplier).
    static void GaussianTaps(float size, float* offsets, vm::Float4* weights, float sigma, float multiplier);

    uint8_t m_bResourcesCreated = 0;
    uint8_t m_bEffectsLoaded = 0;
    int32_t m_Effects[PP_EFFECTS];

    strPPTarget m_DefTarget[2];
    strPPTarget m_HDRTarget;
    strPPTarget m_PPTarget;
    strPPTarget m_AOTarget;
    strPPTarget m_BlurTarget;
    strPPTarget m_HalfTarget[2];
    strPPTarget m_ToneMap[PP_TONEMAP_TARGETS];
    strPPTarget m_BrightPass;
    strPPTarget m_Bloom[2];

    plat::gpu::Buffer* m_pSunFlare = nullptr;
    plat::gpu::Buffer* m_pProjMatrices = nullptr;
    plat::gpu::Buffer* m_pcbBloom = nullptr;
    plat::gpu::Buffer* m_pcbInvView = nullptr;
    plat::gpu::Buffer* m_pcbFXAA = nullptr;
    plat::gpu::Buffer* m_pQuadVB = nullptr;
    plat::gpu::Buffer* m_pCubeVB = nullptr;
    plat::gpu::InputLayout* m_pQuadLayout = nullptr;
    plat::gpu::Sampler* m_pPointSampler = nullptr;
    plat::gpu::Sampler* m_pLinearSampler = nullptr;

    // The light volume: a cube from -1 to 1, 36 vertices of (x, y, z, 1, u, v).
    float m_Cube[36][6] = {};

    // The sun on the screen (0..1 each way; 10, 10 behind the camera).
    vm::Float3 m_vSunScreen{10.0f, 10.0f, 0.0f};
    float m_fBlurSigma = 2.0f;
    float m_fFocusNear = 10.0f;
    float m_fFocusFar = 8800.0f;
    float m_fFocusNearTarget = 10.0f;
    float m_fFocusFarTarget = 8800.0f;
    float m_fFocusTimer = 0.0f;
    uint8_t m_bCloseFocus = 0;
    strTexture* m_pPaletteTexture = nullptr;

    // Ambient occlusion: the parameters were sent to the kit for this
    // `AOEnable` and this whole hour.
    uint8_t m_bAOParamsSent = 0;
    uint8_t m_AOLastEnable = 0;
    int32_t m_AOLastHour = -1;

    // What the targets hold that the composing passes read: the occlusion
    // target cleared to white without an occlusion drawn into it, the bloom
    // and the sun-flare targets cleared to black. While they do, the passes
    // reading them may leave them out (the picture is the same).
    uint8_t m_bOcclusionBlank = 0;
    uint8_t m_bBloomBlank = 0;
    uint8_t m_bSunFlareBlank = 0;

    // The composition and final pass to draw: the ones the settings name, or
    // their lighter forms while the blank targets and the light make the
    // left-out terms exactly neutral. Tests set s_bFullPassesOnly to compare.
    EPPEffect ComposeShader() const;
    EPPEffect FinalShader() const;
    static inline bool s_bFullPassesOnly = false;

private:
    void BuildCube();
    void LoadEffects();
    plat::gpu::Shader* PixelShader(EPPEffect effect) const;
    void BindQuad(plat::gpu::Context* context);
    void GaussianPass(plat::gpu::Context* context, const strPPTarget& source, const strPPTarget& target,
                      uint32_t width, uint32_t height, float size, bool horizontal, float sigma, float multiplier,
                      plat::gpu::Sampler* sampler);
    void MeasureLuminanceAndToneMap(plat::gpu::Context* context);
    void ResolveScene(plat::gpu::Context* context);
    void BlurScene(plat::gpu::Context* context);
    void RenderSunFlare(plat::gpu::Context* context);
    void RenderBloom(plat::gpu::Context* context);
    void UploadInvView(plat::gpu::Context* context);

public:
    void BindQuadState(plat::gpu::Context* context) { BindQuad(context); }
};

extern EPostProcess& PostProcess;
