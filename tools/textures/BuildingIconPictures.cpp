/*
 * Draws a 64 x 64 house for each row of a table of name, colour and letter. HousePicture first
 * sorts every texel into roof, wall or clear, then stamps the letter's pattern over the walls, so
 * the glyph has to come last. The pictures are returned in table order.
 */
#include "tools/textures/BuildingIconPictures.h"

#include <algorithm>
#include <cmath>

namespace ddsw {

namespace {

constexpr uint32_t ICON_SIZE = 64;
constexpr uint32_t GLYPH_CELL = 5;            // pixels per cell of the 5 x 7 glyph
constexpr uint32_t EAVES = 26;                // the roof meets the walls on this row
// The right and lower limits are exclusive: the walls cover columns 10 to 53 and rows 26 to 59.
constexpr uint32_t WALL_LEFT = 10, WALL_RIGHT = 54, GROUND = 60;
constexpr Rgba8 CLEAR{0, 0, 0, 0};
constexpr Rgba8 WHITE{255, 255, 255, 255};

Rgba8 Darker(Rgba8 c) { return Rgba8{static_cast<uint8_t>(c.r / 2), static_cast<uint8_t>(c.g / 2),
                                     static_cast<uint8_t>(c.b / 2), 255}; }

// A house: walls in the colour, a darker roof from the top to the eaves,
// a white glyph on the walls.
Image HousePicture(Rgba8 colour, char c)
{
    Image image(ICON_SIZE, ICON_SIZE);
    const float middle = 0.5f * static_cast<float>(ICON_SIZE);
    for (uint32_t y = 0; y < ICON_SIZE; ++y)
        for (uint32_t x = 0; x < ICON_SIZE; ++x) {
            Rgba8 texel = CLEAR;
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            // The roof's half-width grows by 1.2 a row, from 3 at row 4 to 28.2 at row 25. The
            // walls' half-width is 22, so the eaves overhang.
            if (y >= 4 && y < EAVES && std::fabs(fx - middle) < (fy - 2.0f) * 1.2f)
                texel = Darker(colour);
            else if (y >= EAVES && y < GROUND && x >= WALL_LEFT && x < WALL_RIGHT)
                texel = colour;
            image.At(x, y) = texel;
        }
    const uint8_t* rows = GlyphPattern(c);
    // Centres the 25-pixel glyph at column 19. Its rows are 4 pixels high, not 5, so it spans rows
    // 28 to 55 and ends above the ground line.
    const uint32_t left = (ICON_SIZE - 5 * GLYPH_CELL) / 2, top = EAVES + 2;
    for (uint32_t row = 0; row < 7; ++row)
        for (uint32_t col = 0; col < 5; ++col) {
            // Bit 4 of a pattern row is the leftmost column.
            if (!(rows[row] & (0x10u >> col)))
                continue;
            for (uint32_t dy = 0; dy < GLYPH_CELL - 1; ++dy)
                for (uint32_t dx = 0; dx < GLYPH_CELL; ++dx)
                    image.At(std::min(left + col * GLYPH_CELL + dx, ICON_SIZE - 1),
                             std::min(top + row * (GLYPH_CELL - 1) + dy, ICON_SIZE - 1)) = WHITE;
        }
    return image;
}

} // namespace

std::vector<strHudPicture> BuildingIconPictures()
{
    // Letters repeat, S for three icons, so the colour has to tell those apart.
    const struct {
        const char* name;
        Rgba8 colour;
        char c;
    } icons[] = {
        {"icon_shed", {140, 100, 60, 255}, 'S'},     {"icon_fuel", {200, 120, 30, 255}, 'F'},
        {"icon_garage", {90, 90, 110, 255}, 'G'},    {"icon_rafinery", {60, 140, 80, 255}, 'B'},
        {"icon_sheep", {170, 170, 150, 255}, 'S'},   {"icon_cow", {120, 80, 50, 255}, 'C'},
        {"icon_hen", {200, 150, 60, 255}, 'H'},      {"icon_horse", {110, 70, 40, 255}, 'H'},
        {"icon_meteo", {60, 110, 180, 255}, 'M'},    {"icon_frozen", {90, 170, 210, 255}, 'F'},
        {"icon_canned", {170, 60, 60, 255}, 'C'},    {"icon_syrup", {150, 40, 90, 255}, 'S'},
        {"icon_jam", {120, 20, 60, 255}, 'J'},
    };
    std::vector<strHudPicture> out;
    for (const auto& icon : icons)
        out.push_back({std::string(icon.name) + ".dds", HousePicture(icon.colour, icon.c)});
    return out;
}

} // namespace ddsw
