// Block-compressed texels decoded on the CPU: what the GPU layer uploads in
// place of BC1-BC7 blocks on a software rasteriser, and what tools and tests
// read compressed textures with. Plain C++, no GL.
//
// Each block is 4x4 texels; a block decoder writes its 16 texels as four rows
// of four, `pitch` bytes from one row to the next.
#pragma once

#include "platform/gpu/GpuTypes.h"

#include <cstddef>
#include <cstdint>

namespace plat::gpu {

// What a block-compressed format decodes to: BC1, BC2, BC3 and BC7 to Rgba8
// (their sRGB forms to Rgba8Srgb), BC4 to R8, BC5 to Rg8, the signed BC4 and
// BC5 to R8Snorm and Rg8Snorm, BC6H (half-float colour) to Rgba16F. Unknown
// for every other format.
Format DecodedFormat(Format format);

// Bytes of one decoded texel of a block-compressed format (0 for others).
uint32_t DecodedTexelBytes(Format format);

// One block of each format. BC1 reads its colours with 1-bit alpha (the
// three-colour blocks give transparent black for index 3); BC2 and BC3 always
// read four colours. The signed formats write int8 (-127..127) values, BC6H
// half floats (alpha 1.0); reserved BC6H and BC7 modes decode to zeros.
void DecodeBc1Block(const uint8_t* block, uint8_t* rgba, size_t pitch);
void DecodeBc2Block(const uint8_t* block, uint8_t* rgba, size_t pitch);
void DecodeBc3Block(const uint8_t* block, uint8_t* rgba, size_t pitch);
void DecodeBc4Block(const uint8_t* block, uint8_t* r, size_t pitch);
void DecodeBc4SnormBlock(const uint8_t* block, int8_t* r, size_t pitch);
void DecodeBc5Block(const uint8_t* block, uint8_t* rg, size_t pitch);
void DecodeBc5SnormBlock(const uint8_t* block, int8_t* rg, size_t pitch);
void DecodeBc6hBlock(const uint8_t* block, bool isSigned, uint16_t* rgbaHalf, size_t pitch);
void DecodeBc7Block(const uint8_t* block, uint8_t* rgba, size_t pitch);

// BC7 blocks decode through the processor's byte shuffles (SSSE3) where it
// has them, else through portable code; the same texels either way. Off
// leaves the portable code (for tests that compare the two).
void SetBc7Shuffles(bool on);

// The value of a half float (BC6H texels are written as their bits).
float HalfToFloat(uint16_t half);

// A width x height image of `format`: rows of blocks `rowPitch` bytes apart
// in, texels of DecodedFormat(format) out, rows `outPitch` bytes apart
// (blocks past the right and bottom edges are cut). False when the format is
// not block-compressed.
bool DecodeBlockImage(Format format, const uint8_t* blocks, size_t rowPitch, uint32_t width, uint32_t height,
                      uint8_t* out, size_t outPitch);

} // namespace plat::gpu
