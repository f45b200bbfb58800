/*
 * Draws the depth maps for the shadows of the sky light, one near and one far. Update follows the
 * shadow setting and the camera and decides when the far map is due. UpdateMatrices then fits the
 * light's projection and writes each caster's matrix, and RenderShadowMap draws the casters whose
 * buffers that step has made. The far map is redrawn only now and then, so its matrices change
 * only while s_bRenderFarMap is set. The setting and the maps must agree in size, which
 * ApplySetting sees to.
 */
#include "render/frame/SkyProjector.h"

#include "core/base/Orientation.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "environment/Terrain.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "render/frame/Camera.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/meshes/MeshMgr.h"
#include "render/Renderer.h"
#include "render/frame/RenderStats.h"
#include "render/meshes/SubsetWalk.h"
#include "render/device/VideoConfig.h"

#include <cmath>
#include <cstdio>

namespace gpu = plat::gpu;

namespace {

constexpr uint32_t MAP_SIDE = 1024;
constexpr uint32_t MAP_SIDE_HIGH = 2048;   // DrawShadows 2
constexpr float NEAR_DEPTH = 0.01f;
// The light direction moves in steps of 0.05: each component times 20,
// truncated towards zero, times 0.05.
constexpr float LIGHT_STEPS_PER_UNIT = 20.0f;
constexpr float LIGHT_STEP = 0.05f;
// A component within float error of a step (0.85 stored as 0.84999996, whose
// product with 20 falls just short of 17) counts as that step; truncation
// alone would drop it to the step below. In steps, so 5e-6 of a unit.
constexpr float LIGHT_STEP_SLACK = 1e-4f;
constexpr float GRID_STEP = 4.0f;
constexpr float CASTER_DISTANCE = 600.0f;
constexpr float CASTER_MIN_HEIGHT = 1.0f;
constexpr float CASTER_MIN_RADIUS = 0.8f;
constexpr uint32_t MATRIX_BYTES = 64;
// Constant-buffer registers of the shadow passes.
constexpr uint32_t CB_SHADOW_PROJECTION = 0;
constexpr uint32_t CB_SHADOW_WIND = 2;
constexpr uint32_t STENCIL_REF = 1;

// One depth texture with two views of it: pZView to draw into it and pSRView to read it in
// shaders.
struct strShadowMap {
    gpu::Texture* pRTZ = nullptr;
    gpu::DepthStencilView* pZView = nullptr;
    gpu::ShaderResourceView* pSRView = nullptr;
};

strShadowMap s_Maps[SKY_SHADOW_MAPS];
// Null lets the device make the textures.
ESkyProjector::MapTextureFactory s_MapFactory = nullptr;

// Sizes both the textures and the viewport. The two agree because Update remakes the maps when the
// setting changes.
uint32_t MapSide()
{
    return g_Settings.DrawShadows == 2 ? MAP_SIDE_HIGH : MAP_SIDE;
}

// The object's buffer for a map, made when it has none; null (logged) when
// the device refuses it.
gpu::Buffer* MapBuffer(strObject& object, int map)
{
    // A reference to the object's own pointer, so a buffer made below stays with the object and is
    // reused in later frames.
    gpu::Buffer*& field = map == NEAR_SKY_SHADOW_MAP ? object.pCBSkyShadowWorldView : object.pCBMatrices;
    if (!field) {
        gpu::BufferDesc desc;
        desc.byteWidth = MATRIX_BYTES;
        desc.usage = gpu::Usage::Default;
        desc.bindFlags = gpu::BIND_CONSTANT_BUFFER;
        field = g_pDevice->CreateBuffer(desc, nullptr);
        if (!field) {
            LogStr2(map == NEAR_SKY_SHADOW_MAP ? "FAILED to create pCBSkyShadowWorldView dla "
                                               : "FAILED to create CBMatrices dla ",
                    object.szFileName);
            return nullptr;
        }
    }
    return field;
}

// The map's matrix of the object, transposed for the shaders: world x view
// x projection for a mesh, view x projection for a skinned mesh (its
// skinning supplies the world transform).
void WriteMapMatrix(strObject& object, int map, const vm::Matrix& viewProjection)
{
    gpu::Buffer* buffer = MapBuffer(object, map);
    if (!buffer)
        return;
    const vm::Matrix m = object.ObjectType == OBJECT_SKINMESH
                             ? viewProjection
                             : vm::MatrixMultiply(vm::LoadFloat4x4(object.mWorld), viewProjection);
    vm::Float4x4 transposed;
    vm::StoreFloat4x4(transposed, vm::MatrixTranspose(m));
    pImmediateContext->UpdateSubresource(buffer, &transposed);
}

// Only looks the buffer up and never makes one. Null means UpdateMatrices has not prepared the
// object for this map.
gpu::Buffer* DrawnBuffer(const strObject& object, int map)
{
    return map == NEAR_SKY_SHADOW_MAP ? object.pCBSkyShadowWorldView : object.pCBMatrices;
}

// A mesh object drawn into the map: a caster in the map's band with its
// buffer for the map.
bool DrawsMesh(const strObject& object, int map)
{
    // The buffer test keeps a caster without a matrix, such as one whose buffer could not be made,
    // from being drawn with another object's.
    return object.ObjectType == OBJECT_MESH && object.pStrMesh && ESkyProjector::CastsShadow(object) &&
           ESkyProjector::InMapBand(object, map) && DrawnBuffer(object, map);
}

// Subset `subset` of the object's mesh at its lowest level of detail.
uint32_t DrawLowestLevel(gpu::Context* ctx, strMesh* mesh, uint32_t subset)
{
    // Returns the faces drawn, or 0 when there is no mesh for the subset.
    const strLodChoice choice = ChooseLodMesh(mesh, subset, ELodRule::Lowest, 0.0f, 1.0f);
    return choice.pMesh ? MeshMgr.DrawSubset(choice.subset, choice.pMesh, ctx) : 0;
}

void DrawOpaqueCasters(gpu::Context* ctx, int map)
{
    EffectMgr.Apply(g_iShadowMapEffect, ctx);
    // Depth only.
    ctx->SetShader(gpu::Stage::Pixel, nullptr);
    ctx->SetInputLayout(g_pArVertexLayout);
    ctx->SetBlendState(g_pBlendOpaque);
    ctx->SetRasterizerState(g_pRasterizerCullBack);
    ctx->SetDepthStencilState(g_pDepthDefault, STENCIL_REF);
    for (int32_t slot = FIRST_MESH; slot < Engine.m_MeshMark; ++slot) {
        const strObject& object = Engine.m_hObjects[slot];
        if (!DrawsMesh(object, map))
            continue;
        gpu::Buffer* buffer = DrawnBuffer(object, map);
        ctx->SetConstantBuffers(gpu::Stage::Vertex, CB_SHADOW_PROJECTION, 1, &buffer);
        strMesh* mesh = object.pStrMesh;
        for (uint32_t subset = 0; subset < mesh->dwNumSubsets; ++subset) {
            // With no pixel shader to cut them out, see-through subsets would cast solid shadows.
            if (mesh->SubsetTransparent[subset] || mesh->SubsetTranslucent[subset])
                continue;
            const uint32_t faces = DrawLowestLevel(ctx, mesh, subset);
            if (faces)
                CountRenderedSubset(faces);
        }
    }
}

// Leaves of trees, bushes and hedges, cut out by their picture's alpha.
void DrawLeafCasters(gpu::Context* ctx, int map)
{
    EffectMgr.Apply(g_iShadowMapTreeEffect, ctx);
    ctx->SetInputLayout(g_pArVertexLayout);
    ctx->SetSamplers(gpu::Stage::Pixel, 0, 1, &g_pLinearSampler);
    ctx->SetBlendState(g_pBlendOpaque);
    // Leaves must cast a shadow whichever side faces the light.
    ctx->SetRasterizerState(g_pRasterizerCullNone);
    ctx->SetDepthStencilState(g_pDepthDefault, STENCIL_REF);
    gpu::Buffer* wind = g_Settings.DrawShadows == 2 ? g_pCBMovementParams : nullptr;
    // Bound even when null, so that a buffer from an earlier pass does not stay in the register.
    ctx->SetConstantBuffers(gpu::Stage::Vertex, CB_SHADOW_WIND, 1, &wind);
    for (int32_t i = 0; i < MAX_DRAW_LIST && Renderer.m_MeshList[i]; ++i) {
        const strTexture* t = Renderer.m_MeshList[i];
        if (!IsAlphaTestedTexture(*t))
            continue;
        for (const strTextureUserNode* user = t->pUsers; user; user = user->next) {
            const strObject* object = user->hObject;
            // The subset is tested for being negative before the cast below, which would turn -1
            // into 4294967295.
            if (!object || !user->pStrMesh || !object->bVegetation || !DrawsMesh(*object, map) || user->subset < 0)
                continue;
            Renderer.BindTextureEntry(t, ctx, 0);
            gpu::Buffer* buffer = DrawnBuffer(*object, map);
            ctx->SetConstantBuffers(gpu::Stage::Vertex, CB_SHADOW_PROJECTION, 1, &buffer);
            DrawLowestLevel(ctx, user->pStrMesh, static_cast<uint32_t>(user->subset));
        }
    }
}

// The views go before the texture they look at. This also clears up maps that a failed CreateMaps
// left half made.
void ReleaseMaps()
{
    for (strShadowMap& map : s_Maps) {
        gpu::SafeRelease(map.pSRView);
        gpu::SafeRelease(map.pZView);
        gpu::SafeRelease(map.pRTZ);
    }
}

} // namespace

