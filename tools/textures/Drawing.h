// Drawing into a picture: filled rectangles and discs, thick lines and text
// in the HUD's 5 x 7 glyphs. Pixels outside the picture are skipped.
#pragma once

#include "tools/textures/HudPictures.h"
#include "tools/textures/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ddsw {

inline void FillRect(Image& image, int x0, int y0, int x1, int y1, Rgba8 colour)
{
    for (int y = std::max(y0, 0); y < std::min(y1, static_cast<int>(image.height)); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, static_cast<int>(image.width)); ++x)
            image.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) = colour;
}

inline void FillDisc(Image& image, float cx, float cy, float radius, Rgba8 colour)
{
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            if (dx * dx + dy * dy <= radius * radius)
                image.At(x, y) = colour;
        }
}

// A line of the width from (x0, y0) to (x1, y1).
inline void DrawLine(Image& image, float x0, float y0, float x1, float y1, float width, Rgba8 colour)
{
    const float lx = x1 - x0, ly = y1 - y0;
    const float length2 = std::max(lx * lx + ly * ly, 1e-6f);
    const int left = static_cast<int>(std::floor(std::min(x0, x1) - width));
    const int right = static_cast<int>(std::ceil(std::max(x0, x1) + width));
    const int top = static_cast<int>(std::floor(std::min(y0, y1) - width));
    const int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + width));
    for (int y = std::max(top, 0); y <= std::min(bottom, static_cast<int>(image.height) - 1); ++y)
        for (int x = std::max(left, 0); x <= std::min(right, static_cast<int>(image.width) - 1); ++x) {
            const float px = static_cast<float>(x) + 0.5f - x0, py = static_cast<float>(y) + 0.5f - y0;
            const float t = std::clamp((px * lx + py * ly) / length2, 0.0f, 1.0f);
            const float ex = px - t * lx, ey = py - t * ly;
            if (ex * ex + ey * ey <= width * width * 0.25f)
                image.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) = colour;
        }
}

// A glyph of the 5 x 7 table, `cell` pixels a dot, its top left at (x0, y0).
inline void StampText(Image& image, const char* text, int x0, int y0, int cell, Rgba8 colour)
{
    for (const char* c = text; *c; ++c, x0 += 6 * cell) {
        const uint8_t* rows = GlyphPattern(*c);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (rows[row] & (0x10 >> col))
                    FillRect(image, x0 + col * cell, y0 + row * cell, x0 + (col + 1) * cell, y0 + (row + 1) * cell,
                             colour);
    }
}

// A frame of the thickness along the picture's edges.
inline void FrameEdges(Image& image, int thickness, Rgba8 colour)
{
    const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    FillRect(image, 0, 0, w, thickness, colour);
    FillRect(image, 0, h - thickness, w, h, colour);
    FillRect(image, 0, 0, thickness, h, colour);
    FillRect(image, w - thickness, 0, w, h, colour);
}

} // namespace ddsw
