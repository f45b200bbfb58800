// The terrain on the GPU: its fixed-size vertex and index buffers, the
// upload of what the worker built, and the draws: the scene's plain and
// tessellated forms, other views (mirrors, the map) and the sky-light
// shadow maps. Main thread only.
#include "environment/Terrain.h"

#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "environment/Env.h"
#include "platform/os/Os.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/Camera.h"
#include "render/frame/SkyProjector.h"
#include "ui/Menu.h"

#include <algorithm>

namespace gpu = plat::gpu;

namespace {

constexpr uint32_t VERTEX_STRIDE = sizeof(strTerrainVertex);
constexpr uint32_t STENCIL_REF = 1;
// Shader-resource slots of the draws.
constexpr uint32_t VIEW_SLOTS = 16;
constexpr uint32_t SCENE_VIEWS = 15;            // 2i layer i, 2i + 1 its normal map, 14 the clouds
constexpr uint32_t SCENE_CLOUDS_SLOT = 14;
constexpr uint32_t SIMPLE_CLOUDS_SLOT = 8;      // 0-6 the layers, 7 layer 0's normal map
constexpr uint32_t LAYER0_NORMAL_SLOT = 7;
constexpr uint32_t GROUP_REGISTER = 8;
constexpr int GROUP_LIST_SLOTS = 8;             // the shader's two int4 of layer numbers
constexpr uint32_t QUAD_INDICES = 6;
constexpr const char* CLOUDS_TEXTURE = "tc_clouds.tga";
constexpr const char* CLOUDS_TEXTURE_DDS = "tc_clouds.dds";
// An upload that takes this long is logged.
constexpr double SLOW_UPLOAD_SECONDS = 0.01;

gpu::ShaderResourceView* ViewOf(const strTexture* texture)
{
    if (!texture)
        return nullptr;
    return texture->pOverrideView ? texture->pOverrideView : texture->pView;
}

gpu::ShaderResourceView* NormalOf(const strTexture* layer)
{
    return layer ? ViewOf(layer->pNormalMap) : nullptr;
}

// The clouds' picture once the game folder has it (a missing texture would
// end the game): nothing is bound before.
gpu::ShaderResourceView* CloudsView()
{
    if (!Renderer.FindTexture(CLOUDS_TEXTURE_DDS) && !Renderer.FindTextureDescription(CLOUDS_TEXTURE_DDS))
        return nullptr;
    return ViewOf(Renderer.LoadTexture(CLOUDS_TEXTURE, false, false));
}

gpu::Buffer* MakeBuffer(uint32_t bytes, uint32_t bind, const void* data, const char* failure)
{
    gpu::BufferDesc desc;
    desc.byteWidth = bytes;
    desc.usage = gpu::Usage::Default;
    desc.bindFlags = bind;
    gpu::Buffer* buffer = g_pDevice->CreateBuffer(desc, data);
    if (!buffer)
        Console.Print(failure);
    return buffer;
}

void ReleaseBuffer(gpu::Buffer*& buffer)
{
    gpu::Release(buffer);
    buffer = nullptr;
}

vm::Float4x4 Transposed(const vm::Matrix& m)
{
    vm::Float4x4 t;
    vm::StoreFloat4x4(t, vm::MatrixTranspose(m));
    return t;
}

// The scene draws' views: layer i at 2i and its normal map at 2i + 1 (each
// only when it exists), the clouds at 14; slot 7 then holds layer 0's normal
// map in the plain draw and stays layer 3's in the tessellated one.
void SceneViews(gpu::ShaderResourceView** views, bool tessellated)
{
    const strTerrainLayers& layers = Renderer.m_TerrainLayers;
    for (int i = 0; i < TERRAIN_LAYERS; ++i) {
        const strTexture* layer = layers.pLayers[i];
        views[2 * i] = ViewOf(layer);
        views[2 * i + 1] = NormalOf(layer);
    }
    if (!tessellated)
        views[LAYER0_NORMAL_SLOT] = NormalOf(layers.pLayers[0]);
    views[SCENE_CLOUDS_SLOT] = CloudsView();
}

// After a scene draw: register 0 holds the frame's matrices again for the
// scene passes that follow (they read the camera's matrices there).
void RestoreFrameMatrices(gpu::Context* context)
{
    for (gpu::Stage stage : {gpu::Stage::Vertex, gpu::Stage::Hull, gpu::Stage::Domain, gpu::Stage::Pixel})
        context->SetConstantBuffers(stage, 0, 1, &g_pCBMatrices);
}

void BindSamplers(gpu::Context* context, gpu::Stage stage)
{
    context->SetSamplers(stage, 0, 1, &g_pLinearSampler);
    context->SetSamplers(stage, 1, 1, &g_pAnisotropicSampler);
    context->SetSamplers(stage, 3, 1, &g_pComparisonSampler);
}

// The layers a vertex weighs: bit k when layer k's weight is above 0.
uint8_t VertexLayers(const strTerrainVertex& v)
{
    const float weights[TERRAIN_LAYERS] = {v.vColor0.x, v.vColor0.y, v.vColor0.z, v.vColor0.w,
                                           v.vColor1.x, v.vColor1.y, v.vColor1.z};
    uint8_t layers = 0;
    for (int k = 0; k < TERRAIN_LAYERS; ++k)
        if (weights[k] > 0.0f)
            layers |= static_cast<uint8_t>(1u << k);
    return layers;
}

// The layers of a set (bit k: layer k) in increasing order; their count.
int LayersOf(uint8_t set, int32_t* layers)
{
    int count = 0;
    for (int k = 0; k < TERRAIN_LAYERS; ++k)
        if (set & (1u << k))
            layers[count++] = k;
    return count;
}

} // namespace

