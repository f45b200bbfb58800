// The developer console: when it opens, typing and editing the input line,
// the history, name completion, the commands and what the closed console
// shows.
#include "core/app/App.h"
#include "core/console/Console.h"
#include "core/console/DevConsole.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "farm/FBMgr.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"
#include "ui/Menu.h"
#include "world/Dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds key codes to a console and compares the input line, cursor, history, log file and drawn
// texts with expected values. Most tests drive the global Console, and the fixture resets the
// flags and input line they share; completion uses a console of its own. Logged output is read
// back from !console.txt, so a test that compares log lines removes that file first. Drawn output
// arrives in s_Drawn through the screen text hook, and a test clears that list just before the
// call it measures.
constexpr uint32_t VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_LEFT = 0x25, VK_UP = 0x26,
                   VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_MINUS = 0xBD,
                   VK_PERIOD = 0xBE, VK_BACKSLASH = 0xDC, VK_GRAVE = 0xC0;

// Types a text as key-down messages: letters by their capitals, the rest by
// the keys that give them.
void Type(EConsole& console, const std::string& text)
{
    for (const char c : text) {
        // Digits and the blank have the same value as key and as character, so they pass
        // unchanged. The others must be mapped: '.' is 0x2E, which as a key is Delete, and a small
        // 'a' (0x61) sent as a key is ignored.
        uint32_t key = static_cast<unsigned char>(c);
        if (c >= 'a' && c <= 'z')
            key = static_cast<uint32_t>(c - 'a' + 'A');
        else if (c == '.')
            key = VK_PERIOD;
        else if (c == '_')
            key = VK_MINUS;
        else if (c == '\\')
            key = VK_BACKSLASH;
        console.OnKey(key);
    }
}

// Splits the log file at its newlines. A newline at the end adds no empty line, but an empty line
// in between is kept: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Log()
{
    std::vector<std::string> lines;
    const std::string text = testsupport::ReadWholeFile(plat::NativePath("!console.txt"));
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // Without a final newline end is npos; the huge count is then cut by substr to what is
        // left of the text.
        lines.push_back(text.substr(start, end - start));
        // Must leave before the step below, since npos + 1 wraps to 0 and the loop would start
        // over from the top of the file.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// True only for a whole line equal to the text, not for a part of one. The file is read anew on
// every call, so lines logged since the last call count too.
bool Logged(const std::string& line)
{
    for (const std::string& l : Log())
        if (l == line)
            return true;
    return false;
}

// Gives each test a closed console, an empty input line, no log file, and neither menu nor
// dialogue running. The stored history and variables of the global Console are not set here, so
// tests should not assume that they are empty.
class DevConsole : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_SavedSettings = g_Settings;
        plat::RemoveFile("!console.txt");
        Console.m_bOpen = 0;
        Console.ResetInput();
        Menu.m_bOn = 0;
        g_DialogState.bPhaseActive = false;
        Engine.m_bKeyboard = 1;
        Engine.m_bKeyboardDirectMode = 1;
    }
    void TearDown() override
    {
        // Runs after a failed ASSERT as well, so changed settings and the text hook do not reach
        // the next test.
        g_Settings = m_SavedSettings;
        Console.m_bOpen = 0;
        Console.ResetInput();
        Menu.m_bOn = 0;
        g_DialogState.bPhaseActive = false;
        SetScreenTextHook(nullptr);
    }
    strEngineSettings m_SavedSettings;
};

