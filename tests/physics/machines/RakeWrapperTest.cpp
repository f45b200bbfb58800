// The bale wrapper on fixture vehicles built from box meshes: which bale the
// search offers (reach, direction, wrap level, bales held elsewhere, the
// search interval), a wrap through its five states timed frame by frame with
// the bale's place and wrap level, the release as a pushed body, the
// missing-part lines, and deleting the wrapper or the world in each state.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/objects/ObjectBlocks.h"
#include "core/objects/ObjectOps.h"
#include "physics/vehicles/Truck.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/VehicleDsc.h"
#include "core/input/CommandMgr.h"
#include "core/base/TextMgr.h"
#include "environment/GroundMgr.h"
#include "ui/Menu.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace physicstest;

// Socket lines give x, then z (along), then y (up). The elevator's catch
// point sits 1 to the right, 1 ahead and 0.5 up of the wrapper; the table's
// 0.2 above the table socket at 1 up.
constexpr char kWrapperSockets[] = "socket hak 0 2.5 0.7\r\nsocket lift 0 -1 0.5\r\nsocket elev 1 1 0.5\r\n"
                                  "socket table 0 0 1\r\n";

const std::pair<const char*, const char*> kSocketFiles[] = {
    {"models\\w_tractor.x", "socket hak 0 -2.2 0.5\r\n"},
    {"models\\r_rake.x", "socket hak 0 2 0.5\r\nsocket rot1 -1.5 0 0.5\r\nsocket rot2 1.5 0 0.5\r\n"
                          "socket grass1 -0.5 -4 0\r\n"},
    {"models\\w_wrap.x", kWrapperSockets},
    {"models\\w_side.x", kWrapperSockets},
    {"models\\w_bare.x", kWrapperSockets},
    {"models\\w_none.x", kWrapperSockets},
    {"models\\w_elev.x", "socket catch_bale 0 0 0\r\n"},
    {"models\\w_table.x", "socket catch_bale 0 0 0.2\r\n"},
};

constexpr char kParts[] = "wrapper_lift\nattachment models\\w_lift.x lift\nwrapper_elevator\n"
                          "attachment models\\w_elev.x elev\nwrapper_wrapper\nattachment models\\w_table.x table\n";

constexpr char kBale[] = "prefabs\\pojazdy\\baller01_A\\hay.X";

class RakeWrapper : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        LoadSocketFiles("wrapper", std::vector<std::pair<const char*, const char*>>(std::begin(kSocketFiles),
                                                                                    std::end(kSocketFiles)));
        const std::string script =
            std::string("Vehicle Ciagnik\nprefab models\\w_tractor.x\ntraktor\nplayer_can_drive\nMass 3000\nhak hak\n"
                        "front_wheel models\\w_wheel.x hak 1\nrear_wheel models\\w_wheel.x hak 1\n") +
            "Vehicle Grabie\nprefab models\\r_rake.x\nprzyczepa\nrake\nMass 500\nhak hak\nrake_rotor 3 grass1\n"
            "attachment models\\r_rotor.x rot1\nrake_rotor -2 grass2\nattachment models\\r_rotor.x rot2\n" +
            std::string("Vehicle Owijarka\nprefab models\\w_wrap.x\nprzyczepa\nbale_wrapper\nMass 800\nhak hak\n") + kParts +
            "Vehicle Boczna\nprefab models\\w_side.x\nprzyczepa\nbale_wrapper\nside_bale_wrapper\nMass 800\nhak hak\n" +
            kParts +
            // Its elevator and table parts have no catch socket.
            "Vehicle Bezgniazd\nprefab models\\w_bare.x\nprzyczepa\nbale_wrapper\nMass 800\nhak hak\nwrapper_elevator\n"
            "attachment models\\w_lift.x elev\nwrapper_wrapper\nattachment models\\w_lift.x table\n"
            // Its elevator index names no part.
            "Vehicle Bezczesci\nprefab models\\w_none.x\nprzyczepa\nbale_wrapper\nMass 800\nhak hak\n"
            "attachment models\\w_lift.x lift\nwrapper_elevator\n";
        LoadFixtureVehicles("wrapper.txt", script);
        Physics.m_fDt = kDt;
        Engine.m_FrameTime = kDt;
        Physics.WrapperCandidateBale = nullptr;
        Physics.WrapperSearchTimer = 0.0f;
        meshes().SetBox("models\\w_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        tractor = FixtureVehicle("Ciagnik", {0.0f, 20.0f, 20.0f});
    }
    void TearDown() override
    {
        Player.m_hObject = nullptr;
        Player.m_hCarriedObject = nullptr;
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    static constexpr float kDt = 0.01f;

    // The wrapper at (0, 2, 0) facing +z, its parts at their sockets, towed
    // by the player's tractor.
    HOBJECT Wrapper(const char* name)
    {
        HOBJECT w = FixtureVehicle(name, {0.0f, 2.0f, 0.0f});
        if (!w)
            return nullptr;
        Physics.UpdateAttachments(w);
        w->hTruck->hRearPartner = tractor;
        Player.m_hObject = tractor;
        return w;
    }

    static HOBJECT Bale(vm::Float3 at, float wrap = 0.0f)
    {
        HOBJECT bale = Add(kBale, at, OBJECT_DEFAULT_FLAGS);
        if (!bale)
            return nullptr;
        strObjectPhysics body;
        body.iBodyKind = 2;
        body.fMass = 80.0f;
        SetObjectPhysics(bale, &body);
        bale->fShaderValue = wrap;
        EXPECT_TRUE(bale->bBale && bale->pBody);
        return bale;
    }

    // One search at once (the timer run out); the candidate.
    static HOBJECT Search(HOBJECT wrapper)
    {
        Physics.WrapperSearchTimer = 0.0f;
        Physics.WrapperCandidateBale = nullptr;
        Physics.FindWrapperBale(wrapper);
        return Physics.WrapperCandidateBale;
    }

    // One frame of the wrapper's work as the machine update runs it.
    static void Frame(HOBJECT wrapper)
    {
        if (wrapper->hTruck->WrapperBale)
            Physics.UpdateWrapper(wrapper);
        else
            Physics.FindWrapperBale(wrapper);
        Physics.PlaceWrapperBale(wrapper);
    }

    // Frames until the wrapper leaves its present state.
    static int FramesInState(HOBJECT wrapper, int limit = 2000)
    {
        const int32_t state = wrapper->hTruck->WrapperState;
        int frames = 0;
        while (wrapper->hTruck->WrapperState == state && frames < limit) {
            Frame(wrapper);
            ++frames;
        }
        return frames;
    }

    HOBJECT tractor = nullptr;
};

