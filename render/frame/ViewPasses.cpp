// The simplified mesh views: the GPS mini-map's meshes and the rear-view
// mirrors'. Both draw with the simple mesh effect and the simple matrices
// into whatever target their caller bound, binding each texture's picture
// once; they count nothing into the render statistics.
#include "render/Renderer.h"

#include "core/objects/Object.h"
#include "platform/gpu/Context.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/MeshPassState.h"
#include "render/meshes/MeshMgr.h"
#include "render/meshes/SubsetWalk.h"
#include "ui/AutoMap.h"
#include "ui/Menu.h"

namespace gpu = plat::gpu;
using namespace meshpass;

namespace {

// The views draw every subset: "DrawSubset" is for the scene only.
constexpr int32_t ALL_SUBSETS = -1;

template <typename TakeUser>
void RenderSimpleView(ERenderer& renderer, ELodRule lod, TakeUser&& takeUser)
{
    gpu::Context* ctx = pImmediateContext;
    if (!ctx)
        return;
    ctx->SetInputLayout(g_pArVertexLayout);
    EffectMgr.Apply(g_iMeshSimpleEffect, ctx);
    SetPassSamplers(ctx, gpu::Stage::Pixel);
    ctx->SetBlendState(g_pBlendOpaque);
    ctx->SetDepthStencilState(g_pDepthDefault, STENCIL_REF);
    ctx->SetRasterizerState(g_pRasterizerCullBack);
    BindFrameBuffers(ctx, g_pCBMatricesSimple);

    strWalkRules rules;
    rules.lod = lod;
    rules.textureOverride = false;
    CSubsetWalk walk(renderer, rules, ALL_SUBSETS);
    WalkDrawList(
        renderer.m_MeshList, MAX_DRAW_LIST, walk, IsMapTexture,
        [&](const strTexture&, const strObject& object) { return takeUser(object); },
        [&](strTexture& t, const strSubsetDraw& draw) {
            if (draw.pBindPicture) {
                renderer.BindMaterial(&t, ctx, false, false);
                BindTextureParams(ctx, &t);
            }
            SetConstantBuffer(ctx, gpu::Stage::Vertex, CB_WORLD, draw.hObject->CBWorld);
            ActiveMeshMgr().DrawSubset(draw.subset, draw.pMesh, ctx);
        });
}

} // namespace

void ERenderer::RenderMeshesForMap()
{
    const strMapLimits limits = MapLimits(Menu.m_bOn != 0, CPAutoMap::m_fZoom);
    RenderSimpleView(*this, ELodRule::Lowest,
                     [&](const strObject& object) { return MapDrawsObject(object, limits); });
}

void ERenderer::RenderMeshesForMirror()
{
    RenderSimpleView(*this, ELodRule::First, [](const strObject& object) { return MirrorDrawsUser(object); });
}
