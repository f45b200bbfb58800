// Damaged and unsupported DDS files: each is refused with its result and a
// log line, reads nothing past the file, and never crashes.
#include "render/textures/DdsReader.h"
#include "tests/render/textures/DdsTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ddstest::Get32;
using ddstest::Set32;

// Header field offsets in the file (the magic takes the first four bytes).
constexpr size_t AT_SIZE = 4, AT_FLAGS = 8, AT_HEIGHT = 12, AT_WIDTH = 16, AT_DEPTH = 24, AT_MIPS = 28;
// AT_PF_MASKS is the first of the four channel masks, which lie four bytes apart, so the green and
// blue masks are reached as AT_PF_MASKS + 4 and + 8.
constexpr size_t AT_PF_SIZE = 76, AT_PF_FLAGS = 80, AT_PF_CODE = 84, AT_PF_BITS = 88, AT_PF_MASKS = 92;
constexpr size_t AT_CAPS2 = 112;
// The DX10 header starts at 128, right behind the 4-byte magic and the 124-byte main header, and
// takes 20 bytes. Pixels therefore begin at 148 in a DX10 file and at 128 in a legacy one, which
// is where the truncation sizes in the table come from.
constexpr size_t AT_DX10_FORMAT = 128, AT_DX10_DIMENSION = 132, AT_DX10_ARRAY = 140;

// The starting points for damage. Volumes and cubes exist in a legacy and a DX10 form because they
// state their kind in different fields: a legacy cube in caps2, a DX10 one in the extra header,
// where the array size can be damaged too.
enum class Base { BC1, Dx10BC7, Dx10Cube, Dx10Volume, Dx10Line, Volume, Cube };

// Describes the intact file that a case damages. Mip counts are full chains, so a count one higher
// is already too long: 64 x 64 has the 7 levels 64, 32, 16, 8, 4, 2, 1, and the case
// mips_beyond_chain writes 8.
ddsw::Desc MakeBase(Base base)
{
    // No default label follows: a new Base value needs its own case here, or it yields this
    // default description.
    ddsw::Desc d;
    switch (base) {
    case Base::BC1:
        d = ddsw::MakeDesc(ddsw::FMT_BC1_UNORM, 64, 64, 7);
        break;
    case Base::Dx10BC7:
        d = ddsw::MakeDesc(ddsw::FMT_BC7_UNORM, 64, 64, 7);
        break;
    case Base::Dx10Cube:
        d = ddsw::MakeDesc(ddsw::FMT_BC1_UNORM, 16, 16, 5);
        d.dx10 = true;
        d.cube = true;
        break;
    // Both volumes are the same 8 x 8 x 8 texture and differ in the header alone, so the depth
    // cases damage the legacy fields and the array case the DX10 ones.
    case Base::Dx10Volume:
    case Base::Volume:
        d = ddsw::MakeDesc(ddsw::FMT_R8_UNORM, 8, 8, 4);
        d.dx10 = base == Base::Dx10Volume;
        d.dimension = ddsw::Dimension::Tex3D;
        d.depth = 8;
        break;
    case Base::Dx10Line:
        d = ddsw::MakeDesc(ddsw::FMT_R8G8B8A8_UNORM, 64, 1, 7);
        d.dx10 = true;
        d.dimension = ddsw::Dimension::Tex1D;
        break;
    case Base::Cube:
        d = ddsw::MakeDesc(ddsw::FMT_B8G8R8A8_UNORM, 8, 8, 4);
        d.cube = true;
        break;
    }
    return d;
}

// One way to spoil a base file and the result it must give. The damage is a plain function
// pointer, so its lambda can capture nothing; the name also becomes the file name and must be
// unique and valid as one.
struct DamageCase {
    const char* name;
    Base base;
    void (*damage)(std::vector<uint8_t>& bytes);
    GResult expected;
};

// Used to cut the file short. A larger size would append zero bytes instead, and the headers keep
// claiming the old amount of data either way.
void Resize(std::vector<uint8_t>& b, size_t size) { b.resize(size); }

