// The civilian car on the sample world's road loop "ruch001", in the game's
// own frames (fixed frame time and seed; frames stepped undrawn but for the
// pictures): once the world has started, "CivilianCar0" is a vehicle on the
// loop; for a minute it drives on along it, never 3 m off it, its
// engine sound's pitch following its speed and its exhaust smoking near the
// player. The player stepping onto the road 7 m ahead of it brakes it to a
// standstill; stepping 7 m aside lets it drive on. A picture of the standing
// car differs, where it stands, from the same frame with the car hidden;
// its driver sits inside its cab. Its
// pictures go to the test's output folder.
#include "tests/player/DriverSeat.h"
#include "tests/player/PlayTestSupport.h"

#include "core/actions/BezierMovers.h"
#include "environment/FX.h"
#include "farm/PlantMgr.h"
#include "platform/sound/Sound.h"
#include "world/MainGame.h"
#include "world/TrafficMgr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 0.02;
constexpr int FRAMES_PER_SECOND = 50;

// The horizontal distance from the point to the loop's nearest sampled point.
float OffPath(const vm::Float3& at)
{
    vm::Float3 closest = at;
    double along = 0.0;
    FindClosestBezierPoint("ruch001", &at, &closest, &along);
    return HorizontalDistance(at, closest);
}

// A "dymek_rura" puff alive within the reach of the point.
bool SmokeNear(const vm::Float3& at, float reach)
{
    for (const strFXInstance& fx : FX.m_Instances)
        if (fx.m_bUsed && std::strcmp(fx.m_szName, "dymek_rura") == 0 && Distance(fx.m_vPos, at) < reach)
            return true;
    return false;
}

// The point on the ground under it.
vm::Float3 Ground(vm::Float3 at)
{
    at.y = 60.0f;
    EPlantMgr::ProjectToGround(&at);
    return at;
}

void StandAt(const vm::Float3& at)
{
    const vm::Float3 eye{at.x, at.y + 1.8f, at.z};
    Player.TeleportTo(&eye);
}

void ShowCar(HOBJECT car, bool shown)
{
    const auto set = [shown](HOBJECT o) {
        if (o)
            o->dwFlags = shown ? (o->dwFlags | OBJFLAG_DRAWABLE) : (o->dwFlags & ~OBJFLAG_DRAWABLE);
    };
    set(car);
    if (car->hTruck)
        for (uint32_t i = 0; i < car->hTruck->dwWheels; ++i)
            set(car->hTruck->hWheels[i]);
}

} // namespace

// Frames as the main loop runs them, without waiting for window messages.
void playtest::Frames(int count)
{
    for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i)
        MainLoopFrame(std::chrono::milliseconds(0));
}

namespace {

class TrafficPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane traffic play test", 11, WIDTH, HEIGHT, FRAME_TIME));
    }
    static void TearDownTestSuite() { CloseSampleGame(); }
};

