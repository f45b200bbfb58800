#include "tools/textures/RainPictures.h"

#include "tools/textures/Noise.h"
#include "tools/textures/PictureHelpers.h"

#include <algorithm>
#include <cmath>

namespace ddsw {

using namespace paint;

Image RainStreakPicture(uint32_t width, uint32_t height)
{
    Image image(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const float across = std::fabs(U(x, width) * 2.0f - 1.0f);   // 0 in the middle, 1 at the sides
            const float down = U(y, height);                               // 0 at the top, 1 at the bottom
            const float core = 1.0f - SmoothStep(0.15f, 0.9f, across);
            // A long faint tail above a bright head near the bottom.
            const float tail = SmoothStep(0.0f, 0.85f, down);
            const float head = 1.0f - SmoothStep(0.9f, 1.0f, down);
            const float alpha = core * tail * head * 230.0f;
            image.At(x, y) = ToRgba({235.0f, 240.0f, 250.0f}, alpha);
        }
    return image;
}

Image RainSheetPicture(uint32_t width, uint32_t height, uint32_t seed)
{
    Image image(width, height);
    for (Rgba8& t : image.texels)
        t = {220, 226, 236, 0};
    // A sheet is 32 m wide and 20 m high: thin streaks (3 cm a texel across
    // 1024), none wrapping round, and the whole sheet fading out towards its
    // top and bottom, so that no edge of it shows.
    const int32_t streaks = static_cast<int32_t>(width);
    for (int32_t s = 0; s < streaks; ++s) {
        const float h0 = Hash01(s, 0, 1, seed), h1 = Hash01(s, 1, 1, seed), h2 = Hash01(s, 2, 1, seed);
        const float h3 = Hash01(s, 3, 1, seed);
        const uint32_t column = static_cast<uint32_t>(h0 * static_cast<float>(width)) % width;
        const uint32_t length = height / 8 + static_cast<uint32_t>(h2 * static_cast<float>(height / 3));
        const uint32_t top = static_cast<uint32_t>(h1 * static_cast<float>(height - length));
        const float strength = 28.0f + h3 * 40.0f;
        for (uint32_t i = 0; i < length; ++i) {
            const uint32_t y = top + i;
            const float fade = std::sin(PI * (static_cast<float>(i) + 0.5f) / static_cast<float>(length));
            const float sheet = std::sin(PI * (static_cast<float>(y) + 0.5f) / static_cast<float>(height));
            Rgba8& t = image.At(column, y);
            t.a = static_cast<uint8_t>(std::max<float>(t.a, strength * fade * sheet));
        }
    }
    return image;
}

} // namespace ddsw
