// What a player of a new game folder sees first: the sample "ar.cfg" run as
// the start-up runs it (before the engine's start), then the farm yard it
// names started and run past its start-up frames with every frame drawn. No
// line of the log is drawn over the game (the console's recent lines are
// off), while the log itself keeps every line. A process of its own: the
// variables "ar.cfg" stores are applied again at every later world start.
#include "tests/world/SampleGameTest.h"

#include "core/app/App.h"
#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The start frame, the start-up frames to the world's readiness (21) and
// some drawn frames after it.
constexpr int FRAMES = 40;

int s_Texts = 0;
std::vector<std::string> s_LogLinesDrawn;

// A text drawn on the screen that is one of the console's recent lines at
// that moment is a log line shown over the game.
void RecordScreenText(const char* text, uint32_t, float, float, float, bool, bool)
{
    ++s_Texts;
    if (!text[0])
        return;
    for (int i = 0; i < CONSOLE_RING_LINES; ++i)
        if (std::string(Console.RingLine(i)) == text) {
            s_LogLinesDrawn.emplace_back(text);
            return;
        }
}

class FirstFrames : public CSampleGameTest {
protected:
    static void SetUpTestSuite()
    {
        Console.ExecFile("ar.cfg");
        ASSERT_NO_FATAL_FAILURE(OpenGame("Tillvane first frames test", "first_frames"));
    }
    static void TearDownTestSuite()
    {
        SetScreenTextHook(nullptr);
        CloseGame();
    }
};

TEST_F(FirstFrames, TheSampleYardShowsNoLogLine)
{
    // "ar.cfg" starts the yard, not the menu.
    ASSERT_STREQ(Engine.m_WorldToStart, LAND);
    SetScreenTextHook(RecordScreenText);
    RunFrames(FRAMES);
    SetScreenTextHook(nullptr);
    ASSERT_EQ(Engine.m_bWorldReady, 1);
    EXPECT_EQ(Console.numconsolelines, 0);
    EXPECT_GT(s_Texts, 0) << "the loading frames' text, at least";
    EXPECT_TRUE(s_LogLinesDrawn.empty()) << s_LogLinesDrawn.size() << " log lines drawn, the first: "
                                         << (s_LogLinesDrawn.empty() ? "" : s_LogLinesDrawn[0]);
    EXPECT_TRUE(Logged("EEngine::OnEnterWorld"));
}

} // namespace
