// Hitching and unhitching on fixture vehicles built from box meshes: each
// hitch kind's joint read back from Bullet (pivots, limits, iterations, the
// pair not colliding), the partner links, the trailer brakes, the drawbar
// body, detaching from either side, and deleting either vehicle of every
// kind leaving Bullet and the object table as they were.
#include "tests/physics/machines/HitchingFixture.h"
#include "tests/multiplayer/SentRecords.h"

#include "core/base/Orientation.h"
#include "core/engine/StandInCalls.h"
#include "multiplayer/Multi.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "render/meshes/MeshSockets.h"

#include <algorithm>

namespace {

using namespace physicstest;
using hitchtest::Hitching;

void ExpectVector(const vm::Float3& got, vm::Float3 want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

using JointMember = btGeneric6DofConstraint* strTruck::*;

TEST_F(Hitching, EachKindsJointLinksAndBrakes)
{
    enum Op { General, ThreePoint };
    struct strCase {
        const char* what;
        const char* puller;
        const char* towed;
        Op op;
        JointMember joint;
        bool drawbarBody;       // body B is the towed vehicle's drawbar
        bool front;             // the front links
        vm::Float3 pivotA, pivotB;
        vm::Float3 linLo, linHi, angLo, angHi;
        int iterations;
        const char* log;
    };
    const vm::Float3 hook{0, 0.5f, -2.2f};
    const vm::Float3 trailerHook{0, 0.7f, 2.5f};
    const strCase cases[] = {
        {"drawbar trailer", "Ciagnik", "Wywrotka", General, &strTruck::m_pDrawbarJoint, true, false, hook,
         {0, 0.1f, 1.2f}, {0, -0.3f, 0}, {0, 0.3f, 0}, {-0.3f, -0.5f, -0.1f}, {0.3f, 0.5f, 0.1f}, 180,
         "Physics.Zaczep "},
        {"a combine pulling a drawbar trailer", "Kombajn", "Wywrotka", General, &strTruck::m_pDrawbarJoint, true,
         false, hook, {0, 0.1f, 1.2f}, {0, -0.3f, 0}, {0, 0.3f, 0}, {-0.3f, -1.1f, -0.1f}, {0.3f, 1.1f, 0.1f}, 180,
         "Physics.Zaczep "},
        {"trailer without drawbar", "Ciagnik", "Przyczepa", General, &strTruck::m_pHakJoint, false, false, hook,
         trailerHook, {0, -0.05f, 0}, {0, 0.05f, 0}, {-0.3f, -1.0f, -0.01f}, {0.3f, 1.0f, 0.01f}, 180,
         "Physics.ZaczepPrzyczepeBezZaczepu "},
        {"Zaczep_do_hak_gorny", "Ciagnik", "Gorna", General, &strTruck::m_pHakJoint, false, false, {0, 1.2f, -2.1f},
         trailerHook, {0, -0.05f, 0}, {0, 0.05f, 0}, {-0.3f, -1.0f, -0.01f}, {0.3f, 1.0f, 0.01f}, 180,
         "Physics.ZaczepPrzyczepeBezZaczepu "},
        {"baler", "Ciagnik", "Prasa", General, &strTruck::m_pHakJoint, false, false, hook, trailerHook,
         {0, -0.01f, 0}, {0, 0.01f, 0}, {-0.25f, -0.8f, 0}, {0.25f, 0.8f, 0}, 180, "Physics.ZaczepPrzyczepeBezZaczepu "},
        {"a combine pulling a trailer", "Kombajn", "Przyczepa", General, &strTruck::m_pHakJoint, false, false, hook,
         trailerHook, {0, -0.05f, 0}, {0, 0.05f, 0}, {-0.3f, -1.5f, 0}, {0.3f, 1.5f, 0}, 180,
         "Physics.ZaczepPrzyczepeBezZaczepu "},
        {"a drawbar that failed to load", "Ciagnik", "Zlamana", General, &strTruck::m_pHakJoint, false, false, hook,
         trailerHook, {0, -0.05f, 0}, {0, 0.05f, 0}, {-0.3f, -1.0f, -0.01f}, {0.3f, 1.0f, 0.01f}, 180,
         "Physics.ZaczepPrzyczepeBezZaczepu "},
        {"plough", "Ciagnik", "Plug", ThreePoint, &strTruck::m_p3PJoint, false, false, {0, 0.4f, -2.3f},
         {0, 0.3f, 1.5f}, {0, 0, 0}, {0, 0.3f, 0}, {0, 0, 0}, {0, 0, 0}, 180, "EPhysics::Zaczep3P "},
        {"cultivator", "Ciagnik", "Kultywator", ThreePoint, &strTruck::m_p3PJoint, false, false, {0, 0.4f, -2.3f},
         {0, 0.3f, 1.5f}, {0, 0, 0}, {0, 0.2f, 0}, {0, 0, 0}, {0, 0, 0}, 180, "EPhysics::Zaczep3P "},
        {"front implement", "Ciagnik", "Przod", General, &strTruck::m_pFrontJoint, false, true, {0, 0.6f, 2.2f},
         {0, 0.5f, -1.2f}, {0, 0, 0}, {0, 0.2f, 0}, {0, 0, 0}, {0, 0, 0}, 240, "EPhysics::ZaczepP "},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT puller = Vehicle(c.puller, {0, 0, 0});
        HOBJECT towed = Vehicle(c.towed, {3, 0, -6});
        ASSERT_TRUE(puller && towed);
        strTruck& a = *puller->hTruck;
        strTruck& b = *towed->hTruck;
        EXPECT_FLOAT_EQ(b.fBrake, 40.0f);
        const int joints = Physics.NumConstraints();
        if (c.op == General)
            Physics.Zaczep(puller, towed);
        else
            Physics.Zaczep3P(puller, towed);
        EXPECT_TRUE(Logged(std::string(c.log) + towed->szName + " do " + puller->szName));
        ASSERT_TRUE(a.*c.joint);
        EXPECT_EQ(Physics.NumConstraints(), joints + 1);
        strJointInfo j;
        ASSERT_TRUE(GetJointInfo(a.*c.joint, &j));
        EXPECT_EQ(j.pBodyA, a.m_carChassis);
        EXPECT_EQ(j.pBodyB, c.drawbarBody ? b.btZaczep : b.m_carChassis);
        EXPECT_EQ(j.hUserB, towed);
        EXPECT_FALSE(j.bLinearFrameA);
        EXPECT_TRUE(j.bNoCollision);
        ExpectVector(j.vFrameA, c.pivotA, "pivot A");
        ExpectVector(j.vFrameB, c.pivotB, "pivot B");
        ExpectVector(j.vLinearLower, c.linLo, "linear lower");
        ExpectVector(j.vLinearUpper, c.linHi, "linear upper");
        ExpectVector(j.vAngularLower, c.angLo, "angular lower");
        ExpectVector(j.vAngularUpper, c.angHi, "angular upper");
        EXPECT_EQ(j.iSolverIterations, c.iterations);
        // Links on both; a trailer's brakes released, an implement's kept.
        EXPECT_EQ(c.front ? a.hFrontPartner : a.hRearPartner, towed);
        EXPECT_EQ(c.front ? b.hFrontPartner : b.hRearPartner, puller);
        EXPECT_EQ(c.front ? a.hRearPartner : a.hFrontPartner, nullptr);
        const bool trailer = c.op == General && !c.front;
        EXPECT_FLOAT_EQ(b.fBrake, trailer ? 0.0f : 40.0f);
        EXPECT_FLOAT_EQ(WheelBrake(towed), trailer ? 0.0f : 40.0f);
        EXPECT_EQ(b.bParked, 0);
        // Refresh asked of both only for a drawbar hitch.
        if (c.drawbarBody) {
            EXPECT_EQ(a.bRefreshPending + b.bRefreshPending, 2);
        }

        // The puller breaks it: no joint, no links, the towed one braked at
        // 40 (a front implement keeps its state) and parked.
        Physics.DetachHitched(puller, true);
        EXPECT_EQ(a.*c.joint, nullptr);
        EXPECT_EQ(Physics.NumConstraints(), joints);
        EXPECT_EQ(a.hRearPartner, nullptr);
        EXPECT_EQ(a.hFrontPartner, nullptr);
        EXPECT_EQ(b.hRearPartner, nullptr);
        EXPECT_EQ(b.hFrontPartner, nullptr);
        EXPECT_FLOAT_EQ(b.fBrake, 40.0f);
        EXPECT_FLOAT_EQ(WheelBrake(towed), 40.0f);
        EXPECT_EQ(b.bParked, c.front ? 0 : 1);
        Engine.DeleteObject(towed);
        Engine.DeleteObject(puller);
    }
}

// What hitching and unhitching set and reset on the two vehicles: the
// refresh requests (both for a drawbar hitch only, the holder's on every
// unhitch), the linkage height (rear for a three-point implement, front for
// a front one) and the rear lift state, the towed side's brakes (an
// implement's left as they were), the tool out of the ground, a spreader's
// work stopped, and the downward push of 1.2 on a grain trailer or a
// three-point implement (1.2 / mass of velocity).
TEST_F(Hitching, HitchingAndUnhitchingSetAndResetBothVehicles)
{
    enum Op { General, ThreePoint };
    struct strCase {
        const char* what;
        const char* towed;
        Op op;
        uint8_t refreshHitched;     // both vehicles' requests after the hitch
        float rearHeight, frontHeight;   // the tractor's, after the hitch (0.7 before)
        int32_t liftHitched;        // the rear lift state after the hitch
        float brakeHitched;
        uint8_t workAfter;          // the towed side's work, on before the unhitch
        float brakeAfter;
        float pushAfter;            // the towed chassis's vertical velocity
    };
    const strCase cases[] = {
        {"drawbar grain trailer", "Wywrotka", General, 1, 0.7f, 0.7f, 0, 0.0f, 1, 40.0f, -1.2f / 2000.0f},
        {"trailer without drawbar", "Przyczepa", General, 0, 0.7f, 0.7f, 0, 0.0f, 1, 40.0f, 0.0f},
        {"spreader", "Rozsiewacz", General, 0, 0.7f, 0.7f, 0, 0.0f, 0, 40.0f, 0.0f},
        {"three-point cultivator", "Kultywator", ThreePoint, 0, 0.0f, 0.7f, 2, 12.5f, 1, 40.0f, -1.2f / 400.0f},
        {"front implement", "Przod", General, 0, 0.7f, 0.0f, 0, 12.5f, 1, 12.5f, 0.0f},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT tractor = Vehicle("Ciagnik", {0, 0, 0});
        HOBJECT towed = Vehicle(c.towed, {3, 0, -6});
        ASSERT_TRUE(tractor && towed);
        strTruck& a = *tractor->hTruck;
        strTruck& b = *towed->hTruck;
        a.bRefreshPending = b.bRefreshPending = 0;
        a.LiftValue[0] = a.LiftValue[1] = 0.7f;
        b.fBrake = 12.5f;
        if (c.op == General)
            Physics.Zaczep(tractor, towed);
        else
            Physics.Zaczep3P(tractor, towed);
        EXPECT_EQ(a.bRefreshPending, c.refreshHitched);
        EXPECT_EQ(b.bRefreshPending, c.refreshHitched);
        EXPECT_FLOAT_EQ(a.LiftValue[0], c.rearHeight);
        EXPECT_FLOAT_EQ(a.LiftValue[1], c.frontHeight);
        EXPECT_EQ(a.LiftState[0], c.liftHitched);
        EXPECT_FLOAT_EQ(b.fBrake, c.brakeHitched);

        a.bRefreshPending = b.bRefreshPending = 0;
        a.bToolInGround = 1;
        b.CmdWorkOn = 1;
        Physics.DetachHitched(tractor, false);
        EXPECT_EQ(a.hRearPartner, nullptr);
        EXPECT_EQ(a.hFrontPartner, nullptr);
        const bool rear = std::strcmp(c.towed, "Przod") != 0;
        EXPECT_EQ(a.bRefreshPending, rear ? 1 : 0);
        EXPECT_EQ(a.bToolInGround, rear ? 0 : 1);
        EXPECT_EQ(a.LiftState[0], 0);
        EXPECT_EQ(b.CmdWorkOn, c.workAfter);
        EXPECT_FLOAT_EQ(b.fBrake, c.brakeAfter);
        strBodyInfo chassis;
        ASSERT_TRUE(GetBodyInfo(b.m_carChassis, &chassis));
        EXPECT_NEAR(chassis.vLinearVelocity.y, c.pushAfter, 1e-6f);
        Engine.DeleteObject(towed);
        Engine.DeleteObject(tractor);
    }

    // An unhitched trailer's steering wheels are set straight: its front
    // wheel turned by the driving update, then unhitched.
    HOBJECT tractor = Vehicle("Ciagnik", {0, 0, 0});
    HOBJECT trailer = Vehicle("Przyczepa", {3, 0, -6});
    ASSERT_TRUE(tractor && trailer);
    Physics.Zaczep(tractor, trailer);
    strTruck& b = *trailer->hTruck;
    b.bDriven = 1;
    b.fSteering = 0.3f;
    Physics.UpdateTruckDriving(trailer);
    b.bDriven = 0;
    strTruckWheelInfo wheel;
    ASSERT_TRUE(GetTruckWheelInfo(&b, 0, &wheel));
    ASSERT_TRUE(wheel.bFront);
    ASSERT_FLOAT_EQ(wheel.fSteering, 0.3f);
    Physics.DetachHitched(tractor, false);
    ASSERT_TRUE(GetTruckWheelInfo(&b, 0, &wheel));
    EXPECT_EQ(wheel.fSteering, 0.0f);
}

TEST_F(Hitching, ThreePointHitchSetsTheLinkageAndShowsTheShafts)
{
    HOBJECT tractor = Vehicle("Ciagnik", {0, 0, 0});
    HOBJECT plough = Vehicle("Plug", {0, 0, -4});
    ASSERT_TRUE(tractor && plough);
    strTruck& t = *tractor->hTruck;
    ASSERT_TRUE(t.hShafts[0]);
    EXPECT_EQ(t.hShafts[0]->dwFlags & 1u, 0u);
    multitest::SentRecords sent;
    ASSERT_EQ(plough->hTruck->PloughSide, -1);
    Physics.Zaczep3P(tractor, plough);
    // Lowered (1) on hitching, then the lower/raise action moves it on; the
    // plough rises with it, on its side.
    EXPECT_EQ(t.LiftState[0], 2);
    EXPECT_EQ(t.hShafts[0]->dwFlags & 1u, 1u);
    EXPECT_EQ(plough->hTruck->PloughSide, -2);
    // Every player's world hitches and moves the linkage: nothing is sent.
    EXPECT_TRUE(sent.Take().empty());
    EXPECT_TRUE(Logged("exiting EPhysics::Zaczep3P"));
    // Not through the general hitch; a tractor without "zaczep3p" refuses.
    HOBJECT other = Vehicle("Kombajn", {10, 0, 0});
    Physics.Zaczep3P(other, plough);
    EXPECT_EQ(other->hTruck->m_p3PJoint, nullptr);
    // From the implement's side: the linkage untouched again, shafts hidden,
    // a downward push, the plough let down on leaving.
    ClearStandInCalls();
    Physics.Odczep(plough, false);
    EXPECT_EQ(t.m_p3PJoint, nullptr);
    EXPECT_EQ(t.LiftState[0], 0);
    EXPECT_EQ(t.hShafts[0]->dwFlags & 1u, 0u);
    EXPECT_EQ(t.hRearPartner, nullptr);
    EXPECT_EQ(plough->hTruck->hRearPartner, nullptr);
    EXPECT_FLOAT_EQ(plough->hTruck->fBrake, 40.0f);
    EXPECT_EQ(plough->hTruck->PloughSide, -3) << "lowering on leaving";
}

TEST_F(Hitching, DrawbarBodyAndItsJointToTheTrailer)
{
    for (const uint8_t multi : {0, 1}) {
        SCOPED_TRACE(multi);
        Multi.m_bMultiOn = multi;
        const int bodies = Physics.NumCollisionObjects();
        const int objects = ActiveMeshes();
        HOBJECT trailer = Vehicle("Wywrotka", {3, 0, -6});
        ASSERT_TRUE(trailer);
        strTruck& t = *trailer->hTruck;
        ASSERT_TRUE(t.btZaczep && t.m_pZaczepJoint && t.m_pZaczepShape && t.m_hZaczep && t.m_hThill);
        EXPECT_STREQ(t.m_szSocketTraktora, "tt");
        ExpectVector({t.m_vZaczepSocket.x, t.m_vZaczepSocket.y, t.m_vZaczepSocket.z}, {0, 0.6f, 2.1f}, "zs");
        ExpectVector({t.m_vSocketPrzyczepy.x, t.m_vSocketPrzyczepy.y, t.m_vSocketPrzyczepy.z}, {0, 0, -1}, "tp");
        ExpectVector({t.m_vSocketTraktora.x, t.m_vSocketTraktora.y, t.m_vSocketTraktora.z}, {0, 0.1f, 1.2f}, "tt");
        // Placed at (zs - tp) of the trailer: (0, 0.6, 3.1) + (3, 0, -6).
        ExpectVector(t.m_hZaczep->vPosition, {3, 0.6f, -2.9f}, "drawbar object");
        EXPECT_EQ(t.m_hZaczep->dwExtraFlags, 0x2000u);
        EXPECT_EQ(t.m_hZaczep->dwFlags & 0x1000081u, 0x1000081u);
        strBodyInfo body;
        ASSERT_TRUE(GetBodyInfo(t.btZaczep, &body));
        EXPECT_TRUE(body.bInWorld);
        EXPECT_EQ(body.hUser, trailer);
        EXPECT_FLOAT_EQ(body.fMass, 60.0f);
        EXPECT_FLOAT_EQ(body.fLinearDamping, 0.2f);
        EXPECT_FLOAT_EQ(body.fAngularDamping, 1.0f);   // 1.6, which Bullet clamps to 1
        EXPECT_FLOAT_EQ(body.fDeactivationTime, 2.0f);
        ExpectVector(body.vPosition, {3, 0.6f, -2.9f}, "drawbar body");
        // Box (0.2, 0.2, 1.4) of mass 60: 60/12 x ((0.4)^2 + (2.8)^2) = 40
        // across and up, 60/12 x 2 x (0.4)^2 = 1.6 along.
        ExpectVector(body.vInertia, {40.0f, 40.0f, 1.6f}, "inertia");
        EXPECT_EQ(trailer->pBodyShape2 != nullptr && trailer->pMotionState2 != nullptr, true);
        // The box 0.6 above the body: the bounds' top at 0.6 + 0.6 + 0.2.
        EXPECT_NEAR(body.vAabbMax.y, 1.4f, 0.1f);
        strJointInfo j;
        ASSERT_TRUE(GetJointInfo(t.m_pZaczepJoint, &j));
        EXPECT_EQ(j.pBodyA, t.m_carChassis);
        EXPECT_EQ(j.pBodyB, t.btZaczep);
        EXPECT_TRUE(j.bNoCollision);
        ExpectVector(j.vFrameA, {0, 0.6f, 2.1f}, "pivot A");
        ExpectVector(j.vFrameB, {0, 0, -1}, "pivot B");
        ExpectVector(j.vLinearLower, {0, 0, 0}, "linear");
        ExpectVector(j.vLinearUpper, {0, 0, 0}, "linear");
        ExpectVector(j.vAngularLower, {-0.1f, -1.5f, 0}, "angular lower");
        ExpectVector(j.vAngularUpper, {0.1f, 1.5f, 0}, "angular upper");
        EXPECT_EQ(j.iSolverIterations, multi ? 280 : -1);
        Engine.DeleteObject(trailer);
        EXPECT_EQ(Physics.NumCollisionObjects(), bodies);
        EXPECT_EQ(ActiveMeshes(), objects);
    }
    // A drawbar prefab that cannot be loaded leaves the trailer without one.
    HOBJECT broken = Vehicle("Zlamana", {0, 0, 0});
    ASSERT_TRUE(broken);
    EXPECT_TRUE(Logged("FAILED creating zaczep models\\missing_bar.x"));
    EXPECT_EQ(broken->hTruck->btZaczep, nullptr);
    EXPECT_EQ(broken->hTruck->m_pZaczepJoint, nullptr);
}

TEST_F(Hitching, HeaderHingeAndItsPivots)
{
    for (const uint8_t lowered : {0, 1}) {
        SCOPED_TRACE(lowered);
        HOBJECT combine = Vehicle("Kombajn", {0, 0, 0});
        HOBJECT header = Vehicle("Heder", {0, 0, 5});
        ASSERT_TRUE(combine && header);
        strTruck& c = *combine->hTruck;
        c.CmdLowerOn = lowered;
        multitest::SentRecords sent;
        Physics.Zaczep(combine, header);
        EXPECT_TRUE(Logged(std::string("EPhysics::ZaczepHeder ") + header->szName + " do " + combine->szName));
        ASSERT_TRUE(c.m_pHederJoint);
        EXPECT_EQ(c.hFrontPartner, header);
        EXPECT_EQ(header->hTruck->hFrontPartner, combine);
        // Lift socket L = (0, 1, 3); header H - lift S = (0, 0.5, -0.4) - (0, -0.2, 0.8).
        EXPECT_TRUE(Logged("Pozycja lokalna zaczepu hedera w kombajnie to (0.00, 1.00, 3.00)"));
        EXPECT_TRUE(Logged("Po zlozeniu pozycja zaczepu w hederze to (0.00, 0.70, -1.20)"));
        strJointInfo j;
        ASSERT_TRUE(GetJointInfo(c.m_pHederJoint, &j));
        EXPECT_TRUE(j.bHinge);
        EXPECT_EQ(j.pBodyA, c.m_carChassis);
        EXPECT_EQ(j.pBodyB, header->hTruck->m_carChassis);
        EXPECT_TRUE(j.bNoCollision);
        ExpectVector(j.vFrameA, {0, 1, 3}, "pivot A");
        ExpectVector(j.vFrameB, {0, 0.7f, -1.2f}, "pivot B");
        ExpectVector(j.vHingeAxisA, {1, 0, 0}, "axis");
        EXPECT_FLOAT_EQ(j.fHingeLow, -0.3f);
        EXPECT_FLOAT_EQ(j.fHingeHigh, 0.3f);
        EXPECT_FLOAT_EQ(j.fHingeSoftness, 0.9f);
        EXPECT_FLOAT_EQ(j.fHingeBias, 0.3f);
        EXPECT_FLOAT_EQ(j.fHingeRelaxation, 1.0f);
        EXPECT_EQ(j.iSolverIterations, 280);
        // A header hitched while down is raised; up, nothing toggles.
        EXPECT_EQ(c.CmdLowerOn, 1);
        // Cutting stops when the header leaves. Every player's world hitches,
        // raises, unhitches and switches off: nothing is sent.
        c.CmdWorkOn = 1;
        Physics.DetachHitched(combine, true);
        EXPECT_TRUE(sent.Take().empty());
        EXPECT_EQ(c.m_pHederJoint, nullptr);
        EXPECT_EQ(c.hFrontPartner, nullptr);
        EXPECT_EQ(header->hTruck->hFrontPartner, nullptr);
        EXPECT_EQ(c.CmdWorkOn, 0);
        Engine.DeleteObject(header);
        Engine.DeleteObject(combine);
    }
    // A lift without sockets: logged, and the pivots stay finite (the
    // origins), the header's its own socket.
    HOBJECT combine = Vehicle("Kombajn2", {0, 0, 0});
    HOBJECT header = Vehicle("Heder", {0, 0, 5});
    ASSERT_TRUE(combine && header && combine->hTruck->hLiftPart);
    Physics.ZaczepHeder(combine, header);
    EXPECT_TRUE(Logged("ZaczepHeder failed to read heder lift socket lift"));
    EXPECT_TRUE(Logged("Nie znaleziono socketa heder w hHederLift!"));
    strJointInfo j;
    ASSERT_TRUE(GetJointInfo(combine->hTruck->m_pHederJoint, &j));
    ExpectVector(j.vFrameA, {0, 0, 0}, "pivot A");
    ExpectVector(j.vFrameB, {0, 0.5f, -0.4f}, "pivot B");
    Run(0.1f);
    EXPECT_TRUE(std::isfinite(combine->vPosition.y) && std::isfinite(header->vPosition.y));
    // A combine without lift part refuses.
    HOBJECT tractor = Vehicle("Ciagnik", {10, 0, 0});
    tractor->hTruck->kombajn = 1;
    Physics.ZaczepHeder(tractor, header);
    EXPECT_TRUE(Logged("Brak hHederLift!"));
    EXPECT_EQ(tractor->hTruck->m_pHederJoint, nullptr);
}

TEST_F(Hitching, DetachingFromTheTowedSideAndBothPartners)
{
    HOBJECT tractor = Vehicle("Ciagnik", {0, 0, 0});
    HOBJECT trailer = Vehicle("Wywrotka", {0, 0, -6});
    HOBJECT front = Vehicle("Przod", {0, 0, 5});
    ASSERT_TRUE(tractor && trailer && front);
    strTruck& t = *tractor->hTruck;
    Physics.Zaczep(tractor, trailer);
    Physics.Zaczep(tractor, front);
    ASSERT_TRUE(t.m_pDrawbarJoint && t.m_pFrontJoint);
    // Both partners: only the rear hitch breaks.
    Physics.DetachHitched(tractor, false);
    EXPECT_EQ(t.m_pDrawbarJoint, nullptr);
    EXPECT_EQ(t.hRearPartner, nullptr);
    EXPECT_EQ(trailer->hTruck->hRearPartner, nullptr);
    EXPECT_TRUE(t.m_pFrontJoint);
    EXPECT_EQ(t.hFrontPartner, front);
    // The grain trailer is knocked so that it settles.
    EXPECT_TRUE(Logged(std::string("Pukam przyczepe ") + trailer->szName));
    EXPECT_TRUE(Logged("Jest aktywna"));
    EXPECT_FLOAT_EQ(trailer->hTruck->fWakeTimer, 4.0f);
    strBodyInfo chassis;
    ASSERT_TRUE(GetBodyInfo(trailer->hTruck->m_carChassis, &chassis));
    EXPECT_EQ(chassis.iActivationState, 4);
    EXPECT_FLOAT_EQ(chassis.fDeactivationTime, 5.0f);
    EXPECT_LT(chassis.vLinearVelocity.y, 0.0f);

    // From the trailer's side: the tractor's rear hitch breaks; without
    // release (a trailer moved while hitched) its socket bales stay. The
    // trailer is made a bale trailer with a bale on its socket "b01".
    strVehicleDsc* dsc = FindVehicleDsc(trailer->szFileName);
    ASSERT_TRUE(dsc);
    dsc->bale = 1;
    strTruck& towed = *trailer->hTruck;
    HOBJECT bale = Engine.AddObjectFromFile(OBJECT_MESH, "models\\h_bale.x", 1, 0, nullptr, nullptr, nullptr);
    ASSERT_TRUE(bale);
    const auto fixBale = [&] {
        towed.BaleSocketCount = 1;
        std::snprintf(towed.BaleSocketNames[0], sizeof(towed.BaleSocketNames[0]), "b01");
        towed.BaleSocketUsed[0] = 1;
        towed.BaleSocketObjects[0] = bale;
        bale->bOnTrailer = 1;
    };
    Physics.Zaczep(tractor, trailer);
    ASSERT_TRUE(t.m_pDrawbarJoint);
    fixBale();
    Physics.DetachHitched(trailer, false);
    EXPECT_EQ(towed.BaleSocketObjects[0], bale);
    EXPECT_EQ(bale->bOnTrailer, 1);
    EXPECT_EQ(t.m_pDrawbarJoint, nullptr);
    EXPECT_EQ(t.hRearPartner, nullptr);
    EXPECT_EQ(trailer->hTruck->hRearPartner, nullptr);
    EXPECT_FLOAT_EQ(trailer->hTruck->fBrake, 40.0f);
    EXPECT_TRUE(t.m_pFrontJoint);
    // With release the trailer's bales are let go of, from either side.
    for (HOBJECT side : {tractor, trailer}) {
        Physics.Zaczep(tractor, trailer);
        fixBale();
        const int logged = CountLogged(std::string("Detach bale sockets ") + trailer->szFileName);
        Physics.DetachHitched(side, true);
        EXPECT_GT(CountLogged(std::string("Detach bale sockets ") + trailer->szFileName), logged);
        EXPECT_EQ(towed.BaleSocketUsed[0], 0);
        EXPECT_EQ(towed.BaleSocketObjects[0], nullptr);
        EXPECT_EQ(bale->bOnTrailer, 0);
        EXPECT_EQ(t.hRearPartner, nullptr);
    }
    dsc->bale = 0;
    Physics.DetachHitched(tractor, false);
    EXPECT_EQ(t.m_pFrontJoint, nullptr);
    EXPECT_EQ(front->hTruck->hFrontPartner, nullptr);

    // A tractor with a trailer and a front implement: deleting the
    // implement breaks only the front hitch, and nothing refers to it.
    Physics.Zaczep(tractor, trailer);
    Physics.Zaczep(tractor, front);
    const int joints = Physics.NumConstraints();
    Engine.DeleteObject(front);
    EXPECT_EQ(t.m_pFrontJoint, nullptr);
    EXPECT_EQ(t.hFrontPartner, nullptr);
    EXPECT_TRUE(t.m_pDrawbarJoint);
    EXPECT_EQ(t.hRearPartner, trailer);
    EXPECT_EQ(Physics.NumConstraints(), joints - 1);
    Run(0.05f);
}

// Two vehicles linked to each other with no joint between them (a hitch
// that never made its joint): unhitching either unlinks both and ends.
TEST_F(Hitching, PartnersLinkedWithoutAJointAreUnlinked)
{
    HOBJECT trailer = Vehicle("Przyczepa", {0, 0, -8});
    ASSERT_TRUE(trailer);
    // A puller with a three-point linkage and one without.
    for (const char* name : {"Ciagnik", "Kombajn"}) {
        HOBJECT puller = Vehicle(name, {0, 0, 0});
        ASSERT_TRUE(puller) << name;
        for (HOBJECT side : {puller, trailer}) {
            puller->hTruck->hRearPartner = trailer;
            trailer->hTruck->hRearPartner = puller;
            Physics.DetachHitched(side, false);
            EXPECT_EQ(puller->hTruck->hRearPartner, nullptr) << name << ", from " << side->szName;
            EXPECT_EQ(trailer->hTruck->hRearPartner, nullptr) << name << ", from " << side->szName;
        }
        Engine.DeleteObject(puller);
    }
}

TEST_F(Hitching, PendingRequestsOfALoadedGameHitchFromFrame31)
{
    HOBJECT tractor = Vehicle("Ciagnik", {0, 0, 0});
    HOBJECT trailer = Vehicle("Wywrotka", {0, 0, -6});
    HOBJECT plough = Vehicle("Plug", {0, 0, 6});
    HOBJECT combine = Vehicle("Kombajn", {10, 0, 0});
    HOBJECT header = Vehicle("Heder", {10, 0, 5});
    ASSERT_TRUE(tractor && trailer && plough && combine && header);
    SaveMgr.m_bWorldFromSave = 1;
    SaveMgr.m_FramesSinceLoad = 30;
    tractor->hTruck->hPendingRearPartner = trailer;
    combine->hTruck->hPendingHeader = header;
    Run(0.01f);
    EXPECT_EQ(tractor->hTruck->m_pDrawbarJoint, nullptr);
    EXPECT_EQ(combine->hTruck->m_pHederJoint, nullptr);
    SaveMgr.m_FramesSinceLoad = 31;
    Run(0.01f);
    EXPECT_TRUE(tractor->hTruck->m_pDrawbarJoint);
    EXPECT_EQ(trailer->hTruck->hRearPartner, tractor);
    EXPECT_TRUE(combine->hTruck->m_pHederJoint);
    // A three-point request replaces the drawbar hitch's joint.
    tractor->hTruck->hPending3PPartner = plough;
    Run(0.01f);
    EXPECT_TRUE(tractor->hTruck->m_p3PJoint);
    EXPECT_EQ(tractor->hTruck->m_pDrawbarJoint, nullptr);
    EXPECT_EQ(tractor->hTruck->hRearPartner, plough);
    SaveMgr.m_bWorldFromSave = 0;
    SaveMgr.m_FramesSinceLoad = 0;
}

TEST_F(Hitching, ATractorAndDrawbarTrailerFreezeAndRestoreFromEitherEnd)
{
    HOBJECT tractor = Vehicle("Ciagnik", {0, 0, 0});
    HOBJECT trailer = Vehicle("Wywrotka", {0, 0, -6});
    ASSERT_TRUE(tractor && trailer);
    Physics.Zaczep(tractor, trailer);
    for (HOBJECT first : {tractor, trailer}) {
        SCOPED_TRACE(first == tractor ? "from the tractor" : "from the trailer");
        Physics.FreezeTruck(first);
        EXPECT_EQ(tractor->hTruck->bFrozen + trailer->hTruck->bFrozen, 2);
        strBodyInfo drawbar;
        ASSERT_TRUE(GetBodyInfo(trailer->hTruck->btZaczep, &drawbar));
        EXPECT_EQ(drawbar.fMass, 0.0f);
        EXPECT_TRUE(drawbar.iCollisionFlags & 1);
        Physics.RestoreTruckMass(first == tractor ? trailer : tractor);
        EXPECT_EQ(tractor->hTruck->bFrozen + trailer->hTruck->bFrozen, 0);
        ASSERT_TRUE(GetBodyInfo(trailer->hTruck->btZaczep, &drawbar));
        EXPECT_FLOAT_EQ(drawbar.fMass, 60.0f);
        EXPECT_FALSE(drawbar.iCollisionFlags & 1);
        ExpectVector(drawbar.vInertia, {40.0f, 40.0f, 1.6f}, "inertia of the box");
    }
}

TEST_F(Hitching, ASocketReadGivesTheSocketOrTheObjectsPose)
{
    HOBJECT trailer = Vehicle("Przyczepa", {3, 0, -6});
    ASSERT_TRUE(trailer);
    vm::Float3 at{0.0f, 0.0f, 0.0f};
    EXPECT_TRUE(ReadLocalSocketOrOrigin(trailer, "hak", &at));
    ExpectVector(at, {0, 0.7f, 2.5f}, "local");
    strOrientation orientation;
    EXPECT_TRUE(ReadSocketOrOrigin(trailer, "hak", &at, &orientation));
    ExpectVector(at, {3, 0.7f, -3.5f}, "world");
    // Failed reads overwrite whatever the outputs held.
    const float garbage = std::nanf("");
    at = vm::Float3{garbage, garbage, garbage};
    EXPECT_FALSE(ReadLocalSocketOrOrigin(trailer, "nowhere", &at));
    ExpectVector(at, {0, 0, 0}, "local origin");
    at = vm::Float3{garbage, garbage, garbage};
    orientation.qRotation = vm::Float4{garbage, garbage, garbage, garbage};
    EXPECT_FALSE(ReadSocketOrOrigin(trailer, "nowhere", &at, &orientation));
    ExpectVector(at, {3, 0, -6}, "the object's position");
    EXPECT_FLOAT_EQ(orientation.qRotation.w, trailer->Orientation.qRotation.w);
    at = vm::Float3{garbage, garbage, garbage};
    EXPECT_FALSE(ReadSocketOrOrigin(nullptr, "hak", &at, &orientation));
    ExpectVector(at, {0, 0, 0}, "no object");
    EXPECT_FLOAT_EQ(orientation.qRotation.w, 1.0f);
}

TEST_F(Hitching, DeletingEitherSideOfEveryKindLeavesNothing)
{
    struct strCase {
        const char* puller;
        const char* towed;
        bool threePoint;
    };
    const strCase cases[] = {{"Ciagnik", "Wywrotka", false}, {"Ciagnik", "Przyczepa", false},
                             {"Ciagnik", "Plug", true},      {"Ciagnik", "Przod", false},
                             {"Kombajn", "Heder", false},    {"Kombajn", "Wywrotka", false}};
    Run(0.01f);   // the step's proxy bodies are made before the counts
    for (const strCase& c : cases) {
        for (const bool deletePuller : {false, true}) {
            SCOPED_TRACE(std::string(c.puller) + " + " + c.towed + (deletePuller ? ", puller deleted" : ", towed deleted"));
            const int bodies = Physics.NumCollisionObjects();
            const int joints = Physics.NumConstraints();
            const int objects = ActiveMeshes();
            // The survivor is built first so that the counts with it alone
            // are known.
            HOBJECT survivor = Vehicle(deletePuller ? c.towed : c.puller, {0, 0, deletePuller ? -6.0f : 0.0f});
            const int survivorBodies = Physics.NumCollisionObjects();
            const int survivorJoints = Physics.NumConstraints();
            const int survivorObjects = ActiveMeshes();
            HOBJECT gone = Vehicle(deletePuller ? c.puller : c.towed, {0, 0, deletePuller ? 0.0f : -6.0f});
            ASSERT_TRUE(survivor && gone);
            HOBJECT puller = deletePuller ? gone : survivor;
            HOBJECT towed = deletePuller ? survivor : gone;
            if (c.threePoint)
                Physics.Zaczep3P(puller, towed);
            else
                Physics.Zaczep(puller, towed);
            ASSERT_GT(Physics.NumConstraints(), survivorJoints);
            Engine.DeleteObject(gone);
            const strTruck& s = *survivor->hTruck;
            EXPECT_EQ(s.hRearPartner, nullptr);
            EXPECT_EQ(s.hFrontPartner, nullptr);
            for (const void* joint : {static_cast<const void*>(s.m_pHakJoint), static_cast<const void*>(s.m_p3PJoint),
                                      static_cast<const void*>(s.m_pFrontJoint),
                                      static_cast<const void*>(s.m_pDrawbarJoint),
                                      static_cast<const void*>(s.m_pHederJoint)})
                EXPECT_EQ(joint, nullptr);
            EXPECT_EQ(Physics.NumCollisionObjects(), survivorBodies);
            EXPECT_EQ(Physics.NumConstraints(), survivorJoints);
            EXPECT_EQ(ActiveMeshes(), survivorObjects);
            Run(0.05f);   // nothing left refers to the deleted bodies
            Engine.DeleteObject(survivor);
            EXPECT_EQ(Physics.NumCollisionObjects(), bodies);
            EXPECT_EQ(Physics.NumConstraints(), joints);
            EXPECT_EQ(ActiveMeshes(), objects);
        }
    }
}

} // namespace
