// The sky: its pixel constants against hand-computed rows (clear, rainy,
// the star and noon ramps by the hour, the sun hidden by rain).
#include "environment/SkyBlock.h"
#include "render/effects/EffectMgr.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Rows = std::array<float, SKY_PS_FLOATS>;

TEST(SkyPixelBlock, RowsFromTheLightTheRainAndTheHour)
{
    struct strCase {
        const char* what;
        strSkyInputs in;
        Rows rows;
    };
    const strCase cases[] = {
        {"a clear noon: the colours as they are",
         {{1.0f, 0.9f, 0.8f}, {0.3f, 0.4f, 0.5f}, {0.6f, 0.7f, 0.8f}, 1.1f, 0.0f, 12.0f, 0.25f, 1.5f, 0.7f, 0.9f},
         {1.1f, 0.99f, 0.88f, 1.0f, 0.3f, 0.4f, 0.5f, 0.0f, 0.6f, 0.7f, 0.8f, 0.0f, 1500.0f, 0.7f, 0.9f, 0.0f, 0.25f,
          0.0f, 0.0f, 0.0f}},
        // Rain 1: 85 % of the way to the grey a third of each colour's length
        // (the fog's grey 0.6 of that); the sky light times 0.14 and its
        // power, the ambient times 1.4; no sun; full clouds; stars at 22:00.
        {"heavy rain at 22:00",
         {{1.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 1.0f}, 2.0f, 1.0f, 22.0f, 1.0f, 1.0f, 0.8f, 1.0f},
         {0.1213254f, 0.0793254f, 0.0793254f, 1.0f, 0.1983135f, 0.3033135f, 0.1983135f, 0.0f, 0.169983f, 0.169983f,
          0.319983f, 0.0f, 1000.0f, 0.8f, 0.0f, 1.0f, 0.0f, 1.0f, 0.8333333f, 0.0f}},
        {"light rain in the morning: the sun dimmed, the clouds by rain^1.2",
         {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1.0f, 0.5f, 6.0f, 0.5f, 1.0f, 0.8f, 2.0f},
         {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1000.0f, 0.8f, 0.44f, 0.0f, 0.5f,
          0.4352753f, 0.5f, 0.0f}},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        Rows out{};
        out.fill(-1.0f);
        FillSkyPixelData(c.in, out.data());
        for (uint32_t i = 0; i < SKY_PS_FLOATS; ++i)
            EXPECT_NEAR(out[i], c.rows[i], 2e-5f) << "float " << i;
    }
}

TEST(SkyPixelBlock, StarsAndTheNoonGradientByTheHour)
{
    struct strHour {
        float hour, stars, gradient;
    };
    const strHour hours[] = {
        {0.0f, 1.0f, 1.0f},   {4.0f, 1.0f, 0.6666667f}, {4.5f, 0.5f, 0.625f}, {5.0f, 0.0f, 0.5833333f},
        {6.0f, 0.0f, 0.5f},   {12.0f, 0.0f, 0.0f},      {18.0f, 0.0f, 0.5f},  {20.0f, 0.0f, 0.6666667f},
        {20.5f, 0.5f, 0.7083333f}, {21.0f, 0.0f, 0.75f}, {22.0f, 1.0f, 0.8333333f}, {24.0f, 1.0f, 1.0f},
    };
    for (const strHour& h : hours) {
        EXPECT_NEAR(SkyStarVisibility(h.hour), h.stars, 1e-6f) << h.hour;
        EXPECT_NEAR(SkyNoonGradient(h.hour), h.gradient, 1e-6f) << h.hour;
    }
}

TEST(SkyPixelBlock, RainHidesTheSunFromAboutTwoThirds)
{
    strSkyInputs in;
    in.fSunObjectMultiplier = 1.0f;
    for (const auto& [rain, sun] : {std::pair{0.0f, 1.0f}, {0.5f, 0.22f}, {1.0f / 1.56f, 0.0f}, {0.8f, 0.0f}}) {
        in.fRain = rain;
        Rows out{};
        FillSkyPixelData(in, out.data());
        EXPECT_NEAR(out[14], sun, 1e-5f) << rain;
    }
}

