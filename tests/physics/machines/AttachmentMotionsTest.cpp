// The attachment motions, on fixture vehicles built from box meshes, GL-free:
// each motion driven through its state value and read back from the pose it
// gives a part standing upright at the origin.
#include "tests/multiplayer/SentRecords.h"
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/base/Orientation.h"
#include "core/base/Random.h"
#include "core/engine/StandInCalls.h"
#include "physics/vehicles/Truck.h"
#include "ui/Menu.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace physicstest;

constexpr float PI = 3.14159265f;

// Socket lines give x, then z (along), then y (up).
const std::pair<const char*, const char*> kSocketFiles[] = {
    {"models\\m_tractor.x", "socket zaczep3p 0 -1.75 0.45\r\n"},
    {"models\\m_tool.x", "socket zaczep3p 0 0 0\r\nsocket s 0 0 0\r\n"},
    {"models\\m_pipe.x", "socket zboze 0 3 0.5\r\nsocket rash 0 3.2 0.4\r\n"},
    {"models\\m_loader.x", "socket d2 1 0 0\r\n"},
};

constexpr char kWheels[] = "front_wheel models\\m_wheel.x s 1\nrear_wheel models\\m_wheel.x s 1\n";

// A tractor; a folding, lifting implement with a stand and a wheel
// attachment; a machine with two "rotate_cmd3" parts; a combine with a lift
// part and a pipe; the same without a grain capacity; a "special1" header
// with an inner and an outer folding part; a folding sprayer.
const std::pair<const char*, const char*> kVehicles[] = {
    {"Ciagnik", "prefab models\\m_tractor.x\ntraktor\nMass 2000\nzaczep3p zaczep3p\n"},
    {"Narzedzie", "prefab models\\m_tool.x\nprzyczepa\nMass 100\nzaczep3p zaczep3p\n"
                  "rotate_cmd4 1.0 1 Z 0.5 1\nattachment models\\m_part.x s\n"
                  "lift_cmd4 0.5 1 0.4\nattachment models\\m_part.x s\n"
                  "attachment_stopka models\\m_part.x s -0.3 0\n"
                  "rotate_on_work\nattachment_wheel models\\m_wheel.x s 0 1 2\n"},
    {"Maszyna", "prefab models\\m_machine.x\nMass 100\n"
                "rotate_cmd3 1 X 0\nattachment models\\m_part.x s\n"
                "rotate_cmd3 1 X 1.5\nattachment models\\m_part.x s\n"},
    {"Kombajn", "prefab models\\m_combine.x\nkombajn\nMass 5000\ngrain_capacity 1000\n"
                "rotate_cmd0 0.6\nattachment models\\m_part.x s\nrotate_cmd1 1.0 0\nattachment models\\m_pipe.x s\n"},
    {"Kombajn0", "prefab models\\m_combine0.x\nkombajn\nMass 5000\ngrain_capacity 0\n"
                 "rotate_cmd1 1.0 0\nattachment models\\m_pipe.x s\n"},
    {"Heder1", "prefab models\\m_header.x\nheder\nspecial1\nMass 500\n"
               "rotate_cmd4 0.5\nattachment models\\m_part.x s\nrotate_cmd4 1.5\nattachment models\\m_part.x s\n"},
    {"Opryskiwacz", "prefab models\\m_sprayer.x\nprzyczepa\nsprayer\nMass 500\n"
                    "rotate_cmd4 1.0\nattachment models\\m_part.x s\n"},
    // A loader tractor: the front linkage's part, the arm, a movable tool, a
    // mudguard and a door; one with a fixed tool and reversed mudguards.
    {"Ladowacz", "prefab models\\m_loader.x\ntraktor\nMass 2000\nmovable_ext\n"
                 "attachment_front3p models\\m_part.x s\nfrontloader\nattachment models\\m_part.x s\n"
                 "frontloader_ext\nattachment models\\m_part.x s\nattachment_mudguard models\\m_part.x s\n"
                 "attachment_door models\\m_part.x s d2 30\n"},
    {"Ladowacz2", "prefab models\\m_loader2.x\ntraktor\nMass 2000\nreverse_wheels\n"
                  "frontloader_ext\nattachment models\\m_part.x s\nattachment_mudguard models\\m_part.x s\n"},
    // An invisible trailer: a static part, one turned by the fill, one by the
    // tractor's lift, a wobbling one, two atomizers and a steady one.
    {"Przyczepka", "prefab models\\m_trailer.x\nprzyczepa\ninvisible\nMass 100\n"
                   "static_rotation\nattachment models\\m_part.x s\nrotate_on_fill 0.8\nattachment models\\m_part.x s\n"
                   "3P_Lift_Angle 2 0.1\nattachment models\\m_part.x s\nwobbly\nattachment models\\m_part.x s\n"
                   "attachment_atomizer models\\m_part.x s\nattachment_atomizer models\\m_part.x s\n"
                   "attachment_stabilny models\\m_part.x s\n"},
    // A baler: its rotor (2 rad/s), its flap and a part that opens with the
    // door; a bush harvester's rotor.
    {"Prasa", "prefab models\\m_baler.x\nprzyczepa\nprasa\nMass 500\n"
              "rotate_cmd0 2\nattachment models\\m_part.x s\nattachment_baler_flap models\\m_part.x s\n"
              "rotate_cmd1 1.0 0\nattachment models\\m_part.x s\n"},
    {"Krzaki", "prefab models\\m_bush.x\nbush_harvester\nMass 500\nrotate_cmd0 2\nattachment models\\m_part.x s\n"},
    // Bale wrappers: lift 0, elevator 1, table 2.
    {"Owijarka", "prefab models\\m_wrapper.x\nprzyczepa\nbale_wrapper\nMass 500\n"
                 "wrapper_lift\nattachment models\\m_part.x s\nwrapper_elevator\nattachment models\\m_part.x s\n"
                 "wrapper_wrapper\nattachment models\\m_part.x s\n"},
    {"Boczna", "prefab models\\m_side.x\nprzyczepa\nbale_wrapper\nside_bale_wrapper\nMass 500\n"
               "wrapper_lift\nattachment models\\m_part.x s\nwrapper_elevator\nattachment models\\m_part.x s\n"
               "wrapper_wrapper\nattachment models\\m_part.x s\n"},
    // A standard header's reel, knife and auger.
    {"HederStd", "prefab models\\m_hstd.x\nheder\nstandard_heder\nMass 500\n"
                 "attachment models\\m_part.x s\nattachment models\\m_part.x s\nattachment models\\m_part.x s\n"},
    // A potato harvester's lift part (0.6) and pipe (1.0).
    {"Ziemniaki", "prefab models\\m_potato.x\npotatoes_harvester\nMass 3000\n"
                  "rotate_cmd0 0.6\nattachment models\\m_part.x s\nrotate_cmd1 1.0 0\nattachment models\\m_pipe.x s\n"},
    // A forage harvester ("kombajn_id" 4): its pipe swings about its right axis.
    {"Sieczkarnia", "prefab models\\m_forage.x\nkombajn\nkombajn_id 4\nMass 5000\ngrain_capacity 1000\n"
                    "rotate_cmd1 1.0 0\nattachment models\\m_pipe.x s\n"},
    // A rake's rotor.
    {"Grabie", "prefab models\\m_rake.x\nprzyczepa\nrake\nMass 500\nrake_rotor 3 grass1\nattachment models\\m_part.x s\n"},
    // Wheel attachments: plain, reversed, turned about the up axis, tilted
    // 90 degrees about the forward axis.
    {"Kola", "prefab models\\m_wheels.x\nMass 100\nattachment_wheel models\\m_wheel.x s\n"
             "reverse\nattachment_wheel models\\m_wheel.x s\nRotate_Y\nattachment_wheel models\\m_wheel.x s\n"
             "additional_rotation_f 90\nattachment_wheel models\\m_wheel.x s\n"},
};