vm::Float4x4 ESkyProjector::s_mNearViewProj = vm::IDENTITY_4X4;
vm::Float4x4 ESkyProjector::s_mFarViewProj = vm::IDENTITY_4X4;
vm::Float4x4 ESkyProjector::s_mView[SKY_SHADOW_MAPS] = {vm::IDENTITY_4X4, vm::IDENTITY_4X4};
vm::Float4x4 ESkyProjector::s_mProjection[SKY_SHADOW_MAPS] = {vm::IDENTITY_4X4, vm::IDENTITY_4X4};
// Set when the far map has to be drawn again. No method here clears it, RenderShadowMap included.
uint8_t ESkyProjector::s_bRenderFarMap = 0;
// The DrawShadows value the maps were made for, 0 when there are none. Update compares it with the
// setting to notice a change.
uint8_t ESkyProjector::s_CreatedLevel = 0;
// The camera position at which the far map was last called for.
vm::Float3 ESkyProjector::s_vFarMapCentre{0.0f, 0.0f, 0.0f};

void ESkyProjector::SetMapTextureFactory(MapTextureFactory factory)
{
    s_MapFactory = factory;
}

// The far map is marked as due, so the new world does not start with the depth of the previous
// one.
void ESkyProjector::Create()
{
    Release();
    ApplySetting();
    s_bRenderFarMap = 1;
}

