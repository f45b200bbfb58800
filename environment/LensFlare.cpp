// Lens flares: the script reader, the sprites' placement along the
// sun-to-view line, their quads and their draw.
#include "environment/LensFlare.h"

#include "core/base/Log.h"
#include "core/base/ScriptLine.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/objects/RayTest.h"
#include "environment/Env.h"
#include "physics/Physics.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/os/Os.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace gpu = plat::gpu;

// Keeps a table of flare sprites read from a script, works out each frame where they stand and how
// strongly they show, and draws them as textured quads. Load fills the table through ReadScript.
// Update then sets the angle fade, the sun-visible byte and the placement; FillSprites turns these
// into vertices, and Render draws the buffers, so the three have to run in that order within a
// frame. Update's early returns leave the old placement standing while FillSprites goes on fading
// the flares out.
strLensFlareSprite LensFlare::s_Sprites[MAX_LENSFLARE_SPRITES];
int32_t LensFlare::s_iCount = 0;
vm::Float3 LensFlare::s_vSunDir{0.0f, 0.0f, 0.0f};
vm::Float3 LensFlare::s_vCameraPos{0.0f, 0.0f, 0.0f};
vm::Float3 LensFlare::s_vCameraForward{0.0f, 0.0f, 1.0f};
strOrientation LensFlare::s_CameraOrientation;
float LensFlare::s_fAngleFade = 0.0f;
float LensFlare::s_fVisibilityFade = 0.0f;
// Starts at 0, so the first call of TestSunVisible casts a ray instead of using the cached answer.
float LensFlare::s_fTestTimer = 0.0f;
uint8_t LensFlare::s_bTestResult = 0;
uint8_t LensFlare::s_bSunVisible = 0;
uint8_t LensFlare::s_bLoaded = 0;
uint8_t LensFlare::s_bActive = 0;
char LensFlare::s_szScript[LENSFLARE_NAME_CHARS] = {};