// The elevator's catch point C = (1, 2.5, 1), facing +z.
TEST_F(RakeWrapper, TheSearchOffersTheNearestUnwrappedLooseBaleInReach)
{
    HOBJECT w = Wrapper("Owijarka");
    ASSERT_TRUE(w);
    const vm::Float3 c{1.0f, 2.5f, 1.0f};
    const struct Case {
        const char* what;
        vm::Float3 offset;   // from C
        float wrap;
        bool offered;
    } cases[] = {
        {"0.5 behind, any direction within 0.6", {0.0f, 0.0f, -0.5f}, 0.0f, true},
        {"1 behind", {0.0f, 0.0f, -1.0f}, 0.0f, false},
        {"2.9 ahead", {0.0f, 0.0f, 2.9f}, 0.0f, true},
        {"3.1 ahead", {0.0f, 0.0f, 3.1f}, 0.0f, false},
        // cos = 0.6 exactly: 0.6 ahead of 0.8 aside (length 1).
        {"at cosine 0.6", {0.8f, 0.0f, 0.6f}, 0.0f, true},
        {"below cosine 0.6", {0.8f, 0.0f, 0.55f}, 0.0f, false},
        {"wrapped 0.1", {0.0f, 0.0f, 1.0f}, 0.1f, true},
        {"wrapped 0.11", {0.0f, 0.0f, 1.0f}, 0.11f, false},
    };
    for (const Case& k : cases) {
        HOBJECT bale = Bale({c.x + k.offset.x, c.y + k.offset.y, c.z + k.offset.z}, k.wrap);
        ASSERT_TRUE(bale);
        EXPECT_EQ(Search(w), k.offered ? bale : nullptr) << k.what;
        Engine.DeleteObject(bale);
    }

    // The nearer of two; a bale held elsewhere is none.
    HOBJECT far = Bale({1.0f, 2.5f, 3.0f});
    HOBJECT near = Bale({1.0f, 2.5f, 2.0f});
    EXPECT_EQ(Search(w), near);
    Player.m_hCarriedObject = near;
    EXPECT_EQ(Search(w), far) << "the one in the hero's hands";
    Player.m_hCarriedObject = nullptr;
    Physics.RemoveObjectBody(near);
    EXPECT_EQ(Search(w), far) << "one without a body (a wrapper's or a grid's)";
    Physics.WrapperCatchBale(w, near);
    EXPECT_EQ(w->hTruck->WrapperBale, nullptr) << "nor can it be caught";

    // Not behind the player's vehicle: no search.
    Player.m_hObject = nullptr;
    EXPECT_EQ(Search(w), nullptr);
    Player.m_hObject = tractor;

    // Folded: the candidate goes.
    w->hTruck->FoldState = 2;
    const_cast<strVehicleDsc*>(w->hTruck->pDsc)->rotate_cmd4 = 1;
    Physics.WrapperCandidateBale = far;
    Physics.FindWrapperBale(w);
    EXPECT_EQ(Physics.WrapperCandidateBale, nullptr);
    const_cast<strVehicleDsc*>(w->hTruck->pDsc)->rotate_cmd4 = 0;
    w->hTruck->FoldState = 0;
}

