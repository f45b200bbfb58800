// The console log (ring and "!console.txt"), the log helpers, the previous
// log's backup, and console variables set from scripts.
#include "core/Console.h"
#include "core/Engine.h"
#include "core/Settings.h"
#include "platform/math/VMath.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks EConsole in its two roles, as a log and as a store of variables. Print puts a text both
// into a ring of 128 lines, where 127 is the newest, and into "!console.txt". The log tests
// compare the two, because they treat blank and long texts differently. The variable tests set
// values from a script or directly, then compare the list node with the field in g_Settings, since
// a value can be limited or cut on its way there. g_Settings is global, so those tests copy it
// first and put it back.
std::string GamePath(const char* name) { return plat::NativePath(name); }

// The file is read while the console object still exists, so Print must have brought its line to
// disk by the time it returns.
std::string ConsoleFile() { return testsupport::ReadWholeFile(GamePath("!console.txt")); }

// GoogleTest builds a new fixture for each test, so each starts with its own ring. The file on
// disk would carry over and is therefore deleted.
class ConsoleLog : public ::testing::Test {
protected:
    void SetUp() override { plat::RemoveFile("!console.txt"); }
    EConsole console;
};

TEST_F(ConsoleLog, EmptyTextScrollsRingOnly)
{
    console.Print("first");
    console.Print(nullptr);
    console.Print("");
    // Null and the empty text each push the ring up by one blank line, which moves "first" from
    // 127 to 125. The file gets nothing for them.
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
    // A ring line holds 159 characters, so 160 spill a single one onto a second line. Of the 2000
    // the ring takes the first 1023: six full lines are 954, and 69 remain for the seventh.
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
        // The file gets the text whole, on one line, even where the ring splits it or drops its
        // end.
        EXPECT_EQ(ConsoleFile(), "marker\n" + text + "\n") << c.length;
    }
}

TEST_F(ConsoleLog, RingKeepsTheLast128Lines)
{
    // Of the 200 numbers the last 128 stay, so the oldest one left is 200 - 128 = 72.
    for (int i = 0; i < 200; ++i)
        console.Print(std::to_string(i).c_str());
    EXPECT_STREQ(console.RingLine(0), "72");
    EXPECT_STREQ(console.RingLine(127), "199");
}

TEST_F(ConsoleLog, HelpersFormatAndNeverOverrun)
{
    // The helpers take no console argument, so their output is looked for in the log file and not
    // in the fixture's ring.
    LogStr2("Bad object name: ", "barn");
    LogInt("count == ", -7);
    // The number is above the largest signed 32-bit value and would print as -294967296 if it were
    // formatted as signed.
    LogUnsigned("ticks == ", 4000000000u);
    // The third value tells rounding from cutting: two decimals of -3.126 are -3.13 when rounded
    // and -3.12 when cut.
    LogVector("pos ", vm::Float3{1.0f, 2.5f, -3.126f});
    // With the 9 characters of "Missing: " in front this makes 609. The terminator takes one of
    // the 256 places, which leaves room for 246 of the letters, and the line still ends with its
    // newline.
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
    // "BackupConsole" has not been set on this console yet, so the old log just has to be gone.
    console.BackupLog();
    EXPECT_FALSE(plat::FileExists("!console.txt"));

    testsupport::WriteWholeFile(GamePath("!console.txt"), "old run\n");
    console.SetValue("BackupConsole", 1.0f, 1);
    console.BackupLog();
    EXPECT_FALSE(plat::FileExists("!console.txt"));
    bool found = false;
    // Parts of the backup's name change from run to run, so it is found by pattern. Its content is
    // compared as well, and it is deleted so that the next run does not find it.
    for (const plat::FolderEntry& e : plat::ListFolder("", "!Console * at *.txt")) {
        found = testsupport::ReadWholeFile(GamePath(e.name.c_str())) == "old run\n";
        plat::RemoveFile(e.name.c_str());
    }
    EXPECT_TRUE(found);
}

// ---- Variables ----

