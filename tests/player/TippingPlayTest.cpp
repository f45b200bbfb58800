// The sample grain trailer tips at the grain buyer, through the game's own
// window, input and frames: "graintrailer01", full of wheat and hitched to
// "tractor01" (direct calls), stands with its box at "wysyp_skup01"; the
// player drives the tractor and taps the lower/raise key; the box opens and
// tilts while the wheat is sold, Money growing every frame by the truncated
// price of that frame's flow. Pictures of the empty and the full closed box
// and of the tipped one.
#include "tests/player/PlayTestSupport.h"

#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "farm/PlantMgr.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "tests/TestSupport.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace playtest {

void Frames(int count) { MainLoopFrames(count); }

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr int SECOND = 30;   // frames
constexpr int CMD_LOWER_RAISE = 20;
constexpr int WHEAT = 0;
constexpr float WHEAT_BASE_PRICE = 500.0f;

class TippingPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane tipping play test", 13, WIDTH, HEIGHT, FRAME_TIME));
    }
    static void TearDownTestSuite()
    {
        CloseSampleGame();
    }
};

TEST_F(TippingPlay, AFullGrainTrailerTipsAtTheBuyerAndIsPaidFrameByFrame)
{
    const std::string output = PLAYER_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_NEW_GAME) + 2));
    const HOBJECT tractor = Engine.FindObjectByName("tractor01", false, false);
    const HOBJECT trailer = Engine.FindObjectByName("graintrailer01", false, false);
    const HOBJECT point = Engine.FindObjectByName("wysyp_skup01", false, false);
    ASSERT_TRUE(tractor && tractor->hTruck && trailer && trailer->hTruck && point);
    strTruck& g = *trailer->hTruck;
    ASSERT_NE(g.hTrolleyAttachment, nullptr);
    for (HOBJECT part : {g.hTrolleyGate, g.hTrolleyHook, g.hTrolleyGatePiston, g.hTrolleyHookPiston,
                         g.hTrolleyPistons[0], g.hTrolleyPistons[1], g.hTrolleyPistons[2], g.hTrolleyPistons[3]})
        ASSERT_NE(part, nullptr);
    g_GameState.FreePlayFlag = 1;   // the quest script stands still

    // Full of wheat, hitched, at the unload point.
    StandInLine(tractor, trailer, point->vPosition);
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_FADE_HOLD)));
    ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());
    Physics.Zaczep(tractor, trailer);
    ASSERT_EQ(tractor->hTruck->hRearPartner, trailer);
    ASSERT_NO_FATAL_FAILURE(ClimbInto(tractor));
    ASSERT_NO_FATAL_FAILURE(Frames(2 * SECOND));   // no key acts in the first second
    ASSERT_NO_FATAL_FAILURE(CameraMode(3));
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
    const Picture empty = Shoot(output + "/tipping_0_empty.png");
    g.iCargoKind = WHEAT;
    g.CargoMass = 6000.0;
    g.CargoFill = 1.0;
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
    EXPECT_EQ(g.MayUnload, 1);
    EXPECT_EQ(g.iTrolleyState, 1);
    ScreenBox box(WIDTH, HEIGHT);
    box.AddCorners(g.hTrolleyAttachment);
    const Picture closed = Shoot(output + "/tipping_1_closed.png");

    // The lower/raise key opens the box; the hook opens before anything
    // pours (half a second).
    const int32_t moneyBefore = g_GameState.Money;
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_R, CMD_LOWER_RAISE));
    EXPECT_EQ(g.iTrolleyState, 2);
    EXPECT_EQ(g.CargoMass, 6000.0);
    EXPECT_EQ(g_GameState.Money, moneyBefore);

    // Frame by frame until the box has tilted half way: every frame whose
    // flow sold wheat earns the truncated 500 x dt x the price factor, the
    // last one only for what was left (its share of 1000 x dt). At factor
    // 1.0 a frame of 1/30 s earns 16 (16.67 truncated).
    PlantMgr.m_fCropPriceFactor[WHEAT] = 1.0f;
    const float factor = PlantMgr.m_fCropPriceFactor[WHEAT];
    int64_t expected = moneyBefore;
    int pouring = 0;
    for (int frame = 0; frame < 30 * SECOND && g.fTrolleyValues[0] < 0.5f && !HasFatalFailure(); ++frame) {
        const double mass = g.CargoMass;
        MainLoopFrame(std::chrono::milliseconds(1));
        if (g.CargoMass < mass) {
            const float seconds = static_cast<float>((mass - g.CargoMass) / 1000.0);
            expected += static_cast<int32_t>(WHEAT_BASE_PRICE * seconds * factor);
            ++pouring;
        }
        ASSERT_EQ(g_GameState.Money, expected) << "frame " << frame;
    }
    EXPECT_GE(g.fTrolleyValues[0], 0.5f);
    EXPECT_EQ(g.CargoMass, 0.0);
    // 6000 at 1000 a second: 6 s of frames (the last one may pour a part).
    EXPECT_NEAR(pouring, 6 * SECOND, 1);
    EXPECT_GE(g_GameState.Money, moneyBefore + 16 * (6 * SECOND - 1));
    box.AddCorners(g.hTrolleyAttachment);
    const Picture tipped = Shoot(output + "/tipping_2_tipped.png");
    ASSERT_LT(box.x0, box.x1);
    ASSERT_LT(box.y0, box.y1);
    EXPECT_GT(box.Differing(closed, tipped), box.Area() / 20)
        << "box " << box.x0 << "," << box.y0 << " - " << box.x1 << "," << box.y1;
    // And from the empty, closed box before the wheat.
    EXPECT_GT(box.Differing(empty, tipped), box.Area() / 20);
}

