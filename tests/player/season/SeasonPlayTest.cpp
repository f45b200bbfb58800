// The season played through, step by step (see Season.h).
#include "tests/player/season/Season.h"

#include "render/device/D3DMain.h"

#include <gtest/gtest.h>

#include <chrono>

namespace playtest {

// The main loop's frames with a short wait for the window's messages. Only
// frames that need drawing are drawn: the open menu runs as it is drawn, and
// a world chosen in it starts in a drawn frame.
void Frames(int count)
{
    constexpr std::chrono::milliseconds WAIT(1);
    for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i) {
        if (!Menu.m_bOn && !Engine.m_WorldToStart[0]) {
            MainLoopFrame(WAIT);
            // A menu opened in the frame is drawn in it, as the game draws
            // every frame: the drawing builds its page.
            if (Menu.m_bOn)
                D3DMain::Render();
            continue;
        }
        frametest::HandleMessages(WAIT);
        ASSERT_TRUE(Engine.UpdateFrameTime());
        ASSERT_TRUE(RunFrame());
    }
}

} // namespace playtest

namespace season {

Journey& Trip()
{
    static Journey journey;
    return journey;
}

} // namespace season

namespace {

using namespace season;

TEST(SeasonPlay, FromTheFrontEndToMoneyInTheBankAndBackAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartNewGameFromFrontEnd());
    ASSERT_NO_FATAL_FAILURE(PloughField());
    ASSERT_NO_FATAL_FAILURE(BuySeedAndSow());
    ASSERT_NO_FATAL_FAILURE(WaitForRipeCrop());
    ASSERT_NO_FATAL_FAILURE(HarvestAndSell());
    ASSERT_NO_FATAL_FAILURE(SaveQuitAndContinue());
}

} // namespace