void GroupTerrainQuads(const strTerrainVertex* vertices, const uint32_t* indices, uint32_t quads,
                       std::vector<uint32_t>* grouped, std::vector<strTerrainGroup>* groups)
{
    constexpr int SETS = ETerrain::LAYER_SETS;
    std::vector<uint8_t> quadLayers(quads);
    uint32_t count[SETS] = {};
    for (uint32_t q = 0; q < quads; ++q) {
        uint8_t layers = 0;
        for (uint32_t i = 0; i < QUAD_INDICES; ++i)
            layers |= VertexLayers(vertices[indices[QUAD_INDICES * q + i]]);
        quadLayers[q] = layers ? layers : 1;
        ++count[quadLayers[q]];
    }
    groups->clear();
    uint32_t next[SETS] = {};
    uint32_t first = 0;
    for (int set = 0; set < SETS; ++set) {
        if (!count[set])
            continue;
        groups->push_back({static_cast<uint8_t>(set), QUAD_INDICES * first, QUAD_INDICES * count[set]});
        next[set] = first;
        first += count[set];
    }
    grouped->resize(static_cast<size_t>(quads) * QUAD_INDICES);
    for (uint32_t q = 0; q < quads; ++q) {
        const uint32_t to = next[quadLayers[q]]++;
        std::copy_n(indices + QUAD_INDICES * q, QUAD_INDICES, grouped->data() + QUAD_INDICES * to);
    }
}

void ETerrain::CreateBuffers()
{
    ReleaseBuffers();
    if (!g_pDevice || !HasGrid())
        return;
    m_pVB = MakeBuffer(sizeof(m_Vertices), gpu::BIND_VERTEX_BUFFER, m_Vertices,
                       "FAILED  to create ETerrain vertex buffer!");
    if (!m_pVB)
        return;
    m_pIB = MakeBuffer(sizeof(m_Indices), gpu::BIND_INDEX_BUFFER, m_Indices, "FAILED  to create ETerrain index buffer!");
    if (!m_pIB)
        return;
    RenderParams = MakeBuffer(sizeof(strTerrainRenderParams), gpu::BIND_CONSTANT_BUFFER, nullptr,
                              "FAILED  to create ETerrain RenderParams buffer!");
}

void ETerrain::ReleaseBuffers()
{
    ReleaseBuffer(m_pVB);
    ReleaseBuffer(m_pIB);
    ReleaseBuffer(RenderParams);
    for (gpu::Buffer*& buffer : m_pGroupParams)
        ReleaseBuffer(buffer);
    m_Groups.clear();
}

