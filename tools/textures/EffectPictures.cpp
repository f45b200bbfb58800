/*
 * Computes particle sprites and one height field from formulas, with no source images. Pictures
 * that depend just on a pixel's place go through ShadedPicture, which hands a Spot to a lambda;
 * pictures made of separate shapes start from a see-through tint and go over the pixels again for
 * each shape, or fold the shapes into one pixel's cover. Placement and variation come from Hash01,
 * keyed by shape index, a draw number and the seed, so no generator state runs between calls.
 * Shapes are measured in -1..1 units about the centre, while noise is sampled at U coordinates.
 */
#include "tools/textures/EffectPictures.h"

#include "tools/textures/Noise.h"
#include "tools/textures/PictureHelpers.h"

#include <algorithm>
#include <cmath>

namespace ddsw {

using namespace paint;

namespace {

float Fsize(uint32_t size) { return static_cast<float>(size); }

// Offset of pixel (x, y) from the picture's centre, -1..1 across.
void Centred(uint32_t x, uint32_t y, uint32_t size, float* du, float* dv)
{
    *du = U(x, size) * 2.0f - 1.0f;
    *dv = U(y, size) * 2.0f - 1.0f;
}

// A pixel's place: its column and row, and its offset from the picture's
// centre (-1..1 across) with the distance from the centre.
struct Spot {
    // Column and row are kept beside the offset because noise lookups need U(x, size), not the
    // centred value.
    uint32_t x, y;
    // r passes 1 in the corners, up to about 1.41, so a shader must fade out by r = 1 to leave a
    // round sprite with clear corners.
    float du, dv, r;
};

// A square picture shaded pixel by pixel from each pixel's place.
template <class Shade>
Image ShadedPicture(uint32_t size, Shade shade)
{
    Image image(size, size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            Spot p{x, y, 0.0f, 0.0f, 0.0f};
            Centred(x, y, size, &p.du, &p.dv);
            p.r = std::sqrt(p.du * p.du + p.dv * p.dv);
            image.At(x, y) = shade(p);
        }
    return image;
}

// A bright sprite: the brightness goes into the colour and the alpha alike.
Rgba8 Bright(Colour c, float light)
{
    // Callers add up several terms and may pass more than 1: the centre of a glow gives 0.8 + 0.4
    // = 1.2, which unclamped would ask for an alpha of 306.
    light = std::clamp(light, 0.0f, 1.0f);
    return ToRgba(Scale(c, light), 255.0f * light);
}

// A random point of the disc of radius r about the centre, in -1..1.
void DiscPoint(uint32_t n, uint32_t seed, float r, float* px, float* py)
{
    // Draw numbers 1 and 2 belong to this function. Callers use 3 and up for the same n and seed;
    // reusing a number would tie that property to the shape's position.
    const float angle = Hash01(static_cast<int32_t>(n), 1, 0, seed) * 2.0f * PI;
    // The square root spreads the points evenly over the area. A hash of 0.25 gives half the
    // radius, and that inner disc holds just a quarter of the area; without the root the points
    // would crowd the centre.
    const float reach = std::sqrt(Hash01(static_cast<int32_t>(n), 2, 0, seed)) * r;
    *px = std::cos(angle) * reach;
    *py = std::sin(angle) * reach;
}

// Distance of p from the segment a-b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    const float ex = bx - ax, ey = by - ay;
    // t is the place along the segment nearest to p, clamped so that points beyond an end measure
    // to that end. The 1e-6 floor avoids dividing by zero when a and b coincide.
    const float t = std::clamp(((px - ax) * ex + (py - ay) * ey) / std::max(ex * ex + ey * ey, 1e-6f), 0.0f, 1.0f);
    const float dx = px - (ax + ex * t), dy = py - (ay + ey * t);
    return std::sqrt(dx * dx + dy * dy);
}

// The flame's colour for a heat of 0 (cold, black) to 1 (white-yellow core).
Colour FlameColour(float heat)
{
    // Three ramps that share their end colours, so there is no step at 0.35 or 0.7. A heat of
    // 0.525 lies halfway up the second ramp and gives about {222, 95, 18}. Heat must already be
    // within 0..1.
    if (heat < 0.35f)
        return Mix({0, 0, 0}, {190, 40, 6}, heat / 0.35f);
    if (heat < 0.7f)
        return Mix({190, 40, 6}, {255, 150, 30}, (heat - 0.35f) / 0.35f);
    return Mix({255, 150, 30}, {255, 244, 200}, (heat - 0.7f) / 0.3f);
}

} // namespace

