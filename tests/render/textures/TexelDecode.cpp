/*
 * Turns one stored texel of a DDS subresource into four floats, and averages those over a
 * subresource. DecodeTexel checks the position, finds the byte address from the subresource's
 * offset and pitches, then either unpacks the texel itself or hands its 4 x 4 block to BlockTexel.
 * MeanTexel calls DecodeTexel for each position, so both accept the same formats. No state is kept
 * between calls, and the output is written only on success.
 */
#include "tests/render/textures/TexelDecode.h"

#include "platform/gpu/BlockDecode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using plat::gpu::HalfToFloat;

namespace {

// Builds the value low byte first, whatever the host's byte order or the pointer's alignment:
// bytes 34 12 (hex) give 0x1234.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Divides by the largest value the bits can hold, so 31 in 5 bits gives exactly 1. The shift needs
// `bits` below 32.
float Unorm(uint32_t v, uint32_t bits) { return static_cast<float>(v) / static_cast<float>((1u << bits) - 1); }

void Colour565(uint16_t v, float out[3])
{
    out[0] = Unorm(v >> 11, 5);
    out[1] = Unorm((v >> 5) & 63, 6);
    out[2] = Unorm(v & 31, 5);
}

// Texel (x, y) of the 4 x 4 block at `block` through the GPU layer's block
// decoders, as floats.
bool BlockTexel(ETextureFormat format, const uint8_t* block, uint32_t x, uint32_t y, strTexelF* out)
{
    namespace gpu = plat::gpu;
    const gpu::Format blocks = DDSGpuFormat(format);
    const uint32_t texelBytes = gpu::DecodedTexelBytes(blocks);
    if (!texelBytes)
        return false;
    // Room for 16 texels of 8 bytes, the size of an Rgba16F texel, the widest layout the switch
    // below reads.
    uint8_t texels[16 * 8];
    gpu::DecodeBlockImage(blocks, block, 16, 4, 4, texels, 4 * texelBytes);
    // x and y are positions in the whole image. Texel (6, 5) is column 2, row 1 of its block, so
    // index 6, or byte 24 with 4-byte texels.
    const uint8_t* p = texels + ((y % 4) * 4 + x % 4) * texelBytes;
    // -128 / 127 lies just below -1, so the clamp makes -128 and -127 both read as -1.
    auto snorm = [](uint8_t v) { return std::max(-1.0f, static_cast<int8_t>(v) / 127.0f); };
    switch (gpu::DecodedFormat(blocks)) {
    case gpu::Format::Rgba8:
    case gpu::Format::Rgba8Srgb: *out = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f}; return true;
    case gpu::Format::R8: *out = {p[0] / 255.0f, 0, 0, 1}; return true;
    case gpu::Format::Rg8: *out = {p[0] / 255.0f, p[1] / 255.0f, 0, 1}; return true;
    case gpu::Format::R8Snorm: *out = {snorm(p[0]), 0, 0, 1}; return true;
    case gpu::Format::Rg8Snorm: *out = {snorm(p[0]), snorm(p[1]), 0, 1}; return true;
    case gpu::Format::Rgba16F: *out = {HalfToFloat(Get16(p)), HalfToFloat(Get16(p + 2)), HalfToFloat(Get16(p + 4)), 1};
                               return true;
    default: return false;
    }
}

} // namespace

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
        // 16 texels at 4 bits each fill 8 bytes; at 8 bits each they fill 16.
        const uint32_t blockBytes = DDSFormatBits(format) == 4 ? 8 : 16;
        // For block formats rowPitch spans a row of blocks: texel (9, 5) lies in block column 2 of
        // block row 1. The 64-bit products keep large offsets from wrapping.
        return BlockTexel(format, slice + uint64_t{y / 4} * s.rowPitch + uint64_t{x / 4} * blockBytes, x, y, out);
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
        // From the top: one alpha bit, then five bits each of red, green and blue. 0x83E0 is
        // opaque full green.
        const uint16_t v = Get16(p);
        *out = {Unorm((v >> 10) & 31, 5), Unorm((v >> 5) & 31, 5), Unorm(v & 31, 5), static_cast<float>(v >> 15)};
        return true;
    }
    case ETextureFormat::B4G4R4A4_UNORM: {
        // Alpha is the top four bits, then red, green and blue: 0x8F00 gives red 1 and alpha 8/15.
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
    // The cast comes first so that the whole product is computed in double and cannot wrap at 32
    // bits.
    const double n = static_cast<double>(s.width) * s.height * s.depth;
    *out = {static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n),
            static_cast<float>(sum[3] / n)};
    return true;
}
