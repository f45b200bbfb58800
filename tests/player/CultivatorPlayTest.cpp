// The folding cultivator at the wheel on the sample farm, through the game's
// own window, input and frames: "cultivator01" stands outside the gate on its
// tines and its dropped stand; "tractor01" is placed ahead of it with its
// three-point socket 0.3 m ahead of the cultivator's. The player climbs in,
// Q hitches the cultivator (its stand comes up, the linkage raises it), R
// lowers it; G folds both wings up (fold state 1, then 2 once both are in),
// G unfolds them (3, then 0); R raises it, R lowers it, and Q takes it off,
// its stand dropping 0.3 along its up axis. Pictures of the cultivator
// unfolded, half-way through the fold, folded and raised go to the test's
// output folder; where the wings and the fold pistons are drawn, the three
// fold pictures differ.
#include "tests/player/PlayTestSupport.h"

#include "core/base/Orientation.h"
#include "core/objects/Object.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "render/meshes/MeshSockets.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace playtest {

// The main loop's frames with a short wait for the window's messages.
void Frames(int count) { MainLoopFrames(count, std::chrono::milliseconds(1)); }

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr int SECOND = 30;   // frames
constexpr int CMD_LOWER_RAISE = 20, CMD_FOLD = 24, CMD_ATTACH = 33;
// The cultivator's attachments: the two wings, then the stand.
constexpr int WING_L = 0, WING_R = 1, STAND = 2;
constexpr float WING_REACH = 0.75f;   // each wing's tines reach this far out from its hinge
constexpr float STAND_DROP = -0.3f;
constexpr float HITCH_GAP = 0.3f;

vm::Float3 World(HOBJECT object, const vm::Float3& local)
{
    vm::Float3 out = object->vPosition;
    ObjectLocalToWorld(&local, &out, object);
    return out;
}



// The vehicle's heading laid flat.
strOrientation Heading(HOBJECT vehicle)
{
    vm::Float3 forward = vehicle->Orientation.vForward;
    forward.y = 0.0f;
    strOrientation o;
    SetOrientationDirection(&forward, &o);
    return o;
}

class CultivatorPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane cultivator play test", 7, WIDTH, HEIGHT, FRAME_TIME));
    }

    static void TearDownTestSuite()
    {
        CloseSampleGame();
    }

};

// The wings and the fold pistons on the screen.
void AddFoldingParts(ScreenBox* box, const strTruck& c)
{
    box->AddCorners(c.hAttachments[WING_L]);
    box->AddCorners(c.hAttachments[WING_R]);
    for (HOBJECT piston : c.hPistons)
        box->AddCorners(piston);
}

// How high each wing's outer end stands above its hinge, along the
// cultivator's up axis: 0 unfolded, near the reach folded up.
float WingRise(HOBJECT cultivator, HOBJECT wing, float side)
{
    const vm::Float3 hinge = wing->vPosition;
    const vm::Float3 tip = World(wing, {side * WING_REACH, 0.0f, 0.0f});
    return Dot(vm::Sub(tip, hinge), cultivator->Orientation.vUp);
}