// The HUD's machine prompts offer ">PT01" with command 23's key while the
// player's tractor tows the wrapper and a candidate is set; either key of
// the command catches it.
TEST_F(RakeWrapper, TheHintOffersTheKeyAndTheKeyCatches)
{
    HOBJECT w = Wrapper("Owijarka");
    ASSERT_TRUE(w);
    tractor->hTruck->hRearPartner = w;
    HOBJECT bale = Bale({1.0f, 2.5f, 2.0f});
    const int32_t saved[2] = {CommandMgr.m_Bindings[23][0], CommandMgr.m_Bindings[23][1]};
    CommandMgr.m_Bindings[23][0] = 0;
    CommandMgr.m_Bindings[23][1] = 40;
    CommandMgr.m_KeyStates[40] = 0;
    const std::string line = std::string("'") + CommandMgr.m_KeyNames[0] + "': " + TextMgr.GetText(">PT01") + ".";
    auto offered = [&] {
        Panel.ClearMessages();
        Panel.BuildMachinePrompts();
        for (uint32_t i = 0; i < Panel.m_dwPrompts; ++i)
            if (Panel.m_Prompts[i] == line)
                return true;
        return false;
    };
    Player.m_bJazda = 1;
    EXPECT_FALSE(offered()) << "no candidate yet";
    ASSERT_EQ(Search(w), bale);
    Player.m_hObject = nullptr;
    EXPECT_FALSE(offered()) << "not the player's";
    Player.m_hObject = tractor;
    EXPECT_TRUE(offered());
    EXPECT_EQ(w->hTruck->WrapperBale, nullptr);
    CommandMgr.m_KeyStates[40] = 1;
    EXPECT_TRUE(offered());
    EXPECT_EQ(w->hTruck->WrapperBale, bale);
    EXPECT_EQ(w->hTruck->WrapperState, 1);
    CommandMgr.m_KeyStates[40] = 0;
    CommandMgr.m_Bindings[23][0] = saved[0];
    CommandMgr.m_Bindings[23][1] = saved[1];
    Player.m_bJazda = 0;
    Panel.ClearMessages();
    tractor->hTruck->hRearPartner = nullptr;   // linked both ways without a joint, deleting would unhitch endlessly
}

// Searched at once, then every 0.2 + 0..0.2 s: a bale put in reach just after
// a search is offered after 20 to 40 frames of 0.01 s.
TEST_F(RakeWrapper, TheSearchRunsEveryTwoToFourTenthsOfASecond)
{
    HOBJECT w = Wrapper("Owijarka");
    ASSERT_TRUE(w);
    for (int i = 0; i < 50; ++i) {
        Physics.WrapperSearchTimer = 0.0f;
        Physics.FindWrapperBale(w);
        EXPECT_GE(Physics.WrapperSearchTimer, 0.2f);
        EXPECT_LT(Physics.WrapperSearchTimer, 0.4f);
    }
    HOBJECT bale = Bale({1.0f, 2.5f, 2.0f});
    int frames = 0;
    while (!Physics.WrapperCandidateBale && frames < 100) {
        Physics.FindWrapperBale(w);
        ++frames;
    }
    EXPECT_EQ(Physics.WrapperCandidateBale, bale);
    EXPECT_GE(frames, 20);
    EXPECT_LE(frames, 41);
}

