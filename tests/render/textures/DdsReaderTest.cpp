// The DDS reader on files made for the purpose: legacy pixel formats, level
// sizes, every texture kind and its subresource layout, the CPU conversions,
// and levels left out above a maximum size.
#include "render/textures/DdsReader.h"
#include "tests/render/textures/DdsTestFiles.h"
#include "tests/render/textures/TexelDecode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// ---- Legacy pixel formats ---------------------------------------------------------

struct PixelFormatCase {
    // Printed when the comparison fails; it plays no part in the lookup.
    const char* what;
    strDdsPixelFormat pf;
    // UNKNOWN stands for a pixel format the reader has no match for.
    ETextureFormat expected;
};

// Short names for the flags, to keep the table rows on one line.
constexpr uint32_t RGB = DDS_PF_RGB, LUM = DDS_PF_LUMINANCE, ALPHA = DDS_PF_ALPHA, CODE = DDS_PF_FOURCC;
// Set in the rows that have an alpha mask next to colour or luminance; the alpha-only rows use
// ALPHA instead.
constexpr uint32_t ALPHAPIXELS = 0x1;

// Builds a pixel format described by channel masks. The leading 32 is the structure's own size and
// the 0 after the flags is the unused code.
constexpr strDdsPixelFormat Masks(uint32_t flags, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return {32, flags, 0, bits, r, g, b, a};
}

// Builds a pixel format named by a code alone, with bit count and masks zero. The code is either
// four characters or a plain number such as 36 or 113.
constexpr strDdsPixelFormat Code(uint32_t code) { return {32, CODE, code, 0, 0, 0, 0, 0}; }

// Masks name bits of a little-endian value while the formats name channels from the lowest bit up,
// so a8r8g8b8 with red at 0xFF0000 is B8G8R8A8. A match takes the alpha mask into account:
// a8b8g8r8 maps to R8G8B8A8, yet the same colour masks without alpha give UNKNOWN. A flag that is
// tested first also settles the matter: rgb_before_luminance has the masks of l8 but stays UNKNOWN
// instead of being tried as luminance.
const PixelFormatCase PIXEL_FORMAT_CASES[] = {
    {"a1r5g5b5", Masks(RGB | ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000), ETextureFormat::B5G5R5A1_UNORM},
    {"x1r5g5b5", Masks(RGB, 16, 0x7C00, 0x03E0, 0x001F, 0), ETextureFormat::UNKNOWN},
    {"r5g6b5", Masks(RGB, 16, 0xF800, 0x07E0, 0x001F, 0), ETextureFormat::B5G6R5_UNORM},
    {"a4r4g4b4", Masks(RGB | ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000), ETextureFormat::B4G4R4A4_UNORM},
    {"a8b8g8r8", Masks(RGB | ALPHAPIXELS, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000), ETextureFormat::R8G8B8A8_UNORM},
    {"a8r8g8b8", Masks(RGB | ALPHAPIXELS, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), ETextureFormat::B8G8R8A8_UNORM},
    {"x8r8g8b8", Masks(RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0), ETextureFormat::B8G8R8X8_UNORM},
    {"x8b8g8r8", Masks(RGB, 32, 0xFF, 0xFF00, 0xFF0000, 0), ETextureFormat::UNKNOWN},
    {"a2b10g10r10", Masks(RGB | ALPHAPIXELS, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000),
     ETextureFormat::R10G10B10A2_UNORM},
    {"g16r16", Masks(RGB, 32, 0xFFFF, 0xFFFF0000, 0, 0), ETextureFormat::R16G16_UNORM},
    {"r32f_masks", Masks(RGB, 32, 0xFFFFFFFF, 0, 0, 0), ETextureFormat::R32_FLOAT},
    {"r8g8b8", Masks(RGB, 24, 0xFF0000, 0xFF00, 0xFF, 0), ETextureFormat::UNKNOWN},
    {"l8", Masks(LUM, 8, 0xFF, 0, 0, 0), ETextureFormat::R8_UNORM},
    {"l16", Masks(LUM, 16, 0xFFFF, 0, 0, 0), ETextureFormat::R16_UNORM},
    {"a8l8", Masks(LUM | ALPHAPIXELS, 16, 0xFF, 0, 0, 0xFF00), ETextureFormat::R8G8_UNORM},
    {"a4l4", Masks(LUM | ALPHAPIXELS, 8, 0x0F, 0, 0, 0xF0), ETextureFormat::UNKNOWN},
    {"a8", Masks(ALPHA, 8, 0, 0, 0, 0xFF), ETextureFormat::A8_UNORM},
    {"a16", Masks(ALPHA, 16, 0, 0, 0, 0xFFFF), ETextureFormat::UNKNOWN},
    {"dxt1", Code(DdsFourCC('D', 'X', 'T', '1')), ETextureFormat::BC1_UNORM},
    {"dxt2", Code(DdsFourCC('D', 'X', 'T', '2')), ETextureFormat::BC2_UNORM},
    {"dxt3", Code(DdsFourCC('D', 'X', 'T', '3')), ETextureFormat::BC2_UNORM},
    {"dxt4", Code(DdsFourCC('D', 'X', 'T', '4')), ETextureFormat::BC3_UNORM},
    {"dxt5", Code(DdsFourCC('D', 'X', 'T', '5')), ETextureFormat::BC3_UNORM},
    {"ati1", Code(DdsFourCC('A', 'T', 'I', '1')), ETextureFormat::BC4_UNORM},
    {"bc4u", Code(DdsFourCC('B', 'C', '4', 'U')), ETextureFormat::BC4_UNORM},
    {"bc4s", Code(DdsFourCC('B', 'C', '4', 'S')), ETextureFormat::BC4_SNORM},
    {"ati2", Code(DdsFourCC('A', 'T', 'I', '2')), ETextureFormat::BC5_UNORM},
    {"bc5u", Code(DdsFourCC('B', 'C', '5', 'U')), ETextureFormat::BC5_UNORM},
    {"bc5s", Code(DdsFourCC('B', 'C', '5', 'S')), ETextureFormat::BC5_SNORM},
    {"rgbg", Code(DdsFourCC('R', 'G', 'B', 'G')), ETextureFormat::R8G8_B8G8_UNORM},
    {"grgb", Code(DdsFourCC('G', 'R', 'G', 'B')), ETextureFormat::G8R8_G8B8_UNORM},
    {"number_36", Code(36), ETextureFormat::R16G16B16A16_UNORM},
    {"number_110", Code(110), ETextureFormat::R16G16B16A16_SNORM},
    {"number_111", Code(111), ETextureFormat::R16_FLOAT},
    {"number_112", Code(112), ETextureFormat::R16G16_FLOAT},
    {"number_113", Code(113), ETextureFormat::R16G16B16A16_FLOAT},
    {"number_114", Code(114), ETextureFormat::R32_FLOAT},
    {"number_115", Code(115), ETextureFormat::R32G32_FLOAT},
    {"number_116", Code(116), ETextureFormat::R32G32B32A32_FLOAT},
    {"number_117", Code(117), ETextureFormat::UNKNOWN},
    {"unknown_code", Code(DdsFourCC('A', 'B', 'C', 'D')), ETextureFormat::UNKNOWN},
    {"no_flags", Masks(0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), ETextureFormat::UNKNOWN},
    // The flags are tested RGB, luminance, alpha, code, in that order.
    {"rgb_before_code", {32, RGB | CODE, DdsFourCC('D', 'X', 'T', '1'), 16, 0xF800, 0x07E0, 0x001F, 0},
     ETextureFormat::B5G6R5_UNORM},
    {"rgb_before_luminance", Masks(RGB | LUM, 8, 0xFF, 0, 0, 0), ETextureFormat::UNKNOWN},
    {"luminance_before_alpha", Masks(LUM | ALPHA, 8, 0xFF, 0, 0, 0), ETextureFormat::R8_UNORM},
};

