/*
 * Shrinks pictures into mip chains and turns single levels into the bytes a texture format stores.
 * A chain grows by halving its last level, 8-bit pictures being averaged plainly or as normals and
 * float pictures staying in float; a level is then encoded by a call of its own. Downsampling and
 * block encoding clamp reads beyond the right or bottom edge to the last texel, which presumes a
 * picture of at least 1x1.
 */
#include "tools/textures/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ddsw {

namespace {

// Rounds to nearest, halves away from zero (127.5 gives 128), and clamps before the cast so that
// out-of-range values don't wrap.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

} // namespace

// Halves the larger side, rounding down as Downsample does, so the count agrees with the sizes it
// makes: 5 goes 5, 2, 1 and gives 3.
uint32_t FullMipCount(uint32_t width, uint32_t height)
{
    uint32_t largest = std::max(width, height), levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

Image Downsample(const Image& in)
{
    // An odd side rounds down, so width 5 gives 2 texels read from columns 0 to 3. The clamp below
    // matters once a side is 1: that row or column is then counted twice and the divisor stays 4.
    Image out(std::max(1u, in.width / 2), std::max(1u, in.height / 2));
    for (uint32_t y = 0; y < out.height; ++y)
        for (uint32_t x = 0; x < out.width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (uint32_t dy = 0; dy < 2; ++dy)
                for (uint32_t dx = 0; dx < 2; ++dx) {
                    const Rgba8& t = in.At(std::min(in.width - 1, 2 * x + dx), std::min(in.height - 1, 2 * y + dy));
                    sum[0] += t.r;
                    sum[1] += t.g;
                    sum[2] += t.b;
                    sum[3] += t.a;
                }
            out.At(x, y) = {ToByte(sum[0] / 4), ToByte(sum[1] / 4), ToByte(sum[2] / 4), ToByte(sum[3] / 4)};
        }
    return out;
}

ImageF Downsample(const ImageF& in)
{
    ImageF out(std::max(1u, in.width / 2), std::max(1u, in.height / 2));
    for (uint32_t y = 0; y < out.height; ++y)
        for (uint32_t x = 0; x < out.width; ++x) {
            // Alpha needs the explicit zero, because RgbaF starts it at 1 and that would be added
            // to the mean.
            RgbaF s{0, 0, 0, 0};
            for (uint32_t dy = 0; dy < 2; ++dy)
                for (uint32_t dx = 0; dx < 2; ++dx) {
                    const RgbaF& t = in.At(std::min(in.width - 1, 2 * x + dx), std::min(in.height - 1, 2 * y + dy));
                    s.r += t.r / 4;
                    s.g += t.g / 4;
                    s.b += t.b / 4;
                    s.a += t.a / 4;
                }
            out.At(x, y) = s;
        }
    return out;
}

// Averaging normals that lean apart shortens them: (0.6, 0, 0.8) and (-0.6, 0, 0.8) give (0, 0,
// 0.8), which is stretched back to about (0, 0, 1). Alpha keeps its plain mean, so other data can
// travel there.
Image DownsampleNormals(const Image& in)
{
    Image out = Downsample(in);
    for (Rgba8& t : out.texels) {
        float n[3] = {t.r / 127.5f - 1.0f, t.g / 127.5f - 1.0f, t.b / 127.5f - 1.0f};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len < 1e-4f) {
            n[0] = n[1] = 0;
            n[2] = 1;
        } else {
            for (float& c : n)
                c /= len;
        }
        t.r = ToByte((n[0] + 1) * 127.5f);
        t.g = ToByte((n[1] + 1) * 127.5f);
        t.b = ToByte((n[2] + 1) * 127.5f);
    }
    return out;
}

std::vector<Image> MipChain(const Image& top, uint32_t levels, bool normals)
{
    // The top is copied in first, so levels 0 and 1 both give just the top. Asking for more than
    // FullMipCount repeats the 1x1 level.
    std::vector<Image> chain{top};
    while (chain.size() < levels)
        chain.push_back(normals ? DownsampleNormals(chain.back()) : Downsample(chain.back()));
    return chain;
}

std::vector<ImageF> MipChain(const ImageF& top, uint32_t levels)
{
    std::vector<ImageF> chain{top};
    while (chain.size() < levels)
        chain.push_back(Downsample(chain.back()));
    return chain;
}