// Lifting 1.2 at 0.6/s (200 frames), passing at 3/s of the frame time (34),
// wrapping 8.45 s (846), tipping to -1 at 0.5/s (201), rolling off 2 s (201):
// then a body again, pushed by 80 backwards.
TEST_F(RakeWrapper, AWrapIsTimedPlacedAndReleasedAsAPushedBody)
{
    HOBJECT w = Wrapper("Owijarka");
    ASSERT_TRUE(w);
    strTruck& t = *w->hTruck;
    HOBJECT bale = Bale({1.0f, 2.5f, 2.0f});
    ASSERT_EQ(Search(w), bale);
    Physics.WrapperCatchBale(w, bale);
    EXPECT_EQ(t.WrapperBale, bale);
    EXPECT_EQ(t.WrapperState, 1);
    EXPECT_EQ(Physics.WrapperCandidateBale, nullptr);
    EXPECT_EQ(bale->pBody, nullptr);

    Frame(w);
    ExpectNear3(bale->vPosition, {1.0f, 2.5f, 1.0f}, "lifted at the elevator's catch point");
    EXPECT_NEAR(FramesInState(w), 200, 1);
    EXPECT_FLOAT_EQ(t.WrapperElevatorAngle, 1.2f);
    EXPECT_EQ(FramesInState(w), 34);
    ExpectNear3(bale->vPosition, {0.0f, 3.2f, 0.0f}, "on the table");
    for (int i = 0; i < 422; ++i)
        Frame(w);
    EXPECT_NEAR(bale->fShaderValue, 4.22f / 8.45f, 1e-3f);
    EXPECT_NEAR(t.WrapperWrapAngle, std::fmod(4.22f * 3.14159265f, 6.2831853f), 1e-2f);
    EXPECT_NEAR(FramesInState(w) + 422, 846, 1);
    EXPECT_FLOAT_EQ(bale->fShaderValue, 1.0f);
    EXPECT_NEAR(FramesInState(w), 201, 1);
    EXPECT_FLOAT_EQ(t.WrapperLiftAngle, -1.0f);
    for (int i = 0; i < 100; ++i)
        Frame(w);
    // Rolling off, rear: T - F x 1.7 x 1.0 lowered by 0.15 x 1.0.
    ExpectNear3(bale->vPosition, {0.0f, 3.05f, -1.7f}, "rolling off after 1 s");
    EXPECT_EQ(bale->pBody, nullptr);
    EXPECT_NEAR(FramesInState(w) + 100, 201, 1);

    EXPECT_EQ(t.WrapperState, 0);
    EXPECT_EQ(t.WrapperBale, nullptr);
    ASSERT_NE(bale->pBody, nullptr);
    // Its description: 80 kg; a "hay.x" bale's body is the 20 kg hull
    // whatever the description, so the push of 80 gives 4 m/s.
    ASSERT_NE(bale->pPhysics, nullptr);
    EXPECT_FLOAT_EQ(bale->pPhysics->fMass, 80.0f);
    EXPECT_EQ(bale->pPhysics->bNotImportant, 0);
    EXPECT_FLOAT_EQ(bale->pPhysics->fFriction, 1.0f);
    const strBodyInfo body = Body(bale);
    EXPECT_FLOAT_EQ(body.fMass, 20.0f);
    EXPECT_NEAR(body.vLinearVelocity.z, -4.0f, 1e-3f);
    EXPECT_NEAR(body.vLinearVelocity.x, 0.0f, 1e-3f);
    EXPECT_EQ(Search(w), nullptr) << "a wrapped bale is not offered again";
}

// A side wrapper wraps 10 s, the bale turning 2 rad a second; it is pushed
// out to the left (-80 x the right axis).
TEST_F(RakeWrapper, ASideWrapperWrapsTenSecondsAndPushesSideways)
{
    HOBJECT w = Wrapper("Boczna");
    ASSERT_TRUE(w);
    strTruck& t = *w->hTruck;
    HOBJECT bale = Bale({1.0f, 2.5f, 2.0f});
    Physics.WrapperCatchBale(w, bale);
    FramesInState(w);
    FramesInState(w);
    ASSERT_EQ(t.WrapperState, 3);
    for (int i = 0; i < 500; ++i)
        Frame(w);
    EXPECT_NEAR(bale->fShaderValue, 0.5f, 1e-3f);
    // V (identity) a quarter turn about x (its up now along z), then 2 x 5
    // rad about y: right and up both turned 10 rad in the ground plane.
    const strOrientation& o = bale->Orientation;
    EXPECT_NEAR(std::fabs(o.vUp.x), std::fabs(std::sin(10.0f)), 2e-3f);
    EXPECT_NEAR(o.vUp.y, 0.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(o.vUp.z), std::fabs(std::cos(10.0f)), 2e-3f);
    EXPECT_NEAR(o.vRight.x, std::cos(10.0f), 2e-3f);
    EXPECT_NEAR(std::fabs(o.vRight.z), std::fabs(std::sin(10.0f)), 2e-3f);
    EXPECT_NEAR(FramesInState(w) + 500, 1001, 1);
    while (t.WrapperBale)
        Frame(w);
    const strBodyInfo body = Body(bale);
    EXPECT_NEAR(body.vLinearVelocity.x, -4.0f, 1e-3f);
    EXPECT_NEAR(body.vLinearVelocity.z, 0.0f, 1e-3f);
}

