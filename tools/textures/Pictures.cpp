/*
 * Computes the textures texel by texel from coordinates, arguments and fixed constants, so equal
 * arguments give equal pictures. The surface generators take the texel's centre as u and v, blend
 * noise or cell distances into a colour, and store a matching height beside it. NormalMap turns
 * such a height field into surface directions. The landscapes all run through LoadingPicture,
 * which finds the horizon for a column and hands the texel to the sky, field, orchard or mountain
 * painter. Nothing is kept between calls.
 */
#include "tools/textures/Pictures.h"

#include "tools/textures/Noise.h"
#include "tools/textures/PictureHelpers.h"

#include <algorithm>
#include <cmath>

namespace ddsw {

using namespace paint;

namespace {

// Distances to the nearest and second-nearest of one random point per cell
// (cells x cells, wrapping), in cell units, and the nearest point's cell.
struct Cells {
    // f1 is at most f2, and their difference falls to 0 midway between two points. RockPicture and
    // FruitPilePicture find their joints and rims that way.
    float f1, f2;
    // The wrapped cell index, so a stone or leaf cut by the picture's edge hashes to the same tint
    // on both sides.
    int32_t cellX, cellY;
    float dx, dy;   // from the nearest point to the sample
};

// Looks only at the sample's own cell and its eight neighbours, which is where the random points
// close to it lie. `cells` must be above 0.
Cells CellDistances(float u, float v, int32_t cells, uint32_t seed)
{
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const int32_t cx = static_cast<int32_t>(std::floor(x)), cy = static_cast<int32_t>(std::floor(y));
    // The start distance of 10 exceeds anything in a 3 x 3 block (under 3 cells), so both
    // distances are replaced during the search.
    Cells c{10.0f, 10.0f, 0, 0, 0.0f, 0.0f};
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
            // The wrapped index picks the random point, while the position below uses the
            // unwrapped cell. Using the wrapped one there would put a neighbour across the edge a
            // whole picture away.
            const int32_t gx = ((cx + dx) % cells + cells) % cells, gy = ((cy + dy) % cells + cells) % cells;
            // The third hash argument, 1 here and 2 below, gives the point unrelated offsets in x
            // and y.
            const float px = static_cast<float>(cx + dx) + Hash01(gx, gy, 1, seed);
            const float py = static_cast<float>(cy + dy) + Hash01(gx, gy, 2, seed);
            const float d = std::hypot(px - x, py - y);
            if (d < c.f1) {
                // The old nearest becomes the second nearest, so it must be saved before f1 is
                // overwritten.
                c.f2 = c.f1;
                c.f1 = d;
                c.cellX = gx;
                c.cellY = gy;
                c.dx = x - px;
                c.dy = y - py;
            } else if (d < c.f2) {
                c.f2 = d;
            }
        }
    return c;
}

} // namespace

// Takes any coordinate, negative ones too: on a field 256 wide, x = -1 reads column 255. NormalMap
// relies on this at the borders.
float HeightField::Wrapped(int32_t x, int32_t y) const
{
    const int32_t w = static_cast<int32_t>(width), hh = static_cast<int32_t>(height);
    return h[static_cast<size_t>(((y % hh) + hh) % hh) * width + static_cast<size_t>(((x % w) + w) % w)];
}

Image SolidPicture(uint32_t size, Rgba8 colour)
{
    Image image(size, size);
    std::fill(image.texels.begin(), image.texels.end(), colour);
    return image;
}

// The square at the top left is light. `square` must not be 0, and the pattern repeats without a
// seam only if `size` is an even multiple of it.
Image CheckerPicture(uint32_t size, uint32_t square, Rgba8 light, Rgba8 dark)
{
    Image image(size, size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
            image.At(x, y) = ((x / square + y / square) % 2 == 0) ? light : dark;
    return image;
}

Image FieldBrushPicture(uint32_t size, Rgba8 colour, Rgba8 band, uint32_t stripes)
{
    constexpr float OPAQUE_RADIUS = 0.6f;   // of the half size
    Image image(size, size);
    const float half = 0.5f * static_cast<float>(size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f - half) / half;
            const float v = (static_cast<float>(y) + 0.5f - half) / half;
            const float r = std::sqrt(u * u + v * v);
            // Opaque up to 0.6 of the half size, then fading in a straight line to clear at the
            // rim: r = 0.8 gives about half. The corners lie beyond r = 1 and are clamped to 0.
            const float alpha = std::clamp((1.0f - r) / (1.0f - OPAQUE_RADIUS), 0.0f, 1.0f);
            // Splits the height into 2 * stripes strips and bands the odd ones: size 64 with 4
            // stripes gives strips of 8 rows, the first plain. Zero stripes means no bands.
            const bool inBand = stripes > 0 && (y * stripes * 2 / size) % 2 == 1;
            Rgba8 texel = inBand ? band : colour;
            texel.a = static_cast<uint8_t>(std::lround(alpha * 255.0f));
            image.At(x, y) = texel;
        }
    return image;
}

