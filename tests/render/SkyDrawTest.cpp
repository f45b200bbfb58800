// The sky: its pixel constants against hand-computed rows (clear, rainy,
// the star and noon ramps by the hour, the sun hidden by rain).
#include "environment/SkyBlock.h"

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

} // namespace