Image SmokePuffPicture(uint32_t size, uint32_t seed)
{
    return ShadedPicture(size, [&](const Spot& p) {
        // One noise value drives rim, density and colour together, so the bulges are also the
        // thicker and lighter parts.
        const float billows = TileFbm(U(p.x, size), U(p.y, size), 4, 4, seed);
        const float edge = 0.72f + 0.25f * billows;   // the ragged rim
        // The edges are given high first, so the result falls as r grows: from 1 at the centre to
        // 0 at the rim.
        const float density = SmoothStep(edge, 0.0f, p.r) * (0.6f + 0.4f * billows);
        const Colour c = Mix({196, 196, 198}, {246, 246, 246}, billows);
        // The factor 1.7 with the cap makes a solid core that thins out late. The last factor
        // brings alpha to 0 at r = 1, so the sprite's square outline can't show.
        return ToRgba(c, 255.0f * std::min(1.0f, density * 1.7f) * SmoothStep(1.0f, 0.9f, p.r));
    });
}

Image DustPicture(uint32_t size, uint32_t seed)
{
    return ShadedPicture(size, [&](const Spot& p) {
        const float cloud = TileFbm(U(p.x, size), U(p.y, size), 3, 3, seed);
        // Grain cells are about three pixels wide; size must be at least 3 or the cell count
        // becomes 0. The shifted seed keeps the grains independent of the cloud.
        const float grains = TileNoise(U(p.x, size), U(p.y, size), static_cast<int32_t>(size / 3), seed + 7);
        // The bracket can reach 0.6 + 0.5 + 0.4 = 1.5, hence the cap before it is scaled to alpha.
        const float density =
            std::min(1.0f, SmoothStep(0.7f + 0.25f * cloud, 0.0f, p.r) * (0.6f + 0.5f * cloud + 0.4f * grains));
        const Colour c = Mix({214, 206, 192}, {240, 236, 228}, grains);
        return ToRgba(c, 255.0f * density * SmoothStep(1.0f, 0.9f, p.r));
    });
}

Image StrandsPicture(uint32_t size, uint32_t count, float length, uint32_t seed)
{
    Image image(size, size);
    // Uncovered pixels keep a strand-like colour under zero alpha, so that texture filtering and
    // smaller levels don't pull dark fringes into the strands.
    for (Rgba8& t : image.texels)
        t = {230, 230, 214, 0};
    // In -1..1 units a pixel is 2 / size wide. Cover is full up to half this width and gone at
    // twice it: for size 64 that is 0.034, against a pixel of 0.031.
    const float width = 1.1f / Fsize(size);   // about one pixel each side
    for (uint32_t n = 0; n < count; ++n) {
        float cx, cy;
        DiscPoint(n, seed, 0.62f, &cx, &cy);
        // Half a turn is enough, as a strand looks the same from either end.
        const float angle = Hash01(static_cast<int32_t>(n), 3, 0, seed) * PI;
        // Half the strand in -1..1 units, which makes the whole strand a share of the picture's
        // width: a length of 0.3 gives halves of 0.15 to 0.3, so strands of 15 to 30 percent of
        // the width.
        const float half = length * (0.5f + 0.5f * Hash01(static_cast<int32_t>(n), 4, 0, seed));
        const float ax = cx - std::cos(angle) * half, ay = cy - std::sin(angle) * half;
        const float bx = cx + std::cos(angle) * half, by = cy + std::sin(angle) * half;
        const float shade = 0.75f + 0.25f * Hash01(static_cast<int32_t>(n), 5, 0, seed);
        // The whole picture is scanned for each strand, so the cost is count * size * size: 40
        // strands at 256 pixels take about 2.6 million distance tests.
        for (uint32_t y = 0; y < size; ++y)
            for (uint32_t x = 0; x < size; ++x) {
                float du, dv;
                Centred(x, y, size, &du, &dv);
                const float d = SegmentDistance(du, dv, ax, ay, bx, by);
                // The second factor fades by the distance to the square border, because a centre
                // up to 0.62 out plus a long half can run off the picture.
                const float cover = SmoothStep(width * 2.0f, width * 0.5f, d) * SmoothStep(0.98f, 0.88f, std::max(std::fabs(du), std::fabs(dv)));
                if (cover <= 0.0f)
                    continue;
                Rgba8& t = image.At(x, y);
                // Where strands cross, the stronger cover wins; otherwise the soft edge of a later
                // strand would cut a notch into an earlier one.
                if (cover * 255.0f > t.a)
                    t = ToRgba(Colour{250.0f * shade, 248.0f * shade, 226.0f * shade}, 255.0f * cover);
            }
    }
    return image;
}