class AttachmentMotions : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        LoadSocketFiles("motion", std::vector<std::pair<const char*, const char*>>(std::begin(kSocketFiles),
                                                                                    std::end(kSocketFiles)));
        meshes().SetBox("models\\m_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        std::string script;
        for (const auto& [name, lines] : kVehicles)
            script += std::string("Vehicle ") + name + "\n" + lines + (std::strcmp(name, "Ciagnik") == 0 ? kWheels : "");
        LoadFixtureVehicles("motion.txt", script);
        ClearStandInCalls();
        // Building a vehicle refreshes it once, moving its parts by the
        // last step's time: none here.
        Physics.m_fDt = 0.0f;
    }
    void TearDown() override
    {
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    // One motion step of attachment j for a part upright at the origin.
    static void Move(HOBJECT v, int32_t j, float dt, vm::Float3* P, strOrientation* O)
    {
        Physics.m_fDt = dt;
        *P = {0.0f, 0.0f, 0.0f};
        InitOrientation(O);
        Physics.MoveAttachment(v, j, &v->Orientation, P, O);
    }
    static strDscAttachment& Line(HOBJECT v, int32_t j)
    {
        return const_cast<strVehicleDsc*>(v->hTruck->pDsc)->attachment[j];
    }
};

// The identity turned by the angle about the world axis.
strOrientation Turned(vm::Float3 axis, float angle)
{
    strOrientation o;
    InitOrientation(&o);
    RotateOrientationAxis(&axis, &o, angle);
    return o;
}

void ExpectSameAxes(const strOrientation& got, const strOrientation& want, const std::string& what)
{
    const vm::Float3* g[3] = {&got.vRight, &got.vUp, &got.vForward};
    const vm::Float3* w[3] = {&want.vRight, &want.vUp, &want.vForward};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(g[k]->x, w[k]->x, 2e-4f) << what << " axis " << k;
        EXPECT_NEAR(g[k]->y, w[k]->y, 2e-4f) << what << " axis " << k;
        EXPECT_NEAR(g[k]->z, w[k]->z, 2e-4f) << what << " axis " << k;
    }
}


// A fold of 1 rad about the part's forward axis with the window 0.5..1: the
// part stands still while the fold's first half runs and turns fully during
// the second; unfolding runs it back. The fold ends when every folding part
// is at an end. The lifting part rises during the first quarter of the fold,
// stays up and comes down during the last; it slides forward during the
// first quarter only.
TEST_F(AttachmentMotions, FoldWindowLiftAndFoldCompletion)
{
    HOBJECT v = FixtureVehicle("Narzedzie", {0.0f, 2.0f, 0.0f});
    ASSERT_NE(v, nullptr);
    strTruck& t = *v->hTruck;
    ASSERT_FLOAT_EQ(t.FoldAngle[0], 1.0f);
    vm::Float3 P;
    strOrientation O;
    t.FoldState = 1;
    // Progress after each step of 0.25 s at speed 1, and the turn shown.
    const std::pair<float, float> fold[] = {{0.25f, 0.0f}, {0.5f, 0.0f}, {0.75f, 0.5f}, {1.0f, 1.0f}, {1.0f, 1.0f}};
    for (const auto& [progress, turn] : fold) {
        Move(v, 0, 0.25f, &P, &O);
        EXPECT_NEAR(t.FoldProgress[0], progress, 1e-5f);
        ExpectSameAxes(O, Turned({0.0f, 0.0f, 1.0f}, turn), "fold at " + std::to_string(progress));
    }
    EXPECT_EQ(t.bRefreshPending, 1);
    t.FoldState = 3;
    Move(v, 0, 0.25f, &P, &O);
    ExpectSameAxes(O, Turned({0.0f, 0.0f, 1.0f}, 0.5f), "unfolding");

    // Fold completion: a folding part between its ends keeps the fold going;
    // all at an end ends it (folding to 2, unfolding to 0).
    t.FoldState = 1;
    t.FoldProgress[0] = 0.5f;
    Physics.CompleteFold(v);
    EXPECT_EQ(t.FoldState, 1);
    t.FoldProgress[0] = 1.0f;
    Physics.CompleteFold(v);
    EXPECT_EQ(t.FoldState, 2);
    t.FoldState = 3;
    t.FoldProgress[0] = 0.0f;
    Physics.CompleteFold(v);
    EXPECT_EQ(t.FoldState, 0);

    // The lifting part: "lift_cmd4 0.5 1 0.4" at progress 0.1, 0.5, 0.9.
    t.FoldState = 0;
    const struct {
        float progress, up, forward;
    } lift[] = {{0.1f, 0.5f * 0.4f, 0.4f * 0.1f}, {0.5f, 0.5f, 0.4f * 0.25f}, {0.9f, 0.5f * 0.4f, 0.4f * 0.25f}};
    for (const auto& row : lift) {
        t.LiftProgress[1] = row.progress;
        Move(v, 1, 0.1f, &P, &O);
        EXPECT_NEAR(P.y, row.up, 1e-5f) << row.progress;
        EXPECT_NEAR(P.z, row.forward, 1e-5f) << row.progress;
    }
    t.FoldState = 1;
    Move(v, 1, 0.05f, &P, &O);
    EXPECT_NEAR(t.LiftProgress[1], 0.95f, 1e-5f) << "folding raises it by its speed";
}