// A side wrapper tips the bale out sideways: in state 4 it moves 0.5 a
// second against the right axis from the table's catch point T = (0, 3.2,
// 0); in state 5 it stands 1.1 x (timer + 1) to the left and sinks 0.45 a
// second.
TEST_F(RakeWrapper, ASideWrapperTipsTheBaleOutToTheLeft)
{
    HOBJECT w = Wrapper("Boczna");
    ASSERT_TRUE(w);
    strTruck& t = *w->hTruck;
    HOBJECT bale = Bale({1.0f, 2.5f, 2.0f});
    Physics.WrapperCatchBale(w, bale);
    for (int state = 1; state <= 3; ++state)
        FramesInState(w);
    ASSERT_EQ(t.WrapperState, 4);
    for (int i = 0; i < 100; ++i)
        Frame(w);
    EXPECT_NEAR(t.WrapperLiftAngle, -0.5f, 1e-4f);
    ExpectNear3(bale->vPosition, {-0.5f, 3.2f, 0.0f}, "tipping after 1 s");
    FramesInState(w);
    ASSERT_EQ(t.WrapperState, 5);
    for (int i = 0; i < 100; ++i)
        Frame(w);
    EXPECT_FLOAT_EQ(t.WrapperLiftAngle, 0.0f) << "back at 1.2 a second, not above 0";
    ExpectNear3(bale->vPosition, {-2.2f, 2.75f, 0.0f}, "rolling off after 1 s");
}

// Idle (no bale), the elevator comes back at 1.2 and the table at pi a
// second, neither below 0, keeping the wrapper awake; with no player's
// tractor in front there is no search.
TEST_F(RakeWrapper, AnIdleWrapperBringsItsElevatorAndTableBack)
{
    HOBJECT w = Wrapper("Owijarka");
    ASSERT_TRUE(w);
    strTruck& t = *w->hTruck;
    Player.m_hObject = nullptr;
    t.WrapperElevatorAngle = 0.5f;
    t.WrapperWrapAngle = 0.02f;
    t.dwAwakeCounter = 0;
    Physics.FindWrapperBale(w);
    EXPECT_NEAR(t.WrapperElevatorAngle, 0.488f, 1e-6f);
    EXPECT_FLOAT_EQ(t.WrapperWrapAngle, 0.0f);
    EXPECT_GT(t.dwAwakeCounter, 0u);
    t.WrapperWrapAngle = 1.0f;
    Physics.FindWrapperBale(w);
    EXPECT_NEAR(t.WrapperElevatorAngle, 0.476f, 1e-6f);
    EXPECT_NEAR(t.WrapperWrapAngle, 1.0f - 0.01f * 3.14159265f, 1e-6f);
}

// While passing, the bale goes from the elevator's catch point E = (1, 2.5,
// 1) to the table's T = (0, 3.2, 0) by the passing progress.
TEST_F(RakeWrapper, APassedBaleLiesBetweenTheElevatorAndTheTable)
{
    HOBJECT w = Wrapper("Owijarka");
    ASSERT_TRUE(w);
    strTruck& t = *w->hTruck;
    HOBJECT bale = Bale({1.0f, 2.5f, 2.0f});
    Physics.WrapperCatchBale(w, bale);
    t.WrapperState = 2;
    t.WrapperTimer = 0.25f;
    Physics.PlaceWrapperBale(w);
    ExpectNear3(bale->vPosition, {0.75f, 2.675f, 0.75f}, "a quarter of the way");
}

// Each state on its own clock (physics step 0.01 s, engine frame 0.02 s):
// the elevator rises 0.6 x dt; the passing runs 3 x the frame time; the
// wrap counts dt and turns the table pi x dt; the tipping lowers the lift
// 0.5 x dt and counts the frame time; the rolling off raises the lift
// 1.2 x dt and counts dt. The search in front of the player's tractor sets
// the lift and the elevator back to 0.
TEST_F(RakeWrapper, TheWrapperStepsOnItsTwoClocks)
{
    HOBJECT w = Wrapper("Owijarka");
    ASSERT_TRUE(w);
    strTruck& t = *w->hTruck;
    t.WrapperElevatorAngle = 0.5f;
    t.WrapperLiftAngle = -0.3f;
    Physics.FindWrapperBale(w);
    EXPECT_FLOAT_EQ(t.WrapperElevatorAngle, 0.0f);
    EXPECT_FLOAT_EQ(t.WrapperLiftAngle, 0.0f);

    HOBJECT bale = Bale({1.0f, 2.5f, 2.0f});
    Physics.WrapperCatchBale(w, bale);
    ASSERT_EQ(t.WrapperBale, bale);
    Engine.m_FrameTime = 0.02f;
    const struct {
        int32_t state;
        float lift;
        float elevator, timer, liftAfter, table;
    } steps[] = {
        {1, 0.0f, 0.006f, 0.0f, 0.0f, 0.0f},
        {2, 0.0f, 0.006f, 0.06f, 0.0f, 0.0f},
        {3, 0.0f, 0.006f, 0.01f, 0.0f, 0.01f * 3.14159265f},
        {4, 0.0f, 0.006f, 0.02f, -0.005f, 0.01f * 3.14159265f},
        {5, -0.5f, 0.006f, 0.01f, -0.488f, 0.01f * 3.14159265f},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.state);
        t.WrapperState = s.state;
        t.WrapperTimer = 0.0f;
        t.WrapperLiftAngle = s.lift;
        Physics.UpdateWrapper(w);
        EXPECT_EQ(t.WrapperState, s.state);
        EXPECT_NEAR(t.WrapperElevatorAngle, s.elevator, 1e-6f);
        EXPECT_NEAR(t.WrapperTimer, s.timer, 1e-6f);
        EXPECT_NEAR(t.WrapperLiftAngle, s.liftAfter, 1e-6f);
        EXPECT_NEAR(t.WrapperWrapAngle, s.table, 1e-6f);
    }
    Engine.m_FrameTime = kDt;
}

