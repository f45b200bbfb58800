// Level dialogues: the phase every world start opens (frames 1 to 18 on the
// farm yard, playing nothing), a numbered level's sequence set up once the
// wait count allows it, and the splitting of subtitles.
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/Settings.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"
#include "tests/TextKeysScope.h"
#include "ui/Menu.h"
#include "world/Civilians.h"
#include "world/Dialogs.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs the level dialogues through the global engine, console and settings state, then reads
// g_DialogState, the engine trace and the console log to see what happened. The phase tests step
// MainGame.Update, whose start-up frame count, together with the console's wait count, decides
// when a sequence is set up and when the phase ends. Subtitle texts are keys added to the language
// file, so the fixture copies that file before each test and puts it back afterwards. The
// splitting test needs no frames and calls ShowSubtitle directly.
constexpr float FRAME_TIME = 0.25f;
constexpr const char* LEVEL01 = "worlds\\level01.w";

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Logged searches the whole log, so a line left by an earlier test would satisfy it.
        plat::RemoveFile("!console.txt");
        m_Keys = testsupport::ReadWholeFile(KeyFile());
        g_Settings = strEngineSettings{};
        g_Settings.GameActive = 1;
        Menu.m_bOn = 0;
        CCivilians::s_bZonesRegistered = true;
        Engine.m_bWorldLoaded = 1;
        Engine.m_FrameTime = FRAME_TIME;
        MainGame.m_bInitialised = 1;
        MainGame.m_StartupFrames = 0;
        Console.m_DialogueWaitCount = 0;
        g_DialogState = strDialogState{};
    }
    void TearDown() override
    {
        // A test's trace list is a local of its body; an early exit would leave the engine holding
        // a pointer to a dead list.
        InstallEngineTrace(nullptr);
        // The file goes back before the reload, because the reload is what drops the added keys
        // from memory.
        testsupport::WriteWholeFile(KeyFile(), m_Keys);
        TextMgr.LoadLanguage(TextMgr.SelectedLanguage());
        plat::RemoveFile(LEVEL01);
        Engine.m_bWorldLoaded = 0;
        Engine.m_CurrentWorld[0] = 0;
        MainGame.m_StartupFrames = 0;
        g_DialogState = strDialogState{};
        g_Settings = strEngineSettings{};
    }

    static std::string KeyFile() { return testsupport::CTextKeysScope::Path(); }
    // Adds text keys (">KEY = text" lines) to the language file and reloads it.
    static void AddKeys(const std::vector<std::string>& lines) { testsupport::CTextKeysScope::Add(lines); }
    static void SetWorld(const char* world)
    {
        std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", world);
    }
    static bool Logged(const std::string& line)
    {
        const std::string log = testsupport::ReadWholeFile(plat::NativePath("!console.txt"));
        // The line feeds on both sides make this a whole-line match: "SetupDialog 1" is not found
        // in "SetupDialog 13". The one put before the log lets its first line match too.
        return ("\n" + log).find("\n" + line + "\n") != std::string::npos;
    }

    std::string m_Keys;
};

TEST_F(DialogsTest, OnTheFarmYardThePhaseSpansFrames1To18AndPlaysNothing)
{
    // Only the world's name is set here; no world file is read.
    SetWorld("worlds\\land.w");
    ResetDialogs();
    Console.m_DialogueWaitCount = 20;   // the sequence is set up at once
    EngineTraceList trace;
    InstallEngineTrace(&trace);
    std::vector<uint32_t> dialogueFrames;
    for (int i = 0; i < 25; ++i) {
        // Cleared on every pass, so a hit below belongs to this frame alone.
        trace.clear();
        MainGame.Update();
        // Update has already counted the frame when its number is stored: the count starts at 0
        // and the first entry is 1.
        if (std::find(trace.begin(), trace.end(), "UpdateDialogs") != trace.end())
            dialogueFrames.push_back(MainGame.m_StartupFrames);
        if (MainGame.m_StartupFrames <= 18) {
            EXPECT_TRUE(g_DialogState.bPhaseActive) << MainGame.m_StartupFrames;
        }
    }
    InstallEngineTrace(nullptr);
    std::vector<uint32_t> expected;
    for (uint32_t frame = 1; frame <= 18; ++frame)
        expected.push_back(frame);
    // The loop runs to frame 25, so a call in frames 19 to 25 would make the list too long.
    EXPECT_EQ(dialogueFrames, expected);
    EXPECT_FALSE(g_DialogState.bPhaseActive);
    EXPECT_EQ(g_DialogState.Sequence[0], nullptr);
    EXPECT_EQ(g_DialogState.hVoice, nullptr);
    EXPECT_FALSE(Logged("SetupDialog 0"));
}