TEST(DdsFormat, LegacyPixelFormatsMapToTheirFormats)
{
    // A mismatch does not stop the loop, and its message names both the case and the format that
    // came out.
    for (const PixelFormatCase& c : PIXEL_FORMAT_CASES)
        EXPECT_EQ(DDSPixelFormatToDXGI(c.pf), c.expected)
            << c.what << ": " << TextureFormatName(DDSPixelFormatToDXGI(c.pf));
}

// ---- Formats and level sizes ----------------------------------------------------------

TEST(DdsFormat, BitsAndUpload)
{
    // Block formats count bits per texel as well: a BC1 block of 8 bytes covers 4 x 4 texels, so
    // 64 / 16 = 4 bits.
    EXPECT_EQ(DDSFormatBits(ETextureFormat::BC1_UNORM), 4u);
    EXPECT_EQ(DDSFormatBits(ETextureFormat::BC4_SNORM), 4u);
    EXPECT_EQ(DDSFormatBits(ETextureFormat::BC7_UNORM_SRGB), 8u);
    EXPECT_EQ(DDSFormatBits(ETextureFormat::R32G32B32_FLOAT), 96u);
    EXPECT_EQ(DDSFormatBits(ETextureFormat::R1_UNORM), 1u);
    EXPECT_EQ(DDSFormatBits(ETextureFormat::B4G4R4A4_UNORM), 16u);
    // 0 is the answer for a number that is no known format, so callers must check for it before
    // they calculate with it.
    EXPECT_EQ(DDSFormatBits(static_cast<ETextureFormat>(100)), 0u);
    EXPECT_EQ(DDSFormatBits(static_cast<ETextureFormat>(116)), 0u);
    EXPECT_EQ(DDSFormatBits(ETextureFormat::UNKNOWN), 0u);
    // Compares the text, not the pointers. An unknown number still gets a printable name, which
    // the failure messages in these tests make use of.
    EXPECT_STREQ(TextureFormatName(ETextureFormat::B5G6R5_UNORM), "B5G6R5_UNORM");
    EXPECT_STREQ(TextureFormatName(static_cast<ETextureFormat>(100)), "UNKNOWN");

    // These three are expanded to four bytes per texel on the CPU before upload; the conversion
    // tests further down check the resulting bytes.
    EXPECT_EQ(TextureUploadKind(ETextureFormat::A8_UNORM), ETextureUpload::ToRGBA8);
    EXPECT_EQ(TextureUploadKind(ETextureFormat::R8G8_B8G8_UNORM), ETextureUpload::ToRGBA8);
    EXPECT_EQ(TextureUploadKind(ETextureFormat::G8R8_G8B8_UNORM), ETextureUpload::ToRGBA8);
    EXPECT_EQ(TextureUploadKind(ETextureFormat::R8_UNORM), ETextureUpload::Direct);
    EXPECT_EQ(TextureUploadKind(ETextureFormat::B5G5R5A1_UNORM), ETextureUpload::Direct);
    EXPECT_EQ(TextureUploadKind(ETextureFormat::BC7_UNORM), ETextureUpload::Direct);
    // None differs from an unknown format: the reader can name these, but they have no way to be
    // uploaded as a texture.
    EXPECT_EQ(TextureUploadKind(ETextureFormat::R24G8_TYPELESS), ETextureUpload::None);
    EXPECT_EQ(TextureUploadKind(ETextureFormat::D32_FLOAT), ETextureUpload::None);
}