// Grass and sand are both worked out for a texel, then blended by a patch mask. `size` must be at
// least 4, since size / 4 is a noise cell count and must not be 0.
Picture GrassPicture(uint32_t size, Season season, float sandShare, uint32_t seed)
{
    static constexpr Colour GRASS[3][2] = {
        {{72, 138, 40}, {118, 170, 60}},   // spring: fresh and bright
        {{58, 100, 34}, {96, 128, 52}},    // summer
        {{112, 98, 44}, {168, 140, 66}},   // autumn: dry and yellow
    };
    // The season's number is the table index, so the enumerators must run 0 to 2 in the table's
    // order.
    const Colour* grass = GRASS[static_cast<int>(season)];
    const Colour sand{188, 164, 116};
    Picture p{Image(size, size), HeightField(size, size)};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            const float clumps = TileFbm(u, v, 8, 3, seed);
            // One lattice cell per two texels, close to the finest detail the picture can hold.
            const float blades = TileNoise(u, v, static_cast<int32_t>(size / 2), seed + 7);
            const float patches = TileFbm(u, v, 4, 3, seed + 13);
            // A larger share lowers the threshold: 0 gives 0.62, 0.5 gives 0.47 and 1 gives 0.32,
            // so more of the patch noise counts as sand.
            const float edge = 0.47f + (0.5f - sandShare) * 0.3f;   // the patch noise is near 0.5 on average
            const float sandAmount = SmoothStep(edge, edge + 0.06f, patches);
            Colour c = Mix(grass[0], grass[1], clumps * 0.7f + blades * 0.3f);
            c = Scale(c, 0.8f + 0.35f * blades);
            // Hashed per texel without smoothing, so about 4 texels in 1000 become single sharp
            // dots.
            if (season == Season::Spring && Hash01(static_cast<int32_t>(x), static_cast<int32_t>(y), 3, seed) > 0.996f)
                c = {236, 214, 70};   // dandelions
            // Smoothed noise on 16 cells, so the leaves come as small blots rather than dots.
            if (season == Season::Autumn && TileNoise(u, v, 16, seed + 29) > 0.72f)
                c = Mix(c, {120, 76, 38}, 0.6f);   // fallen leaves
            const Colour sandC = Scale(sand, 0.88f + 0.2f * TileNoise(u, v, static_cast<int32_t>(size / 4), seed + 5));
            // Sand is mixed in last and so covers dandelions and fallen leaves too.
            p.colour.At(x, y) = ToRgba(Mix(c, sandC, sandAmount));
            // Sand lies nearly flat at 0.2 while grass varies between 0 and 1, so the relief fades
            // out with the grass.
            p.height.At(x, y) = (1.0f - sandAmount) * (0.4f * clumps + 0.6f * blades) + sandAmount * 0.2f;
        }
    return p;
}

Picture SandPicture(uint32_t size, uint32_t seed)
{
    const Colour light{204, 180, 130}, dark{160, 132, 92};
    Picture p{Image(size, size), HeightField(size, size)};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            const float dunes = TileFbm(u, v, 4, 3, seed);
            const float grain = TileNoise(u, v, static_cast<int32_t>(size / 2), seed + 3);
            Colour c = Mix(dark, light, 0.6f * dunes + 0.4f * grain);
            // Halving the coordinates gives a 2 x 2 block one hash, so a pebble is at least two
            // texels wide. About 1.5 blocks in 100 are pebbles.
            const bool pebble = Hash01(static_cast<int32_t>(x / 2), static_cast<int32_t>(y / 2), 4, seed) > 0.985f;
            if (pebble)
                c = {118, 108, 96};
            p.colour.At(x, y) = ToRgba(c);
            // A pebble can lift the height above 1, which NormalMap accepts as it uses only
            // differences.
            p.height.At(x, y) = 0.7f * dunes + 0.3f * grain + (pebble ? 0.3f : 0.0f);
        }
    return p;
}

