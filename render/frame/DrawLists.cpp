// The renderer's per-frame draw lists, the wind, the per-world set-up and the
// order of the scene passes. The lists name the textures at least one
// visible object draws with, so the passes change state texture by texture.
#include "render/Renderer.h"

#include "core/base/MathUtil.h"
#include "core/console/Console.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Debug.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "environment/GroundMgr.h"
#include "environment/Terrain.h"
#include "farm/PlantGrassMgr.h"
#include "farm/PlantMgr.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/PassTimes.h"
#include "render/frame/RenderStats.h"
#include "render/frame/SkyProjector.h"
#include "render/post/PostProcess.h"
#include "world/ObjectMgr.h"
#include "world/SaveMgr.h"

#include <cstring>

namespace {

namespace gpu = plat::gpu;

constexpr float TREE_NORMAL_ADJUSTMENT = 0.38f;
constexpr uint32_t TEMP_CB_BYTES = 16;
// Skinned meshes of a world started from a saved game wait this many frames.
constexpr uint32_t SKIN_FRAMES_AFTER_LOAD = 5;

bool Visible(HOBJECT object) { return object && object->bVisible; }

// A user that is visible and drawn this frame (or any visible one while the
// physics debug drawing is on).
bool Drawn(HOBJECT object)
{
    return Visible(object) && (g_Settings.DrawPhysics || (object->dwFlags & OBJFLAG_DRAWABLE));
}

// Whether any node of a texture's user list (plain or skinned) has an object
// that `pred` accepts.
template <typename Node>
bool AnyUser(const Node* users, bool (*pred)(HOBJECT))
{
    for (const Node* n = users; n; n = n->next)
        if (pred(n->hObject))
            return true;
    return false;
}

bool HasCube(const strTexture* t) { return t->pEnvironment != nullptr; }

bool SameMeshGroup(const strTexture* a, const strTexture* b) { return HasCube(a) == HasCube(b); }

// The material switches the skinned passes choose their shaders by.
bool SameSkinGroup(const strTexture* a, const strTexture* b)
{
    return (a->specular != 0) == (b->specular != 0) &&
           (a->fullyBrightInNormalMask != 0) == (b->fullyBrightInNormalMask != 0) &&
           (a->animated != 0) == (b->animated != 0) && (a->pDetailMap != nullptr) == (b->pDetailMap != nullptr) &&
           HasCube(a) == HasCube(b) && (a->pAddWater != nullptr) == (b->pAddWater != nullptr) &&
           (a->transparent != 0) == (b->transparent != 0) && (a->translucent != 0) == (b->translucent != 0);
}

// Inserts before the first entry of the same group, else appends.
void InsertGrouped(strTexture** list, int32_t& count, strTexture* t,
                   bool (*sameGroup)(const strTexture*, const strTexture*))
{
    if (count >= MAX_DRAW_LIST - 1)   // cannot happen: the table holds fewer textures
        return;
    int32_t at = count;
    for (int32_t i = 0; i < count; ++i) {
        if (sameGroup(list[i], t)) {
            at = i;
            break;
        }
    }
    std::memmove(&list[at + 1], &list[at], static_cast<size_t>(count - at) * sizeof(list[0]));
    list[at] = t;
    ++count;
}

// Each translucent entry, from the front, is swapped with the last
// non-translucent entry behind it, until none remains.
void MoveTranslucentBehind(strTexture** list, int32_t count)
{
    int32_t front = 0;
    int32_t back = count - 1;
    for (;;) {
        while (front < count && !list[front]->translucent)
            ++front;
        while (back > front && list[back]->translucent)
            --back;
        if (back <= front)
            return;
        strTexture* swap = list[front];
        list[front] = list[back];
        list[back] = swap;
    }
}

// Removes the entries keep() refuses, keeping the order and the end null.
template <typename Keep>
void Prune(strTexture** list, int32_t& count, Keep keep)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (keep(list[i]))
            list[kept++] = list[i];
    for (int32_t i = kept; i < count; ++i)
        list[i] = nullptr;
    count = kept;
}