Image KernelsPicture(uint32_t size, uint32_t seed)
{
    constexpr uint32_t KERNELS = 14;
    Image image(size, size);
    for (Rgba8& t : image.texels)
        t = {230, 220, 190, 0};
    for (uint32_t n = 0; n < KERNELS; ++n) {
        float cx, cy;
        // Centres within 0.6 plus a half length of 0.14 reach 0.74 at most, so no border fade is
        // needed below.
        DiscPoint(n, seed, 0.6f, &cx, &cy);
        const float angle = Hash01(static_cast<int32_t>(n), 6, 0, seed) * PI;
        const float ca = std::cos(angle), sa = std::sin(angle);
        const float a = 0.14f, b = 0.08f;   // half length and half width
        for (uint32_t y = 0; y < size; ++y)
            for (uint32_t x = 0; x < size; ++x) {
                float du, dv;
                Centred(x, y, size, &du, &dv);
                // The offset is turned into the kernel's own axes and divided by its half sizes,
                // so e is 0 at the centre and 1 on the oval's rim. A point 0.07 along the axis
                // gives along = 0.5 and e = 0.25.
                const float along = ((du - cx) * ca + (dv - cy) * sa) / a;
                const float across = (-(du - cx) * sa + (dv - cy) * ca) / b;
                const float e = along * along + across * across;
                if (e >= 1.0f)
                    continue;
                // Lit from the top-left, a groove along the middle.
                const float light = 0.65f + 0.35f * (-along * 0.5f - across * 0.5f) * 0.5f + 0.25f * (1.0f - e);
                const float groove = std::fabs(across) < 0.15f ? 0.85f : 1.0f;
                // A later kernel replaces what lies under it, soft rim included, so kernels with a
                // higher n appear on top.
                image.At(x, y) = ToRgba(Scale(Colour{250, 240, 212}, std::min(1.0f, light) * groove),
                                        255.0f * SmoothStep(1.0f, 0.8f, e));
            }
    }
    return image;
}

Image LumpPicture(uint32_t size, uint32_t seed)
{
    return ShadedPicture(size, [&](const Spot& p) {
        const float angle = std::atan2(p.dv, p.du);
        // The wave counts 3 and 5 must stay whole, or the outline would break where atan2 jumps
        // from PI to -PI. The radius stays within 0.57..0.87, so it is a valid divisor and keeps
        // clear of the border.
        const float outline = 0.72f + 0.1f * std::sin(3.0f * angle + Hash01(1, 1, 1, seed) * 6.0f) +
                              0.05f * std::sin(5.0f * angle);
        const float inside = p.r / outline;
        // Shaded as a ball lit from the top-left, with speckles.
        const float nz = std::sqrt(std::max(0.0f, 1.0f - inside * inside));
        // nz is the height of a unit ball at this point, and negative du and dv brighten the
        // top-left. The floor of 0.25 keeps the far side from going black; the centre gets 0.45 +
        // 0.55 * 0.7 = 0.835.
        const float light = std::clamp(0.45f + 0.55f * (nz * 0.7f - p.du * 0.25f - p.dv * 0.35f), 0.25f, 1.0f);
        const float speckle = 0.85f + 0.15f * TileNoise(U(p.x, size), U(p.y, size), static_cast<int32_t>(size / 4), seed);
        return ToRgba(Scale(Colour{246, 232, 206}, light * speckle), 255.0f * SmoothStep(1.0f, 0.9f, inside));
    });
}

