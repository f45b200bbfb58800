/*
 * Turns the environment, settings and camera into the constants the shaders read. BuildSceneParams
 * normalises the light direction first, because the light colour depends on its height, then
 * derives ambient, fog and exposure. UpdateFrameConstants uploads the result and keeps a copy,
 * which UploadedSceneParams returns.
 */
#include "render/frame/SceneConstants.h"

#include "core/console/ConsoleTargets.h"
#include "core/engine/Settings.h"
#include "environment/Env.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/Camera.h"

#include <cmath>

namespace {

constexpr float GREY_SHARE = 0.3333f;            // |colour| x this is its grey level
constexpr float REALISTIC_SATURATION = 0.95f;    // colours kept this much off grey
constexpr float SHADOW_MAP_SIZE_HIGH = 4096.0f;  // DrawShadows 2
constexpr float SHADOW_MAP_SIZE = 2048.0f;


// c + (s - c) x t per channel.
vm::Float3 TowardsGrey(const vm::Float3& c, float s, float t)
{
    return {c.x + (s - c.x) * t, c.y + (s - c.y) * t, c.z + (s - c.z) * t};
}

// s + (c - s) x 0.95 with s the grey level: a little less saturated.
vm::Float3 Desaturate(const vm::Float3& c)
{
    // Pure red (1, 0, 0) has a grey level of 0.3333 and becomes about (0.967, 0.017, 0.017).
    return TowardsGrey(c, Length(c) * GREY_SHARE, 1.0f - REALISTIC_SATURATION);
}

// The direction must have unit length, since its y is compared with fixed heights.
vm::Float3 SkyLightColour(const vm::Float3& direction, float rain)
{
    vm::Float3 c = Env.m_vSkyLightColor;
    // A quarter of the sum, so rain darkens as well as greys: white ends at 0.75 in full rain.
    const float average = (c.x + c.y + c.z) * 0.25f;
    c = TowardsGrey(c, average, rain);
    // With a power of 1 this is 1 in dry weather and 0.5 in full rain.
    float intensity = (1.0f - rain) * 0.5f + Env.m_fSkyLightPower * 0.5f;
    // The light fades in the last 0.2 of its height above the horizon and is
    // gone once it comes from below.
    const float height = std::fabs(direction.y);
    // A height of 0.1 halves the intensity, and at 0.2 the factor reaches 1 without a jump.
    if (height < 0.2f)
        intensity = height * 5.0f * intensity;
    if (direction.y > 0.0f)
        intensity = 0.0f;
    if (g_Settings.RealisticRender) {
        intensity *= 0.85f;
        c = Desaturate(c);
    }
    return {c.x * intensity, c.y * intensity, c.z * intensity};
}

vm::Float3 AmbientColour()
{
    vm::Float3 a = Env.m_vAmbient;
    if (g_Settings.RealisticRender) {
        a = Desaturate(a);
        // Blue is raised before the scaling, so it gains 0.015 in the end.
        a = {a.x * 1.2f, a.y * 1.2f, (a.z + 0.0125f) * 1.2f};
    }
    return a;
}

// Full rain moves the colour 85% of the way to a grey of about 0.2 times its length: (0.6, 0, 0.8)
// becomes about (0.26, 0.17, 0.29).
vm::Float3 FogColour(float rain)
{
    const vm::Float3& f = Env.m_vFogColor;
    return TowardsGrey(f, Length(f) * GREY_SHARE * 0.6f, rain * 0.85f);
}

CBSceneParams s_Uploaded{};

} // namespace

float ExposureAdd(float hour, float rain)
{
    // Hours 5 and 20 themselves count as day. The two branches meet at 0.2 in full rain.
    if (hour < 5.0f || hour > 20.0f)
        return rain * 0.05f + 0.15f;
    return rain * 0.2f;
}

CBSceneParams BuildSceneParams()
{
    CBSceneParams p{};
    const float rain = Env.m_fRain;

    const vm::Float3& dir = Env.m_vSkyLightDir;
    float length = Length(dir);
    // A zero direction stays zero instead of dividing by zero, and its height of 0 then turns the
    // light off.
    if (length == 0.0f)
        length = 1.0f;
    p.vSkyLightDir = {dir.x / length, dir.y / length, dir.z / length};
    p.vSkyLightColour = SkyLightColour(p.vSkyLightDir, rain);
    p.vAmbientColour = AmbientColour();
    p.vFogColour = FogColour(rain);
    p.vCameraPos = g_Camera.vPosition;

    const float fogNear = Env.m_fFogNear;
    const float fogFar = Env.m_fFogFar;
    p.fFogNear = fogNear;
    // Fog from 100 to 600 gives 0.002. Equal distances would divide by zero, so they give 1.
    p.fFogInvRange = fogFar == fogNear ? 1.0f : 1.0f / (fogFar - fogNear);
    p.fFogMax = Env.m_fFogMax;
    p.fFogCone = Env.m_fFogCone;
    p.fTreeNormalAdjustment = ConsoleGetTarget(EConsoleTarget::TreeNormalAdjustment);

    float exposure = Env.m_fHDRAdd + ExposureAdd(Env.m_fPora, rain);
    if (g_Settings.RealisticRender)
        exposure -= 0.025f;
    // A brightness of 0.5 is neutral, and 0.7 lowers the value by 0.2.
    p.fExposure = exposure - (g_Settings.Brightness - 0.5f);
    p.fBloomPower = Env.m_fBloomPower;
    p.fBloomCone = Env.m_fBloomCone;
    p.fShadowMapSize = g_Settings.DrawShadows == 2 ? SHADOW_MAP_SIZE_HIGH : SHADOW_MAP_SIZE;
    return p;
}

CBMovementParams BuildMovementParams(const ERenderer& r)
{
    // The order is main then second phase of the first wind, then the same for the second.
    return {0.1f * std::sin(r.m_WindMainPhase[0]), 0.1f * std::sin(r.m_WindSecondPhase[0]),
            0.1f * std::sin(r.m_WindMainPhase[1]), 0.1f * std::sin(r.m_WindSecondPhase[1])};
}

void ERenderer::UpdateFrameConstants()
{
    if (!pImmediateContext)
        return;
    if (g_pCBMovementParams) {
        const CBMovementParams movement = BuildMovementParams(*this);
        pImmediateContext->UpdateSubresource(g_pCBMovementParams, &movement);
    }
    if (g_pCBSceneParams) {
        // The copy changes only along with an upload, so without the buffer it keeps its earlier
        // values.
        s_Uploaded = BuildSceneParams();
        pImmediateContext->UpdateSubresource(g_pCBSceneParams, &s_Uploaded);
    }
}

const CBSceneParams& UploadedSceneParams()
{
    return s_Uploaded;
}
