// The lens flares' pictures, shaded pixel by pixel from each pixel's place
// about the picture's centre.
#include "tools/textures/FlarePictures.h"

#include "tools/textures/PictureHelpers.h"

#include <algorithm>
#include <cmath>

namespace ddsw {

namespace {

using namespace paint;

// The pixel's place: -1..1 across and down from the centre, its distance
// from the centre and its angle.
struct strFlareSpot {
    float x, y, r, angle;
};

// Calls shade once per pixel and stores its result unchanged. The picture is square, so r passes 1
// towards the corners (up to about 1.41); each shade has to bring its own alpha to zero by the
// border, or the square would show.
template <class Shade>
Image FlarePicture(uint32_t size, Shade shade)
{
    Image image(size, size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            strFlareSpot p;
            p.x = U(x, size) * 2.0f - 1.0f;
            p.y = U(y, size) * 2.0f - 1.0f;
            p.r = std::sqrt(p.x * p.x + p.y * p.y);
            p.angle = std::atan2(p.y, p.x);
            image.At(x, y) = shade(p);
        }
    return image;
}

} // namespace

Image SunGlowPicture(uint32_t size)
{
    return FlarePicture(size, [](const strFlareSpot& p) {
        const float core = SmoothStep(0.22f, 0.08f, p.r);
        const float halo = std::exp(-p.r * p.r * 7.0f);
        // The whole number 12 gives twelve rays and lets the cosine meet itself where atan2 jumps
        // from PI to -PI. The cube below narrows them: 0.5 becomes 0.125.
        const float rays = 0.5f + 0.5f * std::cos(p.angle * 12.0f);
        const float streaks = rays * rays * rays * std::exp(-p.r * 3.0f) * 0.35f;
        const float light = std::min(1.0f, core + 0.75f * halo + streaks) * SmoothStep(1.0f, 0.85f, p.r);
        return ToRgba(Mix({255, 226, 170}, {255, 252, 240}, core), 255.0f * light);
    });
}

Image FlareRingPicture(uint32_t size)
{
    return FlarePicture(size, [](const strFlareSpot& p) {
        // A bell curve peaking at r = 0.78; 0.063 to either side, where the squared distance is
        // 0.004, it has fallen to about 0.37.
        const float ring = std::exp(-(p.r - 0.78f) * (p.r - 0.78f) / 0.004f);
        const float inner = 0.25f * SmoothStep(0.3f, 0.76f, p.r) * SmoothStep(0.8f, 0.76f, p.r);
        const float light = std::min(1.0f, ring * 0.9f + inner) * SmoothStep(1.0f, 0.92f, p.r);
        return ToRgba(Mix({196, 236, 214}, {214, 206, 255}, 0.5f + 0.5f * std::sin(p.angle)), 255.0f * light);
    });
}

Image FlareDiscPicture(uint32_t size)
{
    return FlarePicture(size, [](const strFlareSpot& p) {
        const float light = SmoothStep(1.0f, 0.0f, p.r) * (0.7f + 0.3f * SmoothStep(0.9f, 0.5f, p.r));
        return ToRgba(Scale({255, 236, 196}, light), 255.0f * light);
    });
}

Image FlareHexagonPicture(uint32_t size)
{
    return FlarePicture(size, [](const strFlareSpot& p) {
        // The distance to the nearest of the six edges, whose inner circle
        // has radius 0.8.
        const float sector = PI / 3.0f;
        // Folds the angle to -30..30 degrees about the middle of the nearest edge. Adding PI keeps
        // fmod's argument from going negative, since its result takes that sign. At 30 degrees,
        // 240 mod 60 - 30 gives -30, a corner, where edge reaches 1 at r = 0.8 / 0.866 = 0.92.
        const float a = std::fmod(p.angle + PI + sector * 0.5f, sector) - sector * 0.5f;
        const float edge = p.r * std::cos(a) / 0.8f;
        const float inside = SmoothStep(1.0f, 0.94f, edge);
        const float rim = 0.35f * SmoothStep(0.75f, 0.97f, edge) * inside;
        return ToRgba({222, 244, 255}, 255.0f * std::min(1.0f, 0.55f * inside + rim));
    });
}

} // namespace ddsw