// Limits are tested from both sides where the accepted value leads on to the data check: depth
// 2048 gives G_HANDLE_EOF because the file is too short, while 2049 gives G_NOT_SUPPORTED. The
// same holds for array sizes 2048 and 2049. A cube counts six items, so 342 cubes make 2052 and
// exceed 2048, though 342 itself does not. Header cuts stop one byte early, at 127 of 128 and 147
// of 148.
const DamageCase DAMAGE_CASES[] = {
    // The file and its headers.
    {"empty", Base::BC1, [](std::vector<uint8_t>& b) { b.clear(); }, G_FAIL},
    {"header_cut", Base::BC1, [](std::vector<uint8_t>& b) { Resize(b, 100); }, G_FAIL},
    {"header_127", Base::BC1, [](std::vector<uint8_t>& b) { Resize(b, 127); }, G_FAIL},
    {"bad_magic", Base::BC1, [](std::vector<uint8_t>& b) { b[3] = 'X'; }, G_FAIL},
    {"header_size", Base::BC1, [](std::vector<uint8_t>& b) { Set32(b, AT_SIZE, 123); }, G_FAIL},
    {"pixel_format_size", Base::BC1, [](std::vector<uint8_t>& b) { Set32(b, AT_PF_SIZE, 0); }, G_FAIL},
    {"dx10_header_missing", Base::Dx10BC7, [](std::vector<uint8_t>& b) { Resize(b, 128); }, G_FAIL},
    {"dx10_header_cut", Base::Dx10BC7, [](std::vector<uint8_t>& b) { Resize(b, 147); }, G_FAIL},
    // Pixel data shorter than the header says.
    {"last_mip_cut", Base::BC1, [](std::vector<uint8_t>& b) { Resize(b, b.size() - 4); }, G_HANDLE_EOF},
    {"no_pixel_data", Base::BC1, [](std::vector<uint8_t>& b) { Resize(b, 128); }, G_HANDLE_EOF},
    {"dx10_data_cut", Base::Dx10BC7, [](std::vector<uint8_t>& b) { Resize(b, 148 + 100); }, G_HANDLE_EOF},
    {"cube_face_cut", Base::Dx10Cube, [](std::vector<uint8_t>& b) { Resize(b, b.size() - 8); }, G_HANDLE_EOF},
    {"volume_cut", Base::Volume, [](std::vector<uint8_t>& b) { Resize(b, b.size() - 1); }, G_HANDLE_EOF},
    // Sizes.
    {"zero_width", Base::BC1, [](std::vector<uint8_t>& b) { Set32(b, AT_WIDTH, 0); }, G_INVALID_DATA},
    {"zero_height", Base::BC1, [](std::vector<uint8_t>& b) { Set32(b, AT_HEIGHT, 0); }, G_INVALID_DATA},
    {"too_wide", Base::BC1, [](std::vector<uint8_t>& b) { Set32(b, AT_WIDTH, 16385); }, G_NOT_SUPPORTED},
    {"absurd_size", Base::BC1,
     [](std::vector<uint8_t>& b) {
         // The expected result is the size limit's, not G_HANDLE_EOF, so the limit has to be
         // answered before the missing pixel data is.
         Set32(b, AT_WIDTH, 0xFFFFFFFF);
         Set32(b, AT_HEIGHT, 0xFFFFFFFF);
     },
     G_NOT_SUPPORTED},
    {"largest_bc1", Base::BC1,
     [](std::vector<uint8_t>& b) {
         // 16384 is the largest size let through, so this goes on to the data check: 4096 x 4096
         // blocks of 8 bytes need 128 MiB, while the base file holds 2744 bytes of pixels.
         Set32(b, AT_WIDTH, 16384);
         Set32(b, AT_HEIGHT, 16384);
         Set32(b, AT_MIPS, 1);
     },
     G_HANDLE_EOF},
    // 16384 x 16384 texels of 16 bytes: 4 GiB, which 32-bit arithmetic would wrap to 0.
    {"largest_float4", Base::Dx10BC7,
     [](std::vector<uint8_t>& b) {
         // The enum value is written into the header unchanged, which relies on ETextureFormat
         // using the DXGI numbers. If the size did wrap to 0, the data would seem to suffice and
         // the file would be accepted.
         Set32(b, AT_DX10_FORMAT, static_cast<uint32_t>(ETextureFormat::R32G32B32A32_FLOAT));
         Set32(b, AT_WIDTH, 16384);
         Set32(b, AT_HEIGHT, 16384);
         Set32(b, AT_MIPS, 1);
     },
     G_HANDLE_EOF},
    {"volume_depth_zero", Base::Volume, [](std::vector<uint8_t>& b) { Set32(b, AT_DEPTH, 0); }, G_INVALID_DATA},
    {"volume_too_deep", Base::Volume, [](std::vector<uint8_t>& b) { Set32(b, AT_DEPTH, 2049); }, G_NOT_SUPPORTED},
    {"volume_deepest", Base::Volume, [](std::vector<uint8_t>& b) { Set32(b, AT_DEPTH, 2048); }, G_HANDLE_EOF},
    {"line_with_height", Base::Dx10Line,
     [](std::vector<uint8_t>& b) {
         // The height bit is set along with the height so that the value counts: a line whose
         // header lacks the bit is read as one texel high, whereas a stated height of 4
         // contradicts a 1D texture.
         Set32(b, AT_FLAGS, Get32(b, AT_FLAGS) | DDS_FLAG_HEIGHT);
         Set32(b, AT_HEIGHT, 4);
     },
     G_INVALID_DATA},
    // Mip counts.
    {"mips_16", Base::BC1, [](std::vector<uint8_t>& b) { Set32(b, AT_MIPS, 16); }, G_NOT_SUPPORTED},
    {"mips_absurd", Base::BC1, [](std::vector<uint8_t>& b) { Set32(b, AT_MIPS, 0xFFFFFFFF); }, G_NOT_SUPPORTED},
    {"mips_beyond_chain", Base::BC1, [](std::vector<uint8_t>& b) { Set32(b, AT_MIPS, 8); }, G_INVALID_DATA},
    // Array sizes.
    {"array_zero", Base::Dx10BC7, [](std::vector<uint8_t>& b) { Set32(b, AT_DX10_ARRAY, 0); }, G_INVALID_DATA},
    {"array_2049", Base::Dx10BC7, [](std::vector<uint8_t>& b) { Set32(b, AT_DX10_ARRAY, 2049); }, G_NOT_SUPPORTED},
    {"array_absurd", Base::Dx10BC7, [](std::vector<uint8_t>& b) { Set32(b, AT_DX10_ARRAY, 0xFFFFFFFF); },
     G_NOT_SUPPORTED},
    {"array_2048", Base::Dx10BC7, [](std::vector<uint8_t>& b) { Set32(b, AT_DX10_ARRAY, 2048); }, G_HANDLE_EOF},
    // Six times this count wraps round to 2 in 32 bits.
    {"cube_count_wraps", Base::Dx10Cube, [](std::vector<uint8_t>& b) { Set32(b, AT_DX10_ARRAY, 0x2AAAAAABu); },
     G_NOT_SUPPORTED},
    {"cube_count_342", Base::Dx10Cube, [](std::vector<uint8_t>& b) { Set32(b, AT_DX10_ARRAY, 342); },
     G_NOT_SUPPORTED},
    {"volume_array", Base::Dx10Volume, [](std::vector<uint8_t>& b) { Set32(b, AT_DX10_ARRAY, 2); },
     G_NOT_SUPPORTED},
    // Formats and kinds the reader does not know.
    {"dxgi_200", Base::Dx10BC7, [](std::vector<uint8_t>& b) { Set32(b, AT_DX10_FORMAT, 200); }, G_NOT_SUPPORTED},
    {"dxgi_100", Base::Dx10BC7, [](std::vector<uint8_t>& b) { Set32(b, AT_DX10_FORMAT, 100); }, G_NOT_SUPPORTED},
    {"dxgi_0", Base::Dx10BC7, [](std::vector<uint8_t>& b) { Set32(b, AT_DX10_FORMAT, 0); }, G_NOT_SUPPORTED},
    {"unknown_code", Base::BC1, [](std::vector<uint8_t>& b) { Set32(b, AT_PF_CODE, ddsw::FourCC('A', 'B', 'C', 'D')); },
     G_NOT_SUPPORTED},
    {"rgb_24", Base::BC1,
     [](std::vector<uint8_t>& b) {
         // Replacing the flags drops the code flag, so the DXT1 code still in the header no longer
         // decides the format and the bit count and masks written next do.
         Set32(b, AT_PF_FLAGS, DDS_PF_RGB);
         Set32(b, AT_PF_BITS, 24);
         Set32(b, AT_PF_MASKS, 0xFF0000);
         Set32(b, AT_PF_MASKS + 4, 0xFF00);
         Set32(b, AT_PF_MASKS + 8, 0xFF);
     },
     G_NOT_SUPPORTED},
    {"no_pixel_format", Base::BC1, [](std::vector<uint8_t>& b) { Set32(b, AT_PF_FLAGS, 0); }, G_NOT_SUPPORTED},
    {"cube_face_missing", Base::Cube, [](std::vector<uint8_t>& b) { Set32(b, AT_CAPS2, 0xFE00 & ~0x1000u); },
     G_NOT_SUPPORTED},
    {"dimension_buffer", Base::Dx10BC7, [](std::vector<uint8_t>& b) { Set32(b, AT_DX10_DIMENSION, 1); },
     G_NOT_SUPPORTED},
    {"dimension_5", Base::Dx10BC7, [](std::vector<uint8_t>& b) { Set32(b, AT_DX10_DIMENSION, 5); },
     G_NOT_SUPPORTED},
    {"volume_flag_missing", Base::Dx10Volume,
     [](std::vector<uint8_t>& b) { Set32(b, AT_FLAGS, Get32(b, AT_FLAGS) & ~DDS_FLAG_VOLUME); }, G_INVALID_DATA},
};