// Overwrites the pointers in s_Maps without releasing them, so the maps must be released first. On
// failure it returns with the maps made so far still in place, for the caller to release, and the
// created level unchanged.
bool ESkyProjector::CreateMaps()
{
    if (!g_pDevice)
        return false;
    const uint32_t side = MapSide();
    for (int i = 0; i < SKY_SHADOW_MAPS; ++i) {
        strShadowMap& map = s_Maps[i];
        gpu::TextureDesc desc;
        desc.format = gpu::Format::D32F;
        desc.width = side;
        desc.height = side;
        desc.bindFlags = gpu::BIND_DEPTH_STENCIL | gpu::BIND_SHADER_RESOURCE;
        map.pRTZ = s_MapFactory ? s_MapFactory(desc) : g_pDevice->CreateTexture(desc, nullptr);
        const char* failed = nullptr;
        if (!map.pRTZ)
            failed = "Failed to create SkyProjector m_pRTZ ";
        else if (!(map.pZView = g_pDevice->CreateDepthStencilView(map.pRTZ, nullptr)))
            failed = "Failed to create SkyProjector m_pZView ";
        else if (!(map.pSRView = g_pDevice->CreateShaderResourceView(map.pRTZ, nullptr)))
            failed = "Failed to create SkyProjector m_pSRView ";
        if (failed) {
            char line[96];
            std::snprintf(line, sizeof(line), "%s%i", failed, i);
            Console.Print(line);
            return false;
        }
    }
    s_CreatedLevel = g_Settings.DrawShadows;
    return true;
}

// Falls back step by step when memory or the device refuses: 2 is tried, then 1, then shadows are
// off. The lowered setting is saved. Since the created level ends equal to the setting, Update
// does not try again each frame. It needs the device, because without one CreateMaps fails and the
// setting drops to 0.
void ESkyProjector::ApplySetting()
{
    ReleaseMaps();
    if (g_Settings.DrawShadows == 0) {
        s_CreatedLevel = 0;
        return;
    }
    bool created = CreateMaps();
    bool fellBack = false;
    if (!created && g_Settings.DrawShadows == 2) {
        ReleaseMaps();
        g_Settings.DrawShadows = 1;
        fellBack = true;
        created = CreateMaps();
    }
    if (!created) {
        ReleaseMaps();
        g_Settings.DrawShadows = 0;
        s_CreatedLevel = 0;
        fellBack = true;
    }
    if (fellBack)
        SaveVideoConfig();
    // New maps hold no depth yet, so the far one is due at once.
    if (created)
        s_bRenderFarMap = 1;
}