TEST_F(RakeWrapper, MissingPartsAndSocketsAreLoggedAndTheStateStays)
{
    HOBJECT none = Wrapper("Bezczesci");
    ASSERT_TRUE(none);
    HOBJECT bale = Bale({1.0f, 2.5f, 2.0f});
    EXPECT_EQ(Search(none), nullptr);
    EXPECT_TRUE(Logged("Bezczesci - brak attachmentu Elevator!"));

    HOBJECT bare = Wrapper("Bezgniazd");
    ASSERT_TRUE(bare);
    EXPECT_EQ(Search(bare), nullptr);
    EXPECT_TRUE(Logged("Bezgniazd - attachment elevator nie ma socketa catch_bale"));
    const vm::Float3 at = bale->vPosition;
    Physics.WrapperCatchBale(bare, bale);
    Physics.PlaceWrapperBale(bare);
    EXPECT_TRUE(Logged("Bezgniazd - Failed to read elevator socket catch_bale"));
    ExpectNear3(bale->vPosition, at, "not placed");
    bare->hTruck->WrapperState = 3;
    Physics.PlaceWrapperBale(bare);
    EXPECT_TRUE(Logged("Bezgniazd - Failed to read wrapper socket catch_bale"));
    EXPECT_EQ(bare->hTruck->WrapperState, 3);
    ExpectNear3(bale->vPosition, at, "not placed");
}

// Deleting the wrapper in each state lets the bale go where it lies, a body
// again without a push; another wrapper can take it. The world's leave does
// the same.
TEST_F(RakeWrapper, DeletingTheWrapperOrTheWorldLetsTheBaleGo)
{
    for (int32_t state = 1; state <= 5; ++state) {
        HOBJECT w = Wrapper("Owijarka");
        ASSERT_TRUE(w);
        HOBJECT bale = Bale({1.0f, 2.5f, 2.0f});
        Physics.WrapperCatchBale(w, bale);
        while (w->hTruck->WrapperState != state)
            Frame(w);
        Frame(w);
        Engine.DeleteObject(w);
        ASSERT_NE(bale->pBody, nullptr) << state;
        const strBodyInfo body = Body(bale);
        EXPECT_FLOAT_EQ(bale->pPhysics->fMass, 80.0f) << state;
        EXPECT_NEAR(body.vLinearVelocity.x + body.vLinearVelocity.z, 0.0f, 1e-6f) << state;
        EXPECT_EQ(Physics.WrapperCandidateBale, nullptr);

        HOBJECT other = Wrapper("Owijarka");
        ASSERT_TRUE(other);
        bale->fShaderValue = 0.0f;
        Physics.WrapperCatchBale(other, bale);
        EXPECT_EQ(other->hTruck->WrapperBale, bale) << state;
        Engine.DeleteObject(other);
        Engine.DeleteObject(bale);
    }

    HOBJECT w = Wrapper("Owijarka");
    HOBJECT bale = Bale({1.0f, 2.5f, 2.0f});
    Physics.WrapperCatchBale(w, bale);
    Physics.Delete();
    EXPECT_EQ(Physics.WrapperCandidateBale, nullptr);
    EXPECT_FALSE(w->hTruck && w->hTruck->WrapperBale);
    Physics.Create();
}

