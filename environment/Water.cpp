/*
 * Turns the river nodes of the Bezier curves into one strip of quads, draws it as water and hands
 * the same triangles to physics. The strip is built in CPU arrays that keep the full vertex and
 * index capacity, then copied whole into GPU buffers. The triangle count is the shared state: the
 * vertex count, the draws, the visibility test and the collision mesh are derived from it.
 * CreateBuffers has to come first, because it zeroes that count and BuildSurface does nothing
 * without a vertex buffer; CreatePhysics comes after BuildSurface. Each frame's constants come
 * from Update, and Render samples the sky picture that RenderReflection leaves in its own target.
 */
#include "environment/Water.h"

#include "core/actions/BezierMovers.h"
#include "core/base/Orientation.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "environment/Env.h"
#include "physics/Physics.h"
#include "render/device/DeviceGlobals.h"
#include "render/device/RenderTargets.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/Camera.h"
#include "render/post/PostProcess.h"
#include "render/Renderer.h"
#include "world/MainGame.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace gpu = plat::gpu;

namespace {

constexpr float RIVER_MIN_LENGTH = 0.1f;
constexpr float WAVE_SPEED = 0.6f;           // radians a second of world time
constexpr float SCROLL0_SPEED = 2.9f;
constexpr float SCROLL1_SPEED = 0.37f;
constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
constexpr uint32_t REFLECTION_FIRST_FRAME = 30;
constexpr uint32_t CB_WATER = 5;
constexpr const char* WATER_NORMAL_TEXTURE = "water_normal.tga";
constexpr const char* WATER_MARKER_FILE = "prefabs\\special\\marker.x";
constexpr const char* WATER_MARKER_NAME = "water physics";
constexpr uint32_t WATER_VERTEX_STRIDE = sizeof(strWaterVertex);

// A path can start only at an unvisited river node that has a successor, since the last node of a
// path has no curve to follow. A node of length 0.05 is below the 0.1 minimum and is passed over.
bool IsRiverStart(const strBezierNode* node)
{
    return node->generate_river && !node->bVisited && node->length >= RIVER_MIN_LENGTH && node->pNext;
}

// The left and right edge of the strip at a distance along a node's curve:
// half the width either side, across the curve in the horizontal plane, both
// at the curve point's height.
void CrossSection(const strBezierNode* node, double distance, vm::Float3* left, vm::Float3* right)
{
    // Defaults for the curve lookup to overwrite: the origin, facing along +z.
    vm::Float3 point{0.0f, 0.0f, 0.0f};
    vm::Float3 direction{0.0f, 0.0f, 1.0f};
    GetBezierPoint(node, &point, &direction, distance);
    strOrientation orientation;
    InitOrientation(&orientation);
    SetOrientationDirection(&direction, &orientation);
    const vm::Float3& r = orientation.vRight;
    // Only the horizontal part of the right vector counts, so it is normalised again without y.
    // With r.x 0.3, r.z 0.4 and a width of 8, the length is 0.5, half is 4 and the offset is (2.4,
    // 0, 3.2).
    float length = std::sqrt(r.x * r.x + r.z * r.z);
    // A right vector with no horizontal part would divide by zero; with 1 instead, the offset is
    // zero and both edges fall on the curve point.
    if (length == 0.0f)
        length = 1.0f;
    const float half = node->fRiverWidth[0] * 0.5f;
    const vm::Float3 offset{r.x / length * half, 0.0f, r.z / length * half};
    *left = vm::Float3{point.x - offset.x, point.y, point.z - offset.z};
    *right = vm::Float3{point.x + offset.x, point.y, point.z + offset.z};
}

// Every quad adds four vertices and two triangles, so vertices are always twice the triangles: 10
// triangles mean 20 vertices. AddQuad must keep this ratio.
uint32_t VertexCount() { return EWater::m_dwTriangles * 2; }

// The sides of the view volume (clip space, depth 0..w) a point lies beyond.
uint32_t OutCode(const vm::Float3& p, const vm::Matrix& viewProj)
{
    // The point is a row vector multiplied by the matrix, so viewProj must be passed untransposed,
    // unlike the matrices written to constant buffers.
    const vm::Vector c = vm::Vector4Transform(vm::VectorSet(p.x, p.y, p.z, 1.0f), viewProj);
    // One bit for each side, tested against w before any division. A clip-space point (3, 0, 1)
    // with w 2 is beyond the right side only and gives 2; a point inside gives 0.
    return (c.x < -c.w ? 1u : 0u) | (c.x > c.w ? 2u : 0u) | (c.y < -c.w ? 4u : 0u) | (c.y > c.w ? 8u : 0u) |
           (c.z < 0.0f ? 16u : 0u) | (c.z > c.w ? 32u : 0u);
}

void LogVertexLimit() { Console.Print("MAX_WATER_VERTICES exceeded!"); }

// One path of river nodes from `start`, continuing from its first cross-section.
void BuildPath(strBezierNode* start)
{
    // The edges are carried from quad to quad and from node to node, so consecutive quads meet
    // exactly and a joint between two curves leaves no gap.
    vm::Float3 left, right;
    CrossSection(start, 0.0, &left, &right);
    for (strBezierNode* node = start; node;) {
        // A visited node ends the path, which also stops a ring of nodes from looping forever. A
        // node that is not river, or is too short, ends it as well.
        if (!node->generate_river || node->bVisited || node->length < RIVER_MIN_LENGTH)
            break;
        // Marked even when the arrays are full, so that BuildStrips does not start another path
        // here.
        node->bVisited = 1;
        if (VertexCount() >= WATER_VERTEX_LIMIT) {
            LogVertexLimit();
        } else {
            const double length = node->length;
            const double step = node->fRiverWidth[1];
            double t = 0.0;
            for (;;) {
                t += step;
                // The last step is cut to the curve's end. With length 10 and step 4, t runs 4, 8,
                // then 12 cut to 10: three quads, the last one shorter. The negated comparison
                // also ends the loop when t is not a number.
                const bool last = !(t < length);
                if (last)
                    t = length;
                vm::Float3 nextLeft, nextRight;
                CrossSection(node, t, &nextLeft, &nextRight);
                // The far edge goes in first and the near edge second; AddQuad's index order
                // relies on this.
                EWater::AddQuad(nextLeft, nextRight, left, right);
                left = nextLeft;
                right = nextRight;
                if (last)
                    break;
                // Tested again before each further quad, because AddQuad does not check for room
                // itself.
                if (VertexCount() >= WATER_VERTEX_LIMIT) {
                    LogVertexLimit();
                    break;
                }
            }
        }
        node = node->pNext;
        if (node && !node->pNext)
            break;   // the path's last node has no curve of its own
    }
}

// The buffer of an earlier world, or a failed creation: every pointer cleared.
void ReleaseBuffers()
{
    gpu::SafeRelease(EWater::m_pVB);
    gpu::SafeRelease(EWater::m_pCBsf);
    gpu::SafeRelease(EWater::m_pIB);
}

void ReleaseReflectionTarget()
{
    gpu::SafeRelease(EWater::m_pReflectionSRV);
    gpu::SafeRelease(EWater::m_pReflectionRTV);
    gpu::SafeRelease(EWater::m_pReflectionTexture);
}

// The wave normal map's view, or null ("BRAK normala wody!" logged).
gpu::ShaderResourceView* WaveNormalView()
{
    // Looked up again for each draw, so a missing texture is logged each time the water is drawn.
    const strTexture* entry = Renderer.TextureOfSlot(Renderer.GetTexture(WATER_NORMAL_TEXTURE, false));
    if (!entry || !entry->pView) {
        Console.Print("BRAK normala wody!");
        return nullptr;
    }
    return entry->pView;
}

void BindSurface(gpu::Context* context)
{
    gpu::Buffer* vb = EWater::m_pVB;
    const uint32_t stride = WATER_VERTEX_STRIDE;
    const uint32_t offset = 0;
    context->SetVertexBuffers(0, 1, &vb, &stride, &offset);
    context->SetIndexBuffer(EWater::m_pIB, gpu::IndexFormat::Uint32, 0);
    context->SetSamplers(gpu::Stage::Pixel, 0, 1, &g_pLinearSampler);
}

// Puts back the culling and blending that Render changes. The depth state is not touched here and
// stays as Render set it.
void RestoreStates(gpu::Context* context)
{
    context->SetRasterizerState(g_pRasterizerCullBack);
    context->SetBlendState(g_pBlendOpaque);
}

} // namespace