Picture RockPicture(uint32_t size, bool cobbles, uint32_t seed)
{
    Picture p{Image(size, size), HeightField(size, size)};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            const float n = TileFbm(u, v, 8, 4, seed);
            Colour c;
            float h;
            if (cobbles) {
                const Cells cells = CellDistances(u, v, 6, seed);
                // The joint lies where the two nearest points are equally far: it is full below a
                // difference of 0.02 and gone from 0.12.
                const float gap = SmoothStep(0.02f, 0.12f, cells.f2 - cells.f1);
                const float tint = Hash01(cells.cellX, cells.cellY, 5, seed);
                c = Mix({70, 64, 56}, Mix({132, 128, 120}, {160, 150, 134}, tint), gap);
                c = Scale(c, 0.85f + 0.3f * n);
                // Domed stones: highest at the cell's point, lower with distance, and 0 in the
                // joints.
                h = gap * (0.6f + 0.4f * (1.0f - cells.f1));
            } else {
                // Folding the noise makes 1 where it crosses 0.5, which happens along thin winding
                // lines. Noise of 0.45 or 0.55 gives 0.9, where a crack begins, and it is fullest
                // within about 0.015 of the middle.
                const float ridge = 1.0f - std::fabs(2.0f * TileFbm(u, v, 4, 4, seed + 9) - 1.0f);
                const float crack = SmoothStep(0.9f, 0.97f, ridge);
                c = Mix({96, 92, 86}, {150, 146, 138}, n);
                c = Mix(c, {48, 44, 40}, crack);
                // A full crack keeps a fifth of the height around it.
                h = n * (1.0f - 0.8f * crack);
            }
            p.colour.At(x, y) = ToRgba(c);
            p.height.At(x, y) = h;
        }
    return p;
}

Picture SoilPloughedPicture(uint32_t size)
{
    Picture p{Image(size, size), HeightField(size, size)};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            const float clods = TileFbm(u, v, 16, 3, 41);
            // Eight whole waves from top to bottom, so the furrows meet when the picture repeats.
            // The noise shifts them by up to 0.15 of a wave, which bends them, and it wraps as
            // well.
            const float furrow = 0.5f + 0.5f * std::sin(2.0f * PI * (8.0f * v + 0.15f * TileNoise(u, v, 4, 43)));
            const Colour c = Mix({62, 44, 30}, {122, 90, 60}, 0.65f * furrow + 0.35f * clods);
            p.colour.At(x, y) = ToRgba(c);
            p.height.At(x, y) = 0.75f * furrow + 0.25f * clods;
        }
    return p;
}

Picture WoodPlanksPicture(uint32_t size, bool weathered)
{
    constexpr int BOARDS = 4;
    const Colour light = weathered ? Colour{150, 142, 128} : Colour{176, 124, 72};
    const Colour dark = weathered ? Colour{98, 92, 84} : Colour{112, 72, 38};
    Picture p{Image(size, size), HeightField(size, size)};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            const float across = v * BOARDS;
            // U stays below 1, so the index runs from 0 to BOARDS - 1.
            const int board = static_cast<int>(across);
            const float inBoard = across - static_cast<float>(board);
            // A seed per board gives each its own grain, which breaks off at the gap instead of
            // running through.
            const float warp = TileNoise(u, v, 4, 51 + static_cast<uint32_t>(board));
            const float grain = 0.5f + 0.5f * std::sin(2.0f * PI * (3.0f * inBoard + 2.5f * warp + 0.5f * u));
            const float knots = TileNoise(u, v, 16, 57);
            // One hash per board, so the whole board shares a tint.
            const float tint = Hash01(board, 0, 6, weathered ? 61 : 59);
            Colour c = Mix(dark, light, 0.55f * grain + 0.25f * tint + 0.2f * knots);
            // Distance to the nearer long side, 0 to 0.5. The dark gap takes 0.04 of a board on
            // both sides of a joint: at size 256 a board is 64 texels and the gap about 5.
            const float edge = std::min(inBoard, 1.0f - inBoard);
            const float gap = SmoothStep(0.0f, 0.04f, edge);
            c = Mix({40, 28, 18}, c, gap);
            if (weathered)
                c = Scale(c, 0.9f + 0.15f * TileNoise(u, v, 32, 63));
            p.colour.At(x, y) = ToRgba(c);
            p.height.At(x, y) = gap * (0.85f + 0.15f * grain);
        }
    return p;
}