// Towed straight ahead by W alone, the empty grain trailer follows in the
// tractor's track: its front axle steers with the drawbar and its rear axle
// against it, so a drawbar swung to one side brings the trailer back in
// behind the hook rather than sliding it further out.
TEST_F(TippingPlay, AnEmptyGrainTrailerTowedStraightAheadStaysInTheTractorsTrack)
{
    constexpr int CMD_FORWARD = 3;
    constexpr float TOW_SPEED = 3.0f;       // m/s
    constexpr float OFF_TRACK = 0.2f;       // metres the trailer's middle may stand beside the tractor's line
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_NEW_GAME) + 2));
    const HOBJECT tractor = Engine.FindObjectByName("tractor01", false, false);
    const HOBJECT trailer = Engine.FindObjectByName("graintrailer01", false, false);
    ASSERT_TRUE(tractor && tractor->hTruck && trailer && trailer->hTruck);
    strTruck& g = *trailer->hTruck;
    g.iCargoKind = WHEAT;
    g.CargoMass = 0.0;
    g.CargoFill = 0.0;
    g_GameState.FreePlayFlag = 1;

    // In line, facing north, on the open ground south of the buyer.
    strOrientation north;
    const vm::Float3 forward{0.0f, 0.0f, 1.0f};
    SetOrientationDirection(&forward, &north);
    const float line = -25.0f;
    StandInLine(tractor, trailer, {line, 0.0f, -110.0f});
    for (HOBJECT vehicle : {trailer, tractor})
        Place(vehicle, vehicle->vPosition, north);   // on the ground there
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_FADE_HOLD)));
    ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());
    if (tractor->hTruck->hRearPartner != trailer)
        Physics.Zaczep(tractor, trailer);
    ASSERT_EQ(tractor->hTruck->hRearPartner, trailer);
    if (!Player.m_bJazda) {
        ASSERT_NO_FATAL_FAILURE(ClimbInto(tractor));
    }
    ASSERT_NO_FATAL_FAILURE(Frames(2 * SECOND));   // no key acts in the first second

    // W held below the towing speed for 20 s (about 50 m): no key steers.
    bool held = false;
    float widest = 0.0f;
    for (int frame = 0; frame < 20 * SECOND && !HasFatalFailure(); ++frame) {
        const bool want = std::abs(Player.m_fSpeed) < TOW_SPEED;
        if (want != held)
            SetKey(sdltest::SC_W, CMD_FORWARD, want);
        held = want;
        Frames(1);
        widest = std::max(widest, std::abs(BoxCentre(trailer).x - tractor->vPosition.x));
    }
    SetKey(sdltest::SC_W, CMD_FORWARD, false);
    EXPECT_GT(tractor->vPosition.z, -95.0f) << "the tractor never got going";
    EXPECT_NEAR(tractor->vPosition.x, line, OFF_TRACK);
    EXPECT_LT(widest, OFF_TRACK) << "the trailer's middle swung out beside the tractor's track";
    EXPECT_GT(trailer->Orientation.vForward.z, 0.999f) << "the trailer no longer faces the way it is towed";
}

} // namespace