TEST_F(DevConsole, OpensOnlyWhenAllowed)
{
    struct Case {
        const char* name;
        bool enabled, menu, dialogue, alreadyOpen;
        bool opens;
    };
    // The first row meets the conditions for opening; each of the others breaks just one of them,
    // so a failure points at a single check.
    const Case cases[] = {
        {"allowed", true, false, false, false, true},
        {"WarzywnikEnable 0", false, false, false, false, false},
        {"menu shown", true, true, false, false, false},
        {"dialogue running", true, false, true, false, false},
        {"already open", true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Settings.WarzywnikEnable = c.enabled ? 1 : 0;
        Menu.m_bOn = c.menu ? 1 : 0;
        g_DialogState.bPhaseActive = c.dialogue;
        Console.m_bOpen = c.alreadyOpen ? 1 : 0;
        // Set again for each row, because a row that opens the console leaves direct mode at 0.
        Engine.m_bKeyboard = 1;
        Engine.m_bKeyboardDirectMode = 1;
        OpenDeveloperConsole();
        // Reads as (opens || alreadyOpen) ? 1 : 0. The row that is already open must stay open,
        // yet its direct mode stays 1 because the call has to do nothing there.
        EXPECT_EQ(Console.m_bOpen, c.opens || c.alreadyOpen ? 1 : 0);
        // Opening gives the keyboard up: keys come as messages.
        EXPECT_EQ(Engine.m_bKeyboardDirectMode, c.opens ? 0 : 1);
        if (c.opens) {
            Console.Close();
            EXPECT_EQ(Console.m_bOpen, 0);
            EXPECT_EQ(Engine.m_bKeyboard, 1);
        }
    }
}

TEST_F(DevConsole, TypingAndEditing)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> keys;
        const char* line;
        uint32_t cursor;
    };
    // The cursor counts the characters to its left. In the insert row A and C give "ac" with the
    // cursor at 2, Left moves it to 1, and B goes in there: "abc", cursor 2.
    const Case cases[] = {
        {"capitals stored in lower case", {'W', 'O', 'R', 'L', 'D'}, "world", 5},
        {"digits and blank", {'A', ' ', '1', '9'}, "a 19", 4},
        {"mapped keys", {VK_PERIOD, VK_MINUS, VK_INSERT, VK_BACKSLASH, 0x5C, 0x5F}, ".__\\\\_", 6},
        {"other keys ignored", {0x70, 0xBA, 'a', 0x1B}, "", 0},
        {"insert at the cursor", {'A', 'C', VK_LEFT, 'B'}, "abc", 2},
        {"backspace", {'A', 'B', 'C', VK_LEFT, VK_BACK}, "ac", 1},
        {"backspace at the start", {'A', VK_LEFT, VK_BACK}, "a", 0},
        {"delete", {'A', 'B', 'C', VK_LEFT, VK_LEFT, VK_DELETE}, "ac", 1},
        {"delete at the end", {'A', VK_DELETE}, "a", 1},
        {"cursor stays within the line", {'A', VK_RIGHT, VK_LEFT, VK_LEFT, VK_LEFT}, "a", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Console.ResetInput();
        // Keys go in raw here, not through Type, so that the rows can hold editing keys and codes
        // that Type never sends.
        for (const uint32_t key : c.keys)
            Console.OnKey(key);
        EXPECT_STREQ(Console.InputLine(), c.line);
        EXPECT_EQ(Console.Cursor(), c.cursor);
    }

    // After 80 typed characters the line holds 79.
    Console.ResetInput();
    Type(Console, std::string(80, 'x'));
    // Shows the length only: with equal characters the test cannot tell which of the 80 was
    // dropped.
    EXPECT_EQ(std::string(Console.InputLine()), std::string(CONSOLE_TYPED_CHARS, 'x'));
}

TEST_F(DevConsole, HistoryWalksBackAndForth)
{
    // Return runs the line, stores it and leaves the input empty for the next one.
    for (const char* line : {"one", "two", "three"}) {
        Type(Console, line);
        Console.OnKey(VK_RETURN);
    }
    // Position 0 is the empty input line and 1 the newest stored line. Up goes to 1 and 2, Down
    // back to 1 and 0, and a further Down stays at 0.
    Console.OnKey(VK_UP);
    EXPECT_STREQ(Console.InputLine(), "three");
    EXPECT_EQ(Console.Cursor(), 5u);
    Console.OnKey(VK_UP);
    EXPECT_STREQ(Console.InputLine(), "two");
    Console.OnKey(VK_DOWN);
    EXPECT_STREQ(Console.InputLine(), "three");
    Console.OnKey(VK_DOWN);
    EXPECT_STREQ(Console.InputLine(), "");
    Console.OnKey(VK_DOWN);
    EXPECT_STREQ(Console.InputLine(), "");

    // With 63 stored lines, Up stops at line 63.
    for (int i = 0; i < 70; ++i) {
        Type(Console, "l" + std::to_string(i));
        Console.OnKey(VK_RETURN);
    }
    for (int i = 0; i < 70; ++i)
        Console.OnKey(VK_UP);
    // After l0 to l69 position p holds l(70 - p), so the last one, 63, holds l7. The seven Ups
    // beyond it change nothing.
    EXPECT_EQ(Console.HistoryPos(), 63u);
    EXPECT_STREQ(Console.InputLine(), "l7");
    EXPECT_STREQ(Console.HistoryLine(0), "");
}

