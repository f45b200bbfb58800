// Hitching at the wheel on the sample farm, through the game's own window,
// input and frames: the player sits in "tractor01", with "trailer01"'s hook
// placed 0.5 m behind the tractor's. Q hitches the trailer, W pulls it
// for 5 s, Q unhitches it, parked on its brakes. Then "graintrailer01" and
// "plough01" are placed behind the tractor (EPhysics::PlaceTruck): Q hitches
// the grain trailer onto its drawbar body and unhitches it; Q hitches the
// plough, the linkage raises it clear of the ground, R lowers it and Q takes
// it off. The quest system's hooks see the trailer hitched and unhitched.
// Pictures of the pulled trailer and of the plough raised and lowered go to
// the test's output folder. And as a newcomer finds the yard: the plough
// stands in line behind the tractor, facing the same way, its hitch a
// couple of metres behind the linkage; Z and W back the tractor straight
// onto it and Q hitches it.
#include "tests/player/PlayTestSupport.h"

#include "core/base/Orientation.h"
#include "core/objects/Object.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"
#include "world/GameState.h"
#include "world/QuestCommand.h"
#include "world/QuestSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
constexpr int CMD_FORWARD = 3, CMD_BRAKE = 4, CMD_LIGHTS = 9, CMD_LOWER_RAISE = 20;
constexpr int CMD_ATTACH = 33, CMD_DIRECTION = 80;
constexpr float TRAILER_BRAKE = 40.0f;

vm::Float3 World(HOBJECT object, const vm::Float4& local)
{
    const vm::Float3 p{local.x, local.y, local.z};
    vm::Float3 out = object->vPosition;
    ObjectLocalToWorld(&p, &out, object);
    return out;
}

// The tractor's heading laid flat.
strOrientation Heading(HOBJECT vehicle)
{
    vm::Float3 forward = vehicle->Orientation.vForward;
    forward.y = 0.0f;
    strOrientation o;
    SetOrientationDirection(&forward, &o);
    return o;
}

// A quest command naming a vehicle, followed by a wait: the quest hook that
// sees the command's event moves the quest on to the wait.
struct QuestStepThenWait {
    QuestCommand step{};
    QuestCommand wait{};

    QuestStepThenWait(int command, const char* name)
    {
        wait.command = QC_WAIT;
        wait.value = 1000.0f;
        step.command = command;
        std::snprintf(step.name, sizeof(step.name), "%s", name);
        step.next = &wait;
    }
    QuestStepThenWait(const QuestStepThenWait&) = delete;
    QuestStepThenWait& operator=(const QuestStepThenWait&) = delete;
};

bool Logged(const std::string& line) { return testsupport::Logged(line); }

// Drives forward for the frames, then brakes to a stop.
void Drive(int frames)
{
    SetKey(sdltest::SC_W, CMD_FORWARD, true);
    ASSERT_NO_FATAL_FAILURE(Frames(frames));
    SetKey(sdltest::SC_W, CMD_FORWARD, false);
    SetKey(sdltest::SC_S, CMD_BRAKE, true);
    EXPECT_GE(FramesUntil(10 * SECOND, [] { return std::abs(Player.m_fSpeed) < 0.2f; }), 0);
    SetKey(sdltest::SC_S, CMD_BRAKE, false);
    ASSERT_NO_FATAL_FAILURE(Frames(5));
}

class MachinesPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane machines play test", 7, WIDTH, HEIGHT, FRAME_TIME));
    }

    static void TearDownTestSuite()
    {
        g_QuestSystem.pCurrent = nullptr;
        CloseSampleGame();
    }

};

