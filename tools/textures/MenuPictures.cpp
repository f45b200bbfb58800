// The menu's pictures: flat shapes with a border.
#include "tools/textures/MenuPictures.h"

#include <algorithm>
#include <utility>

namespace ddsw {

namespace {

constexpr Rgba8 CLEAR{0, 0, 0, 0};
constexpr Rgba8 WHITE{255, 255, 255, 255};
constexpr uint32_t BOX_WIDTH = 128;
constexpr uint32_t BOX_HEIGHT = 32;

// A rectangle of `fill` with a `border`-wide edge of `edge`.
Image BoxPicture(uint32_t width, uint32_t height, Rgba8 fill, Rgba8 edge, uint32_t border)
{
    Image image(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const bool onEdge = x < border || y < border || x >= width - border || y >= height - border;
            image.At(x, y) = onEdge ? edge : fill;
        }
    return image;
}

// A check box: an outline, with a cross inside when checked.
Image CheckPicture(bool checked, Rgba8 colour)
{
    Image image = BoxPicture(32, 32, CLEAR, colour, 3);
    if (checked)
        for (uint32_t i = 8; i < 24; ++i)
            for (uint32_t d = 0; d < 3; ++d) {
                image.At(i, std::min(i + d, 31u)) = colour;
                image.At(31 - i, std::min(i + d, 31u)) = colour;
            }
    return image;
}

// The cursor: an arrow pointing up and left from its top-left corner,
// white with a dark edge.
Image CursorPicture()
{
    constexpr uint32_t SIZE = 32;
    Image image(SIZE, SIZE);
    for (uint32_t y = 0; y < SIZE; ++y)
        for (uint32_t x = 0; x < SIZE; ++x) {
            const bool inside = x <= y * 2 / 3 && y < 26;
            const bool edge = inside && (x == y * 2 / 3 || x == 0 || y == 25);
            image.At(x, y) = !inside ? CLEAR : edge ? Rgba8{20, 20, 20, 255} : WHITE;
        }
    return image;
}

} // namespace

Image SquareWithBand(const Image& band, uint32_t size)
{
    Image image(size, size);
    for (Rgba8& texel : image.texels)
        texel = {0, 0, 0, 255};
    const uint32_t top = size * 7 / 32;   // the band: rows 0.21875 to 0.78125 of the height
    for (uint32_t y = 0; y < band.height && top + y < size; ++y)
        for (uint32_t x = 0; x < band.width && x < size; ++x)
            image.At(x, top + y) = band.At(x, y);
    return image;
}

std::vector<strHudPicture> MenuPictures()
{
    std::vector<strHudPicture> out;
    auto add = [&out](const char* name, Image image) { out.push_back({std::string(name) + ".dds", std::move(image)}); };
    // Three flat colours a picture test tells apart: slate blue, green, orange.
    add("menu_button0", BoxPicture(BOX_WIDTH, BOX_HEIGHT, {40, 64, 110, 255}, {150, 170, 200, 255}, 2));
    add("menu_button1", BoxPicture(BOX_WIDTH, BOX_HEIGHT, {40, 150, 60, 255}, {190, 230, 190, 255}, 2));
    add("menu_button2", BoxPicture(BOX_WIDTH, BOX_HEIGHT, {210, 110, 30, 255}, {250, 210, 160, 255}, 2));
    add("checkbox_0", CheckPicture(false, WHITE));
    add("checkbox_1", CheckPicture(true, WHITE));
    add("menu_slider_bar", BoxPicture(BOX_WIDTH, 16, {30, 30, 36, 220}, {160, 160, 170, 255}, 2));
    add("menu_slider", BoxPicture(BOX_WIDTH, 16, {200, 190, 110, 255}, {230, 220, 150, 255}, 1));
    add("menu_square", BoxPicture(64, 64, CLEAR, WHITE, 6));
    add("menu_square_check", BoxPicture(64, 64, WHITE, WHITE, 6));
    add("hud_kursor", CursorPicture());
    add("menu_group_select", BoxPicture(64, 64, {255, 255, 255, 60}, {255, 255, 255, 160}, 2));
    add("hud_buy_label", BoxPicture(64, 64, {200, 40, 40, 230}, {250, 220, 220, 255}, 4));
    add("menu_ramka1", BoxPicture(128, 128, {10, 14, 24, 170}, {120, 140, 170, 255}, 3));
    add("menu_ramka2", BoxPicture(128, 128, {10, 14, 24, 200}, {170, 180, 200, 255}, 3));
    return out;
}

} // namespace ddsw