// The stand drops 0.3 along the vehicle's up axis within 0.15 s of standing
// unhitched, and rises again once hitched.
TEST_F(AttachmentMotions, StandDropsUnhitchedAndRisesHitched)
{
    HOBJECT v = FixtureVehicle("Narzedzie", {0.0f, 2.0f, 0.0f});
    HOBJECT tractor = FixtureVehicle("Ciagnik", {10.0f, 2.0f, 0.0f});
    ASSERT_TRUE(v && tractor);
    strTruck& t = *v->hTruck;
    strOrientation tipped;
    InitOrientation(&tipped);
    const vm::Float3 axis{1.0f, 0.0f, 0.0f};
    RotateOrientationAxis(&axis, &tipped, PI / 2.0f);
    v->Orientation = tipped;   // the vehicle's up axis is the world's +z or -z
    vm::Float3 P;
    strOrientation O;
    for (const float drop : {-0.1f, -0.2f, -0.3f, -0.3f}) {
        t.bRefreshPending = 0;
        Move(v, 2, 0.05f, &P, &O);
        EXPECT_NEAR(t.StandOffset[2], drop, 1e-5f);
        EXPECT_NEAR(P.x, tipped.vUp.x * drop, 1e-5f);
        EXPECT_NEAR(P.y, tipped.vUp.y * drop, 1e-5f);
        EXPECT_NEAR(P.z, tipped.vUp.z * drop, 1e-5f);
    }
    EXPECT_EQ(t.bRefreshPending, 0) << "arrived: no refresh asked for";
    t.hRearPartner = tractor;
    for (const float drop : {-0.2f, -0.1f, 0.0f}) {
        Move(v, 2, 0.05f, &P, &O);
        EXPECT_NEAR(t.StandOffset[2], drop, 1e-5f) << "hitched";
    }
    t.hRearPartner = nullptr;
}

// "rotate_cmd3": without a limit the part spins on and stays within +-2 pi;
// with 1.5 it stops there and turns back to 0 once the machine is off.
TEST_F(AttachmentMotions, TurningPartsAndTheirLimits)
{
    HOBJECT v = FixtureVehicle("Maszyna", {0.0f, 2.0f, 0.0f});
    ASSERT_NE(v, nullptr);
    strTruck& t = *v->hTruck;
    vm::Float3 P;
    strOrientation O;
    t.CmdWorkOn = 1;
    for (int i = 0; i < 13; ++i)
        Move(v, 0, 0.5f, &P, &O);
    EXPECT_NEAR(t.TurnAngle[0], 6.5f - 2.0f * PI, 1e-4f) << "wrapped past 2 pi";
    ExpectSameAxes(O, Turned({1.0f, 0.0f, 0.0f}, 6.5f - 2.0f * PI), "about the part's right axis");
    for (const float angle : {0.5f, 1.0f, 1.5f, 1.5f}) {
        Move(v, 1, 0.5f, &P, &O);
        EXPECT_NEAR(t.TurnAngle[1], angle, 1e-5f) << "limit 1.5";
    }
    t.CmdWorkOn = 0;
    for (const float angle : {1.0f, 0.5f, 0.0f, 0.0f}) {
        Move(v, 1, 0.5f, &P, &O);
        EXPECT_NEAR(t.TurnAngle[1], angle, 1e-5f) << "off: back to 0";
    }
    Line(v, 1).rotate_cmd3_limit = -1.5f;
    t.TurnSpeed[1] = -1.0f;
    t.CmdWorkOn = 1;
    for (const float angle : {-0.5f, -1.0f, -1.5f, -1.5f}) {
        Move(v, 1, 0.5f, &P, &O);
        EXPECT_NEAR(t.TurnAngle[1], angle, 1e-5f) << "limit -1.5";
    }
}