TEST_F(DialogsTest, ALevelSequenceStartsOnTheWaitCountAndShowsItsFirstSubtitle)
{
    // The sequence names five keys but two get a text; the star in the first is shown as a blank.
    AddKeys({">L01T01 = The*harvest starts today.", ">L01T02 = Second line."});
    // The fixture world: a dozen lights.
    std::string world;
    for (int i = 0; i < 12; ++i)
        world += "light\r\nname lamp" + std::to_string(i) + "\r\nxpos " + std::to_string(i) + "\r\n";
    std::filesystem::create_directories(plat::StartFolder() + "/worlds");
    testsupport::WriteWholeFile(plat::NativePath(LEVEL01), world);
    // The rest of the test needs the phase this start opens, so a failure ends it here.
    ASSERT_TRUE(StartWorld(&Engine, LEVEL01));
    EXPECT_TRUE(g_DialogState.bPhaseActive);
    EXPECT_TRUE(g_DialogState.bHold);
    MainGame.m_bInitialised = 1;

    // Below 3 nothing starts; at 3 the sequence waits for its first second.
    Console.m_DialogueWaitCount = 2;
    for (int i = 0; i < 6; ++i)
        MainGame.Update();
    EXPECT_FALSE(g_DialogState.bStarted);
    EXPECT_FALSE(Logged("SetupDialog 1"));
    Console.m_DialogueWaitCount = 3;
    MainGame.Update();
    EXPECT_TRUE(g_DialogState.bStarted);
    EXPECT_TRUE(Logged("SetupDialog 1"));
    EXPECT_STREQ(g_DialogState.Sequence[0], "L01T01");
    EXPECT_STREQ(g_DialogState.Sequence[4], "L01T05");
    // The null after the fifth key marks the end of the sequence.
    EXPECT_EQ(g_DialogState.Sequence[5], nullptr);
    EXPECT_STREQ(g_DialogState.Subtitles[0], "The harvest starts today.");

    // Without its voice file nothing plays, so nothing advances until frame 19.
    EXPECT_EQ(g_DialogState.hVoice, nullptr);
    EXPECT_FALSE(g_DialogState.bVoicePlaying);
    while (MainGame.m_StartupFrames < 18)
        MainGame.Update();
    // Still at the first key at frame 18: the position has not moved although the phase ran all
    // its frames.
    EXPECT_EQ(g_DialogState.iPosition, 0);
    EXPECT_STREQ(g_DialogState.Subtitles[0], "The harvest starts today.");
    // This update takes the count from 18 to 19, which closes the phase and clears the subtitle.
    MainGame.Update();
    EXPECT_FALSE(g_DialogState.bPhaseActive);
    EXPECT_STREQ(g_DialogState.Subtitles[0], "");
    Engine.LeaveWorld();

    // More than ten steps start the sequence at once.
    ResetDialogs();
    // 11 is the first count above ten, and one direct UpdateDialogs call is enough to start.
    Console.m_DialogueWaitCount = 11;
    UpdateDialogs();
    EXPECT_TRUE(g_DialogState.bStarted);
    // Level 13 also logs its own line; a level above 13 does nothing.
    SetupDialog(13);
    EXPECT_TRUE(Logged("W 13"));
    EXPECT_STREQ(g_DialogState.Sequence[0], "L13T001");
    SetupDialog(14);
    // Level 13's first key is still in place, which shows that the call for 14 left the sequence
    // alone.
    EXPECT_STREQ(g_DialogState.Sequence[0], "L13T001");
}

TEST_F(DialogsTest, SubtitlesSplitAtTheirLastBlankBeforeColumn81)
{
    const std::string a40(40, 'a'), b41(41, 'b'), b80(80, 'b'), c60(60, 'c'), x81(81, 'x'), x82(82, 'x');
    struct Case {
        const char* name;
        std::string text;
        // Indexed by the loop over SUBTITLE_LINES below, so it must have at least that many
        // entries.
        std::string lines[3];
    };
    // A text of up to 81 characters stays whole. The third case has 40 + 1 + 41 = 82, so it is cut
    // at its blank, index 40, and that blank opens the second line. In "three lines" the
    // remainder's last usable blank is at index 81, giving a second line of 81 characters. The
    // last line is not cut again: in the final case it holds 101.
    const Case cases[] = {
        {"81 characters", x81, {x81, "", ""}},
        {"82 without a blank", x82, {x82, "", ""}},
        {"82 with a blank at 40", a40 + " " + b41, {a40, " " + b41, ""}},
        {"stars are blanks", "one*two", {"one two", "", ""}},
        {"three lines", a40 + " " + b80 + " " + c60, {a40, " " + b80, " " + c60}},
        // The second line's only blank is the one it begins with: it is cut there.
        {"no other blank in the second", a40 + " " + std::string(100, 'b'), {a40, "", " " + std::string(100, 'b')}},
    };
    std::vector<std::string> keys;
    for (size_t i = 0; i < std::size(cases); ++i)
        keys.push_back(">SUB" + std::to_string(i) + " = " + cases[i].text);
    AddKeys(keys);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ShowSubtitle(("SUB" + std::to_string(i)).c_str());
        // Unused lines are compared too, so text left over from the case before would show.
        for (int line = 0; line < SUBTITLE_LINES; ++line)
            EXPECT_EQ(std::string(g_DialogState.Subtitles[line]), c.lines[line]) << c.name << " line " << line;
    }
    // A missing key or an empty key clears the lines.
    ShowSubtitle("NO_SUCH_KEY");
    // The last case left forty letters in this line, so finding it empty proves the clearing.
    EXPECT_STREQ(g_DialogState.Subtitles[0], "");
}

} // namespace
