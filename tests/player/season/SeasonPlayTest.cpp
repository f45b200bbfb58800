// The season played through, step by step (see Season.h).
#include "tests/player/season/Season.h"

#include <gtest/gtest.h>

#include <chrono>

namespace playtest {

// The main loop's frames with a short wait for the window's messages.
void Frames(int count) { MainLoopFrames(count, std::chrono::milliseconds(1)); }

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
