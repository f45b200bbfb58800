// SIGTERM or SIGINT while the sample farm yard loads, raised in the middle
// of the world file's objects (at a loading frame, on a clock the test turns
// so that every progress step draws one): the reading stops before the next
// object, what it made goes again, the world is neither entered nor current,
// the main loop's next event is the quit and the loop ends there, and
// nothing is saved on the way.
#include "tests/world/SampleGameTest.h"

#include "core/actions/BezierMovers.h"
#include "core/app/App.h"
#include "core/app/Automation.h"
#include "core/console/Console.h"
#include "core/engine/EngineTrace.h"
#include "ui/Menu.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Meshes of the sample yard's world file: the signal comes before the last.
constexpr int32_t SAMPLE_MESHES = 100;
constexpr int64_t CLOCK_STEP_NS = 100000000;   // 0.1 s a reading: more than the loading frames' spacing

int64_t s_Clock = 0;
int64_t TurnedClock() { return s_Clock += CLOCK_STEP_NS; }

int s_Signal = 0;
int32_t s_StepsAtSignal = -1;

// The first loading frame drawn after the world file made an object raises
// the signal, as a terminal or the system would.
void RaiseAtALoadingFrame(const char*, uint32_t, float, float, float, bool, bool)
{
    if (s_StepsAtSignal < 0 && Engine.m_bWorldLoading && Console.m_LoadingStepCount > 0) {
        s_StepsAtSignal = Console.m_LoadingStepCount;
        std::raise(s_Signal);
    }
}

class QuitWhileLoading : public CSampleGameTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenGame("Tillvane quit while loading test", "quit_loading")); }
    void TearDown() override
    {
        SetScreenTextHook(nullptr);
        plat::SetCounterSource(nullptr);
        InstallEngineTrace(nullptr);
        CloseGame();
    }

    // The per-user folder's files with their sizes and write times.
    static std::vector<std::string> UserFiles()
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(s_User))
            if (entry.is_regular_file())
                files.push_back(entry.path().string() + " " + std::to_string(entry.file_size()) + " " +
                                std::to_string(entry.last_write_time().time_since_epoch().count()));
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_P(QuitWhileLoading, TheLoadStopsBetweenObjectsAndTheMainLoopEnds)
{
    s_Signal = GetParam();
    s_StepsAtSignal = -1;
    // Without the signal's quit the loop ends after three frames (the
    // automation's quit), with the world started.
    const int32_t savedFrames = g_Automation.frames;
    g_Automation.frames = 3;
    Menu.m_bOn = 0;
    MainGame.SetWorldToStart(LAND);
    const std::vector<std::string> filesBefore = UserFiles();
    s_Clock = 1000 * plat::CounterFrequency();
    plat::SetCounterSource(TurnedClock);
    SetScreenTextHook(RaiseAtALoadingFrame);
    EngineTraceList steps;
    InstallEngineTrace(&steps);
    MainLoop();
    InstallEngineTrace(nullptr);
    SetScreenTextHook(nullptr);
    plat::SetCounterSource(nullptr);
    g_Automation.frames = savedFrames;

    ASSERT_GT(s_StepsAtSignal, 0) << "no loading frame came while the objects were made";
    EXPECT_LT(s_StepsAtSignal, SAMPLE_MESHES);
    EXPECT_TRUE(plat::QuitSignalled());
    // Not one object after the signal; the loop ended on the quit event.
    EXPECT_EQ(Console.m_LoadingStepCount, s_StepsAtSignal);
    EXPECT_EQ(Engine.m_bQuit, 0);
    EXPECT_EQ(Engine.m_bWorldLoaded, 0);
    EXPECT_EQ(Engine.m_bWorldLoading, 0);
    EXPECT_STREQ(Engine.m_CurrentWorld, "");
    EXPECT_EQ(std::count_if(std::begin(Engine.m_hObjects), std::end(Engine.m_hObjects),
                            [](const strObject& o) { return o.bActive != 0; }),
              0);
    EXPECT_EQ(BezierNodeCount(), 0);
    EXPECT_TRUE(Logged("World start stopped: the game is quitting"));
    for (const char* step : {"ObjectMgr::LoadOm", "LoadBezierNodes", "EEngine::OnEnterWorld", "StartBezierMovers"})
        EXPECT_EQ(std::count(steps.begin(), steps.end(), step), 0) << step;
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "EWorldMgr::LoadWorld"), 1);
    EXPECT_EQ(UserFiles(), filesBefore) << "a per-user file was written";
    // One quit event for the signal, and nothing after it.
    plat::WindowEvent event{};
    while (plat::PollWindowEvent(&event))
        EXPECT_NE(event.kind, plat::WindowEventKind::Quit);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitWhileLoading, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == SIGTERM ? std::string("Term") : std::string("Int");
                         });

} // namespace
