// The dashboard's dials are laid out for the needles the panel draws: a
// needle picture points up from its centre and the panel turns it clockwise
// by its angle, so a value's mark sits at the needle's angle plus a quarter
// turn back. The points match the tractor's description
// ("scripts\vehicles\tractor.txt").
#include "tools/textures/CabPictures.h"
#include "tools/textures/Drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace ddsw {

namespace {

constexpr Rgba8 CLEAR{0, 0, 0, 0};
constexpr Rgba8 WHITE{255, 255, 255, 255};
constexpr Rgba8 PLATE{46, 48, 50, 255};
constexpr Rgba8 FACE{188, 202, 172, 255};     // the panel's lit LCD faces
constexpr Rgba8 INK{24, 40, 32, 255};         // marks on the faces
constexpr Rgba8 WARN{196, 48, 36, 255};
constexpr Rgba8 LCD{20, 43, 31, 255};         // the LCD colour's own shade
constexpr float PI = 3.14159265f;
constexpr uint32_t PANEL_SIZE = 512;

float Radians(float degrees) { return degrees * PI / 180.0f; }

// A mark on a dial at the screen angle (degrees clockwise from +x).
void DialMark(Image& image, float cx, float cy, float radius, float degrees, float length, float width, Rgba8 colour)
{
    const float c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
    DrawLine(image, cx + c * (radius - length), cy + s * (radius - length), cx + c * radius, cy + s * radius, width,
             colour);
}

// A dial's number, centred on the point at the radius and screen angle.
void DialLabel(Image& image, float cx, float cy, float radius, float degrees, int value)
{
    char text[8];
    std::snprintf(text, sizeof(text), "%d", value);
    const int width = static_cast<int>(std::strlen(text)) * 12 - 2;
    const float x = cx + std::cos(Radians(degrees)) * radius, y = cy + std::sin(Radians(degrees)) * radius;
    StampText(image, text, static_cast<int>(x) - width / 2, static_cast<int>(y) - 7, 2, INK);
}

// The needles' angles at rest, as screen angles of the mark they point at: a
// needle points up (-90 degrees) and is turned by -1.8 rad (revs), -1.87 rad
// (speed), 1.850049 rad (temperature) and 4.4331365 rad (fuel).
constexpr float REVS_REST = -90.0f - 103.132403f;
constexpr float SPEED_REST = -90.0f - 107.143108f;
constexpr float TEMP_REST = -90.0f + 106.0f;
constexpr float FUEL_REST = -90.0f + 254.0f;

Image PanelTractorPicture()
{
    Image image(PANEL_SIZE, PANEL_SIZE);
    for (uint32_t y = 0; y < PANEL_SIZE; ++y) {
        const float shade = 1.0f - 0.25f * static_cast<float>(y) / static_cast<float>(PANEL_SIZE);
        for (uint32_t x = 0; x < PANEL_SIZE; ++x)
            image.At(x, y) = {static_cast<uint8_t>(PLATE.r * shade), static_cast<uint8_t>(PLATE.g * shade),
                              static_cast<uint8_t>(PLATE.b * shade), 255};
    }
    // The lamps' strip, the bars' windows, the clock's and the gear's.
    FillRect(image, 104, 4, 408, 44, FACE);
    FillRect(image, 4, 176, 76, 344, FACE);
    FillRect(image, 436, 176, 508, 344, FACE);
    FillRect(image, 210, 382, 318, 426, FACE);
    FillRect(image, 224, 432, 300, 476, FACE);

    // Revs: one mark per unit of the needle's value (12 degrees; a revs level
    // of 1 is 5.32 units), the last quarter red.
    const float rx = 168.0f, ry = 150.0f, rr = 80.0f;
    FillDisc(image, rx, ry, rr + 8.0f, INK);
    FillDisc(image, rx, ry, rr + 6.0f, FACE);
    for (int v = 0; v <= 20; ++v)
        DialMark(image, rx, ry, rr, REVS_REST + 12.0f * static_cast<float>(v), v % 5 ? 8.0f : 16.0f,
                 v % 5 ? 2.0f : 4.0f, v >= 16 ? WARN : INK);
    for (int v = 0; v <= 20; v += 10)
        DialLabel(image, rx, ry, rr - 30.0f, REVS_REST + 12.0f * static_cast<float>(v), v);
    StampText(image, "RPM", static_cast<int>(rx) - 17, static_cast<int>(ry) + 24, 2, INK);

    // Speed: 3.5 degrees a km/h (m/s x 1.05 units of 12 degrees), a mark
    // every 5 km/h up to 40.
    const float sx = 352.0f, sy = 150.0f, sr = 76.0f;
    FillDisc(image, sx, sy, sr + 8.0f, INK);
    FillDisc(image, sx, sy, sr + 6.0f, FACE);
    for (int k = 0; k <= 40; k += 5)
        DialMark(image, sx, sy, sr, SPEED_REST + 3.5f * static_cast<float>(k), k % 10 ? 8.0f : 16.0f,
                 k % 10 ? 2.0f : 4.0f, INK);
    for (int k = 0; k <= 40; k += 20)
        DialLabel(image, sx, sy, sr - 28.0f, SPEED_REST + 3.5f * static_cast<float>(k), k);
    StampText(image, "KMH", static_cast<int>(sx) - 17, static_cast<int>(sy) + 24, 2, INK);

    // Fuel on the left (46 degrees, empty low) and temperature on the right
    // (46 degrees, cold low, hot in red), one pivot.
    const float gx = 256.0f, gy = 300.0f, gr = 56.0f;
    FillDisc(image, gx, gy, gr + 8.0f, INK);
    FillDisc(image, gx, gy, gr + 6.0f, FACE);
    for (int i = 0; i <= 4; ++i) {
        const float t = static_cast<float>(i) / 4.0f;
        DialMark(image, gx, gy, gr, FUEL_REST + 46.0f * t, 10.0f, 3.0f, i == 0 ? WARN : INK);
        DialMark(image, gx, gy, gr, TEMP_REST - 46.0f * t, 10.0f, 3.0f, i == 4 ? WARN : INK);
    }
    StampText(image, "F", 212, 284, 2, INK);
    StampText(image, "T", 290, 284, 2, INK);
    return image;
}

// A needle pointing up from the picture's centre, a short tail below it and
// a dark hub.
Image NeedlePicture(uint32_t size, float width)
{
    Image image(size, size);
    std::fill(image.texels.begin(), image.texels.end(), CLEAR);
    const float c = static_cast<float>(size) * 0.5f;
    const float tip = static_cast<float>(size) * 0.06f;
    for (float w = width; w >= 1.0f; w -= 1.0f)
        DrawLine(image, c, c + static_cast<float>(size) * 0.1f, c, tip + (width - w) * 6.0f, w,
                 Rgba8{228, 72, 32, 255});
    FillDisc(image, c, c, width * 1.6f, Rgba8{30, 30, 30, 255});
    return image;
}

// The bars: a fill of LCD segments (their lower part shows) and a frame the
// LCD colour tints.
Image BarFillPicture()
{
    Image image(64, 128);
    std::fill(image.texels.begin(), image.texels.end(), CLEAR);
    for (int y = 0; y < 128; y += 8)
        FillRect(image, 8, y + 1, 56, y + 7, LCD);
    return image;
}

Image BarFramePicture()
{
    Image image(64, 128);
    std::fill(image.texels.begin(), image.texels.end(), CLEAR);
    FrameEdges(image, 3, WHITE);
    return image;
}

// What the mirror glasses and the monitor show while no view is drawn into
// them: grey glass with a sheen on the left and right quarters, a dark screen
// between.
Image MirrorsPicture()
{
    Image image(256, 128);
    for (uint32_t y = 0; y < 128; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            const float v = static_cast<float>(y) / 127.0f;
            Rgba8 glass{static_cast<uint8_t>(150 - 50 * v), static_cast<uint8_t>(165 - 50 * v),
                        static_cast<uint8_t>(180 - 50 * v), 255};
            const uint32_t across = x < 64 ? x : 255 - x;
            if ((across + y / 2) % 48 < 6)
                glass = {205, 215, 225, 255};
            image.At(x, y) = x < 64 || x >= 192 ? glass : Rgba8{18, 20, 24, 255};
        }
    FillRect(image, 64, 0, 68, 128, Rgba8{60, 60, 60, 255});
    FillRect(image, 188, 0, 192, 128, Rgba8{60, 60, 60, 255});
    return image;
}

// The monitor's bezel over the back camera's picture: a dark frame with
// rounded inner corners and faint scan lines.
Image MonitorCoverPicture()
{
    Image image(128, 128);
    for (uint32_t y = 0; y < 128; ++y)
        for (uint32_t x = 0; x < 128; ++x) {
            const float u = std::fabs(static_cast<float>(x) + 0.5f - 64.0f) - 52.0f;
            const float v = std::fabs(static_cast<float>(y) + 0.5f - 64.0f) - 52.0f;
            const float corner = std::sqrt(std::max(u, 0.0f) * std::max(u, 0.0f) + std::max(v, 0.0f) * std::max(v, 0.0f));
            if (corner > 6.0f)
                image.At(x, y) = {12, 12, 14, 255};
            else
                image.At(x, y) = y % 4 == 0 ? Rgba8{0, 0, 0, 28} : CLEAR;
        }
    return image;
}

// The reversing guides: two lines narrowing away from the machine, with
// distance bars in red (near), yellow and green (far).
Image MonitorBackcamPicture()
{
    Image image(128, 128);
    std::fill(image.texels.begin(), image.texels.end(), CLEAR);
    const Rgba8 bands[3] = {{60, 200, 70, 255}, {235, 200, 40, 255}, {220, 50, 40, 255}};
    for (int band = 0; band < 3; ++band) {
        const float y0 = 48.0f + 24.0f * static_cast<float>(band), y1 = y0 + 24.0f;
        const float spread0 = 22.0f + 10.0f * static_cast<float>(band), spread1 = spread0 + 10.0f;
        DrawLine(image, 64.0f - spread0, y0, 64.0f - spread1, y1, 3.0f, bands[band]);
        DrawLine(image, 64.0f + spread0, y0, 64.0f + spread1, y1, 3.0f, bands[band]);
        DrawLine(image, 64.0f - spread0, y0, 64.0f - spread0 + 10.0f, y0, 3.0f, bands[band]);
        DrawLine(image, 64.0f + spread0, y0, 64.0f + spread0 - 10.0f, y0, 3.0f, bands[band]);
    }
    return image;
}

} // namespace

std::vector<strHudPicture> CabPictures()
{
    std::vector<strHudPicture> out;
    auto add = [&out](const std::string& name, Image image) { out.push_back({name + ".dds", std::move(image)}); };
    add("panel_tractor", PanelTractorPicture());
    add("hud_arrow_big", NeedlePicture(128, 7.0f));
    add("hud_arrow_medium", NeedlePicture(128, 9.0f));
    add("hud_lcd_wypelnienie", BarFillPicture());
    add("hud_lcd_wypelnienie_tlo", BarFramePicture());
    add("mirrors", MirrorsPicture());
    add("hud_monitor_cover", MonitorCoverPicture());
    add("hud_monitor_backcam", MonitorBackcamPicture());
    return out;
}

} // namespace ddsw