// The dome leaves out the cloudy skies only while their cover is 0, the
// stars only while they are invisible, and (without the cloudy skies) the
// next hour's picture while both hours show the same one or its weight is
// 0; the further subsets take their own effect; a lighter effect that did
// not load leaves the full one.
TEST(SkyPixelBlock, EachSubsetTakesTheLightestEffectThatDrawsTheSamePicture)
{
    int32_t* const effects[] = {&g_iSkyEffect,         &g_iSkyDomeClearEffect,        &g_iSkyDomeDayEffect,
                                &g_iSkyLayerEffect,    &g_iSkyDomeClearOneHourEffect, &g_iSkyDomeDayOneHourEffect};
    int32_t saved[std::size(effects)];
    for (size_t i = 0; i < std::size(effects); ++i) {
        saved[i] = *effects[i];
        *effects[i] = 10 + static_cast<int32_t>(i);   // full 10, clear 11, day 12, layer 13, one hour 14, 15
    }
    struct Case {
        uint32_t subset;
        float cover, stars, blend;
        bool share;
        int32_t effect;
    };
    const Case cases[] = {
        {0, 0.0f, 0.0f, 0.5f, false, 12},   {0, 0.0f, 0.3f, 0.5f, false, 11},   {0, 0.01f, 0.0f, 0.5f, false, 10},
        {0, 0.5f, 1.0f, 0.5f, false, 10},   {1, 0.5f, 1.0f, 0.5f, false, 13},   {2, 0.0f, 0.0f, 0.5f, false, 13},
        {0, -0.2f, -1.0f, 0.5f, false, 12}, {0, 0.0f, 0.0f, 0.5f, true, 15},    {0, 0.0f, 0.3f, 0.5f, true, 14},
        {0, 0.0f, 0.0f, 0.0f, false, 15},   {0, 0.0f, 1.0f, 0.0f, false, 14},   {0, 0.0f, 0.0f, 0.01f, false, 12},
        {0, 0.01f, 0.0f, 0.0f, true, 10},   {1, 0.0f, 0.0f, 0.0f, true, 13},
    };
    for (const Case& c : cases) {
        std::array<float, SKY_PS_FLOATS> data{};
        data[SKY_PS_COVER_FLOAT] = c.cover;
        data[SKY_PS_STARS_FLOAT] = c.stars;
        data[SKY_PS_HOUR_BLEND_FLOAT] = c.blend;
        EXPECT_EQ(SkyEffectFor(c.subset, data.data(), c.share), c.effect)
            << c.subset << " " << c.cover << " " << c.stars << " " << c.blend << " " << c.share;
    }
    // What the block holds at noon without rain, at midnight, and in rain,
    // a quarter into the hour; at the hour itself the next picture weighs 0.
    strSkyInputs in;
    in.fHourBlend = 0.25f;
    std::array<float, SKY_PS_FLOATS> data{};
    in.fHour = 12.0f;
    FillSkyPixelData(in, data.data());
    EXPECT_EQ(SkyEffectFor(0, data.data(), false), 12);
    in.fHourBlend = 3.0f;
    FillSkyPixelData(in, data.data());
    EXPECT_EQ(SkyEffectFor(0, data.data(), false), 15);
    in.fHourBlend = 0.25f;
    in.fHour = 0.0f;
    FillSkyPixelData(in, data.data());
    EXPECT_EQ(SkyEffectFor(0, data.data(), false), 11);
    in.fRain = 0.3f;
    FillSkyPixelData(in, data.data());
    EXPECT_EQ(SkyEffectFor(0, data.data(), true), 10);
    // A one-hour form that did not load leaves the form that blends.
    g_iSkyDomeDayOneHourEffect = -1;
    data[SKY_PS_COVER_FLOAT] = 0.0f;
    data[SKY_PS_STARS_FLOAT] = 0.0f;
    EXPECT_EQ(SkyEffectFor(0, data.data(), true), 12);
    g_iSkyDomeDayEffect = -1;
    g_iSkyLayerEffect = -1;
    EXPECT_EQ(SkyEffectFor(0, data.data(), true), 10);
    EXPECT_EQ(SkyEffectFor(1, data.data(), true), 10);
    for (size_t i = 0; i < std::size(effects); ++i)
        *effects[i] = saved[i];
}

} // namespace
