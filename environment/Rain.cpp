// Rain: the particle box around the camera, its per-frame rebuild into the
// line and sheet buffers, the splashes and the draw.
#include "environment/Rain.h"

#include "core/base/Random.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "core/objects/RayTest.h"
#include "environment/Env.h"
#include "environment/FX.h"
#include "environment/Lamps.h"
#include "environment/WorldSprites.h"
#include "physics/Physics.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "player/Player.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/Camera.h"
#include "world/MainGame.h"

#include <algorithm>
#include <cmath>

namespace gpu = plat::gpu;

namespace {

COpady s_Opady;

// A particle's floor lies this far under the camera at its placement.
constexpr float FLOOR_UNDER_CAMERA = 5.0f;
// Sheets fall at this share of the lines' speed.
constexpr float SHEET_SPEED = 0.6f;
// Half widths and heights of the two kinds of quads.
constexpr float LINE_HALF_WIDTH = 0.01f;
constexpr float LINE_HEIGHT = 2.0f;
constexpr float SHEET_HALF_WIDTH = 16.0f;
constexpr float SHEET_HEIGHT = 20.0f;
// The splash point: this far ahead of the camera, this far above its height,
// jittered by this range (within half of it either way); the ray falls this far.
constexpr float SPLASH_AHEAD = 6.0f;
constexpr float SPLASH_ABOVE = 10.0f;
constexpr float SPLASH_JITTER = 8.0f;
constexpr float SPLASH_DROP = 20.0f;
constexpr float SPLASH_RAISE = 0.06f;

// A signed offset within +-range / 2: the sign from the lowest bit of one
// draw, the size from the low 16 bits of the next.
float SignedDraw(float range)
{
    const float sign = (COpady::m_pRand() & 1) ? -1.0f : 1.0f;
    const int r = COpady::m_pRand();
    return sign * static_cast<float>(r & 0xFFFF) * range / 65536.0f;
}

// 0..range (just under it) from one draw.
float HeightDraw(float range) { return static_cast<float>(COpady::m_pRand() & 0x7FFF) / 32768.0f * range; }

vm::Float3 ScaledRight(float length)
{
    const vm::Vector right = vm::Vector3Normalize(vm::LoadFloat3(g_Camera.vRight));
    return {right.x * length, right.y * length, right.z * length};
}

// Triangles (top left, top right, bottom right) and (bottom right, bottom
// left, top left), white; the texture's top on the upper edge.
void WriteQuad(const strOpadyParticle& p, const vm::Float3& r, float height, strOpadyVertex* out)
{
    const auto vertex = [](float x, float y, float z, float u, float v) {
        return strOpadyVertex{x, y, z, 1.0f, 1.0f, 1.0f, 1.0f, u, v};
    };
    const strOpadyVertex topLeft = vertex(p.x - r.x, p.y - r.y + height, p.z - r.z, 0.0f, 0.0f);
    const strOpadyVertex topRight = vertex(p.x + r.x, p.y + r.y + height, p.z + r.z, 1.0f, 0.0f);
    const strOpadyVertex bottomRight = vertex(p.x + r.x, p.y + r.y, p.z + r.z, 1.0f, 1.0f);
    const strOpadyVertex bottomLeft = vertex(p.x - r.x, p.y - r.y, p.z - r.z, 0.0f, 1.0f);
    out[0] = topLeft;
    out[1] = topRight;
    out[2] = bottomRight;
    out[3] = bottomRight;
    out[4] = bottomLeft;
    out[5] = topLeft;
}

gpu::Buffer* CreateRainBuffer(uint32_t bytes)
{
    if (!g_pDevice)
        return nullptr;
    return g_pDevice->CreateBuffer({bytes, gpu::Usage::Dynamic, gpu::BIND_VERTEX_BUFFER}, nullptr);
}

void DrawLayer(gpu::Context* context, TextureSlot texture, gpu::Buffer* buffer, uint32_t quads)
{
    if (!buffer || quads == 0)
        return;
    Renderer.SetTexture(context, texture, 0);
    const uint32_t stride = OPADY_VERTEX_BYTES, offset = 0;
    context->SetVertexBuffers(0, 1, &buffer, &stride, &offset);
    context->Draw(quads * OPADY_QUAD_VERTICES, 0);
}

gpu::Buffer* CreateLightsBlock()
{
    if (!g_pDevice)
        return nullptr;
    const CBRainLights none{};
    return g_pDevice->CreateBuffer({sizeof(CBRainLights), gpu::Usage::Default, gpu::BIND_CONSTANT_BUFFER}, &none);
}

} // namespace