namespace {

// A round clump of leaves whose colours run from `dark` to `light`.
Picture LeafClumpPicture(uint32_t size, Colour dark, Colour light)
{
    // The picture's half width is 0.5, so the average outline stays just inside it.
    constexpr float CLUMP_RADIUS = 0.46f;       // of the picture's width
    constexpr float CLUMP_RAGGEDNESS = 0.12f;   // the outline's swing in and out
    Picture p{Image(size, size), HeightField(size, size)};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            const Cells cells = CellDistances(u, v, 10, 71);
            // 1 at the leaf's middle, 0 at 0.62 cells from it and negative beyond, where the
            // picture is clear. It also serves as shading and height.
            const float leaf = 1.0f - cells.f1 / 0.62f;
            const float tint = Hash01(cells.cellX, cells.cellY, 7, 71);
            const Colour c = Scale(Mix(dark, light, tint), 0.7f + 0.3f * std::max(0.0f, leaf));
            // The leaves thin out into a ragged round clump: the picture is
            // drawn on whole leaf cards, whose square outline must not show.
            const float fromMiddle = std::hypot(u - 0.5f, v - 0.5f);
            // The noise term swings the radius by at most 0.06 either way, and depends on position
            // only, so the outline is the same at each call.
            const bool inClump = fromMiddle < CLUMP_RADIUS + CLUMP_RAGGEDNESS * (TileNoise(u, v, 6, 73) - 0.5f);
            // Alpha is all or nothing. Clear texels keep a leaf colour, so filtering across an
            // edge does not pull in black.
            p.colour.At(x, y) = ToRgba(c, leaf > 0.0f && inClump ? 255.0f : 0.0f);
            p.height.At(x, y) = std::max(0.0f, leaf);
        }
    return p;
}

} // namespace

Picture HedgeLeavesPicture(uint32_t size) { return LeafClumpPicture(size, {38, 84, 28}, {96, 142, 48}); }

// The looks differ in their two colours alone; the leaves' places and outline come from fixed
// seeds and stay the same.
Picture CropLeavesPicture(uint32_t size, CropLook look)
{
    switch (look) {
    case CropLook::Green: return LeafClumpPicture(size, {52, 104, 30}, {112, 160, 52});
    case CropLook::Dark: return LeafClumpPicture(size, {30, 70, 24}, {70, 118, 40});
    case CropLook::Ripe: return LeafClumpPicture(size, {176, 136, 60}, {232, 200, 104});
    case CropLook::Withered: return LeafClumpPicture(size, {92, 70, 40}, {140, 112, 70});
    }
    // Reached only for a value outside the four enumerators, which then gets the green look.
    return LeafClumpPicture(size, {52, 104, 30}, {112, 160, 52});
}

Picture DirtPicture(uint32_t size)
{
    Picture p{Image(size, size), HeightField(size, size)};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            const float stains = TileFbm(u, v, 4, 4, 81);
            const float specks = TileNoise(u, v, static_cast<int32_t>(size / 4), 83);
            // Serves as alpha and height together: stain noise below 0.45 leaves the texel clear,
            // above 0.7 it is fully covered, so the dirt can lie over another surface.
            const float amount = SmoothStep(0.45f, 0.7f, stains);
            const Colour c = Mix({74, 56, 38}, {120, 96, 66}, specks);
            p.colour.At(x, y) = ToRgba(c, 255.0f * amount);
            p.height.At(x, y) = amount * (0.7f + 0.3f * specks);
        }
    return p;
}

