// The weather: the three-day rain forecast of the game record, the rain's
// 100-second fades towards today's forecast, the ambient sound loop chosen
// by hour and rain, and the two wind records.
#include "environment/Env.h"

#include "core/actions/ActionContext.h"
#include "core/base/MathUtil.h"
#include "core/base/Random.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "multiplayer/Multi.h"
#include "world/GameState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double RAIN_FADE_PER_SECOND = 0.01;   // a fade takes 100 seconds of frame time
constexpr float DRIZZLE = 0.1f;                  // the first day's rain target at most

// The ambient loops by kind: day, night, light rain, heavy rain.
constexpr const char* kAmbientLoops[4] = {
    "sounds\\ambient\\afternoon_ambience.wav",
    "sounds\\ambient\\ambient_night.wav",
    "sounds\\ambient\\LightRain.wav",
    "sounds\\ambient\\HeavyRain.wav",
};

float Random01() { return static_cast<float>(GameRand() & 0x7FFF) / 32768.0f; }

} // namespace

float DrawForecastDay()
{
    if (GameRand() & 1)
        return 0.0f;
    const int r = GameRand() % 10;
    if (r < 4)
        return 0.0f;
    if (r < 6)
        return 1.0f;
    return Random01();
}

void EEnv::AdvanceWeatherForecast()
{
    float* forecast = g_GameState.Forecast;
    forecast[0] = forecast[1];
    forecast[1] = forecast[2];
    forecast[2] = DrawForecastDay();
}

void EEnv::StartWeather()
{
    float* forecast = g_GameState.Forecast;
    for (int day = 0; day < 3; ++day)
        forecast[day] = DrawForecastDay();
    forecast[0] = 0.0f;   // the first day is always dry
    m_dRainFade = 0.0;
    m_fRain = 0.0f;
    m_fRainPrev = 0.0f;
    m_fRainTarget = Random01() * DRIZZLE;
}

void EEnv::UpdateWeather()
{
    m_dRainFade += Engine.m_FrameTime * RAIN_FADE_PER_SECOND;
    if (Multi.m_bMultiOn) {
        m_fRain = 0.0f;
        return;
    }
    if (m_dRainFade > 1.0) {
        m_fRainPrev = m_fRainTarget;
        m_fRainTarget = g_GameState.Forecast[0];
        m_dRainFade = 0.0;
    }
    const float f = static_cast<float>(std::clamp(m_dRainFade, 0.0, 1.0));
    m_fRain = m_fRainPrev + (m_fRainTarget - m_fRainPrev) * f;
}

int32_t AmbientKind(float hour, float rain)
{
    int32_t kind = hour > 19.0f || hour < 5.5f ? 1 : 0;
    if (rain >= 0.6f)
        kind = rain > 0.8f ? 3 : 2;
    return kind;
}

void EEnv::UpdateAmbientSound()
{
    const int32_t kind = AmbientKind(m_fPora, m_fRain);
    if (kind == m_iAmbientKind)
        return;
    SetAmbientSound(&g_ActionContext, kAmbientLoops[kind]);
    m_iAmbientKind = kind;
}

void EEnv::RandomizeWind()
{
    for (int i = 0; i < 2; ++i) {
        m_fWindSpeed[i] = 0.1f + 0.9f * Random01();
        const float sx = (GameRand() & 1) ? 1.0f : -1.0f;
        const float x = sx * static_cast<float>(GameRand() & 0xFFFF) / 65536.0f;
        const float sz = (GameRand() & 1) ? 1.0f : -1.0f;
        const float z = sz * static_cast<float>(GameRand() & 0xFFFF) / 65536.0f;
        float length = std::sqrt(x * x + z * z);
        if (length == 0.0f)
            length = 1.0f;
        m_vWindDir[i] = {x / length, 0.0f, z / length};
    }
    m_fWindReserved = 0.0f;
}

void EEnv::OnEnterWorld()
{
    m_bWind = 1;
    RandomizeWind();
    LoadHourRecords();
    m_iAmbientKind = -1;
    char line[64];
    std::snprintf(line, sizeof(line), "%s%u", "Dni == ", DAYS_IN_YEAR);
    Console.Print(line);
    StartWeather();
    CreateSkyBuffers();
}
