// Pictures the menu tints (squares, frames) are white; the button boxes keep
// their own colours so that a picture shows which state a button is in.
#include "tools/textures/MenuPictures.h"
#include "tools/textures/Drawing.h"

#include <algorithm>
#include <string>

namespace ddsw {

namespace {

constexpr Rgba8 CLEAR{0, 0, 0, 0};
constexpr Rgba8 WHITE{255, 255, 255, 255};
constexpr Rgba8 SHADOW{16, 18, 22, 255};

Image Filled(uint32_t width, uint32_t height, Rgba8 colour)
{
    Image image(width, height);
    std::fill(image.texels.begin(), image.texels.end(), colour);
    return image;
}

// A button box: the flat face with a lighter rim.
Image ButtonBox(Rgba8 face, Rgba8 rim)
{
    Image image = Filled(256, 64, face);
    FrameEdges(image, 3, rim);
    return image;
}

// A square frame, white on clear; `checked` fills its middle.
Image Square(uint32_t size, int thickness, bool checked)
{
    Image image = Filled(size, size, CLEAR);
    FrameEdges(image, thickness, WHITE);
    if (checked) {
        const int inset = static_cast<int>(size) / 4;
        FillRect(image, inset, inset, static_cast<int>(size) - inset, static_cast<int>(size) - inset, WHITE);
    }
    return image;
}

// A check box: a dark well in a light frame, a green tick when set.
Image CheckBox(bool set)
{
    Image image = Filled(64, 64, Rgba8{34, 38, 44, 230});
    FrameEdges(image, 5, Rgba8{220, 224, 228, 255});
    if (set) {
        DrawLine(image, 16.0f, 33.0f, 28.0f, 46.0f, 7.0f, Rgba8{96, 210, 80, 255});
        DrawLine(image, 28.0f, 46.0f, 50.0f, 17.0f, 7.0f, Rgba8{96, 210, 80, 255});
    }
    return image;
}

// The mouse cursor: an arrow with its tip at the top left, white with a dark
// outline.
Image Cursor()
{
    Image image = Filled(64, 64, CLEAR);
    const float tip[2] = {2.0f, 2.0f};
    const float left[2] = {2.0f, 50.0f}, right[2] = {36.0f, 38.0f};
    auto inside = [&](float x, float y) {
        auto side = [](const float* a, const float* b, float px, float py) {
            return (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
        };
        const float d0 = side(tip, left, x, y), d1 = side(left, right, x, y), d2 = side(right, tip, x, y);
        return (d0 <= 0 && d1 <= 0 && d2 <= 0) || (d0 >= 0 && d1 >= 0 && d2 >= 0);
    };
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            if (inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f))
                image.At(x, y) = WHITE;
    DrawLine(image, tip[0], tip[1], left[0], left[1], 3.0f, SHADOW);
    DrawLine(image, left[0], left[1], right[0], right[1], 3.0f, SHADOW);
    DrawLine(image, right[0], right[1], tip[0], tip[1], 3.0f, SHADOW);
    DrawLine(image, 14.0f, 40.0f, 24.0f, 60.0f, 8.0f, SHADOW);
    DrawLine(image, 14.0f, 40.0f, 24.0f, 60.0f, 4.0f, WHITE);
    return image;
}

// The buy label: a green tag with "BUY" on it.
Image BuyLabel()
{
    Image image = Filled(64, 64, CLEAR);
    FillRect(image, 2, 14, 62, 50, Rgba8{48, 150, 64, 255});
    StampText(image, "BUY", 7, 21, 3, WHITE);
    return image;
}

// A page frame: a dark see-through plate in a white rim the menu tints.
Image PageFrame(int rim, uint8_t plateAlpha)
{
    Image image = Filled(256, 256, Rgba8{10, 12, 16, plateAlpha});
    FrameEdges(image, rim, WHITE);
    return image;
}

} // namespace

Image SquareWithBand(const Image& band, uint32_t size)
{
    Image image = Filled(size, size, Rgba8{0, 0, 0, 255});
    const uint32_t top = size * 7 / 32;   // the band: rows 0.21875 to 0.78125 of the height
    for (uint32_t y = 0; y < band.height && top + y < size; ++y)
        for (uint32_t x = 0; x < band.width && x < size; ++x)
            image.At(x, top + y) = band.At(x, y);
    return image;
}

std::vector<strHudPicture> MenuPictures()
{
    std::vector<strHudPicture> out;
    auto add = [&out](const std::string& name, Image image) { out.push_back({name + ".dds", std::move(image)}); };
    add("menu_button0", ButtonBox(Rgba8{44, 62, 92, 235}, Rgba8{120, 140, 170, 255}));
    add("menu_button1", ButtonBox(Rgba8{214, 150, 36, 245}, Rgba8{250, 214, 120, 255}));
    add("menu_button2", ButtonBox(Rgba8{150, 36, 36, 245}, Rgba8{220, 110, 100, 255}));
    add("checkbox_0", CheckBox(false));
    add("checkbox_1", CheckBox(true));
    Image bar = Filled(256, 32, Rgba8{28, 30, 34, 220});
    FrameEdges(bar, 2, Rgba8{170, 174, 180, 255});
    add("menu_slider_bar", std::move(bar));
    Image fill = Filled(256, 32, Rgba8{110, 190, 90, 255});
    FillRect(fill, 0, 0, 256, 6, Rgba8{160, 222, 140, 255});
    add("menu_slider", std::move(fill));
    add("menu_square", Square(64, 6, false));
    add("menu_square_check", Square(64, 6, true));
    add("hud_kursor", Cursor());
    Image group = Filled(256, 64, Rgba8{255, 255, 255, 60});
    FrameEdges(group, 2, Rgba8{255, 255, 255, 200});
    add("menu_group_select", std::move(group));
    add("hud_buy_label", BuyLabel());
    add("menu_ramka1", PageFrame(2, 170));
    add("menu_ramka2", PageFrame(3, 200));
    return out;
}

} // namespace ddsw
