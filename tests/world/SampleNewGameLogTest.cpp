// A new game on the sample farm yard, in this process on the game's own
// device, with the random numbers fixed: its first 300 frames (a fixed frame
// time of 0.02 s, as an automated run takes them) log no missing file or
// object of the sample data: every skinned model it loads (animals, the
// traffic's driver) has its socket file, the silo its info socket, the
// player his home marker.
#include "tests/world/SampleGameTest.h"

#include "core/base/Random.h"
#include "world/GameState.h"

#include <sstream>
#include <string>

namespace {

constexpr double NEW_GAME_FRAME_TIME = 0.02;
constexpr int NEW_GAME_FRAMES = 300;

class SampleNewGameLog : public CSampleGameTest {
protected:
    static void SetUpTestSuite()
    {
        FixRandomSeed(1);
        ASSERT_NO_FATAL_FAILURE(OpenGame("Tillvane sample new game test", "newgame", NEW_GAME_FRAME_TIME));
    }
    static void TearDownTestSuite()
    {
        CloseGame();
        ReleaseFixedRandomSeed();
    }
};

TEST_F(SampleNewGameLog, TheFirstFramesLogNothingMissing)
{
    g_GameState = strGameState{};
    MainGame.SetWorldToStart(LAND);
    RunFrames(NEW_GAME_FRAMES);
    ASSERT_EQ(Engine.m_bWorldLoaded, 1);
    ASSERT_STREQ(Engine.m_CurrentWorld, LAND);
    ASSERT_TRUE(Engine.m_bWorldReady);

    // The log from the engine's start on: the lines that name what the
    // sample data lacks.
    std::istringstream log(testsupport::ReadWholeFile(plat::NativePath("!console.txt")));
    std::string line;
    int lines = 0;
    while (std::getline(log, line)) {
        ++lines;
        for (const char* missing : {"Cannot open", "failed to read", "BRAK ", "Missing"})
            EXPECT_EQ(line.find(missing), std::string::npos) << line;
    }
    // The world was loaded and run: its models were read.
    EXPECT_GT(lines, 100);
    EXPECT_TRUE(Logged("The farm yard is ready."));
    EXPECT_TRUE(Logged("Rejestruje silos \"silo\"."));
}

} // namespace
