/*
 * Answers questions about a pixel format from one constant table: its size in bits, how its texels
 * reach the GPU, and its name. Those three lookups go through FindFormat, which turns the format
 * number straight into a table index, and each has its own answer for a number without a row. The
 * index is right only while the rows stay in numeric order, so the compiler checks that order. The
 * two layout tests, for blocks and for packed pairs, compare format numbers and do not use the
 * table.
 */
#include "render/textures/DdsFormat.h"

namespace {

// One row of the table. The format is stored as well as implied by the position, so that
// TableInOrder can compare the two.
struct strFormatInfo {
    ETextureFormat format;
    // Bits per pixel, at most 128, so a byte is enough. The packed-pair formats are the exception:
    // their 32 bits cover two pixels, which is why DDSSurfaceSize handles them apart.
    uint8_t bits;
    // Typeless and depth rows have a size but no upload, so a file in such a format can be
    // measured and laid out even though its texels cannot be sent to the GPU.
    ETextureUpload upload;
    const char* name;
};

// Formats 1 to 99 in order, then B4G4R4A4_UNORM; bits as the DXGI format
// definitions give them (blocks counted per pixel: BC1 and BC4 4, the rest 8).
constexpr strFormatInfo FORMATS[] = {
    {ETextureFormat::R32G32B32A32_TYPELESS, 128, ETextureUpload::None, "R32G32B32A32_TYPELESS"},
    {ETextureFormat::R32G32B32A32_FLOAT, 128, ETextureUpload::Direct, "R32G32B32A32_FLOAT"},
    {ETextureFormat::R32G32B32A32_UINT, 128, ETextureUpload::Direct, "R32G32B32A32_UINT"},
    {ETextureFormat::R32G32B32A32_SINT, 128, ETextureUpload::Direct, "R32G32B32A32_SINT"},
    {ETextureFormat::R32G32B32_TYPELESS, 96, ETextureUpload::None, "R32G32B32_TYPELESS"},
    {ETextureFormat::R32G32B32_FLOAT, 96, ETextureUpload::Direct, "R32G32B32_FLOAT"},
    {ETextureFormat::R32G32B32_UINT, 96, ETextureUpload::Direct, "R32G32B32_UINT"},
    {ETextureFormat::R32G32B32_SINT, 96, ETextureUpload::Direct, "R32G32B32_SINT"},
    {ETextureFormat::R16G16B16A16_TYPELESS, 64, ETextureUpload::None, "R16G16B16A16_TYPELESS"},
    {ETextureFormat::R16G16B16A16_FLOAT, 64, ETextureUpload::Direct, "R16G16B16A16_FLOAT"},
    {ETextureFormat::R16G16B16A16_UNORM, 64, ETextureUpload::Direct, "R16G16B16A16_UNORM"},
    {ETextureFormat::R16G16B16A16_UINT, 64, ETextureUpload::Direct, "R16G16B16A16_UINT"},
    {ETextureFormat::R16G16B16A16_SNORM, 64, ETextureUpload::Direct, "R16G16B16A16_SNORM"},
    {ETextureFormat::R16G16B16A16_SINT, 64, ETextureUpload::Direct, "R16G16B16A16_SINT"},
    {ETextureFormat::R32G32_TYPELESS, 64, ETextureUpload::None, "R32G32_TYPELESS"},
    {ETextureFormat::R32G32_FLOAT, 64, ETextureUpload::Direct, "R32G32_FLOAT"},
    {ETextureFormat::R32G32_UINT, 64, ETextureUpload::Direct, "R32G32_UINT"},
    {ETextureFormat::R32G32_SINT, 64, ETextureUpload::Direct, "R32G32_SINT"},
    {ETextureFormat::R32G8X24_TYPELESS, 64, ETextureUpload::None, "R32G8X24_TYPELESS"},
    {ETextureFormat::D32_FLOAT_S8X24_UINT, 64, ETextureUpload::None, "D32_FLOAT_S8X24_UINT"},
    {ETextureFormat::R32_FLOAT_X8X24_TYPELESS, 64, ETextureUpload::None, "R32_FLOAT_X8X24_TYPELESS"},
    {ETextureFormat::X32_TYPELESS_G8X24_UINT, 64, ETextureUpload::None, "X32_TYPELESS_G8X24_UINT"},
    {ETextureFormat::R10G10B10A2_TYPELESS, 32, ETextureUpload::None, "R10G10B10A2_TYPELESS"},
    {ETextureFormat::R10G10B10A2_UNORM, 32, ETextureUpload::Direct, "R10G10B10A2_UNORM"},
    {ETextureFormat::R10G10B10A2_UINT, 32, ETextureUpload::Direct, "R10G10B10A2_UINT"},
    {ETextureFormat::R11G11B10_FLOAT, 32, ETextureUpload::Direct, "R11G11B10_FLOAT"},
    {ETextureFormat::R8G8B8A8_TYPELESS, 32, ETextureUpload::None, "R8G8B8A8_TYPELESS"},
    {ETextureFormat::R8G8B8A8_UNORM, 32, ETextureUpload::Direct, "R8G8B8A8_UNORM"},
    {ETextureFormat::R8G8B8A8_UNORM_SRGB, 32, ETextureUpload::Direct, "R8G8B8A8_UNORM_SRGB"},
    {ETextureFormat::R8G8B8A8_UINT, 32, ETextureUpload::Direct, "R8G8B8A8_UINT"},
    {ETextureFormat::R8G8B8A8_SNORM, 32, ETextureUpload::Direct, "R8G8B8A8_SNORM"},
    {ETextureFormat::R8G8B8A8_SINT, 32, ETextureUpload::Direct, "R8G8B8A8_SINT"},
    {ETextureFormat::R16G16_TYPELESS, 32, ETextureUpload::None, "R16G16_TYPELESS"},
    {ETextureFormat::R16G16_FLOAT, 32, ETextureUpload::Direct, "R16G16_FLOAT"},
    {ETextureFormat::R16G16_UNORM, 32, ETextureUpload::Direct, "R16G16_UNORM"},
    {ETextureFormat::R16G16_UINT, 32, ETextureUpload::Direct, "R16G16_UINT"},
    {ETextureFormat::R16G16_SNORM, 32, ETextureUpload::Direct, "R16G16_SNORM"},
    {ETextureFormat::R16G16_SINT, 32, ETextureUpload::Direct, "R16G16_SINT"},
    {ETextureFormat::R32_TYPELESS, 32, ETextureUpload::None, "R32_TYPELESS"},
    {ETextureFormat::D32_FLOAT, 32, ETextureUpload::None, "D32_FLOAT"},
    {ETextureFormat::R32_FLOAT, 32, ETextureUpload::Direct, "R32_FLOAT"},
    {ETextureFormat::R32_UINT, 32, ETextureUpload::Direct, "R32_UINT"},
    {ETextureFormat::R32_SINT, 32, ETextureUpload::Direct, "R32_SINT"},
    {ETextureFormat::R24G8_TYPELESS, 32, ETextureUpload::None, "R24G8_TYPELESS"},
    {ETextureFormat::D24_UNORM_S8_UINT, 32, ETextureUpload::None, "D24_UNORM_S8_UINT"},
    {ETextureFormat::R24_UNORM_X8_TYPELESS, 32, ETextureUpload::None, "R24_UNORM_X8_TYPELESS"},
    {ETextureFormat::X24_TYPELESS_G8_UINT, 32, ETextureUpload::None, "X24_TYPELESS_G8_UINT"},
    {ETextureFormat::R8G8_TYPELESS, 16, ETextureUpload::None, "R8G8_TYPELESS"},
    {ETextureFormat::R8G8_UNORM, 16, ETextureUpload::Direct, "R8G8_UNORM"},
    {ETextureFormat::R8G8_UINT, 16, ETextureUpload::Direct, "R8G8_UINT"},
    {ETextureFormat::R8G8_SNORM, 16, ETextureUpload::Direct, "R8G8_SNORM"},
    {ETextureFormat::R8G8_SINT, 16, ETextureUpload::Direct, "R8G8_SINT"},
    {ETextureFormat::R16_TYPELESS, 16, ETextureUpload::None, "R16_TYPELESS"},
    {ETextureFormat::R16_FLOAT, 16, ETextureUpload::Direct, "R16_FLOAT"},
    {ETextureFormat::D16_UNORM, 16, ETextureUpload::None, "D16_UNORM"},
    {ETextureFormat::R16_UNORM, 16, ETextureUpload::Direct, "R16_UNORM"},
    {ETextureFormat::R16_UINT, 16, ETextureUpload::Direct, "R16_UINT"},
    {ETextureFormat::R16_SNORM, 16, ETextureUpload::Direct, "R16_SNORM"},
    {ETextureFormat::R16_SINT, 16, ETextureUpload::Direct, "R16_SINT"},
    {ETextureFormat::R8_TYPELESS, 8, ETextureUpload::None, "R8_TYPELESS"},
    {ETextureFormat::R8_UNORM, 8, ETextureUpload::Direct, "R8_UNORM"},
    {ETextureFormat::R8_UINT, 8, ETextureUpload::Direct, "R8_UINT"},
    {ETextureFormat::R8_SNORM, 8, ETextureUpload::Direct, "R8_SNORM"},
    {ETextureFormat::R8_SINT, 8, ETextureUpload::Direct, "R8_SINT"},
    {ETextureFormat::A8_UNORM, 8, ETextureUpload::ToRGBA8, "A8_UNORM"},
    {ETextureFormat::R1_UNORM, 1, ETextureUpload::None, "R1_UNORM"},
    {ETextureFormat::R9G9B9E5_SHAREDEXP, 32, ETextureUpload::Direct, "R9G9B9E5_SHAREDEXP"},
    {ETextureFormat::R8G8_B8G8_UNORM, 32, ETextureUpload::ToRGBA8, "R8G8_B8G8_UNORM"},
    {ETextureFormat::G8R8_G8B8_UNORM, 32, ETextureUpload::ToRGBA8, "G8R8_G8B8_UNORM"},
    {ETextureFormat::BC1_TYPELESS, 4, ETextureUpload::None, "BC1_TYPELESS"},
    {ETextureFormat::BC1_UNORM, 4, ETextureUpload::Direct, "BC1_UNORM"},
    {ETextureFormat::BC1_UNORM_SRGB, 4, ETextureUpload::Direct, "BC1_UNORM_SRGB"},
    {ETextureFormat::BC2_TYPELESS, 8, ETextureUpload::None, "BC2_TYPELESS"},
    {ETextureFormat::BC2_UNORM, 8, ETextureUpload::Direct, "BC2_UNORM"},
    {ETextureFormat::BC2_UNORM_SRGB, 8, ETextureUpload::Direct, "BC2_UNORM_SRGB"},
    {ETextureFormat::BC3_TYPELESS, 8, ETextureUpload::None, "BC3_TYPELESS"},
    {ETextureFormat::BC3_UNORM, 8, ETextureUpload::Direct, "BC3_UNORM"},
    {ETextureFormat::BC3_UNORM_SRGB, 8, ETextureUpload::Direct, "BC3_UNORM_SRGB"},
    {ETextureFormat::BC4_TYPELESS, 4, ETextureUpload::None, "BC4_TYPELESS"},
    {ETextureFormat::BC4_UNORM, 4, ETextureUpload::Direct, "BC4_UNORM"},
    {ETextureFormat::BC4_SNORM, 4, ETextureUpload::Direct, "BC4_SNORM"},
    {ETextureFormat::BC5_TYPELESS, 8, ETextureUpload::None, "BC5_TYPELESS"},
    {ETextureFormat::BC5_UNORM, 8, ETextureUpload::Direct, "BC5_UNORM"},
    {ETextureFormat::BC5_SNORM, 8, ETextureUpload::Direct, "BC5_SNORM"},
    {ETextureFormat::B5G6R5_UNORM, 16, ETextureUpload::Direct, "B5G6R5_UNORM"},
    {ETextureFormat::B5G5R5A1_UNORM, 16, ETextureUpload::Direct, "B5G5R5A1_UNORM"},
    {ETextureFormat::B8G8R8A8_UNORM, 32, ETextureUpload::Direct, "B8G8R8A8_UNORM"},
    {ETextureFormat::B8G8R8X8_UNORM, 32, ETextureUpload::ToRGBA8, "B8G8R8X8_UNORM"},
    {ETextureFormat::R10G10B10_XR_BIAS_A2_UNORM, 32, ETextureUpload::None, "R10G10B10_XR_BIAS_A2_UNORM"},
    {ETextureFormat::B8G8R8A8_TYPELESS, 32, ETextureUpload::None, "B8G8R8A8_TYPELESS"},
    {ETextureFormat::B8G8R8A8_UNORM_SRGB, 32, ETextureUpload::Direct, "B8G8R8A8_UNORM_SRGB"},
    {ETextureFormat::B8G8R8X8_TYPELESS, 32, ETextureUpload::None, "B8G8R8X8_TYPELESS"},
    {ETextureFormat::B8G8R8X8_UNORM_SRGB, 32, ETextureUpload::ToRGBA8, "B8G8R8X8_UNORM_SRGB"},
    {ETextureFormat::BC6H_TYPELESS, 8, ETextureUpload::None, "BC6H_TYPELESS"},
    {ETextureFormat::BC6H_UF16, 8, ETextureUpload::Direct, "BC6H_UF16"},
    {ETextureFormat::BC6H_SF16, 8, ETextureUpload::Direct, "BC6H_SF16"},
    {ETextureFormat::BC7_TYPELESS, 8, ETextureUpload::None, "BC7_TYPELESS"},
    {ETextureFormat::BC7_UNORM, 8, ETextureUpload::Direct, "BC7_UNORM"},
    {ETextureFormat::BC7_UNORM_SRGB, 8, ETextureUpload::Direct, "BC7_UNORM_SRGB"},
    {ETextureFormat::B4G4R4A4_UNORM, 16, ETextureUpload::Direct, "B4G4R4A4_UNORM"},
};

// The format numbers run without a gap up to here. B4G4R4A4_UNORM is 115, so it cannot be found by
// its number and takes the one row after them.
constexpr uint32_t LAST_NUMBERED = 99;
constexpr uint32_t FORMAT_COUNT = sizeof(FORMATS) / sizeof(FORMATS[0]);
// A row added or dropped without adjusting LAST_NUMBERED stops the build. This checks the count
// only; the order is checked below.
static_assert(FORMAT_COUNT == LAST_NUMBERED + 1);

// Compares each row's format with the number its position stands for. Two swapped rows would keep
// the count right, yet give both formats the wrong size, upload kind and name.
constexpr bool TableInOrder()
{
    // Row 0 must hold format 1, row 70 format 71 (BC1_UNORM), and row 98 format 99.
    for (uint32_t i = 0; i < LAST_NUMBERED; ++i)
        if (static_cast<uint32_t>(FORMATS[i].format) != i + 1)
            return false;
    // The last row is outside the numbered run, so it is compared by name.
    return FORMATS[LAST_NUMBERED].format == ETextureFormat::B4G4R4A4_UNORM;
}
// Evaluated while compiling, so the check costs nothing at run time and a misplaced row cannot
// reach a running program.
static_assert(TableInOrder());

// Gives the row of a format, or null when the table has none. The value may be any 32-bit number,
// since DDSDescribeTexture casts it straight from a file header, so callers have to handle null.
const strFormatInfo* FindFormat(ETextureFormat format)
{
    const uint32_t n = static_cast<uint32_t>(format);
    // The lower bound matters: UNKNOWN is 0, and n - 1 would wrap round to a huge index.
    // BC1_UNORM, 71, reads row 70.
    if (n >= 1 && n <= LAST_NUMBERED)
        return &FORMATS[n - 1];
    if (format == ETextureFormat::B4G4R4A4_UNORM)
        return &FORMATS[FORMAT_COUNT - 1];
    // Reached by 0, by 100 to 114 and by everything above 115.
    return nullptr;
}

} // namespace

