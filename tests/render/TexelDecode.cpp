/*
 * Reads single texels of a DDS texture on the CPU and gives them as four floats. DecodeTexel
 * checks the position, finds the subresource, slice and row, then either reads a pixel directly or
 * picks a 4x4 block and hands it with the texel's number to the BC1, BC4 or BC7 helper. MeanTexel
 * runs DecodeTexel over a whole subresource. Failure is reported by returning false, with the
 * output left unwritten.
 */
#include "tests/render/TexelDecode.h"

#include <cmath>
#include <cstring>

namespace {

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Divides by the largest value the bits can hold, so full scale is exactly 1: 31 in 5 bits gives
// 31/31. `bits` must stay below 32 for the shift to be defined.
float Unorm(uint32_t v, uint32_t bits) { return static_cast<float>(v) / static_cast<float>((1u << bits) - 1); }

void Colour565(uint16_t v, float out[3])
{
    out[0] = Unorm(v >> 11, 5);
    out[1] = Unorm((v >> 5) & 63, 6);
    out[2] = Unorm(v & 31, 5);
}

// Texel t (0-15, row by row) of a BC1 colour block; `fourColour` forces the
// four-colour reading that BC2 and BC3 colour blocks always use.
strTexelF BC1Texel(const uint8_t* block, int t, bool fourColour)
{
    const uint16_t c0 = Get16(block), c1 = Get16(block + 2);
    float p[4][4];
    Colour565(c0, p[0]);
    Colour565(c1, p[1]);
    p[0][3] = p[1][3] = 1;
    // The order of the two packed endpoints selects the palette, so they are compared as raw
    // 16-bit values; equal endpoints take the three-colour branch.
    if (fourColour || c0 > c1) {
        for (int c = 0; c < 3; ++c) {
            p[2][c] = (2 * p[0][c] + p[1][c]) / 3;
            p[3][c] = (p[0][c] + 2 * p[1][c]) / 3;
        }
        p[2][3] = p[3][3] = 1;
    } else {
        // Here index 2 is the midpoint and index 3 is transparent black.
        for (int c = 0; c < 3; ++c) {
            p[2][c] = (p[0][c] + p[1][c]) / 2;
            p[3][c] = 0;
        }
        p[2][3] = 1;
        p[3][3] = 0;
    }
    // The top byte is widened before its shift, since a byte of 128 or more moved up 24 bits would
    // not fit a signed int.
    const uint32_t indices = static_cast<uint32_t>(block[4] | block[5] << 8 | block[6] << 16) |
                             static_cast<uint32_t>(block[7]) << 24;
    const int i = static_cast<int>((indices >> (2 * t)) & 3);
    return {p[i][0], p[i][1], p[i][2], p[i][3]};
}

// Two endpoint bytes are followed by 48 bits of 3-bit indices, lowest bits first. It serves both
// BC3 alpha and each BC5 channel.
float BC4Value(const uint8_t* block, int t)
{
    const float a0 = block[0] / 255.0f, a1 = block[1] / 255.0f;
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    const int i = static_cast<int>((bits >> (3 * t)) & 7);
    if (i == 0)
        return a0;
    if (i == 1)
        return a1;
    // With the first endpoint larger, indices 2 to 7 are six steps between the two: index 2 gives
    // (6 * a0 + a1) / 7. Otherwise only 2 to 5 are blended, and 6 and 7 mean 0 and 1.
    if (block[0] > block[1])
        return ((8 - i) * a0 + (i - 1) * a1) / 7;
    if (i == 6)
        return 0;
    if (i == 7)
        return 1;
    return ((6 - i) * a0 + (i - 1) * a1) / 5;
}

// A little-endian bit reader over one 16-byte block.
uint32_t Bits(const uint8_t* block, int* pos, int count)
{
    // Bits come lowest first and `pos` moves past them, so callers must read fields in their
    // stored order.
    uint32_t v = 0;
    for (int i = 0; i < count; ++i, ++*pos)
        v |= static_cast<uint32_t>(block[*pos / 8] >> (*pos % 8) & 1) << i;
    return v;
}

// Decodes mode 6 blocks only; for another mode it returns false and leaves `out` alone.
bool BC7Texel(const uint8_t* block, int t, strTexelF* out)
{
    static constexpr int WEIGHTS[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};
    int pos = 0;
    if (Bits(block, &pos, 7) != (1u << 6))
        return false;   // not mode 6
    uint32_t e[2][4];
    // Both endpoints of one channel are stored together before the next channel starts.
    for (int c = 0; c < 4; ++c) {
        e[0][c] = Bits(block, &pos, 7);
        e[1][c] = Bits(block, &pos, 7);
    }
    const uint32_t p0 = Bits(block, &pos, 1), p1 = Bits(block, &pos, 1);
    int index = 0;
    // The first index has 3 bits, the others 4, so the loop reads through all earlier ones to
    // reach texel t. The indices start at bit 65 and fill the block: 65 + 3 + 15 * 4 = 128.
    for (int i = 0; i <= t; ++i)
        index = static_cast<int>(Bits(block, &pos, i == 0 ? 3 : 4));
    float v[4];
    for (int c = 0; c < 4; ++c) {
        // The shared low bit widens each 7-bit endpoint to 8 bits: 127 with a low bit of 1 becomes
        // 255.
        const int lo = static_cast<int>(e[0][c] << 1 | p0), hi = static_cast<int>(e[1][c] << 1 | p1);
        // Weights are out of 64 and the 32 rounds the shift: lo 0, hi 255 and index 8 give (34 *
        // 255 + 32) >> 6 = 135.
        v[c] = static_cast<float>(((64 - WEIGHTS[index]) * lo + WEIGHTS[index] * hi + 32) >> 6) / 255.0f;
    }
    *out = {v[0], v[1], v[2], v[3]};
    return true;
}

} // namespace