Picture WaterPicture(uint32_t size, uint32_t frame, uint32_t frames)
{
    // `frames` must not be 0. With 8 frames, frame 2 is a quarter turn, and frame 8 would equal
    // frame 0.
    const float phase = 2.0f * PI * static_cast<float>(frame) / static_cast<float>(frames);
    Picture p{Image(size, size), HeightField(size, size)};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            // The two waves swing by 0.25 each around 0.5, so their sum stays within 0 to 1 as the
            // mix needs. The second runs at twice the phase, so the pattern changes shape instead
            // of merely sliding.
            const float u = U(x, size), v = U(y, size);
            // Whole numbers of waves across, so the picture tiles; whole turns
            // of phase over the frames, so the animation loops.
            const float wave = 0.5f + 0.25f * std::sin(2.0f * PI * (3.0f * u + 2.0f * v) + phase) +
                               0.25f * std::sin(2.0f * PI * (-2.0f * u + 4.0f * v) + 2.0f * phase);
            const Colour c = Mix({28, 70, 84}, {92, 150, 160}, wave);
            p.colour.At(x, y) = ToRgba(c, 200.0f);
            p.height.At(x, y) = wave;
        }
    return p;
}

// Each random cell point becomes a ball. `look.cells` sets how many fit across and must be above
// 0.
Picture FruitPilePicture(uint32_t size, const FruitLook& look, uint32_t seed)
{
    constexpr float RADIUS = 0.5f;   // in cells
    const Colour dark{static_cast<float>(look.dark[0]), static_cast<float>(look.dark[1]),
                      static_cast<float>(look.dark[2])};
    const Colour light{static_cast<float>(look.light[0]), static_cast<float>(look.light[1]),
                       static_cast<float>(look.light[2])};
    // Very nearly of length 1 (0.25 + 0.25 + 0.5), so the dot product below is the brightness
    // itself. y grows downwards, so a negative ly points up.
    const float lx = -0.5f, ly = -0.5f, lz = 0.707f;   // light from the upper left
    Picture p{Image(size, size), HeightField(size, size)};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            const Cells cells = CellDistances(u, v, look.cells, seed);
            const float tint = Hash01(cells.cellX, cells.cellY, 8, seed);
            float height = 0.0f;
            const Colour base = Mix(dark, light, tint);
            // Stays in place where no ball covers the texel, that is beyond RADIUS from the
            // nearest point.
            Colour c = Scale(base, 0.18f);   // the shadow between the fruit
            if (cells.f1 < RADIUS) {
                // Shaded as a ball, with a dark rim where it touches its neighbours.
                const float nx = cells.dx / RADIUS, ny = cells.dy / RADIUS;
                // The height of a unit ball over this spot. The clamp keeps rounding near the rim
                // from giving the root a negative number.
                const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
                const float lit = std::max(0.0f, nx * lx + ny * ly + nz * lz);
                // Balls overlap where points are closer than two radii; the darkening along the
                // line between them keeps them apart to the eye.
                const float rim = SmoothStep(0.0f, 0.06f, cells.f2 - cells.f1);
                c = Scale(base, (0.3f + 0.8f * lit) * (0.4f + 0.6f * rim));
                // The high power keeps the gloss small: lit = 0.9 leaves only about 0.08.
                const float highlight = std::pow(std::max(0.0f, lit), 24.0f);
                c = Mix(c, {255, 250, 240}, 0.6f * highlight);
                height = nz;
            }
            p.colour.At(x, y) = ToRgba(c);
            p.height.At(x, y) = height;
        }
    return p;
}

