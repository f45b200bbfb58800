/*
 * Paints tileable ground textures and a sheet of grass blades. The ground painters work out colour
 * and height in one pass from the same noise values, so the relief lines up with what the colour
 * shows. Layers use separate literal seeds to keep their patterns independent; giving two layers
 * with equal settings one seed would make them coincide. NormalMapWithHeight then turns such a
 * height field into a normal map that also carries the height.
 */
#include "tools/textures/FieldPictures.h"

#include "tools/textures/Noise.h"
#include "tools/textures/PictureHelpers.h"

#include <algorithm>
#include <cmath>

namespace ddsw {

using namespace paint;

namespace {

// Specks: a hashed texel lattice, `share` of its cells set.
bool Speck(uint32_t x, uint32_t y, uint32_t cell, float share, uint32_t seed)
{
    // Integer division gives all texels of a cell one hash: with a cell of 2, columns 6 and 7 both
    // become 3. The cell must be at least 1.
    return Hash01(static_cast<int32_t>(x / cell), static_cast<int32_t>(y / cell), 0, seed) < share;
}

} // namespace

Picture FallowGroundPicture(uint32_t size)
{
    Picture p{Image(size, size), HeightField(size, size)};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            const float soil = TileFbm(u, v, 8, 4, 701);
            // Weeds start where the noise passes 0.55 and are full from 0.75, which makes separate
            // patches rather than an even tint.
            const float weeds = SmoothStep(0.55f, 0.75f, TileFbm(u, v, 6, 3, 703));
            Colour c = Mix({96, 80, 56}, {138, 118, 80}, soil);
            c = Mix(c, {92, 112, 54}, 0.7f * weeds);
            if (Speck(x, y, 2, 0.06f, 705))
                c = Mix(c, {190, 170, 110}, 0.6f);   // old straw
            p.colour.At(x, y) = ToRgba(c);
            // The weights add up to 1, so the height stays within 0..1 as long as both inputs do.
            p.height.At(x, y) = 0.6f * soil + 0.4f * weeds;
        }
    return p;
}

Picture PloughedGroundPicture(uint32_t size, uint32_t furrows)
{
    Picture p{Image(size, size), HeightField(size, size)};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            // Shifts the ridges by at most 0.06 of a furrow either way. The + 1 in the phase below
            // keeps fmod's argument positive where this is negative near v = 0.
            const float wobble = 0.12f * (TileNoise(u, v, 4, 711) - 0.5f);
            // A ridge each furrow: steep on the turned side, gentle behind.
            const float phase = std::fmod(static_cast<float>(furrows) * v + wobble + 1.0f, 1.0f);
            // Both slopes are 1 at phase 0.35 and 0 at the ends, so the profile has no step at the
            // crest or between furrows. The rise takes 35 percent of a furrow, the fall 65.
            const float ridge = phase < 0.35f ? SmoothStep(0.0f, 0.35f, phase) : 1.0f - SmoothStep(0.35f, 1.0f, phase);
            const float clods = TileFbm(u, v, 24, 3, 713);
            const float h = std::clamp(0.8f * ridge + 0.2f * clods, 0.0f, 1.0f);
            const Colour c = Mix({58, 40, 26}, {128, 94, 64}, 0.7f * h + 0.3f * clods);
            p.colour.At(x, y) = ToRgba(c);
            p.height.At(x, y) = h;
        }
    return p;
}

Picture CultivatedGroundPicture(uint32_t size)
{
    Picture p{Image(size, size), HeightField(size, size)};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            const float crumbs = TileFbm(u, v, 32, 3, 721);
            // 16 is a whole number of waves, so the tine marks meet at the top and bottom edges;
            // the noise bends them by up to 0.3 of a wave.
            const float tines = 0.5f + 0.5f * std::sin(2.0f * PI * (16.0f * v + 0.3f * TileNoise(u, v, 4, 723)));
            const Colour c = Mix({84, 60, 40}, {140, 106, 72}, 0.75f * crumbs + 0.25f * tines);
            p.colour.At(x, y) = ToRgba(c);
            p.height.At(x, y) = 0.7f * crumbs + 0.3f * tines;
        }
    return p;
}

