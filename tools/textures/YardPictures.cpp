/*
 * Computes the surface textures of yard buildings, fences and roads texel by texel. Most functions
 * mix a base colour from noise or waves, lay details such as stains, cracks or painted lines over
 * it, and build a height from the same values so that relief and colour agree. The window and the
 * light spot give colour only. Noise seeds are fixed numbers, so a given size yields the same
 * picture on each run.
 */
#include "tools/textures/YardPictures.h"

#include "tools/textures/Noise.h"
#include "tools/textures/PictureHelpers.h"

#include <algorithm>
#include <cmath>

namespace ddsw {

using namespace paint;

Picture PlasterPicture(uint32_t size)
{
    Picture p{Image(size, size), HeightField(size, size)};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            const float patches = TileFbm(u, v, 4, 3, 201);
            const float grain = TileNoise(u, v, static_cast<int32_t>(size / 2), 203);
            const float stains = SmoothStep(0.6f, 0.8f, TileFbm(u, v, 3, 4, 205));
            Colour c = Mix({206, 196, 172}, {232, 224, 204}, 0.6f * patches + 0.4f * grain);
            // Stains only change the colour; the height below repeats the patches and grain
            // without them, so a stain stays flat on the wall.
            c = Mix(c, {168, 156, 132}, 0.35f * stains);
            p.colour.At(x, y) = ToRgba(c);
            p.height.At(x, y) = 0.6f * patches + 0.4f * grain;
        }
    return p;
}

// There are as many tiles across as rows down, so rows must be at least 1. It should also be even:
// odd rows are shifted by half a tile, and an odd count would put two unshifted rows together
// where the picture repeats.
Picture RoofTilesPicture(uint32_t size, int32_t rows)
{
    Picture p{Image(size, size), HeightField(size, size)};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            const float down = v * static_cast<float>(rows);
            const int32_t row = static_cast<int32_t>(down);
            const float inRow = down - static_cast<float>(row);   // 0 at the top of a row
            const float across = u * static_cast<float>(rows) + ((row & 1) ? 0.5f : 0.0f);
            const int32_t column = static_cast<int32_t>(std::floor(across));
            const float inTile = across - std::floor(across);
            // Each tile is a half-round ridge across, darker where the next
            // row overlaps it at the top.
            const float round = std::sin(PI * inTile);
            const float overlap = SmoothStep(0.0f, 0.25f, inRow);
            // The remainder gives a tile cut by the right edge the tint of its other half on the
            // left. With 8 rows, u = 0.97 in a shifted row lands in column 8, which becomes 0.
            const float tint = Hash01(column % rows, row, 11, 211);
            Colour c = Mix({142, 62, 40}, {184, 92, 58}, tint);
            c = Scale(c, (0.55f + 0.45f * round) * (0.6f + 0.4f * overlap));
            c = Scale(c, 0.9f + 0.2f * TileNoise(u, v, static_cast<int32_t>(size / 4), 213));
            p.colour.At(x, y) = ToRgba(c);
            // The height grows down each row and drops back where the next begins, which forms the
            // step between courses.
            p.height.At(x, y) = round * 0.6f + inRow * 0.4f;
        }
    return p;
}

Picture ShedBoardsPicture(uint32_t size)
{
    constexpr int32_t BOARDS = 6;
    Picture p{Image(size, size), HeightField(size, size)};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            const float across = u * BOARDS;
            const int32_t board = static_cast<int32_t>(across);
            const float inBoard = across - static_cast<float>(board);
            // Adding the board's index to the seed gives each board its own warp, so the grain
            // breaks at the joints instead of running across them.
            const float warp = TileNoise(u, v, 4, 221 + static_cast<uint32_t>(board));
            const float grain = 0.5f + 0.5f * std::sin(2.0f * PI * (4.0f * inBoard + 2.0f * warp + v));
            const float tint = Hash01(board, 0, 12, 223);
            Colour c = Mix({58, 40, 28}, {96, 68, 46}, 0.5f * grain + 0.3f * tint + 0.2f * TileNoise(u, v, 16, 225));
            // A batten covers every joint: raised, a little lighter.
            const float joint = std::min(inBoard, 1.0f - inBoard);
            // Full up to a tenth of a board from the joint and gone at 0.13. Since it is measured
            // from both sides, and the picture's edges are joints too, the batten there is
            // completed by the neighbouring repeat.
            const float batten = 1.0f - SmoothStep(0.1f, 0.13f, joint);
            c = Mix(c, Scale(c, 1.15f), batten);
            const float edge = SmoothStep(0.1f, 0.12f, std::fabs(joint - 0.115f));
            c = Scale(c, 0.7f + 0.3f * edge);
            p.colour.At(x, y) = ToRgba(c);
            p.height.At(x, y) = 0.5f + 0.35f * batten + 0.15f * grain;
        }
    return p;
}