namespace {

// The direction the sunlight travels when a script is loaded (the
// environment's sky-light direction replaces it at the next update).
constexpr vm::Float3 LOADED_SUN_DIR{1.0f, -2.0f, 1.0f};
// Below this |distance| the placement takes a sprite for the sun itself;
// the quads and the draw use the smaller bound.
constexpr float SUN_PLACEMENT_BOUND = 0.01f;
constexpr float SUN_DRAW_BOUND = 0.001f;
// The sun sprite sits just inside the far plane.
constexpr float SUN_FAR_SHRINK = 0.99f;

vm::Vector Load3(const vm::Float3& f) { return vm::LoadFloat3(f); }

vm::Float3 Store3(vm::Vector v)
{
    vm::Float3 f;
    vm::StoreFloat3(f, v);
    return f;
}

// The far plane less a margin that grows with it.
float SunSpriteDistance()
{
    // The bounds are strict: a far plane of 1500 gives 1450, exactly 1000 gives 990, and 500 or
    // less loses just 1.
    const float farZ = GetFarZ();
    float margin = 1.0f;
    if (farZ > 2000.0f)
        margin = 100.0f;
    else if (farZ > 1000.0f)
        margin = 50.0f;
    else if (farZ > 500.0f)
        margin = 10.0f;
    return farZ - margin;
}

gpu::Buffer* CreateSpriteBuffer()
{
    // Without a device the sprite still takes its slot in the table, but its null buffer makes
    // FillSprites and Render pass over it.
    if (!g_pDevice)
        return nullptr;
    return g_pDevice->CreateBuffer({LENSFLARE_VB_BYTES, gpu::Usage::Dynamic, gpu::BIND_VERTEX_BUFFER}, nullptr);
}

bool IsSunSprite(const strLensFlareSprite& sprite) { return std::fabs(sprite.fDistance) < SUN_DRAW_BOUND; }

// The placement of one sprite on the line from the sun point Q to the target
// point T (the camera at C, its live position `live`).
void PlaceSprite(strLensFlareSprite& sprite, vm::Vector C, vm::Vector live, vm::Vector Q, vm::Vector T)
{
    // A distance of 10 gives a factor of 0.5, the middle between Q and T; 0 gives Q itself, and
    // values above 20 go past T.
    vm::Vector P = vm::VectorAdd(Q, vm::VectorScale(vm::VectorSubtract(T, Q), LENSFLARE_DISTANCE_STEP * sprite.fDistance));
    sprite.vAxisA = LensFlare::s_CameraOrientation.vUp;
    sprite.vAxisB = LensFlare::s_CameraOrientation.vRight;
    if (std::fabs(sprite.fDistance) > SUN_PLACEMENT_BOUND) {
        const vm::Vector D = vm::Vector3Normalize(vm::VectorSubtract(P, live));
        // M is the sprite's direction carried out to the sun point's distance from the camera. Q
        // and M thus lie on one sphere around C, and the sprite's offset from the sun is measured
        // there and not at its own depth.
        const float r = vm::Vector3Length(vm::VectorSubtract(Q, C));
        const vm::Vector M = vm::VectorAdd(C, vm::VectorScale(D, r));
        const vm::Vector A = vm::Vector3Normalize(vm::VectorSubtract(Q, M));
        // Axis A points from the sprite toward the sun and axis B is perpendicular to both A and
        // the view direction, so the quad faces the camera and turns as the sun moves around the
        // view.
        sprite.vAxisA = Store3(A);
        sprite.vAxisB = Store3(vm::Vector3Cross(A, D));
        sprite.fFade = 1.0f;
        if (sprite.bScalableWithDistance) {
            // The size follows the gap between sprite and sun, per unit of distance. With distance
            // 10 and a gap of 4 the factor is 0.4, and since that is below 0.5 the fade becomes
            // 0.8. The flares therefore shrink and fade as they close in on the sun.
            sprite.fSizeFactor = vm::Vector3Length(vm::VectorSubtract(M, Q)) / sprite.fDistance;
            if (sprite.fSizeFactor < 0.5f)
                sprite.fFade = sprite.fSizeFactor * 2.0f;
        } else {
            sprite.fSizeFactor = 1.0f;
        }
    } else {
        // The sun itself, pushed out to just inside the far plane and grown
        // so that it keeps its size on the screen.
        const float R = SunSpriteDistance();
        // With distance 0 P is still Q, LENSFLARE_SUN_DISTANCE (50) from the camera; only its
        // direction is kept and its length is replaced by R.
        const vm::Vector toSprite = vm::VectorSubtract(P, C);
        const float before = vm::Vector3Length(toSprite);
        P = vm::VectorAdd(C, vm::VectorScale(vm::Vector3Normalize(toSprite), R));
        // Size grows in step with depth: for a far plane of 1500, R is 1450 and the factor is 1450
        // / 50 * 0.99 = 28.71. fFade is not touched here, as BuildVertices leaves it out for the
        // sun sprite.
        sprite.fSizeFactor = R / before * SUN_FAR_SHRINK;
    }
    sprite.vPosition = Store3(P);
}

} // namespace

void LensFlare::Release()
{
    // Walks the whole table and not just the first s_iCount slots. ReadScript overwrites pVB
    // without releasing it, so this has to come before a new script is read.
    for (strLensFlareSprite& sprite : s_Sprites)
        gpu::SafeRelease(sprite.pVB);
    s_iCount = 0;
    s_vSunDir = {0.0f, 0.0f, 0.0f};
}

void LensFlare::SwitchOff()
{
    // Clearing s_bLoaded makes Update return at once, and only a successful Load sets it again.
    // The sprites and their buffers are left to Release.
    s_bActive = 0;
    s_bLoaded = 0;
    s_bSunVisible = 0;
}

void LensFlare::ClearValues()
{
    s_vSunDir = {0.0f, 0.0f, 0.0f};
    s_vCameraForward = {0.0f, 0.0f, 0.0f};
}

void LensFlare::ResetSpriteHeights()
{
    for (strLensFlareSprite& sprite : s_Sprites)
        sprite.vPosition.y = LENSFLARE_HIDDEN_HEIGHT;
}

