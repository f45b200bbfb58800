// The atlas of blowing leaves and litter: each cell one piece drawn on a
// clear ground, turned by 360 / 32 degrees per frame and squeezed across as
// it tumbles.
#include "tools/textures/LeafPictures.h"

#include <algorithm>
#include <cmath>

namespace ddsw {
namespace {

constexpr float PI = 3.14159265f;
constexpr uint32_t FRAMES = 2 * LEAF_ATLAS_COLUMNS;

struct Look {
    Rgba8 body;
    Rgba8 vein;
};

constexpr Look LOOKS[4] = {
    {{96, 142, 44, 255}, {64, 98, 30, 255}},     // green oval leaf
    {{214, 118, 34, 255}, {150, 70, 20, 255}},   // orange lobed leaf
    {{228, 226, 214, 255}, {150, 160, 190, 255}},// paper scrap with ruled lines
    {{132, 92, 50, 255}, {92, 62, 34, 255}},     // long dry leaf
};

// Is the point (x, y in -1..1, the piece's own axes) on the piece, and on a
// vein or line of it?
bool OnPiece(uint32_t variant, float x, float y, bool* vein)
{
    *vein = false;
    switch (variant) {
    case 0:
        *vein = std::fabs(y) < 0.06f && std::fabs(x) < 0.8f;
        return (x / 0.85f) * (x / 0.85f) + (y / 0.45f) * (y / 0.45f) < 1.0f ||
               (std::fabs(y) < 0.04f && x < -0.8f && x > -0.98f);   // the stalk
    case 1: {
        const float r = std::sqrt(x * x + y * y), a = std::atan2(y, x);
        *vein = std::fabs(std::sin(2.5f * a)) < 0.12f && r < 0.6f;
        return r < 0.45f + 0.35f * std::fabs(std::cos(2.5f * a));
    }
    case 2:
        *vein = std::fmod(std::fabs(y + 0.5f), 0.25f) < 0.05f;
        return std::fabs(x) < 0.7f && std::fabs(y) < 0.5f;
    default:
        *vein = std::fabs(y) < 0.04f;
        return (x / 0.95f) * (x / 0.95f) + (y / 0.22f) * (y / 0.22f) < 1.0f;
    }
}

} // namespace

Image LeafAtlasPicture(uint32_t cell)
{
    Image atlas(cell * LEAF_ATLAS_COLUMNS, cell * LEAF_ATLAS_ROWS);
    for (Rgba8& t : atlas.texels)
        t = {0, 0, 0, 0};
    for (uint32_t variant = 0; variant < 4; ++variant)
        for (uint32_t frame = 0; frame < FRAMES; ++frame) {
            const uint32_t x0 = (frame % LEAF_ATLAS_COLUMNS) * cell;
            const uint32_t y0 = (2 * variant + frame / LEAF_ATLAS_COLUMNS) * cell;
            const float turn = 2.0f * PI * static_cast<float>(frame) / static_cast<float>(FRAMES);
            // Tumbling: the piece seen edge-on twice a turn, never thinner than a fifth.
            const float squeeze = std::max(0.2f, std::fabs(std::cos(turn * 1.5f)));
            const float c = std::cos(turn), s = std::sin(turn);
            const Look& look = LOOKS[variant];
            for (uint32_t y = 0; y < cell; ++y)
                for (uint32_t x = 0; x < cell; ++x) {
                    // Cell texel to -1..1, a margin so no piece touches its neighbour.
                    const float px = ((static_cast<float>(x) + 0.5f) / static_cast<float>(cell) * 2.0f - 1.0f) * 1.1f;
                    const float py = ((static_cast<float>(y) + 0.5f) / static_cast<float>(cell) * 2.0f - 1.0f) * 1.1f;
                    const float lx = c * px + s * py, ly = (-s * px + c * py) / squeeze;
                    bool vein = false;
                    if (!OnPiece(variant, lx, ly, &vein))
                        continue;
                    Rgba8 t = vein ? look.vein : look.body;
                    // The side turned from the light is darker.
                    const float shade = 0.75f + 0.25f * squeeze;
                    t.r = static_cast<uint8_t>(t.r * shade);
                    t.g = static_cast<uint8_t>(t.g * shade);
                    t.b = static_cast<uint8_t>(t.b * shade);
                    atlas.At(x0 + x, y0 + y) = t;
                }
        }
    return atlas;
}

} // namespace ddsw