// Runs one case from intact file to refusal: build, damage in memory, write, read back. The result
// is compared exactly, so a file refused for another reason than the intended one fails as well.
void ExpectRefused(const DamageCase& c)
{
    std::vector<uint8_t> bytes = ddstest::BuildTestFile(MakeBase(c.base));
    c.damage(bytes);
    const std::string path = ddstest::WriteTestFile(std::string(c.name) + ".dds", bytes);

    // Cleared right before the read, so the log compared below holds nothing from building the
    // file or from an earlier case.
    ddstest::ClearConsoleLog();
    strDdsFile file;
    strDdsTexture texture;
    EXPECT_EQ(ReadDDSTexture(path.c_str(), &file, &texture), c.expected);
    // A refused file must leave no subresources behind, or a caller could go on to use offsets
    // that point past the data.
    EXPECT_TRUE(texture.subresources.empty());
    // The reason is kept for the caller, who logs the refusal; the reader logs nothing.
    EXPECT_FALSE(file.refusal.empty());
    EXPECT_EQ(ddstest::ConsoleLog(), "");
    // The entry point's answer on a device: DdsUploadTest.
}

TEST(DdsRefusal, DamagedFilesAreRefusedWithAReason)
{
    // The checks in the helper do not abort, so one failing case does not hide those after it; the
    // trace adds the case name to its messages.
    for (const DamageCase& c : DAMAGE_CASES) {
        SCOPED_TRACE(c.name);
        ExpectRefused(c);
    }
}