TEST_F(DevConsole, CompletionOfNames)
{
    // A fresh console, so that names set on the global one cannot add matches.
    EConsole console;
    console.SetValue("DrawHUD", 1.0f, 0);
    console.SetValue("DrawFPS", 0.0f, 0);
    console.SetValue("drawpaths", 2.0f, 0);
    console.SetValue(std::string(127, 'z').c_str(), 5.0f, 0);

    // Several: every match logged, newest first; the line is kept.
    plat::RemoveFile("!console.txt");
    Type(console, "draw");
    console.Complete();
    EXPECT_STREQ(console.InputLine(), "draw");
    const std::vector<std::string> log = Log();
    // Guards the iterator arithmetic below: with fewer than three lines, end() - 3 would lie
    // before the start of the vector.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{"drawpaths 2.000000", "DrawFPS 0.000000", "DrawHUD 1.000000"}));

    // One: the name as stored, cursor at its end.
    console.ResetInput();
    // The extra h leaves DrawHUD as the only match. Case does not count in the search, but the
    // stored spelling replaces what was typed.
    Type(console, "drawh");
    console.OnKey(VK_TAB);
    EXPECT_STREQ(console.InputLine(), "DrawHUD");
    EXPECT_EQ(console.Cursor(), 7u);

    // A 127-character name gives 79.
    console.ResetInput();
    Type(console, "zzz");
    console.Complete();
    EXPECT_EQ(std::string(console.InputLine()), std::string(CONSOLE_TYPED_CHARS, 'z'));
    EXPECT_EQ(console.Cursor(), static_cast<uint32_t>(CONSOLE_TYPED_CHARS));

    // None, or an empty line: nothing.
    console.ResetInput();
    Type(console, "qq");
    console.Complete();
    EXPECT_STREQ(console.InputLine(), "qq");
    // An empty text is the start of any name, so it needs its own check; otherwise it would match
    // all four.
    console.ResetInput();
    console.Complete();
    EXPECT_STREQ(console.InputLine(), "");
}