uint32_t DDSFormatBits(ETextureFormat format)
{
    const strFormatInfo* info = FindFormat(format);
    // No row has 0 bits, so 0 can only mean an unlisted format. DDSDescribeTexture relies on this
    // to refuse such a file.
    return info ? info->bits : 0;
}

// Decides whether DDSSurfaceSize counts in blocks or in pixels, so a block format missing from
// these ranges would be measured as if it had plain rows.
bool IsBlockCompressed(ETextureFormat format)
{
    const uint32_t n = static_cast<uint32_t>(format);
    // Two ranges are needed because the numbers 85 to 93, between BC5_SNORM and BC6H_TYPELESS,
    // belong to uncompressed B5G6R5 and B8G8R8 formats and their relatives. The typeless block
    // formats are inside the ranges, as their layout is the same.
    return (n >= static_cast<uint32_t>(ETextureFormat::BC1_TYPELESS) &&
            n <= static_cast<uint32_t>(ETextureFormat::BC5_SNORM)) ||
           (n >= static_cast<uint32_t>(ETextureFormat::BC6H_TYPELESS) &&
            n <= static_cast<uint32_t>(ETextureFormat::BC7_UNORM_SRGB));
}

bool IsPackedPair(ETextureFormat format)
{
    // Both store two pixels in 4 bytes and differ only in byte order, so they share one size rule;
    // ConvertRow tells them apart.
    return format == ETextureFormat::R8G8_B8G8_UNORM || format == ETextureFormat::G8R8_G8B8_UNORM;
}

ETextureUpload TextureUploadKind(ETextureFormat format)
{
    const strFormatInfo* info = FindFormat(format);
    // An unlisted format counts as None, the same answer as for a typeless one. DDSConvertPixels
    // returns G_OK for None as well as for Direct, so its success does not say that a format can
    // be uploaded.
    return info ? info->upload : ETextureUpload::None;
}

const char* TextureFormatName(ETextureFormat format)
{
    const strFormatInfo* info = FindFormat(format);
    // Never null, so the result can go straight into a message. Both possible results are string
    // literals, which the caller must not free.
    return info ? info->name : "UNKNOWN";
}