void AdvanceWind(float& phase, float& speed, float step)
{
    phase += speed * step;
    if (phase > vm::TWO_PI) {
        phase -= vm::TWO_PI;
        speed = 2.7f + RandomFloat(4.5f);
    }
}

} // namespace

ERenderer::ERenderer()
{
    ConsoleSetTarget(EConsoleTarget::TreeNormalAdjustment, TREE_NORMAL_ADJUSTMENT);
}

ERenderer::~ERenderer() = default;

void ERenderer::ClearDrawStatistics()
{
    for (uint32_t& s : m_DrawStatistics)
        s = 0;
}

void ERenderer::ClearCounters()
{
    m_Counters[0] = 0;
    m_Counters[1] = 0;
}

void ERenderer::Update()
{
    m_fFrameTime = Engine.m_FrameTime;
    PostProcess.UpdateFocus();
    ESkyProjector::Update();
    BuildDrawLists();
    UpdateTextureReports();
    UpdateFrameConstants();
}

void ERenderer::BuildDrawLists()
{
    m_MeshListCount = 0;
    m_SkinListCount = 0;
    for (strTexture* t = m_pTextures; t; t = t->next) {
        t->listedThisFrame = 0;
        if (t->notMaterial)
            continue;
        if (AnyUser(t->pUsers, Visible)) {
            InsertGrouped(m_MeshList, m_MeshListCount, t, SameMeshGroup);
            t->listedThisFrame = 1;
        }
        if (AnyUser(t->pSkinUsers, Visible))
            InsertGrouped(m_SkinList, m_SkinListCount, t, SameSkinGroup);
    }
    m_MeshList[m_MeshListCount] = nullptr;
    m_SkinList[m_SkinListCount] = nullptr;
    MoveTranslucentBehind(m_MeshList, m_MeshListCount);
    MoveTranslucentBehind(m_SkinList, m_SkinListCount);
}

void ERenderer::PrepareDrawLists()
{
    Prune(m_MeshList, m_MeshListCount, [](const strTexture* t) {
        if (t->translucent || t->transparent || t->additive || t->rayOfLight)
            return true;
        return AnyUser(t->pUsers, Drawn);
    });
    // Rays of light are not exempt among the skinned materials.
    Prune(m_SkinList, m_SkinListCount, [](const strTexture* t) {
        if (t->translucent || t->transparent || t->additive)
            return true;
        return AnyUser(t->pSkinUsers, Drawn);
    });
}

void ERenderer::Create()
{
    ESkyProjector::Create();
    EmptyDrawLists();
    LoadDefaultTextures();
    for (int c = 0; c < 2; ++c) {
        m_WindMainPhase[c] = 0.0f;
        m_WindSecondPhase[c] = 0.0f;
        m_WindMainSpeed[c] = 1.0f + RandomFloat(1.0f);
        m_WindSecondSpeed[c] = 1.0f + RandomFloat(1.0f);
    }
    ReleaseTempCB();
    if (g_pDevice)
        m_pTempCB = g_pDevice->CreateBuffer({TEMP_CB_BYTES, gpu::Usage::Dynamic, gpu::BIND_CONSTANT_BUFFER}, nullptr);
    if (!m_pTempCB)
        Console.Print("FAILED to create ERenderer::m_pTempCB ");
}

void ERenderer::ReleaseTempCB() { gpu::SafeRelease(m_pTempCB); }

void ERenderer::ReleaseTextures()
{
    EmptyDrawLists();
    ETextureTable::ReleaseTextures();
}

void ERenderer::EmptyDrawLists()
{
    m_MeshListCount = 0;
    m_SkinListCount = 0;
    m_MeshList[0] = nullptr;
    m_SkinList[0] = nullptr;
}

void ERenderer::AdvanceWindPhases()
{
    for (int c = 0; c < 2; ++c) {
        AdvanceWind(m_WindMainPhase[c], m_WindMainSpeed[c], m_fFrameTime);
        AdvanceWind(m_WindSecondPhase[c], m_WindSecondSpeed[c], m_fFrameTime * 0.5f);
    }
}

