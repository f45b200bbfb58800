// Wheel dust and tyre tracks behind the sample tractor, as a player sees
// them: the hero climbs into the yard's tractor and drives it down the yard
// through the game's own window, input and frames. The tractor's wheels
// throw their own dust puffs (attached to the tractor) and lay their own
// track strips. From behind, the picture with the dust and tracks differs
// from the same frame with both taken away. Its pictures go to the test's
// output folder.
#include "tests/player/PlayTestSupport.h"

#include "environment/FX.h"
#include "environment/Slady.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 0.02;
constexpr const char* TRACTOR = "tractor01";

// The wheel dust puffs now alive on the vehicle.
uint32_t LivePuffs(HOBJECT vehicle)
{
    uint32_t puffs = 0;
    for (const strFXInstance& fx : FX.m_Instances)
        puffs += fx.m_bUsed && fx.m_hParent == vehicle && std::strncmp(fx.m_szName, "afx_wheel_", 10) == 0 ? 1 : 0;
    return puffs;
}

uint32_t TrackQuads()
{
    uint32_t quads = 0;
    for (const strSladyQuad& quad : Slady.m_Quads)
        quads += quad.bUsed;
    return quads;
}

} // namespace

// Frames as the main loop runs them.
void playtest::Frames(int count)
{
    for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i)
        MainLoopFrame();
}

namespace {

class PlayerEffectsPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane effects play test", 7, WIDTH, HEIGHT, FRAME_TIME));
    }

    static void TearDownTestSuite()
    {
        CloseSampleGame();
    }
};

TEST_F(PlayerEffectsPlay, DustAndTracksFollowTheDrivenTractor)
{
    const std::string output = PLAYER_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);

    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_WORLD_READY) + 1));
    const HOBJECT tractor = Engine.FindObjectByName(TRACTOR, false, false);
    ASSERT_NE(tractor, nullptr);
    ASSERT_NE(tractor->hTruck, nullptr);
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_FADE_HOLD)));
    ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());

    // Walk to the tractor and climb in, as the first playable does.
    TurnLookTo(tractor->vPosition);
    ASSERT_NO_FATAL_FAILURE(Frames(10));
    SetKey(sdltest::SC_W, 3, true);
    const int walked = FramesUntil(600, [&] { return Player.m_hVehicleToGetInto == tractor; });
    SetKey(sdltest::SC_W, 3, false);
    ASSERT_GE(walked, 0);
    SetKey(sdltest::SC_E, 18, true);
    ASSERT_NO_FATAL_FAILURE(Frames(2));
    SetKey(sdltest::SC_E, 18, false);
    ASSERT_GE(FramesUntil(400, [] { return Player.m_bJazda == 1; }), 0);
    ASSERT_NO_FATAL_FAILURE(Frames(100));

    // The far chase view looks at the tractor from behind.
    while (Player.m_dwCameraMode != 2) {
        const uint32_t mode = Player.m_dwCameraMode;
        SetKey(sdltest::SC_C, 16, true);
        ASSERT_NO_FATAL_FAILURE(Frames(2));
        SetKey(sdltest::SC_C, 16, false);
        ASSERT_NE(Player.m_dwCameraMode, mode);
        ASSERT_NO_FATAL_FAILURE(Frames(2));
    }

    // Down the yard with the wheels' dust and tracks.
    const uint32_t quadsBefore = TrackQuads();
    const vm::Float3 parkedAt = tractor->vPosition;
    // Round the plough in front, as the first playable drives.
    SetKey(sdltest::SC_W, 3, true);
    SetKey(sdltest::SC_A, 5, true);
    ASSERT_NO_FATAL_FAILURE(Frames(60));
    SetKey(sdltest::SC_A, 5, false);
    ASSERT_NO_FATAL_FAILURE(Frames(190));
    SetKey(sdltest::SC_W, 3, false);
    SetKey(sdltest::SC_S, 4, true);
    ASSERT_GE(FramesUntil(400, [] { return std::abs(Player.m_fSpeed) < 0.2f; }), 0);
    SetKey(sdltest::SC_S, 4, false);
    EXPECT_GT(HorizontalDistance(tractor->vPosition, parkedAt), 5.0f);
    // Puffs of the last seconds still in the air; a strip behind the wheels.
    EXPECT_GT(LivePuffs(tractor), 20u);
    EXPECT_GT(TrackQuads(), quadsBefore + 8u);
    EXPECT_GT(FX.m_dwDrawn, 0u);
    EXPECT_FALSE(testsupport::Logged(" not found"));

    // The same frame with the dust and the tracks taken away.
    const Picture with = Shoot(output + "/fx_1_dust_and_tracks.png", false);
    FX.RemoveAllEffects();
    for (strSladyQuad& quad : Slady.m_Quads)
        quad.bUsed = 0;
    FX.m_fFrameTime = 0.0f;
    Slady.SetFrameTime(0.0f);
    const Picture without = Shoot(output + "/fx_2_without.png", false);
    // The lower half, where the ground behind the tractor lies.
    EXPECT_GT(DifferingPixels(with, without, 12, HEIGHT / 2), size_t(WIDTH * HEIGHT / 200));
}

} // namespace