void LensFlare::Load(const char* scriptName)
{
    // Runs before the name is checked, so an empty name or a file that does not open still ends
    // with no sprites. Those two exits leave s_bLoaded and s_bActive as they were; with s_iCount
    // at 0 the sprite loops have nothing to do.
    Release();
    if (!scriptName || !scriptName[0])
        return;
    std::snprintf(s_szScript, sizeof(s_szScript), "%s", scriptName);
    // Has to follow Release, which sets the direction to zero.
    s_vSunDir = LOADED_SUN_DIR;
    FILE* file = plat::OpenFile(scriptName, "rt");
    if (!file) {
        LogStr2("FAILED to open lensflare script ", scriptName);
        return;
    }
    ReadScript(file);
    std::fclose(file);
    // A new set starts fully faded out and comes in through FillSprites once the sun is found
    // visible.
    s_fVisibilityFade = 0.0f;
    s_bLoaded = 1;
    s_bActive = 1;
    s_bSunVisible = 0;
}

void LensFlare::ReadScript(FILE* file)
{
    strLensFlareSprite* sprite = nullptr;
    char line[SCRIPT_LINE_CHARS + 1];
    while (ReadNextScriptLine(line, file, SCRIPT_LINE_CHARS)) {
        if (IsKeyword(line, "flare")) {
            // A "flare" line past the 32nd ends the reading, so its own settings cannot overwrite
            // those of the last sprite kept. The sprites read so far stay in use.
            if (s_iCount >= MAX_LENSFLARE_SPRITES) {
                Console.Print("MAX_LENSFLARE_SPRITES exceeded!");
                break;
            }
            // Sprites are appended from s_iCount on; the count is not reset here but in Release.
            sprite = &s_Sprites[s_iCount++];
            // A new sprite starts from the script's defaults; what the
            // placement writes each frame stays.
            sprite->fDistance = 0.0f;
            sprite->fScale = 0.0f;
            sprite->bAdditive = 0;
            sprite->fAlpha = 0.0f;
            sprite->bScalableWithDistance = 0;
            sprite->Texture = Renderer.GetTexture(GetLineRest(line), false);
            sprite->pVB = CreateSpriteBuffer();
            continue;
        }
        // Lines before the first "flare" line are skipped.
        if (!sprite)
            continue;
        // atof gives 0 for text that is no number, so a malformed distance turns the sprite into
        // the sun itself.
        if (IsKeyword(line, "distance"))
            sprite->fDistance = static_cast<float>(std::atof(GetLineRest(line)));
        else if (IsKeyword(line, "scale"))
            sprite->fScale = static_cast<float>(std::atof(GetLineRest(line)));
        else if (IsKeyword(line, "alpha"))
            sprite->fAlpha = static_cast<float>(std::atof(GetLineRest(line)));
        else if (IsKeyword(line, "additive"))
            sprite->bAdditive = 1;
        else if (IsKeyword(line, "scalable_with_distance"))
            sprite->bScalableWithDistance = 1;
    }
}

void LensFlare::Update()
{
    if (!s_bLoaded)
        return;
    // Refreshed even while the flares are not active. The vector points the way the light travels,
    // so the sun lies along its negative.
    s_vSunDir = Store3(vm::Vector3Normalize(Load3(Env.m_vSkyLightDir)));
    if (!s_bActive)
        return;

    CopyOrientation(&s_CameraOrientation, &g_Camera.Orientation);
    s_vCameraPos = g_Camera.vPosition;
    s_vCameraForward = g_Camera.vForward;
    const vm::Vector C = Load3(s_vCameraPos), F = Load3(s_vCameraForward), S = Load3(s_vSunDir);

    // The sun behind the camera, or too far off the view.
    if (vm::Vector3Dot(F, S) >= 0.0f) {
        s_bSunVisible = 0;
        return;
    }
    // The cosine of the angle between the view and the sun, as both vectors are taken to be of
    // unit length.
    const float d = vm::Vector3Dot(F, vm::VectorNegate(S));
    if (d < 0.0f) {
        s_bSunVisible = 0;
        return;
    }
    // The angle left before the flare is gone: looking 0.9 radians away from the sun leaves about
    // 0.231.
    const float margin = LENSFLARE_MAX_ANGLE - vm::ScalarACos(d);
    if (margin <= 0.0f) {
        s_bSunVisible = 0;
        return;
    }
    s_fAngleFade = 1.0f;
    // The last part of the margin ramps down to 0: 0.231 * 0.884 is 0.204, below 0.25, so the fade
    // is 0.204 * 4 = 0.82. At 0.25 the ramp yields 1, so there is no step where it begins.
    if (margin * LENSFLARE_ANGLE_SCALE < 0.25f)
        s_fAngleFade = margin * LENSFLARE_ANGLE_SCALE * 4.0f;

    // Reached only with the sun inside the view angle, so neither the timer nor the ray runs while
    // the player looks elsewhere.
    TestSunVisible();

    const vm::Vector Q = vm::VectorSubtract(C, vm::VectorScale(S, LENSFLARE_SUN_DISTANCE));
    const vm::Vector T = vm::VectorAdd(C, vm::VectorScale(F, LENSFLARE_TARGET_DISTANCE));
    const vm::Vector live = Load3(g_Camera.vPosition);
    for (int32_t i = 0; i < s_iCount; ++i)
        PlaceSprite(s_Sprites[i], C, live, Q, T);
}