Image ClumpPicture(uint32_t size, uint32_t seed)
{
    return ShadedPicture(size, [&](const Spot& p) {
        const float lumps = TileFbm(U(p.x, size), U(p.y, size), 5, 3, seed);
        // Both edges shift by the same noise term, so the rim wanders between 0.35..0.55 and
        // 0.7..0.9 while its soft band stays 0.2 wide.
        const float cover = SmoothStep(0.55f + 0.35f * lumps, 0.35f + 0.35f * lumps, p.r);
        const float folds = TileNoise(U(p.x, size), U(p.y, size), static_cast<int32_t>(size / 5), seed + 3);
        const Colour c = Mix({150, 138, 120}, {236, 226, 206}, 0.4f * lumps + 0.6f * folds);
        return ToRgba(c, 255.0f * cover * SmoothStep(1.0f, 0.9f, p.r));
    });
}

Image LeavesPicture(uint32_t size, uint32_t seed)
{
    constexpr uint32_t LEAVES = 6;
    Image image(size, size);
    for (Rgba8& t : image.texels)
        t = {200, 230, 180, 0};
    for (uint32_t n = 0; n < LEAVES; ++n) {
        float cx, cy;
        DiscPoint(n, seed, 0.5f, &cx, &cy);
        const float angle = Hash01(static_cast<int32_t>(n), 7, 0, seed) * 2.0f * PI;
        const float ca = std::cos(angle), sa = std::sin(angle);
        const float shade = 0.7f + 0.3f * Hash01(static_cast<int32_t>(n), 8, 0, seed);
        for (uint32_t y = 0; y < size; ++y)
            for (uint32_t x = 0; x < size; ++x) {
                float du, dv;
                Centred(x, y, size, &du, &dv);
                const float along = ((du - cx) * ca + (dv - cy) * sa) / 0.3f;   // -1..1 tip to stalk
                const float across = (-(du - cx) * sa + (dv - cy) * ca) / 0.13f;
                // An ellipse with a taper that moves the widest part towards negative along: the
                // half width is about 1.0 at along = -0.5 but 0.74 at 0.5.
                const float halfWidth = std::sqrt(std::max(0.0f, 1.0f - along * along)) * (1.0f - 0.3f * along);
                // Leaves have a hard edge: a pixel is either replaced or left as it was. The test
                // also drops everything beyond the two ends, where halfWidth is 0.
                if (std::fabs(across) >= halfWidth || halfWidth <= 0.0f)
                    continue;
                const float vein = std::fabs(across) < 0.12f ? 1.15f : 1.0f;
                image.At(x, y) = ToRgba(Scale(Colour{210, 236, 190}, std::min(1.0f, shade * vein)));
            }
    }
    return image;
}

Image DropletsPicture(uint32_t size)
{
    struct strDrop {
        float x, y, r;
    };
    // Centres and radii in -1..1 units. The drops neither overlap nor reach the border, so their
    // order doesn't matter; a drop added over another would replace its pixels.
    static constexpr strDrop DROPS[] = {{0.0f, 0.05f, 0.34f}, {-0.5f, -0.4f, 0.16f}, {0.5f, -0.45f, 0.13f},
                                        {0.55f, 0.45f, 0.11f}, {-0.45f, 0.55f, 0.1f}};
    Image image(size, size);
    for (Rgba8& t : image.texels)
        t = {220, 232, 240, 0};
    for (const strDrop& d : DROPS)
        for (uint32_t y = 0; y < size; ++y)
            for (uint32_t x = 0; x < size; ++x) {
                float du, dv;
                Centred(x, y, size, &du, &dv);
                const float ex = (du - d.x) / d.r, ey = (dv - d.y) / d.r;
                const float e = ex * ex + ey * ey;
                if (e >= 1.0f)
                    continue;
                // Clear in the middle, denser at the rim, a glint at the top-left.
                const float rim = 0.45f + 0.55f * e;
                // ex and ey are in units of the drop's radius, so the glint grows with the drop.
                // It fades out about 0.45 radii from its own centre.
                const float glint = SmoothStep(0.2f, 0.0f, (ex + 0.35f) * (ex + 0.35f) + (ey + 0.35f) * (ey + 0.35f));
                const Colour c = Mix({200, 216, 228}, {255, 255, 255}, glint);
                image.At(x, y) = ToRgba(c, 255.0f * std::min(1.0f, rim + glint) * SmoothStep(1.0f, 0.85f, e));
            }
    return image;
}

