// What a DDS file's headers describe: the format, the kind and size of the
// texture, and where each level of each array item lies in the file.
#include "render/textures/DdsReader.h"

#include <algorithm>

namespace {

// All four masks must match exactly. The alpha mask counts too: it is all that separates B8G8R8A8
// from B8G8R8X8.
bool HasMasks(const strDdsPixelFormat& pf, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return pf.rMask == r && pf.gMask == g && pf.bMask == b && pf.aMask == a;
}

// Masks apply to the pixel read as a little-endian number, so the lowest mask names the first byte
// in the file: red at 0xFF is R8G8B8A8, blue at 0xFF is B8G8R8A8.
ETextureFormat RgbFormat(const strDdsPixelFormat& pf)
{
    if (pf.bitCount == 32) {
        if (HasMasks(pf, 0xFF, 0xFF00, 0xFF0000, 0xFF000000))
            return ETextureFormat::R8G8B8A8_UNORM;
        if (HasMasks(pf, 0xFF0000, 0xFF00, 0xFF, 0xFF000000))
            return ETextureFormat::B8G8R8A8_UNORM;
        // With no alpha mask the fourth byte means nothing; DDSConvertPixels later replaces it
        // with 255.
        if (HasMasks(pf, 0xFF0000, 0xFF00, 0xFF, 0))
            return ETextureFormat::B8G8R8X8_UNORM;
        // Written this way round by common tools for R10G10B10A2.
        if (HasMasks(pf, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000))
            return ETextureFormat::R10G10B10A2_UNORM;
        if (HasMasks(pf, 0xFFFF, 0xFFFF0000, 0, 0))
            return ETextureFormat::R16G16_UNORM;
        // Masks cannot say whether a channel is integer or float; a single full 32-bit channel is
        // taken as float.
        if (HasMasks(pf, 0xFFFFFFFF, 0, 0, 0))
            return ETextureFormat::R32_FLOAT;
    } else if (pf.bitCount == 16) {
        if (HasMasks(pf, 0x7C00, 0x03E0, 0x001F, 0x8000))
            return ETextureFormat::B5G5R5A1_UNORM;
        if (HasMasks(pf, 0xF800, 0x07E0, 0x001F, 0))
            return ETextureFormat::B5G6R5_UNORM;
        if (HasMasks(pf, 0x0F00, 0x00F0, 0x000F, 0xF000))
            return ETextureFormat::B4G4R4A4_UNORM;
    }
    // 24-bit RGB and every other layout have no DXGI form.
    return ETextureFormat::UNKNOWN;
}

// The luminance lands in the red channel alone, and a shader has to spread it to the others
// itself.
ETextureFormat LuminanceFormat(const strDdsPixelFormat& pf)
{
    if (pf.bitCount == 8 && HasMasks(pf, 0xFF, 0, 0, 0))
        return ETextureFormat::R8_UNORM;
    if (pf.bitCount == 16 && HasMasks(pf, 0xFFFF, 0, 0, 0))
        return ETextureFormat::R16_UNORM;
    // Luminance is the low byte and becomes red, alpha the high byte and becomes green: 0x80FF
    // gives red 255, green 128.
    if (pf.bitCount == 16 && HasMasks(pf, 0xFF, 0, 0, 0xFF00))
        return ETextureFormat::R8G8_UNORM;
    return ETextureFormat::UNKNOWN;
}

// DXT2 and DXT4 share the block layout of DXT3 and DXT5 and differ only in premultiplied alpha, a
// distinction the returned format does not carry.
ETextureFormat FourCCFormat(uint32_t code)
{
    struct strCode {
        uint32_t code;
        ETextureFormat format;
    };
    static constexpr strCode CODES[] = {
        {DdsFourCC('D', 'X', 'T', '1'), ETextureFormat::BC1_UNORM},
        {DdsFourCC('D', 'X', 'T', '2'), ETextureFormat::BC2_UNORM},
        {DdsFourCC('D', 'X', 'T', '3'), ETextureFormat::BC2_UNORM},
        {DdsFourCC('D', 'X', 'T', '4'), ETextureFormat::BC3_UNORM},
        {DdsFourCC('D', 'X', 'T', '5'), ETextureFormat::BC3_UNORM},
        {DdsFourCC('A', 'T', 'I', '1'), ETextureFormat::BC4_UNORM},
        {DdsFourCC('B', 'C', '4', 'U'), ETextureFormat::BC4_UNORM},
        {DdsFourCC('B', 'C', '4', 'S'), ETextureFormat::BC4_SNORM},
        {DdsFourCC('A', 'T', 'I', '2'), ETextureFormat::BC5_UNORM},
        {DdsFourCC('B', 'C', '5', 'U'), ETextureFormat::BC5_UNORM},
        {DdsFourCC('B', 'C', '5', 'S'), ETextureFormat::BC5_SNORM},
        {DdsFourCC('R', 'G', 'B', 'G'), ETextureFormat::R8G8_B8G8_UNORM},
        {DdsFourCC('G', 'R', 'G', 'B'), ETextureFormat::G8R8_G8B8_UNORM},
        // Older format numbers stored in place of a four-character code.
        {36, ETextureFormat::R16G16B16A16_UNORM},
        {110, ETextureFormat::R16G16B16A16_SNORM},
        {111, ETextureFormat::R16_FLOAT},
        {112, ETextureFormat::R16G16_FLOAT},
        {113, ETextureFormat::R16G16B16A16_FLOAT},
        {114, ETextureFormat::R32_FLOAT},
        {115, ETextureFormat::R32G32_FLOAT},
        {116, ETextureFormat::R32G32B32A32_FLOAT},
    };
    for (const strCode& c : CODES)
        if (c.code == code)
            return c.format;
    return ETextureFormat::UNKNOWN;
}

// Levels of a full chain down to 1x1x1 for the largest dimension.
uint32_t FullChainLevels(uint32_t largest)
{
    // Counts the size itself, then each halving: 5, 2, 1 gives 3 levels, and 256 gives 9. A size
    // of 0 also gives 1.
    uint32_t levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

// Reports the reason and hands the result back, so a caller can refuse in one return statement.
GResult Refuse(const strDdsFile& file, GResult result, const char* reason)
{
    DDSRefuse(file, reason);
    return result;
}

} // namespace

// The first flag that matches decides. A header with the RGB flag and unlisted masks ends as
// UNKNOWN, even if a four-character code is set too.
ETextureFormat DDSPixelFormatToDXGI(const strDdsPixelFormat& pf)
{
    if (pf.flags & DDS_PF_RGB)
        return RgbFormat(pf);
    if (pf.flags & DDS_PF_LUMINANCE)
        return LuminanceFormat(pf);
    // Only the bit count is checked here; the alpha mask is not looked at.
    if (pf.flags & DDS_PF_ALPHA)
        return pf.bitCount == 8 ? ETextureFormat::A8_UNORM : ETextureFormat::UNKNOWN;
    if (pf.flags & DDS_PF_FOURCC)
        return FourCCFormat(pf.fourCC);
    return ETextureFormat::UNKNOWN;
}

// Measures one slice of one level. Rows are rows of blocks for block-compressed formats, otherwise
// rows of pixels. Any of the three result pointers may be null.
void DDSSurfaceSize(uint32_t width, uint32_t height, ETextureFormat format, uint64_t* numBytes,
                    uint64_t* rowBytes, uint64_t* numRows)
{
    uint64_t row = 0;
    uint64_t rows = 0;
    if (IsBlockCompressed(format)) {
        // A block covers 16 pixels: 4 bits each make 8 bytes, 8 bits each make 16.
        const uint64_t blockBytes = DDSFormatBits(format) == 4 ? 8 : 16;
        // A started block is stored whole: a BC1 level 10 pixels wide has 3 blocks, 24 bytes a
        // row, and even a 1x1 level takes a full block.
        const uint64_t blocksWide = width > 0 ? std::max<uint64_t>(1, (uint64_t{width} + 3) / 4) : 0;
        const uint64_t blocksHigh = height > 0 ? std::max<uint64_t>(1, (uint64_t{height} + 3) / 4) : 0;
        row = blocksWide * blockBytes;
        rows = blocksHigh;
    } else if (IsPackedPair(format)) {
        // Five pixels take 3 pairs, 12 bytes. The general formula below would give 20, because the
        // table's 32 bits cover a whole pair.
        row = ((uint64_t{width} + 1) / 2) * 4;
        rows = height;
    } else {
        // Rounds up to whole bytes, which matters for a format under 8 bits: 10 pixels of R1_UNORM
        // take 2 bytes.
        row = (uint64_t{width} * DDSFormatBits(format) + 7) / 8;
        rows = height;
    }
    if (numBytes)
        *numBytes = row * rows;
    if (rowBytes)
        *rowBytes = row;
    if (numRows)
        *numRows = rows;
}

// Works in three steps: read the header into local values, check them against the limits, then
// store them and collect the levels. The texture is reset first, so nothing from an earlier use
// survives a refusal.
GResult DDSDescribeTexture(const strDdsFile& file, uint32_t maxSize, strDdsTexture* texture)
{
    *texture = {};
    const strDdsHeader& h = file.header;
    uint32_t width = h.width;
    uint32_t height = h.height;
    uint32_t depth = h.depth;
    const uint32_t mipCount = h.mipMapCount ? h.mipMapCount : 1;
    // 64 bits: a cube's item count is six times the header's array size, which
    // must not wrap round below the limit.
    uint64_t arraySize = 1;
    bool cube = false;
    uint32_t dimension = DDS_DIMENSION_2D;
    ETextureFormat format = ETextureFormat::UNKNOWN;

    // When the DX10 header is present, it alone gives the format, dimension and array size, and
    // the older pixel format is not consulted.
    if (file.hasDx10) {
        arraySize = file.dx10.arraySize;
        if (arraySize == 0)
            return Refuse(file, G_INVALID_DATA, "DX10 array size 0");
        format = static_cast<ETextureFormat>(file.dx10.dxgiFormat);
        if (DDSFormatBits(format) == 0)
            return Refuse(file, G_NOT_SUPPORTED, "unsupported DXGI format");
        dimension = file.dx10.resourceDimension;
        switch (dimension) {
        case DDS_DIMENSION_1D:
            // The height counts only if its flag is set; otherwise whatever the field holds is
            // ignored and replaced by 1.
            if ((h.flags & DDS_FLAG_HEIGHT) && height != 1)
                return Refuse(file, G_INVALID_DATA, "1D texture with a height");
            height = depth = 1;
            break;
        case DDS_DIMENSION_2D:
            if (file.dx10.miscFlag & DDS_MISC_TEXTURECUBE) {
                // The header counts whole cubes while the rest of the code counts faces: 2 cubes
                // become 12 items.
                arraySize *= 6;
                cube = true;
            }
            depth = 1;
            break;
        case DDS_DIMENSION_3D:
            if (!(h.flags & DDS_FLAG_VOLUME))
                return Refuse(file, G_INVALID_DATA, "3D texture without the volume flag");
            if (arraySize > 1)
                return Refuse(file, G_NOT_SUPPORTED, "3D texture array");
            break;
        default:
            return Refuse(file, G_NOT_SUPPORTED, "unknown resource dimension");
        }
    } else {
        format = DDSPixelFormatToDXGI(h.pixelFormat);
        if (format == ETextureFormat::UNKNOWN)
            return Refuse(file, G_NOT_SUPPORTED, "unsupported pixel format");
        // The volume flag is tested first, so a header that also carries the cube flag is read as
        // a 3D texture. Without a DX10 header there is no 1D case.
        if (h.flags & DDS_FLAG_VOLUME) {
            dimension = DDS_DIMENSION_3D;
        } else {
            if (h.caps2 & DDS_CAPS2_CUBEMAP) {
                if ((h.caps2 & DDS_CAPS2_ALLFACES) != DDS_CAPS2_ALLFACES)
                    return Refuse(file, G_NOT_SUPPORTED, "cube map without all six faces");
                arraySize = 6;
                cube = true;
            }
            depth = 1;
        }
    }

    // Has to come before DDSCollectSubresources, which reserves and loops by this count.
    if (mipCount > MAX_DDS_MIPS)
        return Refuse(file, G_NOT_SUPPORTED, "more than 15 mip levels");
    switch (dimension) {
    case DDS_DIMENSION_1D:
        if (arraySize > MAX_DDS_ARRAY_SIZE || width > MAX_DDS_SIZE_2D)
            return Refuse(file, G_NOT_SUPPORTED, "1D texture too large");
        break;
    case DDS_DIMENSION_2D:
        if (arraySize > MAX_DDS_ARRAY_SIZE || width > MAX_DDS_SIZE_2D || height > MAX_DDS_SIZE_2D)
            return Refuse(file, G_NOT_SUPPORTED, "2D texture too large");
        break;
    // Only 3D gets here, as the DX10 branch has already refused unknown dimensions.
    default:
        if (arraySize > 1 || width > MAX_DDS_SIZE_3D || height > MAX_DDS_SIZE_3D || depth > MAX_DDS_SIZE_3D)
            return Refuse(file, G_NOT_SUPPORTED, "3D texture too large");
        break;
    }
    // A texture of no pixels, or with more levels than its size has, can be
    // neither laid out nor created.
    if (width == 0 || height == 0 || depth == 0)
        return Refuse(file, G_INVALID_DATA, "zero width, height or depth");
    // The largest side sets the limit: 256x64 may have 9 levels, though its height reaches 1 after
    // 7.
    if (mipCount > FullChainLevels(std::max({width, height, depth})))
        return Refuse(file, G_INVALID_DATA, "more mip levels than the size allows");

    texture->format = format;
    texture->uploadFormat = format;
    texture->width = width;
    texture->height = height;
    texture->depth = depth;
    texture->arraySize = static_cast<uint32_t>(arraySize);
    texture->mipCount = mipCount;
    texture->cube = cube;
    if (dimension == DDS_DIMENSION_1D)
        texture->kind = arraySize > 1 ? EDdsKind::Tex1DArray : EDdsKind::Tex1D;
    else if (dimension == DDS_DIMENSION_3D)
        texture->kind = EDdsKind::Tex3D;
    else if (cube)
        texture->kind = arraySize > 6 ? EDdsKind::CubeArray : EDdsKind::Cube;
    else
        texture->kind = arraySize > 1 ? EDdsKind::Tex2DArray : EDdsKind::Tex2D;
    // Must come last: the walk starts from the size and counts just stored, then overwrites them
    // with those of the levels it keeps.
    return DDSCollectSubresources(file, maxSize, texture);
}

// Walks the pixel data in file order, all levels of one item from largest to smallest, then the
// next item. Levels above maxSize are passed over and the rest are numbered anew from 0.
GResult DDSCollectSubresources(const strDdsFile& file, uint32_t maxSize, strDdsTexture* texture)
{
    const uint32_t levels = texture->mipCount;
    const uint32_t items = texture->arraySize;
    const uint32_t topWidth = texture->width;
    const uint32_t topHeight = texture->height;
    const uint32_t topDepth = texture->depth;
    // Offsets count from the start of the file; every sum stays far inside
    // 64 bits (a level is at most 2^36 bytes, and the walk stops at the end
    // of the data).
    const uint64_t end = uint64_t{file.dataOffset} + file.dataSize;
    uint64_t offset = file.dataOffset;
    uint32_t skipped = 0;
    bool first = true;

    texture->subresources.clear();
    texture->subresources.reserve(uint64_t{levels} * items);
    for (uint32_t item = 0; item < items; ++item) {
        uint32_t w = topWidth, h = topHeight, d = topDepth;
        uint32_t used = 0;
        for (uint32_t level = 0; level < levels; ++level) {
            uint64_t numBytes = 0, rowBytes = 0;
            DDSSurfaceSize(w, h, texture->format, &numBytes, &rowBytes, nullptr);
            const uint64_t levelBytes = numBytes * d;
            // Comparing with what is left avoids a sum that could overflow; offset never passes
            // end, so the subtraction cannot wrap.
            if (levelBytes > end - offset) {
                texture->subresources.clear();
                return Refuse(file, G_HANDLE_EOF, "pixel data shorter than the header says");
            }
            // A limit of 0 means none, and a texture with a single level is kept whatever its
            // size, since there is no smaller one to use instead.
            if (levels == 1 || maxSize == 0 || (w <= maxSize && h <= maxSize && d <= maxSize)) {
                // The first level kept becomes the texture's top level. Later items start from
                // topWidth and its companions, so this change does not disturb them.
                if (first) {
                    texture->width = w;
                    texture->height = h;
                    texture->depth = d;
                    first = false;
                }
                strDdsSubresource s;
                s.item = item;
                s.mip = used++;
                s.width = w;
                s.height = h;
                s.depth = d;
                s.rowPitch = static_cast<uint32_t>(rowBytes);
                s.slicePitch = numBytes;
                s.offset = offset;
                s.size = levelBytes;
                texture->subresources.push_back(s);
            } else if (item == 0) {
                ++skipped;
            }
            // Skipped levels still occupy the file, so the offset moves past them as well.
            offset += levelBytes;
            // Halves round down but stop at 1: 5x3 becomes 2x1, then 1x1.
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
            d = std::max(1u, d / 2);
        }
    }
    // Happens when the chain ends too early: 1024 and 512 alone, with a limit of 256, leave
    // nothing.
    if (texture->subresources.empty())
        return Refuse(file, G_FAIL, "no mip level within the maximum size");
    texture->mipCount = levels - skipped;
    texture->skippedMips = skipped;
    return G_OK;
}