// Guards the table above: if a base file were refused by itself, its damage cases could pass
// without the damage having any effect.
TEST(DdsRefusal, BaseFilesAreSound)
{
    // The damage above is all there is to refuse: each base file reads.
    for (Base base : {Base::BC1, Base::Dx10BC7, Base::Dx10Cube, Base::Dx10Volume, Base::Dx10Line, Base::Volume,
                      Base::Cube}) {
        // The same file name is written anew for each base, which works because it is read before
        // the next round overwrites it.
        const std::string path = ddstest::WriteTestFile("base.dds", ddstest::BuildTestFile(MakeBase(base)));
        strDdsFile file;
        strDdsTexture texture;
        EXPECT_EQ(ReadDDSTexture(path.c_str(), &file, &texture), G_OK) << static_cast<int>(base);
    }
}

// Failures that come before any header is looked at: a path that cannot be opened, a null device
// and a null path.
TEST(DdsRefusal, MissingFileAndBadArguments)
{
    strDdsFile file;
    strDdsTexture texture;
    ddstest::ClearConsoleLog();
    EXPECT_EQ(ReadDDSTexture("dds_tests\\no_such_file.dds", &file, &texture), G_FILE_NOT_FOUND);
    EXPECT_EQ(file.refusal, "cannot open the file");
    EXPECT_EQ(ddstest::ConsoleLog(), "");

    // Without a device the entry point reads nothing.
    strDdsView view;
    // A value other than zero is put in first, so the zero expected after the call proves that the
    // view is reset on failure and not merely left as it was.
    view.width = 7;
    EXPECT_EQ(LoadDDSTexture(nullptr, "textures\\bialy.dds", &view), G_INVALIDARG);
    EXPECT_EQ(view.width, 0u);
    EXPECT_EQ(ReadDDSFile(nullptr, &file), G_INVALIDARG);
}

} // namespace