TEST(ConsoleVariables, ArCfgSetsFieldsAndKeepsListOrder)
{
    // The lines end in CR LF. The exact comparison of the world name below would fail if the CR
    // stayed attached to the value.
    testsupport::WriteWholeFile(GamePath("ar.cfg"), "Windowed 1\r\nrunworld worlds\\land.w\r\nStartMenu 0\r\n");
    const strEngineSettings saved = g_Settings;
    // Cleared first, so that the check for an empty name says something about this script.
    Engine.m_WorldToStart[0] = 0;
    EConsole console;
    console.ExecFile("ar.cfg");

    EXPECT_EQ(g_Settings.Windowed, 1);
    EXPECT_STREQ(g_Settings.runworld, "worlds\\land.w");
    EXPECT_EQ(g_Settings.StartMenu, 0);
    EXPECT_STREQ(Engine.m_WorldToStart, "");  // "ar.cfg" only stores the world name

    struct Expected {
        const char* name;
        uint8_t origin;
    };
    // Later entries stand nearer the head: StartMenu, the script's last line, comes before
    // runworld. Windowed sits further back among entries of origin 0 but carries origin 1, because
    // the script has set it. An entry without a name heads the list.
    const Expected order[] = {{"", 1},       {"StartMenu", 1}, {"runworld", 1}, {"SkyLight", 0},
                              {"Ambient", 0}, {"Fog", 0},       {"Windowed", 1}, {"quit", 0}};
    const strConsoleVariable* node = console.VariableListHead();
    for (const Expected& e : order) {
        ASSERT_NE(node, nullptr) << e.name;
        EXPECT_STREQ(node->name, e.name);
        EXPECT_EQ(node->origin, e.origin) << e.name;
        node = node->next;
    }
    // The list must end here, so an extra or doubled entry fails the test as well.
    EXPECT_EQ(node, nullptr);
    g_Settings = saved;
}

TEST(ConsoleVariables, ValueRules)
{
    const strEngineSettings saved = g_Settings;
    EConsole console;
    struct Case {
        const char* name;
        const char* value;
        float stored;
    };
    // The rows run in order on one console. The first two spell the same variable differently, so
    // the second overwrites the first and Windowed ends at 0. The node keeps the number as given,
    // while the setting may receive a limited one.
    const Case cases[] = {
        {"WINDOWED", "1", 1.0f},         {"windowed", "abc", 0.0f},   {"DrawShadows", "7", 7.0f},
        {"AOEnable", "256", 256.0f},     {"MSensitivity", "0", 0.0f}, {"MSmoothness", "3", 3.0f},
        {"GlobalTimeSpeed", "0.125", 0.125f}, {"Debug", "2.9", 2.9f}, {"DebugLights", "-2.7", -2.7f},
    };
    for (const Case& c : cases) {
        console.SetVariable(c.name, c.value, 0);
        const strConsoleVariable* node = console.FindVariable(c.name);
        ASSERT_NE(node, nullptr) << c.name;
        EXPECT_FLOAT_EQ(node->value, c.stored) << c.name;
    }
    // The node keeps the name as first written; later spellings find it.
    EXPECT_STREQ(console.FindVariable("Windowed")->name, "WINDOWED");
    EXPECT_EQ(g_Settings.Windowed, 0);          // the non-number turned it off
    EXPECT_EQ(g_Settings.DrawShadows, 2);       // levels stop at 2
    EXPECT_EQ(g_Settings.AOEnable, 0);          // the low byte of 256
    // Both values are held within limits on their way to the settings: 0 is raised to 0.01 and 3
    // lowered to 1. The nodes still hold 0 and 3.
    EXPECT_FLOAT_EQ(g_Settings.MSensitivity, 0.01f);
    EXPECT_FLOAT_EQ(g_Settings.MSmoothness, 1.0f);
    EXPECT_FLOAT_EQ(g_Settings.GlobalTimeSpeed, 0.125f);
    // Fractions are dropped toward zero: 2.9 becomes 2 and -2.7 becomes -2, where rounding would
    // give 3 and -3.
    EXPECT_EQ(g_Settings.Debug, 2);
    EXPECT_EQ(g_Settings.DebugLights, -2);

    // Names without an entry are only stored.
    console.SetVariable("BackupConsole", "1", 0);
    EXPECT_FLOAT_EQ(console.FindVariable("backupconsole")->value, 1.0f);
    g_Settings = saved;
}

TEST(ConsoleVariables, TypedRunworldRequestsTheWorld)
{
    const strEngineSettings saved = g_Settings;
    EConsole console;
    // The last argument is the origin. With 0 the world is requested from the engine at once,
    // while with 1, as for the lines of "ar.cfg", the name is just stored.
    console.SetVariable("runworld", "worlds\\test.w", 0);
    EXPECT_STREQ(Engine.m_WorldToStart, "worlds\\test.w");
    // Emptied again, so that a request made by the next call would show.
    Engine.m_WorldToStart[0] = 0;
    // The settings field keeps 79 characters of the 200 and the terminator.
    const std::string longName(200, 'w');
    console.SetVariable("runworld", longName.c_str(), 1);
    EXPECT_EQ(std::strlen(g_Settings.runworld), 79u);
    EXPECT_STREQ(Engine.m_WorldToStart, "");
    g_Settings = saved;
}

} // namespace