Image RipplePicture(uint32_t size)
{
    return ShadedPicture(size, [&](const Spot& p) {
        // A bell curve across the radius: full at 0.82 and down to about a third 0.063 to either
        // side. The divisor sets the ring's thickness.
        const float outer = std::exp(-(p.r - 0.82f) * (p.r - 0.82f) / 0.004f);
        const float inner = 0.45f * std::exp(-(p.r - 0.55f) * (p.r - 0.55f) / 0.003f);
        const float cover = std::min(1.0f, outer + inner) * SmoothStep(1.0f, 0.95f, p.r);
        return ToRgba(Colour{236, 244, 250}, 255.0f * cover);
    });
}

Image FlameSheetPicture(uint32_t size)
{
    constexpr uint32_t ACROSS = 8, FRAMES = ACROSS * ACROSS;
    // size should be a multiple of 8. With 100 the frames are 12 pixels and fill 96, leaving a
    // strip on the right and bottom undrawn.
    const uint32_t frameSize = size / ACROSS;
    Image image(size, size);
    for (uint32_t frame = 0; frame < FRAMES; ++frame) {
        // The phase stops at 63/64, so going back to frame 0 is a step as large as the others and
        // no frame shows twice.
        const float phase = static_cast<float>(frame) / static_cast<float>(FRAMES);   // 0..1, loops
        const uint32_t left = (frame % ACROSS) * frameSize, top = (frame / ACROSS) * frameSize;
        for (uint32_t y = 0; y < frameSize; ++y)
            for (uint32_t x = 0; x < frameSize; ++x) {
                const float u = U(x, frameSize) * 2.0f - 1.0f;   // -1..1 across
                const float up = 1.0f - U(y, frameSize);         // 0 at the bottom, 1 at the top
                // The flame sways and its tongues rise: noise scrolled upwards
                // by the phase, wrapping as the loop does.
                const float sway = 0.18f * std::sin(2.0f * PI * (phase * 2.0f + up * 0.8f)) * up;
                // The scroll covers exactly one noise period in a loop. Adding 1 keeps fmod's
                // argument positive: up = 0.2 at phase 0.75 gives 0.1 - 0.75 + 1 = 0.35.
                const float rising = TileFbm(U(x, frameSize) * 0.5f + 0.25f, std::fmod(up * 0.5f - phase + 1.0f, 1.0f),
                                             4, 3, 301);
                // The flame narrows to its tip; the added 0.04 keeps the width above 0, since the
                // next step divides by it.
                const float width = 0.8f * std::pow(std::max(0.0f, 1.0f - up), 0.7f) * (0.75f + 0.5f * rising) +
                                    0.04f;
                const float across = std::fabs(u - sway) / width;
                const float base = SmoothStep(0.0f, 0.12f, up);   // rounded bottom
                float heat = (1.0f - across) * base * (1.15f - up * 0.55f) * (0.7f + 0.6f * rising);
                // Heat is negative outside the flame and can pass 1 in the core, while FlameColour
                // expects 0..1.
                heat = std::clamp(heat, 0.0f, 1.0f);
                const Colour c = FlameColour(heat);
                const float light = SmoothStep(0.0f, 0.45f, heat);
                image.At(left + x, top + y) = ToRgba(Scale(c, light), 255.0f * light);
            }
    }
    return image;
}

