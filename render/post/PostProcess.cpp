// Post-processing's resources: the defaults, the light-volume cube, the
// targets, buffers, samplers and quad made at world start and released at
// world end, and the thirteen effects loaded once.
#include "render/post/PostProcess.h"

#include "core/console/Console.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Settings.h"
#include "platform/gpu/Device.h"
#include "render/device/DeviceGlobals.h"
#include "render/device/RenderTargets.h"
#include "render/effects/EffectMgr.h"

#include <cstdio>
#include <cstring>

namespace gpu = plat::gpu;

namespace {

// Builds and frees the GPU objects that the post-processing passes share. The constructor fills
// the light cube in memory; CreateResources first releases what an earlier call left, then makes
// constant buffers, effects, input layout, samplers, vertex buffers and targets. The effects must
// come before the layout, which is made from the loaded QuadVS effect. m_bResourcesCreated is set
// near the end, so after an early return BeginScene, Render and FinalCombine do nothing. Release
// clears that flag but keeps the effect indices, which LoadEffects checks by name before reusing
// them.
constexpr uint32_t SUN_FLARE_BYTES = 64;
constexpr uint32_t PROJ_MATRICES_BYTES = 128;
// Two arrays of PP_TAPS registers of 16 bytes, 2 * 15 * 16 = 480: GaussianPass puts the offsets
// first and the weights after them.
constexpr uint32_t BLOOM_BYTES = 2 * PP_TAPS * 16;
// Must equal the size of strInvView in PostProcessChain.cpp: a 64-byte matrix and twelve floats,
// 64 + 48 = 112.
constexpr uint32_t INV_VIEW_BYTES = 112;
constexpr uint32_t FXAA_BYTES = 16;
constexpr uint32_t QUAD_VERTEX_BYTES = 24;
// Powers of three, so a 3x3 downscale takes one level exactly to the next. Index 0 is the 1x1
// result, and the measuring starts at the last index, with 81.
constexpr uint32_t TONEMAP_SIDES[PP_TONEMAP_TARGETS] = {1, 3, 9, 27, 81};

// Name and entry point of each effect (the vertex stage only for the quad's).
struct strPPEffectEntry {
    const char* name;
    const char* entry;
};
// Indexed by EPPEffect, so the rows must keep the enum's order. LoadEffects compares the name with
// the effect table, while the entry is the shader function; the two may differ, as in the
// DeferredNoShadowPS row.
constexpr strPPEffectEntry PP_EFFECT_ENTRIES[PP_EFFECTS] = {
    {"DownScale2x2_Lum", "DownScale2x2_Lum"},
    {"DownScale3x3", "DownScale3x3"},
    {"Copy", "Copy"},
    {"FinalCombine", "FinalCombine"},
    {"FinalCombineR", "FinalCombineR"},
    {"DownScale3x3_BrightPass", "DownScale3x3_BrightPass"},
    {"Bloom", "Bloom"},
    {"SunFlarePS", "SunFlarePS"},
    {"DeferredPS", "DeferredPS"},
    {"DeferredNNPS", "DeferredNNPS"},
    {"DeferredNoShadowPS", "DeferredNoShadowsPS"},
    {"HDRPS", "HDRPS"},
    {"QuadVS", "QuadVS"},
    {"DeferredUnshadedPS", "DeferredUnshadedPS"},
    {"FinalCombineBare", "FinalCombineBare"},
    {"FinalCombineRBare", "FinalCombineRBare"},
};

// Corners in triangle-strip order: top left, top right, bottom left, bottom right. The positions
// are already in clip space, and the second texture coordinate runs from 0 at the top to 1 at the
// bottom.
constexpr float QUAD_VERTICES[4][6] = {
    {-1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f},
    {1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f},
    {-1.0f, -1.0f, 0.0f, 1.0f, 0.0f, 1.0f},
    {1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 1.0f},
};

gpu::Buffer* MakeBuffer(uint32_t bytes, gpu::Usage usage, uint32_t bind, const void* data)
{
    gpu::BufferDesc desc;
    desc.byteWidth = bytes;
    desc.usage = usage;
    desc.bindFlags = bind;
    return g_pDevice->CreateBuffer(desc, data);
}

// Dynamic buffers are the ones rewritten through MapDiscard, such as bloom and FXAA; the others
// are filled through UpdateSubresource. A new buffer's kind must match the way it is uploaded. No
// initial data is passed, so a buffer has to be filled before a pass reads it.
gpu::Buffer* MakeConstants(uint32_t bytes, bool dynamic)
{
    return MakeBuffer(bytes, dynamic ? gpu::Usage::Dynamic : gpu::Usage::Default, gpu::BIND_CONSTANT_BUFFER,
                      nullptr);
}

// The messages stand in the order texture, render-target view, shader-resource view, one for each
// part that can fail.
constexpr strTargetLogs DEF_LOGS = {"FAILED to create PostProcess def target texture2D!",
                                    "FAILED to create PostProcess def target RTV texture2D!",
                                    "FAILED to create PostProcess def target RV texture2D!"};
constexpr strTargetLogs HDR_LOGS = {"FAILED to create HDR target texture2D!",
                                    "FAILED to create HDR target RTV texture2D!",
                                    "FAILED to create HDR target RV texture2D!"};
// Shared by the picture target and the occlusion target, so this log line alone does not tell
// which of them failed.
constexpr strTargetLogs PP_LOGS = {"FAILED to create PostProcess target texture2D!",
                                   "FAILED to create PostProcess target RTV texture2D!",
                                   "FAILED to create PostProcess target RV texture2D!"};
constexpr strTargetLogs HALF_LOGS = {"FAILED to create PostProcess color texture2D 0!",
                                     "FAILED to create PostProcess color RTV texture2D!",
                                     "FAILED to create PostProcess color RV texture2D!"};
constexpr strTargetLogs TONEMAP_LOGS = {"Failed to create g_apTexToneMap11", "Failed to create g_apTexToneMapRTV11",
                                        "Failed to create g_apTexToneMapRV11"};
constexpr strTargetLogs BLOOM_LOGS = {"Failed to create g_apTexBloom11", "Failed to create g_apTexBloomRTV11",
                                      "Failed to create g_apTexBloomRV11"};
constexpr strTargetLogs BRIGHT_LOGS = {"Failed to create g_pTexBrightPass11",
                                       "Failed to create g_pTexBrightPassRTV11",
                                       "Failed to create g_pTexBrightPassRV11"};

// A target of that size (0 counting as 1) and format with its views; false
// (logged) when any part is refused. `index` >= 0 is added to the log line.
bool MakeTarget(strPPTarget* target, uint32_t width, uint32_t height, gpu::Format format,
                const strTargetLogs& logs, int index = -1)
{
    // The raising to 1 matters for the divided sizes: a screen 10 pixels wide gives a bloom width
    // of 10 / 12 = 0.
    return CreateTargetWithViews(width ? width : 1, height ? height : 1, format, logs, &target->pTexture,
                                 &target->pRTV, &target->pSRV, index);
}

void ReleaseTarget(strPPTarget* target)
{
    // The views go before the texture they look into.
    gpu::SafeRelease(target->pSRV);
    gpu::SafeRelease(target->pRTV);
    gpu::SafeRelease(target->pTexture);
}

} // namespace