// The rake works behind a tractor going 0.6 m/s either way, or mounted with
// the linkage lowered, and not folded: then its rotors turn by their speed
// (3 and -2 rad/s), kept within (-2 pi, 2 pi).
TEST_F(RakeWrapper, TheRakeWorksOnlyWhenItsTractorLetsIt)
{
    HOBJECT rake = FixtureVehicle("Grabie", {0.0f, 20.0f, 0.0f});
    ASSERT_TRUE(rake);
    strTruck& t = *rake->hTruck;
    t.hRearPartner = tractor;
    strTruck& tt = *tractor->hTruck;
    btGeneric6DofConstraint* mount = AddChassisJoint(Physics, tractor, rake);
    ASSERT_NE(mount, nullptr);
    const struct Case {
        const char* what;
        float speed;
        bool mounted;
        int32_t lift;
        bool folded;
        bool works;
    } cases[] = {
        {"towed standing", 0.0f, false, 0, false, false},
        {"towed at 0.59", 0.59f, false, 0, false, false},
        {"towed at 0.6", 0.6f, false, 0, false, true},
        {"towed back at 0.6", -0.6f, false, 0, false, true},
        {"towed at 0.6, folded", 0.6f, false, 0, true, false},
        {"mounted, lowered, standing", 0.0f, true, LIFT_LOWERED, false, true},
        {"mounted, raised, driving", 2.0f, true, LIFT_RAISED, false, false},
    };
    for (const Case& c : cases) {
        SetTruckVelocity(tractor, {0.0f, 0.0f, c.speed});
        tt.m_p3PJoint = c.mounted ? mount : nullptr;
        tt.LiftState[0] = c.lift;
        const_cast<strVehicleDsc*>(t.pDsc)->rotate_cmd4 = c.folded ? 1 : 0;
        t.FoldState = c.folded ? 2 : 0;
        t.SpinAngle[0] = 6.0f;
        t.SpinAngle[1] = -6.0f;
        Physics.UpdateRake(rake);
        // 6 + 0.03 stays; -6 - 0.02 stays.
        EXPECT_NEAR(t.SpinAngle[0], c.works ? 6.03f : 6.0f, 1e-5f) << c.what;
        EXPECT_NEAR(t.SpinAngle[1], c.works ? -6.02f : -6.0f, 1e-5f) << c.what;
    }
    const_cast<strVehicleDsc*>(t.pDsc)->rotate_cmd4 = 0;
    t.FoldState = 0;
    tt.m_p3PJoint = mount;
    tt.LiftState[0] = LIFT_LOWERED;
    // Past 2 pi: 6.28 + 0.03 - 2 pi; past -2 pi: -6.28 - 0.02 + 2 pi.
    t.SpinAngle[0] = 6.28f;
    t.SpinAngle[1] = -6.28f;
    Physics.UpdateRake(rake);
    EXPECT_NEAR(t.SpinAngle[0], 6.31f - 6.2831853f, 1e-4f);
    EXPECT_NEAR(t.SpinAngle[1], -6.30f + 6.2831853f, 1e-4f);
    tt.m_p3PJoint = nullptr;
    RemoveJoint(Physics, mount);
}

