// The procedural pictures of the sample textures: farm ground, wood, leaves,
// dirt, water, crops, and the engine's utility pictures. Every picture tiles.
#pragma once

#include "tools/textures/Image.h"

#include <cstdint>
#include <vector>

namespace ddsw {

// Heights in [0, 1], row by row, the size of the picture they belong to.
struct HeightField {
    uint32_t width = 0, height = 0;
    std::vector<float> h;

    HeightField() = default;
    HeightField(uint32_t w, uint32_t hgt) : width(w), height(hgt), h(size_t{w} * hgt) {}
    float& At(uint32_t x, uint32_t y) { return h[size_t{y} * width + x]; }
    // Wraps round the edges.
    float Wrapped(int32_t x, int32_t y) const;
};

struct Picture {
    Image colour;
    HeightField height;
};

enum class Season { Spring, Summer, Autumn };

Image SolidPicture(uint32_t size, Rgba8 colour);
// Squares of `square` pixels, light in the top-left corner.
Image CheckerPicture(uint32_t size, uint32_t square, Rgba8 light, Rgba8 dark);
// A round stamp of field ground for painting a field's covering: its colour
// with `stripes` darker bands across it (0: none), opaque in the middle and
// fading out towards the rim.
Image FieldBrushPicture(uint32_t size, Rgba8 colour, Rgba8 band, uint32_t stripes);

// Grass with patches of sand; sandShare 0 is all grass, 1 all sand.
Picture GrassPicture(uint32_t size, Season season, float sandShare, uint32_t seed);
Picture SandPicture(uint32_t size, uint32_t seed);
// Cracked rock, or (cobbles) rounded stones with dark gaps.
Picture RockPicture(uint32_t size, bool cobbles, uint32_t seed);
// Furrows along the rows.
Picture SoilPloughedPicture(uint32_t size);
// Four horizontal boards with grain and dark gaps; weathered boards are grey.
Picture WoodPlanksPicture(uint32_t size, bool weathered);
// Leaves with alpha 255, holes between them and the corners outside the
// round clump of leaves with alpha 0.
Picture HedgeLeavesPicture(uint32_t size);
// The same clump in a crop's colours: green while growing (dark green for
// soybeans, potatoes and beets), straw when ripe, brown when withered.
enum class CropLook { Green, Dark, Ripe, Withered };
Picture CropLeavesPicture(uint32_t size, CropLook look);
// Brown stains; alpha is how much dirt covers the surface.
Picture DirtPicture(uint32_t size);
// Frame `frame` of a looping ripple animation of `frames` frames.
Picture WaterPicture(uint32_t size, uint32_t frame, uint32_t frames);
// A heap of round fruit filling the picture: `cells` fruits across, each
// between the two colours, shaded as a ball, with dark gaps between them.
struct FruitLook {
    uint8_t dark[3], light[3];
    int32_t cells;
};
Picture FruitPilePicture(uint32_t size, const FruitLook& look, uint32_t seed);

// A wheat field: 0 sown soil, 1 shoots, 2 green, 3 ripe.
Image CropStagePicture(uint32_t size, uint32_t stage);
// Wind directions over a field: red and green are x and y in 0..255 for -1..1.
Image WindFlowPicture(uint32_t size);

// The menu's picture: a sky over a hill and striped fields.
Image MenuLandscapePicture(uint32_t width, uint32_t height);
// The loading pictures of the three worlds: fields, an orchard, mountains.
enum class LoadingScene { Fields, Orchard, Mountains };
Image LoadingPicture(uint32_t width, uint32_t height, LoadingScene scene);
// The loading screen's progress bar: white, shaded top to bottom.
Image ProgressBarPicture(uint32_t width, uint32_t height);

// A tangent-space normal map of a height field: x along the row, y down the
// rows, z out of the surface, each stored as 0..255 for -1..1.
Image NormalMap(const HeightField& height, float strength);

// The identity colour-grading table: 16 slices of 16x16 side by side,
// 256x16; texel (b * 16 + r, g) holds (r, g, b) x 17.
Image PaletteTable();

// Face `face` (+X, -X, +Y, -Y, +Z, -Z) of the ambient sky cube: a blue sky
// above the horizon, brighter than 1 towards the zenith, dark ground below.
ImageF SkyFace(uint32_t size, int face);

// A cube of tileable noise, one byte per texel, slice by slice.
std::vector<uint8_t> NoiseVolume(uint32_t size, uint32_t seed);

} // namespace ddsw