// A combine's header lift follows the raise command at 0.09 a second; its
// pipe pours only while swung out beyond three quarters of its target,
// 10 kg a time, and stops (clearing the unload command) when swung in or
// empty. With a grain capacity of 0 the fill is 0, never NaN.
TEST_F(AttachmentMotions, CombineLiftAndPipe)
{
    HOBJECT v = FixtureVehicle("Kombajn", {0.0f, 2.0f, 0.0f});
    ASSERT_NE(v, nullptr);
    strTruck& t = *v->hTruck;
    vm::Float3 P;
    strOrientation O;
    t.CmdLowerOn = 1;
    Move(v, 0, 1.0f, &P, &O);
    EXPECT_NEAR(t.HeaderLiftShown, 0.09f, 1e-5f);
    ExpectSameAxes(O, Turned({1.0f, 0.0f, 0.0f}, -0.09f), "turned up about its right axis");
    for (int i = 0; i < 10; ++i)
        Move(v, 0, 1.0f, &P, &O);
    EXPECT_NEAR(t.HeaderLiftShown, 0.6f, 1e-5f) << "stops at its target";
    t.CmdLowerOn = 0;
    Move(v, 0, 1.0f, &P, &O);
    EXPECT_NEAR(t.HeaderLiftShown, 0.51f, 1e-5f);

    // The pipe: 0.76 of its target, swinging out; 25 kg in the tank.
    t.PipeAngle[1] = 0.76f;
    t.CmdPipeOn = 1;
    t.CmdCtrl2On = 1;
    t.CargoMass = 25.0;
    t.CargoFill = 0.025;
    // Steps of 0.03 s: the stream timer passes 0.05 every second step.
    const double masses[] = {25.0, 15.0, 15.0, 5.0, 5.0, 0.0};
    for (const double mass : masses) {
        Move(v, 1, 0.03f, &P, &O);
        EXPECT_DOUBLE_EQ(t.CargoMass, mass);
        EXPECT_EQ(t.CmdCtrl2On, 1);
    }
    EXPECT_DOUBLE_EQ(t.CargoFill, 0.0);
    Move(v, 1, 0.03f, &P, &O);
    EXPECT_EQ(t.CmdCtrl2On, 0) << "empty: the unloading stops";
    // The unload point is the pipe's "zboze" socket (0, 0.5, 3 on the part).
    const vm::Float3 pipe = t.hAttachments[1]->vPosition;
    EXPECT_NEAR(t.UnloadPoint.x, pipe.x, 1e-4f);
    EXPECT_NEAR(t.UnloadPoint.y, pipe.y + 0.5f, 1e-4f);
    EXPECT_NEAR(t.UnloadPoint.z, pipe.z + 3.0f, 1e-4f);

    // Below three quarters of its target it does not pour: the unloading
    // stops at once.
    t.CargoMass = 500.0;
    t.CargoFill = 0.5;
    t.CmdCtrl2On = 1;
    t.PipeAngle[1] = 0.72f;
    Move(v, 1, 0.03f, &P, &O);
    EXPECT_EQ(t.CmdCtrl2On, 0);
    EXPECT_DOUBLE_EQ(t.CargoMass, 500.0);

    HOBJECT bare = FixtureVehicle("Kombajn0", {20.0f, 2.0f, 0.0f});
    ASSERT_NE(bare, nullptr);
    strTruck& b = *bare->hTruck;
    b.PipeAngle[0] = 1.0f;
    b.CmdPipeOn = 1;
    b.CmdCtrl2On = 1;
    b.CargoMass = 25.0;
    b.CargoFill = 1.0;
    Move(bare, 0, 0.06f, &P, &O);
    EXPECT_DOUBLE_EQ(b.CargoMass, 15.0);
    EXPECT_EQ(b.CargoFill, 0.0) << "a grain capacity of 0";
}

// A "special1" header's inner part (|w| < 1) moves during the first half of
// the fold only, its outer part (|w| >= 1) during the second; the fold runs
// at 0.12 a second and switches a working combine off, as sent.
TEST_F(AttachmentMotions, SpecialHeaderHalves)
{
    HOBJECT h = FixtureVehicle("Heder1", {0.0f, 2.0f, 0.0f});
    HOBJECT c = FixtureVehicle("Kombajn", {10.0f, 2.0f, 0.0f});
    ASSERT_TRUE(h && c);
    strTruck& t = *h->hTruck;
    vm::Float3 P;
    strOrientation O;
    const struct {
        float progress, inner, outer;
    } rows[] = {{0.25f, 0.5f * 0.25f * 9.6f, 0.0f},
                {0.5f, 0.5f * 0.5f * 9.6f, 0.0f},
                {0.75f, 0.5f * 0.5f * 9.6f, 0.5f * 0.25f * 2.45f},
                {1.0f, 0.5f * 0.5f * 9.6f, 0.5f * 0.5f * 2.45f}};
    for (const auto& row : rows) {
        t.HeaderFoldProgress = row.progress;
        Move(h, 0, 0.1f, &P, &O);
        EXPECT_NEAR(t.FoldProgress[0], row.inner, 1e-5f) << row.progress;
        ExpectSameAxes(O, Turned({0.0f, 0.0f, 1.0f}, row.inner), "inner");
        Move(h, 1, 0.1f, &P, &O);
        EXPECT_NEAR(t.FoldProgress[1], row.outer, 1e-5f) << row.progress;
    }

    t.HeaderFoldProgress = 0.0f;
    t.HeaderFoldState = 1;
    t.hFrontPartner = c;
    c->hTruck->hRearPartner = nullptr;
    c->hTruck->hFrontPartner = h;
    c->hTruck->CmdWorkOn = 1;
    Physics.m_fDt = 0.5f;
    multitest::SentRecords sent;
    Physics.UpdateHeaderFold(h);
    EXPECT_NEAR(t.HeaderFoldProgress, 0.06f, 1e-6f);
    EXPECT_EQ(c->hTruck->CmdWorkOn, 0) << "folding switches the combine off";
    // Every player's world folds and switches off: nothing is sent.
    EXPECT_TRUE(sent.Take().empty());
    t.HeaderFoldProgress = 0.99f;
    Physics.UpdateHeaderFold(h);
    EXPECT_EQ(t.HeaderFoldState, 2);
    EXPECT_FLOAT_EQ(t.HeaderFoldProgress, 1.0f);
    t.hFrontPartner = nullptr;
    c->hTruck->hFrontPartner = nullptr;
}

// A sprayer switched on is switched off while it folds, in every player's
// world: nothing is sent.
TEST_F(AttachmentMotions, FoldingSwitchesASprayerOff)
{
    HOBJECT s = FixtureVehicle("Opryskiwacz", {0.0f, 2.0f, 0.0f});
    ASSERT_NE(s, nullptr);
    strTruck& t = *s->hTruck;
    t.CmdWorkOn = 1;
    t.FoldState = 1;
    vm::Float3 P;
    strOrientation O;
    multitest::SentRecords sent;
    Move(s, 0, 0.1f, &P, &O);
    EXPECT_EQ(t.CmdWorkOn, 0);
    EXPECT_TRUE(sent.Take().empty());
}

