// The scene's static-mesh passes: opaque, opaque with displacement, trees,
// other alpha-tested surfaces, alpha-tested with displacement, and the
// translucent pass (with its bale-wrap run). Each walks the mesh list, binds
// a texture's material once and draws every subset that uses it; the choices
// of the walk are in SubsetWalk.cpp.
#include "render/Renderer.h"

#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "platform/gpu/Context.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/MeshPassState.h"
#include "render/frame/RenderStats.h"
#include "render/frame/SkyProjector.h"
#include "render/meshes/MeshMgr.h"
#include "render/meshes/SubsetWalk.h"

#include <cstring>

namespace gpu = plat::gpu;
using namespace meshpass;

namespace {

// Compared with an object's fCameraDistance using "less than", so an object at exactly 100 is
// drawn without its layers.
constexpr float MACHINE_LAYER_DISTANCE = 100.0f;

// The frame's buffers with the wind for the vertex stage (trees,
// alpha-tested, translucent).
void BindFrameBuffersWithWind(gpu::Context* ctx)
{
    BindFrameBuffers(ctx, g_pCBMatrices);
    SetConstantBuffer(ctx, gpu::Stage::Vertex, CB_MOVEMENT, g_pCBMovementParams);
}

void BindWorld(gpu::Context* ctx, gpu::Stage stage, const strObject& object)
{
    SetConstantBuffer(ctx, stage, CB_WORLD, object.CBWorld);
}

uint32_t DrawLevelSubset(gpu::Context* ctx, const strSubsetDraw& draw)
{
    return ActiveMeshMgr().DrawSubset(draw.subset, draw.pMesh, ctx);
}

// Two-sided textures are drawn without culling; the state changes only when
// the texture's need differs from the last.
class CCullSwitch {
public:
    // The context must already have g_pRasterizerCullBack set, because m_pCurrent starts from it
    // and a first one-sided texture then sets nothing. The passes set that state before their
    // walk, and again after it, since the last texture may have left culling off.
    explicit CCullSwitch(gpu::Context* ctx) : m_pCtx(ctx) {}
    void For(const strTexture& t)
    {
        gpu::RasterizerState* want = t.twoSided ? g_pRasterizerCullNone : g_pRasterizerCullBack;
        if (want != m_pCurrent) {
            m_pCtx->SetRasterizerState(want);
            m_pCurrent = want;
        }
    }

private:
    gpu::Context* m_pCtx;
    gpu::RasterizerState* m_pCurrent = g_pRasterizerCullBack;
};

// The renderer's temporary values to the vertex stage.
void UploadTempValues(ERenderer& renderer, gpu::Context* ctx)
{
    // The whole m_TempValues array is uploaded, so new values have to be in it before this call.
    // The buffer is bound even when the upload fails.
    renderer.MapTempCB(ctx);
    SetConstantBuffer(ctx, gpu::Stage::Vertex, CB_TEMP, renderer.m_pTempCB);
}

// The temporary values' per-subset value: uploaded only when it changes.
class CSubsetValue {
public:
    CSubsetValue(ERenderer& renderer, gpu::Context* ctx) : m_Renderer(renderer), m_pCtx(ctx)
    {
        // The uploaded 0 matches the initial m_fLast, so subsets with value 0 need no upload until
        // another value has been used.
        renderer.m_TempValues[0] = 0.0f;
        UploadTempValues(renderer, ctx);
    }
    void For(const strObject& object, uint32_t subset)
    {
        const float v = SubsetShaderValue(object, subset);
        // Exact comparison against the last uploaded value. For subsets with 0, 0, 0.5, 0.5, 0 the
        // buffer is uploaded at the third and the fifth, besides the upload in the constructor.
        if (v == m_fLast)
            return;
        m_fLast = v;
        m_Renderer.m_TempValues[0] = v;
        m_Renderer.m_TempValues[1] = object.fShaderValue;
        UploadTempValues(m_Renderer, m_pCtx);
    }

private:
    ERenderer& m_Renderer;
    gpu::Context* m_pCtx;
    float m_fLast = 0.0f;
};

// Machines near the camera show their texture's dirt and wear layers through
// the machine effect; the effect (each in its plain form for a texture
// without detail and environment) switches only when the need changes.
class CMachineLayers {
public:
    // The switch starts from g_iMeshEffect, so the pass must have applied that effect before
    // creating this object; otherwise a first texture needing it would be drawn with whatever was
    // applied before.
    explicit CMachineLayers(gpu::Context* ctx) : m_pCtx(ctx), m_Effects(ctx, g_iMeshEffect) {}
    void For(const strTexture& t, const strObject& object)
    {
        // All three conditions are needed: the object is near, it has a machine buffer to bind,
        // and the texture has at least one of the two layers. A machine at distance 40 whose
        // texture has only a wear layer qualifies; the same machine at 120 does not.
        const bool layers = object.fCameraDistance < MACHINE_LAYER_DISTANCE && object.pMachineBuffer &&
                            (t.pDirtLayer || t.pWearLayer);
        // Chooses among four effects: machine or ordinary mesh, each full or plain. The choice is
        // made for every subset drawn, since two objects sharing a texture can differ in distance
        // and machine buffer.
        m_Effects.To(layers ? EffectForTexture(t, g_iMeshMachineEffect, g_iMeshMachinePlainEffect)
                            : EffectForTexture(t, g_iMeshEffect, g_iMeshPlainEffect));
        if (!layers)
            return;
        // A layer the texture lacks is bound as null (it reads as none), not
        // left from another texture.
        const strTexture* wear = t.pWearLayer;
        SetView(m_pCtx, gpu::Stage::Pixel, SR_DIRT_LAYER, t.pDirtLayer ? t.pDirtLayer->pView : nullptr);
        SetView(m_pCtx, gpu::Stage::Pixel, SR_WEAR, wear ? wear->pView : nullptr);
        SetView(m_pCtx, gpu::Stage::Pixel, SR_WEAR_NORMAL,
                wear && wear->pNormalMap ? wear->pNormalMap->pView : nullptr);
        // The buffer belongs to the object, not the texture, so it is bound again for each layered
        // draw, even when the material stays the same.
        SetConstantBuffer(m_pCtx, gpu::Stage::Pixel, CB_MACHINE, object.pMachineBuffer);
    }

private:
    gpu::Context* m_pCtx;
    CEffectSwitch m_Effects;
};

// The displaced passes: tessellated, the material and the object's matrix
// also for the domain stage.
template <typename TakeTexture>
void RenderDisplaced(ERenderer& renderer, gpu::Context* ctx, int32_t effect, int32_t plainEffect,
                     TakeTexture&& takeTexture)
{
    ctx->SetInputLayout(g_pArVertexLayout);
    EffectMgr.Apply(effect, ctx);
    // Hull and domain stages take patches of three control points instead of triangles. The other
    // passes here do not set a topology, so the triangle list has to be put back at the end.
    ctx->SetTopology(gpu::Topology::PatchList3);
    SetPassSamplers(ctx, gpu::Stage::Pixel);
    // The domain stage gets the samplers, and below the material views and the object's matrix, in
    // addition to the usual stages, because each stage has its own set of registers.
    SetPassSamplers(ctx, gpu::Stage::Domain);
    ctx->SetBlendState(g_pBlendOpaque);
    ctx->SetDepthStencilState(g_pDepthDefault, STENCIL_REF);
    ctx->SetRasterizerState(g_pRasterizerCullBack);
    // BindFrameBuffers reaches only the vertex and pixel stages, so the matrices are bound here
    // stage by stage to include domain and hull.
    for (gpu::Stage stage : {gpu::Stage::Vertex, gpu::Stage::Pixel, gpu::Stage::Domain, gpu::Stage::Hull})
        SetConstantBuffer(ctx, stage, CB_MATRICES, g_pCBMatrices);
    SetConstantBuffer(ctx, gpu::Stage::Pixel, CB_SCENE, g_pCBSceneParams);
    // Only the constructor matters here: it sets the first temporary value to 0 and uploads it,
    // clearing what an earlier pass left. For is not called, so the value stays 0 for the whole
    // walk.
    CSubsetValue reset(renderer, ctx);

    strWalkRules rules;
    rules.filterAfterLod = true;
    CSubsetWalk walk(renderer, rules, g_Settings.DrawSubset);
    CCullSwitch cull(ctx);
    CEffectSwitch effects(ctx, effect);
    WalkDrawList(
        renderer.m_MeshList, MAX_DRAW_LIST, walk, takeTexture,
        [](const strTexture&, const strObject& object) { return DisplacedDrawsUser(object); },
        [&](strTexture& t, const strSubsetDraw& draw) {
            cull.For(t);
            effects.To(EffectForTexture(t, effect, plainEffect));
            // A picture is given only when the material has to be bound; without one, the views
            // and parameters of the previous draw still apply. Collecting also advances the
            // picture's animation, so it must not be done for each subset.
            if (draw.pBindPicture) {
                CollectMaterial(renderer, &t, draw.pBindPicture, true, EEnvironmentView::Cube);
                BindMaterialViews(ctx, gpu::Stage::Pixel, MATERIAL_VIEWS);
                BindMaterialViews(ctx, gpu::Stage::Domain, MATERIAL_VIEWS);
                BindTextureParams(ctx, &t);
            }
            BindWorld(ctx, gpu::Stage::Vertex, *draw.hObject);
            BindWorld(ctx, gpu::Stage::Domain, *draw.hObject);
            CountRenderedSubset(DrawLevelSubset(ctx, draw));
        });
    ctx->SetRasterizerState(g_pRasterizerCullBack);
    ctx->SetTopology(gpu::Topology::TriangleList);
}

} // namespace

