/*
 * Makes DDS files with known contents for the tests and gives access to their bytes and to the
 * console log. A test usually builds a file in memory, may damage it with `Set32` or by resizing
 * it, writes it out and hands the returned game path to the reader. The log is one file shared by
 * all tests, so clear it before the call whose output matters.
 */
#include "tests/render/textures/DdsTestFiles.h"

#include "platform/os/Os.h"
#include "tests/TestSupport.h"

namespace ddstest {

std::string WriteTestFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    plat::CreateFolder("dds_tests");
    const std::string gamePath = "dds_tests\\" + name;
    testsupport::WriteWholeFile(plat::NativePath(gamePath.c_str()), std::string(bytes.begin(), bytes.end()));
    return gamePath;
}

std::vector<uint8_t> BuildTestFile(const ddsw::Desc& desc, int64_t pixelBytes)
{
    const uint64_t size = pixelBytes < 0 ? ddsw::PixelDataBytes(desc) : static_cast<uint64_t>(pixelBytes);
    std::vector<uint8_t> pixels(size);
    // The bytes run 3, 10, 17 and so on. As 7 is odd, the pattern repeats only after 256 bytes.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7 + 3);
    return ddsw::BuildFile(desc, pixels);
}

uint32_t Get32(const std::vector<uint8_t>& bytes, size_t offset)
{
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

void Set32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::string ConsoleLog() { return testsupport::ReadWholeFile(plat::NativePath("!console.txt")); }

void ClearConsoleLog() { plat::RemoveFile("!console.txt"); }

} // namespace ddstest