// A wheel attachment behind a tractor rolls as at 12 km/h ("rotate_on_work",
// spin factor 2) only while the linkage is lowered and the implement is in
// its working fold, unless marked to turn always or on the lowered linkage;
// a plough whose side is negative rolls it the other way.
TEST_F(AttachmentMotions, WheelAttachmentsByLiftAndPloughSide)
{
    HOBJECT tractor = FixtureVehicle("Ciagnik", {0.0f, 2.0f, 0.0f});
    HOBJECT tool = FixtureVehicle("Narzedzie", {0.0f, 2.0f, -3.0f});
    ASSERT_TRUE(tractor && tool);
    Physics.Zaczep3P(tractor, tool);
    strTruck& tt = *tractor->hTruck;
    strTruck& t = *tool->hTruck;
    ASSERT_NE(tt.m_p3PJoint, nullptr);
    ASSERT_EQ(t.hRearPartner, tractor);
    strDscWheelAttachment& w = const_cast<strVehicleDsc*>(t.pDsc)->attachment_wheel[0];
    strVehicleDsc& d = *const_cast<strVehicleDsc*>(t.pDsc);
    constexpr float ROLL = 12.0f * 0.007f * 2.0f;
    const struct {
        const char* what;
        int32_t lift, foldState;
        uint8_t always, on3pDown, plough;
        int32_t side;
        float change;
    } rows[] = {
        {"lowered, working fold", LIFT_LOWERED, 0, 0, 0, 0, 0, -ROLL},
        {"raised", LIFT_RAISED, 0, 0, 0, 0, 0, 0.0f},
        {"raised, always_rotate", LIFT_RAISED, 0, 1, 0, 0, 0, -ROLL},
        {"raised, rotate_on_3p_down", LIFT_RAISED, 0, 0, 1, 0, 0, -ROLL},
        {"lowered, folded", LIFT_LOWERED, 2, 0, 0, 0, 0, 0.0f},
        {"plough, side -1", LIFT_LOWERED, 0, 0, 0, 1, -1, ROLL},
        {"plough, side 1", LIFT_LOWERED, 0, 0, 0, 1, 1, -ROLL},
    };
    for (const auto& row : rows) {
        tt.LiftState[0] = row.lift;
        t.FoldState = row.foldState;
        w.always_rotate = row.always;
        w.rotate_on_3p_down = row.on3pDown;
        d.plug = row.plough;
        t.PloughSide = row.side;
        t.WheelAttachmentSpin[0] = 1.0f;
        Physics.SpinWheelAttachments(tool);
        EXPECT_NEAR(t.WheelAttachmentSpin[0], 1.0f + row.change, 1e-5f) << row.what;
    }
    d.plug = 0;
    // The spin wraps into 0..2 pi and turns the part about its right axis.
    tt.LiftState[0] = LIFT_LOWERED;
    t.FoldState = 0;
    t.WheelAttachmentSpin[0] = 0.05f;
    Physics.SpinWheelAttachments(tool);
    EXPECT_NEAR(t.WheelAttachmentSpin[0], 0.05f - ROLL + 2.0f * PI, 1e-5f);
    strOrientation O;
    InitOrientation(&O);
    Physics.TurnWheelAttachment(tool, 0, &O);
    ExpectSameAxes(O, Turned({1.0f, 0.0f, 0.0f}, t.WheelAttachmentSpin[0]), "rolled");
    w.reverse = 1;
    InitOrientation(&O);
    Physics.TurnWheelAttachment(tool, 0, &O);
    ExpectSameAxes(O, Turned({1.0f, 0.0f, 0.0f}, -t.WheelAttachmentSpin[0]), "reverse");
    w.reverse = 0;
    Physics.DetachHitched(tractor, false);
}

// The identity turned in order about its own axes at each turn ('x' right,
// 'y' up, 'z' forward) or about a world axis ('X', 'Y', 'Z').
strOrientation TurnedInOrder(const std::vector<std::pair<char, float>>& turns)
{
    strOrientation o;
    InitOrientation(&o);
    for (const auto& [axis, angle] : turns) {
        vm::Float3 a;
        switch (axis) {
        case 'x': a = o.vRight; break;
        case 'y': a = o.vUp; break;
        case 'z': a = o.vForward; break;
        case 'X': a = {1.0f, 0.0f, 0.0f}; break;
        case 'Y': a = {0.0f, 1.0f, 0.0f}; break;
        default: a = {0.0f, 0.0f, 1.0f}; break;
        }
        RotateOrientationAxis(&a, &o, angle);
    }
    return o;
}