struct SurfaceCase {
    // A level's format and size in texels, followed by what the size function must return for it.
    ETextureFormat format;
    uint32_t width, height;
    // For block formats a row is a row of blocks, so rows is the height divided by 4 and rounded
    // up. The values are 64 bits wide because the largest surface does not fit in 32.
    uint64_t bytes, row, rows;
};

TEST(DdsFormat, SurfaceSizes)
{
    // Partial units are rounded up. BC1 at 5 x 5 needs 2 x 2 blocks: 16 bytes a row, 2 rows, 32
    // bytes. R8G8_B8G8 stores pairs in 4 bytes, so 3 texels take 2 pairs, or 8 bytes. R1 with 9
    // texels takes 2 bytes a row. A width of 0 gives a row of 0 bytes but still counts 1 row. The
    // last case is 262144 x 16384 = 2^32 bytes, which would become 0 in 32 bits.
    const SurfaceCase cases[] = {
        {ETextureFormat::BC1_UNORM, 1, 1, 8, 8, 1},
        {ETextureFormat::BC1_UNORM, 4, 4, 8, 8, 1},
        {ETextureFormat::BC1_UNORM, 5, 5, 32, 16, 2},
        {ETextureFormat::BC1_UNORM, 0, 4, 0, 0, 1},
        {ETextureFormat::BC4_UNORM, 2, 2, 8, 8, 1},
        {ETextureFormat::BC3_UNORM, 1, 1, 16, 16, 1},
        {ETextureFormat::BC7_UNORM, 8, 4, 32, 32, 1},
        {ETextureFormat::R8G8_B8G8_UNORM, 3, 2, 16, 8, 2},
        {ETextureFormat::B8G8R8A8_UNORM, 3, 2, 24, 12, 2},
        {ETextureFormat::B5G6R5_UNORM, 3, 1, 6, 6, 1},
        {ETextureFormat::R1_UNORM, 9, 2, 4, 2, 2},
        {ETextureFormat::R32G32B32_FLOAT, 3, 1, 36, 36, 1},
        {ETextureFormat::R32G32B32A32_FLOAT, 16384, 16384, 4294967296ull, 262144, 16384},
    };
    for (const SurfaceCase& c : cases) {
        // Set to zero for every case, so a value that the function failed to write cannot be left
        // over from the case before.
        uint64_t bytes = 0, row = 0, rows = 0;
        DDSSurfaceSize(c.width, c.height, c.format, &bytes, &row, &rows);
        EXPECT_EQ(bytes, c.bytes) << TextureFormatName(c.format) << " " << c.width << "x" << c.height;
        EXPECT_EQ(row, c.row) << TextureFormatName(c.format) << " " << c.width << "x" << c.height;
        EXPECT_EQ(rows, c.rows) << TextureFormatName(c.format) << " " << c.width << "x" << c.height;
    }
}

// ---- Kinds and the subresource layout -------------------------------------------------

struct KindCase {
    // Also the name of the file the case is written to, so it must be unique in the table.
    const char* what;
    // What the test writer is asked to produce; the expected sizes are taken from here too.
    ddsw::Desc desc;
    EDdsKind kind;
    uint32_t items;    // array items, six per cube
};

// Describes a texture that carries the DX10 header. For a cube, arraySize counts whole cubes, not
// faces, so a size of 2 is read back as 12 items.
ddsw::Desc Dx10(ddsw::Format format, ddsw::Dimension dimension, uint32_t w, uint32_t h, uint32_t d,
                uint32_t arraySize, bool cube, uint32_t mips)
{
    ddsw::Desc desc = ddsw::MakeDesc(format, w, h, mips);
    // Arrays and 1D textures depend on this: the legacy header has no array size and no dimension
    // field.
    desc.dx10 = true;
    desc.dimension = dimension;
    desc.depth = d;
    desc.arraySize = arraySize;
    desc.cube = cube;
    return desc;
}

// A cube without the DX10 header, to cover the legacy way of marking one. Its four levels are the
// full chain of 8 x 8.
ddsw::Desc LegacyCube()
{
    ddsw::Desc desc = ddsw::MakeDesc(ddsw::FMT_B8G8R8A8_UNORM, 8, 8, 4);
    desc.cube = true;
    return desc;
}

