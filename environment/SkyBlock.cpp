/*
 * Turns the hour, the rain and the live light and fog into the sky's pixel block, then picks the
 * effect that draws a subset from that same block. FillSkyPixelData has to run first, because
 * SkyEffectFor reads the cover, star and hour-blend floats it wrote. A zero in one of these
 * selects a lighter dome effect, so the formulas must reach 0 exactly, not merely come near it.
 */
#include "environment/SkyBlock.h"

#include "render/effects/EffectMgr.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float GREY_SHARE = 0.3333f;
constexpr float RAIN_GREYING = 0.85f;
constexpr float RAIN_DIMMING = 0.86f;       // of the sky light
constexpr float RAIN_BRIGHTENING = 0.4f;    // of the ambient
constexpr float FOG_GREY_SHARE = GREY_SHARE * 0.6f;
constexpr float RAIN_HIDES_SUN = 1.56f;
constexpr float RAIN_CLOUD_POWER = 1.2f;
constexpr float SKY_FOG_HEIGHT_SCALE = 1000.0f;

// c + (grey(c, k) - c) x share, grey(c, k) = k |c| in every channel.
vm::Float3 TowardGrey(const vm::Float3& c, float k, float share)
{
    // The grey follows the colour's length, so greying also darkens: white with k 0.3333 has grey
    // 0.577, and a share of 0.85 takes it to about 0.64.
    const float grey = k * std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    return vm::Float3{c.x + (grey - c.x) * share, c.y + (grey - c.y) * share, c.z + (grey - c.z) * share};
}

void Row(float* out, const vm::Float3& v, float scale, float w)
{
    out[0] = v.x * scale;
    out[1] = v.y * scale;
    out[2] = v.z * scale;
    out[3] = w;
}

} // namespace

float SkyStarVisibility(float hour)
{
    if (hour > 21.0f || hour <= 4.0f)
        return 1.0f;
    if (hour > 20.0f && hour < 21.0f)
        return hour - 20.0f;
    if (hour > 4.0f && hour < 5.0f)
        return 5.0f - hour;
    return 0.0f;
}

float SkyNoonGradient(float hour)
{
    return hour >= 12.0f ? (hour - 12.0f) / 12.0f : 1.0f - hour / 12.0f;
}

int32_t SkyEffectFor(uint32_t subset, const float data[SKY_PS_FLOATS], bool hoursShareAPicture)
{
    int32_t effect = g_iSkyLayerEffect;
    if (subset == 0) {
        // Negated so that a NaN cover also takes the full effect.
        if (!(data[SKY_PS_COVER_FLOAT] <= 0.0f))
            return g_iSkyEffect;
        const bool stars = !(data[SKY_PS_STARS_FLOAT] <= 0.0f);
        effect = stars ? g_iSkyDomeClearEffect : g_iSkyDomeDayEffect;
        // The next hour's picture adds nothing while it is the current one's
        // or its weight is 0.
        const bool oneHour = hoursShareAPicture || data[SKY_PS_HOUR_BLEND_FLOAT] <= 0.0f;
        const int32_t oneHourEffect = stars ? g_iSkyDomeClearOneHourEffect : g_iSkyDomeDayOneHourEffect;
        // Replaces only a lighter effect that has loaded; a negative one falls through to the full
        // effect below.
        if (oneHour && oneHourEffect >= 0 && effect >= 0)
            effect = oneHourEffect;
    }
    return effect >= 0 ? effect : g_iSkyEffect;
}

void FillSkyPixelData(const strSkyInputs& in, float out[SKY_PS_FLOATS])
{
    const float r = in.fRain;
    const float greying = RAIN_GREYING * r;
    Row(out + 0, TowardGrey(in.vSkyLight, GREY_SHARE, greying), (1.0f - RAIN_DIMMING * r) * in.fSkyLightPower, 1.0f);
    Row(out + 4, TowardGrey(in.vAmbient, GREY_SHARE, greying), 1.0f + RAIN_BRIGHTENING * r, 0.0f);
    Row(out + 8, TowardGrey(in.vFog, FOG_GREY_SHARE, greying), 1.0f, 0.0f);
    out[12] = in.fSkyFogHeight * SKY_FOG_HEIGHT_SCALE;
    out[13] = in.fSkyFogCoef;
    // Rain 0.5 leaves 0.22 of the sun; from about 0.64 it is gone, and the clamp keeps heavier
    // rain from turning it negative.
    out[14] = (1.0f - std::clamp(RAIN_HIDES_SUN * r, 0.0f, 1.0f)) * in.fSunObjectMultiplier;
    out[SKY_PS_STARS_FLOAT] = SkyStarVisibility(in.fHour);
    // Keeps the fraction only: 2.25 gives 0.25, a whole number gives 0.
    out[SKY_PS_HOUR_BLEND_FLOAT] = in.fHourBlend - std::trunc(in.fHourBlend);
    // Without the test, a negative rain would make pow return NaN.
    out[SKY_PS_COVER_FLOAT] = r > 0.0f ? std::pow(r, RAIN_CLOUD_POWER) : 0.0f;
    out[18] = SkyNoonGradient(in.fHour);
    out[SKY_PS_SUBSET_FLOAT] = 0.0f;
}
