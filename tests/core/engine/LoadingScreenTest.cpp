// The loading screen on an injected clock (how many frames the steps draw,
// the 0.05 s spacing, when nothing is drawn) and the credits roll.
#include "core/app/App.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/LoadingScreen.h"
#include "core/engine/Settings.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"
#include "ui/Menu.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the loading screen and the credits roll through global objects (Console, Menu, Panel,
// Engine), with time taken from a counter that the tests move by hand. The fixture installs that
// counter, writes a small world file and clears the flags that decide whether a frame is drawn. A
// drawn frame is recognised by a changed Console.m_LastLoadingDraw, so the clock has to move
// between two steps. The credits test replaces the text output with a recorder and sets the
// engine's frame time itself.
constexpr int64_t NS_PER_SECOND = 1000000000;
int64_t s_Counter = 0;
int64_t FakeCounter() { return s_Counter; }
void Advance(double seconds) { s_Counter += static_cast<int64_t>(seconds * NS_PER_SECOND); }

class LoadingScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starting at 1000 s with the last draw at 0.0 keeps the frame spacing from holding back
        // the first frame of a test.
        s_Counter = 1000 * NS_PER_SECOND;
        plat::SetCounterSource(FakeCounter);
        Menu.m_bOn = 0;
        Panel.m_bLoadingOver = 0;
        MainGame.m_StartupFrames = 0;
        g_bLoadingDrawn = false;
        Console.m_LastLoadingDraw = 0.0;
        std::string world;
        // The 79 mesh lines bring the total to 400 steps, which divides evenly into eighths of 50
        // steps.
        for (int i = 0; i < 79; ++i)
            world += "mesh models\\box.x box" + std::to_string(i) + "\r\n";
        // Neither line may count as a mesh. "meshes" only begins with the keyword, so a prefix
        // comparison would give 401 steps instead of 400.
        world += "light lamp\r\nmeshes are not a keyword\r\n";
        testsupport::WriteWholeFile(plat::NativePath("worlds\\loading_test.w"), world);
    }
    void TearDown() override
    {
        plat::SetCounterSource(nullptr);
        plat::RemoveFile("worlds\\loading_test.w");
        ReleaseLoadingScreen();
        Console.m_LoadingStepTotal = 0;
        Panel.m_bLoadingOver = 0;
        SetScreenTextHook(nullptr);
    }

    // Each step a little later; returns how many loading frames were drawn.
    static int Steps(int n, double apart)
    {
        int drawn = 0;
        for (int i = 0; i < n; ++i) {
            Advance(apart);
            // A frame stores the time it was drawn at. As Advance has just moved the clock, that
            // time differs from the previous one and each frame is noticed.
            const double before = Console.m_LastLoadingDraw;
            StepLoadingProgress();
            drawn += Console.m_LastLoadingDraw != before ? 1 : 0;
        }
        return drawn;
    }
};

TEST_F(LoadingScreen, MeshLinesSetTheStepsAndEighthsTheFrames)
{
    StartLoadingScreen("worlds\\loading_test.w");
    // 79 lines whose first word is "mesh".
    EXPECT_EQ(Console.m_LoadingStepTotal, 400);
    EXPECT_EQ(Console.m_bLoadingActive, 1);
    EXPECT_DOUBLE_EQ(Console.m_LastLoadingDraw, plat::Seconds());   // one frame at the start
    EXPECT_TRUE(g_bLoadingDrawn);

    // Steps 0.06 s apart are wider than the 0.05 s spacing, so only the eighths limit the number
    // of frames.
    const int drawn = Steps(Console.m_LoadingStepTotal, 0.06);
    EXPECT_EQ(drawn, 8);   // one for each eighth entered
    EXPECT_EQ(Console.m_LoadingStepCount, Console.m_LoadingStepTotal);
    EXPECT_EQ(Console.m_DialogueWaitCount, Console.m_LoadingStepTotal);
}