// Sizes are chosen so that the sides reach 1 at different levels: 16 x 8 with five levels ends in
// 2 x 1 and 1 x 1, and the volume 8 x 4 x 2 is one slice deep from its second level on.
const KindCase KIND_CASES[] = {
    {"line", Dx10(ddsw::FMT_R8G8B8A8_UNORM, ddsw::Dimension::Tex1D, 64, 1, 1, 1, false, 7), EDdsKind::Tex1D, 1},
    {"line_array", Dx10(ddsw::FMT_R8G8B8A8_UNORM, ddsw::Dimension::Tex1D, 64, 1, 1, 3, false, 7),
     EDdsKind::Tex1DArray, 3},
    {"flat", ddsw::MakeDesc(ddsw::FMT_BC1_UNORM, 16, 8, 5), EDdsKind::Tex2D, 1},
    {"flat_array", Dx10(ddsw::FMT_BC1_UNORM, ddsw::Dimension::Tex2D, 16, 8, 1, 5, false, 5), EDdsKind::Tex2DArray,
     5},
    {"cube", LegacyCube(), EDdsKind::Cube, 6},
    {"dx10_cube", Dx10(ddsw::FMT_BC7_UNORM, ddsw::Dimension::Tex2D, 16, 16, 1, 1, true, 5), EDdsKind::Cube, 6},
    {"cube_array", Dx10(ddsw::FMT_BC1_UNORM, ddsw::Dimension::Tex2D, 16, 16, 1, 2, true, 5), EDdsKind::CubeArray,
     12},
    {"volume", Dx10(ddsw::FMT_R8_UNORM, ddsw::Dimension::Tex3D, 8, 4, 2, 1, false, 4), EDdsKind::Tex3D, 1},
};

// Reads a generated file back and checks the description, then walks the subresources in file
// order. The expected pitches come from the test writer's own size functions, not from the
// reader's, so a mistake in the reader does not confirm itself.
void ExpectLayout(const KindCase& c)
{
    const std::vector<uint8_t> bytes = ddstest::BuildTestFile(c.desc);
    const std::string path = ddstest::WriteTestFile(std::string(c.what) + ".dds", bytes);
    strDdsFile file;
    strDdsTexture t;
    // A failed ASSERT leaves this helper alone; the calling loop goes on with the next kind.
    ASSERT_EQ(ReadDDSTexture(path.c_str(), &file, &t), G_OK);

    EXPECT_EQ(t.kind, c.kind);
    EXPECT_EQ(t.arraySize, c.items);
    EXPECT_EQ(t.cube, c.kind == EDdsKind::Cube || c.kind == EDdsKind::CubeArray);
    EXPECT_EQ(t.mipCount, c.desc.mipCount);
    EXPECT_EQ(t.skippedMips, 0u);
    EXPECT_EQ(t.width, c.desc.width);
    EXPECT_EQ(t.height, c.desc.height);
    // Anything but a volume must report a depth of 1, whatever the header says.
    EXPECT_EQ(t.depth, c.desc.dimension == ddsw::Dimension::Tex3D ? c.desc.depth : 1u);
    // None of the formats in this table needs a CPU conversion, so the pixels are used straight
    // from the file and the converted buffer stays empty.
    EXPECT_EQ(t.format, t.uploadFormat);
    EXPECT_TRUE(t.converted.empty());
    // Has to hold before the loop, which derives item and level from the index and would otherwise
    // check a wrong number of entries.
    ASSERT_EQ(t.subresources.size(), size_t{c.items} * c.desc.mipCount);

    // Item by item, each with its levels from the largest, back to back from
    // the end of the headers to the end of the file.
    uint64_t offset = file.dataOffset;
    for (size_t i = 0; i < t.subresources.size(); ++i) {
        const strDdsSubresource& s = t.subresources[i];
        // The index counts levels fastest: with five levels, index 7 is level 2 of item 1, from 7
        // % 5 and 7 / 5.
        const uint32_t mip = static_cast<uint32_t>(i % t.mipCount);
        EXPECT_EQ(s.item, i / t.mipCount) << i;
        EXPECT_EQ(s.mip, mip) << i;
        // Shifting alone would reach 0: a height of 8 at level 4 gives 8 >> 4 = 0, and the level
        // is 1 texel high.
        EXPECT_EQ(s.width, std::max(1u, t.width >> mip)) << i;
        EXPECT_EQ(s.height, std::max(1u, t.height >> mip)) << i;
        EXPECT_EQ(s.depth, std::max(1u, t.depth >> mip)) << i;
        EXPECT_EQ(s.rowPitch, ddsw::RowBytes(c.desc.format, s.width)) << i;
        EXPECT_EQ(s.slicePitch, ddsw::LevelBytes(c.desc.format, s.width, s.height)) << i;
        // The depth shrinks with the level like the other sides. The 8 x 4 x 2 volume of one-byte
        // texels has levels of 64, 8, 2 and 1 bytes.
        EXPECT_EQ(s.size, s.slicePitch * s.depth) << i;
        EXPECT_EQ(s.offset, offset) << i;
        // Taken from the entry just checked, so a gap or an overlap shows up at the entry after
        // it.
        offset += s.size;
    }
    // Catches what the loop cannot: pixel data left over behind the last subresource.
    EXPECT_EQ(offset, bytes.size());
}

TEST(DdsLayout, EveryKindLaysOutEveryLevelOfEveryItem)
{
    for (const KindCase& c : KIND_CASES) {
        SCOPED_TRACE(c.what);
        ExpectLayout(c);
    }
}