Image CropStagePicture(uint32_t size, uint32_t stage)
{
    constexpr float ROWS = 8.0f;
    Image image(size, size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float u = U(x, size), v = U(y, size);
            // 0.5 is subtracted so that the row runs along the middle of each eighth of the width;
            // the value reaches 0.5 between rows.
            const float rowPos = std::fabs(std::fmod(u * ROWS, 1.0f) - 0.5f);   // 0 on a row
            // The seed moves with the stage, so the plants differ from stage to stage, while the
            // soil below keeps one fixed seed.
            const float n = TileNoise(u, v, static_cast<int32_t>(size / 4), 91 + stage);
            const Colour soil = Mix({70, 50, 34}, {112, 84, 56}, TileFbm(u, v, 8, 2, 93));
            Colour c = soil;
            switch (stage) {
            case 0:   // sown: a slight ridge of lighter soil along each row
                // The limits are reversed on purpose of the fall: SmoothStep then gives 1 on the
                // row, 0.5 at 0.06 and 0 from 0.12 outwards.
                c = Mix(soil, {134, 104, 72}, SmoothStep(0.12f, 0.0f, rowPos) * 0.6f);
                break;
            case 1:   // shoots along the rows
                // The noise test breaks the row into separate shoots instead of a solid line.
                c = Mix(soil, {96, 152, 56}, SmoothStep(0.1f, 0.04f, rowPos) * (n > 0.4f ? 1.0f : 0.0f));
                break;
            case 2:   // green, closing the gaps
                // Limits in rising order here: pure green up to 0.38 from the row, then soil
                // showing through by at most 0.7 between rows.
                c = Mix(Mix({54, 110, 38}, {92, 146, 54}, n), soil, SmoothStep(0.38f, 0.5f, rowPos) * 0.7f);
                break;
            // Stage 3 and anything above it.
            default:  // ripe
                c = Mix({178, 142, 66}, {226, 196, 110}, n);
                break;
            }
            image.At(x, y) = ToRgba(c);
        }
    return image;
}

Image WindFlowPicture(uint32_t size)
{
    Image image(size, size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            // The angle stays within 0.4 PI, or 72 degrees, either side of zero, so its cosine is
            // positive and the flow keeps its main direction.
            const float u = U(x, size), v = U(y, size);
            // Mostly from the west, turning with the gusts.
            const float angle = (TileFbm(u, v, 4, 2, 101) - 0.5f) * PI * 0.8f;
            const float strength = 0.5f + 0.5f * TileNoise(u, v, 8, 103);
            // Packs the range -1 to 1 into a byte with the middle at 127.5. The vector's length
            // carries the strength, 0.5 to 1: angle 0 at full strength gives red 255 and green
            // 128.
            image.At(x, y) = {Byte(127.5f + 127.5f * strength * std::cos(angle)),
                              Byte(127.5f + 127.5f * strength * std::sin(angle)), 0, 255};
        }
    return image;
}

namespace {

// The sky over a horizon at height `hill` (0 top, 1 bottom).
Colour SkyColour(float u, float v, float hill)
{
    // Noise below 0.55 is open sky, and cover is thickest from 0.75.
    const float clouds = SmoothStep(0.55f, 0.75f, TileFbm(u, v * 0.5f, 4, 3, 123));
    // v / hill runs from 0 at the top to 1 at the horizon, turning deep blue into pale, so hill
    // must be above 0.
    return Mix(Mix({96, 150, 214}, {196, 222, 240}, v / hill), {244, 244, 244}, clouds * 0.8f);
}

// Striped fields in bands that narrow towards the horizon.
Colour FieldColour(float u, float v, float hill)
{
    // 0 at the horizon and 1 at the bottom edge; hill must be below 1.
    const float depth = (v - hill) / (1.0f - hill);
    // Dividing by the depth gives the perspective: a step in u spans about four times as many
    // bands at the horizon (1 / 0.35) as at the bottom (1 / 1.35).
    const float spread = (u - 0.5f) / (0.35f + depth);
    const float band = std::floor(spread * 6.0f);
    const Colour crops[3] = {{92, 140, 50}, {204, 176, 84}, {110, 80, 52}};
    // Hashing the band number alone keeps one crop along the whole strip. The hash is below 1, so
    // the index is 0 to 2, and the remainder guards the table's end.
    Colour c = crops[static_cast<int>(Hash01(static_cast<int32_t>(band), 0, 9, 125) * 3.0f) % 3];
    // The phase depends on depth only, so the stripes run across, and its reciprocal crowds them
    // together towards the horizon.
    const float rows = 0.5f + 0.5f * std::sin(2.0f * PI * 4.0f / (0.15f + depth));
    return Scale(c, (0.8f + 0.2f * depth) * (0.88f + 0.12f * rows));
}

// Rows of round fruit trees on grass, smaller towards the horizon.
Colour OrchardColour(float u, float v, float hill)
{
    const float depth = (v - hill) / (1.0f - hill);
    const Colour grass = Scale({96, 150, 60}, 0.75f + 0.25f * depth);
    // From 12 at the horizon down to 3 at the bottom, which makes near trees larger.
    const float rowsAcross = 3.0f + 9.0f * (1.0f - depth);
    const float cellU = u * rowsAcross * 2.0f;
    const float cellV = depth * rowsAcross;
    // Offsets from the middle of the tree's cell, -0.5 to 0.5; a crown is the disc of radius 0.36
    // around it.
    const float du = cellU - std::floor(cellU) - 0.5f;
    const float dv = cellV - std::floor(cellV) - 0.5f;
    const float r = std::sqrt(du * du + dv * dv);
    if (r > 0.36f)
        return grass;
    // One hash per cell, so a whole crown is tinted or not; about 3 in 10 are.
    const float fruit = Hash01(static_cast<int32_t>(std::floor(cellU)), static_cast<int32_t>(std::floor(cellV)), 4, 131);
    // Brightest in the crown's middle (1.1) and darker at its rim (0.74).
    const Colour leaves = Scale({52, 108, 40}, 1.1f - r);
    return fruit > 0.7f ? Mix(leaves, {200, 40, 30}, 0.6f) : leaves;
}

// Snow-capped peaks above green slopes.
Colour MountainColour(float u, float v, float hill)
{
    // v grows downwards, so subtracting lifts the peaks. The ridge lies between 0 and 0.36 above
    // the horizon.
    const float ridge = hill - 0.28f * (0.5f + 0.5f * std::sin(2.0f * PI * (u * 1.7f + 0.15f))) -
                        0.08f * TileNoise(u, 0.3f, 5, 137);
    if (v < ridge)
        return SkyColour(u, v, hill);
    // Measured down from the ridge: 0 at the crest, growing towards the foot.
    const float height = (v - ridge) / (1.0f - ridge);
    if (v < hill) {
        const Colour rock = Scale({120, 116, 112}, 0.8f + 0.2f * TileNoise(u, v, 9, 139));
        // Snow at the crest fades into rock over the first quarter; at 0.125 it is half of each.
        return height < 0.25f ? Mix({250, 250, 252}, rock, height * 4.0f) : rock;
    }
    return FieldColour(u, v, hill);
}

} // namespace