// Allocates the arrays once, zeroed and at full capacity. Release leaves them allocated, so a
// later world reuses them.
bool EWater::ReserveArrays()
{
    if (!m_pVertices)
        m_pVertices = new strWaterVertex[MAX_WATER_VERTICES]();
    if (!m_pIndices)
        m_pIndices = new uint32_t[MAX_WATER_INDICES]();
    return m_pVertices && m_pIndices;
}

void EWater::CreateBuffers()
{
    if (m_pVB)
        ReleaseBuffers();
    // Clears the count of an earlier world before anything can fail, so no draw uses its old
    // triangles with new buffers.
    m_dwTriangles = 0;
    if (!g_pDevice || !ReserveArrays())
        return;
    m_pVB = g_pDevice->CreateBuffer({MAX_WATER_VERTICES * WATER_VERTEX_STRIDE, gpu::Usage::Default,
                                     gpu::BIND_VERTEX_BUFFER},
                                    nullptr);
    if (!m_pVB) {
        Console.Print("FAILED to create EWater m_pVB");
        return;
    }
    m_pCBsf = g_pDevice->CreateBuffer({sizeof(strWaterConstants), gpu::Usage::Default, gpu::BIND_CONSTANT_BUFFER},
                                      nullptr);
    if (!m_pCBsf) {
        Console.Print("FAILED to create Water m_pCBsf");
        return;
    }
    m_pIB = g_pDevice->CreateBuffer({MAX_WATER_INDICES * sizeof(uint32_t), gpu::Usage::Default,
                                     gpu::BIND_INDEX_BUFFER},
                                    m_pIndices);
}