TEST(DdsLayout, MipCountZeroReadsAsOne)
{
    // The file has a single level, so its pixel data already suits a count read as one, and just
    // the header field has to change.
    std::vector<uint8_t> bytes = ddstest::BuildTestFile(ddsw::MakeDesc(ddsw::FMT_BC1_UNORM, 8, 8, 1));
    // 28 is the offset of the mip count in the file.
    ddstest::Set32(bytes, 28, 0);
    const std::string path = ddstest::WriteTestFile("mips_zero.dds", bytes);
    strDdsFile file;
    strDdsTexture t;
    ASSERT_EQ(ReadDDSTexture(path.c_str(), &file, &t), G_OK);
    EXPECT_EQ(t.mipCount, 1u);
    EXPECT_EQ(t.subresources.size(), 1u);
}

TEST(DdsLayout, LevelsAboveTheMaximumSizeAreLeftOut)
{
    // Two items of five levels (16, 8, 4, 2, 1); at most 4 keeps three of each.
    const ddsw::Desc desc = Dx10(ddsw::FMT_R8G8B8A8_UNORM, ddsw::Dimension::Tex2D, 16, 16, 1, 2, false, 5);
    const std::string path = ddstest::WriteTestFile("max_size.dds", ddstest::BuildTestFile(desc));
    strDdsFile file;
    // Reading and describing are called separately here because the maximum size is an argument of
    // the second step.
    ASSERT_EQ(ReadDDSFile(path.c_str(), &file), G_OK);
    strDdsTexture t;
    // The limit of 4 applies to the sides of the levels: 16 and 8 are dropped, and 4 is kept
    // because it does not exceed the limit.
    ASSERT_EQ(DDSDescribeTexture(file, 4, &t), G_OK);
    EXPECT_EQ(t.skippedMips, 2u);
    EXPECT_EQ(t.mipCount, 3u);
    // The texture's size is that of the first level kept, not the one in the header.
    EXPECT_EQ(t.width, 4u);
    EXPECT_EQ(t.height, 4u);
    ASSERT_EQ(t.subresources.size(), 6u);
    // The texels of the five levels of one item times 4 bytes: 341 * 4 = 1364. The dropped levels
    // are included, since they still lie in the file and have to be stepped over.
    const uint64_t itemBytes = (256 + 64 + 16 + 4 + 1) * 4;
    // The first level kept lies behind the headers and the two dropped levels: 148 + 320 * 4 =
    // 1428.
    EXPECT_EQ(t.subresources[0].offset, 148u + (256 + 64) * 4);
    EXPECT_EQ(t.subresources[0].width, 4u);
    // Levels are numbered anew from the first one kept.
    EXPECT_EQ(t.subresources[0].mip, 0u);
    EXPECT_EQ(t.subresources[2].width, 1u);
    // With three levels kept per item, index 3 starts the second item.
    EXPECT_EQ(t.subresources[3].item, 1u);
    // 148 + 1364 + 1280 = 2792: the second item skips its own two large levels as well.
    EXPECT_EQ(t.subresources[3].offset, 148u + itemBytes + (256 + 64) * 4);

    // A file of one level keeps it whatever its size.
    const ddsw::Desc single = ddsw::MakeDesc(ddsw::FMT_R8G8B8A8_UNORM, 16, 16, 1);
    // The file and texture objects are used again, so this also shows that a second read replaces
    // the earlier contents.
    const std::string singlePath = ddstest::WriteTestFile("max_size_single.dds", ddstest::BuildTestFile(single));
    ASSERT_EQ(ReadDDSFile(singlePath.c_str(), &file), G_OK);
    ASSERT_EQ(DDSDescribeTexture(file, 4, &t), G_OK);
    // The limit drops levels but does not scale: with no smaller level to fall back on, 16 x 16
    // stays although it is above 4.
    EXPECT_EQ(t.width, 16u);
    EXPECT_EQ(t.mipCount, 1u);
    EXPECT_EQ(t.skippedMips, 0u);
}

// ---- Headers written by hand -------------------------------------------------------

// A file put together byte by byte from the header's offsets: magic at 0,
// size 124 at 4, flags 8, height 12, width 16, pitch 20 (not used), depth
// 24, mip count 28, pixel format at 76 (size 32, flags 80, code 84, bits 88,
// masks 92-107), caps2 at 112; the DX10 header at 128 (format, dimension,
// misc flags, array size, second misc flags), the pixels at 128 or 148.
struct HandHeader {
    // The default flags include the height bit 0x2, which the line case leaves out, and lack the
    // volume bit 0x800000, which the volume cases add.
    uint32_t flags = 0x1007, height = 0, width = 0, depth = 0, mips = 0;
    uint32_t pfFlags = 0, code = 0, bits = 0, masks[4] = {};
    uint32_t caps2 = 0;
    bool dx10 = false;
    uint32_t dxgi = 0, dimension = 0, misc = 0, arraySize = 0;
    // Bytes of pixel data behind the headers. It must match the size that the other fields imply,
    // as the test expects the last subresource to end at the end of the file.
    uint32_t pixelBytes = 0;
};

