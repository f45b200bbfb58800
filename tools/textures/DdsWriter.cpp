/*
 * Sizes, builds and saves DDS files. MakeDesc decides whether a format can be described by the
 * legacy pixel format or needs the DX10 extension, and BuildFile writes the header to match. The
 * pixels are appended as given, so they must already be in file order; PixelDataBytes gives the
 * length a description calls for. WriteFile then stores the finished bytes.
 */
#include "tools/textures/DdsWriter.h"

#include <algorithm>
#include <cstdio>

namespace ddsw {

namespace {

constexpr uint32_t HEADER_CAPS = 0x1, HEADER_HEIGHT = 0x2, HEADER_WIDTH = 0x4, HEADER_PITCH = 0x8;
constexpr uint32_t HEADER_PIXELFORMAT = 0x1000, HEADER_MIPMAPCOUNT = 0x20000, HEADER_LINEARSIZE = 0x80000;
constexpr uint32_t HEADER_DEPTH = 0x800000;
constexpr uint32_t CAPS_COMPLEX = 0x8, CAPS_TEXTURE = 0x1000, CAPS_MIPMAP = 0x400000;
constexpr uint32_t CAPS2_CUBEMAP_ALLFACES = 0xFE00, CAPS2_VOLUME = 0x200000;
constexpr uint32_t PF_ALPHAPIXELS = 0x1, PF_ALPHA = 0x2, PF_FOURCC = 0x4, PF_RGB = 0x40, PF_LUMINANCE = 0x20000;
constexpr uint32_t MISC_TEXTURECUBE = 0x4;

// Decides both the size rounding and the meaning of the header's pitch field, so a new block
// format must be added here.
bool IsBlock(Format f)
{
    return f == FMT_BC1_UNORM || f == FMT_BC3_UNORM || f == FMT_BC5_UNORM || f == FMT_BC7_UNORM;
}

// Formats not listed count as 8 bits; a wider one needs its own case or RowBytes comes out too
// small.
uint32_t BitsPerPixel(Format f)
{
    switch (f) {
    case FMT_R16G16B16A16_FLOAT: return 64;
    case FMT_R8G8B8A8_UNORM:
    case FMT_B8G8R8A8_UNORM:
    case FMT_R8G8_B8G8_UNORM:
    case FMT_G8R8_G8B8_UNORM: return 32;
    case FMT_B5G6R5_UNORM: return 16;
    case FMT_R8_UNORM:
    case FMT_A8_UNORM: return 8;
    case FMT_BC1_UNORM: return 4;
    default: return 8;   // BC3, BC5, BC7
    }
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

// Returns false and leaves `out` untouched for a format without a legacy form, such as BC7.
// MakeDesc turns that into the DX10 flag.
bool LegacyPixelFormat(Format format, PixelFormat* out)
{
    PixelFormat pf;
    switch (format) {
    case FMT_BC1_UNORM: pf = {PF_FOURCC, FourCC('D', 'X', 'T', '1'), 0, 0, 0, 0, 0}; break;
    case FMT_BC3_UNORM: pf = {PF_FOURCC, FourCC('D', 'X', 'T', '5'), 0, 0, 0, 0, 0}; break;
    case FMT_BC5_UNORM: pf = {PF_FOURCC, FourCC('A', 'T', 'I', '2'), 0, 0, 0, 0, 0}; break;
    case FMT_R8G8_B8G8_UNORM: pf = {PF_FOURCC, FourCC('R', 'G', 'B', 'G'), 0, 0, 0, 0, 0}; break;
    case FMT_G8R8_G8B8_UNORM: pf = {PF_FOURCC, FourCC('G', 'R', 'G', 'B'), 0, 0, 0, 0, 0}; break;
    case FMT_R16G16B16A16_FLOAT: pf = {PF_FOURCC, 113, 0, 0, 0, 0, 0}; break;
    case FMT_B8G8R8A8_UNORM:
        pf = {PF_RGB | PF_ALPHAPIXELS, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
        break;
    case FMT_R8G8B8A8_UNORM:
        // Masks apply to a little-endian word, so red at 0xFF is the first byte of the texel; in
        // the B8G8R8A8 case above, blue is.
        pf = {PF_RGB | PF_ALPHAPIXELS, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000};
        break;
    case FMT_B5G6R5_UNORM: pf = {PF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0}; break;
    case FMT_R8_UNORM: pf = {PF_LUMINANCE, 0, 8, 0xFF, 0, 0, 0}; break;
    case FMT_A8_UNORM: pf = {PF_ALPHA, 0, 8, 0, 0, 0, 0xFF}; break;
    default: return false;
    }
    *out = pf;
    return true;
}

uint32_t RowBytes(Format format, uint32_t width)
{
    // Partial blocks count as whole: a width of 5 takes 2 blocks, 16 bytes in BC1 and 32 in the
    // others.
    if (IsBlock(format))
        return std::max(1u, (width + 3) / 4) * (format == FMT_BC1_UNORM ? 8 : 16);
    // Two texels share four bytes, so an odd width rounds up: 5 texels take 12 bytes.
    if (format == FMT_R8G8_B8G8_UNORM || format == FMT_G8R8_G8B8_UNORM)
        return (width + 1) / 2 * 4;
    return (width * BitsPerPixel(format) + 7) / 8;
}

uint64_t LevelBytes(Format format, uint32_t width, uint32_t height)
{
    // Block formats are counted in rows of blocks, four texel rows each. The product is taken in
    // 64 bits so that large levels don't wrap.
    const uint64_t rows = IsBlock(format) ? std::max(1u, (height + 3) / 4) : height;
    return uint64_t{RowBytes(format, width)} * rows;
}

uint64_t PixelDataBytes(const Desc& d)
{
    const uint64_t items = uint64_t{d.arraySize} * (d.cube ? 6 : 1);
    uint64_t perItem = 0;
    uint32_t w = d.width, h = d.height, z = d.depth;
    for (uint32_t level = 0; level < d.mipCount; ++level) {
        // Each level halves all three sizes but never below 1, and small levels still take a full
        // block: BC1 at 8 x 8 with 4 levels is 32 + 8 + 8 + 8 = 56 bytes.
        perItem += LevelBytes(d.format, w, h) * z;
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
        z = std::max(1u, z / 2);
    }
    return perItem * items;
}

Desc MakeDesc(Format format, uint32_t width, uint32_t height, uint32_t mipCount)
{
    Desc d;
    d.format = format;
    d.dx10 = !LegacyPixelFormat(format, &d.legacy);
    d.width = width;
    d.height = height;
    d.mipCount = mipCount;
    return d;
}

std::vector<uint8_t> BuildFile(const Desc& d, const std::vector<uint8_t>& pixels)
{
    const bool volume = d.dimension == Dimension::Tex3D;
    std::vector<uint8_t> out;
    // 4 bytes of magic, 124 of header and 20 of DX10 extension; a legacy file uses 128 of them.
    out.reserve(148 + pixels.size());
    Put32(out, FourCC('D', 'D', 'S', ' '));
    Put32(out, 124);
    uint32_t flags = HEADER_CAPS | HEADER_HEIGHT | HEADER_WIDTH | HEADER_PIXELFORMAT;
    // This flag must agree with the value written after the width: the whole top level's bytes for
    // block formats, one row's bytes for the rest.
    flags |= IsBlock(d.format) ? HEADER_LINEARSIZE : HEADER_PITCH;
    if (d.mipCount > 1)
        flags |= HEADER_MIPMAPCOUNT;
    if (volume)
        flags |= HEADER_DEPTH;
    Put32(out, flags);
    Put32(out, d.height);
    Put32(out, d.width);
    Put32(out, IsBlock(d.format) ? static_cast<uint32_t>(LevelBytes(d.format, d.width, d.height))
                                 : RowBytes(d.format, d.width));
    Put32(out, volume ? d.depth : 0);
    Put32(out, d.mipCount);
    // Reserved words, needed to put the pixel format at byte 76.
    for (int i = 0; i < 11; ++i)
        Put32(out, 0);
    // Pixel format.
    Put32(out, 32);
    // Both branches write seven words, so the caps that follow stay at byte 108 either way.
    if (d.dx10) {
        Put32(out, PF_FOURCC);
        Put32(out, FourCC('D', 'X', '1', '0'));
        for (int i = 0; i < 5; ++i)
            Put32(out, 0);
    } else {
        Put32(out, d.legacy.flags);
        Put32(out, d.legacy.fourCC);
        Put32(out, d.legacy.bitCount);
        Put32(out, d.legacy.rMask);
        Put32(out, d.legacy.gMask);
        Put32(out, d.legacy.bMask);
        Put32(out, d.legacy.aMask);
    }
    uint32_t caps = CAPS_TEXTURE;
    if (d.mipCount > 1)
        caps |= CAPS_COMPLEX | CAPS_MIPMAP;
    if (d.cube || volume || d.arraySize > 1)
        caps |= CAPS_COMPLEX;
    Put32(out, caps);
    Put32(out, (d.cube ? CAPS2_CUBEMAP_ALLFACES : 0) | (volume ? CAPS2_VOLUME : 0));
    for (int i = 0; i < 3; ++i)
        Put32(out, 0);
    if (d.dx10) {
        Put32(out, d.format);
        Put32(out, static_cast<uint32_t>(d.dimension));
        Put32(out, d.cube ? MISC_TEXTURECUBE : 0);
        // Counts cubes rather than faces, in step with the factor of 6 in PixelDataBytes.
        Put32(out, d.arraySize);
        Put32(out, 0);
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered data may fail to reach the disk until the close, so its result counts too. The
    // close stands first so that it also runs after a short write.
    return std::fclose(f) == 0 && written;
}

} // namespace ddsw
