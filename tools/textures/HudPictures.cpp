// The HUD's pictures, drawn from a few shapes: glyphs from the 5 x 7 table,
// round badges with a glyph on them, arrows and rings.
#include "tools/textures/HudPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ddsw {

namespace {

constexpr Rgba8 CLEAR{0, 0, 0, 0};
constexpr Rgba8 WHITE{255, 255, 255, 255};
constexpr uint32_t GLYPH_SIZE = 32;   // 5 x 7 cells of 4 pixels, centred
constexpr uint32_t ICON_SIZE = 64;

struct strGlyph {
    char c;
    uint8_t rows[7];
};

// Seven rows of five bits each (bit 4 the leftmost pixel).
constexpr strGlyph GLYPHS[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}}, {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
};
constexpr uint8_t NO_GLYPH[7] = {};

// The glyph's cells, `cell` pixels each, in the colour, placed with its top
// left at (x0, y0).
void StampGlyph(Image& image, char c, uint32_t x0, uint32_t y0, uint32_t cell, Rgba8 colour)
{
    const uint8_t* rows = GlyphPattern(c);
    for (uint32_t row = 0; row < 7; ++row)
        for (uint32_t col = 0; col < 5; ++col) {
            if (!(rows[row] & (0x10 >> col)))
                continue;
            for (uint32_t y = 0; y < cell; ++y)
                for (uint32_t x = 0; x < cell; ++x) {
                    const uint32_t px = x0 + col * cell + x, py = y0 + row * cell + y;
                    if (px < image.width && py < image.height)
                        image.At(px, py) = colour;
                }
        }
}

Image GlyphPicture(char c)
{
    Image image(GLYPH_SIZE, GLYPH_SIZE);
    std::fill(image.texels.begin(), image.texels.end(), CLEAR);
    StampGlyph(image, c, (GLYPH_SIZE - 20) / 2, (GLYPH_SIZE - 28) / 2, 4, WHITE);
    return image;
}

// Each pixel shaded by its place: -1..1 across and down.
template <class Shade>
Image ShadedPicture(uint32_t size, Shade shade)
{
    Image image(size, size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
            image.At(x, y) = shade(u, v);
        }
    return image;
}

// A round badge in the colour with a darker rim and a white glyph on it.
Image BadgePicture(Rgba8 colour, char c)
{
    Image image = ShadedPicture(ICON_SIZE, [colour](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        if (r > 0.95f)
            return CLEAR;
        if (r > 0.85f)
            return Rgba8{static_cast<uint8_t>(colour.r / 2), static_cast<uint8_t>(colour.g / 2),
                         static_cast<uint8_t>(colour.b / 2), 255};
        return colour;
    });
    StampGlyph(image, c, (ICON_SIZE - 30) / 2, (ICON_SIZE - 42) / 2, 6, WHITE);
    return image;
}

// A dashboard lamp: a white ring with a white glyph in it, clear between,
// so that the colour it is drawn in shows the lamp's sign.
Image LampPicture(char c)
{
    Image image = ShadedPicture(ICON_SIZE, [](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        return r > 0.8f && r < 0.95f ? WHITE : CLEAR;
    });
    StampGlyph(image, c, (ICON_SIZE - 30) / 2, (ICON_SIZE - 42) / 2, 6, WHITE);
    return image;
}

// A white arrow pointing right, turned by quarter turns (0 right, 1 down,
// 2 left, 3 up), on clear.
Image ArrowPicture(int quarterTurns)
{
    return ShadedPicture(ICON_SIZE, [quarterTurns](float u, float v) {
        for (int i = 0; i < quarterTurns; ++i) {   // turn the point back to the pointing-right frame
            const float t = u;
            u = v;
            v = -t;
        }
        const bool head = u > 0.0f && u < 0.9f && std::fabs(v) < 0.9f - u;
        const bool shaft = u > -0.9f && u <= 0.0f && std::fabs(v) < 0.3f;
        return head || shaft ? WHITE : CLEAR;
    });
}

// A white ring with a dot in its middle (the target marker).
Image RingPicture()
{
    return ShadedPicture(ICON_SIZE, [](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        return (r > 0.7f && r < 0.9f) || r < 0.2f ? WHITE : CLEAR;
    });
}

// A clock picture: a disc (sun) or a crescent (moon) of the colour on
// clear; `phase` moves the sun down towards the horizon line.
Image SkyPicture(Rgba8 colour, float phase, bool moon)
{
    return ShadedPicture(ICON_SIZE, [=](float u, float v) {
        if (v > 0.8f && v < 0.9f)
            return Rgba8{200, 200, 200, 255};   // the horizon
        const float cy = -0.4f + phase * 0.9f;
        const float r = std::sqrt(u * u + (v - cy) * (v - cy));
        if (r > 0.4f || v > 0.8f)
            return CLEAR;
        if (moon) {
            const float r2 = std::sqrt((u - 0.2f) * (u - 0.2f) + (v - cy + 0.1f) * (v - cy + 0.1f));
            if (r2 < 0.35f)
                return CLEAR;
        }
        return colour;
    });
}