uint32_t GatherRainLights(const vm::Float3& centre, CBRainLights* block)
{
    *block = CBRainLights{};
    struct strNearLight {
        HOBJECT light;
        float distance;
    };
    strNearLight nearest[OPADY_LIGHTS] = {};
    uint32_t count = 0;
    for (const strLamp& lamp : g_Lamps) {
        if (!lamp.hOwner)
            continue;
        for (HOBJECT light : {lamp.hLight, lamp.hProjector}) {
            if (!light)
                continue;
            const float distance = vm::Distance(light->vPosition, centre);
            if (distance > light->fRadius + OPADY_LIGHT_REACH)
                continue;
            // Kept sorted, nearest first; a farther one than all of a full
            // table is left out.
            uint32_t at = count;
            while (at > 0 && nearest[at - 1].distance > distance)
                --at;
            if (at >= OPADY_LIGHTS)
                continue;
            for (uint32_t k = std::min(count, OPADY_LIGHTS - 1); k > at; --k)
                nearest[k] = nearest[k - 1];
            nearest[at] = {light, distance};
            count = std::min(count + 1, OPADY_LIGHTS);
        }
    }
    // The values the deferred lighting draws the light with.
    for (uint32_t k = 0; k < count; ++k) {
        strCBLightWorld l;
        BuildCBLightWorld(nearest[k].light, &l);
        const bool spot = nearest[k].light->ObjectType == OBJECT_PROJECTOR;
        block->vPos[k] = {l.vPosition.x, l.vPosition.y, l.vPosition.z, l.fRange};
        block->vColour[k] = {l.vColour.x, l.vColour.y, l.vColour.z, 0.0f};
        block->vDir[k] = {l.vForward.x, l.vForward.y, l.vForward.z, spot ? l.fConeCos : OPADY_LIGHT_ALL_ROUND};
    }
    return count;
}

COpady& Opady = s_Opady;

int (*COpady::m_pRand)() = GameRand;

// The buffers go at world leave, while the device lives.
COpady::~COpady() = default;

void COpady::Release()
{
    gpu::SafeRelease(m_pOpadyVB);
    gpu::SafeRelease(m_pSheetVB);
    gpu::SafeRelease(m_pLightsCB);
    // The counts belong to the released buffers.
    m_dwLines = 0;
    m_dwSheetQuads = 0;
}

void COpady::Init()
{
    Release();
    m_pOpadyVB = CreateRainBuffer(OPADY_LINE_VB_BYTES);
    m_pSheetVB = CreateRainBuffer(OPADY_SHEET_VB_BYTES);
    m_pLightsCB = CreateLightsBlock();
    for (strOpadyParticle& p : m_Particles)
        p.bSheet = 0;
    m_iSheets = 0;
    // The box is placed around this world's camera, not the last one's.
    m_vCentre = g_Camera.vPosition;
    m_vCameraDir = g_Camera.vForward;
    for (int32_t i = 0; i < OPADY_PARTICLES; ++i)
        ResetParticle(i, true);
    m_LineTexture = Renderer.GetTexture(OPADY_LINE_TEXTURE, false);
    m_SheetTexture = Renderer.GetTexture(OPADY_SHEET_TEXTURE, false);
    m_bInitialised = 1;
}

void COpady::ResetParticle(int32_t index, bool first)
{
    if (index < 0 || index >= OPADY_PARTICLES)
        return;
    strOpadyParticle& p = m_Particles[index];
    const float ox = SignedDraw(m_fHalfX);
    const float oz = SignedDraw(m_fHalfZ);
    float y;
    if (first) {
        const float h1 = HeightDraw(m_fHeightRange);
        const float h2 = HeightDraw(m_fHeightRange);
        y = m_fHeightRange - h1 * 0.5f + h2 * 0.5f;
    } else {
        y = m_fHeightRange - HeightDraw(m_fHeightRange) * 0.5f;
    }
    p.x = m_vCentre.x + ox;
    p.y = m_vCentre.y + y;
    p.z = m_vCentre.z + oz;
    if (p.bSheet) {
        p.bSheet = 0;
        --m_iSheets;
    }
    if (m_iSheets < OPADY_MAX_SHEETS) {
        p.bSheet = 1;
        ++m_iSheets;
    }
    m_fFloor[index] = g_Camera.vPosition.y - FLOOR_UNDER_CAMERA;
}

void COpady::MoveParticles()
{
    for (int32_t i = 0; i < m_iParticles; ++i) {
        strOpadyParticle& p = m_Particles[i];
        const float k = p.bSheet ? SHEET_SPEED * m_fTimeStep : m_fTimeStep;
        p.x += m_vVelocity.x * k;
        p.y += m_vVelocity.y * k;
        p.z += m_vVelocity.z * k;
        if (std::fabs(p.x - m_vCentre.x) > m_fHalfX || std::fabs(p.z - m_vCentre.z) > m_fHalfZ || p.y < m_fFloor[i])
            ResetParticle(i, false);
    }
}

