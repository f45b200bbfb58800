// The first playable, as a player plays it on the sample farm: keys and mouse
// motion go through the game's own window and input layer, the frames run as
// the main loop runs them. The hero walks from the start point to the yard's
// tractor, climbs in, drives it down the yard with a gear change and the
// views cycled, stops and climbs out on its left. Three pictures of the run
// are written as PNG into the test's output folder.
#include "tests/player/PlayTestSupport.h"

#include "audio/SoundMgr.h"
#include "core/app/WinMain.h"
#include "core/input/Controllers.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "platform/input/Input.h"
#include "platform/os/Os.h"
#include "platform/sound/Sound.h"
#include "player/Player.h"
#include "tests/TestSupport.h"
#include "world/ProfileMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace playtest {

void Frames(int count) { MainLoopFrames(count); }

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 0.02;
constexpr const char* TRACTOR = "tractor01";

// The share of pixels whose colour differs by more than 24 in some channel.
double DifferingShare(const Picture& a, const Picture& b)
{
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty())
        return 1.0;
    return double(DifferingPixels(a, b, 24)) / double(a.rgba.size() / 4);
}

class PlayerPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane play test", 7, WIDTH, HEIGHT, FRAME_TIME));
    }

    static void TearDownTestSuite()
    {
        CloseSampleGame();
    }
};