void ETerrain::Rebuild()
{
    if (!m_bRebuilt.load())
        return;
    const int64_t start = plat::CounterNow();
    if (g_Settings.Debug)
        Console.Print("Terrain Rebuild");
    // Only what the last build wrote: the draws read nothing beyond it. The
    // indices go up in groups of quads that weigh the same layers.
    GroupTerrainQuads(m_Vertices, m_Indices, m_dwBuiltTriangles / 2, &m_GroupedIndices, &m_Groups);
    if (pImmediateContext && m_pVB && m_pIB && m_dwBuiltVertices) {
        const gpu::Box vertices{0, 0, 0, m_dwBuiltVertices * VERTEX_STRIDE, 1, 1};
        const gpu::Box indices{0, 0, 0, 3 * m_dwBuiltTriangles * static_cast<uint32_t>(sizeof(uint32_t)), 1, 1};
        pImmediateContext->UpdateSubresource(m_pVB, &vertices, m_Vertices);
        pImmediateContext->UpdateSubresource(m_pIB, &indices, m_GroupedIndices.data());
    }
    m_dwDrawVertices = m_dwBuiltVertices;
    m_dwDrawTriangles = m_dwBuiltTriangles;
    m_bRebuilt.store(false);
    ESkyProjector::s_bRenderFarMap = 1;
    if (g_Settings.Debug)
        Console.Print("exit Terrain Rebuild");
    const double seconds = static_cast<double>(plat::CounterNow() - start) / plat::CounterFrequency();
    if (seconds >= SLOW_UPLOAD_SECONDS)
        LogFloatB("Czas Terrain Rebuild: ", seconds);
}

bool ETerrain::BeginDraw(gpu::Context* context, const vm::Matrix& viewProj)
{
    if (!context || !m_pVB || !m_pIB || !RenderParams || !m_dwDrawVertices || !m_dwDrawTriangles ||
        !g_Settings.DrawTerrain)
        return false;
    context->SetDepthStencilState(g_pDepthDefault, STENCIL_REF);
    context->SetBlendState(g_pBlendOpaque);
    context->SetRasterizerState(g_pRasterizerCullBack);
    context->SetInputLayout(g_pTerrainVertexLayout);

    strTerrainRenderParams params{};
    params.mViewProj = Transposed(viewProj);
    for (int i = 0; i < TERRAIN_LAYERS; ++i) {
        const float density = Renderer.m_TerrainLayers.detailDensity[i];
        params.fInvDensity[i] = density > 0.0f ? 1.0f / density : 1.0f;
    }
    context->UpdateSubresource(RenderParams, &params);
    return true;
}

void ETerrain::DrawIndexed(gpu::Context* context)
{
    const uint32_t stride = VERTEX_STRIDE;
    const uint32_t offset = 0;
    context->SetVertexBuffers(0, 1, &m_pVB, &stride, &offset);
    context->SetIndexBuffer(m_pIB, gpu::IndexFormat::Uint32, 0);
    context->DrawIndexed(3 * m_dwDrawTriangles, 0, 0);
}

void ETerrain::Render(gpu::Context* context)
{
    const vm::Matrix viewProj = CameraViewProj();
    if (!BeginDraw(context, viewProj))
        return;
    gpu::Buffer* buffers[2] = {RenderParams, g_pCBSceneParams};
    gpu::ShaderResourceView* views[VIEW_SLOTS] = {};
    SceneViews(views, false);
    for (gpu::Stage stage : {gpu::Stage::Vertex, gpu::Stage::Pixel})
        context->SetConstantBuffers(stage, 0, 2, buffers);
    BindSamplers(context, gpu::Stage::Pixel);
    if (!DrawGroups(context, views)) {
        EffectMgr.Apply(g_iTerrainEffect, context);
        context->SetShaderResources(gpu::Stage::Pixel, 0, SCENE_VIEWS, views);
        DrawIndexed(context);
    }
    RestoreFrameMatrices(context);
}

bool ETerrain::DrawGroups(gpu::Context* context, gpu::ShaderResourceView* const* whole)
{
    if (s_bWholeDrawOnly || m_Groups.empty())
        return false;
    for (int32_t effect : g_iTerrainGroupEffects)
        if (effect < 0)
            return false;
    // Each set of layers has its list in a buffer of its own, made once.
    for (const strTerrainGroup& group : m_Groups) {
        gpu::Buffer*& params = m_pGroupParams[group.layers];
        if (params)
            continue;
        int32_t list[GROUP_LIST_SLOTS] = {};
        LayersOf(group.layers, list);
        params = MakeBuffer(sizeof(list), gpu::BIND_CONSTANT_BUFFER, list, "FAILED  to create ETerrain group buffer!");
        if (!params)
            return false;
    }
    const uint32_t stride = VERTEX_STRIDE;
    const uint32_t offset = 0;
    context->SetVertexBuffers(0, 1, &m_pVB, &stride, &offset);
    context->SetIndexBuffer(m_pIB, gpu::IndexFormat::Uint32, 0);
    for (const strTerrainGroup& group : m_Groups) {
        // The group's layers in order, each with the two views it has in
        // the whole draw (so layer 3 keeps layer 0's normal map).
        int32_t layers[GROUP_LIST_SLOTS] = {};
        const int count = LayersOf(group.layers, layers);
        gpu::ShaderResourceView* views[SCENE_VIEWS] = {};
        for (int j = 0; j < count; ++j) {
            views[2 * j] = whole[2 * layers[j]];
            views[2 * j + 1] = whole[2 * layers[j] + 1];
        }
        views[SCENE_CLOUDS_SLOT] = whole[SCENE_CLOUDS_SLOT];
        EffectMgr.Apply(g_iTerrainGroupEffects[count - 1], context);
        context->SetConstantBuffers(gpu::Stage::Pixel, GROUP_REGISTER, 1, &m_pGroupParams[group.layers]);
        context->SetShaderResources(gpu::Stage::Pixel, 0, SCENE_VIEWS, views);
        context->DrawIndexed(group.indexCount, group.firstIndex, 0);
    }
    return true;
}