uint32_t COpady::WriteLineQuads(strOpadyVertex* out) const
{
    const vm::Float3 r = ScaledRight(LINE_HALF_WIDTH);
    uint32_t quads = 0;
    for (int32_t i = 0; i < m_iParticles && quads < OPADY_LINE_VB_QUADS; ++i)
        if (!m_Particles[i].bSheet)
            WriteQuad(m_Particles[i], r, LINE_HEIGHT, out + OPADY_QUAD_VERTICES * quads++);
    return quads;
}

uint32_t COpady::WriteSheetQuads(strOpadyVertex* out) const
{
    const vm::Float3 r = ScaledRight(SHEET_HALF_WIDTH);
    uint32_t quads = 0;
    for (int32_t i = 0; i < m_iParticles && quads < static_cast<uint32_t>(OPADY_MAX_SHEETS); ++i)
        if (m_Particles[i].bSheet)
            WriteQuad(m_Particles[i], r, SHEET_HEIGHT, out + OPADY_QUAD_VERTICES * quads++);
    return quads;
}

bool COpady::FillLayer(gpu::Buffer* buffer, bool sheets, uint32_t* count)
{
    gpu::Context* context = pImmediateContext;
    void* mapped = context ? context->MapDiscard(buffer) : nullptr;
    if (!mapped) {
        Console.Print("Failed to lock COpady m_pOpadyVB!");
        return false;
    }
    auto* out = static_cast<strOpadyVertex*>(mapped);
    *count = sheets ? WriteSheetQuads(out) : WriteLineQuads(out);
    context->Unmap(buffer);
    return true;
}

void COpady::TrySplash()
{
    m_fSplashTimer += m_fTimeStep;
    if (m_fSplashTimer <= OPADY_SPLASH_INTERVAL)
        return;
    const float jx = SignedDraw(SPLASH_JITTER);
    const float jz = SignedDraw(SPLASH_JITTER);
    const vm::Float3 from{m_vCentre.x + m_vCameraDir.x * SPLASH_AHEAD + jx,
                          m_vCentre.y + m_vCameraDir.y * SPLASH_AHEAD + SPLASH_ABOVE,
                          m_vCentre.z + m_vCameraDir.z * SPLASH_AHEAD + jz};
    const vm::Float3 to{from.x, from.y - SPLASH_DROP, from.z};
    strIntersectResult hit;
    InitIntersectResult(&hit);
    strIntersectQuery query;
    InitIntersectQuery(&query);
    query.pFrom = &from;
    query.pTo = &to;
    query.pFilter = RayFilterNoVehicles;
    query.pUser = Player.m_hObject;
    if (!Physics.IntersectSegment(&query, &hit) || !hit.bHit)
        return;   // no ground within reach: the next frame tries again
    const vm::Float3 at{hit.vPoint.x, hit.vPoint.y + SPLASH_RAISE, hit.vPoint.z};
    FX.CreateEffect(OPADY_SPLASH_EFFECT, &at);
    m_fSplashTimer = 0.0f;
}

void COpady::Update()
{
    if (!m_bInitialised)
        return;
    m_fTimeStep = Engine.m_FrameTime;
    m_vCentre = g_Camera.vPosition;
    m_vCameraDir = g_Camera.vForward;
    m_iParticles = OPADY_PARTICLES;

    if (g_Settings.GameActive)
        MoveParticles();

    const float rain = Env.m_fRain;
    if (rain >= OPADY_LINES_FROM && m_pOpadyVB)
        FillLayer(m_pOpadyVB, false, &m_dwLines);
    if (rain >= OPADY_SHEETS_FROM && m_pSheetVB)
        FillLayer(m_pSheetVB, true, &m_dwSheetQuads);
    if (rain >= OPADY_LINES_FROM)
        TrySplash();
}

void COpady::Render(gpu::Context* context)
{
    const float rain = Env.m_fRain;
    if (!context || rain < OPADY_LINES_FROM || !m_bInitialised || MainGame.m_StartupFrames < OPADY_FIRST_DRAWN_FRAME)
        return;
    // The rain's own shader with the lamps' lights; without its block, the
    // plain sprite's.
    const bool lit = m_pLightsCB && g_iRainEffect >= 0;
    BeginWorldSprites(context, lit ? g_iRainEffect : g_iSpriteEffect);
    if (lit) {
        CBRainLights lights;
        GatherRainLights(g_Camera.vPosition, &lights);
        context->UpdateSubresource(m_pLightsCB, &lights);
        context->SetConstantBuffers(gpu::Stage::Pixel, OPADY_LIGHTS_REGISTER, 1, &m_pLightsCB);
    }
    DrawLayer(context, m_LineTexture, m_pOpadyVB, m_dwLines);
    if (rain >= OPADY_SHEETS_FROM)
        DrawLayer(context, m_SheetTexture, m_pSheetVB, m_dwSheetQuads);
    EndWorldSprites(context);
}