bool ERenderer::RenderOpaqueSubsets(gpu::Context* context)
{
    // Without a context nothing is drawn and the result is false, the same answer as when no
    // displaced user was met.
    gpu::Context* ctx = PassContext(context);
    if (!ctx)
        return false;
    ctx->SetInputLayout(g_pArVertexLayout);
    // CMachineLayers below counts on this effect being the one applied.
    EffectMgr.Apply(g_iMeshEffect, ctx);
    SetPassSamplers(ctx, gpu::Stage::Pixel);
    ctx->SetBlendState(g_pBlendOpaque);
    ctx->SetDepthStencilState(g_pDepthDefault, STENCIL_REF);
    ctx->SetRasterizerState(g_pRasterizerCullBack);
    BindFrameBuffers(ctx, g_pCBMatrices);
    MaterialViews[SR_PASS_VIEW] = nullptr;
    CSubsetValue subsetValue(*this, ctx);
    if (m_pDirtTexture) {
        // The global dirt views are the same for the whole pass and lie beyond the material's
        // registers 0 to 3, so binding a material does not overwrite them and once is enough.
        SetView(ctx, gpu::Stage::Pixel, SR_GLOBAL_DIRT, m_pDirtTexture->pView);
        if (m_pDirtTexture->pNormalMap)
            SetView(ctx, gpu::Stage::Pixel, SR_GLOBAL_DIRT_NORMAL, m_pDirtTexture->pNormalMap->pView);
    }

    strWalkRules rules;
    rules.lodFactor = LodDistanceFactor(g_Settings.ViewDistanceLevel);
    rules.filterAfterLod = true;
    CSubsetWalk walk(*this, rules, g_Settings.DrawSubset);
    CCullSwitch cull(ctx);
    CMachineLayers machine(ctx);
    bool metDisplaced = false;
    // The walk asks the first function which textures belong to the pass and the second which of
    // their users to draw, then calls the third for each subset. The second also gets
    // metDisplaced, which becomes the pass's result and tells the caller whether displaced users
    // were met.
    WalkDrawList(
        m_MeshList, MAX_DRAW_LIST, walk, IsOpaqueTexture,
        [&](const strTexture& t, const strObject& object) { return OpaqueDrawsUser(t, object, &metDisplaced); },
        [&](strTexture& t, const strSubsetDraw& draw) {
            const strObject& object = *draw.hObject;
            cull.For(t);
            if (draw.pBindPicture) {
                CollectMaterial(*this, &t, draw.pBindPicture, true, EEnvironmentView::Cube);
                BindMaterialViews(ctx, gpu::Stage::Pixel, MATERIAL_VIEWS);
                BindTextureParams(ctx, &t);
            }
            // Decided per object after the material is bound: the layer views use registers 7 to
            // 9, so the two bindings do not disturb each other.
            machine.For(t, object);
            subsetValue.For(object, draw.objectSubset);
            BindWorld(ctx, gpu::Stage::Vertex, object);
            CountRenderedSubset(DrawLevelSubset(ctx, draw));
        });
    ctx->SetRasterizerState(g_pRasterizerCullBack);
    return metDisplaced;
}