void EWater::AddQuad(const vm::Float3& p0, const vm::Float3& p1, const vm::Float3& p2, const vm::Float3& p3)
{
    // Must be read before the triangle count goes up, as it is derived from it.
    const uint32_t n = VertexCount();
    const vm::Float3 corners[4] = {p0, p1, p2, p3};
    for (uint32_t i = 0; i < 4; ++i)
        m_pVertices[n + i] = strWaterVertex{corners[i], {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f},
                                            0.0f, 0.0f};
    uint32_t* index = m_pIndices + m_dwTriangles * 3;
    // Two triangles sharing the diagonal from corner 0 to corner 3. For the second quad n is 4,
    // which gives the indices 4, 7, 6 and 4, 5, 7.
    const uint32_t order[6] = {0, 3, 2, 0, 1, 3};
    for (uint32_t i = 0; i < 6; ++i)
        index[i] = n + order[i];
    m_dwTriangles += 2;
}

void EWater::BuildStrips()
{
    m_dwTriangles = 0;
    if (!ReserveArrays())
        return;
    // All marks are cleared in a pass of their own, since a path can reach nodes that come later
    // in this list.
    for (strBezierNode* node = FirstBezierNode(); node; node = node->pOlder)
        node->bVisited = 0;
    // The list order need not follow the river. If a middle node is met first, the strip from
    // there to the end is built first, and the stretch before it later becomes a strip that stops
    // at the visited node.
    for (strBezierNode* node = FirstBezierNode(); node; node = node->pOlder)
        if (IsRiverStart(node))
            BuildPath(node);
}

void EWater::BuildSurface()
{
    if (!m_pVB)
        return;
    BuildStrips();
    if (pImmediateContext) {
        // No box is given, so the whole buffer is written; the CPU array has the same capacity as
        // the buffer.
        pImmediateContext->UpdateSubresource(m_pVB, m_pVertices);
        if (m_pIB)
            pImmediateContext->UpdateSubresource(m_pIB, m_pIndices);
    }
    char line[96];
    std::snprintf(line, sizeof(line), "%s%u", "Po stworzeniu wody, werteksow ", VertexCount());
    Console.Print(line);
}

void EWater::CreateReflectionTarget()
{
    // The old target goes first, so without a device the pointers stay null and RenderReflection
    // returns early.
    ReleaseReflectionTarget();
    if (!g_pDevice)
        return;
    constexpr strTargetLogs LOGS = {"FAILED to create Water target texture2D!",
                                    "FAILED to create Water target RTV texture2D!",
                                    "FAILED to create Water target RV texture2D!"};
    CreateTargetWithViews(WATER_REFLECTION_SIZE, WATER_REFLECTION_SIZE, gpu::Format::Rgba8, LOGS,
                          &m_pReflectionTexture, &m_pReflectionRTV, &m_pReflectionSRV);
}

