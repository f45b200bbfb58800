// The skinned-mesh passes: the scene's, the mirrors' and the near sky-light
// shadow map's. Each walks the skin list, binds a texture's material once
// (not for the shadow) and draws every skinned mesh that uses it with its
// instance's bone palette.
#include "render/Renderer.h"

#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "platform/gpu/Context.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/MeshPassState.h"
#include "render/frame/RenderStats.h"
#include "render/meshes/SubsetWalk.h"
#include "render/skin/SkinMesh.h"

namespace gpu = plat::gpu;
using namespace meshpass;

namespace {

// The state every skinned pass starts from.
void BeginSkinPass(gpu::Context* ctx, int32_t effect)
{
    ctx->SetInputLayout(g_pSkinmeshVertexLayout);
    EffectMgr.Apply(effect, ctx);
    SetPassSamplers(ctx, gpu::Stage::Pixel);
    ctx->SetBlendState(g_pBlendOpaque);
    ctx->SetDepthStencilState(g_pDepthDefault, STENCIL_REF);
    ctx->SetRasterizerState(g_pRasterizerCullNone);
}

// Walks the skin list's opaque textures: `takeUser(user)` chooses the users,
// `draw(t, user, bindMaterial)` draws one, bindMaterial set for the first of
// its texture. Returns the number of subsets drawn.
template <typename TakeUser, typename Draw>
int32_t WalkSkinList(ERenderer& renderer, TakeUser&& takeUser, Draw&& draw)
{
    int32_t drawn = 0;
    for (int32_t i = 0; i < MAX_DRAW_LIST && renderer.m_SkinList[i]; ++i) {
        strTexture* t = renderer.m_SkinList[i];
        if (!IsOpaqueTexture(*t))
            continue;
        bool bound = false;
        for (const strSkinTextureUserNode* user = t->pSkinUsers; user; user = user->next) {
            if (!takeUser(*user))
                continue;
            draw(*t, *user, !bound);
            bound = true;
            ++drawn;
        }
    }
    return drawn;
}

void BindSkinMaterial(ERenderer& renderer, gpu::Context* ctx, strTexture& t)
{
    CollectMaterial(renderer, &t, &t, true, EEnvironmentView::Cube);
    BindMaterialViews(ctx, gpu::Stage::Pixel, MATERIAL_VIEWS);
    BindTextureParams(ctx, &t);
}

// The material, the object's world buffer and the draw, counted.
void DrawSkinUser(ERenderer& renderer, gpu::Context* ctx, strTexture& t, const strSkinTextureUserNode& user,
                  bool bindMaterial)
{
    if (bindMaterial)
        BindSkinMaterial(renderer, ctx, t);
    ESkinMesh* instance = user.pSkinMesh;
    SetConstantBuffer(ctx, gpu::Stage::Vertex, CB_WORLD, instance->m_hObject->CBWorld);
    CountRenderedSubset(instance->DrawSubset(ctx, static_cast<uint32_t>(user.key)));
}

} // namespace

void ERenderer::RenderSkinMeshes(gpu::Context* context)
{
    gpu::Context* ctx = PassContext(context);
    if (!ctx)
        return;
    BeginSkinPass(ctx, g_iSkinMeshEffect);
    BindFrameBuffers(ctx, g_pCBMatrices);
    MaterialViews[SR_PASS_VIEW] = nullptr;
    const int32_t drawSubset = g_Settings.DrawSubset;
    WalkSkinList(
        *this, [&](const strSkinTextureUserNode& user) { return SkinDrawsUser(user, drawSubset); },
        [&](strTexture& t, const strSkinTextureUserNode& user, bool bind) {
            DrawSkinUser(*this, ctx, t, user, bind);
        });
    ctx->SetRasterizerState(g_pRasterizerCullBack);
}

void ERenderer::RenderSkinMeshesForMirror()
{
    gpu::Context* ctx = pImmediateContext;
    if (!ctx)
        return;
    BeginSkinPass(ctx, g_iSkinMeshMirrorEffect);
    BindFrameBuffers(ctx, g_pCBMatricesSimple);
    const int32_t drawSubset = g_Settings.DrawSubset;
    const int32_t drawn = WalkSkinList(
        *this, [&](const strSkinTextureUserNode& user) { return SkinMirrorDrawsUser(user, drawSubset); },
        [&](strTexture& t, const strSkinTextureUserNode& user, bool bind) {
            DrawSkinUser(*this, ctx, t, user, bind);
        });
    Console.SetValue("NumRenderedSubsets", static_cast<float>(drawn), 0);
}

void ERenderer::RenderSkinMeshesForShadow(gpu::Context* context, ERenderer*)
{
    gpu::Context* ctx = PassContext(context);
    if (!ctx)
        return;
    BeginSkinPass(ctx, g_iSkinMeshShadowEffect);
    const int32_t drawSubset = g_Settings.DrawSubset;
    WalkSkinList(
        *this, [&](const strSkinTextureUserNode& user) { return SkinShadowDrawsUser(user, drawSubset); },
        [&](strTexture&, const strSkinTextureUserNode& user, bool) {
            ESkinMesh* instance = user.pSkinMesh;
            SetConstantBuffer(ctx, gpu::Stage::Vertex, CB_MATRICES,
                              instance->m_hObject->pCBSkyShadowWorldView);
            CountRenderedSubset(instance->DrawSubset(ctx, static_cast<uint32_t>(user.key)));
        });
}