void LensFlare::TestSunVisible()
{
    s_fTestTimer -= Engine.m_FrameTime;
    if (s_fTestTimer > 0.0f) {
        s_bSunVisible = s_bTestResult;
        return;
    }
    // Set anew and not added to, so any overshoot is dropped. With frames of 0.016 s the timer is
    // still above 0 after six calls, and the seventh casts the next ray.
    s_fTestTimer = LENSFLARE_TEST_INTERVAL;
    const vm::Float3 from = s_vCameraPos;
    const vm::Float3 to = Store3(
        vm::VectorSubtract(Load3(s_vCameraPos), vm::VectorScale(Load3(s_vSunDir), LENSFLARE_RAY_LENGTH)));
    strIntersectQuery query;
    InitIntersectQuery(&query);
    // The query holds pointers to from and to, so both locals must live until IntersectSegment
    // returns.
    query.pFrom = &from;
    query.pTo = &to;
    query.pFilter = RayFilterSolidNoPlayer;
    query.fRange = RAY_TEST_RANGE;
    strIntersectResult result;
    InitIntersectResult(&result);
    s_bTestResult = Physics.IntersectSegment(&query, &result) ? 0 : 1;
    s_bSunVisible = s_bTestResult;
}

void LensFlare::BuildVertices(const strLensFlareSprite& sprite, strLensFlareVertex* out)
{
    // The fades multiply, so any one of them at 0 hides a flare. The sun sprite takes only its own
    // alpha, because the depth test in Render is what hides it behind the scene.
    float opacity = s_fAngleFade * s_fVisibilityFade * sprite.fAlpha * sprite.fFade;
    if (IsSunSprite(sprite))
        opacity = sprite.fAlpha;
    // Rain dims the sun sprite too: rain 0.25 and opacity 0.8 give 0.6, and full rain gives 0.
    const float a = (1.0f - Env.m_fRain) * opacity;
    // An additive sprite carries its opacity in the colour as well, so fading lowers the light it
    // adds; a blended one stays white and fades by alpha alone.
    const float rgb = sprite.bAdditive ? a : 1.0f;
    // Half the side of the quad: scale 2 with a size factor of 1 gives a square of 4 by 4 units.
    const float h = sprite.fScale * sprite.fSizeFactor;
    const vm::Vector P = Load3(sprite.vPosition);
    const vm::Vector A = vm::VectorScale(Load3(sprite.vAxisA), h);
    const vm::Vector B = vm::VectorScale(Load3(sprite.vAxisB), h);
    const auto vertex = [&](vm::Vector p, float u, float v) {
        return strLensFlareVertex{p.x, p.y, p.z, rgb, rgb, rgb, a, u, v};
    };
    const vm::Vector topLeft = vm::VectorAdd(vm::VectorSubtract(P, B), A);
    const vm::Vector bottomRight = vm::VectorSubtract(vm::VectorAdd(P, B), A);
    const vm::Vector bottomLeft = vm::VectorSubtract(vm::VectorSubtract(P, B), A);
    const vm::Vector topRight = vm::VectorAdd(vm::VectorAdd(P, B), A);
    // Two triangles share the diagonal from top left to bottom right; the texture's top edge (v =
    // 0) lies on the side axis A points to.
    out[0] = vertex(topLeft, 0.0f, 0.0f);
    out[1] = vertex(bottomRight, 1.0f, 1.0f);
    out[2] = vertex(bottomLeft, 0.0f, 1.0f);
    out[3] = vertex(bottomRight, 1.0f, 1.0f);
    out[4] = vertex(topLeft, 0.0f, 0.0f);
    out[5] = vertex(topRight, 1.0f, 0.0f);
}

