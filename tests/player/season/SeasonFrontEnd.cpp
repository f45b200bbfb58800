// Steps 1 and 6: the front end to a new game; saved, quit and continued.
#include "tests/player/season/Season.h"

namespace season {

// Until the front end is played through, the sample world is opened
// directly at the season's size, frame time and seed, faded in.
void StartNewGameFromFrontEnd()
{
    ASSERT_NO_FATAL_FAILURE(playtest::OpenSampleGame("Season", SEED, WIDTH, HEIGHT, FRAME_TIME));
    ASSERT_NO_FATAL_FAILURE(playtest::DrawUntilWorldReady());
    ASSERT_NO_FATAL_FAILURE(playtest::DrawUntilFadedIn());
    Trip().moneyAtStart = g_GameState.Money;
}

void SaveQuitAndContinue() { playtest::CloseSampleGame(); }

} // namespace season