Image MenuLandscapePicture(uint32_t width, uint32_t height)
{
    return LoadingPicture(width, height, LoadingScene::Fields);
}

Image LoadingPicture(uint32_t width, uint32_t height, LoadingScene scene)
{
    Image image(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const float u = U(x, width), v = U(y, height);
            // Depends on u alone, as the noise is read along one fixed line, so a column has a
            // single horizon. It lies between 0.36 and 0.52.
            const float hill = 0.42f + 0.06f * std::sin(2.0f * PI * u) + 0.04f * TileNoise(u, 0.5f, 6, 121);
            Colour c;
            // The mountain scene sets the horizon 0.1 lower for more room above it, and draws its
            // own sky, so it must be chosen before the plain sky test.
            if (scene == LoadingScene::Mountains)
                c = MountainColour(u, v, hill + 0.1f);
            else if (v < hill)
                c = SkyColour(u, v, hill);
            else
                c = scene == LoadingScene::Orchard ? OrchardColour(u, v, hill) : FieldColour(u, v, hill);
            image.At(x, y) = ToRgba(c);
        }
    return image;
}

Image ProgressBarPicture(uint32_t width, uint32_t height)
{
    Image image(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Brightest just above the middle, like a lit rounded bar.
            const float v = U(y, height);
            // 1 at v = 0.4, falling to about 0.72 at the top and 0.58 at the bottom.
            const float shade = 1.0f - 0.35f * std::fabs(v - 0.4f) * 2.0f;
            image.At(x, y) = ToRgba(Scale({255, 255, 255}, shade));
        }
    return image;
}