// Belongs before UpdateMatrices in a frame, so that a far map found due here gets its new matrices
// in the same frame.
void ESkyProjector::Update()
{
    if (s_CreatedLevel != g_Settings.DrawShadows)
        ApplySetting();
    if (!g_Settings.DrawShadows)
        return;
    const vm::Float3& camera = g_Camera.vPosition;
    const float dx = camera.x - s_vFarMapCentre.x, dy = camera.y - s_vFarMapCentre.y,
                dz = camera.z - s_vFarMapCentre.z;
    // Both sides are squared, which saves the root. The centre moves only when the limit is
    // passed, so small steps add up until they reach it.
    if (dx * dx + dy * dy + dz * dz > FAR_MAP_REDRAW_DISTANCE * FAR_MAP_REDRAW_DISTANCE) {
        s_vFarMapCentre = camera;
        s_bRenderFarMap = 1;
    }
}

float ESkyProjector::QuantiseLightComponent(float v)
{
    // 0.87 x 20 = 17.4 is cut to 17 and gives 0.85, and -0.87 gives -0.85. The slack takes the
    // sign of v, so it pushes away from zero on both sides.
    return std::trunc(v * LIGHT_STEPS_PER_UNIT + std::copysign(LIGHT_STEP_SLACK, v)) * LIGHT_STEP;
}

// Stepping changes the length, so the result is normalised again: (0.6, -0.79, 0.02) steps to
// (0.6, -0.75, 0) and becomes about (0.625, -0.781, 0). Until a component crosses a step the
// direction stays exactly the same, and the shadow edges do not crawl.
vm::Float3 ESkyProjector::QuantiseLightDirection(const vm::Float3& direction)
{
    vm::Float3 d{QuantiseLightComponent(direction.x), QuantiseLightComponent(direction.y),
                 QuantiseLightComponent(direction.z)};
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length == 0.0f)
        length = 1.0f;
    return {d.x / length, d.y / length, d.z / length};
}

vm::Float3 ESkyProjector::SnapToShadowGrid(const vm::Float3& position)
{
    // 10.5 becomes 8 and -10.5 becomes -8. Cutting towards zero sends everything between -4 and 4
    // to 0, so each coordinate ends less than 4 units from the camera's.
    const auto snap = [](float v) { return std::trunc(v / GRID_STEP) * GRID_STEP; };
    return {snap(position.x), snap(position.y), snap(position.z)};
}

void ESkyProjector::UpdateLightProjection()
{
    const vm::Float3 direction = QuantiseLightDirection(Env.m_vSkyLightDir);
    const vm::Float3 centre = SnapToShadowGrid(g_Camera.vPosition);
    strOrientation orientation;
    InitOrientation(&orientation);
    SetOrientationDirection(&direction, &orientation);
    const vm::Vector along = vm::LoadFloat3(direction);
    for (int map = 0; map < SKY_SHADOW_MAPS; ++map) {
        // The far matrices must keep matching the depth already in the map, so they stay as they
        // are until it is redrawn.
        if (map == FAR_SKY_SHADOW_MAP && !s_bRenderFarMap)
            break;
        const strSkyShadowMapParams& p = SKY_SHADOW_MAP_PARAMS[map];
        // The eye stands half the depth range back along the light, which puts the centre in the
        // middle: with a range of 200, casters up to about 100 units before and behind it fit.
        const vm::Vector eye = vm::VectorSubtract(vm::LoadFloat3(centre), vm::VectorScale(along, p.depthRange * 0.5f));
        const vm::Matrix view = vm::MatrixLookToLH(eye, along, vm::LoadFloat3(orientation.vUp));
        const vm::Matrix projection = vm::MatrixOrthographicLH(p.boxSide, p.boxSide, NEAR_DEPTH, p.depthRange);
        vm::StoreFloat4x4(s_mView[map], view);
        vm::StoreFloat4x4(s_mProjection[map], projection);
        vm::StoreFloat4x4(map == NEAR_SKY_SHADOW_MAP ? s_mNearViewProj : s_mFarViewProj,
                          vm::MatrixMultiply(view, projection));
    }
}

