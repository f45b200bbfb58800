// The sky's pixel constants: five float4 rows that the environment fills on
// every sky draw from the time of day, the rain and the live light and fog.
#pragma once

#include "platform/math/VMath.h"

#include <cstdint>

constexpr uint32_t SKY_VS_FLOATS = 16;   // 64 bytes, vertex register 0
constexpr uint32_t SKY_PS_FLOATS = 20;   // 80 bytes, pixel register 1
// The last float: 0 while the dome (the first subset) is drawn, 1 for the others.
constexpr uint32_t SKY_PS_SUBSET_FLOAT = 19;
// The stars' visibility and the cloudy skies' cover (the rain's).
constexpr uint32_t SKY_PS_STARS_FLOAT = 15;
constexpr uint32_t SKY_PS_COVER_FLOAT = 17;
// The weight of the next hour's picture.
constexpr uint32_t SKY_PS_HOUR_BLEND_FLOAT = 16;

struct strSkyInputs {
    vm::Float3 vSkyLight{0.0f, 0.0f, 0.0f};   // live sky-light colour
    vm::Float3 vAmbient{0.0f, 0.0f, 0.0f};    // live ambient colour
    vm::Float3 vFog{0.0f, 0.0f, 0.0f};        // live fog colour
    float fSkyLightPower = 1.0f;
    float fRain = 0.0f;                       // 0..1
    float fHour = 12.0f;                      // 0..24
    float fHourBlend = 0.0f;                  // the interpolation weight of the hour records
    float fSkyFogHeight = 1.0f;
    float fSkyFogCoef = 0.8f;
    float fSunObjectMultiplier = 1.0f;
};

// 1 at night (after 21:00, up to 4:00), 0 by day, ramping over 20-21 and 4-5.
float SkyStarVisibility(float hour);
// 0 at noon, 1 at midnight, linear in between.
float SkyNoonGradient(float hour);
// The 20 floats of the pixel block; the last (the subset's) is 0.
void FillSkyPixelData(const strSkyInputs& in, float out[SKY_PS_FLOATS]);
// The effect that draws a subset of the sky with this pixel block: the
// further subsets their own, the dome without the cloudy skies while the
// cover is 0 and also without the stars while they are invisible, else the
// sky's full effect (also when the lighter one did not load). Without the
// cloudy skies the dome also leaves out the next hour's picture while
// `hoursShareAPicture` (the current and the next hour show the same one) or
// that picture's weight is 0.
int32_t SkyEffectFor(uint32_t subset, const float data[SKY_PS_FLOATS], bool hoursShareAPicture);
