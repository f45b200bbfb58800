// Block-compression encoders, simple and fast rather than best: endpoints
// at the ends of the block's principal colour axis (BC7 then refits them by
// least squares), each texel given the nearest palette entry.
#pragma once

#include <cstdint>

namespace ddsw {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Each takes the 16 texels of a 4x4 block row by row.
void EncodeBC1Block(const Rgba8 texels[16], uint8_t out[8]);    // opaque, four-colour mode
void EncodeBC3Block(const Rgba8 texels[16], uint8_t out[16]);   // BC4 alpha + BC1 colour
void EncodeBC4Block(const uint8_t values[16], uint8_t out[8]);  // one channel, eight-value mode
void EncodeBC5Block(const Rgba8 texels[16], uint8_t out[16]);   // red, then green
void EncodeBC7Block(const Rgba8 texels[16], uint8_t out[16]);   // mode 6: RGBA, one subset

} // namespace ddsw