// An object exactly 600 away still casts. Skinned meshes are accepted before the size tests, while
// others must pass both: one 1.5 high with a radius of 0.5 casts nothing.
bool ESkyProjector::CastsShadow(const strObject& object)
{
    if (!object.bActive || object.fCameraDistance > CASTER_DISTANCE || (object.dwFlags2 & FLAGS2_NO_SKY_SHADOW))
        return false;
    if (object.ObjectType == OBJECT_SKINMESH)
        return true;
    return object.vWorldMax.y - object.vWorldMin.y >= CASTER_MIN_HEIGHT && object.fRadius >= CASTER_MIN_RADIUS;
}

bool ESkyProjector::InMapBand(const strObject& object, int map)
{
    const strSkyShadowMapParams& p = SKY_SHADOW_MAP_PARAMS[map];
    // Both limits are included, so an object standing exactly on a limit that two bands share is
    // drawn into both maps.
    return object.fCameraDistance >= p.minDistance && object.fCameraDistance <= p.maxDistance;
}

// Must run before RenderShadowMap, which skips mesh objects that have no buffer yet. The light's
// matrices are computed even with shadows off, since the return comes after them.
void ESkyProjector::UpdateMatrices()
{
    UpdateLightProjection();
    if (!g_Settings.DrawShadows || !g_pDevice || !pImmediateContext)
        return;
    const vm::Matrix nearViewProj = vm::LoadFloat4x4(s_mNearViewProj);
    const vm::Matrix farViewProj = vm::LoadFloat4x4(s_mFarViewProj);
    const auto update = [&](int32_t first, int32_t end) {
        for (int32_t slot = first; slot < end; ++slot) {
            strObject& object = Engine.m_hObjects[slot];
            if (!CastsShadow(object))
                continue;
            // The band is not tested here, only when drawing, so every caster gets its near
            // matrix.
            WriteMapMatrix(object, NEAR_SKY_SHADOW_MAP, nearViewProj);
            if (s_bRenderFarMap)
                WriteMapMatrix(object, FAR_SKY_SHADOW_MAP, farViewProj);
        }
    };
    update(FIRST_MESH, Engine.m_MeshMark);
    update(FIRST_SKINMESH, Engine.m_SkinMeshMark);
}

// Call it after UpdateMatrices. Does nothing for a map that was not made or an index out of range,
// and puts the caller's render targets and viewport back at the end.
void ESkyProjector::RenderShadowMap(int map)
{
    gpu::Context* ctx = pImmediateContext;
    if (!ctx || map < 0 || map >= SKY_SHADOW_MAPS || !s_Maps[map].pZView)
        return;
    gpu::RenderTargetView* savedTargets[gpu::MAX_RENDER_TARGETS];
    gpu::DepthStencilView* savedDepth = nullptr;
    ctx->GetRenderTargets(savedTargets, &savedDepth);
    const gpu::Viewport savedViewport = ctx->GetViewport();

    gpu::Viewport viewport;
    viewport.width = viewport.height = static_cast<float>(MapSide());
    ctx->SetViewport(viewport);
    // No colour target is bound, only the depth view.
    ctx->SetRenderTargets(0, nullptr, s_Maps[map].pZView);
    // Depth 1 is the farthest, so a texel nothing is drawn to casts no shadow.
    ctx->ClearDepthStencil(s_Maps[map].pZView, gpu::CLEAR_DEPTH, 1.0f, 0);
    ctx->SetTopology(gpu::Topology::TriangleList);

    DrawOpaqueCasters(ctx, map);
    DrawLeafCasters(ctx, map);
    Terrain.RenderShadow(ctx, map);
    // Skinned meshes go into the near map only, although UpdateMatrices writes their far matrix
    // too.
    if (map == NEAR_SKY_SHADOW_MAP)
        Renderer.RenderSkinMeshesForShadow(ctx, &Renderer);

    // The leaf casters switched culling off. The effect, layout and other bindings of the casters
    // are not restored.
    ctx->SetRasterizerState(g_pRasterizerCullBack);
    ctx->SetRenderTargets(gpu::MAX_RENDER_TARGETS, savedTargets, savedDepth);
    ctx->SetViewport(savedViewport);
}

// Null for an index out of range or a map that was not made. The view stays owned by s_Maps and
// lasts only until the maps are next released, so it should be fetched anew and not kept.
gpu::ShaderResourceView* ESkyProjector::ShadowView(int map)
{
    return map >= 0 && map < SKY_SHADOW_MAPS ? s_Maps[map].pSRView : nullptr;
}

void ESkyProjector::Release()
{
    // The created level stays: the next world's Create makes the maps again,
    // and no frame between worlds does.
    ReleaseMaps();
}
