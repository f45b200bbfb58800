/*
 * Brings the environment to its start state and handles two colour changes. The constructor
 * empties the hour records, then sets the live values. The fog setter also publishes to the
 * console, and the object setter has the object's matrices rebuilt.
 */
#include "environment/Env.h"

#include "core/base/MathUtil.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"

EEnv::EEnv()
{
    ClearHourRecords();
    SetLiveDefaults();
}

EEnv::~EEnv() = default;

// Calendar, wind directions and speeds, sky handles and hour records keep their values.
void EEnv::SetLiveDefaults()
{
    m_fPora = 0.0f;
    m_dwCurrentPora = 0;
    m_dwNextPora = 0;
    // Not 0, because the blend is elapsed divided by span.
    m_fPoraSpan = 1.0f;
    m_fPoraElapsed = 0.0f;
    m_fPoraBlend = 0.0f;
    m_dwPoraFrames = 0;
    m_bPoryUpdate = 1;
    m_fPoraTimeMultiplier = 6.0f;
    m_vAmbient = {0.0f, 0.0f, 0.0f};
    m_vSkyLightColor = {0.0f, 0.0f, 0.0f};
    m_fSkyLightPower = 1.0f;
    m_vSkyLightDir = {-1.0f, -0.5f, 0.5f};
    m_bSkyLightUse = 1;
    m_vFogColor = {0.0f, 0.0f, 0.0f};
    m_fFogMax = 0.8f;
    m_fFogNear = 10.0f;
    m_fFogFar = 1000.0f;
    m_fFogCone = 1.0f;
    m_fSkyFogHeight = 1.0f;
    m_fSkyFogCoef = 0.8f;
    m_fHDRAdd = 0.0f;
    m_fBloomPower = 0.0f;
    m_fBloomCone = 0.0f;
    m_vLensFlareDir = {-1.0f, -0.5f, 0.5f};
    m_fFogDistanceCoef = 0.0f;
    m_BackgroundColour = 0;
    m_fRain = 0.0f;
    m_fRainTarget = 0.0f;
    m_fRainPrev = 0.0f;
    m_dRainFade = 0.0;
    // Matches none of the kinds 0 to 3.
    m_iAmbientKind = -1;
    m_fWindReserved = 0.0f;
}

void EEnv::SetFogColor(float r, float g, float b)
{
    m_vFogColor = {r, g, b};
    // The console gets 0..255, so 0.5 is published as 127.5.
    Console.SetValue("FogR", r * 255.0f, 0);
    Console.SetValue("FogG", g * 255.0f, 0);
    Console.SetValue("FogB", b * 255.0f, 0);
}

void SetObjectDiffuse(const vm::Float3* colour, HOBJECT object)
{
    if (!object || !colour)
        return;
    object->vColour = *colour;
    UpdateObjectMatrix(object);
}

