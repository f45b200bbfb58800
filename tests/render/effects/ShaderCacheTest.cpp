// The shader stage cache files: written whole or not at all, and read only
// when the stored size fits the file and the code is valid SPIR-V.
#include "render/effects/ShaderCache.h"

#include "core/base/SaveStream.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The smallest valid vertex stage: an empty "main".
const std::vector<uint32_t> SAMPLE_CODE = {
    SPIRV_MAGIC, 0x00010000, 0x00070000, 0x00000005, 0x00000000, 0x00020011, 0x00000001, 0x0003000e,
    0x00000000,  0x00000001, 0x0005000f, 0x00000000, 0x00000001, 0x6e69616d, 0x00000000, 0x00020013,
    0x00000002,  0x00030021, 0x00000003, 0x00000002, 0x00050036, 0x00000002, 0x00000001, 0x00000000,
    0x00000003,  0x000200f8, 0x00000004, 0x000100fd, 0x00010038};

// Gives the four bytes of the value in the machine's own byte order, the form in which the tests
// expect the size field at the start of a cache file.
std::string Int32Bytes(int32_t value)
{
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// Views the words as raw bytes, so 29 words become a string of 116. The length is passed
// explicitly because code words contain zero bytes.
std::string WordBytes(const std::vector<uint32_t>& words)
{
    return std::string(reinterpret_cast<const char*>(words.data()), words.size() * 4);
}

// The whole log is returned, so a test should search it for its own line rather than compare all
// of it.
std::string LogText()
{
    return testsupport::ReadWholeFile(plat::NativePath("!console.txt"));
}

TEST(ShaderCache, MakesTheStageCacheName)
{
    char path[SHADER_PATH_CHARS];
    ASSERT_TRUE(MakeShaderCachePath(path, sizeof(path), "mesh", "VST", ".chs"));
    EXPECT_STREQ(path, "shaders\\meshVST.chs");
    // The full name needs 36 characters and a terminator, so 16 bytes cannot hold it and the call
    // must report failure.
    char small[16];
    EXPECT_FALSE(MakeShaderCachePath(small, sizeof(small), "PostProcess", "WaterSimplePS", ".cps"));
}

TEST(ShaderCache, WritesAndReadsBackTheCode)
{
    const char* path = "shaders\\roundtripVS.cvs";
    // Both counters are running totals, so the test compares differences from these starting
    // values.
    const uint32_t written = SaveBytesWritten, read = SaveBytesRead;
    ASSERT_TRUE(WriteShaderCache(path, SAMPLE_CODE));
    EXPECT_EQ(SaveBytesWritten - written, 4 + SAMPLE_CODE.size() * 4);
    EXPECT_FALSE(plat::FileExists("shaders\\roundtripVS.cvs.tmp"));
    // On disk the code follows its own length in bytes: 116 for the 29 sample words, which makes a
    // file of 120 bytes.
    EXPECT_EQ(testsupport::ReadWholeFile(plat::NativePath(path)),
              Int32Bytes(static_cast<int32_t>(SAMPLE_CODE.size() * 4)) + WordBytes(SAMPLE_CODE));

    std::vector<uint32_t> code;
    ASSERT_EQ(ReadShaderCache(path, &code), EShaderCacheRead::Ok);
    EXPECT_EQ(code, SAMPLE_CODE);
    EXPECT_EQ(SaveBytesRead - read, 4 + SAMPLE_CODE.size() * 4);
    plat::RemoveFile(path);
}

TEST(ShaderCache, MissingFileCannotBeOpened)
{
    // Filled beforehand so that a failed read which cleared or resized the output would show.
    std::vector<uint32_t> code = {1, 2};
    EXPECT_EQ(ReadShaderCache("shaders\\noSuchVS.cvs", &code), EShaderCacheRead::CannotOpen);
    EXPECT_EQ(code, (std::vector<uint32_t>{1, 2}));
}

TEST(ShaderCache, UnwritableFileIsLoggedAndLeavesNothing)
{
    // The folder does not exist, so the write has to fail, log the path and leave no temporary
    // file behind.
    EXPECT_FALSE(WriteShaderCache("no_such_folder\\meshVS.cvs", SAMPLE_CODE));
    EXPECT_NE(LogText().find("CANNOT write file no_such_folder\\meshVS.cvs\n"), std::string::npos);
    EXPECT_FALSE(plat::FileExists("no_such_folder\\meshVS.cvs.tmp"));
}

// One damaged file: `bytes` is its entire content, size field included, and `what` names the case
// in a failure message.
struct strDamagedCase {
    const char* what;
    std::string bytes;
};

class DamagedShaderCache : public ::testing::TestWithParam<strDamagedCase> {};

TEST_P(DamagedShaderCache, IsRefusedWithoutTouchingTheOutput)
{
    const char* path = "shaders\\damagedPS.cps";
    testsupport::WriteWholeFile(plat::NativePath(path), GetParam().bytes);
    // A marker value: a refused file must leave the caller's vector exactly as it was.
    std::vector<uint32_t> code = {7};
    EXPECT_EQ(ReadShaderCache(path, &code), EShaderCacheRead::Damaged) << GetParam().what;
    EXPECT_EQ(code, std::vector<uint32_t>{7});
    plat::RemoveFile(path);
}

std::vector<uint32_t> WithMagic(uint32_t magic)
{
    std::vector<uint32_t> words = SAMPLE_CODE;
    words[0] = magic;
    return words;
}

// The header kept, the words after it reversed.
std::vector<uint32_t> Scrambled(std::vector<uint32_t> words)
{
    // Length and header stay valid, so only a look at the instructions themselves can refuse the
    // result.
    std::reverse(words.begin() + SPIRV_HEADER_WORDS, words.end());
    return words;
}

// The cases go from broken size fields to code whose size is right. The two-byte string needs its
// explicit length, since its second byte is zero. 0x7FFFFFFC is a multiple of four, so it must
// fail against the file's length and not for alignment. The text case is padded with two spaces to
// exactly 28 bytes, or seven words. The last case drops the two closing instructions and stores
// 108, which matches the 27 words left, so the size alone gives nothing away.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedShaderCache,
    ::testing::Values(
        strDamagedCase{"empty file", ""},
        strDamagedCase{"short size field", std::string("\x1c\x00", 2)},
        strDamagedCase{"size larger than the file", Int32Bytes(4096) + WordBytes(SAMPLE_CODE)},
        strDamagedCase{"size one byte past the end", Int32Bytes(29) + WordBytes(SAMPLE_CODE)},
        strDamagedCase{"size not whole words", Int32Bytes(26) + WordBytes(SAMPLE_CODE)},
        strDamagedCase{"negative size", Int32Bytes(-28) + WordBytes(SAMPLE_CODE)},
        strDamagedCase{"zero size", Int32Bytes(0)},
        strDamagedCase{"huge size", Int32Bytes(0x7FFFFFFC) + WordBytes(SAMPLE_CODE)},
        strDamagedCase{"shorter than a header", Int32Bytes(16) + WordBytes({SPIRV_MAGIC, 1, 2, 3})},
        strDamagedCase{"bad magic", Int32Bytes(28) + WordBytes(WithMagic(0x03022307))},
        strDamagedCase{"text instead of code", Int32Bytes(28) + std::string("float4 PS() : SV_Target {}  ")},
        // A valid header with bound 1, then an OpTypeVoid of id 1000000.
        strDamagedCase{"id beyond the bound", Int32Bytes(28) + WordBytes({SPIRV_MAGIC, 0x00010000, 0, 1, 0, 0x00020013,
                                                                          1000000})},
        strDamagedCase{"body scrambled", Int32Bytes(static_cast<int32_t>(SAMPLE_CODE.size() * 4)) +
                                             WordBytes(Scrambled(SAMPLE_CODE))},
        strDamagedCase{"body cut short", Int32Bytes(static_cast<int32_t>(SAMPLE_CODE.size() * 4 - 8)) +
                                             WordBytes(std::vector<uint32_t>(SAMPLE_CODE.begin(), SAMPLE_CODE.end() - 2))}));

} // namespace