void EWater::CreatePhysics()
{
    if (m_dwTriangles == 0)
        return;
    // The marker object stands for the water in the world and is passed to the physics body as its
    // object. Its Pesel is kept so that DeletePhysics can recognise it later.
    m_hWater = Engine.AddObjectFromFile(OBJECT_MESH, WATER_MARKER_FILE, 0, 0, nullptr, nullptr, nullptr);
    if (m_hWater) {
        std::snprintf(m_hWater->szName, sizeof(m_hWater->szName), "%s", WATER_MARKER_NAME);
        m_hWater->bWorldFile = 1;
        m_hWater->bWater = 1;
        m_WaterPesel = m_hWater->Pesel;
    } else {
        Console.Print("FAILED to create EWater::m_hWater!");
    }
    const uint32_t vertices = VertexCount();
    // Four floats for each vertex, the fourth being zero: vertex 2 fills elements 8 to 11. The
    // order matches the vertex array, so the drawn indices serve for the collision mesh too.
    std::vector<float> collision(static_cast<size_t>(vertices) * 4);
    for (uint32_t i = 0; i < vertices; ++i) {
        const vm::Float3& p = m_pVertices[i].vPosition;
        float* v = &collision[static_cast<size_t>(i) * 4];
        v[0] = p.x;
        // The collision surface lies WATER_BODY_DEPTH below the drawn one.
        v[1] = p.y - WATER_BODY_DEPTH;
        v[2] = p.z;
        v[3] = 0.0f;
    }
    Physics.CreateWaterBody(collision.data(), vertices, m_pIndices, m_dwTriangles, m_hWater);
}

void EWater::DeletePhysics()
{
    // The world's objects may be gone already: only the marker itself is
    // deleted, never another object made in its slot since.
    if (m_hWater && m_hWater->bActive && m_hWater->Pesel == m_WaterPesel)
        Engine.DeleteObject(m_hWater);
    m_hWater = nullptr;
    Physics.DeleteWaterBody();
}

void EWater::Release()
{
    ReleaseBuffers();
    ReleaseReflectionTarget();
    DeletePhysics();
}

void EWater::Update()
{
    m_fWavePhase += WAVE_SPEED * Engine.m_WorldClock;
    // Wrapped fully into 0..2 pi: the world clock keeps growing, so a single
    // subtraction of 2 pi would let the phase run away.
    if (m_fWavePhase > TWO_PI)
        m_fWavePhase = std::fmod(m_fWavePhase, TWO_PI);
    // An infinite phase becomes NaN in fmod, and NaN would otherwise stay in the sum for good.
    // Such a phase, or a negative one, restarts at 0.
    if (!std::isfinite(m_fWavePhase) || m_fWavePhase < 0.0f)
        m_fWavePhase = 0.0f;
    m_fScroll0 += SCROLL0_SPEED * Engine.m_FrameTime;
    m_fScroll1 += SCROLL1_SPEED * Engine.m_FrameTime;
    // The CPU copy is refreshed before the buffer checks, so it is current even when there is
    // nothing to upload to.
    m_Constants = strWaterConstants{m_fScroll0, m_fScroll1, std::sin(m_fWavePhase), Engine.m_WorldClock};
    if (!m_pCBsf)
        return;
    if (!pImmediateContext) {
        Console.Print("!pImmediateContext");
        return;
    }
    pImmediateContext->UpdateSubresource(m_pCBsf, &m_Constants);
}

// Cautious test: a quad is ruled out only if all four corners lie beyond one common side. Codes 2,
// 2, 10 and 10 share bit 2, so that quad is out; codes 1 and 2 share nothing, so it counts as
// visible even if it only passes near the view.
bool EWater::SurfaceInView(const vm::Matrix& viewProj)
{
    const uint32_t vertices = VertexCount();
    for (uint32_t quad = 0; m_pVertices && quad + 4 <= vertices; quad += 4) {
        uint32_t common = ~0u;
        for (uint32_t k = 0; k < 4 && common; ++k)
            common &= OutCode(m_pVertices[quad + k].vPosition, viewProj);
        if (!common)
            return true;
    }
    return false;
}