Image GlowPicture(uint32_t size, float r, float g, float b)
{
    return ShadedPicture(size, [&](const Spot& p) {
        // A wide falloff plus a narrow one. Their sum passes 1 near the centre, where Bright cuts
        // it to a small, fully lit core.
        const float light = (std::exp(-p.r * p.r * 9.0f) * 0.8f + std::exp(-p.r * p.r * 40.0f) * 0.4f) * SmoothStep(1.0f, 0.8f, p.r);
        return Bright({r, g, b}, light);
    });
}

Image SparkPicture(uint32_t size)
{
    return ShadedPicture(size, [&](const Spot& p) {
        // The point is at full strength up to 0.1 and gone at 0.35, where the halo still gives
        // about 0.17.
        const float light = (SmoothStep(0.35f, 0.1f, p.r) + 0.35f * std::exp(-p.r * p.r * 6.0f)) * SmoothStep(1.0f, 0.85f, p.r);
        return Bright({255, 250, 235}, light);
    });
}

Image MarkerRingPicture(uint32_t size)
{
    return ShadedPicture(size, [&](const Spot& p) {
        const float ring = std::exp(-(p.r - 0.75f) * (p.r - 0.75f) / 0.006f);
        const float dot = SmoothStep(0.14f, 0.06f, p.r);
        return Bright({255, 255, 255}, (ring + dot) * SmoothStep(1.0f, 0.92f, p.r));
    });
}

Image HeatHazePicture(uint32_t size)
{
    return ShadedPicture(size, [&](const Spot& p) {
        const float shimmer = TileFbm(U(p.x, size), U(p.y, size), 4, 2, 311);
        // The factor 70 caps alpha at little more than a quarter, even at the centre.
        return ToRgba(Colour{250, 244, 236}, 70.0f * SmoothStep(0.95f, 0.2f, p.r) * shimmer);
    });
}

HeightField HeatSwirlHeights(uint32_t size, uint32_t seed)
{
    HeightField field(size, size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            // The bend of u is one whole sine wave over v, so the top and bottom edges still meet
            // when the field is tiled.
            const float swirl = TileFbm(u + 0.1f * std::sin(2.0f * PI * v), v, 4, 3, seed);
            field.At(x, y) = swirl;
        }
    return field;
}

Image BloodDropPicture(uint32_t size, uint32_t seed)
{
    constexpr uint32_t SPATTERS = 5;
    Image image(size, size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            float du, dv;
            Centred(x, y, size, &du, &dv);
            const float r = std::sqrt(du * du + dv * dv);
            const float angle = std::atan2(dv, du);
            const float outline = 0.42f + 0.06f * std::sin(4.0f * angle + Hash01(2, 2, 2, seed) * 6.0f);
            float cover = SmoothStep(outline, outline - 0.06f, r);
            // Spatters are found again for each pixel; the hash depends on n and seed alone, so
            // they land in the same places.
            for (uint32_t n = 0; n < SPATTERS; ++n) {
                float sx, sy;
                DiscPoint(n, seed, 0.8f, &sx, &sy);
                const float sr = 0.04f + 0.06f * Hash01(static_cast<int32_t>(n), 9, 0, seed);
                const float d = std::sqrt((du - sx) * (du - sx) + (dv - sy) * (dv - sy));
                // Taking the maximum joins spatters and drop without adding up their soft edges.
                // The smallest radius, 0.04, still leaves a solid core of 0.01.
                cover = std::max(cover, SmoothStep(sr, sr - 0.03f, d));
            }
            cover *= SmoothStep(1.0f, 0.92f, r);
            // Darker towards the middle, a wet highlight near the top-left.
            const float glint = SmoothStep(0.12f, 0.0f, (du + 0.15f) * (du + 0.15f) + (dv + 0.15f) * (dv + 0.15f));
            const Colour c = Mix(Mix({150, 14, 12}, {96, 6, 8}, SmoothStep(0.4f, 0.0f, r)), {220, 120, 120}, 0.5f * glint);
            image.At(x, y) = ToRgba(c, 255.0f * cover);
        }
    return image;
}

} // namespace ddsw