void LensFlare::FillSprites()
{
    // Frames of 0.016 s give steps of 0.128, so a full fade takes eight frames; the clamps keep it
    // within 0 and 1.
    const float step = LENSFLARE_FADE_RATE * Engine.m_FrameTime;
    s_fVisibilityFade = s_bSunVisible ? std::min(1.0f, s_fVisibilityFade + step)
                                      : std::max(0.0f, s_fVisibilityFade - step);
    gpu::Context* context = pImmediateContext;
    for (int32_t i = 0; i < s_iCount; ++i) {
        const strLensFlareSprite& sprite = s_Sprites[i];
        if (!sprite.pVB)
            continue;
        strLensFlareVertex vertices[LENSFLARE_SPRITE_VERTICES];
        BuildVertices(sprite, vertices);
        // Discarding gives up the buffer's old contents, so the whole quad is written each time.
        // After a failed map the loop just goes on to the next sprite.
        void* mapped = context ? context->MapDiscard(sprite.pVB) : nullptr;
        if (!mapped) {
            LogUnsigned("FAILED to Map LensFlare sprite #", static_cast<uint32_t>(i));
            continue;
        }
        std::memcpy(mapped, vertices, sizeof(vertices));
        context->Unmap(sprite.pVB);
    }
}

void LensFlare::Render(gpu::Context* context)
{
    if (!context)
        return;
    context->SetTopology(gpu::Topology::TriangleList);
    context->SetInputLayout(g_pSpriteVertexLayout);
    EffectMgr.Apply(g_iLensFlareEffect, context);
    gpu::DepthStencilState* depth = g_pDepthOff;
    context->SetDepthStencilState(depth, 1);
    // This and depth mirror the state bound on the context, so that the loop switches only on a
    // change. Both must match what is set here, or the first sprite would be drawn with the wrong
    // state.
    uint8_t additive = 1;
    context->SetBlendState(g_pBlendAdditive);
    context->SetRasterizerState(g_pRasterizerCullNone);
    context->SetSamplers(gpu::Stage::Pixel, 0, 1, &g_pLinearSampler);
    context->SetConstantBuffers(gpu::Stage::Pixel, 1, 1, &g_pCBSceneParams);
    context->SetConstantBuffers(gpu::Stage::Vertex, 0, 1, &g_pCBMatrices);
    for (int32_t i = 0; i < s_iCount; ++i) {
        const strLensFlareSprite& sprite = s_Sprites[i];
        if (!sprite.pVB)
            continue;
        if (sprite.bAdditive != additive) {
            additive = sprite.bAdditive;
            context->SetBlendState(additive ? g_pBlendAdditive : g_pBlendAlpha);
        }
        // The sun itself is hidden by the scene; the flares are not.
        gpu::DepthStencilState* wanted = IsSunSprite(sprite) ? g_pDepthNoWrite : g_pDepthOff;
        if (wanted != depth) {
            depth = wanted;
            context->SetDepthStencilState(depth, 1);
        }
        Renderer.SetTexture(context, sprite.Texture, 0);
        const uint32_t stride = LENSFLARE_VERTEX_BYTES, offset = 0;
        gpu::Buffer* buffer = sprite.pVB;
        context->SetVertexBuffers(0, 1, &buffer, &stride, &offset);
        context->Draw(LENSFLARE_SPRITE_VERTICES, 0);
    }
    // Puts back back-face culling, opaque blending and the depth test without writes for whatever
    // is drawn next.
    context->SetRasterizerState(g_pRasterizerCullBack);
    context->SetBlendState(g_pBlendOpaque);
    context->SetDepthStencilState(g_pDepthNoWrite, 1);
}
