// Game time keeps up with the clock: on the machine's own renderer, with the
// settings a new game folder gets, the hero walks on the sample farm at
// 1280 x 720 as far in 3 s of wall time (the middle of three walks) as in
// 75 frames of 0.04 s. The physics world steps at most 0.04 s a frame, so a
// slower frame would leave game time behind the clock and the walk short.
//
// It measures the machine as much as the game: other work on the machine
// shortens the walk. It runs only when asked, alone on a quiet machine:
//   TILLVANE_CLOCK_TESTS=1 bash tools/test.sh -R RealClockPlay
#include "tests/player/PlayTestSupport.h"

#include "core/app/Automation.h"
#include "core/app/WinMain.h"
#include "core/engine/Settings.h"
#include "platform/gpu/Device.h"
#include "player/Player.h"
#include "render/device/VideoConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace playtest {

void Frames(int count) { MainLoopFrames(count); }

} // namespace playtest

namespace {

using namespace playtest;
using Clock = std::chrono::steady_clock;

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr double FIXED_FRAME_TIME = 0.04;
constexpr int FIXED_FRAMES = 75;   // 3 s of game time
constexpr auto WALL_TIME = std::chrono::seconds(3);
constexpr int CLOCK_WALKS = 3;
constexpr int FORWARD = 3;
// The rasteriser's threads draw the frame; with fewer cores than this the
// frame is slower than 0.04 s and the walk cannot keep up.
constexpr unsigned MIN_CORES = 8;

// One frame as the main loop runs it: the window's events, the clock's frame
// time, the frame; no waiting.
void RealClockFrame()
{
    plat::WindowEvent message{};
    while (plat::PollWindowEvent(&message))
        if (message.kind != plat::WindowEventKind::Quit)
            WndProc(message);
    if (Engine.UpdateFrameTime()) {
        ASSERT_TRUE(RunFrame());
    }
}

class RealClockPlay : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_bOpen)
            CloseSampleGame();
    }
    bool m_bOpen = false;
};

TEST_F(RealClockPlay, HoldingWalkForThreeSecondsWalksAsFarAsThreeSecondsOfFixedFrames)
{
    const char* asked = std::getenv("TILLVANE_CLOCK_TESTS");
    if (!asked || std::strcmp(asked, "1") != 0)
        GTEST_SKIP() << "measures the machine: runs only with TILLVANE_CLOCK_TESTS=1, alone on a quiet machine";
    if (std::thread::hardware_concurrency() < MIN_CORES)
        GTEST_SKIP() << "the frame needs " << MIN_CORES << " cores to keep up with the clock; this machine has "
                     << std::thread::hardware_concurrency();

    m_bOpen = true;
    ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane real clock test", 5, WIDTH, HEIGHT, FIXED_FRAME_TIME));
    // What a new game folder starts with on this renderer.
    if (plat::gpu::UsesSoftwareDefaults()) {
        g_Settings.LowSpecMode = 1;
        SetLowVideoQuality();
    }
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_WORLD_READY) + int(STARTUP_FADE_HOLD) + 1));
    ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());
    ASSERT_EQ(Player.m_hObject, Player.m_hHero);
    const vm::Float3 start = Player.m_vPosition;

    // The walk with fixed frames.
    SetKey(sdltest::SC_W, FORWARD, true);
    ASSERT_NO_FATAL_FAILURE(Frames(FIXED_FRAMES));
    const float fixedWalk = HorizontalDistance(Player.m_vPosition, start);
    SetKey(sdltest::SC_W, FORWARD, false);
    ASSERT_NO_FATAL_FAILURE(Frames(25));
    ASSERT_GT(fixedWalk, 2.0f) << "the hero hardly walked";

    // The walk on the clock, three times from the start looking the same
    // way (the clock's frames warm up before the key goes down); the middle
    // distance counts, as a machine's other work can slow any one walk.
    float clockWalks[CLOCK_WALKS] = {};
    for (float& clockWalk : clockWalks) {
        g_Automation.fixedFrameTime = FIXED_FRAME_TIME;
        Player.TeleportTo(&start);
        ASSERT_NO_FATAL_FAILURE(Frames(25));
        g_Automation.fixedFrameTime = 0.0;
        for (int i = 0; i < 10; ++i)
            ASSERT_NO_FATAL_FAILURE(RealClockFrame());
        const vm::Float3 from = Player.m_vPosition;

        const Clock::time_point begin = Clock::now();
        SetKey(sdltest::SC_W, FORWARD, true);
        int frames = 0;
        double gameTime = 0.0, longest = 0.0;
        while (Clock::now() - begin < WALL_TIME && !HasFatalFailure()) {
            RealClockFrame();
            gameTime += Engine.m_FrameTime;
            longest = std::max(longest, double(Engine.m_FrameTime));
            ++frames;
        }
        const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
        clockWalk = HorizontalDistance(Player.m_vPosition, from);
        SetKey(sdltest::SC_W, FORWARD, false);
        std::printf("Walk of 3 s: %.2f m with %d fixed frames of %.2f s; %.2f m on the clock (%.3f of it), %d frames "
                    "in %.2f s, %.1f ms a frame (the longest %.1f ms), %.2f s of game time\n",
                    fixedWalk, FIXED_FRAMES, FIXED_FRAME_TIME, clockWalk, clockWalk / fixedWalk, frames, wall,
                    frames > 0 ? 1000.0 * wall / frames : 0.0, 1000.0 * longest, gameTime);
    }
    std::sort(std::begin(clockWalks), std::end(clockWalks));
    EXPECT_GE(clockWalks[CLOCK_WALKS / 2], 0.95f * fixedWalk);
}

} // namespace
