/*
 * Computes the pine and bush scenery textures one texel at a time from tiled noise and sine waves.
 * The needle and bark pictures each derive one value per texel and use it both as colour blend and
 * as height, so the relief follows the shading. The atlas instead turns texels into metres on the
 * model and asks the outline tests whether the shape covers them. Sizes come from the scenery
 * constants, so the far billboards follow the dimensions given there.
 */
#include "tools/textures/SceneryPictures.h"

#include "tools/scenery/SceneryShapes.h"
#include "tools/textures/Noise.h"
#include "tools/textures/PictureHelpers.h"

#include <algorithm>
#include <cmath>

namespace ddsw {

using namespace paint;

namespace {

constexpr Colour NEEDLES_DARK{22, 52, 30};
constexpr Colour NEEDLES_LIGHT{58, 98, 50};
constexpr Colour BARK_DARK{58, 34, 22};
constexpr Colour BARK_LIGHT{128, 82, 52};
constexpr Colour LEAVES_DARK{40, 78, 30};
constexpr Colour LEAVES_LIGHT{104, 146, 56};

// Whether the pine's outline covers the point (x across from its axis, y up
// from its foot, metres), and whether the point is bark.
bool InPine(float x, float y, bool* bark)
{
    *bark = false;
    // Tiers are tested before the trunk, so needles hide the bark wherever both cover a point.
    // Each tier is a triangle: halfway up (up = 0.5) it reaches half its radius to either side.
    for (const scenery::PineTier& tier : scenery::PINE_TIERS) {
        const float up = (y - tier.base) / tier.height;
        if (up >= 0.0f && up <= 1.0f && std::fabs(x) <= tier.radius * (1.0f - up))
            return true;
    }
    if (y >= 0.0f && y <= scenery::PINE_TRUNK_HEIGHT && std::fabs(x) <= scenery::PINE_TRUNK_RADIUS) {
        *bark = true;
        return true;
    }
    return false;
}

// The bush's outline: a ragged dome as wide as its cards, as high as them.
bool InBush(float x, float y, float u, float v)
{
    const float halfW = scenery::BUSH_WIDTH * 0.5f, halfH = scenery::BUSH_HEIGHT * 0.5f;
    const float dx = x / halfW, dy = (y - halfH) / halfH;
    // While the noise stays in 0..1 this shifts the limit by at most 0.06 either way, to
    // 0.86..0.98, so the ragged edge keeps inside the ellipse that touches the card's sides.
    const float ragged = 0.12f * (TileNoise(u, v, 16, 907) - 0.5f);
    return y >= 0.0f && dx * dx + dy * dy <= 0.92f + ragged;
}

} // namespace

Picture PineNeedlesPicture(uint32_t size)
{
    Picture p{Image(size, size), HeightField(size, size)};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            // Needles hang down in slanted strokes, 24 rows of them.
            const float stroke = 0.5f + 0.5f * std::sin(2.0f * PI * (24.0f * v + 3.0f * std::sin(2.0f * PI * 4.0f * u)));
            // The stroke above runs through whole numbers of waves in u and v (4 and 24), which is
            // what lets opposite edges meet; keep them whole.
            const float clump = TileFbm(u, v, 8, 3, 901);
            const float h = SmoothStep(0.3f, 0.9f, stroke) * (0.6f + 0.4f * clump);
            p.colour.At(x, y) = ToRgba(Mix(NEEDLES_DARK, NEEDLES_LIGHT, h));
            p.height.At(x, y) = h;
        }
    return p;
}

Picture PineBarkPicture(uint32_t size)
{
    Picture p{Image(size, size), HeightField(size, size)};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            // Plates between furrows running up the trunk.
            const float wobble = 0.08f * (TileNoise(u, v, 4, 903) - 0.5f);
            // The absolute sine touches zero six times across the picture, and those zeros are the
            // furrows: up to 0.15 the height is 0 and the colour fully dark.
            const float across = std::fabs(std::sin(PI * 6.0f * (u + wobble)));
            const float plates = TileNoise(u, v, 12, 905);
            const float h = SmoothStep(0.15f, 0.6f, across) * (0.7f + 0.3f * plates);
            p.colour.At(x, y) = ToRgba(Mix(BARK_DARK, BARK_LIGHT, h));
            p.height.At(x, y) = h;
        }
    return p;
}

Picture SceneryAtlasPicture(uint32_t size)
{
    const uint32_t cell = size / 4;
    Picture p{Image(size, size), HeightField(size, size)};
    for (Rgba8& t : p.colour.texels)
        t = {0, 0, 0, 0};
    // The billboard square's side for each kind (twice the larger half extent).
    const float pineSide = std::max(scenery::PINE_WIDTH, scenery::PINE_HEIGHT);
    const float bushSide = std::max(scenery::BUSH_WIDTH, scenery::BUSH_HEIGHT);
    for (uint32_t y = 0; y < cell; ++y)
        for (uint32_t x = 0; x < cell; ++x) {
            const float s = U(x, cell), t = U(y, cell);
            const float u = U(x, size), v = U(y, size);
            const float leaf = TileFbm(s, t, 16, 2, 909);
            // Light from the left: the left half of each shape is brighter.
            const float side = 0.85f + 0.3f * (0.5f - s);
            {
                const float px = (s - 0.5f) * pineSide;
                // Centres the model's height in the square. With a side of 4 and a height of 2, py
                // runs from 3 at the top to -1 at the bottom, leaving 1 clear above and below.
                const float py = (1.0f - t) * pineSide - (pineSide - scenery::PINE_HEIGHT) * 0.5f;
                bool bark = false;
                if (InPine(px, py, &bark)) {
                    const Colour c = bark ? Mix(BARK_DARK, BARK_LIGHT, 0.5f) : Mix(NEEDLES_DARK, NEEDLES_LIGHT, leaf);
                    p.colour.At(x, y) = ToRgba(Scale(c, side));
                    p.height.At(x, y) = bark ? 0.5f : leaf;
                }
            }
            {
                const float bx = (s - 0.5f) * bushSide;
                const float by = (1.0f - t) * bushSide - (bushSide - scenery::BUSH_HEIGHT) * 0.5f;
                if (InBush(bx, by, u, v)) {
                    p.colour.At(cell + x, y) = ToRgba(Scale(Mix(LEAVES_DARK, LEAVES_LIGHT, leaf), side));
                    p.height.At(cell + x, y) = leaf;
                }
            }
        }
    return p;
}

} // namespace ddsw