TEST_F(MachinesPlay, HitchATrailerADrawbarTrailerAndAPloughAtTheWheel)
{
    const std::string output = PLAYER_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);

    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_WORLD_READY) + 1));
    const HOBJECT tractor = Engine.FindObjectByName("tractor01", false, false);
    const HOBJECT trailer = Engine.FindObjectByName("trailer01", false, false);
    const HOBJECT grain = Engine.FindObjectByName("graintrailer01", false, false);
    const HOBJECT plough = Engine.FindObjectByName("plough01", false, false);
    for (HOBJECT vehicle : {tractor, trailer, grain, plough}) {
        ASSERT_NE(vehicle, nullptr);
        ASSERT_NE(vehicle->hTruck, nullptr);
    }
    strTruck& t = *tractor->hTruck;
    strTruck& tr = *trailer->hTruck;
    strTruck& g = *grain->hTruck;
    strTruck& p = *plough->hTruck;
    ASSERT_NE(g.btZaczep, nullptr);
    ASSERT_NE(g.m_hZaczep, nullptr);
    // The quest script stands still; the test's own commands wait for the
    // hooks alone.
    g_GameState.FreePlayFlag = 1;

    // The plough is parked out of the tractor's way down the yard; the
    // trailer takes its place behind the tractor (its walls go with it).
    PlaceOnYard(plough, {-3.0f, 0.0f, 9.0f}, Heading(tractor));
    PlaceOnYard(trailer, {-12.5f, 0.0f, 2.5f}, Heading(tractor));
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_FADE_HOLD)));
    ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());

    // The trailer's hook stands 0.5 m behind the tractor's, both on the ground.
    const vm::Float3 hook = World(tractor, t.Hak.vLocal);
    const vm::Float3 trailerHook = World(trailer, tr.Hak.vLocal);
    EXPECT_NEAR(HorizontalDistance(hook, trailerHook), 0.5f, 0.05f);
    const vm::Float3 back{hook.x - trailerHook.x, 0.0f, hook.z - trailerHook.z};
    EXPECT_GT(back.x * tractor->Orientation.vForward.x + back.z * tractor->Orientation.vForward.z, 0.45f);

    // The player climbs in.
    ASSERT_NO_FATAL_FAILURE(ClimbInto(tractor));
    ASSERT_NO_FATAL_FAILURE(Frames(2 * SECOND));   // no key acts in the first second
    // The far chase view looks at the tractor from behind.
    ASSERT_NO_FATAL_FAILURE(CameraMode(3));

    // Q hitches the trailer behind: no drawbar body, so rigidly at its hook.
    QuestStepThenWait attach(QC_ATTACH, "trailer01");
    g_QuestSystem.pCurrent = &attach.step;
    ClearLog();
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    EXPECT_TRUE(Logged("Player.ZaczepPrzyczepe trailer01"));
    EXPECT_TRUE(Logged("Physics.ZaczepPrzyczepeBezZaczepu trailer01 do tractor01"));
    EXPECT_EQ(g_QuestSystem.pCurrent, &attach.wait) << "the quest hook saw no hitch";
    EXPECT_EQ(t.hRearPartner, trailer);
    EXPECT_EQ(tr.hRearPartner, tractor);
    EXPECT_NE(t.m_pHakJoint, nullptr);
    EXPECT_EQ(tr.fBrake, 0.0f);

    // W for 5 s: the trailer follows on the hook.
    const vm::Float3 trailerFrom = trailer->vPosition;
    SetKey(sdltest::SC_W, CMD_FORWARD, true);
    ASSERT_NO_FATAL_FAILURE(Frames(5 * SECOND));
    EXPECT_GT(Player.m_fSpeed, 1.0f);
    EXPECT_GT(HorizontalDistance(trailer->vPosition, trailerFrom), 4.0f);
    EXPECT_LT(Distance(World(tractor, t.Hak.vLocal), World(trailer, tr.Hak.vLocal)), 0.2f);
    Shoot(output + "/machines_1_pulling_the_trailer.png");
    SetKey(sdltest::SC_W, CMD_FORWARD, false);
    SetKey(sdltest::SC_S, CMD_BRAKE, true);
    ASSERT_GE(FramesUntil(10 * SECOND, [] { return std::abs(Player.m_fSpeed) < 0.2f; }), 0);
    SetKey(sdltest::SC_S, CMD_BRAKE, false);
    EXPECT_LT(Distance(World(tractor, t.Hak.vLocal), World(trailer, tr.Hak.vLocal)), 0.2f);

    // Q, well past 1.5 s after hitching, unhitches it: parked on its brakes.
    QuestStepThenWait detach(QC_DETACH, "trailer01");
    g_QuestSystem.pCurrent = &detach.step;
    ClearLog();
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    EXPECT_TRUE(Logged("Wolam OdczepPrzyczepe z CMD_ATTACH_BCK"));
    EXPECT_TRUE(Logged("Player.OdczepPrzyczepe tractor01"));
    EXPECT_EQ(g_QuestSystem.pCurrent, &detach.wait) << "the quest hook saw no unhitching";
    g_QuestSystem.pCurrent = nullptr;
    EXPECT_EQ(t.hRearPartner, nullptr);
    EXPECT_EQ(tr.hRearPartner, nullptr);
    EXPECT_EQ(t.m_pHakJoint, nullptr);
    EXPECT_EQ(tr.bParked, 1);
    EXPECT_EQ(tr.fBrake, TRAILER_BRAKE);
    for (int w = 0; w < TruckWheelCount(&tr); ++w) {
        strTruckWheelInfo info;
        ASSERT_TRUE(GetTruckWheelInfo(&tr, w, &info));
        EXPECT_EQ(info.fBrake, TRAILER_BRAKE) << "wheel " << w;
    }
    // The trailer is parked out of the way of the grain trailer, which
    // takes its place behind the tractor.
    PlaceOnYard(trailer, {-12.5f, 0.0f, 9.0f}, Heading(tractor));

    // The grain trailer, placed with its drawbar's eye 0.1 m behind the hook
    // (it rolls back a little as it settles):
    // Q hitches the tractor onto the drawbar body.
    const strOrientation heading = Heading(tractor);
    const vm::Float3 eye{g.m_vSocketTraktora.x, g.m_vSocketTraktora.y, g.m_vSocketTraktora.z};
    const vm::Float3 zaczep{g.m_vZaczepSocket.x - g.m_vSocketPrzyczepy.x, 0.0f,
                            g.m_vZaczepSocket.z - g.m_vSocketPrzyczepy.z};
    const float reach = zaczep.z + eye.z;   // the eye ahead of the trailer's origin
    PlaceOnYard(grain, Along(World(tractor, t.Hak.vLocal), heading.vForward, -(reach + 0.1f)), heading);
    strBodyInfo drawbar;
    ASSERT_TRUE(GetBodyInfo(g.btZaczep, &drawbar));
    EXPECT_EQ(drawbar.hUser, grain);
    EXPECT_NEAR(Distance(drawbar.vPosition, g.m_hZaczep->vPosition), 0.0f, 1e-3f) << "the drawbar on its body";
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
    // The drawbar settles on its joint; its eye stays within the hitch's reach.
    EXPECT_LT(HorizontalDistance(World(tractor, t.Hak.vLocal), World(g.m_hZaczep, g.m_vSocketTraktora)), 0.8f);
    ClearLog();
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    EXPECT_TRUE(Logged("Player.ZaczepPrzyczepe graintrailer01"));
    EXPECT_TRUE(Logged("Physics.Zaczep graintrailer01 do tractor01"));
    EXPECT_FALSE(Logged("Physics.ZaczepPrzyczepeBezZaczepu graintrailer01 do tractor01"));
    EXPECT_EQ(t.hRearPartner, grain);
    ASSERT_NE(t.m_pDrawbarJoint, nullptr);
    strJointInfo joint;
    ASSERT_TRUE(GetJointInfo(t.m_pDrawbarJoint, &joint));
    EXPECT_EQ(joint.hUserA, tractor);
    EXPECT_EQ(joint.pBodyB, static_cast<const void*>(g.btZaczep));
    EXPECT_EQ(g.fBrake, 0.0f);
    const vm::Float3 grainFrom = grain->vPosition;
    ASSERT_NO_FATAL_FAILURE(Drive(2 * SECOND));
    EXPECT_GT(HorizontalDistance(grain->vPosition, grainFrom), 1.0f);
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
    ClearLog();
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    EXPECT_TRUE(Logged("Wolam OdczepPrzyczepe z CMD_ATTACH_BCK"));
    EXPECT_TRUE(Logged("Pukam przyczepe graintrailer01"));
    EXPECT_EQ(t.hRearPartner, nullptr);
    EXPECT_EQ(t.m_pDrawbarJoint, nullptr);
    EXPECT_EQ(g.fBrake, TRAILER_BRAKE);
    // Back beside "home".
    strOrientation east;
    InitOrientation(&east);
    SetOrientationEuler(&east, 1.5707964f, 0.0f, 0.0f);
    PlaceOnYard(grain, {-10.5f, 0.0f, -17.5f}, east);

    // The plough, placed with its three-point socket 0.3 m behind the
    // tractor's: Q hitches it and the linkage raises it clear of the ground.
    const vm::Float3 linkage = World(tractor, t.Zaczep3P.vLocal);
    const vm::Float3 ploughSocket{p.Zaczep3P.vLocal.x, p.Zaczep3P.vLocal.y, p.Zaczep3P.vLocal.z};
    PlaceOnYard(plough, Along(linkage, heading.vForward, -(ploughSocket.z + 0.3f)), heading);
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
    ClearLog();
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    EXPECT_TRUE(Logged("Zaczepiam plough01"));
    EXPECT_TRUE(Logged("EPhysics::Zaczep3P plough01 do tractor01"));
    EXPECT_EQ(t.hRearPartner, plough);
    EXPECT_NE(t.m_p3PJoint, nullptr);
    ASSERT_GE(FramesUntil(10 * SECOND, [&] { return t.LiftState[0] == LIFT_RAISED; }), 0);
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND / 2));
    strBodyInfo raisedBody;
    ASSERT_TRUE(GetBodyInfo(p.m_carChassis, &raisedBody));
    EXPECT_GT(raisedBody.vAabbMin.y, 0.2f) << "the raised plough is clear of the ground";
    const Picture raised = Shoot(output + "/machines_2_plough_raised.png");
    ScreenBox box(WIDTH, HEIGHT);
    box.AddCorners(plough);
    for (HOBJECT arm : t.hZ3P)
        if (arm)
            box.AddCorners(arm);

    // R lowers it onto the ground.
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_R, CMD_LOWER_RAISE));
    ASSERT_GE(FramesUntil(10 * SECOND, [&] { return t.LiftState[0] == LIFT_LOWERED; }), 0);
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND / 2));
    strBodyInfo loweredBody;
    ASSERT_TRUE(GetBodyInfo(p.m_carChassis, &loweredBody));
    EXPECT_LT(loweredBody.vAabbMin.y, raisedBody.vAabbMin.y - 0.2f);
    const Picture lowered = Shoot(output + "/machines_3_plough_lowered.png");
    box.AddCorners(plough);
    for (HOBJECT arm : t.hZ3P)
        if (arm)
            box.AddCorners(arm);
    ASSERT_LT(box.x0, box.x1);
    ASSERT_LT(box.y0, box.y1);
    // Where the plough and the lifting arms are drawn, the two pictures differ.
    const size_t area = size_t(box.x1 - box.x0 + 1) * size_t(box.y1 - box.y0 + 1);
    EXPECT_GT(box.Differing(raised, lowered), area / 20) << "box " << box.x0 << "," << box.y0 << " - " << box.x1
                                                         << "," << box.y1;

    // Q takes it off the lowered linkage.
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
    ClearLog();
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    EXPECT_TRUE(Logged("Odczep3P"));
    EXPECT_EQ(t.hRearPartner, nullptr);
    EXPECT_EQ(p.hRearPartner, nullptr);
    EXPECT_EQ(t.m_p3PJoint, nullptr);
    EXPECT_FALSE(Logged(" not found"));

    // L: the tractor's forward and rear lights come on, every light line
    // finding its part.
    ClearLog();
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_L, CMD_LIGHTS));
    EXPECT_EQ(t.FrontLightLevel, 1);
    EXPECT_EQ(t.bRearLightsOn, 1);
    EXPECT_EQ(testsupport::ReadWholeFile(plat::NativePath("!console.txt")).find(" - Cannot read"), std::string::npos);
}

