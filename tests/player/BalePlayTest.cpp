// Round bales on the sample bale trailer, through the game's own window,
// input and frames. Bales are made at run time (the world file keeps none).
// On foot the hero picks one up with E, loads it onto "trailer01" from its
// back end (the trailer builds its grid of slots), takes it off again and
// drops it. Driving "loader01", the player runs the loader's grab into a
// bale lying on the yard, raises the arm with the mouse, drives up beside
// the trailer, lowers the bale onto the deck and backs away, which lets it
// go. In "tractor01" Q hitches the trailer, fixing the bale to its nearest
// socket, and W pulls it along the yard for 10 s with the bale held on its
// socket; Q unhitches it again, freeing the socket. Pictures of the empty
// and of the laden trailer, taken from one spot, go to the output folder.
#include "tests/player/PlayTestSupport.h"

#include "core/base/Orientation.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "platform/os/Os.h"
#include "render/frame/Camera.h"
#include "render/meshes/MeshSockets.h"
#include "tests/TestSupport.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

namespace playtest {

void Frames(int count) { MainLoopFrames(count, std::chrono::milliseconds(1)); }

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr int SECOND = 30;   // frames
constexpr int CMD_FORWARD = 3, CMD_BRAKE = 4, CMD_USE = 18, CMD_ATTACH = 33, CMD_DIRECTION = 80;
constexpr int MOUSE_LEFT = 1;   // SDL's numbering
constexpr char kBale[] = "prefabs\\pojazdy\\baller01_A\\hay.X";

bool Logged(const std::string& line) { return testsupport::Logged(line); }

// A round bale made as the game makes one at run time, with its body.
HOBJECT MakeBale(const vm::Float3& at)
{
    HOBJECT bale = Engine.AddObjectFromFile(OBJECT_MESH, kBale, 1, 0, &at, nullptr, nullptr);
    if (bale)
        Physics.AddPhysicsObject(bale, nullptr);
    return bale;
}

// E held until the condition holds (at most `limit` frames), then let go.
bool HoldUseUntil(int limit, const std::function<bool()>& done)
{
    SetKey(sdltest::SC_E, CMD_USE, true);
    const int took = FramesUntil(limit, done);
    SetKey(sdltest::SC_E, CMD_USE, false);
    Frames(2);
    return took >= 0;
}

// The loader's arm worked with the mouse: the left button held and the
// mouse moved `counts` a frame (up raises, down lowers) for the frames or
// until `done`.
template <class Done>
void WorkArm(int frames, int counts, Done done)
{
    sdltest::PushMouseButton(MOUSE_LEFT, true);
    for (int i = 0; i < frames && !done() && !::testing::Test::HasFatalFailure(); ++i) {
        sdltest::PushMouseMotion(0, counts);
        Frames(1);
    }
    sdltest::PushMouseButton(MOUSE_LEFT, false);
    Frames(2);
}

void Brake()
{
    SetKey(sdltest::SC_S, CMD_BRAKE, true);
    EXPECT_GE(FramesUntil(10 * SECOND, [] { return std::abs(Player.m_fSpeed) < 0.1f; }), 0);
    SetKey(sdltest::SC_S, CMD_BRAKE, false);
    Frames(3);
}

// W held until the condition holds, then braked to a stop.
template <class Done>
int DriveUntil(int limit, Done done)
{
    SetKey(sdltest::SC_W, CMD_FORWARD, true);
    const int took = FramesUntil(limit, done);
    SetKey(sdltest::SC_W, CMD_FORWARD, false);
    Brake();
    return took;
}

// E, stopped: the player climbs out.
void ClimbOut()
{
    SetKey(sdltest::SC_E, CMD_USE, true);
    Frames(10);
    SetKey(sdltest::SC_E, CMD_USE, false);
    ASSERT_GE(FramesUntil(400, [] { return Player.m_bJazda == 0 && !Player.m_bTransition; }), 0);
}

// On foot beside the vehicle's left door, looking at its cab, E climbs in
// (as ClimbInto, the look set by the mouse until it stays).
void ClimbIn(HOBJECT vehicle)
{
    vm::Float3 door = Along(vehicle->vPosition, vehicle->Orientation.vRight, -2.2f);
    StandAndLook(door, {vehicle->vPosition.x, vehicle->vPosition.y + 1.2f, vehicle->vPosition.z});
    SetKey(sdltest::SC_E, CMD_USE, true);
    Frames(2);
    SetKey(sdltest::SC_E, CMD_USE, false);
    ASSERT_GE(FramesUntil(400, [] { return Player.m_bJazda == 1; }), 0);
    ASSERT_EQ(Player.m_hObject, vehicle);
}

vm::Float3 Socket(HOBJECT object, const char* name)
{
    vm::Float3 at{0.0f, 0.0f, 0.0f};
    EXPECT_TRUE(MeshSocketsMgr::GetSocketPosition(object, name, &at)) << name;
    return at;
}

class BalePlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane bale play test", 17, WIDTH, HEIGHT, FRAME_TIME));
    }
    static void TearDownTestSuite() { CloseSampleGame(); }
};

