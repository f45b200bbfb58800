/*
 * Paints the sky dome pictures, the stars, a cloud layer and the water normals, each by its own
 * function that shares nothing but two small colour and distance helpers. The dome skies turn v
 * into an elevation from 1 to -1 and blend colours by it, while the others work on a square. Noise
 * and hashes depend only on position and seed, so the same arguments give the same picture again.
 */
#include "tools/textures/SkyPictures.h"

#include "tools/textures/Noise.h"
#include "tools/textures/PictureHelpers.h"
#include "tools/textures/Pictures.h"

#include <algorithm>
#include <cmath>

namespace ddsw {

using namespace paint;

namespace {

Colour ColourOf(const uint8_t c[3]) { return {float(c[0]), float(c[1]), float(c[2])}; }

// Distance round the horizon between two u values, 0..0.5.
float AroundDistance(float a, float b)
{
    // The shorter way round: 0.95 and 0.05 differ by 0.9, which becomes 0.1. Both values must lie
    // in 0..1, or the result can turn negative.
    const float d = std::fabs(a - b);
    return std::min(d, 1.0f - d);
}

} // namespace

Image HourSkyPicture(uint32_t width, uint32_t height, const SkyLook& look)
{
    Image image(width, height);
    const Colour zenith = ColourOf(look.zenith);
    const Colour horizon = ColourOf(look.horizon);
    const Colour glow = ColourOf(look.glow);
    for (uint32_t y = 0; y < height; ++y) {
        const float v = U(y, height);
        // Elevation 1 at the zenith, 0 at the horizon, negative below it.
        const float elevation = 1.0f - 2.0f * v;
        // The clamp keeps negative elevations out of the fractional power below, which would give
        // NaN. The exponent under 1 makes the colour leave the horizon quickly: at elevation 0.25
        // the zenith already has a weight of about 0.47.
        const float up = std::clamp(elevation, 0.0f, 1.0f);
        Colour base = Mix(horizon, zenith, std::pow(up, 0.55f));
        // Starts from the pure horizon colour, so no seam shows at elevation 0, and reaches the 70
        // percent shade a third of the way down.
        if (elevation < 0.0f)
            base = Mix(horizon, Scale(horizon, 0.7f), std::min(-elevation * 3.0f, 1.0f));
        for (uint32_t x = 0; x < width; ++x) {
            const float u = U(x, width);
            // Falls to 0 a quarter turn away from glowU, and is squared below for a soft edge.
            // With a strength of 0.8, an eighth of a turn away on the horizon, the amount is 0.8 x
            // 0.25 = 0.2.
            const float side = 1.0f - std::min(AroundDistance(u, look.glowU) * 4.0f, 1.0f);
            const float low = 1.0f - std::min(std::fabs(elevation) * 3.0f, 1.0f);
            const float amount = look.glowStrength * side * side * low;
            image.At(x, y) = ToRgba(Mix(base, glow, std::clamp(amount, 0.0f, 1.0f)));
        }
    }
    return image;
}

Image CloudySkyPicture(uint32_t width, uint32_t height, bool night, uint32_t seed)
{
    Image image(width, height);
    const Colour dark = night ? Colour{14, 16, 24} : Colour{104, 108, 116};
    const Colour light = night ? Colour{44, 48, 60} : Colour{206, 208, 212};
    for (uint32_t y = 0; y < height; ++y) {
        const float v = U(y, height);
        const float elevation = 1.0f - 2.0f * v;
        for (uint32_t x = 0; x < width; ++x) {
            const float u = U(x, width);
            // Clouds stretched along the horizon, denser towards it.
            const float n = TileFbm(u, v * 0.5f, 8, 4, seed);
            // A noise of 0.5 gives 0.5 at the zenith and 0.65 at the horizon. The clamp is needed
            // because a noise near 0 or 1 leaves the range.
            const float shade = std::clamp(n * 1.4f - 0.2f + (1.0f - std::fabs(elevation)) * 0.15f, 0.0f, 1.0f);
            image.At(x, y) = ToRgba(Mix(dark, light, shade));
        }
    }
    return image;
}

Image StarsPicture(uint32_t size, uint32_t seed)
{
    constexpr float STAR_THRESHOLD = 0.9985f;
    Image image(size, size);
    for (Rgba8& t : image.texels)
        t = {0, 0, 0, 255};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            // About one texel in a thousand: on a 1024 picture as many stars
            // to the sky as one in seventy of a 256 one, each a pixel or two.
            const float h = Hash01(int32_t(x), int32_t(y), 0, seed);
            if (h < STAR_THRESHOLD)
                continue;
            // Stretches the thin slice above the threshold to 0..1, so that brightness varies
            // between stars: a hash of 0.99925 gives 0.5.
            const float bright = (h - STAR_THRESHOLD) / (1.0f - STAR_THRESHOLD);
            const uint8_t b = Byte(110.0f + 145.0f * bright);
            image.At(x, y) = {b, b, Byte(b * 0.95f + 12.0f), 255};
            if (bright > 0.85f) {
                // A brighter star spreads into its neighbours.
                const uint8_t halo = Byte(b * 0.35f);
                // The remainder carries a halo over the edge to the opposite side, keeping the
                // write in range and the picture tileable.
                image.At((x + 1) % size, y) = {halo, halo, halo, 255};
                image.At(x, (y + 1) % size) = {halo, halo, halo, 255};
            }
        }
    return image;
}

Image CloudLayerPicture(uint32_t size, uint32_t seed)
{
    Image image(size, size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            const float n = TileFbm(u, v, 4, 5, seed);
            // Below 0.5 the sky is clear and from 0.78 the cloud is opaque; 0.64 gives half cover.
            // The shade goes on whitening up to 0.9, so thick cloud still has form.
            const float cover = SmoothStep(0.5f, 0.78f, n);
            const float shade = 0.78f + 0.22f * SmoothStep(0.5f, 0.9f, n);
            image.At(x, y) = ToRgba(Scale(Colour{255, 255, 255}, shade), 255.0f * cover);
        }
    return image;
}

Image WaterNormalPicture(uint32_t size, uint32_t seed)
{
    HeightField waves(size, size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            // Whole wave counts along u and v (3 and 2, -5 and 7) make the ripples meet at the
            // edges; a fraction would leave a seam.
            const float ripples = 0.5f + 0.25f * std::sin((u * 3.0f + v * 2.0f) * 2.0f * PI) +
                                  0.15f * std::sin((u * -5.0f + v * 7.0f) * 2.0f * PI);
            waves.At(x, y) = ripples * 0.5f + TileFbm(u, v, 8, 3, seed) * 0.5f;
        }
    return NormalMap(waves, 4.0f);
}

} // namespace ddsw