// Lying-grass decals within 1.8 m of a rotor, fully shown and not removed,
// go to that rotor's grass target (its socket raised by 1.0, probed down to
// the ground, then 0.5 above it) with their fade-in back to 0.1; the first
// rotor in reach takes a decal both reach. The rake at (0, 2, 0) facing +z:
// rotor 1 at x -1.5, rotor 2 at x 1.5, grass target 1 at (-0.5, 2, -4) on
// ground whose top is y 0; rotor 2's target "grass2" is no socket.
TEST_F(RakeWrapper, TheRotorsGatherShownGrassToTheirTargets)
{
    AddGround();
    g_PGroundMgr.Clear();
    g_PGroundMgr.Init();
    HOBJECT rake = FixtureVehicle("Grabie", {0.0f, 2.0f, 0.0f});
    ASSERT_TRUE(rake);
    Physics.UpdateAttachments(rake);
    strTruck& t = *rake->hTruck;
    t.hRearPartner = tractor;
    btGeneric6DofConstraint* mount = AddChassisJoint(Physics, tractor, rake);
    ASSERT_NE(mount, nullptr);
    tractor->hTruck->m_p3PJoint = mount;
    tractor->hTruck->LiftState[0] = LIFT_LOWERED;

    const struct Decal {
        const char* what;
        vm::Float3 at;
        float fadeIn;
        bool removed;
        bool moved;
        vm::Float3 to;
    } decals[] = {
        {"1.8 from rotor 1, 1.2 from rotor 2", {0.3f, 0.0f, 0.0f}, 1.0f, false, true, {-0.5f, 0.5f, -4.0f}},
        {"1.81 from rotor 1", {-3.31f, 0.0f, 0.0f}, 1.0f, false, false, {}},
        {"fading in", {-1.5f, 0.0f, 1.0f}, 0.99f, false, false, {}},
        {"removed", {-1.5f, 0.0f, -1.0f}, 1.0f, true, false, {}},
        {"rotor 2 only, its target missing", {2.5f, 0.0f, 0.0f}, 1.0f, false, true, {}},
    };
    // Without a device the manager lays no decal: the table is written here
    // (the rake reads the table and moves through the manager).
    auto& kind = const_cast<GroundEffectKind&>(*g_PGroundMgr.Kind(GROUND_STRIP_KIND));
    for (const Decal& d : decals) {
        strGroundEffect& e = kind.pEffects[kind.dwCount++];
        e.vCenter = d.at;
        e.fFadeIn = d.fadeIn;
    }
    for (uint32_t i = 0; i < std::size(decals); ++i)
        if (decals[i].removed)
            g_PGroundMgr.RemoveEffect(i, GROUND_STRIP_KIND);
    const strGroundEffect* before = g_PGroundMgr.Effects(GROUND_STRIP_KIND);
    std::vector<strGroundEffect> kept(before, before + std::size(decals));
    const int missing = CountLogged("Failed to read grass target socket grass2");

    Physics.UpdateRake(rake);

    const strGroundEffect* after = g_PGroundMgr.Effects(GROUND_STRIP_KIND);
    for (uint32_t i = 0; i < std::size(decals); ++i) {
        const Decal& d = decals[i];
        if (!d.moved) {
            ExpectNear3(after[i].vCenter, kept[i].vCenter, d.what);
            EXPECT_FLOAT_EQ(after[i].fFadeIn, kept[i].fFadeIn) << d.what;
            EXPECT_EQ(after[i].bRemoved, kept[i].bRemoved) << d.what;
            continue;
        }
        EXPECT_FLOAT_EQ(after[i].fFadeIn, 0.1f) << d.what;
        if (i == 0)
            ExpectNear3(after[i].vCenter, d.to, d.what);
    }
    EXPECT_EQ(CountLogged("Failed to read grass target socket grass2"), missing + 1);

    // Moved decals fade in again before any rotor takes them.
    const vm::Float3 gathered = after[0].vCenter;
    rake->vPosition = {0.0f, 2.0f, -4.0f};
    Physics.UpdateAttachments(rake);
    Physics.UpdateRake(rake);
    ExpectNear3(g_PGroundMgr.Effects(GROUND_STRIP_KIND)[0].vCenter, gathered, "not yet shown");

    tractor->hTruck->m_p3PJoint = nullptr;
    RemoveJoint(Physics, mount);
    g_PGroundMgr.Release();
}

} // namespace

namespace {

using namespace physicstest;

// The game folder's wrapper01 and rake01 as built from their descriptions:
// the wrapper's elevator and table parts carry "catch_bale", the rake's two
// rotor parts stand at their sockets with their grass targets on the frame.
class SampleGrassMachines : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        Physics.ReadVehicleScripts();
        MeshSocketsMgr::LoadAll();
    }
    void TearDown() override
    {
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }
};

TEST_F(SampleGrassMachines, TheWrapperAndTheRakeHaveTheirWorkingSockets)
{
    HOBJECT wrapper = Add("prefabs\\pojazdy\\wrapper01\\wrapper_nocenter.x", {0.0f, 2.0f, 0.0f}, OBJECT_DEFAULT_FLAGS);
    ASSERT_TRUE(wrapper);
    Physics.CreateTruckForObject(wrapper);
    ASSERT_TRUE(wrapper->hTruck);
    Physics.UpdateAttachments(wrapper);
    const strTruck& w = *wrapper->hTruck;
    EXPECT_EQ(w.bale_wrapper, 1);
    vm::Float3 point{0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(w.hAttachments[w.iWrapperElevator] && w.hAttachments[w.iWrapperWrapper]);
    EXPECT_TRUE(ReadSocketOrOrigin(w.hAttachments[w.iWrapperElevator], "catch_bale", &point, nullptr));
    EXPECT_TRUE(ReadSocketOrOrigin(w.hAttachments[w.iWrapperWrapper], "catch_bale", &point, nullptr));
    EXPECT_TRUE(w.hAttachments[w.iWrapperLift] && w.hAttachments[w.iWrapperStretch]);

    HOBJECT rake = Add("prefabs\\pojazdy\\rake01\\rake_nocenter.x", {10.0f, 2.0f, 0.0f}, OBJECT_DEFAULT_FLAGS);
    ASSERT_TRUE(rake);
    Physics.CreateTruckForObject(rake);
    ASSERT_TRUE(rake->hTruck);
    EXPECT_TRUE(rake->hTruck->hAttachments[0] && rake->hTruck->hAttachments[1]);
    EXPECT_TRUE(ReadSocketOrOrigin(rake, "grass_l", &point, nullptr));
    EXPECT_TRUE(ReadSocketOrOrigin(rake, "grass_r", &point, nullptr));
}

} // namespace