TEST_F(LoadingScreen, FramesAreSpacedAndNotDrawnInTheMenuOrAfterTheHud)
{
    DrawLoadingScreen(false);
    const double first = Console.m_LastLoadingDraw;
    Advance(0.01);
    DrawLoadingScreen(false);
    EXPECT_EQ(Console.m_LastLoadingDraw, first);
    // This makes 0.06 s since the first frame, counting the 0.01 s before the refused call.
    Advance(0.05);
    DrawLoadingScreen(false);
    EXPECT_GT(Console.m_LastLoadingDraw, first);

    struct Case {
        const char* name;
        bool menu, loadingOver;
    };
    const Case cases[] = {{"menu", true, false}, {"HUD took over", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu.m_bOn = c.menu ? 1 : 0;
        Panel.m_bLoadingOver = c.loadingOver ? 1 : 0;
        g_bLoadingDrawn = false;
        // A whole second rules out the spacing as the reason why nothing is drawn.
        Advance(1.0);
        const double before = Console.m_LastLoadingDraw;
        DrawLoadingScreen(true);
        EXPECT_EQ(Console.m_LastLoadingDraw, before);
        EXPECT_FALSE(g_bLoadingDrawn);
    }
}

TEST_F(LoadingScreen, UnreadableWorldLeavesItInactive)
{
    // TearDown does not reset this flag, so a 1 left by an earlier test would hide the result.
    Console.m_bLoadingActive = 0;
    StartLoadingScreen(nullptr);
    EXPECT_EQ(Console.m_LoadingStepTotal, 0);
    StartLoadingScreen("worlds\\no_such_world.w");
    EXPECT_EQ(Console.m_LoadingStepTotal, LOADING_BASE_STEPS);
    EXPECT_EQ(Console.m_bLoadingActive, 0);
    // Steps count but draw nothing.
    EXPECT_EQ(Steps(LOADING_BASE_STEPS, 0.1), 0);
    EXPECT_EQ(Console.m_LoadingStepCount, LOADING_BASE_STEPS);
}

struct DrawnText {
    std::string text;
    float x, y;
};
std::vector<DrawnText> s_Drawn;
// Copies the string, so a recorded line does not depend on the caller's buffer.
void RecordText(const char* text, uint32_t, float x, float y, float, bool, bool) { s_Drawn.push_back({text, x, y}); }

TEST_F(LoadingScreen, CreditsScrollUpFromTheBottom)
{
    strTextKey* credit = TextMgr.FindKey(">CR00");
    ASSERT_NE(credit, nullptr);
    char* saved = credit->text;
    std::string longText(200, 'c');
    credit->text = longText.data();
    BuildCredits();
    // The key must not keep pointing into longText, which dies with this test. Restoring it before
    // the checks also shows that the credit lines hold copies.
    credit->text = saved;

    EXPECT_EQ(Console.m_CreditsLineCount, 9);
    EXPECT_STREQ(Console.m_CreditsLines[0], TextMgr.GetText(">GameName"));
    EXPECT_STREQ(Console.m_CreditsLines[1], TextMgr.GetText(">Trans"));
    EXPECT_STREQ(Console.m_CreditsLines[2], "");
    // The 200 characters are cut so that the terminating zero still fits into the line.
    EXPECT_EQ(std::string(Console.m_CreditsLines[3]), std::string(CREDITS_LINE_CHARS - 1, 'c'));
    EXPECT_STREQ(Console.m_CreditsLines[6], TextMgr.GetText(">CR01"));
    EXPECT_FLOAT_EQ(Console.m_CreditsScroll, 768.0f);

    SetScreenTextHook(RecordText);
    const float sy = g_Settings.UIScaleY;
    const float savedFrameTime = Engine.m_FrameTime;
    // With no time passing, the first draw shows the roll at its unmoved start position.
    Engine.m_FrameTime = 0.0f;
    s_Drawn.clear();
    DrawCredits();
    ASSERT_FALSE(s_Drawn.empty());
    EXPECT_EQ(s_Drawn[0].text, Console.m_CreditsLines[0]);
    EXPECT_FLOAT_EQ(s_Drawn[0].y, 768.0f * sy);

    // 18 units a second: the first line is at the top after about 42.7 s.
    Engine.m_FrameTime = 0.5f;
    // Each call moves the roll by 18 * 0.5 = 9 units: 85 calls leave 768 - 765 = 3, and one more
    // gives -6.
    for (int i = 0; i < 85; ++i)
        DrawCredits();
    EXPECT_GT(Console.m_CreditsScroll, 0.0f);
    DrawCredits();
    EXPECT_LT(Console.m_CreditsScroll, 0.0f);

    // Built once: the roll is not started again until a world entry resets it.
    Console.m_CreditsScroll = -5000.0f;
    UpdateCredits();
    // A restarted roll would be back near 768, so any value below -4000 proves that it went on.
    EXPECT_LT(Console.m_CreditsScroll, -4000.0f);
    ResetCredits();
    UpdateCredits();
    EXPECT_GT(Console.m_CreditsScroll, 700.0f);
    Engine.m_FrameTime = savedFrameTime;
}

} // namespace
