// Diagnostic-file lines, file existence and age, file-name checks.
#include "core/base/FileUtil.h"

#include "tests/core/base/TempStartFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A null name selects "!error.txt" and any other name is used as given. Each call adds its text
// and a newline after what the file already holds, so the two null calls leave both lines in
// order.
TEST(FileUtil, AppendLineToFileAppendsInStartFolder)
{
    TempStartFolder folder;
    AppendLineToFile(nullptr, "first fault");
    AppendLineToFile(nullptr, "second fault");
    AppendLineToFile("!Other.txt", "y");
    EXPECT_EQ(folder.Read("!error.txt"), "first fault\nsecond fault\n");
    EXPECT_EQ(folder.Read("!Other.txt"), "y\n");

    // A folder already holding the wanted name makes the open fail. There is no expectation after
    // the call: the test just needs it to return normally.
    fs::create_directories(folder.Path("!folder.txt"));
    AppendLineToFile("!folder.txt", "cannot open a folder");   // silently skipped
}

TEST(FileUtil, WriteLineCutsAt256)
{
    FILE* file = std::tmpfile();
    // The cut applies to the text and not to the newline: 300 characters become 256 plus "\n", and
    // "short" still starts on its own line. That is 263 characters in all, well within the buffer.
    WriteLine(std::string(300, 'w').c_str(), file);
    WriteLine("short", file);
    // A stream that was just written needs a repositioning call before it can be read, and the
    // read has to start at the first line.
    std::rewind(file);
    char buffer[400] = {};
    const size_t n = std::fread(buffer, 1, sizeof(buffer) - 1, file);
    std::fclose(file);
    EXPECT_EQ(std::string(buffer, n), std::string(256, 'w') + "\nshort\n");
}

TEST(FileUtil, FileExists)
{
    TempStartFolder folder;
    folder.Write("scripts/present.txt", "x");
    fs::create_directories(folder.Path("scripts/folder"));
    // The file was written as scripts/present.txt, so both lookups need backslashes accepted as
    // separators, and the second also needs letter case ignored.
    EXPECT_TRUE(FileExists("scripts\\present.txt"));
    EXPECT_TRUE(FileExists("SCRIPTS\\Present.txt"));
    EXPECT_FALSE(FileExists("scripts\\missing.txt"));
    // A folder exists under this name but does not count as a file.
    EXPECT_FALSE(FileExists("scripts\\folder"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(nullptr));
}

TEST(FileUtil, IsFileOlderComparesWriteTimesToTheMillisecond)
{
    TempStartFolder folder;
    using namespace std::chrono_literals;
    // An hour back keeps the stamps in the past even with the largest offset, one second, added.
    const fs::file_time_type base = fs::file_time_type::clock::now() - 1h;
    struct Case {
        const char* what;
        std::chrono::microseconds firstOffset;
        std::chrono::microseconds secondOffset;
        bool expected;
    };
    // Times are compared as whole milliseconds: 0 and 1000 us are 0 and 1 ms, so the first file is
    // older, while 100 and 600 us both fall in millisecond 0 and count as equal.
    const Case cases[] = {
        {"first a second earlier", 0us, 1000000us, true},
        {"first a millisecond earlier", 0us, 1000us, true},
        {"same time", 0us, 0us, false},
        {"first later", 2000us, 0us, false},
        {"within one millisecond", 100us, 600us, false},
    };
    // Offsets within one millisecond must stay within one: start on a whole millisecond.
    const auto wholeMs = fs::file_time_type(std::chrono::floor<std::chrono::milliseconds>(base.time_since_epoch()));
    for (const Case& c : cases) {
        folder.Write("a.bin", "a");
        folder.Write("b.bin", "b");
        // The stamps are set after both writes, because writing a file renews its write time.
        fs::last_write_time(folder.Path("a.bin"), wholeMs + c.firstOffset);
        fs::last_write_time(folder.Path("b.bin"), wholeMs + c.secondOffset);
        EXPECT_EQ(IsFileOlder("a.bin", "b.bin"), c.expected) << c.what;
    }
    // Both files remain from the last pass, so each call has exactly one missing side; either way
    // the answer is false.
    EXPECT_FALSE(IsFileOlder("missing.bin", "b.bin"));
    EXPECT_FALSE(IsFileOlder("a.bin", "missing.bin"));
}

TEST(FileUtil, ReadWholeFileReadsWithinItsLimit)
{
    TempStartFolder folder;
    // The explicit length keeps the zero byte inside the data; without it the string would end
    // after "ab".
    folder.Write("data/five.bin", std::string("ab\0de", 5));
    folder.Write("data/empty.bin", "");
    fs::create_directories(folder.Path("data/folder.bin"));
    struct Case {
        const char* path;
        uint64_t limit;
        EFileRead result;
        std::string bytes;
    };
    // The limit is inclusive: five bytes pass a limit of 5 and fail a limit of 4. The folder
    // exists, so it reports a failed open rather than a missing file.
    const Case cases[] = {
        {"DATA\\Five.bin", 5, EFileRead::Ok, std::string("ab\0de", 5)},
        {"data\\five.bin", 4, EFileRead::TooLarge, ""},
        {"data\\empty.bin", 0, EFileRead::Ok, ""},
        {"data\\missing.bin", 100, EFileRead::NotFound, ""},
        {"data\\folder.bin", 100000, EFileRead::OpenFailed, ""},
    };
    for (const Case& c : cases) {
        // The vector starts with three stale bytes, so the failing cases also prove that a failed
        // read empties it.
        std::vector<uint8_t> bytes{1, 2, 3};
        EXPECT_EQ(ReadWholeFile(c.path, c.limit, &bytes), c.result) << c.path;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes) << c.path;
    }
    EXPECT_STREQ(FileReadFailureText(EFileRead::NotFound), "cannot open the file");
}

TEST(FileUtil, IsValidFileName)
{
    struct Case {
        const char* name;
        bool expected;
    };
    // Null is refused while an empty name passes. The backslash is accepted as a separator, but
    // the forward slash, colon, space and the byte 0xB9 are not.
    const Case cases[] = {
        {nullptr, false},
        {"", true},
        {"textures\\grass_01.dds", true},
        {"!x-y.z", true},
        {"a b", false},
        {"a/b", false},
        {"a:b", false},
        {"\xB9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidFileName(c.name), c.expected) << (c.name ? c.name : "(null)");
}

} // namespace