// Normal values regain their hidden 1024: 0x3C00 has exponent 15 and mantissa 0, so 1024 * 2^-10 =
// 1. Exponent 0 has no hidden bit.
float HalfToFloat(uint16_t h)
{
    const int sign = h >> 15, exponent = (h >> 10) & 31, mantissa = h & 1023;
    float v;
    if (exponent == 0)
        v = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31)
        v = mantissa ? NAN : INFINITY;
    else
        v = std::ldexp(static_cast<float>(mantissa + 1024), exponent - 25);
    return sign ? -v : v;
}

bool DecodeTexel(const strDdsFile& file, const strDdsTexture& texture, size_t index, uint32_t x, uint32_t y,
                 uint32_t z, strTexelF* out)
{
    if (index >= texture.subresources.size())
        return false;
    const strDdsSubresource& s = texture.subresources[index];
    if (x >= s.width || y >= s.height || z >= s.depth)
        return false;
    const uint8_t* slice = DDSPixels(file, texture) + s.offset + z * s.slicePitch;
    const ETextureFormat format = texture.uploadFormat;
    if (IsBlockCompressed(format)) {
        const uint32_t blockBytes = DDSFormatBits(format) == 4 ? 8 : 16;
        // For block formats the row pitch spans a row of blocks, not of texels. Texel (5, 6) lies
        // in block column 1, row 1, as number 2 * 4 + 1 = 9.
        const uint8_t* block = slice + uint64_t{y / 4} * s.rowPitch + uint64_t{x / 4} * blockBytes;
        const int t = static_cast<int>((y % 4) * 4 + x % 4);
        switch (format) {
        case ETextureFormat::BC1_UNORM:
            *out = BC1Texel(block, t, false);
            return true;
        // The alpha half comes first and the colour half 8 bytes later; the alpha of 1 that
        // BC1Texel sets is then replaced.
        case ETextureFormat::BC3_UNORM:
            *out = BC1Texel(block + 8, t, true);
            out->a = BC4Value(block, t);
            return true;
        case ETextureFormat::BC5_UNORM:
            *out = {BC4Value(block, t), BC4Value(block + 8, t), 0, 1};
            return true;
        case ETextureFormat::BC7_UNORM:
            return BC7Texel(block, t, out);
        default:
            return false;
        }
    }
    const uint8_t* p = slice + uint64_t{y} * s.rowPitch + uint64_t{x} * (DDSFormatBits(format) / 8);
    switch (format) {
    case ETextureFormat::R8G8B8A8_UNORM:
        *out = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
        return true;
    case ETextureFormat::B8G8R8A8_UNORM:
        *out = {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f};
        return true;
    case ETextureFormat::B5G6R5_UNORM: {
        float c[3];
        Colour565(Get16(p), c);
        *out = {c[0], c[1], c[2], 1};
        return true;
    }
    case ETextureFormat::B5G5R5A1_UNORM: {
        const uint16_t v = Get16(p);
        *out = {Unorm((v >> 10) & 31, 5), Unorm((v >> 5) & 31, 5), Unorm(v & 31, 5), static_cast<float>(v >> 15)};
        return true;
    }
    case ETextureFormat::B4G4R4A4_UNORM: {
        const uint16_t v = Get16(p);
        *out = {Unorm((v >> 8) & 15, 4), Unorm((v >> 4) & 15, 4), Unorm(v & 15, 4), Unorm(v >> 12, 4)};
        return true;
    }
    case ETextureFormat::R8_UNORM:
        *out = {p[0] / 255.0f, 0, 0, 1};
        return true;
    case ETextureFormat::R8G8_UNORM:
        *out = {p[0] / 255.0f, p[1] / 255.0f, 0, 1};
        return true;
    case ETextureFormat::R16_UNORM:
        *out = {Unorm(Get16(p), 16), 0, 0, 1};
        return true;
    case ETextureFormat::R16G16B16A16_FLOAT:
        *out = {HalfToFloat(Get16(p)), HalfToFloat(Get16(p + 2)), HalfToFloat(Get16(p + 4)), HalfToFloat(Get16(p + 6))};
        return true;
    default:
        return false;
    }
}

// Gives up at the first texel that cannot be decoded, so a mean never covers just part of a
// subresource.
bool MeanTexel(const strDdsFile& file, const strDdsTexture& texture, size_t index, strTexelF* out)
{
    if (index >= texture.subresources.size())
        return false;
    const strDdsSubresource& s = texture.subresources[index];
    double sum[4] = {0, 0, 0, 0};
    for (uint32_t z = 0; z < s.depth; ++z)
        for (uint32_t y = 0; y < s.height; ++y)
            for (uint32_t x = 0; x < s.width; ++x) {
                strTexelF t;
                if (!DecodeTexel(file, texture, index, x, y, z, &t))
                    return false;
                sum[0] += t.r;
                sum[1] += t.g;
                sum[2] += t.b;
                sum[3] += t.a;
            }
    // Converting the width first makes the whole product a double, so a large volume cannot
    // overflow 32 bits.
    const double n = static_cast<double>(s.width) * s.height * s.depth;
    *out = {static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n),
            static_cast<float>(sum[3] / n)};
    return true;
}