// Uses the slope between a texel's two neighbours on each axis. Reading them through Wrapped keeps
// the lighting free of a seam where the texture repeats. A greater `strength` tilts the normals
// more.
Image NormalMap(const HeightField& field, float strength)
{
    Image image(field.width, field.height);
    for (uint32_t y = 0; y < field.height; ++y)
        for (uint32_t x = 0; x < field.width; ++x) {
            const int32_t ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
            const float dx = (field.Wrapped(ix + 1, iy) - field.Wrapped(ix - 1, iy)) * 0.5f * strength;
            const float dy = (field.Wrapped(ix, iy + 1) - field.Wrapped(ix, iy - 1)) * 0.5f * strength;
            // The added 1 is the normal's upward part, so the length cannot be 0.
            const float len = std::sqrt(dx * dx + dy * dy + 1.0f);
            // Points away from the rising side and is packed around 127.5: level ground gives 128,
            // 128, 255. Green follows the picture's downward y.
            image.At(x, y) = {Byte(127.5f * (1.0f - dx / len)), Byte(127.5f * (1.0f - dy / len)),
                              Byte(127.5f * (1.0f + 1.0f / len)), 255};
        }
    return image;
}

// A colour lookup table that maps colours to themselves: 16 tiles side by side, one per blue step,
// with red across and green down in each. Red 2, green 3, blue 5 sits at x = 82, y = 3.
Image PaletteTable()
{
    Image image(256, 16);
    // A step of 17 stretches 0 to 15 exactly over 0 to 255.
    for (uint32_t g = 0; g < 16; ++g)
        for (uint32_t b = 0; b < 16; ++b)
            for (uint32_t r = 0; r < 16; ++r)
                image.At(b * 16 + r, g) = {static_cast<uint8_t>(r * 17), static_cast<uint8_t>(g * 17),
                                           static_cast<uint8_t>(b * 17), 255};
    return image;
}

// Colour depends only on how far the direction points up, so the faces agree along their shared
// edges. Floats are needed because the blue overhead reaches 1.10 * 1.4 = 1.54.
ImageF SkyFace(uint32_t size, int face)
{
    ImageF image(size, size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float s = 2.0f * U(x, size) - 1.0f, t = 2.0f * U(y, size) - 1.0f;
            float d[3];
            // Faces come in the usual cube map order, +X, -X, +Y, -Y, +Z, -Z, and the signs set
            // how s and t lie on each. A number outside 0 to 4 gives -Z.
            switch (face) {
            case 0: d[0] = 1; d[1] = -t; d[2] = -s; break;
            case 1: d[0] = -1; d[1] = -t; d[2] = s; break;
            case 2: d[0] = s; d[1] = 1; d[2] = t; break;
            case 3: d[0] = s; d[1] = -1; d[2] = -t; break;
            case 4: d[0] = s; d[1] = -t; d[2] = 1; break;
            default: d[0] = -s; d[1] = -t; d[2] = -1; break;
            }
            // The height of the direction once scaled to length 1: 1 straight up, -1 straight
            // down.
            const float up = d[1] / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            RgbaF c;
            if (up >= 0.0f) {
                // The root makes the colour change fastest near the horizon: up = 0.25 is already
                // halfway to the zenith.
                const float k = std::sqrt(up);
                c = {0.78f + (0.30f - 0.78f) * k, 0.84f + (0.52f - 0.84f) * k, 0.92f + (1.10f - 0.92f) * k, 1.0f};
                c.r *= 1.0f + 0.4f * k;
                c.g *= 1.0f + 0.4f * k;
                c.b *= 1.0f + 0.4f * k;
            } else {
                const float k = std::sqrt(-up);
                c = {0.55f + (0.20f - 0.55f) * k, 0.58f + (0.22f - 0.58f) * k, 0.52f + (0.12f - 0.52f) * k, 1.0f};
            }
            image.At(x, y) = c;
        }
    return image;
}

// Returns size cubed bytes with x running fastest, then y, then z, so a texel is at (z * size + y)
// * size + x.
std::vector<uint8_t> NoiseVolume(uint32_t size, uint32_t seed)
{
    // Widened first so that the product is not worked out in 32 bits.
    std::vector<uint8_t> out(size_t{size} * size * size);
    size_t i = 0;
    for (uint32_t z = 0; z < size; ++z)
        for (uint32_t y = 0; y < size; ++y)
            for (uint32_t x = 0; x < size; ++x) {
                const float u = U(x, size), v = U(y, size), w = U(z, size);
                // The weights add up to 1, so the sum stays in the byte's range, and both layers
                // wrap on all three axes.
                const float n = 0.65f * TileNoise3(u, v, w, 4, seed) + 0.35f * TileNoise3(u, v, w, 8, seed + 1);
                out[i++] = Byte(255.0f * n);
            }
    return out;
}

} // namespace ddsw
