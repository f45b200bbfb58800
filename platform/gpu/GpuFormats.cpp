// The formats of the layer and what GL calls them.
#include "platform/gpu/Device.h"
#include "platform/gpu/GpuObjects.h"

#include <cstddef>

namespace plat::gpu {

namespace {

// Block-compressed formats from the S3TC and sRGB extensions (not in the core
// header); llvmpipe and desktop drivers have them.
constexpr GLenum GL_RGBA_DXT1 = 0x83F1;
// The two naming schemes count differently: the Bc2 rows below use DXT3 and the Bc3 rows DXT5.
constexpr GLenum GL_RGBA_DXT3 = 0x83F2;
constexpr GLenum GL_RGBA_DXT5 = 0x83F3;
// The sRGB constants pair with the three above by their DXT number. Block layout and size are the
// same; only the decoding of colour differs, so each pair of rows has equal `bytes`.
constexpr GLenum GL_SRGB_ALPHA_DXT1 = 0x8C4D;
constexpr GLenum GL_SRGB_ALPHA_DXT3 = 0x8C4E;
constexpr GLenum GL_SRGB_ALPHA_DXT5 = 0x8C4F;

// One line of the table. `format` repeats what the position already says, so that RowsInOrder can
// check the order at compile time.
struct strFormatRow {
    Format format;
    const char* name;
    strFormatInfo info;
};

// internal, pixel format, pixel type, bytes, compressed, depth, stencil,
// components, attribute type, normalised, integer
constexpr strFormatRow FORMATS[] = {
    {Format::Unknown, "Unknown", {0, 0, 0, 0, false, false, false, 0, 0, false, false}},
    {Format::Rgba8, "Rgba8", {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false, false, false, 4, GL_UNSIGNED_BYTE, true, false}},
    {Format::Rgba8Srgb, "Rgba8Srgb", {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false, false, false, 0, 0, false, false}},
    {Format::Bgra8, "Bgra8", {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, false, false, false, 0, 0, false, false}},
    {Format::Bgra8Srgb, "Bgra8Srgb", {GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, false, false, false, 0, 0, false, false}},
    {Format::R8, "R8", {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, false, false, false, 0, 0, false, false}},
    {Format::Rg8, "Rg8", {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, false, false, false, 0, 0, false, false}},
    {Format::R16, "R16", {GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2, false, false, false, 0, 0, false, false}},
    {Format::R16F, "R16F", {GL_R16F, GL_RED, GL_HALF_FLOAT, 2, false, false, false, 0, 0, false, false}},
    {Format::Rg16F, "Rg16F", {GL_RG16F, GL_RG, GL_HALF_FLOAT, 4, false, false, false, 0, 0, false, false}},
    {Format::Rgba16F, "Rgba16F", {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, false, false, false, 0, 0, false, false}},
    {Format::R32F, "R32F", {GL_R32F, GL_RED, GL_FLOAT, 4, false, false, false, 1, GL_FLOAT, false, false}},
    {Format::Rg32F, "Rg32F", {GL_RG32F, GL_RG, GL_FLOAT, 8, false, false, false, 2, GL_FLOAT, false, false}},
    {Format::Rgb32F, "Rgb32F", {GL_RGB32F, GL_RGB, GL_FLOAT, 12, false, false, false, 3, GL_FLOAT, false, false}},
    {Format::Rgba32F, "Rgba32F", {GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, false, false, false, 4, GL_FLOAT, false, false}},
    {Format::Rgba32U, "Rgba32U", {GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT, 16, false, false, false, 4, GL_UNSIGNED_INT, false, true}},
    {Format::D24S8, "D24S8", {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, true, true, 0, 0, false, false}},
    {Format::D32F, "D32F", {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4, false, true, false, 0, 0, false, false}},
    {Format::Bc1, "Bc1", {GL_RGBA_DXT1, 0, 0, 8, true, false, false, 0, 0, false, false}},
    {Format::Bc1Srgb, "Bc1Srgb", {GL_SRGB_ALPHA_DXT1, 0, 0, 8, true, false, false, 0, 0, false, false}},
    {Format::Bc2, "Bc2", {GL_RGBA_DXT3, 0, 0, 16, true, false, false, 0, 0, false, false}},
    {Format::Bc2Srgb, "Bc2Srgb", {GL_SRGB_ALPHA_DXT3, 0, 0, 16, true, false, false, 0, 0, false, false}},
    {Format::Bc3, "Bc3", {GL_RGBA_DXT5, 0, 0, 16, true, false, false, 0, 0, false, false}},
    {Format::Bc3Srgb, "Bc3Srgb", {GL_SRGB_ALPHA_DXT5, 0, 0, 16, true, false, false, 0, 0, false, false}},
    {Format::Bc4, "Bc4", {GL_COMPRESSED_RED_RGTC1, 0, 0, 8, true, false, false, 0, 0, false, false}},
    {Format::Bc5, "Bc5", {GL_COMPRESSED_RG_RGTC2, 0, 0, 16, true, false, false, 0, 0, false, false}},
    {Format::Bc7, "Bc7", {GL_COMPRESSED_RGBA_BPTC_UNORM, 0, 0, 16, true, false, false, 0, 0, false, false}},
    {Format::Bc7Srgb, "Bc7Srgb", {GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM, 0, 0, 16, true, false, false, 0, 0, false, false}},
    {Format::Rgb565, "Rgb565", {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, false, false, false, 0, 0, false, false}},
    {Format::Bgr5A1, "Bgr5A1", {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, false, false, false, 0, 0, false, false}},
    {Format::Bgra4, "Bgra4", {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, false, false, false, 0, 0, false, false}},
    {Format::Rgb10A2, "Rgb10A2", {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, false, false, false, 0, 0, false, false}},
    {Format::Rg16, "Rg16", {GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 4, false, false, false, 0, 0, false, false}},
    {Format::Rgba16, "Rgba16", {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8, false, false, false, 0, 0, false, false}},
    {Format::Rgba16Snorm, "Rgba16Snorm", {GL_RGBA16_SNORM, GL_RGBA, GL_SHORT, 8, false, false, false, 0, 0, false, false}},
    {Format::Bc4Snorm, "Bc4Snorm", {GL_COMPRESSED_SIGNED_RED_RGTC1, 0, 0, 8, true, false, false, 0, 0, false, false}},
    {Format::Bc5Snorm, "Bc5Snorm", {GL_COMPRESSED_SIGNED_RG_RGTC2, 0, 0, 16, true, false, false, 0, 0, false, false}},
    {Format::Bc6hUf, "Bc6hUf", {GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT, 0, 0, 16, true, false, false, 0, 0, false, false}},
    {Format::Bc6hSf, "Bc6hSf", {GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT, 0, 0, 16, true, false, false, 0, 0, false, false}},
    {Format::R8Snorm, "R8Snorm", {GL_R8_SNORM, GL_RED, GL_BYTE, 1, false, false, false, 0, 0, false, false}},
    {Format::Rg8Snorm, "Rg8Snorm", {GL_RG8_SNORM, GL_RG, GL_BYTE, 2, false, false, false, 0, 0, false, false}},
};

// Catches a format added to the enumeration without a row, which would otherwise let the lookups
// below read past the table. Format::Count must stay the last enumerator for this to hold.
static_assert(sizeof(FORMATS) / sizeof(FORMATS[0]) == static_cast<std::size_t>(Format::Count),
              "one row per format");

// The count check alone would miss two swapped rows, which would give each format the other's GL
// constants. This compares every row's own format with its index.
constexpr bool RowsInOrder()
{
    for (std::size_t i = 0; i < sizeof(FORMATS) / sizeof(FORMATS[0]); ++i)
        if (static_cast<std::size_t>(FORMATS[i].format) != i)
            return false;
    // Reached only when every row sits at the index of its format value.
    return true;
}
// Evaluated by the compiler, so a misplaced row stops the build and nothing is checked at run
// time.
static_assert(RowsInOrder(), "rows in the order of the enumeration");

} // namespace

// A plain array index, made possible by the checks above. The reference points into a constant
// table and stays valid for the life of the program.
const strFormatInfo& FormatInfo(Format format)
{
    const std::size_t i = static_cast<std::size_t>(format);
    // A value outside the enumeration gets row 0, Unknown, whose fields are all zero or false.
    // Callers can recognise it by an `internalFormat` of 0.
    return FORMATS[i < static_cast<std::size_t>(Format::Count) ? i : 0].info;
}

// Returns a string literal and never null; a value out of range reads "Unknown".
const char* FormatName(Format format)
{
    const std::size_t i = static_cast<std::size_t>(format);
    // The same bound as in FormatInfo, so name and info come from the same row for any input.
    return FORMATS[i < static_cast<std::size_t>(Format::Count) ? i : 0].name;
}

// The size of one tightly packed row, with no padding for alignment. For a compressed format that
// is one row of 4x4 blocks, which covers four rows of texels. An unknown format gives 0.
uint32_t RowBytes(Format format, uint32_t width)
{
    const strFormatInfo& f = FormatInfo(format);
    // Blocks can't be split, so the width is rounded up to whole ones. Bc1 at width 10 gives (10 +
    // 3) / 4 = 3 blocks of 8 bytes, 24 in all; a mip level of width 1 still takes a full block.
    if (f.compressed)
        return ((width + 3) / 4) * f.bytes;
    // Here `bytes` counts a single texel: Rgba8 at width 10 gives 40.
    return width * f.bytes;
}

// The size of one tightly packed 2D image; mip levels, slices and depth are up to the caller to
// add up. The arithmetic is 32-bit, so the result has to stay below 4 GiB.
uint32_t ImageBytes(Format format, uint32_t width, uint32_t height)
{
    const strFormatInfo& f = FormatInfo(format);
    // The height is rounded up to blocks just as RowBytes does with the width. Bc3 at 10x6 has (6
    // + 3) / 4 = 2 block rows of 3 * 16 = 48 bytes, 96 in all, while Rgba8 at the same size has 6
    // rows of 40 bytes, 240 in all.
    const uint32_t rows = f.compressed ? (height + 3) / 4 : height;
    // RowBytes and `rows` must count in the same unit, blocks or texels; both take it from the
    // format's `compressed` flag.
    return RowBytes(format, width) * rows;
}

} // namespace plat::gpu
