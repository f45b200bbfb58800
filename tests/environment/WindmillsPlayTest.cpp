// Windmills on the sample world, in the game's own frames (fixed frame time
// and seed; frames stepped undrawn but for the pictures): the two turbines
// on the hills north of the road get their motors and rotors once the world
// runs; at noon, seen from the north field, the pixels of the turning rotor
// differ between two pictures 0.5 s apart while those of the tower below
// it do not. The pictures go to the test's output folder.
#include "tests/player/PlayTestSupport.h"
#include "tests/player/HeldWorkers.h"

#include "core/actions/ActionContext.h"
#include "core/console/Console.h"
#include "environment/Env.h"
#include "environment/Windmills.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 0.02;
constexpr int HALF_SECOND = 25;   // frames
constexpr float ROTOR_SPEED = 2.0f;   // radians per second: a turn of 1 radian between the pictures
// Frames within which the objects' visibility is refreshed once.
constexpr int VISIBILITY_REFRESH_FRAMES = static_cast<int>(VISIBILITY_TIMER_PERIOD / FRAME_TIME) + 2;

} // namespace

// Frames as the main loop runs them, without waiting for window messages.
void playtest::Frames(int count)
{
    for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i)
        MainLoopFrame(std::chrono::milliseconds(0));
}

namespace {

class WindmillsPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane windmills play test", 17, WIDTH, HEIGHT, FRAME_TIME));
    }
    static void TearDownTestSuite() { CloseSampleGame(); }
};

TEST_F(WindmillsPlay, TheRotorTurnsAndTheTowerStands)
{
    const std::string output = ENV_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);

    ASSERT_NO_FATAL_FAILURE(DrawUntilWorldReady());
    ASSERT_GE(FramesUntil(60, [] { return CWindmillMgr::m_iNumWindmills == 2; }), 0);
    Console.SetVariable("PoraTimeMultiplier", "0", 0);
    Console.SetVariable("Pora", "12", 0);
    for (int i = 0; i < CWindmillMgr::m_iNumWindmills; ++i) {
        const strWindmill& w = CWindmillMgr::m_Windmills[i];
        ASSERT_NE(w.hMotor, nullptr);
        ASSERT_NE(w.hRotor, nullptr);
        EXPECT_STREQ(w.hObject->szFileName, "prefabs\\world\\windmill\\turbine_tower_nocenter.x");
        // The motor on the tower's top, the rotor in front of the motor.
        EXPECT_NEAR(w.hMotor->vPosition.y - w.hObject->vPosition.y, 40.0f, 0.01f);
        EXPECT_LT(Distance(w.hRotor->vPosition, w.hMotor->vPosition), 4.0f);
    }

    // From the north field (the yard's flat ground, height 0), the turbine
    // whose rotor faces the player most.
    const vm::Float3 stand{-20.0f, 0.0f, 70.0f};
    int best = 0;
    float bestFacing = -1.0f;
    for (int i = 0; i < CWindmillMgr::m_iNumWindmills; ++i) {
        const HOBJECT rotor = CWindmillMgr::m_Windmills[i].hRotor;
        const float dx = stand.x - rotor->vPosition.x, dz = stand.z - rotor->vPosition.z;
        const float facing =
            std::fabs(rotor->Orientation.vForward.x * dx + rotor->Orientation.vForward.z * dz) / std::hypot(dx, dz);
        if (facing > bestFacing) {
            bestFacing = facing;
            best = i;
        }
    }
    strWindmill& w = CWindmillMgr::m_Windmills[best];
    w.fRotorSpeed = ROTOR_SPEED;
    const vm::Float3 hub = w.hRotor->vPosition;
    StandAndLook(stand, {hub.x, hub.y - 12.0f, hub.z});
    // Until the player stands still on the slope, then the look again.
    vm::Float3 eye = g_Camera.vPosition;
    ASSERT_GE(FramesUntil(200,
                          [&] {
                              const bool still = Distance(eye, g_Camera.vPosition) < 0.001f;
                              eye = g_Camera.vPosition;
                              return still;
                          }),
              0);
    LookAt({hub.x, hub.y - 12.0f, hub.z});
    Frames(2);
    // The objects' visibility is refreshed every 0.3 s (and where a frame
    // falls in that period depends on how many frames the world took to get
    // here): until a refresh has found the tower and the rotor in this look,
    // neither is drawn.
    ASSERT_GE(FramesUntil(VISIBILITY_REFRESH_FRAMES, [&] { return w.hObject->bVisible && w.hRotor->bVisible; }), 0);
    const vm::Float3 eyeFirst = g_Camera.vPosition;

    // The workers' results (grass, ground) land between the pictures only by
    // the machine's timing: they are held for the pictures.
    const HeldWorkers held;
    const Picture first = Shoot(output + "/windmills_first.png");
    Frames(HALF_SECOND - 1);
    const Picture second = Shoot(output + "/windmills_second.png");
    ASSERT_LT(Distance(eyeFirst, g_Camera.vPosition), 0.001f);

    // The rotor: its blades' reach around the hub.
    ScreenBox rotor(WIDTH, HEIGHT);
    rotor.AddCorners(w.hRotor);
    ASSERT_GT(rotor.Area(), 400u);
    // The tower below the blades' lowest reach (the hub 41 m up, blades 15 m).
    const vm::Float3 base = w.hObject->vPosition;
    ScreenBox tower(WIDTH, HEIGHT);
    for (const float y : {2.0f, 24.0f})
        for (const float dx : {-2.0f, 2.0f})
            for (const float dz : {-2.0f, 2.0f})
                tower.Add({base.x + dx, base.y + y, base.z + dz});
    ASSERT_GT(tower.Area(), 50u);

    const size_t rotorDiffers = rotor.Differing(first, second);
    const size_t towerDiffers = tower.Differing(first, second);
    EXPECT_GT(rotorDiffers, rotor.Area() / 50) << "rotor box " << rotor.x0 << "," << rotor.y0 << " " << rotor.x1 << ","
                                                << rotor.y1;
    EXPECT_LE(towerDiffers, tower.Area() / 100) << "tower box " << tower.x0 << "," << tower.y0 << " " << tower.x1
                                                << "," << tower.y1;
}

} // namespace
