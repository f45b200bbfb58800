// CPU conversion of the formats GL has no texture form for: A8_UNORM (alpha
// only), the two pair-packed formats R8G8_B8G8 and G8R8_G8B8 and the
// alpha-less B8G8R8X8 become R8G8B8A8 with the values a shader would have
// sampled from the original (alpha-only: 0, 0, 0, a; pairs: their shared red
// and blue with each pixel's own green, alpha 1; B8G8R8X8: its colour,
// alpha 1, sRGB kept).
#include "render/textures/DdsReader.h"

#include <new>

namespace {

// Writes width pixels of four bytes each to dst, in the order R, G, B, A. A format outside the
// cases leaves dst untouched.
void ConvertRow(ETextureFormat format, const uint8_t* src, uint32_t width, uint8_t* dst)
{
    switch (format) {
    case ETextureFormat::A8_UNORM:
        for (uint32_t x = 0; x < width; ++x) {
            dst[4 * x + 0] = 0;
            dst[4 * x + 1] = 0;
            dst[4 * x + 2] = 0;
            dst[4 * x + 3] = src[x];
        }
        break;
    case ETextureFormat::R8G8_B8G8_UNORM:
    case ETextureFormat::G8R8_G8B8_UNORM: {
        const bool rgbg = format == ETextureFormat::R8G8_B8G8_UNORM;
        for (uint32_t x = 0; x < width; ++x) {
            // Both pixels of a pair read the same four bytes: x = 4 and x = 5 both start at byte
            // 8.
            const uint8_t* pair = src + 4 * (x / 2);
            const uint8_t r = rgbg ? pair[0] : pair[1];
            const uint8_t b = rgbg ? pair[2] : pair[3];
            // The pair's bytes are R, G0, B, G1 in the first format and G0, R, G1, B in the
            // second, so an odd x takes the later green.
            const uint8_t g = rgbg ? pair[(x & 1) ? 3 : 1] : pair[(x & 1) ? 2 : 0];
            dst[4 * x + 0] = r;
            dst[4 * x + 1] = g;
            dst[4 * x + 2] = b;
            dst[4 * x + 3] = 255;
        }
        break;
    }
    case ETextureFormat::B8G8R8X8_UNORM:
    case ETextureFormat::B8G8R8X8_UNORM_SRGB:
        for (uint32_t x = 0; x < width; ++x) {
            dst[4 * x + 0] = src[4 * x + 2];
            dst[4 * x + 1] = src[4 * x + 1];
            dst[4 * x + 2] = src[4 * x + 0];
            dst[4 * x + 3] = 255;
        }
        break;
    default:
        break;
    }
}

ETextureFormat ConvertedFormat(ETextureFormat format)
{
    // The bytes are copied without any gamma change, so the sRGB mark must travel with them.
    return format == ETextureFormat::B8G8R8X8_UNORM_SRGB ? ETextureFormat::R8G8B8A8_UNORM_SRGB
                                                          : ETextureFormat::R8G8B8A8_UNORM;
}

} // namespace

// On conversion the subresources are rewritten to count from the start of the converted buffer
// instead of the file, so a layout can go through here only once.
GResult DDSConvertPixels(const strDdsFile& file, strDdsTexture* texture)
{
    texture->converted.clear();
    texture->uploadFormat = texture->format;
    if (TextureUploadKind(texture->format) != ETextureUpload::ToRGBA8)
        return G_OK;

    uint64_t total = 0;
    // Two levels of 4x4 and 2x2 need 64 + 16 = 80 bytes.
    for (const strDdsSubresource& s : texture->subresources)
        total += uint64_t{s.width} * 4 * s.height * s.depth;
    try {
        // Comes before any subresource changes, so running out of memory leaves the layout still
        // describing the file.
        texture->converted.resize(static_cast<size_t>(total));
    } catch (const std::bad_alloc&) {
        DDSRefuse(file, "out of memory for the converted pixels");
        return G_OUTOFMEMORY;
    }

    uint64_t at = 0;
    for (strDdsSubresource& s : texture->subresources) {
        const uint32_t rowPitch = s.width * 4;
        const uint64_t slicePitch = uint64_t{rowPitch} * s.height;
        for (uint32_t z = 0; z < s.depth; ++z)
            for (uint32_t y = 0; y < s.height; ++y) {
                const uint8_t* src = file.bytes.data() + s.offset + z * s.slicePitch + uint64_t{y} * s.rowPitch;
                uint8_t* dst = texture->converted.data() + at + z * slicePitch + uint64_t{y} * rowPitch;
                ConvertRow(texture->format, src, s.width, dst);
            }
        // Only now may the pitches and offset change: the loops above read the file through the
        // old ones.
        s.rowPitch = rowPitch;
        s.slicePitch = slicePitch;
        s.offset = at;
        s.size = slicePitch * s.depth;
        at += s.size;
    }
    texture->uploadFormat = ConvertedFormat(texture->format);
    return G_OK;
}