TEST_F(CultivatorPlay, HitchFoldUnfoldRaiseLowerAndUnhitchTheCultivator)
{
    const std::string output = PLAYER_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);

    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_WORLD_READY) + 1));
    const HOBJECT tractor = Engine.FindObjectByName("tractor01", false, false);
    const HOBJECT cultivator = Engine.FindObjectByName("cultivator01", false, false);
    for (HOBJECT vehicle : {tractor, cultivator}) {
        ASSERT_NE(vehicle, nullptr);
        ASSERT_NE(vehicle->hTruck, nullptr);
    }
    strTruck& t = *tractor->hTruck;
    strTruck& c = *cultivator->hTruck;
    ASSERT_EQ(c.dwAttachments, 3u);
    for (int j : {WING_L, WING_R, STAND})
        ASSERT_NE(c.hAttachments[j], nullptr) << j;
    EXPECT_EQ(c.FoldState, c.FoldWorkState);
    g_GameState.FreePlayFlag = 1;

    // The tractor stands ahead of the cultivator, facing as it does, its
    // three-point socket 0.3 m ahead of the cultivator's.
    const strOrientation heading = Heading(cultivator);
    const vm::Float3 socket = World(cultivator, {c.Zaczep3P.vLocal.x, c.Zaczep3P.vLocal.y, c.Zaczep3P.vLocal.z});
    vm::Float3 at = Along(socket, heading.vForward, HITCH_GAP - t.Zaczep3P.vLocal.z);
    at.y = 0.05f;
    Physics.PlaceTruck(&at, tractor, &heading);
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_FADE_HOLD)));
    ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());

    // Standing unhitched, its stand is down.
    EXPECT_NEAR(c.StandOffset[STAND], STAND_DROP, 1e-3f);

    // The player climbs in; the far chase view looks at the tractor and the
    // cultivator from behind.
    ASSERT_NO_FATAL_FAILURE(ClimbInto(tractor));
    ASSERT_NO_FATAL_FAILURE(Frames(2 * SECOND));   // no key acts in the first second
    ASSERT_NO_FATAL_FAILURE(CameraMode(3));

    // Q hitches it on the three-point linkage: the stand comes up and the
    // linkage raises it.
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    ASSERT_EQ(t.hRearPartner, cultivator);
    EXPECT_EQ(c.hRearPartner, tractor);
    EXPECT_NE(t.m_p3PJoint, nullptr);
    EXPECT_GE(FramesUntil(SECOND, [&] { return c.StandOffset[STAND] >= -1e-4f; }), 0) << c.StandOffset[STAND];
    ASSERT_GE(FramesUntil(10 * SECOND, [&] { return t.LiftState[0] == LIFT_RAISED; }), 0);

    // R lowers it onto its tines.
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_R, CMD_LOWER_RAISE));
    ASSERT_GE(FramesUntil(10 * SECOND, [&] { return t.LiftState[0] == LIFT_LOWERED; }), 0);
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND / 3));
    EXPECT_NEAR(WingRise(cultivator, c.hAttachments[WING_L], -1.0f), 0.0f, 0.05f);
    EXPECT_NEAR(WingRise(cultivator, c.hAttachments[WING_R], 1.0f), 0.0f, 0.05f);
    ScreenBox box(WIDTH, HEIGHT);
    AddFoldingParts(&box, c);
    const Picture unfolded = Shoot(output + "/cultivator_1_unfolded.png");

    // G folds the wings: state 1 while they move, both rising alike.
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_G, CMD_FOLD, 2));
    EXPECT_EQ(c.FoldState, 1);
    ASSERT_GE(FramesUntil(2 * SECOND, [&] { return c.FoldProgress[WING_L] >= 0.5f; }), 0);
    EXPECT_EQ(c.FoldState, 1);
    EXPECT_NEAR(c.FoldProgress[WING_R], c.FoldProgress[WING_L], 1e-5f);
    AddFoldingParts(&box, c);
    const Picture halfway = Shoot(output + "/cultivator_2_half_folded.png");
    const float halfRise = WingRise(cultivator, c.hAttachments[WING_L], -1.0f);
    EXPECT_GT(halfRise, 0.3f) << "the left wing folds up, not into the ground";
    EXPECT_NEAR(WingRise(cultivator, c.hAttachments[WING_R], 1.0f), halfRise, 0.02f);
    // Both wings in: the fold ends at most one frame later.
    bool endedEarly = false;
    ASSERT_GE(FramesUntil(3 * SECOND,
                          [&] {
                              const bool in = c.FoldProgress[WING_L] >= 1.0f && c.FoldProgress[WING_R] >= 1.0f;
                              endedEarly = endedEarly || (!in && c.FoldState != 1);
                              return in;
                          }),
              0);
    EXPECT_FALSE(endedEarly) << "the fold ended before both wings were in";
    if (c.FoldState != 2) {
        ASSERT_NO_FATAL_FAILURE(Frames(1));
    }
    EXPECT_EQ(c.FoldState, 2);
    EXPECT_EQ(c.FoldProgress[WING_L], 1.0f);
    EXPECT_EQ(c.FoldProgress[WING_R], 1.0f);
    // Folded 1.6 radians up: each wing's end stands sin(1.6) x 0.75 above its hinge.
    EXPECT_NEAR(WingRise(cultivator, c.hAttachments[WING_L], -1.0f), std::sin(1.6f) * WING_REACH, 0.02f);
    EXPECT_NEAR(WingRise(cultivator, c.hAttachments[WING_R], 1.0f), std::sin(1.6f) * WING_REACH, 0.02f);
    ASSERT_NO_FATAL_FAILURE(Frames(2));
    AddFoldingParts(&box, c);
    const Picture folded = Shoot(output + "/cultivator_3_folded.png");

    // Where the wings and the pistons are drawn, the three pictures differ.
    ASSERT_GT(box.Area(), 0u);
    const size_t area = box.Area();
    EXPECT_GT(box.Differing(unfolded, halfway), area / 20)
        << "box " << box.x0 << "," << box.y0 << " - " << box.x1 << "," << box.y1;
    EXPECT_GT(box.Differing(halfway, folded), area / 20);
    EXPECT_GT(box.Differing(unfolded, folded), area / 20);

    // G unfolds them: state 3 while they move, then 0.
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_G, CMD_FOLD, 2));
    EXPECT_EQ(c.FoldState, 3);
    ASSERT_GE(FramesUntil(3 * SECOND,
                          [&] {
                              const bool out = c.FoldProgress[WING_L] <= 0.0f && c.FoldProgress[WING_R] <= 0.0f;
                              endedEarly = endedEarly || (!out && c.FoldState != 3);
                              return out;
                          }),
              0);
    EXPECT_FALSE(endedEarly) << "the unfolding ended before both wings were out";
    if (c.FoldState != 0) {
        ASSERT_NO_FATAL_FAILURE(Frames(1));
    }
    EXPECT_EQ(c.FoldState, 0);
    EXPECT_NEAR(WingRise(cultivator, c.hAttachments[WING_L], -1.0f), 0.0f, 0.05f);

    // R raises it, R lowers it.
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_R, CMD_LOWER_RAISE));
    ASSERT_GE(FramesUntil(10 * SECOND, [&] { return t.LiftState[0] == LIFT_RAISED; }), 0);
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND / 3));
    strBodyInfo raisedBody;
    ASSERT_TRUE(GetBodyInfo(c.m_carChassis, &raisedBody));
    EXPECT_GT(raisedBody.vAabbMin.y, 0.1f) << "the raised cultivator is clear of the ground";
    Shoot(output + "/cultivator_4_raised.png");
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_R, CMD_LOWER_RAISE));
    ASSERT_GE(FramesUntil(10 * SECOND, [&] { return t.LiftState[0] == LIFT_LOWERED; }), 0);

    // Q takes it off: its stand drops 0.3 along its up axis, below its socket.
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND / 3));
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    EXPECT_EQ(t.hRearPartner, nullptr);
    EXPECT_EQ(c.hRearPartner, nullptr);
    EXPECT_EQ(t.m_p3PJoint, nullptr);
    EXPECT_GE(FramesUntil(SECOND, [&] { return c.StandOffset[STAND] <= STAND_DROP + 1e-4f; }), 0) << c.StandOffset[STAND];
    ASSERT_NO_FATAL_FAILURE(Frames(2));
    vm::Float3 standSocket{0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(MeshSocketsMgr::GetSocketPosition(cultivator, c.szAttachmentSocket[STAND], &standSocket));
    const vm::Float3 drop = vm::Sub(c.hAttachments[STAND]->vPosition, standSocket);
    EXPECT_NEAR(Dot(drop, cultivator->Orientation.vUp), STAND_DROP, 1e-3f);
    EXPECT_NEAR(Dot(drop, cultivator->Orientation.vForward), 0.0f, 1e-3f);
    EXPECT_NEAR(Dot(drop, cultivator->Orientation.vRight), 0.0f, 1e-3f);
}

} // namespace