Picture SownGroundPicture(uint32_t size, uint32_t rows)
{
    Picture p{Image(size, size), HeightField(size, size)};
    const float pitch = static_cast<float>(size) / static_cast<float>(rows);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            const float soil = TileFbm(u, v, 16, 3, 731);
            // Position within the row, 0..1, with the drill line at 0.5. For 512 pixels and 32
            // rows the pitch is 16, so y = 8 gives 8.5 / 16 = 0.53, close to the line.
            const float inRow = std::fmod(static_cast<float>(y) + 0.5f, pitch) / pitch;
            const float drill = 1.0f - SmoothStep(0.0f, 0.2f, std::fabs(inRow - 0.5f));
            Colour c = Mix({92, 68, 46}, {134, 102, 70}, soil);
            c = Mix(c, {70, 50, 34}, 0.5f * drill);
            // drill passes 0.5 within a tenth of the pitch from the line, so shoots keep to a
            // narrow strip; about 18 percent of its texels get one.
            if (drill > 0.5f && Speck(x, y, 1, 0.18f, 733))
                c = Mix(c, {104, 150, 56}, 0.8f);   // a shoot in the drill row
            p.colour.At(x, y) = ToRgba(c);
            // The drill line is pressed in: the height drops by up to 0.4 there.
            p.height.At(x, y) = 0.6f * soil + 0.4f * (1.0f - drill);
        }
    return p;
}

Picture FarmlandPicture(uint32_t size)
{
    Picture p{Image(size, size), HeightField(size, size)};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            const float grass = TileFbm(u, v, 32, 3, 741);
            const float worn = SmoothStep(0.6f, 0.72f, TileFbm(u, v, 4, 3, 743));
            Colour c = Mix({64, 104, 38}, {112, 150, 62}, grass);
            c = Mix(c, {118, 96, 66}, 0.85f * worn);
            p.colour.At(x, y) = ToRgba(c);
            // Bare patches sink to 0 while full grass keeps at least 0.4, so wear shows in the
            // relief as well as in the colour.
            p.height.At(x, y) = (1.0f - worn) * (0.4f + 0.6f * grass);
        }
    return p;
}

Image FieldDetailPicture(uint32_t size)
{
    Image image(size, size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float n = TileFbm(U(x, size), U(y, size), 64, 2, 751) - 0.5f;
            // Mid grey plus or minus 45 at most: noise of 0 gives 83 and noise of 1 gives 173.
            const uint8_t g = Byte(128.0f + 90.0f * n);
            image.At(x, y) = {g, g, g, 255};
        }
    return image;
}

Image GrassBladesPicture(uint32_t size, uint32_t seed)
{
    Image image(size, size);
    // The clear background is green so that filtering at the blade edges doesn't mix in black.
    for (Rgba8& t : image.texels)
        t = {70, 120, 40, 0};
    constexpr int BLADES = 28;
    for (int b = 0; b < BLADES; ++b) {
        const float base = Hash01(b, 0, 0, seed);
        const float lean = (Hash01(b, 1, 0, seed) - 0.5f) * 0.5f;
        const float tall = 0.55f + 0.45f * Hash01(b, 2, 0, seed);
        const float tone = Hash01(b, 3, 0, seed);
        for (uint32_t y = 0; y < size; ++y) {
            const float up = 1.0f - U(y, size);   // 0 at the bottom edge
            if (up > tall)
                continue;
            const float t = up / tall;
            // Half the blade's width, as a share of the picture: 0.026 at the root, narrowing to
            // 0.004 at the tip.
            const float width = 0.022f * (1.0f - t) + 0.004f;
            // Squaring t keeps the root upright and puts most of the bend near the tip: halfway
            // up, a quarter of the lean is reached.
            const float centre = base + lean * t * t;
            for (uint32_t x = 0; x < size; ++x) {
                float d = std::fabs(U(x, size) - centre);
                d = std::min(d, 1.0f - d);
                if (d > width)
                    continue;
                const Colour c = Mix(Mix({46, 92, 28}, {88, 140, 48}, tone), {150, 176, 84}, 0.6f * t);
                image.At(x, y) = ToRgba(c);
            }
        }
    }
    return image;
}

Image NormalMapWithHeight(const HeightField& height, float strength)
{
    Image image = NormalMap(height, strength);
    // Texels and heights are paired by index, so both must have the same size and row order. The
    // alpha from NormalMap is overwritten, and heights outside 0..1 are clamped.
    for (size_t i = 0; i < image.texels.size(); ++i)
        image.texels[i].a = Byte(255.0f * std::clamp(height.h[i], 0.0f, 1.0f));
    return image;
}

} // namespace ddsw