TEST_F(DevConsole, ExecuteRunsCommandsAndVariables)
{
    struct Case {
        const char* name;
        const char* line;
        bool fruitWorld;
        const char* logged;   // a line the run logs
    };
    const Case cases[] = {
        {"a listed name alone shows its value", "drawhud", false, "drawhud == 1.000000"},
        {"an unknown name alone is logged", "nosuchname", false, "nosuchname"},
        {"a setting is logged and applied", "drawhud 0", false, "drawhud 0"},
        {"version", "versionfor", false, "Vertical slice"},
        {"fruit 9 sets entry 4", "fruit 9 7", true, "Sfruit set ok"},
        {"fruit outside the fruit world is a name", "fruit 2 3", false, "fruit 2 3"},
        {"Anim of a missing object", "anim nothing_here", false, "Object not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::RemoveFile("!console.txt");
        // The setting and the console variable are both put back for each row, because the
        // "drawhud 0" row changes them.
        g_Settings.DrawHUD = 1;
        Console.SetValue("DrawHUD", 1.0f, 0);
        g_Settings.FruitWorldStarted = c.fruitWorld ? 1 : 0;
        Console.ResetInput();
        Type(Console, c.line);
        Console.OnKey(VK_RETURN);
        EXPECT_STREQ(Console.InputLine(), "");
        EXPECT_EQ(Console.Cursor(), 0u);
        EXPECT_STREQ(Console.HistoryLine(1), c.line);
        EXPECT_TRUE(Logged(c.logged)) << c.logged;
    }
    // Left there by the "fruit 9 7" row; the later "fruit 2 3" row must not have touched it. The
    // fixture does not restore this array, hence the reset after the check.
    EXPECT_EQ(g_FBMgr.m_FruitInput[4], 7);
    g_FBMgr.m_FruitInput[4] = 0;

    g_Settings.DrawHUD = 1;
    Type(Console, "drawhud 0");
    // Execute also has to empty the input line. The commands below are typed without a reset, and
    // "close" would otherwise become "drawhud 0close".
    Console.Execute();
    EXPECT_EQ(g_Settings.DrawHUD, 0);

    // "close" closes; "quit" asks the main loop to end.
    Console.m_bOpen = 1;
    Type(Console, "close");
    Console.Execute();
    EXPECT_EQ(Console.m_bOpen, 0);
    Engine.m_bQuit = 0;
    Type(Console, "quit");
    Console.Execute();
    EXPECT_EQ(Engine.m_bQuit, 1);
    Engine.m_bQuit = 0;
}

TEST_F(DevConsole, GraveClosesAndInsertsNothing)
{
    Console.m_bOpen = 1;
    // Both keyboard flags start at 0, as a console holding the keyboard would leave them, so that
    // the change made by closing can be seen.
    Engine.m_bKeyboard = 0;
    Engine.m_bKeyboardDirectMode = 0;
    Type(Console, "ab");
    Console.OnKey(VK_GRAVE);
    EXPECT_EQ(Console.m_bOpen, 0);
    EXPECT_STREQ(Console.InputLine(), "ab");
    // Keyboard direct mode is on again.
    EXPECT_EQ(Engine.m_bKeyboard, 1);
}

struct DrawnText {
    std::string text;
    float x, y;
    uint32_t colour;
};
std::vector<DrawnText> s_Drawn;

void RecordText(const char* text, uint32_t argb, float x, float y, float, bool, bool)
{
    // The hook passes the colour before the position, while DrawnText keeps it last; the order in
    // the braces follows the struct.
    s_Drawn.push_back({text, x, y, argb});
}

TEST_F(DevConsole, RecentLinesFollowTheirCount)
{
    SetScreenTextHook(RecordText);
    for (int i = 0; i < 3; ++i)
        Console.Print(("recent " + std::to_string(i)).c_str());
    struct Case {
        int32_t count;
        size_t drawn;
    };
    // Two texts for a single line (its shadow first); the count is held to
    // the ring's 128 lines.
    const Case cases[] = {{0, 0}, {1, 2}, {3, 3}, {-5, 0}, {100000, 0}};
    for (const Case& c : cases) {
        s_Drawn.clear();
        Console.numconsolelines = c.count;
        Console.RenderRecentLines();
        // The ring may also hold lines printed by earlier tests, so only bounds are known: at
        // least the three printed here, at most the size of the ring. The 0 in that row is not
        // used.
        if (c.count == 100000) {
            EXPECT_GE(s_Drawn.size(), 3u);
            EXPECT_LE(s_Drawn.size(), static_cast<size_t>(CONSOLE_RING_LINES));
        } else {
            EXPECT_EQ(s_Drawn.size(), c.drawn) << c.count;
        }
    }
    Console.numconsolelines = 1;
    s_Drawn.clear();
    Console.RenderRecentLines();
    ASSERT_EQ(s_Drawn.size(), 2u);
    // Opaque black in ARGB: the shadow, which must come first so that the text lies over it.
    EXPECT_EQ(s_Drawn[0].colour, 0xFF000000u);
    EXPECT_EQ(s_Drawn[0].x, 3.0f);
    EXPECT_EQ(s_Drawn[1].text, "recent 2");
    // This count belongs to Console and not to g_Settings, so the fixture does not put it back.
    Console.numconsolelines = 5;
}

TEST_F(DevConsole, OpenConsoleDrawsLinesInputAndVersion)
{
    SetScreenTextHook(RecordText);
    Console.Print("shown in the console");
    Type(Console, "abc");
    Console.OnKey(VK_LEFT);
    s_Drawn.clear();
    // Called directly while m_bOpen is still 0 from SetUp: the drawing itself does not depend on
    // that flag.
    Console.Render();
    bool line = false, input = false, version = false;
    for (const DrawnText& d : s_Drawn) {
        line = line || d.text == "shown in the console";
        // The cursor is drawn as a bar inside the line: after "abc" and one Left it stands at 2,
        // which gives "ab|c".
        input = input || d.text == "ab|c";
        // No GL context here: the header names the API without a renderer.
        version = version || d.text == "ver 2.18, 2015 06 20, Corvex 7, OpenGL";
    }
    EXPECT_TRUE(line);
    EXPECT_TRUE(input);
    EXPECT_TRUE(version);
}

} // namespace