void ERenderer::RenderDisplacedSubsets(gpu::Context* context)
{
    // Shares RenderDisplaced with the alpha-tested variant below; the two differ in their pair of
    // effects and in which textures they take. Both require the texture's bdisplace flag.
    if (gpu::Context* ctx = PassContext(context))
        RenderDisplaced(*this, ctx, g_iMeshTessEffect, g_iMeshTessPlainEffect,
                        [](const strTexture& t) { return IsOpaqueTexture(t) && t.bdisplace; });
}

void ERenderer::RenderDisplacedAlphaTestedSubsets(gpu::Context* context)
{
    if (gpu::Context* ctx = PassContext(context))
        RenderDisplaced(*this, ctx, g_iMeshTessTransparentEffect, g_iMeshTessTransparentPlainEffect,
                        [](const strTexture& t) { return IsAlphaTestedTexture(t) && t.bdisplace; });
}

bool ERenderer::RenderTreeSubsets(gpu::Context* context)
{
    gpu::Context* ctx = PassContext(context);
    if (!ctx)
        return false;
    ctx->SetInputLayout(g_pArVertexLayout);
    EffectMgr.Apply(g_iTreeEffect, ctx);
    // Culling is off for the whole pass, so no CCullSwitch is needed and a texture's twoSided flag
    // has no effect here.
    ctx->SetRasterizerState(g_pRasterizerCullNone);
    ctx->SetBlendState(g_pBlendOpaque);
    BindFrameBuffersWithWind(ctx);
    // Set before the walk because each material bind below sends five views, this one as the
    // fifth. CollectMaterial leaves element 4 alone, so the shadow view goes out again with every
    // material.
    MaterialViews[SR_PASS_VIEW] = ESkyProjector::ShadowView();

    strWalkRules rules;
    rules.lodFactor = LodDistanceFactor(g_Settings.ViewDistanceLevel);
    // Low-spec mode replaces only the level-of-detail rule; the distance factor above still
    // stands.
    if (g_Settings.LowSpecMode)
        rules.lod = ELodRule::Lowest;
    CSubsetWalk walk(*this, rules, g_Settings.DrawSubset);
    bool metOther = false;
    int32_t drawn = 0;
    CEffectSwitch effects(ctx, g_iTreeEffect);
    WalkDrawList(
        m_MeshList, MAX_DRAW_LIST, walk, IsAlphaTestedTexture,
        [&](const strTexture&, const strObject& object) { return TreeDrawsUser(object, &metOther); },
        [&](strTexture& t, const strSubsetDraw& draw) {
            effects.To(EffectForTexture(t, g_iTreeEffect, g_iTreePlainEffect));
            if (draw.pBindPicture) {
                CollectMaterial(*this, &t, draw.pBindPicture, true, EEnvironmentView::Plain);
                BindMaterialViews(ctx, gpu::Stage::Pixel, MATERIAL_VIEWS_WITH_PASS_VIEW);
                BindTextureParams(ctx, &t);
            }
            BindWorld(ctx, gpu::Stage::Vertex, *draw.hObject);
            // Unlike in the other passes, the pixel stage also receives the object's matrix.
            BindWorld(ctx, gpu::Stage::Pixel, *draw.hObject);
            CountRenderedSubset(DrawLevelSubset(ctx, draw));
            // Counts draw calls, not polygons. The total is published after the walk, so a pass
            // that draws nothing reports 0.
            ++drawn;
        });
    Console.SetValue("NumRenderedTreeSubsets", static_cast<float>(drawn), 0);
    ctx->SetRasterizerState(g_pRasterizerCullBack);
    return metOther;
}

