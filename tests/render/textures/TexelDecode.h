// Reads texel values out of a described DDS texture on the CPU, for tests:
// every block-compressed format (through the GPU layer's decoders, checked
// against the GL driver's own decoding in the platform tests), 8-bit
// RGBA/BGRA, 16-bit 5:6:5, 5:5:5:1 and 4:4:4:4, R8, R8G8, R16 and half-float
// RGBA.
#pragma once

#include "render/textures/DdsReader.h"

#include <cstdint>

struct strTexelF {
    float r = 0, g = 0, b = 0, a = 0;
};

// Texel (x, y, z) of subresource `index` as the GPU would sample it (unorm
// channels in 0..1, missing channels 0 and alpha 1). False for a format it
// cannot decode, or a position outside the subresource.
bool DecodeTexel(const strDdsFile& file, const strDdsTexture& texture, size_t index, uint32_t x, uint32_t y,
                 uint32_t z, strTexelF* out);

// Mean of every texel of a subresource; false as for DecodeTexel.
bool MeanTexel(const strDdsFile& file, const strDdsTexture& texture, size_t index, strTexelF* out);