std::vector<uint8_t> EncodeLevel(Format format, const Image& image)
{
    std::vector<uint8_t> out;
    out.reserve(LevelBytes(format, image.width, image.height));
    switch (format) {
    case FMT_BC1_UNORM:
    case FMT_BC3_UNORM:
    case FMT_BC5_UNORM:
    case FMT_BC7_UNORM: {
        const size_t blockBytes = format == FMT_BC1_UNORM ? 8 : 16;
        // Block counts round up, so 10 texels take 3 blocks.
        for (uint32_t by = 0; by < std::max(1u, (image.height + 3) / 4); ++by)
            for (uint32_t bx = 0; bx < std::max(1u, (image.width + 3) / 4); ++bx) {
                Rgba8 block[16];
                for (uint32_t i = 0; i < 16; ++i)
                    block[i] = image.At(std::min(image.width - 1, bx * 4 + i % 4),
                                        std::min(image.height - 1, by * 4 + i / 4));
                uint8_t encoded[16];
                if (format == FMT_BC1_UNORM)
                    EncodeBC1Block(block, encoded);
                else if (format == FMT_BC3_UNORM)
                    EncodeBC3Block(block, encoded);
                else if (format == FMT_BC5_UNORM)
                    EncodeBC5Block(block, encoded);
                else
                    EncodeBC7Block(block, encoded);
                out.insert(out.end(), encoded, encoded + blockBytes);
            }
        break;
    }
    case FMT_B8G8R8A8_UNORM:
        for (const Rgba8& t : image.texels)
            out.insert(out.end(), {t.b, t.g, t.r, t.a});
        break;
    case FMT_R8G8B8A8_UNORM:
        for (const Rgba8& t : image.texels)
            out.insert(out.end(), {t.r, t.g, t.b, t.a});
        break;
    case FMT_B5G6R5_UNORM:
        for (const Rgba8& t : image.texels) {
            // Adding 127 before dividing by 255 rounds to nearest: 128 * 31 + 127 = 4095 gives 16,
            // and 255 gives the full 31. Red lands in the top five bits.
            const int r = (t.r * 31 + 127) / 255, g = (t.g * 63 + 127) / 255, b = (t.b * 31 + 127) / 255;
            Put16(out, static_cast<uint16_t>(r << 11 | g << 5 | b));
        }
        break;
    case FMT_R8_UNORM:
        for (const Rgba8& t : image.texels)
            out.push_back(t.r);
        break;
    default:
        break;
    }
    return out;
}

uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000;
    // Moves the exponent from the float bias of 127 to the half bias of 15; 1.0 has 127 stored,
    // becomes 15 and ends as 0x3C00.
    const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127 + 15;
    uint32_t mantissa = bits & 0x7FFFFF;
    if (exponent >= 31)
        return static_cast<uint16_t>(sign | 0x7C00);   // too large: infinity
    if (exponent <= 0) {
        if (exponent < -10)
            return static_cast<uint16_t>(sign);        // too small: zero
        // Below the normal range a half has no implied leading one, so it is made explicit and
        // shifted into place with rounding. For 2^-24 the exponent is -9, the shift 23 and the
        // result 1, the smallest half above zero.
        mantissa |= 0x800000;
        const uint32_t shift = static_cast<uint32_t>(14 - exponent);
        return static_cast<uint16_t>(sign | ((mantissa + (1u << (shift - 1))) >> shift));
    }
    const uint32_t half = sign | static_cast<uint32_t>(exponent) << 10 | mantissa >> 13;
    // A carry out of the mantissa runs into the exponent, which is the right next value: 65520
    // rounds from 0x7BFF to 0x7C00, infinity.
    return static_cast<uint16_t>(half + ((mantissa >> 12) & 1));   // round half up
}

std::vector<uint8_t> EncodeLevelHalf(const ImageF& image)
{
    std::vector<uint8_t> out;
    out.reserve(image.texels.size() * 8);
    for (const RgbaF& t : image.texels)
        for (float c : {t.r, t.g, t.b, t.a})
            Put16(out, FloatToHalf(c));
    return out;
}

} // namespace ddsw