bool ERenderer::RenderAlphaTestedSubsets(gpu::Context* context)
{
    gpu::Context* ctx = PassContext(context);
    if (!ctx)
        return false;
    EffectMgr.Apply(g_iMeshTransparentEffect, ctx);
    ctx->SetRasterizerState(g_pRasterizerCullNone);
    ctx->SetBlendState(g_pBlendOpaque);
    BindFrameBuffersWithWind(ctx);
    // Goes out as the fifth view with each material, as in the tree pass.
    MaterialViews[SR_PASS_VIEW] = ESkyProjector::ShadowView();
    CSubsetValue subsetValue(*this, ctx);

    // Default walk rules: no view-distance factor or low-spec choice is passed on here, unlike for
    // trees.
    CSubsetWalk walk(*this, strWalkRules{}, g_Settings.DrawSubset);
    bool metDisplaced = false;
    CEffectSwitch effects(ctx, g_iMeshTransparentEffect);
    WalkDrawList(
        m_MeshList, MAX_DRAW_LIST, walk, IsAlphaTestedTexture,
        [&](const strTexture& t, const strObject& object) { return AlphaTestedDrawsUser(t, object, &metDisplaced); },
        [&](strTexture& t, const strSubsetDraw& draw) {
            effects.To(EffectForTexture(t, g_iMeshTransparentEffect, g_iMeshTransparentPlainEffect));
            if (draw.pBindPicture) {
                CollectMaterial(*this, &t, draw.pBindPicture, true, EEnvironmentView::Plain);
                BindMaterialViews(ctx, gpu::Stage::Pixel, MATERIAL_VIEWS_WITH_PASS_VIEW);
                BindTextureParams(ctx, &t);
            }
            // Must come before the draw, since it may replace the contents of the temporary buffer
            // the draw reads.
            subsetValue.For(*draw.hObject, draw.objectSubset);
            BindWorld(ctx, gpu::Stage::Vertex, *draw.hObject);
            CountRenderedSubset(DrawLevelSubset(ctx, draw));
        });
    ctx->SetRasterizerState(g_pRasterizerCullBack);
    return metDisplaced;
}