TEST_F(BalePlay, ByHandByTheLoaderAndBehindTheTractor)
{
    const std::string output = PLAYER_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_WORLD_READY) + 1));
    const HOBJECT tractor = Engine.FindObjectByName("tractor01", false, false);
    const HOBJECT trailer = Engine.FindObjectByName("trailer01", false, false);
    const HOBJECT loader = Engine.FindObjectByName("loader01", false, false);
    for (HOBJECT vehicle : {tractor, trailer, loader}) {
        ASSERT_NE(vehicle, nullptr);
        ASSERT_NE(vehicle->hTruck, nullptr);
    }
    strTruck& tr = *trailer->hTruck;
    strTruck& l = *loader->hTruck;
    ASSERT_EQ(tr.BaleSocketCount, 8u);
    g_GameState.FreePlayFlag = 1;   // the quest script stands still
    // The plough is parked out of the tractor's way down the yard; the
    // trailer stands in its place behind the tractor, its hook 0.5 m behind
    // the tractor's (its walls are bodies of their own, made again there).
    const HOBJECT plough = Engine.FindObjectByName("plough01", false, false);
    ASSERT_NE(plough, nullptr);
    PlaceOnYard(plough, {-3.0f, 0.0f, 9.0f}, tractor->Orientation);
    PlaceOnYard(trailer, {-12.5f, 0.0f, 2.5f}, tractor->Orientation);
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_FADE_HOLD)));
    ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());

    // The trailer stands in the yard along x, its front (the ladder) east
    // towards the tractor; its back end's wall at x -14.65.
    const vm::Float3 deck = trailer->vPosition;

    // The empty trailer from the photo spot west of it.
    const vm::Float3 photoSpot{deck.x - 7.5f, 0.0f, deck.z - 1.0f};
    const vm::Float3 deckCentre{deck.x, 1.2f, deck.z};
    StandAndLook(photoSpot, deckCentre);
    const Picture empty = Shoot(output + "/bale_1_empty.png");

    // ---- By hand -----------------------------------------------------------
    const vm::Float3 behind{deck.x - 6.0f, 0.0f, deck.z};
    HOBJECT byHand = MakeBale({behind.x, 0.7f, behind.z + 2.0f});
    ASSERT_NE(byHand, nullptr);
    ASSERT_EQ(byHand->bBale, 1);
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
    StandAndLook(behind, byHand->vPosition);
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
    EXPECT_TRUE(HoldUseUntil(3 * SECOND, [&] { return Player.m_hCarriedObject == byHand; }));
    ASSERT_EQ(Player.m_hCarriedObject, byHand);
    EXPECT_EQ(byHand->pBody, nullptr);

    // Carried up to the trailer's back end: after 2 s E loads it.
    StandAndLook({deck.x - 4.6f, 0.0f, deck.z}, {deck.x, 1.0f, deck.z});
    ASSERT_NO_FATAL_FAILURE(Frames(2 * SECOND));
    ClearLog();
    EXPECT_TRUE(HoldUseUntil(SECOND, [&] { return Player.m_hCarriedObject == nullptr; }));
    // The trailer's box (model space, by hand): x -1.1..1.1, y 0.54..2.05,
    // z -2.2..3.8; its sockets b01..b08 span x -0.55..0.55 and z -1.5..1.5
    // at y 1.55. Column threshold 6.0 x 0.5, row step 2.2 x 0.5, lift
    // 1.51 x 0.93 x 0.5; 3.0 / 1.1 gives 2 + 1 rows, 1.1 across one column
    // at x 0; three layers 1.2 x 0.96 apart from 0.75 + 0.35: nine slots,
    // the first at (0, 1.10, -1.50).
    EXPECT_TRUE(Logged("TworzDaneKostek"));
    EXPECT_TRUE(Logged("vDims == (3.00, 0.70, 1.10)"));
    EXPECT_TRUE(Logged("Wyszlo na dlugosci rzedow 3"));
    EXPECT_TRUE(Logged("Ustawiam lokalny socket na (0.00, 1.10, -1.50)"));
    EXPECT_TRUE(Logged("Wyszlo sokecikow 9"));
    EXPECT_EQ(tr.dwMaxKostek, 9u);
    EXPECT_EQ(tr.LoadedBales, 1u);
    EXPECT_EQ(tr.LoadedBaleObjects[0], byHand);
    EXPECT_EQ(byHand->bOnLoader, 1);
    EXPECT_EQ(byHand->pBody, nullptr);
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND / 2));
    // In its slot: 1.5 back from the trailer's origin along its forward
    // axis and 1.10 up.
    const vm::Float3 slot = Along(Along(trailer->vPosition, trailer->Orientation.vForward, -1.5f),
                                  trailer->Orientation.vUp, 1.10f);
    EXPECT_LT(Distance(byHand->vPosition, slot), 0.05f);

    // Looking at the trailer's back end, after 2 s E takes the bale off.
    ASSERT_NO_FATAL_FAILURE(Frames(2 * SECOND));
    EXPECT_TRUE(HoldUseUntil(2 * SECOND, [&] { return Player.m_hCarriedObject == byHand; }));
    EXPECT_EQ(tr.LoadedBales, 0u);
    EXPECT_EQ(tr.dwMaxKostek, 0u);
    EXPECT_EQ(tr.BaleKindName[0], '\0');
    EXPECT_EQ(byHand->bOnLoader, 0);
    // Away from the trailer and the loader's way, after 2 s E drops it: a
    // body again.
    StandAndLook({deck.x - 4.6f, 0.0f, deck.z - 5.0f}, {deck.x - 12.0f, 0.0f, deck.z - 12.0f});
    ASSERT_NO_FATAL_FAILURE(Frames(2 * SECOND + SECOND / 2));
    EXPECT_TRUE(HoldUseUntil(SECOND, [&] { return Player.m_hCarriedObject == nullptr; }));
    EXPECT_NE(byHand->pBody, nullptr);
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));

    // ---- By the loader -----------------------------------------------------
    // The loader stands south of the trailer facing north, a bale lying
    // across its way.
    strOrientation north;
    const vm::Float3 forward{0.0f, 0.0f, 1.0f};
    SetOrientationDirection(&forward, &north);
    PlaceOnYard(loader, {deck.x, 0.0f, deck.z - 12.0f}, north);
    HOBJECT lifted = MakeBale({deck.x, 0.7f, deck.z - 5.6f});
    ASSERT_NE(lifted, nullptr);
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
    ASSERT_NO_FATAL_FAILURE(ClimbIn(loader));
    ASSERT_NO_FATAL_FAILURE(Frames(2 * SECOND));   // no key acts in the first second
    const int constraints = Physics.NumConstraints();
    ASSERT_NE(l.FrontLoaderArm, nullptr);
    ASSERT_NE(l.FrontLoaderTool, nullptr);
    // W: the grab takes the bale as it creeps into it.
    EXPECT_GE(DriveUntil(10 * SECOND, [&] { return l.GrabbedObject != nullptr; }), 0);
    ASSERT_EQ(l.GrabbedObject, lifted);
    EXPECT_EQ(Physics.NumConstraints(), constraints + 3);
    // The mouse raises the arm (a frame whose motion arrives late moves it
    // one step, not two, so the budget is generous).
    WorkArm(2 * SECOND, -4, [&] { return l.fLoaderArmAngle <= -0.7f; });
    EXPECT_LE(l.fLoaderArmAngle, -0.7f);
    EXPECT_GT(lifted->vPosition.y, 1.6f);
    // Up beside the trailer, the bale over its deck (the arm rises by
    // itself while the point 5.5 ahead is within the trailer's box).
    EXPECT_GE(DriveUntil(10 * SECOND, [&] { return loader->vPosition.z >= deck.z - 3.9f; }), 0);
    EXPECT_GT(lifted->vPosition.y, 2.0f);
    // The mouse lowers it until it rests on the deck.
    WorkArm(3 * SECOND, 4, [&] { return l.fLoaderLoweringAllowed == 0.0f; });
    EXPECT_EQ(l.fLoaderLoweringAllowed, 0.0f);
    EXPECT_LT(lifted->vPosition.y, 2.0f);
    // Z and W back away: the grab lets go, the bale resting on the trailer.
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Z, CMD_DIRECTION));
    SetKey(sdltest::SC_W, CMD_FORWARD, true);
    EXPECT_GE(FramesUntil(5 * SECOND, [&] { return l.GrabbedObject == nullptr; }), 0);
    EXPECT_EQ(Physics.NumConstraints(), constraints);
    EXPECT_LT(Player.m_fSpeed, -0.3f);
    const vm::Float3 released = lifted->vPosition;
    ASSERT_NO_FATAL_FAILURE(Frames(2 * SECOND));   // well clear of the trailer
    SetKey(sdltest::SC_W, CMD_FORWARD, false);
    Brake();
    EXPECT_LT(Distance(lifted->vPosition, released), 0.3f);
    // On the deck: between its sides and its ends, above the deck's boards.
    vm::Float3 local{0.0f, 0.0f, 0.0f};
    ObjectWorldToLocal(&lifted->vPosition, &local, trailer);
    EXPECT_LT(std::abs(local.x), 1.1f);
    EXPECT_LT(std::abs(local.z), 2.0f);
    EXPECT_GT(local.y, 1.5f);
    EXPECT_LT(local.y, 2.0f);
    ASSERT_NO_FATAL_FAILURE(ClimbOut());

    // The laden trailer from the photo spot: where the bale stands the
    // picture differs from the empty one.
    StandAndLook(photoSpot, deckCentre);
    const Picture laden = Shoot(output + "/bale_2_laden.png");
    ScreenBox baleBox(WIDTH, HEIGHT);
    baleBox.AddCorners(lifted);
    ASSERT_LT(baleBox.x0, baleBox.x1);
    ASSERT_LT(baleBox.y0, baleBox.y1);
    EXPECT_GT(baleBox.Differing(empty, laden), baleBox.Area() / 4)
        << "box " << baleBox.x0 << "," << baleBox.y0 << " - " << baleBox.x1 << "," << baleBox.y1;

    // ---- Behind the tractor ------------------------------------------------
    // The trailer's hook stands 0.5 m behind the tractor's as placed above.
    strTruck& t = *tractor->hTruck;
    const vm::Float3 hook = Along(tractor->vPosition, tractor->Orientation.vForward, t.Hak.vLocal.z);
    const vm::Float3 trailerHook = Along(trailer->vPosition, trailer->Orientation.vForward, tr.Hak.vLocal.z);
    EXPECT_LT(HorizontalDistance(hook, trailerHook), 0.8f);
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));   // 2 s after climbing out
    ASSERT_NO_FATAL_FAILURE(ClimbIn(tractor));
    ASSERT_NO_FATAL_FAILURE(Frames(2 * SECOND));
    ASSERT_NO_FATAL_FAILURE(CameraMode(3));
    // Q hitches it: the bale is fixed to its nearest socket.
    ClearLog();
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    EXPECT_EQ(t.hRearPartner, trailer);
    EXPECT_TRUE(Logged("Attach bale sockets prefabs\\pojazdy\\trailer01\\trailer_nocenter.x"));
    EXPECT_EQ(lifted->bOnTrailer, 1);
    int used = -1;
    for (uint32_t i = 0; i < tr.BaleSocketCount; ++i)
        if (tr.BaleSocketUsed[i]) {
            EXPECT_EQ(used, -1) << "one bale, one socket";
            used = int(i);
        }
    ASSERT_GE(used, 0);
    EXPECT_EQ(tr.BaleSocketObjects[used], lifted);
    EXPECT_EQ(byHand->bOnTrailer, 0) << "the bale dropped on the yard stays loose";

    // W for 10 s: the bale rides on its socket.
    const vm::Float3 trailerFrom = trailer->vPosition;
    float worst = 0.0f;
    SetKey(sdltest::SC_W, CMD_FORWARD, true);
    for (int frame = 0; frame < 10 * SECOND && !HasFatalFailure(); ++frame) {
        Frames(1);
        worst = std::max(worst, Distance(lifted->vPosition, Socket(trailer, tr.BaleSocketNames[used])));
    }
    Shoot(output + "/bale_3_pulled.png");
    SetKey(sdltest::SC_W, CMD_FORWARD, false);
    Brake();
    EXPECT_GT(HorizontalDistance(trailer->vPosition, trailerFrom), 8.0f);
    EXPECT_LT(worst, 0.05f);
    EXPECT_LT(Distance(lifted->vPosition, Socket(trailer, tr.BaleSocketNames[used])), 0.05f);

    // Q unhitches it with release: the socket lets the bale go.
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
    ClearLog();
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    EXPECT_EQ(t.hRearPartner, nullptr);
    EXPECT_TRUE(Logged("Detach bale sockets prefabs\\pojazdy\\trailer01\\trailer_nocenter.x"));
    EXPECT_EQ(tr.BaleSocketUsed[used], 0);
    EXPECT_EQ(tr.BaleSocketObjects[used], nullptr);
    EXPECT_EQ(lifted->bOnTrailer, 0);
}

} // namespace