void ETerrain::RenderTessellated(gpu::Context* context)
{
    const vm::Matrix viewProj = CameraViewProj();
    if (!BeginDraw(context, viewProj))
        return;
    EffectMgr.Apply(g_iTerrainTessEffect, context);
    gpu::Buffer* buffers[2] = {RenderParams, g_pCBSceneParams};
    gpu::ShaderResourceView* views[VIEW_SLOTS] = {};
    SceneViews(views, true);
    for (gpu::Stage stage : {gpu::Stage::Vertex, gpu::Stage::Hull, gpu::Stage::Domain, gpu::Stage::Pixel})
        context->SetConstantBuffers(stage, 0, 2, buffers);
    for (gpu::Stage stage : {gpu::Stage::Domain, gpu::Stage::Pixel}) {
        context->SetShaderResources(stage, 0, SCENE_VIEWS, views);
        BindSamplers(context, stage);
    }
    context->SetTopology(gpu::Topology::PatchList3);
    DrawIndexed(context);
    context->SetTopology(gpu::Topology::TriangleList);
    RestoreFrameMatrices(context);
}

void ETerrain::RenderView(gpu::Context* context, const vm::Float4x4& view, const vm::Float4x4& projection)
{
    if (!BeginDraw(context, vm::MatrixMultiply(vm::LoadFloat4x4(view), vm::LoadFloat4x4(projection))))
        return;
    EffectMgr.Apply(Menu.m_bMapOnPage ? g_iTerrainSimplePadEffect : g_iTerrainSimpleEffect, context);
    gpu::Buffer* buffers[2] = {RenderParams, g_pCBSceneParams};
    gpu::ShaderResourceView* views[VIEW_SLOTS] = {};
    const strTerrainLayers& layers = Renderer.m_TerrainLayers;
    for (int i = 0; i < TERRAIN_LAYERS; ++i)
        views[i] = ViewOf(layers.pLayers[i]);
    views[LAYER0_NORMAL_SLOT] = NormalOf(layers.pLayers[0]);
    views[SIMPLE_CLOUDS_SLOT] = CloudsView();
    for (gpu::Stage stage : {gpu::Stage::Vertex, gpu::Stage::Pixel})
        context->SetConstantBuffers(stage, 0, 2, buffers);
    context->SetShaderResources(gpu::Stage::Pixel, 0, VIEW_SLOTS, views);
    BindSamplers(context, gpu::Stage::Pixel);
    DrawIndexed(context);
}

// The cascade's matrix goes into the sky's vertex buffer, which the sky
// rewrites on each of its draws; without that buffer nothing is drawn.
void ETerrain::RenderShadow(gpu::Context* context, int map)
{
    gpu::Buffer* params = Env.m_pRenderParamsVS;
    if (!context || map < 0 || map >= SKY_SHADOW_MAPS || !m_pVB || !m_pIB || !params || !m_dwDrawVertices ||
        !m_dwDrawTriangles || !g_Settings.DrawTerrain)
        return;
    const vm::Matrix viewProj = vm::MatrixMultiply(vm::LoadFloat4x4(ESkyProjector::s_mView[map]),
                                                   vm::LoadFloat4x4(ESkyProjector::s_mProjection[map]));
    const vm::Float4x4 matrix = Transposed(viewProj);
    context->UpdateSubresource(params, &matrix);
    context->SetInputLayout(g_pTerrainVertexLayout);
    EffectMgr.Apply(g_iShadowMapTerrainEffect, context);
    context->SetConstantBuffers(gpu::Stage::Vertex, 0, 1, &params);
    BindSamplers(context, gpu::Stage::Pixel);
    context->SetRasterizerState(g_pRasterizerCullNone);
    DrawIndexed(context);
    context->SetRasterizerState(g_pRasterizerCullBack);
}