TEST_F(TrafficPlay, TheCivilianCarDrivesTheLoopAndStopsForThePlayer)
{
    const std::string output = WORLD_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);

    // After the game object's 22nd frame the traffic starts.
    ASSERT_GE(FramesUntil(60, [] { return g_TrafficMgr.AreCarsCreated(); }), 0);
    EXPECT_GT(MainGame.m_StartupFrames, STARTUP_TRAFFIC_AFTER);
    strTrafficCar& car = g_TrafficMgr.m_Cars[0];
    ASSERT_EQ(car.bUsed, 1);
    const HOBJECT object = Engine.FindObjectByName("CivilianCar0", false, false);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(car.hObject, object);
    ASSERT_NE(object->hTruck, nullptr);
    EXPECT_EQ(object->bAIVehicle, 1);
    EXPECT_STREQ(car.szPath, "ruch001");

    // The player beside the south straight, 12 m off its centre line.
    const vm::Float3 watch = Ground({-30.0f, 0.0f, 98.0f});
    StandAt(watch);
    ASSERT_GE(FramesUntil(20, [&] { return car.bPlaced == 1; }), 0);

    // A minute along the loop.
    float driven = 0.0f;
    float worstOff = 0.0f;
    bool smoked = false;
    int pitched = 0;
    vm::Float3 last = object->vPosition;
    for (int frame = 0; frame < 60 * FRAMES_PER_SECOND && !HasFatalFailure(); ++frame) {
        Frames(1);
        smoked = smoked || (SmokeNear(object->vPosition, 4.0f) && Distance(object->vPosition, Player.m_vPosition) < 60.0f);
        if (frame % 10 != 9)
            continue;
        driven += HorizontalDistance(last, object->vPosition);
        last = object->vPosition;
        worstOff = std::max(worstOff, OffPath(object->vPosition));
        const HSOUND engine = car.hSound[1];
        if (engine && engine->pBuffer && SoundMgr.IsSoundPlaying(engine)) {
            const uint32_t hz = TrafficEngineFrequency(car.dSpeed);
            EXPECT_EQ(car.dwEngineHz, hz);
            EXPECT_NEAR(engine->pBuffer->Pitch() * float(engine->pBuffer->SampleRate()), float(hz), float(hz) * 0.01f);
            pitched += car.dSpeed > 5.0 ? 1 : 0;
        }
    }
    EXPECT_EQ(object, car.hObject);
    EXPECT_GT(driven, 300.0f);
    // The car keeps its lane 2 m right of the centre line, the inner one of
    // the loop, and takes the corners on the centre line.
    EXPECT_LT(worstOff, 3.0f);
    EXPECT_TRUE(smoked);
    EXPECT_GT(pitched, 0);
    EXPECT_EQ(car.bRecycle, 0);
    EXPECT_LT(std::fabs(object->Orientation.vUp.y - 1.0f), 0.2f);

    // On the south straight, driving west: the player steps onto the road
    // 7 m ahead of it.
    const int reached = FramesUntil(90 * FRAMES_PER_SECOND, [&] {
        const vm::Float3 p = object->vPosition;
        return p.x > -90.0f && p.x < -20.0f && std::fabs(p.z - 110.0f) < 4.0f && object->Orientation.vForward.x < -0.9f &&
               car.dSpeed > 4.0;
    });
    ASSERT_GE(reached, 0);
    const vm::Float3 forward = object->Orientation.vForward;
    const vm::Float3 ahead = Ground(Along(object->vPosition, forward, 7.0f));
    StandAt(ahead);
    const int stopped = FramesUntil(6 * FRAMES_PER_SECOND, [&] { return std::fabs(car.dSpeed) < 0.15; });
    ASSERT_GE(stopped, 0);
    Frames(FRAMES_PER_SECOND);
    EXPECT_LT(std::fabs(car.dSpeed), 0.15);
    EXPECT_EQ(car.bStop, 1);
    EXPECT_GT(HorizontalDistance(object->vPosition, ahead), 1.5f);
    const vm::Float3 standing = object->vPosition;

    // Pictured with the car and without it, on the same frame time.
    LookAt(object->vPosition);
    const Picture with = Shoot(output + "/traffic_car.png");
    // Its driver sits in its cab as that frame drew him.
    std::string seat;
    EXPECT_TRUE(driverseat::DriverWithinCab(object, &seat)) << seat;
    // A hidden object leaves the picture at the next visibility refresh
    // (0.3 s at most); the car stands meanwhile.
    ShowCar(object, false);
    Frames(FRAMES_PER_SECOND / 2);
    const Picture without = Shoot(output + "/traffic_no_car.png");
    ShowCar(object, true);
    ScreenBox box(WIDTH, HEIGHT);
    box.AddCorners(object);
    ASSERT_GT(box.Area(), 100u);
    EXPECT_GT(box.Differing(with, without), box.Area() / 5) << "box " << box.x0 << "," << box.y0 << " " << box.x1 << ","
                                                           << box.y1;
    EXPECT_LT(HorizontalDistance(object->vPosition, standing), 0.3f);

    // 7 m aside, it drives on past him.
    StandAt(Ground(Along(ahead, object->Orientation.vRight, 7.0f)));
    const int rolling = FramesUntil(8 * FRAMES_PER_SECOND, [&] { return car.dSpeed > 2.0; });
    EXPECT_GE(rolling, 0);
    Frames(3 * FRAMES_PER_SECOND);
    EXPECT_GT(HorizontalDistance(object->vPosition, standing), 10.0f);
}

} // namespace
