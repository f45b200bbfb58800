// The sample farm yard's actions and its cart, run through the main loop's
// frames on the game's own device: "level_start" runs once at the start-up
// frame that makes the world ready and runs the unlock script; the cart
// waits its first delay, then keeps to its loop; the bell, used by the
// player, hands its action to the cart, which slows to a standstill; a second
// use does nothing.
#include "tests/render/frame/FrameTestSupport.h"

#include "core/actions/ActionContext.h"
#include "core/actions/BezierMovers.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "physics/vehicles/Truck.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"

#include <cmath>
#include <string>

namespace {

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;
constexpr double FRAME_TIME = 0.05;
constexpr uint32_t READY_FRAME = 21;
constexpr const char* LAND = "worlds\\land.w";
constexpr const char* LEVEL_START_LINE = "The farm yard is ready.";

class SampleWorldActions : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(
            frametest::CRunningGame::Open("Tillvane sample actions test", WIDTH, HEIGHT, FRAME_TIME));
    }
    static void TearDownTestSuite() { frametest::CRunningGame::Close(); }

    // The game's frame without drawing (nothing here depends on the picture).
    static void RunFrames(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(Engine.UpdateFrameTime());
            Engine.Update();
            MainGame.Update();
            if (Engine.m_WorldToStart[0]) {
                ASSERT_TRUE(StartWorld(&Engine, Engine.m_WorldToStart));
            }
        }
    }
    static int Count(const std::string& line) { return testsupport::LoggedCount(line); }
    // How far the object is from the cart's loop, and how far along it.
    static void OnLoop(HOBJECT object, float* off, double* along)
    {
        vm::Float3 closest{};
        FindClosestBezierPoint("cart_loop_east", &object->vPosition, &closest, along);
        *off = std::hypot(closest.x - object->vPosition.x, closest.z - object->vPosition.z);
    }
};

TEST_F(SampleWorldActions, LevelStartTheCartsLoopAndTheBell)
{
    ASSERT_NE(g_pDevice, nullptr);
    ResetConsoleTargets();
    MainGame.SetWorldToStart(LAND);
    RunFrames(1);
    ASSERT_EQ(Engine.m_bWorldLoaded, 1);
    plat::RemoveFile("!console.txt");

    HOBJECT cart = Engine.FindObjectByName("cart", false, false);
    HOBJECT bell = Engine.FindObjectByName("bell", false, false);
    ASSERT_NE(cart, nullptr);
    ASSERT_NE(bell, nullptr);
    ASSERT_NE(cart->pBezierState, nullptr);
    EXPECT_EQ(cart->pBezierState->bMoving, 1);
    const vm::Float3 start = cart->vPosition;

    // "level_start" runs at the start-up frame that makes the world ready.
    RunFrames(READY_FRAME - 1);
    EXPECT_EQ(MainGame.m_StartupFrames, READY_FRAME - 1);
    EXPECT_EQ(Count(LEVEL_START_LINE), 0);
    EXPECT_FALSE(ConsoleCalled("UnlockAllTractors"));
    // The world's vehicles are built by then (the first visibility pass), so
    // the unlock reaches the tractor.
    HOBJECT tractor = Engine.FindObjectByName("tractor01", false, false);
    ASSERT_TRUE(tractor && tractor->hTruck);
    EXPECT_EQ(tractor->hTruck->bOwned, 0);
    RunFrames(1);
    EXPECT_EQ(Engine.m_bWorldReady, 1);
    EXPECT_EQ(Count(LEVEL_START_LINE), 1);
    EXPECT_TRUE(ConsoleCalled("UnlockAllTractors"));   // scripts\unlock.txt
    EXPECT_EQ(tractor->hTruck->bOwned, 1);

    // Movers stand while the start-up dialogue phase lasts (it ends at
    // start-up frame 19); the first delay, 1.5 s = 30 frames, runs after it.
    RunFrames(25);
    EXPECT_FLOAT_EQ(cart->vPosition.x, start.x);
    EXPECT_FLOAT_EQ(cart->vPosition.z, start.z);
    double previous = -1.0;
    for (int sample = 0; sample < 6; ++sample) {
        RunFrames(10);
        float off = 0.0f;
        double along = 0.0;
        OnLoop(cart, &off, &along);
        EXPECT_LT(off, 0.05f) << "sample " << sample;
        EXPECT_GT(along, previous + 0.5) << "sample " << sample;
        previous = along;
    }
    RunFrames(200);   // round the loop, its stop at the west point included
    EXPECT_EQ(cart->pBezierState->bMoving, 1);
    float off = 0.0f;
    double along = 0.0;
    OnLoop(cart, &off, &along);
    EXPECT_LT(off, 0.05f);
    EXPECT_GE(cart->pBezierState->iArrivals, 2);
    EXPECT_EQ(Count(LEVEL_START_LINE), 1);

    // The player rings the bell: the cart slows to a standstill within 2 s.
    Engine.RunAction(&g_ActionContext, bell, true);
    EXPECT_EQ(bell->bActionRan, 1);
    EXPECT_EQ(cart->bActionRan, 1);
    EXPECT_EQ(Count("The bell rings across the yard."), 1);
    RunFrames(40);
    const vm::Float3 stopped = cart->vPosition;
    RunFrames(20);
    EXPECT_FLOAT_EQ(cart->vPosition.x, stopped.x);
    EXPECT_FLOAT_EQ(cart->vPosition.z, stopped.z);
    EXPECT_LT(cart->pBezierState->dRampFactor, 1e-9);

    // A second use does nothing.
    Engine.RunAction(&g_ActionContext, bell, true);
    RunFrames(20);
    EXPECT_EQ(Count("The bell rings across the yard."), 1);
    EXPECT_FLOAT_EQ(cart->vPosition.x, stopped.x);
    EXPECT_FLOAT_EQ(cart->vPosition.z, stopped.z);
}

} // namespace
