// Pictures in memory for the texture generator: 8-bit RGBA and float RGBA
// images, their mip chains, and their texels in the formats the files store.
#pragma once

#include "tools/textures/BlockEncode.h"
#include "tools/textures/DdsWriter.h"

#include <cstdint>
#include <vector>

namespace ddsw {

struct Image {
    uint32_t width = 0, height = 0;
    std::vector<Rgba8> texels;   // row by row

    Image() = default;
    Image(uint32_t w, uint32_t h) : width(w), height(h), texels(size_t{w} * h) {}
    Rgba8& At(uint32_t x, uint32_t y) { return texels[size_t{y} * width + x]; }
    const Rgba8& At(uint32_t x, uint32_t y) const { return texels[size_t{y} * width + x]; }
};

struct RgbaF {
    float r = 0, g = 0, b = 0, a = 1;
};

struct ImageF {
    uint32_t width = 0, height = 0;
    std::vector<RgbaF> texels;

    ImageF() = default;
    ImageF(uint32_t w, uint32_t h) : width(w), height(h), texels(size_t{w} * h) {}
    RgbaF& At(uint32_t x, uint32_t y) { return texels[size_t{y} * width + x]; }
    const RgbaF& At(uint32_t x, uint32_t y) const { return texels[size_t{y} * width + x]; }
};

// Levels of a full chain down to 1x1.
uint32_t FullMipCount(uint32_t width, uint32_t height);

// Half the size (never below 1), each texel the mean of the 2x2 it covers.
Image Downsample(const Image& image);
ImageF Downsample(const ImageF& image);
// As Downsample, with each texel's RGB then taken as a normal (0..255 for
// -1..1) and made unit length again.
Image DownsampleNormals(const Image& image);

// The chain of `levels` levels from `top` (top included).
std::vector<Image> MipChain(const Image& top, uint32_t levels, bool normals = false);
std::vector<ImageF> MipChain(const ImageF& top, uint32_t levels);

// One level's texels in a format: BC1, BC3, BC5, BC7, B8G8R8A8, R8G8B8A8,
// B5G6R5 or R8 (the red channel). BC formats pad partial blocks by
// repeating the edge texels.
std::vector<uint8_t> EncodeLevel(Format format, const Image& image);
// Float texels as R16G16B16A16_FLOAT.
std::vector<uint8_t> EncodeLevelHalf(const ImageF& image);
uint16_t FloatToHalf(float value);

} // namespace ddsw