// Each single motion by its state value, for a part upright at the origin on
// a vehicle standing unturned (unless the case turns it): the front linkage
// -1.7 x the front lift; the loader's arm by its angle and a movable tool by
// tool - 1.1 x arm, a fixed tool as the vehicle; mudguards by the steering;
// a static part as the base, 0.54 up on an invisible trailer without a
// tractor; (1 - fill) x k; g x the tractor's lift + h; a wobble settling at
// 0.05 a second; atomizers by the disc angle (odd +, even -); rotors of a
// baler (right axis) and a bush harvester (up axis) at their speed while
// lowered, wrapped at 2 pi; the baler's flap, its door part and 0.8 of the
// door for a pipe part while a bale goes out; the wrapper's elevator, table
// and lift (a side wrapper's table and lift the other way); a potato
// harvester's lift at 0.03 a second shown 0.06 lower, its pipe at 0.06 (then
// tilted by tilt x angle), a forage harvester's pipe at 0.19 about its right
// axis; a rake rotor about its up axis; a steady part as the tractor.
TEST_F(AttachmentMotions, EachPartTurnsByItsStateValue)
{
    HOBJECT tractor = FixtureVehicle("Ciagnik", {20.0f, 2.0f, 0.0f});
    ASSERT_TRUE(tractor);
    struct strCase {
        const char* what;
        const char* vehicle;
        int32_t j;
        float dt;
        std::function<void(HOBJECT, strTruck&)> set;
        std::vector<std::pair<char, float>> turns;
        vm::Float3 at;
    };
    auto turnVehicle = [](HOBJECT v) {
        const vm::Float3 up{0.0f, 1.0f, 0.0f};
        RotateOrientationAxis(&up, &v->Orientation, 0.4f);
    };
    const strCase cases[] = {
        {"front linkage", "Ladowacz", 0, 0.0f, [](HOBJECT, strTruck& t) { t.LiftValue[1] = -0.4f; },
         {{'x', 0.68f}}, {}},
        {"loader arm", "Ladowacz", 1, 0.0f, [](HOBJECT, strTruck& t) { t.fLoaderArmAngle = -0.5f; },
         {{'x', -0.5f}}, {}},
        {"movable loader tool", "Ladowacz", 2, 0.0f,
         [](HOBJECT, strTruck& t) {
             t.fLoaderArmAngle = -0.5f;
             t.fLoaderBucketAngle = 0.3f;
         },
         {{'x', 0.85f}}, {}},
        {"fixed loader tool", "Ladowacz2", 0, 0.0f,
         [&](HOBJECT v, strTruck& t) {
             turnVehicle(v);
             t.fLoaderArmAngle = -0.5f;
             t.fLoaderBucketAngle = 0.3f;
         },
         {{'Y', 0.4f}}, {}},
        {"mudguard", "Ladowacz", 3, 0.0f, [](HOBJECT, strTruck& t) { t.fSteering = 0.3f; }, {{'y', 0.3f}}, {}},
        {"reversed mudguard", "Ladowacz2", 1, 0.0f, [](HOBJECT, strTruck& t) { t.fSteering = 0.3f; },
         {{'y', -0.3f}}, {}},
        {"static part without a tractor", "Przyczepka", 0, 0.0f, [&](HOBJECT v, strTruck&) { turnVehicle(v); },
         {{'Y', 0.4f}}, {0.0f, 0.54f, 0.0f}},
        {"static part behind a tractor", "Przyczepka", 0, 0.0f,
         [&](HOBJECT v, strTruck& t) {
             turnVehicle(v);
             t.hRearPartner = tractor;
         },
         {{'Y', 0.4f}}, {}},
        {"turned by the fill", "Przyczepka", 1, 0.0f, [](HOBJECT, strTruck& t) { t.CargoFill = 0.25; },
         {{'x', 0.6f}}, {}},
        {"turned by the tractor's lift", "Przyczepka", 2, 0.0f,
         [&](HOBJECT, strTruck& t) {
             t.hRearPartner = tractor;
             tractor->hTruck->LiftValue[0] = 0.2f;
         },
         {{'x', 0.5f}}, {}},
        {"no tractor, no lift turn", "Przyczepka", 2, 0.0f, [](HOBJECT, strTruck&) {}, {}, {}},
        {"a wobble settles", "Przyczepka", 3, 0.1f, [](HOBJECT, strTruck& t) { t.WobbleAngle[3] = 0.02f; },
         {{'x', 0.015f}}, {}},
        {"even atomizer", "Przyczepka", 4, 0.0f, [](HOBJECT, strTruck& t) { t.SpreaderDiscAngle = 0.7f; },
         {{'y', -0.7f}}, {}},
        {"odd atomizer", "Przyczepka", 5, 0.0f, [](HOBJECT, strTruck& t) { t.SpreaderDiscAngle = 0.7f; },
         {{'y', 0.7f}}, {}},
        {"steady part behind a tractor", "Przyczepka", 6, 0.0f,
         [&](HOBJECT, strTruck& t) {
             InitOrientation(&tractor->Orientation);
             const vm::Float3 up{0.0f, 1.0f, 0.0f};
             RotateOrientationAxis(&up, &tractor->Orientation, 0.4f);
             t.hRearPartner = tractor;
         },
         {{'Y', 0.4f}}, {}},
        {"steady part alone", "Przyczepka", 6, 0.0f, [](HOBJECT, strTruck&) {}, {}, {}},
        {"baler rotor lowered", "Prasa", 0, 0.25f, [](HOBJECT, strTruck& t) { t.CmdLowerOn = 1; }, {{'x', 0.5f}},
         {}},
        {"baler rotor raised stands", "Prasa", 0, 0.25f, [](HOBJECT, strTruck& t) { t.SpinAngle[0] = 0.3f; },
         {{'x', 0.3f}}, {}},
        {"baler rotor wraps", "Prasa", 0, 0.25f,
         [](HOBJECT, strTruck& t) {
             t.CmdLowerOn = 1;
             t.SpinAngle[0] = 6.0f;
         },
         {{'x', 6.5f - 2.0f * PI}}, {}},
        {"bush harvester rotor", "Krzaki", 0, 0.25f, [](HOBJECT, strTruck& t) { t.CmdLowerOn = 1; },
         {{'y', 0.5f}}, {}},
        {"baler flap", "Prasa", 1, 0.0f, [](HOBJECT, strTruck& t) { t.fBalerFlapAngle = 0.4f; }, {{'x', 0.4f}},
         {}},
        {"baler door part", "Prasa", 0, 0.0f,
         [](HOBJECT, strTruck& t) {
             t.iBaleEjectPhase = 0;
             t.fBalerDoorAngle = 0.5f;
         },
         {{'x', 0.5f}}, {}},
        {"baler pipe part with the door", "Prasa", 2, 0.0f,
         [](HOBJECT, strTruck& t) {
             t.iBaleEjectPhase = 0;
             t.fBalerDoorAngle = 0.5f;
         },
         {{'x', 0.4f}}, {}},
        {"baler door idle", "Prasa", 2, 0.0f,
         [](HOBJECT, strTruck& t) {
             t.iBaleEjectPhase = -1;
             t.fBalerDoorAngle = 0.5f;
         },
         {}, {}},
        {"wrapper elevator", "Owijarka", 1, 0.0f, [](HOBJECT, strTruck& t) { t.WrapperElevatorAngle = 0.6f; },
         {{'z', 0.6f}}, {}},
        {"wrapper table", "Owijarka", 2, 0.0f, [](HOBJECT, strTruck& t) { t.WrapperWrapAngle = 1.0f; },
         {{'y', 1.0f}}, {}},
        {"side wrapper table", "Boczna", 2, 0.0f, [](HOBJECT, strTruck& t) { t.WrapperWrapAngle = 1.0f; },
         {{'y', -1.0f}}, {}},
        {"wrapper lift", "Owijarka", 0, 0.0f, [](HOBJECT, strTruck& t) { t.WrapperLiftAngle = -0.5f; },
         {{'x', -0.5f}}, {}},
        {"side wrapper lift", "Boczna", 0, 0.0f, [](HOBJECT, strTruck& t) { t.WrapperLiftAngle = -0.5f; },
         {{'z', 0.5f}}, {}},
        {"rake rotor", "Grabie", 0, 0.0f, [](HOBJECT, strTruck& t) { t.SpinAngle[0] = 0.7f; }, {{'y', 0.7f}}, {}},
        {"potato harvester lift", "Ziemniaki", 0, 1.0f, [](HOBJECT, strTruck& t) { t.CmdLowerOn = 1; },
         {{'x', 0.03f}}, {}},
        {"potato harvester pipe", "Ziemniaki", 1, 1.0f, [](HOBJECT, strTruck& t) { t.CmdPipeOn = 1; },
         {{'y', 0.06f}}, {}},
        {"forage harvester pipe", "Sieczkarnia", 0, 1.0f, [](HOBJECT, strTruck& t) { t.CmdPipeOn = 1; },
         {{'x', 0.19f}}, {}},
        {"potato harvester pipe tilted", "Ziemniaki", 1, 1.0f,
         [](HOBJECT, strTruck& t) {
             t.CmdPipeOn = 1;
             t.PipeTilt[1] = 0.5f;
         },
         {{'y', 0.06f}, {'x', 0.03f}}, {}},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT v = FixtureVehicle(c.vehicle, {0.0f, 2.0f, 0.0f});
        ASSERT_TRUE(v);
        strTruck& t = *v->hTruck;
        t.iBaleEjectPhase = -1;
        c.set(v, t);
        vm::Float3 P;
        strOrientation O;
        Move(v, c.j, c.dt, &P, &O);
        ExpectSameAxes(O, TurnedInOrder(c.turns), c.what);
        ExpectNear3(P, c.at, "place");
        t.hRearPartner = nullptr;
        Engine.DeleteObject(v);
    }
}