// A GPS page button: a rounded frame, filled when selected, with the page
// number.
Image ButtonPicture(int page, bool selected)
{
    Image image = ShadedPicture(ICON_SIZE, [selected](float u, float v) {
        const float edge = std::max(std::fabs(u), std::fabs(v));
        if (edge > 0.95f)
            return CLEAR;
        if (edge > 0.8f)
            return WHITE;
        return selected ? Rgba8{60, 165, 49, 220} : Rgba8{37, 37, 37, 160};
    });
    StampGlyph(image, static_cast<char>('0' + page), (ICON_SIZE - 30) / 2, (ICON_SIZE - 42) / 2, 6, WHITE);
    return image;
}

} // namespace

const uint8_t* GlyphPattern(char c)
{
    for (const strGlyph& g : GLYPHS)
        if (g.c == c)
            return g.rows;
    return NO_GLYPH;
}

std::vector<strHudPicture> HudPictures()
{
    std::vector<strHudPicture> out;
    auto add = [&out](const std::string& name, Image image) { out.push_back({name + ".dds", std::move(image)}); };

    // The direction pointer.
    add("hud_waypoint_gora", ArrowPicture(3));
    add("hud_waypoint_prawo", ArrowPicture(0));
    add("hud_waypoint_dol", ArrowPicture(1));
    add("hud_waypoint_lewo", ArrowPicture(2));
    add("hud_waypoint3D", RingPicture());
    // Crops, in the crop table's order, and fruit.
    const struct {
        const char* name;
        Rgba8 colour;
        char c;
    } icons[] = {
        {"icon_wheat", {214, 178, 70, 255}, 'W'},     {"icon_corn", {232, 196, 40, 255}, 'C'},
        {"icon_barley", {200, 170, 100, 255}, 'B'},   {"icon_rape", {220, 210, 40, 255}, 'R'},
        {"icon_pea", {110, 170, 60, 255}, 'P'},       {"icon_soy", {170, 150, 90, 255}, 'S'},
        {"icon_lupin", {130, 110, 200, 255}, 'L'},    {"icon_grass", {70, 150, 50, 255}, 'G'},
        {"icon_potato", {170, 130, 80, 255}, 'P'},    {"icon_beetroot", {150, 40, 70, 255}, 'B'},
        {"icon_corn_silage", {120, 140, 40, 255}, 'S'}, {"icon_cherry", {180, 20, 40, 255}, 'C'},
        {"icon_plum", {90, 40, 120, 255}, 'P'},       {"icon_apple", {200, 40, 30, 255}, 'A'},
        {"icon_currant", {140, 10, 30, 255}, 'C'},    {"icon_gooseberry", {140, 180, 60, 255}, 'G'},
    };
    for (const auto& icon : icons)
        add(icon.name, BadgePicture(icon.colour, icon.c));
    add("hud_car_target", BadgePicture({200, 60, 60, 255}, 'X'));
    add("hud_gps_combine", BadgePicture({60, 140, 60, 255}, 'K'));
    add("hud_gps_tractor", BadgePicture({60, 100, 180, 255}, 'T'));
    // The dashboard lamps: white shapes the LCD colour tints.
    add("hud_lcd_achtung", LampPicture('!'));
    add("hud_lcd_accumulator", LampPicture('B'));
    add("hud_lcd_temp", LampPicture('T'));
    add("hud_lcd_mower", LampPicture('M'));
    add("hud_lcd_wom", LampPicture('P'));
    add("hud_lcd_light", LampPicture('L'));
    add("hud_lcd_3P", LampPicture('3'));
    add("hud_lcd_heder", LampPicture('H'));
    // The LCD glyphs.
    add("hud_colon", GlyphPicture(':'));
    add("hud_dot", GlyphPicture('.'));
    add("hud_slash", GlyphPicture('/'));
    add("hud_percent", GlyphPicture('%'));
    char name[32];
    for (char c = '0'; c <= '9'; ++c) {
        std::snprintf(name, sizeof(name), "hud_%c", c);
        add(name, GlyphPicture(c));
    }
    for (char c = 'A'; c <= 'Z'; ++c) {
        std::snprintf(name, sizeof(name), "hud_%c", c);
        add(name, GlyphPicture(c));
    }
    // The GPS panel.
    for (int page = 1; page <= 3; ++page)
        for (int state = 0; state < 2; ++state) {
            std::snprintf(name, sizeof(name), "hud_gps_button_%d_%d", page, state);
            add(name, ButtonPicture(page, state == 1));
        }
    add("hud_gps_player", ArrowPicture(3));
    // The status panel and the dashboard.
    add("hud_currency_euro", BadgePicture({60, 121, 126, 255}, 'E'));
    for (int i = 0; i < 5; ++i) {
        std::snprintf(name, sizeof(name), "hud_watch_sun%d", i);
        add(name, SkyPicture({250, 200, 60, 255}, static_cast<float>(i) * 0.25f, false));
    }
    add("hud_watch_moon0", SkyPicture({220, 220, 240, 255}, 0.2f, true));
    add("hud_watch_moon1", SkyPicture({220, 220, 240, 255}, 0.6f, true));
    add("hud_gear", BadgePicture({90, 90, 90, 255}, 'G'));
    add("hud_gas", BadgePicture({200, 120, 30, 255}, 'F'));
    add("hud_fill", BadgePicture({60, 165, 49, 255}, '%'));
    return out;
}

} // namespace ddsw