strPPTargetSizes PPTargetSizes(uint32_t width, uint32_t height)
{
    // Example: 1920 x 1080 gives halves of 960 x 540 and a bloom size of 160 x 135. The passes
    // call this again for their viewports, so the result must match the sizes used when the
    // targets were made.
    return {width, height, width / 2, height / 2, width / 12, height / 8};
}

EPostProcess::EPostProcess()
{
    // -1 means that no effect is loaded; PixelShader returns null for it.
    for (int32_t& effect : m_Effects)
        effect = -1;
    BuildCube();
}

// Frees no GPU objects: the raw pointers are given back by Release, which has to be called while
// the device objects are still valid.
EPostProcess::~EPostProcess() = default;

// Each face's two triangles wound clockwise seen from outside, so back-face
// culling keeps the faces turned to the camera.
void EPostProcess::BuildCube()
{
    // Corners 0 to 3 lie at z = -1 and 4 to 7 at z = 1, in the same x and y order, so corner i + 4
    // is straight behind corner i.
    static constexpr float C[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                      {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    // Corners of each face in clockwise order seen from outside.
    static constexpr int FACES[6][4] = {{0, 3, 2, 1}, {5, 6, 7, 4}, {4, 7, 3, 0},
                                        {1, 2, 6, 5}, {3, 7, 6, 2}, {4, 0, 1, 5}};
    int v = 0;
    for (const auto& face : FACES) {
        // Splits a face along the diagonal from its first to its third corner, which keeps the
        // winding in both halves. Face {0, 3, 2, 1} becomes triangles 0, 3, 2 and 0, 2, 1. Six
        // faces of six vertices fill the 36 rows of m_Cube exactly.
        const int order[6] = {face[0], face[1], face[2], face[0], face[2], face[3]};
        for (int corner : order) {
            m_Cube[v][0] = C[corner][0];
            m_Cube[v][1] = C[corner][1];
            m_Cube[v][2] = C[corner][2];
            m_Cube[v][3] = 1.0f;
            m_Cube[v][4] = 0.0f;
            m_Cube[v][5] = 0.0f;
            ++v;
        }
    }
}

void EPostProcess::LoadEffects()
{
    // Loaded once and kept: the effect table has no way to free single
    // entries, and loading them at every world start would fill it.
    // The table may have been emptied since (shut-down, device tests): the
    // kept indices count only while each still names its effect.
    bool kept = m_bEffectsLoaded != 0;
    // Stops at the first index that no longer fits; one misplaced effect makes the whole set load
    // again.
    for (int i = 0; kept && i < PP_EFFECTS; ++i) {
        const int32_t index = m_Effects[i];
        // A negative index, left by a failed load, counts as kept, so the failure is not retried
        // at each world start. The count is tested before Slot is called, so a stale index is not
        // looked up in a shorter table.
        kept = index < 0 || (index < EffectMgr.Count() &&
                             std::strcmp(EffectMgr.Slot(index).name, PP_EFFECT_ENTRIES[i].name) == 0);
    }
    if (kept)
        return;
    for (int i = 0; i < PP_EFFECTS; ++i) {
        const strPPEffectEntry& e = PP_EFFECT_ENTRIES[i];
        // QuadVS is the one entry that goes in as a vertex shader; the rest pass their entry point
        // as the pixel stage.
        const bool vertex = static_cast<EPPEffect>(i) == EPPEffect::QuadVS;
        m_Effects[i] = EffectMgr.LoadEffect(e.name, "PostProcess", vertex ? e.entry : nullptr,
                                            vertex ? nullptr : e.entry, nullptr, nullptr);
    }
    m_bEffectsLoaded = 1;
}

gpu::Shader* EPostProcess::PixelShader(EPPEffect effect) const
{
    // The index is checked against the current count because the table can shrink after loading.
    // FinalShader relies on the null result to fall back to the full pass.
    const int32_t index = m_Effects[static_cast<int>(effect)];
    if (index < 0 || index >= EffectMgr.Count())
        return nullptr;
    return EffectMgr.Slot(index).shaders[EFFECT_PS];
}

void EPostProcess::CreateResources()
{
    Console.Print("EPostProcess::CreateResources");
    if (!g_pDevice)
        return;
    // Frees the objects of an earlier call, so calling this twice does not leak, and clears
    // m_bResourcesCreated until the new set is complete.
    Release();
    // A failure here is logged and creation goes on; RenderSunFlare tests this buffer before it
    // uploads to it.
    if (!(m_pSunFlare = MakeConstants(SUN_FLARE_BYTES, false)))
        Console.Print("FAILED to create PostProcess::m_pSunFlare");
    if (!(m_pProjMatrices = MakeConstants(PROJ_MATRICES_BYTES, true)))
        Console.Print("FAILED to create PostProcess::m_pProjMatrices");

    Console.Print("Creating PP shaders");
    LoadEffects();

    Console.Print("Creating PP quad layout");
    // The layout of QUAD_VERTICES: four floats of position, then two of texture coordinates at
    // byte 16, 24 bytes in total.
    const gpu::InputElement quadElements[2] = {
        {"POSITION", 0, gpu::Format::Rgba32F, 0, 0},
        {"TEXCOORD", 0, gpu::Format::Rg32F, 0, 16},
    };
    const int32_t quadEffect = m_Effects[static_cast<int>(EPPEffect::QuadVS)];
    m_pQuadLayout = quadEffect >= 0 ? EffectMgr.CreateInputLayout(quadEffect, quadElements, 2, "PostProcess quad")
                                    : nullptr;
    // From here a failure ends creation. What was already made stays in its members until the next
    // Release, and the flag stays 0.
    if (!m_pQuadLayout) {
        Console.Print("FAILED to create PostProcess Quad layout");
        return;
    }

    Console.Print("Creating PP samplers");
    gpu::SamplerDesc sampler;
    sampler.minFilter = sampler.magFilter = sampler.mipFilter = gpu::Filter::Linear;
    if (!(m_pLinearSampler = g_pDevice->CreateSampler(sampler))) {
        Console.Print("FAILED to create HDR sampler linear");
        return;
    }
    sampler.minFilter = sampler.magFilter = sampler.mipFilter = gpu::Filter::Point;
    if (!(m_pPointSampler = g_pDevice->CreateSampler(sampler))) {
        Console.Print("FAILED to create HDR sampler point");
        return;
    }

    if (!(m_pcbBloom = MakeConstants(BLOOM_BYTES, true))) {
        Console.Print("FAILED to create HDR g_pcbBloom");
        return;
    }
    if (!(m_pcbInvView = MakeConstants(INV_VIEW_BYTES, false))) {
        Console.Print("FAILED to create HDR g_pcbInvView");
        return;
    }
    if (!(m_pcbFXAA = MakeConstants(FXAA_BYTES, true))) {
        Console.Print("FAILED to create PostProcess m_pcbFXAA");
        return;
    }
    if (!(m_pQuadVB = MakeBuffer(sizeof(QUAD_VERTICES), gpu::Usage::Default, gpu::BIND_VERTEX_BUFFER, QUAD_VERTICES)))
        Console.Print("FAILED to create HDR Screen Quad");
    if (!(m_pCubeVB = MakeBuffer(sizeof(m_Cube), gpu::Usage::Default, gpu::BIND_VERTEX_BUFFER, m_Cube)))
        Console.Print("FAILED to create HDR g_pCubeVB");

    // The screen size is fixed into the targets here, while the passes read g_Settings again in
    // each frame. After a change of size the targets must be created again before the next pass.
    const strPPTargetSizes s = PPTargetSizes(g_Settings.ScreenWidth, g_Settings.ScreenHeight);
    for (strPPTarget& target : m_DefTarget)
        if (!MakeTarget(&target, s.width, s.height, gpu::Format::Rgba8, DEF_LOGS))
            return;
    Console.Print("Creating HDR");
    if (!MakeTarget(&m_HDRTarget, s.width, s.height, gpu::Format::Rgba16F, HDR_LOGS))
        return;
    Console.Print("Creating PP render targets");
    if (!MakeTarget(&m_PPTarget, s.width, s.height, gpu::Format::Rgba8, PP_LOGS) ||
        !MakeTarget(&m_AOTarget, s.width, s.height, gpu::Format::R8, PP_LOGS) ||
        !MakeTarget(&m_BlurTarget, s.halfWidth, s.halfHeight, gpu::Format::Rgba8, HALF_LOGS))
        return;
    for (strPPTarget& target : m_HalfTarget)
        if (!MakeTarget(&target, s.halfWidth, s.halfHeight, gpu::Format::Rgba8, HALF_LOGS))
            return;
    // The index is added to the log line, so a failure names its level of the chain.
    for (int i = 0; i < PP_TONEMAP_TARGETS; ++i)
        if (!MakeTarget(&m_ToneMap[i], TONEMAP_SIDES[i], TONEMAP_SIDES[i], gpu::Format::R32F, TONEMAP_LOGS, i))
            return;
    for (int i = 0; i < 2; ++i)
        if (!MakeTarget(&m_Bloom[i], s.bloomWidth, s.bloomHeight, gpu::Format::Rgba8, BLOOM_LOGS, i))
            return;
    if (!MakeTarget(&m_BrightPass, s.bloomWidth, s.bloomHeight, gpu::Format::Rgba8, BRIGHT_LOGS))
        return;
    // A new world's ambient occlusion starts white.
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    pImmediateContext->ClearRenderTarget(m_AOTarget.pRTV, white);
    // True because of the clear just above; it must be reset once real occlusion is drawn into the
    // target.
    m_bOcclusionBlank = 1;
    // The new bloom and sun-flare targets have not been cleared, so they may not count as black
    // yet. Render sets both flags from the settings after it has drawn or cleared the targets.
    m_bBloomBlank = 0;
    m_bSunFlareBlank = 0;
    // Set after the last target exists, which lets the frame methods use the targets without
    // testing them one by one.
    m_bResourcesCreated = 1;
    Console.Print("exit EPostProcess::CreateResourcess");
}

// Also runs at the start of CreateResources, when the members may still be null or only partly
// filled after a failed creation. A new target or buffer member has to be added to these lists, or
// it leaks at world end.
void EPostProcess::Release()
{
    for (strPPTarget* target : {&m_DefTarget[0], &m_DefTarget[1], &m_HDRTarget, &m_PPTarget, &m_AOTarget,
                                &m_BlurTarget, &m_HalfTarget[0], &m_HalfTarget[1], &m_BrightPass, &m_Bloom[0],
                                &m_Bloom[1]})
        ReleaseTarget(target);
    for (strPPTarget& target : m_ToneMap)
        ReleaseTarget(&target);
    for (gpu::Buffer** buffer :
         {&m_pSunFlare, &m_pProjMatrices, &m_pcbBloom, &m_pcbInvView, &m_pcbFXAA, &m_pQuadVB, &m_pCubeVB})
        gpu::SafeRelease(*buffer);
    gpu::SafeRelease(m_pQuadLayout);
    gpu::SafeRelease(m_pPointSampler);
    gpu::SafeRelease(m_pLinearSampler);
    // Turns the frame methods off until the next creation. m_bEffectsLoaded and m_Effects are left
    // as they are for the next world.
    m_bResourcesCreated = 0;
}