// The loader's parts are found by the motions; its load is shown above a
// tank of 1.0 and placed with the tool. The door swings about the line from
// its socket to the second door socket; without that socket about the
// vertical, logged.
TEST_F(AttachmentMotions, LoaderPartsLoadAndDoor)
{
    HOBJECT v = FixtureVehicle("Ladowacz", {0.0f, 2.0f, 0.0f});
    ASSERT_TRUE(v);
    strTruck& t = *v->hTruck;
    vm::Float3 P;
    strOrientation O;
    Move(v, 1, 0.0f, &P, &O);
    Move(v, 2, 0.0f, &P, &O);
    EXPECT_EQ(t.FrontLoaderArm, t.hAttachments[1]);
    EXPECT_EQ(t.FrontLoaderTool, t.hAttachments[2]);
    HOBJECT load = Add("models\\m_part.x", {5.0f, 5.0f, 5.0f});
    ASSERT_TRUE(load);
    t.hLoaderLoad = load;
    for (const double tank : {1.0, 1.01}) {
        t.dTankContent = tank;
        Move(v, 2, 0.0f, &P, &O);
        EXPECT_EQ((load->dwFlags & OBJFLAG_DRAWABLE) != 0, tank > 1.0) << tank;
        ExpectNear3(load->vPosition, {0.0f, 0.0f, 0.0f}, "with the tool");
    }
    t.hLoaderLoad = nullptr;

    // "d2" lies 1 to the right of the vehicle at (0, 2, 0): the axis from
    // the part's point (the origin) is (1, 2, 0) / sqrt 5.
    t.fDoorAngle = 0.5f;
    Move(v, 4, 0.0f, &P, &O);
    const vm::Float3 q{v->vPosition.x + 1.0f, v->vPosition.y, v->vPosition.z};
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    strOrientation want;
    InitOrientation(&want);
    const vm::Float3 axis{q.x / length, q.y / length, q.z / length};
    RotateOrientationAxis(&axis, &want, 0.5f);
    ExpectSameAxes(O, want, "door");
    std::snprintf(Line(v, 4).door_second, sizeof(Line(v, 4).door_second), "%s", "d9");
    Move(v, 4, 0.0f, &P, &O);
    ExpectSameAxes(O, Turned({0.0f, 1.0f, 0.0f}, 0.5f), "door without its second socket");
    EXPECT_TRUE(Logged("FAILED to read 2nd door socket \"d9\""));
}

// A standard header's reel, knife and auger turn at pi/2, 2 pi and 0.2 pi a
// second while its combine works (each wrapped at 2 pi): the reel and the
// auger about the header's right axis, the knife along it by 0.2 x sin.
TEST_F(AttachmentMotions, StandardHeaderReelKnifeAndAuger)
{
    HOBJECT header = FixtureVehicle("HederStd", {0.0f, 2.0f, 0.0f});
    HOBJECT combine = FixtureVehicle("Kombajn", {0.0f, 2.0f, 10.0f});
    ASSERT_TRUE(header && combine);
    strTruck& t = *header->hTruck;
    t.hFrontPartner = combine;
    Physics.m_fDt = 0.1f;
    Physics.UpdateHeaderFold(header);
    EXPECT_FLOAT_EQ(t.HeaderSpin[0], 0.0f) << "the combine is off";
    combine->hTruck->CmdWorkOn = 1;
    Panel.m_bLcdLamps[LAMP_HEADER] = 0;
    t.HeaderSpin[1] = 6.0f;
    Physics.UpdateHeaderFold(header);
    EXPECT_NEAR(t.HeaderSpin[0], 0.05f * PI, 1e-5f);
    EXPECT_NEAR(t.HeaderSpin[1], 6.0f + 0.2f * PI - 2.0f * PI, 1e-5f);
    EXPECT_NEAR(t.HeaderSpin[2], 0.02f * PI, 1e-5f);
    EXPECT_EQ(Panel.m_bLcdLamps[LAMP_HEADER], 1);
    vm::Float3 P;
    strOrientation O;
    Move(header, 0, 0.1f, &P, &O);
    ExpectSameAxes(O, Turned({1.0f, 0.0f, 0.0f}, 0.05f * PI), "reel");
    Move(header, 1, 0.1f, &P, &O);
    ExpectNear3(P, {0.2f * std::sin(6.0f + 0.2f * PI), 0.0f, 0.0f}, "knife");
    Move(header, 2, 0.1f, &P, &O);
    ExpectSameAxes(O, Turned({1.0f, 0.0f, 0.0f}, 0.02f * PI), "auger");
    Panel.m_bLcdLamps[LAMP_HEADER] = 0;
}

// A wheel attachment turns about its right axis by its roll, the other way
// when reversed; "Rotate_Y" turns it about its up axis by twice the roll;
// "additional_rotation_f" 90 first tilts it a quarter about its forward axis.
TEST_F(AttachmentMotions, WheelAttachmentTurns)
{
    HOBJECT v = FixtureVehicle("Kola", {0.0f, 2.0f, 0.0f});
    ASSERT_TRUE(v);
    strTruck& t = *v->hTruck;
    const std::vector<std::pair<char, float>> want[] = {
        {{'x', 0.3f}}, {{'x', -0.3f}}, {{'y', 0.6f}}, {{'z', PI / 2.0f}, {'x', 0.3f}}};
    for (int32_t w = 0; w < 4; ++w) {
        SCOPED_TRACE(w);
        t.WheelAttachmentSpin[w] = 0.3f;
        strOrientation O;
        InitOrientation(&O);
        Physics.TurnWheelAttachment(v, w, &O);
        ExpectSameAxes(O, TurnedInOrder(want[w]), "wheel " + std::to_string(w));
    }
}