bool ERenderer::RenderTransparentSubsets(gpu::Context* context, bool baleWrapPass)
{
    gpu::Context* ctx = PassContext(context);
    if (!ctx)
        return false;
    ctx->SetInputLayout(g_pArVertexLayout);
    const int32_t effect = baleWrapPass ? g_iBaleWrapEffect : g_iMeshTranslucentEffect;
    // The bale-wrap run has no plain form; -1 makes EffectForTexture return the bale-wrap effect
    // for every texture.
    const int32_t plainEffect = baleWrapPass ? -1 : g_iMeshTranslucentPlainEffect;
    EffectMgr.Apply(effect, ctx);
    ctx->SetRasterizerState(g_pRasterizerCullNone);
    // Translucent surfaces are depth-tested without writing depth, so one drawn early does not
    // hide another drawn behind it later.
    ctx->SetDepthStencilState(g_pDepthNoWrite, STENCIL_REF);
    BindFrameBuffersWithWind(ctx);
    ctx->SetBlendState(g_pBlendAlpha);
    MaterialViews[SR_PASS_VIEW] = ESkyProjector::ShadowView();
    // Matches the starting lastWrap of 0, so objects with a shader value of 0 are right without a
    // further upload.
    m_TempValues[1] = 0.0f;
    UploadTempValues(*this, ctx);

    strWalkRules rules;
    // The only pass here that turns this rule off.
    rules.textureOverride = false;
    CSubsetWalk walk(*this, rules, g_Settings.DrawSubset);
    bool metBaleWrap = false;
    float lastWrap = 0.0f;
    CEffectSwitch effects(ctx, effect);
    WalkDrawList(
        m_MeshList, MAX_DRAW_LIST, walk, IsTranslucentTexture,
        [&](const strTexture&, const strObject& object) {
            return TranslucentDrawsUser(object, baleWrapPass, &metBaleWrap);
        },
        [&](strTexture& t, const strSubsetDraw& draw) {
            const strObject& object = *draw.hObject;
            effects.To(EffectForTexture(t, effect, plainEffect));
            if (draw.pBindPicture) {
                CollectMaterial(*this, &t, draw.pBindPicture, true, EEnvironmentView::Cube);
                BindMaterialViews(ctx, gpu::Stage::Pixel, MATERIAL_VIEWS_WITH_PASS_VIEW);
                BindTextureParams(ctx, &t);
            }
            // The wrap value belongs to the object and is uploaded only on change: objects with 0,
            // 0.5, 0.5 cause one upload, at the second. In the ordinary translucent run the value
            // stays 0.
            if (baleWrapPass && object.fShaderValue != lastWrap) {
                lastWrap = object.fShaderValue;
                m_TempValues[1] = lastWrap;
                UploadTempValues(*this, ctx);
            }
            BindWorld(ctx, gpu::Stage::Vertex, object);
            // The result goes to CountRenderedPolygons, where the other passes use
            // CountRenderedSubset.
            CountRenderedPolygons(DrawLevelSubset(ctx, draw));
        });
    // Puts blending back to opaque, so that later draws which do not set a blend state are not
    // mixed with the background.
    ctx->SetBlendState(g_pBlendOpaque);
    ctx->SetRasterizerState(g_pRasterizerCullBack);
    return metBaleWrap;
}

void ERenderer::MapTempCB(gpu::Context* context)
{
    // Does nothing without a context or buffer, so callers need not check for either before
    // uploading.
    if (!context || !m_pTempCB)
        return;
    // Discarding gives up the old contents, so the whole array is copied, even if one value
    // changed. On failure the function returns before Unmap, as nothing was mapped.
    void* data = context->MapDiscard(m_pTempCB);
    if (!data) {
        Console.Print("Failed to lock ERenderer::m_pTempCB");
        return;
    }
    // The size is that of the member array, so the buffer must be at least that large.
    std::memcpy(data, m_TempValues, sizeof(m_TempValues));
    context->Unmap(m_pTempCB);
}