// Lays out the file without the test writer, so that a wrong offset shared by writer and reader
// would still be noticed. Fields that the reader has to ignore are filled with conspicuous values
// instead of zeros.
std::vector<uint8_t> HandFile(const HandHeader& h)
{
    const size_t start = h.dx10 ? 148 : 128;
    std::vector<uint8_t> b(start + h.pixelBytes, 0);
    // Stores 32 bits with the lowest byte first, as the format requires, whatever the byte order
    // of the machine: put(4, 124) writes 124, 0, 0, 0. The caller must keep at + 4 within the
    // buffer.
    const auto put = [&b](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'D', b[1] = 'D', b[2] = 'S', b[3] = ' ';
    put(4, 124);
    put(8, h.flags);
    put(12, h.height);
    put(16, h.width);
    put(20, 0xDEADBEEF);   // pitch or linear size: not used
    put(24, h.depth);
    put(28, h.mips);
    // Covers the eleven words from 32 to 75, up to the pixel format at 76.
    for (size_t at = 32; at < 76; at += 4)
        put(at, 0x5A5A5A5A);   // reserved
    put(76, 32);
    put(80, h.pfFlags);
    // With the DX10 header this code takes the place of the case's own, since it is what announces
    // the extra header at 128.
    put(84, h.dx10 ? 0x30315844 : h.code);   // "DX10"
    put(88, h.bits);
    for (int i = 0; i < 4; ++i)
        put(92 + 4 * i, h.masks[i]);
    put(108, 0x1000);   // caps: not used
    put(112, h.caps2);
    // Written for DX10 files only: in a legacy file these offsets already belong to the pixels.
    if (h.dx10) {
        put(128, h.dxgi);
        put(132, h.dimension);
        put(136, h.misc);
        put(140, h.arraySize);
        put(144, 0x77);   // second misc flags: not used
    }
    // Gives each byte the low eight bits of its file offset, so the first pixel byte is 128 in a
    // legacy file and 148 in a DX10 one.
    for (size_t i = start; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>(i);
    return b;
}

// A header together with the description it must produce. The expected numbers are written out by
// hand and not calculated, so they depend on neither the reader nor the test writer.
struct HandCase {
    const char* what;
    HandHeader header;
    EDdsKind kind;
    ETextureFormat format;
    // items counts cube faces one by one, so a single cube has 6, unlike the array size in the
    // header.
    uint32_t width, height, depth, items, mips;
    uint32_t rowPitch;          // of the first level
    uint64_t lastOffset;        // of the last subresource, from the file's start
};

// A legacy header with 32-bit texels. pixelBytes is up to the caller, because it depends on the
// number of levels and faces.
HandHeader Rgba8(uint32_t width, uint32_t height, uint32_t mips, uint32_t pixelBytes)
{
    HandHeader h;
    h.width = width, h.height = height, h.mips = mips, h.pixelBytes = pixelBytes;
    // 0x41 joins the RGB flag with the alpha flag 0x1, so the masks decide the format.
    h.pfFlags = 0x41, h.bits = 32;
    // Red sits in the lowest byte, which makes this R8G8B8A8; the cube case swaps red and blue to
    // get B8G8R8A8.
    h.masks[0] = 0xFF, h.masks[1] = 0xFF00, h.masks[2] = 0xFF0000, h.masks[3] = 0xFF000000;
    return h;
}

// A DX10 header with one level. Flag 0x4 says that the code field is valid; without it the reader
// would have no reason to look for the extra header. Depth and misc stay 0 for the caller to set
// where needed.
HandHeader Dx10Hand(uint32_t dxgi, uint32_t dimension, uint32_t width, uint32_t height, uint32_t arraySize,
                    uint32_t pixelBytes)
{
    HandHeader h;
    h.dx10 = true, h.pfFlags = 0x4, h.dxgi = dxgi, h.dimension = dimension;
    h.width = width, h.height = height, h.mips = 1, h.arraySize = arraySize, h.pixelBytes = pixelBytes;
    return h;
}

// Builds the cases in a function because several headers are a helper's result with a field or two
// changed afterwards.
std::vector<HandCase> HandCases()
{
    std::vector<HandCase> cases;
    // 4 x 2 and 2 x 1 texels of 4 bytes: levels at 128 and 160.
    cases.push_back({"rgba8_two_levels", Rgba8(4, 2, 2, 40), EDdsKind::Tex2D, ETextureFormat::R8G8B8A8_UNORM, 4, 2,
                     1, 1, 2, 16, 160});
    HandHeader dxt1;
    // With a single subresource, the last offset expected below is simply the start of the data.
    dxt1.width = 8, dxt1.height = 4, dxt1.mips = 1, dxt1.pfFlags = 0x4, dxt1.pixelBytes = 16;
    dxt1.code = 0x31545844;   // "DXT1": two 8-byte blocks in one row
    cases.push_back({"dxt1", dxt1, EDdsKind::Tex2D, ETextureFormat::BC1_UNORM, 8, 4, 1, 1, 1, 16, 128});
    HandHeader volume;
    // The volume bit is added to the default flags, keeping the height and width bits. One level
    // of 2 x 2 x 3 one-byte texels makes the 12 bytes of pixels.
    volume.flags |= 0x800000, volume.width = 2, volume.height = 2, volume.depth = 3, volume.mips = 1;
    volume.pfFlags = 0x20000, volume.bits = 8, volume.masks[0] = 0xFF, volume.pixelBytes = 12;
    cases.push_back({"l8_volume", volume, EDdsKind::Tex3D, ETextureFormat::R8_UNORM, 2, 2, 3, 1, 1, 2, 128});
    HandHeader cube = Rgba8(1, 1, 1, 24);
    // Faces of one 4-byte texel make 24 bytes, and the sixth starts after five of them, at 148.
    cube.masks[0] = 0xFF0000, cube.masks[2] = 0xFF;   // A8R8G8B8
    // The cube bit and the bits of all six faces. With one of the face bits missing the reader
    // refuses the file, as the damage tests check.
    cube.caps2 = 0xFE00;
    cases.push_back({"bgra8_cube", cube, EDdsKind::Cube, ETextureFormat::B8G8R8A8_UNORM, 1, 1, 1, 6, 1, 4,
                     128 + 5 * 4});
    // DXGI 28 (R8G8B8A8_UNORM), 2D, three items of 2 x 1.
    cases.push_back({"dx10_array", Dx10Hand(28, 3, 2, 1, 3, 24), EDdsKind::Tex2DArray,
                     ETextureFormat::R8G8B8A8_UNORM, 2, 1, 1, 3, 1, 8, 148 + 2 * 8});
    // DXGI 71 (BC1_UNORM), 2D with the cube bit: six faces of one block.
    HandHeader dxCube = Dx10Hand(71, 3, 4, 4, 1, 48);
    // The array size stays 1 although six faces follow: 6 * 8 = 48 bytes, with the last face at
    // 148 + 40 = 188.
    dxCube.misc = 0x4;
    cases.push_back({"dx10_cube", dxCube, EDdsKind::Cube, ETextureFormat::BC1_UNORM, 4, 4, 1, 6, 1, 8,
                     148 + 5 * 8});
    // DXGI 61 (R8_UNORM), 1D: height and depth become 1.
    HandHeader line = Dx10Hand(61, 2, 8, 0, 1, 8);
    // The header's height is 0 here, which would be invalid for a 2D texture but is not looked at
    // for a line without this bit.
    line.flags = 0x1005;   // no height bit
    cases.push_back({"dx10_line", line, EDdsKind::Tex1D, ETextureFormat::R8_UNORM, 8, 1, 1, 1, 1, 8, 148});
    // DXGI 61, 3D with the volume flag.
    HandHeader dxVolume = Dx10Hand(61, 4, 2, 2, 1, 8);
    // The volume bit is needed even though the dimension field already says 3D; a DX10 volume
    // without it is refused. The two slices of 4 bytes make one subresource of 8, so its offset is
    // 148.
    dxVolume.flags |= 0x800000, dxVolume.depth = 2;
    cases.push_back({"dx10_volume", dxVolume, EDdsKind::Tex3D, ETextureFormat::R8_UNORM, 2, 2, 2, 1, 1, 2, 148});
    return cases;
}

// Checks parsing and describing on bytes in memory, so neither the file system nor the test writer
// is involved.
TEST(DdsLayout, HeadersWrittenByHandReadAtTheirOffsets)
{
    for (const HandCase& c : HandCases()) {
        SCOPED_TRACE(c.what);
        strDdsFile file;
        // Filled in directly in place of ReadDDSFile. DDSParseFile has to run before the
        // description, which relies on the header fields and data offset it finds.
        file.bytes = HandFile(c.header);
        ASSERT_EQ(DDSParseFile(&file), G_OK);
        EXPECT_EQ(file.hasDx10, c.header.dx10);
        EXPECT_EQ(file.dataOffset, c.header.dx10 ? 148u : 128u);
        EXPECT_EQ(file.dataSize, c.header.pixelBytes);
        strDdsTexture t;
        // A maximum size of 0 means no limit: the case with two levels must keep both.
        ASSERT_EQ(DDSDescribeTexture(file, 0, &t), G_OK);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.format, c.format);
        EXPECT_EQ(t.width, c.width);
        EXPECT_EQ(t.height, c.height);
        EXPECT_EQ(t.depth, c.depth);
        EXPECT_EQ(t.arraySize, c.items);
        EXPECT_EQ(t.mipCount, c.mips);
        // Has to stop the test on failure, since front() and back() below are undefined on an
        // empty vector.
        ASSERT_EQ(t.subresources.size(), size_t{c.items} * c.mips);
        EXPECT_EQ(t.subresources.front().offset, file.dataOffset);
        EXPECT_EQ(t.subresources.front().rowPitch, c.rowPitch);
        EXPECT_EQ(t.subresources.back().offset, c.lastOffset);
        // The last subresource ends exactly with the file, so the sizes are right as well as the
        // offsets.
        EXPECT_EQ(t.subresources.back().offset + t.subresources.back().size, file.bytes.size());
    }
}

// ---- CPU conversions -------------------------------------------------------------------

struct ConvertedTexel {
    // Position of a texel in the level, counted from the top left corner.
    uint32_t x, y;
    // The four bytes expected there after the conversion, in the order they lie in memory.
    uint8_t r, g, b, a;
};

// Source bytes in the file's format and a selection of texels to look up in the result.
struct ConversionCase {
    const char* what;
    ddsw::Format format;
    uint32_t width, height;
    std::vector<uint8_t> pixels;       // level 0 only
    std::vector<ConvertedTexel> texels;
};

TEST(DdsConversion, FormatsWithoutAGlFormBecomeRgba8)
{
    // Alpha-only texels become black with the alpha kept. The paired formats get alpha 255 and
    // differ in the order of bytes: R G B G in the first, G R G B in the second. The rgbg row is 3
    // texels wide but stored as two whole pairs, so the last green, 80, belongs to no texel and
    // must not appear.
    const ConversionCase cases[] = {
        {"a8", ddsw::FMT_A8_UNORM, 2, 2, {10, 20, 30, 40}, {{0, 0, 0, 0, 0, 10}, {1, 0, 0, 0, 0, 20}, {1, 1, 0, 0, 0, 40}}},
        // A pair of pixels shares red and blue; each has its own green.
        {"rgbg", ddsw::FMT_R8G8_B8G8_UNORM, 3, 1, {10, 20, 30, 40, 50, 60, 70, 80},
         {{0, 0, 10, 20, 30, 255}, {1, 0, 10, 40, 30, 255}, {2, 0, 50, 60, 70, 255}}},
        {"grgb", ddsw::FMT_G8R8_G8B8_UNORM, 4, 1, {20, 10, 40, 30, 60, 50, 80, 70},
         {{0, 0, 10, 20, 30, 255}, {1, 0, 10, 40, 30, 255}, {2, 0, 50, 60, 70, 255}, {3, 0, 50, 80, 70, 255}}},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ddsw::Desc desc = ddsw::MakeDesc(c.format, c.width, c.height, 1);
        const std::string path = ddstest::WriteTestFile(std::string("convert_") + c.what + ".dds",
                                                        ddsw::BuildFile(desc, c.pixels));
        strDdsFile file;
        strDdsTexture t;
        ASSERT_EQ(ReadDDSTexture(path.c_str(), &file, &t), G_OK);
        // The two sides are different enum types with the same numbering, so they are compared as
        // integers. The format keeps saying what the file held; uploadFormat says what the pixels
        // are now.
        EXPECT_EQ(static_cast<uint32_t>(t.format), static_cast<uint32_t>(c.format));
        EXPECT_EQ(t.uploadFormat, ETextureFormat::R8G8B8A8_UNORM);
        ASSERT_EQ(t.subresources.size(), 1u);
        EXPECT_EQ(t.subresources[0].rowPitch, c.width * 4);
        // Four bytes for each real texel: the padding texel of an odd width is not carried over.
        EXPECT_EQ(t.converted.size(), size_t{c.width} * c.height * 4);
        for (const ConvertedTexel& e : c.texels) {
            // The offset is relative to what DDSPixels returns, which for a converted texture is
            // the new buffer. For texel (1,1) of the 2 x 2 case this gives 0 + 1 * 8 + 1 * 4 =
            // byte 12.
            const uint8_t* p = DDSPixels(file, t) + t.subresources[0].offset + e.y * t.subresources[0].rowPitch + e.x * 4;
            EXPECT_EQ(p[0], e.r) << e.x << "," << e.y;
            EXPECT_EQ(p[1], e.g) << e.x << "," << e.y;
            EXPECT_EQ(p[2], e.b) << e.x << "," << e.y;
            EXPECT_EQ(p[3], e.a) << e.x << "," << e.y;
        }
    }
}

// Marks each level of each face with its own alpha, so a level that was skipped or taken from the
// wrong place is recognised by its value.
TEST(DdsConversion, EveryLevelAndItemIsConverted)
{
    // An alpha-only cube with three levels: face f, level m holds alpha f * 16 + m.
    ddsw::Desc desc = ddsw::MakeDesc(ddsw::FMT_A8_UNORM, 4, 4, 3);
    desc.cube = true;
    std::vector<uint8_t> pixels;
    // Faces outside and levels inside, the order in which the file stores them. A face takes 16 +
    // 4 + 1 = 21 bytes, the cube 126.
    for (uint8_t face = 0; face < 6; ++face)
        for (uint8_t m = 0; m < 3; ++m)
            pixels.insert(pixels.end(), size_t{4u >> m} * (4u >> m), static_cast<uint8_t>(face * 16 + m));
    const std::string path = ddstest::WriteTestFile("convert_cube.dds", ddsw::BuildFile(desc, pixels));
    strDdsFile file;
    strDdsTexture t;
    ASSERT_EQ(ReadDDSTexture(path.c_str(), &file, &t), G_OK);
    // Six faces of three levels.
    ASSERT_EQ(t.subresources.size(), 18u);
    // Starts at 0 and not behind the headers, because the offsets of a converted texture count
    // from the start of the converted buffer.
    uint64_t offset = 0;
    for (size_t i = 0; i < t.subresources.size(); ++i) {
        const strDdsSubresource& s = t.subresources[i];
        EXPECT_EQ(s.offset, offset);
        EXPECT_EQ(s.rowPitch, s.width * 4);
        offset += s.size;
        strTexelF texel;
        // Looks at the last texel of the level, the one that a conversion stopping short would
        // miss.
        ASSERT_TRUE(DecodeTexel(file, t, i, s.width - 1, s.height - 1, 0, &texel));
        // The decoder returns 0 to 1, so it is scaled back to the byte: index 17 is face 5, level
        // 2, and holds 5 * 16 + 2 = 82.
        EXPECT_FLOAT_EQ(texel.a * 255.0f, static_cast<float>(s.item * 16 + s.mip)) << i;
        EXPECT_EQ(texel.r, 0.0f);
    }
    // 126 texels of 4 bytes make 504: the buffer holds the 18 levels back to back with nothing
    // behind them.
    EXPECT_EQ(offset, t.converted.size());
}

} // namespace