void ERenderer::Render(plat::gpu::Context* context)
{
    m_NumOpaque = 0;
    m_NumTransparent = 0;
    m_NumNoninstanced = 0;
    AdvanceWindPhases();

    RenderScene(context);

    context->SetRasterizerState(g_pRasterizerCullBack);
    context->SetBlendState(g_pBlendOpaque);
    context->SetDepthStencilState(g_pDepthNoWrite, 1);
    Console.SetValue("NumRenderedOpaqueSubsets", static_cast<float>(m_NumOpaque), 0);
    Console.SetValue("NumRenderedTransparentSubsets", static_cast<float>(m_NumTransparent), 0);
}

void ERenderer::RenderScene(plat::gpu::Context* context)
{
    context->SetSamplers(gpu::Stage::Pixel, 0, 1, &g_pLinearSampler);
    context->SetSamplers(gpu::Stage::Pixel, 1, 1, &g_pAnisotropicSampler);
    m_fFrameTime = Engine.m_FrameTime;

    if (g_Settings.PrintPolygonCount) {
        ResetRenderStats();
        ClearDrawStatistics();
        TechniqueSwitches = 0;
    }

    // The scene's passes fill one set of targets. Each part is handed to the
    // GPU as soon as it is recorded (Flush): a software rasteriser's threads
    // then draw it while the next part is recorded, instead of waiting for
    // the whole scene.
    ERenderPassTimes::Begin(ERenderPass::Meshes);
    if (m_bMeshesVisible && g_Settings.DrawSkylightLitObjects) {
        context->SetDepthStencilState(g_pDepthDefault, 1);
        context->SetBlendState(g_pBlendOpaque);
        if (g_Settings.DrawOpaque && RenderOpaqueSubsets(context))
            RenderDisplacedSubsets(context);
        context->Flush();
        if (g_Settings.DrawTransparent) {
            RenderTreeSubsets(context);
            if (RenderAlphaTestedSubsets(context))
                RenderDisplacedAlphaTestedSubsets(context);
        }
    }
    ERenderPassTimes::End(ERenderPass::Meshes);
    context->Flush();

    ERenderPassTimes::Begin(ERenderPass::Ground);
    g_PGroundMgr.Render(context);
    ERenderPassTimes::End(ERenderPass::Ground);

    ERenderPassTimes::Begin(ERenderPass::SkinMeshes);
    if (m_bSkinMeshesVisible && g_Settings.DrawSkylightLitObjects &&
        (!SaveMgr.m_bWorldFromSave || SaveMgr.m_FramesSinceLoad > SKIN_FRAMES_AFTER_LOAD))
        RenderSkinMeshes(context);
    ERenderPassTimes::End(ERenderPass::SkinMeshes);

    ERenderPassTimes::Begin(ERenderPass::Terrain);
    if (g_Settings.LowSpecMode)
        Terrain.Render(context);
    else
        Terrain.RenderTessellated(context);
    ERenderPassTimes::End(ERenderPass::Terrain);
    context->Flush();

    ERenderPassTimes::Begin(ERenderPass::Fields);
    PlantMgr.RenderFields(context);
    ERenderPassTimes::End(ERenderPass::Fields);
    context->Flush();
    ERenderPassTimes::Begin(ERenderPass::Grass);
    PlantGrassMgr.Render(context);
    ERenderPassTimes::End(ERenderPass::Grass);
    ERenderPassTimes::Begin(ERenderPass::AmbientOcclusion);
    PostProcess.ComputeAO(context);
    ERenderPassTimes::End(ERenderPass::AmbientOcclusion);

    ERenderPassTimes::Begin(ERenderPass::Billboards);
    if (g_Settings.DrawOM)
        g_ObjectMgr.RenderBillboards(context);
    ERenderPassTimes::End(ERenderPass::Billboards);

    Console.SetValue("NumRenderedNoninstancedSubsets", static_cast<float>(m_NumNoninstanced), 0);
    if (g_Settings.DebugLights != 0)
        EDebug::DrawLightDebug();
}