Picture FenceWoodPicture(uint32_t size)
{
    Picture p{Image(size, size), HeightField(size, size)};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            const float warp = TileFbm(u, v, 4, 2, 231);
            // The waves run down v, so the grain lies along u. Sixteen whole waves keep top and
            // bottom matching, while the noise bends the lines.
            const float grain = 0.5f + 0.5f * std::sin(2.0f * PI * (16.0f * v + 1.2f * warp));
            const float fibres = TileNoise(u, v, static_cast<int32_t>(size / 2), 233);
            // Long thin cracks along the grain, in some stretches only.
            const float split = 0.5f + 0.5f * std::sin(2.0f * PI * (5.0f * v + 0.8f * warp));
            // Only the crest of each of the five waves passes 0.97, which keeps cracks thin, and
            // the second factor removes them where its noise is below 0.5.
            const float cracks = SmoothStep(0.97f, 1.0f, split) * SmoothStep(0.5f, 0.7f, TileNoise(u, v, 4, 235));
            Colour c = Mix({104, 92, 76}, {154, 138, 112}, 0.6f * grain + 0.4f * fibres);
            c = Mix(c, {52, 44, 36}, cracks);
            p.colour.At(x, y) = ToRgba(c);
            // A full crack keeps a fifth of the height, so it reads as a groove without always
            // dropping to 0.
            p.height.At(x, y) = (0.7f * grain + 0.3f * fibres) * (1.0f - 0.8f * cracks);
        }
    return p;
}

Image WindowPicture(uint32_t size)
{
    const float frame = 0.08f, bar = 0.03f;
    Image image(size, size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            // The bars reach 0.03 to each side of their centre lines, so they are 0.06 wide. The
            // crossbar sits at 0.45, making the upper panes slightly shorter than the lower ones.
            const bool wood = u < frame || u > 1.0f - frame || v < frame || v > 1.0f - frame ||
                              std::fabs(u - 0.5f) < bar || std::fabs(v - 0.45f) < bar;
            Colour c;
            if (wood) {
                c = Mix({214, 214, 206}, {240, 240, 234}, TileNoise(u, v, 8, 241));
            } else {
                // Dark glass, lighter towards the top where it mirrors the sky,
                // with a diagonal glint.
                c = Mix({76, 96, 112}, {30, 38, 48}, v);
                // The edges are given in falling order on purpose: the glint is strongest on the
                // line u + v = 0.7 and gone 0.06 away from it. SmoothStep must keep accepting that
                // order.
                const float glint = SmoothStep(0.06f, 0.0f, std::fabs(u + v - 0.7f));
                c = Mix(c, {170, 190, 204}, 0.5f * glint);
            }
            image.At(x, y) = ToRgba(c);
        }
    return image;
}

Image LightSpotPicture(uint32_t size)
{
    Image image(size, size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float du = U(x, size) - 0.5f, dv = U(y, size) - 0.5f;
            const float r = std::sqrt(du * du + dv * dv) * 2.0f;   // 1 at the rim
            // Also uses falling edges: full light within 0.2 of the centre, half at 0.6, and black
            // from the rim outwards, including the corners. The falloff is in the colour, not in a
            // separate alpha.
            const float light = SmoothStep(1.0f, 0.2f, r);
            image.At(x, y) = ToRgba(Colour{255.0f * light, 244.0f * light, 220.0f * light});
        }
    return image;
}

Picture AsphaltPicture(uint32_t size)
{
    Picture p{Image(size, size), HeightField(size, size)};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            const float wear = TileFbm(u, v, 4, 3, 311);
            const float grit = TileNoise(u, v, static_cast<int32_t>(size / 2), 313);
            Colour c = Mix({52, 52, 54}, {84, 84, 86}, 0.5f * wear + 0.5f * grit);
            const bool stone = Hash01(static_cast<int32_t>(x), static_cast<int32_t>(y), 5, 317) > 0.97f;
            if (stone)
                c = {118, 116, 112};
            // Lines: along both edges, and a dash in the middle.
            const float edge = std::min(std::fabs(u - 0.05f), std::fabs(u - 0.95f));
            // The edge lines cover u from 0.03 to 0.07 and from 0.93 to 0.97. The dash fills only
            // the upper half of the picture, so repeating it along v gives dashes and gaps of
            // equal length.
            const bool line = edge < 0.02f || (std::fabs(u - 0.5f) < 0.015f && v < 0.5f);
            if (line)
                c = Mix({214, 214, 206}, c, 0.25f * wear);
            // The paint was mixed in after the stones, so it covers them, with at most a quarter
            // of the ground showing through at a wear of 1.
            p.colour.At(x, y) = ToRgba(c);
            p.height.At(x, y) = 0.5f * grit + (stone ? 0.3f : 0.0f) + (line ? 0.1f : 0.0f);
        }
    return p;
}

} // namespace ddsw