TEST_F(PlayerPlay, WalkToTheTractorDriveItDownTheYardAndClimbOut)
{
    const std::string output = PLAYER_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);

    // The world's start: "level_start" owns the yard's tractors at start-up
    // frame 21, after the first visibility pass built them.
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_WORLD_READY) + 1));
    const HOBJECT tractor = Engine.FindObjectByName(TRACTOR, false, false);
    ASSERT_NE(tractor, nullptr);
    ASSERT_NE(tractor->hTruck, nullptr);
    EXPECT_EQ(tractor->hTruck->bOwned, 1);

    // On foot at the start point, the tractor a few metres ahead.
    const HOBJECT start = Engine.FindObjectByName("game_start_point", false, false);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(Player.m_hObject, nullptr);
    EXPECT_EQ(Player.m_hObject, Player.m_hHero);
    EXPECT_EQ(Player.m_bJazda, 0);
    EXPECT_LT(HorizontalDistance(Player.m_vPosition, start->vPosition), 0.5f);
    const float startDistance = HorizontalDistance(Player.m_vPosition, tractor->vPosition);
    EXPECT_GT(startDistance, 4.0f);
    EXPECT_LT(startDistance, 20.0f);
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_FADE_HOLD)));   // past the frames that refuse getting in
    // The screen fade of the world's start runs down as frames are drawn;
    // the walking keys act once it is below half.
    ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());
    ASSERT_LE(Panel.m_fFadeTime, 0.5f);

    // The mouse turns the look onto the tractor's cab.
    TurnLookTo(tractor->vPosition);
    ASSERT_NO_FATAL_FAILURE(Frames(10));
    const Picture onFoot = Shoot(output + "/1_on_foot.png");

    // W walks him to it until it is the vehicle in front of him.
    SetKey(sdltest::SC_W, 3, true);
    const int walked = FramesUntil(600, [&] { return Player.m_hVehicleToGetInto == tractor; });
    SetKey(sdltest::SC_W, 3, false);
    ASSERT_GE(walked, 0) << "never reached the tractor; " << HorizontalDistance(Player.m_vPosition, tractor->vPosition)
                         << " m from it";
    EXPECT_LT(HorizontalDistance(Player.m_vPosition, tractor->vPosition), startDistance - 1.0f);

    // E climbs in.
    testsupport::WriteWholeFile(plat::NativePath("!console.txt"), "");
    SetKey(sdltest::SC_E, 18, true);
    ASSERT_NO_FATAL_FAILURE(Frames(2));
    SetKey(sdltest::SC_E, 18, false);
    EXPECT_EQ(Player.m_bTransition, 1);
    ASSERT_GE(FramesUntil(400, [] { return Player.m_bJazda == 1; }), 0);
    EXPECT_EQ(Player.m_hObject, tractor);
    EXPECT_TRUE(testsupport::Logged(std::string("Wsiadam do ") + TRACTOR));
    EXPECT_TRUE(testsupport::Logged("W srodku"));
    ASSERT_NO_FATAL_FAILURE(Frames(100));   // no key acts in the first second; the engine starts after 1.8 s
    const Picture driving = Shoot(output + "/2_driving.png");
    ASSERT_NE(Player.m_hEngineSound, nullptr);
    const float idlePitch = Player.m_hEngineSound->pBuffer->Pitch();

    // W drives, A steers left up the yard; F shifts up a gear;
    // the engine's pitch follows the revs.
    const vm::Float3 parkedAt = tractor->vPosition;
    const uint32_t gear = tractor->hTruck->dwGear;
    SetKey(sdltest::SC_W, 3, true);
    SetKey(sdltest::SC_A, 5, true);
    ASSERT_NO_FATAL_FAILURE(Frames(60));
    SetKey(sdltest::SC_A, 5, false);
    EXPECT_GT(Player.m_hEngineSound->pBuffer->Pitch(), idlePitch * 1.5f);
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_F, 21));
    ASSERT_NO_FATAL_FAILURE(Frames(60));
    EXPECT_EQ(tractor->hTruck->dwGear, gear + 1);
    EXPECT_GT(Player.m_fSpeed, 1.0f);

    // C cycles the views: cab, near chase, far chase.
    const uint32_t mode = Player.m_dwCameraMode;
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_C, 16, 2));
    EXPECT_NE(Player.m_dwCameraMode, mode);
    ASSERT_NO_FATAL_FAILURE(Frames(60));
    SetKey(sdltest::SC_W, 3, false);
    const float moved = HorizontalDistance(tractor->vPosition, parkedAt);
    EXPECT_GT(moved, 5.0f);
    const Picture downTheYard = Shoot(output + "/3_down_the_yard.png");

    // Stopped (S brakes), E climbs out on the tractor's left; it stands parked.
    SetKey(sdltest::SC_S, 4, true);
    ASSERT_GE(FramesUntil(400, [] { return std::abs(Player.m_fSpeed) < 0.2f; }), 0);
    SetKey(sdltest::SC_S, 4, false);
    ASSERT_NO_FATAL_FAILURE(Frames(10));
    SetKey(sdltest::SC_E, 18, true);
    ASSERT_NO_FATAL_FAILURE(Frames(10));
    SetKey(sdltest::SC_E, 18, false);
    ASSERT_GE(FramesUntil(400, [] { return Player.m_bJazda == 0 && !Player.m_bTransition; }), 0);
    EXPECT_EQ(Player.m_hObject, Player.m_hHero);
    const vm::Float3& right = tractor->Orientation.vRight;
    const float side = (Player.m_vPosition.x - tractor->vPosition.x) * right.x +
                       (Player.m_vPosition.z - tractor->vPosition.z) * right.z;
    EXPECT_LT(side, -0.5f) << "not on the tractor's left";
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    EXPECT_EQ(tractor->hTruck->bParked, 1);
    EXPECT_LT(std::abs(Physics.GetSpeedMs(tractor)), 0.2f);

    // Escape opens the menu and, pressed again, closes it: the game goes on.
    // The menu reads its keys as key messages (the keyboard's direct mode is
    // off while it is shown), so the second press is no command. Without a
    // chosen profile the main menu would be the profile page, where Escape
    // quits.
    ProfileMgr.m_bSelected = true;
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_ESCAPE, 11, 3));
    ASSERT_NO_FATAL_FAILURE(Frames(3));
    EXPECT_EQ(Menu.m_bOn, 1);
    EXPECT_EQ(g_Settings.GameActive, 0);
    sdltest::PushKey(sdltest::SC_ESCAPE, true);
    ASSERT_NO_FATAL_FAILURE(Frames(3));
    sdltest::PushKey(sdltest::SC_ESCAPE, false);
    ASSERT_NO_FATAL_FAILURE(Frames(3));
    EXPECT_EQ(Menu.m_bOn, 0);
    EXPECT_EQ(g_Settings.GameActive, 1);

    // The pictures: each view differs from the others, and the tractor left
    // its place between the first and the last.
    EXPECT_GT(DifferingShare(onFoot, driving), 0.05);
    EXPECT_GT(DifferingShare(driving, downTheYard), 0.05);
    EXPECT_GT(DifferingShare(onFoot, downTheYard), 0.05);
}

} // namespace
