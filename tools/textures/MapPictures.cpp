// The GPS map's icons and field covers.
#include "tools/textures/MapPictures.h"

#include <algorithm>
#include <cmath>

namespace ddsw {

namespace {

// Alpha 0 everywhere, used both for the corners cut off a plaque and for the dots of an orchard
// cover.
constexpr Rgba8 CLEAR{0, 0, 0, 0};
constexpr Rgba8 WHITE{255, 255, 255, 255};
constexpr uint32_t ICON_SIZE = 64;
constexpr uint32_t COVER_SIZE = 32;
// A glyph is 5 x 7 cells, so at 6 pixels a cell it covers 30 x 42 of the 64 x 64 icon. A cell of
// 10 would make it 70 high, and the unsigned margins in PlaquePicture would wrap round.
constexpr uint32_t GLYPH_CELL = 6;   // pixels of one glyph cell on an icon

// A plaque: a rounded square in the colour with a dark rim and the white
// letter on it, clear outside.
Image PlaquePicture(Rgba8 colour, char c)
{
    Image image(ICON_SIZE, ICON_SIZE);
    for (uint32_t y = 0; y < ICON_SIZE; ++y)
        for (uint32_t x = 0; x < ICON_SIZE; ++x) {
            // Folded about the middle: 0 at the centre, near 1 at any side, so one corner's test
            // serves all four.
            const float u = std::fabs((static_cast<float>(x) + 0.5f) / ICON_SIZE * 2.0f - 1.0f);
            const float v = std::fabs((static_cast<float>(y) + 0.5f) / ICON_SIZE * 2.0f - 1.0f);
            // Zero except beyond 0.65 on that axis, so `edge` is the distance from the centre of
            // the corner's circle. The radii match the straight limits, 0.65 + 0.27 = 0.92 and
            // 0.65 + 0.17 = 0.82, so the curves meet the sides without a step.
            const float cu = std::max(u - 0.65f, 0.0f), cv = std::max(v - 0.65f, 0.0f);
            const float edge = std::sqrt(cu * cu + cv * cv);
            Rgba8 texel = colour;
            if (u > 0.92f || v > 0.92f || edge > 0.27f)
                texel = CLEAR;
            else if (u > 0.82f || v > 0.82f || edge > 0.17f)
                texel = {static_cast<uint8_t>(colour.r / 3), static_cast<uint8_t>(colour.g / 3),
                         static_cast<uint8_t>(colour.b / 3), 255};
            image.At(x, y) = texel;
        }
    // Seven row bytes are read, top row first, with bit 0x10 as the leftmost of five columns. The
    // glyph is drawn after the plaque because it overwrites it.
    const uint8_t* rows = GlyphPattern(c);
    // Centres the glyph: (64 - 30) / 2 = 17 from the left and (64 - 42) / 2 = 11 from the top.
    const uint32_t x0 = (ICON_SIZE - 5 * GLYPH_CELL) / 2, y0 = (ICON_SIZE - 7 * GLYPH_CELL) / 2;
    for (uint32_t row = 0; row < 7; ++row)
        for (uint32_t col = 0; col < 5; ++col)
            if (rows[row] & (0x10 >> col))
                for (uint32_t y = 0; y < GLYPH_CELL; ++y)
                    for (uint32_t x = 0; x < GLYPH_CELL; ++x)
                        image.At(x0 + col * GLYPH_CELL + x, y0 + row * GLYPH_CELL + y) = WHITE;
    return image;
}

// A field cover: the colour all over, an orchard's with clear dots between.
Image CoverPicture(Rgba8 colour, bool orchard)
{
    Image image(COVER_SIZE, COVER_SIZE);
    // An orchard gets one clear texel in each 8 x 8 block, 16 in all; as 8 divides 32, the dots
    // keep their spacing when the cover repeats.
    for (uint32_t y = 0; y < COVER_SIZE; ++y)
        for (uint32_t x = 0; x < COVER_SIZE; ++x)
            image.At(x, y) = orchard && x % 8 == 4 && y % 8 == 4 ? CLEAR : colour;
    return image;
}

} // namespace

std::vector<strHudPicture> MapPictures()
{
    std::vector<strHudPicture> pictures;
    // F and G each stand on two icons, so there only the plaque's colour tells them apart.
    const struct {
        const char* name;
        Rgba8 colour;
        char c;
    } icons[] = {
        {"icon_storehouse", {150, 90, 50, 255}, 'S'},    {"icon_shop_petrol", {200, 40, 40, 255}, 'F'},
        {"icon_bank", {40, 140, 70, 255}, 'B'},          {"icon_shop_machines", {230, 120, 20, 255}, 'M'},
        {"icon_shop_general", {60, 110, 200, 255}, 'G'}, {"icon_shop_mill", {200, 170, 60, 255}, 'W'},
        {"icon_shop_bale", {190, 160, 90, 255}, 'H'},    {"icon_shop_fruit", {200, 50, 120, 255}, 'P'},
        {"icon_shop_train", {90, 90, 110, 255}, 'T'},    {"icon_drop_grass", {70, 160, 50, 255}, 'G'},
        {"icon_fertilizer", {120, 80, 160, 255}, 'F'},
        {"icon_dung", {110, 80, 40, 255}, 'D'},
    };
    for (const auto& icon : icons)
        pictures.push_back({std::string(icon.name) + ".dds", PlaquePicture(icon.colour, icon.c)});
    pictures.push_back({"spr_field_cover.dds", CoverPicture(FIELD_COVER_OTHER, false)});
    pictures.push_back({"spr_field_cover_player.dds", CoverPicture(FIELD_COVER_OWNED, false)});
    pictures.push_back({"spr_field_orchard_cover.dds", CoverPicture(FIELD_COVER_OTHER, true)});
    pictures.push_back({"spr_field_orchard_cover_player.dds", CoverPicture(FIELD_COVER_OWNED, true)});
    return pictures;
}

} // namespace ddsw
