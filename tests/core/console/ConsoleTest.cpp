// The console log (ring and "!console.txt"), the log helpers and the previous
// log's backup. Console variables: ConsoleVariablesTest.cpp.
#include "core/console/Console.h"
#include "platform/math/VMath.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The plat calls take the bare game name, while the testsupport helpers open a native path, so
// names are converted here first.
std::string GamePath(const char* name) { return plat::NativePath(name); }

std::string ConsoleFile() { return testsupport::ReadWholeFile(GamePath("!console.txt")); }

class ConsoleLog : public ::testing::Test {
protected:
    // The tests compare the whole file with the lines they print, so a log left by an earlier test
    // would break them.
    void SetUp() override { plat::RemoveFile("!console.txt"); }
    EConsole console;
};

TEST_F(ConsoleLog, EmptyTextScrollsRingOnly)
{
    console.Print("first");
    console.Print(nullptr);
    console.Print("");
    // The null and the empty text each scroll the ring by one line, which moves "first" from 127
    // to 125, yet neither adds a line to the file.
    EXPECT_STREQ(console.RingLine(125), "first");
    EXPECT_STREQ(console.RingLine(126), "");
    EXPECT_STREQ(console.RingLine(127), "");
    EXPECT_EQ(ConsoleFile(), "first\n");
}

TEST_F(ConsoleLog, LongTextsSplitAcrossRingLines)
{
    struct Case {
        size_t length;
        int ringLines;      // ring lines the text fills
        size_t lastLength;  // characters on the newest ring line
    };
    // A ring line holds 159 characters, so 160 leaves 1 on a second line. The ring takes at most
    // 1023 characters of one text: 2000 gives six full lines (954) and 69 more. The file still
    // gets all 2000.
    const Case cases[] = {{159, 1, 159}, {160, 2, 1}, {2000, 7, 69}};
    for (const Case& c : cases) {
        plat::RemoveFile("!console.txt");
        console.Print("marker");
        const std::string text(c.length, 'x');
        console.Print(text.c_str());
        EXPECT_STREQ(console.RingLine(127 - c.ringLines), "marker") << c.length;
        EXPECT_EQ(std::strlen(console.RingLine(127)), c.lastLength) << c.length;
        for (int i = 1; i < c.ringLines; ++i)
            EXPECT_EQ(std::strlen(console.RingLine(127 - i)), 159u) << c.length;
        EXPECT_EQ(ConsoleFile(), "marker\n" + text + "\n") << c.length;
    }
}

TEST_F(ConsoleLog, RingKeepsTheLast128Lines)
{
    for (int i = 0; i < 200; ++i)
        console.Print(std::to_string(i).c_str());
    EXPECT_STREQ(console.RingLine(0), "72");
    EXPECT_STREQ(console.RingLine(127), "199");
}

TEST_F(ConsoleLog, HelpersFormatAndNeverOverrun)
{
    LogStr2("Bad object name: ", "barn");
    LogInt("count == ", -7);
    LogUnsigned("ticks == ", 4000000000u);
    LogVector("pos ", vm::Float3{1.0f, 2.5f, -3.126f});
    // The prefix "Missing: " takes 9 of the 255 characters that fit before the terminator, which
    // leaves room for 246 of the 600.
    const std::string longName(600, 'n');
    LogStr2("Missing: ", longName.c_str());
    const std::string file = testsupport::ReadWholeFile(GamePath("!console.txt"));
    EXPECT_NE(file.find("Bad object name: barn\n"), std::string::npos);
    EXPECT_NE(file.find("count == -7\n"), std::string::npos);
    EXPECT_NE(file.find("ticks == 4000000000\n"), std::string::npos);
    EXPECT_NE(file.find("pos (1.00, 2.50, -3.13)\n"), std::string::npos);
    // A line too long for the 256-character buffer is cut, not overrun.
    EXPECT_NE(file.find("Missing: " + std::string(255 - 9, 'n') + "\n"), std::string::npos);
}

TEST_F(ConsoleLog, BackupLogKeepsOrDeletesThePreviousLog)
{
    testsupport::WriteWholeFile(GamePath("!Console.txt"), "old run\n");
    console.BackupLog();
    EXPECT_FALSE(plat::FileExists("!console.txt"));

    testsupport::WriteWholeFile(GamePath("!console.txt"), "old run\n");
    // The first half ran with no BackupConsole value stored and expects no log afterwards. With 1
    // stored, the old text must turn up in a file with "at" in its name.
    console.SetValue("BackupConsole", 1.0f, 1);
    console.BackupLog();
    EXPECT_FALSE(plat::FileExists("!console.txt"));
    bool found = false;
    for (const plat::FolderEntry& e : plat::ListFolder("", "!Console * at *.txt")) {
        found = testsupport::ReadWholeFile(GamePath(e.name.c_str())) == "old run\n";
        plat::RemoveFile(e.name.c_str());
    }
    EXPECT_TRUE(found);
}

} // namespace