void EWater::RenderReflection()
{
    gpu::Context* context = pImmediateContext;
    if (MainGame.m_StartupFrames < REFLECTION_FIRST_FRAME || !context || !m_pReflectionRTV)
        return;
    // Only the water's draw reads the reflection, and it draws nothing while
    // no quad of it is in the camera's view: the sky is not drawn for it then.
    if (!SurfaceInView(CameraViewProj()))
        return;
    // The caller's targets and viewport are saved, because the sky pass replaces both and the
    // frame continues with them.
    gpu::RenderTargetView* savedTargets[gpu::MAX_RENDER_TARGETS] = {};
    gpu::DepthStencilView* savedDepth = nullptr;
    context->GetRenderTargets(savedTargets, &savedDepth);
    const gpu::Viewport savedViewport = context->GetViewport();
    gpu::Viewport viewport;
    viewport.width = static_cast<float>(WATER_REFLECTION_SIZE);
    viewport.height = static_cast<float>(WATER_REFLECTION_SIZE);
    viewport.minDepth = 0.0f;
    viewport.maxDepth = 1.0f;
    // The viewport must match the square reflection target, not the screen.
    context->SetViewport(viewport);
    context->SetRenderTargets(1, &m_pReflectionRTV, nullptr);
    Env.RenderSky(context, 1);
    // This also unbinds the reflection texture as a target, so that Render can bind it as a shader
    // input.
    context->SetRenderTargets(gpu::MAX_RENDER_TARGETS, savedTargets, savedDepth);
    context->SetViewport(savedViewport);
}

void EWater::Render(gpu::Context* context)
{
    if (!m_pVB || m_dwTriangles == 0 || !context)
        return;
    context->SetTopology(gpu::Topology::TriangleList);
    context->SetInputLayout(g_pArVertexLayout);
    EffectMgr.Apply(g_iWaterEffect, context);
    context->SetDepthStencilState(g_pDepthOff, 1);
    context->SetBlendState(g_pBlendAlpha);
    context->SetRasterizerState(g_pRasterizerCullNone);
    context->SetConstantBuffers(gpu::Stage::Pixel, 1, 1, &g_pCBSceneParams);
    context->SetConstantBuffers(gpu::Stage::Vertex, 0, 1, &g_pCBMatrices);
    context->SetConstantBuffers(gpu::Stage::Pixel, CB_WATER, 1, &m_pCBsf);
    // Fetched after the states are set, so the early exit has to restore them too.
    gpu::ShaderResourceView* normal = WaveNormalView();
    if (!normal) {
        RestoreStates(context);
        return;
    }
    // The order is fixed by the pixel shader's slots 0 to 3.
    gpu::ShaderResourceView* views[4] = {PostProcess.m_PPTarget.pSRV, normal, g_pSRView, m_pReflectionSRV};
    context->SetShaderResources(gpu::Stage::Pixel, 0, 4, views);
    BindSurface(context);
    context->DrawIndexed(3 * m_dwTriangles, 0, 0);
    RestoreStates(context);
}

// The simpler draw for other views: opaque, depth tested, with the wave normal map as its only
// texture. It leaves culling as the caller set it and blending opaque, so there is nothing to
// restore.
void EWater::RenderView(gpu::Context* context)
{
    if (!m_pVB || m_dwTriangles == 0 || !context)
        return;
    context->SetTopology(gpu::Topology::TriangleList);
    context->SetInputLayout(g_pArVertexLayout);
    EffectMgr.Apply(g_iWaterSimpleEffect, context);
    context->SetDepthStencilState(g_pDepthDefault, 0);
    context->SetBlendState(g_pBlendOpaque);
    context->SetConstantBuffers(gpu::Stage::Vertex, 0, 1, &g_pCBMatricesSimple);
    context->SetConstantBuffers(gpu::Stage::Pixel, CB_WATER, 1, &m_pCBsf);
    gpu::ShaderResourceView* normal = WaveNormalView();
    if (!normal)
        return;
    context->SetShaderResources(gpu::Stage::Pixel, 0, 1, &normal);
    BindSurface(context);
    context->DrawIndexed(3 * m_dwTriangles, 0, 0);
}