// A wobbling part behind a tractor on its lowered linkage draws a new wobble
// when it has settled: a random side (odd first draw +) times a random share
// (second draw / 32768) of the tractor's km/h x 0.005, held within 0.01 ..
// 0.05; none at 0.1 km/h or below (0.09 here), on the raised linkage, or while it still
// wobbles. Seed 7 draws 61 and 17422.
TEST_F(AttachmentMotions, AWobbleIsDrawnFromTheTractorsSpeed)
{
    HOBJECT tractor = FixtureVehicle("Ciagnik", {20.0f, 2.0f, 0.0f});
    HOBJECT v = FixtureVehicle("Przyczepka", {0.0f, 2.0f, 0.0f});
    ASSERT_TRUE(tractor && v);
    strTruck& t = *v->hTruck;
    t.hRearPartner = tractor;
    const float share = 17422.0f / 32768.0f;
    const struct {
        const char* what;
        float kmh;
        int32_t lift;
        float before;
        float after;
    } cases[] = {
        {"4 km/h", 4.0f, LIFT_LOWERED, 0.0f, 0.02f * share},
        {"20 km/h: at most 0.05", 20.0f, LIFT_LOWERED, 0.0f, 0.05f * share},
        {"1 km/h: at least 0.01", 1.0f, LIFT_LOWERED, 0.0f, 0.01f * share},
        {"0.09 km/h: none", 0.09f, LIFT_LOWERED, 0.0f, 0.0f},
        {"raised: none", 4.0f, LIFT_RAISED, 0.0f, 0.0f},
        {"still wobbling: none new", 4.0f, LIFT_LOWERED, 0.001f, 0.001f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetTruckVelocity(tractor, {0.0f, 0.0f, c.kmh / 3.6f});
        ASSERT_NEAR(Physics.GetSpeedMs(tractor) * 3.6f, c.kmh, 1e-3f);
        tractor->hTruck->LiftState[0] = c.lift;
        t.WobbleAngle[3] = c.before;
        FixRandomSeed(7);
        vm::Float3 P;
        strOrientation O;
        Move(v, 3, 0.0f, &P, &O);
        ReleaseFixedRandomSeed();
        EXPECT_NEAR(t.WobbleAngle[3], c.after, 1e-6f);
        ExpectSameAxes(O, Turned({1.0f, 0.0f, 0.0f}, c.after), "turned by the wobble");
    }
    t.hRearPartner = nullptr;
}

// A part turning about its up or forward axis keeps the machine awake for
// 30 frames; one turning about its right axis does not set the count.
TEST_F(AttachmentMotions, UpAndForwardTurnsKeepTheMachineAwakeThirtyFrames)
{
    HOBJECT v = FixtureVehicle("Maszyna", {0.0f, 2.0f, 0.0f});
    ASSERT_NE(v, nullptr);
    strTruck& t = *v->hTruck;
    const std::pair<int32_t, uint32_t> letters[] = {{0, 0u}, {1, 30u}, {2, 30u}};
    for (const auto& [letter, awake] : letters) {
        Line(v, 0).rotate_cmd3_axis = letter;
        t.dwAwakeCounter = 0;
        vm::Float3 P;
        strOrientation O;
        Move(v, 0, 0.0f, &P, &O);
        EXPECT_EQ(t.dwAwakeCounter, awake) << letter;
    }
    Line(v, 0).rotate_cmd3_axis = 0;
}

// A "special1" header unfolds at 0.12 a second down to 0 (state 0); a shown
// joint angle that changes by 0.01 or more keeps it awake 2 frames, a
// smaller change does not.
TEST_F(AttachmentMotions, SpecialHeaderUnfoldsAndWakesOnAChange)
{
    HOBJECT h = FixtureVehicle("Heder1", {0.0f, 2.0f, 0.0f});
    ASSERT_TRUE(h);
    strTruck& t = *h->hTruck;
    t.HeaderFoldState = 3;
    t.HeaderFoldProgress = 0.07f;
    Physics.m_fDt = 0.5f;
    Physics.UpdateHeaderFold(h);
    EXPECT_NEAR(t.HeaderFoldProgress, 0.01f, 1e-6f);
    EXPECT_EQ(t.HeaderFoldState, 3);
    Physics.UpdateHeaderFold(h);
    EXPECT_FLOAT_EQ(t.HeaderFoldProgress, 0.0f);
    EXPECT_EQ(t.HeaderFoldState, 0);

    // Inner part: 0.5 x progress x 9.6.
    const struct {
        float progress;
        uint32_t awake;
    } steps[] = {{0.25f, 2u}, {0.25f, 0u}, {0.252f, 0u}, {0.26f, 2u}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.progress);
        t.HeaderFoldProgress = step.progress;
        t.dwAwakeCounter = 0;
        vm::Float3 P;
        strOrientation O;
        Move(h, 0, 0.0f, &P, &O);
        EXPECT_EQ(t.dwAwakeCounter, step.awake);
    }
}

// A "lift_cmd4" part comes down while the fold runs back, at its speed, not
// below 0.
TEST_F(AttachmentMotions, LiftPartsComeDownWhileUnfolding)
{
    HOBJECT v = FixtureVehicle("Narzedzie", {0.0f, 2.0f, 0.0f});
    ASSERT_NE(v, nullptr);
    strTruck& t = *v->hTruck;
    t.FoldState = 3;
    vm::Float3 P;
    strOrientation O;
    const std::pair<float, float> steps[] = {{0.5f, 0.4f}, {0.05f, 0.0f}};
    for (const auto& [from, to] : steps) {
        t.LiftProgress[1] = from;
        Move(v, 1, 0.1f, &P, &O);
        EXPECT_NEAR(t.LiftProgress[1], to, 1e-6f) << from;
    }
}

} // namespace