TEST_F(MachinesPlay, BackStraightOntoThePloughWhereTheYardStandsIt)
{
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_WORLD_READY) + 1));
    const HOBJECT tractor = Engine.FindObjectByName("tractor01", false, false);
    const HOBJECT plough = Engine.FindObjectByName("plough01", false, false);
    for (HOBJECT vehicle : {tractor, plough}) {
        ASSERT_NE(vehicle, nullptr);
        ASSERT_NE(vehicle->hTruck, nullptr);
    }
    strTruck& t = *tractor->hTruck;
    strTruck& p = *plough->hTruck;
    g_GameState.FreePlayFlag = 1;
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_FADE_HOLD)));
    ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());

    // In line, facing the same way: the plough's hitch straight behind the
    // linkage, out of the hitch's reach (1 m) until the tractor backs.
    const vm::Float3 forward = tractor->Orientation.vForward;
    EXPECT_GT(forward.x * plough->Orientation.vForward.x + forward.z * plough->Orientation.vForward.z, 0.99f);
    const auto gap = [&] {
        return HorizontalDistance(World(tractor, t.Zaczep3P.vLocal), World(plough, p.Zaczep3P.vLocal));
    };
    const vm::Float3 linkage = World(tractor, t.Zaczep3P.vLocal);
    const vm::Float3 hitch = World(plough, p.Zaczep3P.vLocal);
    const float behind = DistanceAlong(hitch, linkage, forward);
    const float aside = (linkage.x - hitch.x) * forward.z - (linkage.z - hitch.z) * forward.x;
    EXPECT_GT(behind, 1.5f);
    EXPECT_LT(behind, 3.0f);
    EXPECT_LT(std::abs(aside), 0.1f);

    // Z for reverse, W backs him straight until the linkage is at the
    // hitch; S stops.
    ASSERT_NO_FATAL_FAILURE(ClimbInto(tractor));
    ASSERT_NO_FATAL_FAILURE(Frames(2 * SECOND));   // no key acts in the first second
    const vm::Float3 ploughAt = plough->vPosition;
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Z, CMD_DIRECTION));
    SetKey(sdltest::SC_W, CMD_FORWARD, true);
    const int backed = FramesUntil(10 * SECOND, [&] { return gap() < 0.8f; });
    SetKey(sdltest::SC_W, CMD_FORWARD, false);
    SetKey(sdltest::SC_S, CMD_BRAKE, true);
    EXPECT_GE(FramesUntil(5 * SECOND, [] { return std::abs(Player.m_fSpeed) < 0.2f; }), 0);
    SetKey(sdltest::SC_S, CMD_BRAKE, false);
    ASSERT_GE(backed, 0) << "the linkage " << gap() << " m from the plough's hitch";
    EXPECT_LT(gap(), 1.0f);
    EXPECT_GT(forward.x * tractor->Orientation.vForward.x + forward.z * tractor->Orientation.vForward.z, 0.99f);
    EXPECT_LT(HorizontalDistance(plough->vPosition, ploughAt), 0.1f) << "pushed the plough";

    // Q hitches it at the linkage.
    ClearLog();
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    EXPECT_TRUE(Logged("Zaczepiam plough01"));
    EXPECT_TRUE(Logged("EPhysics::Zaczep3P plough01 do tractor01"));
    EXPECT_EQ(t.hRearPartner, plough);
}

} // namespace
