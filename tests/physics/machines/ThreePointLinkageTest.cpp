// The three-point linkage of a fixture tractor: the lift state machine, the
// limits that the linkage joints read back from Bullet, the plough's swing,
// the nine linkage parts posed between the sockets, and the sample tractor's
// linkage. Expected values are worked by hand from the linkage's rules:
// raise 0.25/s, lower 0.5/s (0.0625 and 0.15 for a tilting implement),
// working depth 0.3 (plough, cultivator), 0.12 (seeder, mower, rake), 0.25
// (orchard tractor), lift height 0.34.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/objects/FinalizeObject.h"
#include "core/objects/ObjectOps.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "render/meshes/MeshSockets.h"

#include <algorithm>

namespace {

using namespace physicstest;

constexpr char kTractorBody[] = "models\\fixture_tractor_nocenter.x";
constexpr char kToolBody[] = "models\\fixture_tool_nocenter.x";
constexpr char kLowerLink[] = "models\\fixture_z3p1.x";
constexpr float kDt = 0.01f;
constexpr float kPi = 3.14159265f;

// Sockets are written "x forward up".
// Tractor: zaczep3p (0, 0.45, -1.75), z3p1 (0, 0.5, -1.3), z3p2 (0, 1.15,
// -1.45), piston (0, 1, -1.5), shaft (0, 0.6, -1.7).
constexpr char kTractorSockets[] = "socket zaczep3p 0 -1.75 0.45\r\nsocket z3p1 0 -1.3 0.5\r\n"
                                   "socket z3p2 0 -1.45 1.15\r\nsocket piston 0 -1.5 1\r\nsocket shaft 0 -1.7 0.6\r\n";
// Implement: zaczep3p at its origin, gora (0, 0.6, 0), wom (0, 0.3, 0.2).
constexpr char kToolSockets[] = "socket zaczep3p 0 0 0\r\nsocket gora 0 0 0.6\r\nsocket wom 0 0.2 0.3\r\n";
// The lower link carries the lift rod at (0, 0, -0.4).
constexpr char kLowerLinkSockets[] = "socket z3p3 0 -0.4 0\r\n";

constexpr char kParts[] = "z3p1 models\\fixture_z3p1.x\nz3p2 models\\fixture_z3p2.x\nz3p3 models\\fixture_z3p3.x\n"
                          "shaft1 models\\fixture_shaft1.x\nshaft2 models\\fixture_shaft2.x\n"
                          "shaft1s models\\fixture_shaft1s.x\nshaft2s models\\fixture_shaft2s.x\n"
                          "piston1 models\\fixture_piston1.x\npiston2 models\\fixture_piston2.x\n"
                          "Przesuniecie3P2 0.1\n";
constexpr char kTractor[] = "traktor\nplayer_can_drive\nzaczep3p zaczep3p\n";

// The implement stands with its three-point socket 0.17 above the tractor's:
// half the lift height.
constexpr vm::Float3 kToolAt{0.0f, 0.62f, -2.5f};

// The nine parts in the linkage's order.
enum Part { Z3P1, Z3P2, Z3P3, SHAFT1, SHAFT2, PISTON1, PISTON2, SHAFT1S, SHAFT2S, PARTS };
constexpr uint32_t kArms = 1u << Z3P1 | 1u << Z3P2 | 1u << Z3P3;
constexpr uint32_t kTopLink = 1u << PISTON1 | 1u << PISTON2;
constexpr uint32_t kShaft = 1u << SHAFT1 | 1u << SHAFT2 | 1u << SHAFT1S | 1u << SHAFT2S;

HOBJECT PartOf(const strTruck& t, int part)
{
    const HOBJECT parts[PARTS] = {t.hZ3P[0],   t.hZ3P[1],           t.hZ3P[2],           t.hShafts[0], t.hShafts[1],
                                  t.hLinkagePistons[0], t.hLinkagePistons[1], t.hShafts[2], t.hShafts[3]};
    return parts[part];
}

uint32_t VisibleParts(const strTruck& t)
{
    uint32_t mask = 0;
    for (int i = 0; i < PARTS; ++i)
        mask |= PartOf(t, i) && (PartOf(t, i)->dwFlags & 1u) ? 1u << i : 0u;
    return mask;
}

void ExpectNear(const vm::Float3& got, const vm::Float3& want, float tolerance, const char* what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// The forward axis after a turn by the angle about the tractor's right axis (x).
vm::Float3 TurnedForward(float angle) { return vm::Float3{0.0f, -std::sin(angle), std::cos(angle)}; }

vm::Float3 Direction(vm::Float3 from, vm::Float3 to)
{
    const vm::Float3 d{to.x - from.x, to.y - from.y, to.z - from.z};
    const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return vm::Float3{d.x / n, d.y / n, d.z / n};
}

class ThreePointLinkage : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        plat::CreateFolder("scripts\\mesh_sockets");
        const std::pair<const char*, const char*> files[] = {
            {kTractorBody, kTractorSockets}, {kToolBody, kToolSockets}, {kLowerLink, kLowerLinkSockets}};
        int n = 0;
        for (const auto& [mesh, sockets] : files)
            testsupport::WriteWholeFile(plat::NativePath(("scripts\\mesh_sockets\\linkage_" + std::to_string(n++) + ".txt").c_str()),
                                        std::string("mesh_filename ") + mesh + "\r\n" + sockets);
        MeshSocketsMgr::LoadAll();
        meshes().SetBox(kTractorBody, {{-1.0f, 0.0f, -2.0f}, {1.0f, 1.0f, 2.0f}});
        meshes().SetBox(kToolBody, {{-1.0f, -0.3f, -0.5f}, {1.0f, 0.3f, 0.5f}});
        Physics.m_fDt = kDt;
    }
    void TearDown() override
    {
        Release();
        Player.m_hObject = nullptr;
        Player.m_fSteering = 0.0f;
        Player.m_hThreePointCandidate = nullptr;
        Player.m_bThreePointFound = 0;
        Physics.m_dwVehicleDsc = 0;
        PhysicsWorld::TearDown();
    }

    // A tractor at the origin and, unless `tool` is null, an implement
    // behind it, hitched when `hitched` (on a rear linkage joint when
    // `joint`, which also makes the front joint).
    void Build(const std::string& tractor, const char* tool, bool hitched = true, bool joint = true)
    {
        Release();
        plat::CreateFolder("scripts\\vehicles\\fixtures");
        std::string text = std::string("Vehicle Tractor\nprefab ") + kTractorBody + "\n" + kParts + tractor;
        if (tool)
            text += std::string("\nVehicle Tool\nprefab ") + kToolBody + "\nprzyczepa\nzaczep3p zaczep3p\n" + tool + "\n";
        testsupport::WriteWholeFile(plat::NativePath("scripts\\vehicles\\fixtures\\linkage.txt"), text);
        Physics.m_dwVehicleDsc = 0;
        Physics.ReadVehicleScript("scripts\\vehicles\\fixtures\\linkage.txt", "linkage.txt");
        m_hTractor = Add(kTractorBody, {0.0f, 0.0f, 0.0f});
        Physics.CreateTruckForObject(m_hTractor);
        ASSERT_TRUE(m_hTractor->hTruck);
        if (!tool)
            return;
        m_hTool = Add(kToolBody, kToolAt);
        Physics.CreateTruckForObject(m_hTool);
        ASSERT_TRUE(m_hTool->hTruck);
        if (!hitched)
            return;
        T().hRearPartner = m_hTool;
        I().hRearPartner = m_hTractor;
        if (joint) {
            T().m_p3PJoint = AddChassisJoint(Physics, m_hTractor, m_hTool);
            T().m_pFrontJoint = AddChassisJoint(Physics, m_hTractor, m_hTool);
            ASSERT_TRUE(T().m_p3PJoint && T().m_pFrontJoint);
        }
    }

    void Release()
    {
        if (m_hTractor && m_hTractor->hTruck) {
            RemoveJoint(Physics, T().m_p3PJoint);
            RemoveJoint(Physics, T().m_pFrontJoint);
            T().m_p3PJoint = T().m_pFrontJoint = nullptr;
            T().hRearPartner = nullptr;
        }
        if (m_hTool && m_hTool->hTruck)
            I().hRearPartner = nullptr;
        for (HOBJECT* object : {&m_hTractor, &m_hTool}) {
            if (*object)
                Engine.DeleteObject(*object);
            *object = nullptr;
        }
    }

    strTruck& T() { return *m_hTractor->hTruck; }
    strTruck& I() { return *m_hTool->hTruck; }

    static strJointInfo Joint(const btGeneric6DofConstraint* joint)
    {
        strJointInfo info;
        EXPECT_TRUE(GetJointInfo(joint, &info));
        return info;
    }

    // The sample tractor raising a sample implement on its linkage (the
    // sample-implement tests below).
    void CarryRaisedSampleImplement(const char* toolFile, strBox toolBox)
    {
        constexpr char kTractorFile[] = "prefabs\\pojazdy\\tractor01\\tractor_nocenter.x";
        constexpr float kLimit = 6000.0f;
        constexpr float kGravity = 10.0f;
        constexpr int kWindow = 50;   // steps of 0.01 s
        meshes().SetBox(kTractorFile, {{-0.65f, 0.45f, -1.75f}, {0.65f, 2.5f, 1.85f}});
        meshes().SetBox("prefabs\\pojazdy\\tractor01\\wheel_front.x", {{-0.13f, -0.4f, -0.4f}, {0.13f, 0.4f, 0.4f}});
        meshes().SetBox("prefabs\\pojazdy\\tractor01\\wheel_rear.x", {{-0.2f, -0.65f, -0.65f}, {0.2f, 0.65f, 0.65f}});
        meshes().SetBox(toolFile, toolBox);
        Physics.ReadVehicleScripts();
        AddGround();

        // The implement stands with its three-point socket at the tractor's.
        m_hTractor = Add(kTractorFile, {0.0f, 0.0f, 0.0f});
        Physics.CreateTruckForObject(m_hTractor);
        m_hTool = Add(toolFile, {0.0f, 0.02f, -1.85f});
        Physics.CreateTruckForObject(m_hTool);
        ASSERT_TRUE(m_hTractor->hTruck && m_hTool->hTruck);
        ASSERT_EQ(TruckWheelCount(&T()), 4);
        Physics.WakeTruck(m_hTractor);
        Run(1.0f, kDt);

        Physics.Zaczep3P(m_hTractor, m_hTool);
        ASSERT_EQ(T().LiftState[0], LIFT_RAISING);
        const float weight = (T().pDsc->Mass + I().pDsc->Mass) * kGravity;
        double sum[4] = {};
        for (int step = 1; step <= 700; ++step) {
            Run(kDt, kDt);
            for (int w = 0; w < 4; ++w) {
                strTruckWheelInfo info;
                ASSERT_TRUE(GetTruckWheelInfo(&T(), w, &info));
                EXPECT_EQ(info.fMaxSuspensionForce, kLimit);
                sum[w] += std::min(info.fSuspensionForce, info.fMaxSuspensionForce);
            }
            if (step % kWindow)
                continue;
            double all = 0.0;
            for (int w = 0; w < 4; ++w) {
                const double mean = sum[w] / kWindow;
                EXPECT_LT(mean, kLimit) << "wheel " << w << ", " << step << " steps after hitching";
                all += mean;
                sum[w] = 0.0;
            }
            // Raised, all the weight on the four wheels.
            if (T().LiftState[0] == LIFT_RAISED) {
                EXPECT_NEAR(all, weight, 0.05 * weight) << step;
            }
        }
        EXPECT_EQ(T().LiftState[0], LIFT_RAISED);
        EXPECT_FLOAT_EQ(T().LiftValue[0], 0.34f);
        // Clear of the ground, hanging on the linkage.
        strBodyInfo tool;
        ASSERT_TRUE(GetBodyInfo(I().m_carChassis, &tool));
        EXPECT_GT(tool.vAabbMin.y, 0.3f);
        Physics.Odczep(m_hTractor, false);
    }

    HOBJECT m_hTractor = nullptr;
    HOBJECT m_hTool = nullptr;
};

// The lift states move to their ends at their rates; the front value never
// leaves -0.4..0. Run through the per-frame machine update.
TEST_F(ThreePointLinkage, LiftStatesMoveAtTheirRatesAndStopExactlyOnTheTarget)
{
    struct strCase {
        const char* what;
        std::string tractor;
        const char* tool;   // null: nothing behind
        int32_t rear;
        float rearValue;
        int32_t front;
        float frontValue;
        float seconds;
        float wantRear;
        int32_t wantRearState;
        float wantFront;
        int32_t wantFrontState;
    };
    const std::string tractor = kTractor;
    const strCase cases[] = {
        {"raising from state 1, half way", tractor, nullptr, 2, 0.0f, 1, -0.4f, 1.0f, 0.25f, 2, -0.15f, 2},
        {"raised: 0.34 in state 3", tractor, nullptr, 2, 0.0f, 1, -0.4f, 2.0f, 0.34f, 3, 0.0f, 3},
        {"lowering without implement, half way", tractor, nullptr, 4, 0.34f, 3, 0.0f, 0.5f, 0.09f, 4, -0.25f, 4},
        {"lowered to 0", tractor, nullptr, 4, 0.34f, 3, 0.0f, 2.0f, 0.0f, 1, -0.4f, 1},
        {"a plough rises at 0.0625", tractor, "plug", 2, 0.3f, 1, 0.0f, 0.32f, 0.32f, 2, 0.0f, 3},
        {"a plough raised", tractor, "plug", 2, 0.3f, 1, 0.0f, 1.0f, 0.34f, 3, 0.0f, 3},
        {"a plough lowers at 0.15", tractor, "plug\ndeviate_plough", 4, 0.34f, 3, 0.0f, 0.1f, 0.325f, 4, -0.015f, 4},
        {"a plough lowered to 0.3", tractor, "plug\ndeviate_plough", 4, 0.34f, 3, 0.0f, 1.0f, 0.3f, 1, -0.15f, 4},
        {"a plough that does not tilt keeps the plain rates", tractor, "plug\ndo_not_rotate", 4, 0.34f, 3, 0.0f,
         0.05f, 0.315f, 4, -0.025f, 4},
        {"a seeder lowered to 0.12 x 0.5", tractor, "siewnik\nmnoznik_podniesienia_na_3p_dol 0.5", 4, 0.34f, 3,
         0.0f, 1.0f, 0.06f, 1, -0.4f, 1},
        {"a mower raised towards 0.34 x 2", tractor, "kosiarka\nmnoznik_podniesienia_na_3p_gora 2", 2, 0.12f, 3,
         0.0f, 1.0f, 0.37f, 2, 0.0f, 3},
        {"a rake lowered to 0.12", tractor, "rake", 4, 0.34f, 3, 0.0f, 1.0f, 0.12f, 1, -0.4f, 1},
        {"an orchard tractor's plough lowered to 0.25", tractor + "orchard\n", "plug", 4, 0.34f, 3, 0.0f, 1.0f, 0.25f,
         1, -0.15f, 4},
        {"a lift height of 0 is reached at once", tractor + "Wysokosc_Podniesienia3P 0\n", nullptr, 2, 0.0f, 3, 0.0f,
         kDt, 0.0f, 3, 0.0f, 3},
        {"the front rises at 0.25", tractor, nullptr, 3, 0.34f, 2, -0.4f, 1.0f, 0.34f, 3, -0.15f, 2},
        {"the front raised", tractor, nullptr, 3, 0.34f, 2, -0.4f, 2.0f, 0.34f, 3, 0.0f, 3},
        {"not a tractor", "zaczep3p zaczep3p\n", nullptr, 2, 0.0f, 4, 0.0f, 1.0f, 0.0f, 2, 0.0f, 4},
        {"a tractor without a rear hitch", "traktor\nzaczep_front3p zf\n", nullptr, 2, 0.0f, 4, 0.0f, 1.0f, 0.0f, 2,
         0.0f, 4},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.tractor, c.tool);
        strTruck& t = T();
        t.LiftState[0] = c.rear;
        t.LiftValue[0] = c.rearValue;
        t.LiftState[1] = c.front;
        t.LiftValue[1] = c.frontValue;
        t.dwAwakeCounter = 0;
        float low = 0.0f;
        float high = -0.4f;
        const int frames = static_cast<int>(std::lround(c.seconds / kDt));
        for (int i = 0; i < frames; ++i) {
            Physics.UpdateMachine(m_hTractor);
            low = std::min(low, t.LiftValue[1]);
            high = std::max(high, t.LiftValue[1]);
        }
        if (c.wantRearState == 1 || c.wantRearState == 3)
            EXPECT_EQ(t.LiftValue[0], c.wantRear);   // stops exactly on the target
        else
            EXPECT_NEAR(t.LiftValue[0], c.wantRear, 1e-4f);
        EXPECT_EQ(t.LiftState[0], c.wantRearState);
        EXPECT_NEAR(t.LiftValue[1], c.wantFront, 1e-4f);
        EXPECT_EQ(t.LiftState[1], c.wantFrontState);
        EXPECT_GE(low, -0.4f);
        EXPECT_LE(high, 0.0f);
        // A moving lift keeps the machine awake.
        const bool moved = c.rear == 2 || c.rear == 4 || c.front == 2 || c.front == 4;
        if (moved && t.traktor && t.zaczep3p) {
            EXPECT_GT(t.dwAwakeCounter, 0u);
        }
    }
}

// The rear and front joints' limits as Bullet reads them back.
TEST_F(ThreePointLinkage, JointLimitsFollowTheLiftTiltAndSwing)
{
    struct strCase {
        const char* what;
        const char* tool;
        int32_t rear;
        float rearValue;
        float swing;
        float frontValue;
        vm::Float3 angularLower, angularUpper;
    };
    // 4.8 = 0.04 x 0.6 x 200 wraps to 2 pi - 4.8.
    const float wrapped = 2.0f * kPi - 4.8f;
    const strCase cases[] = {
        {"a mower does not tilt", "kosiarka", 3, 0.34f, 0.0f, -0.2f, {0, 0, 0}, {0, 0, 0}},
        {"a plough tilts by (0.34 - 0.3) x 0.6", "plug", 3, 0.34f, 0.0f, 0.0f, {-0.024f, 0, 0}, {-0.024f, 0, 0}},
        {"a loose cultivator: (0.5 - 0.3) x 0.4 x 2 with play 0.4", "kultywator\nloose_3p\nmnoznik_kata_na_3p_gora 2",
         3, 0.5f, 0.0f, -0.4f, {-0.56f, 0, 0}, {0.24f, 0, 0}},
        {"a rake with a factor below 0: (0.34 - 0.12) x -0.5", "rake\nmnoznik_kata_na_3p_gora -0.5", 3, 0.34f, 0.0f,
         0.0f, {0.11f, 0, 0}, {0.11f, 0, 0}},
        {"a rake with a factor above 0 does not tilt", "rake\nmnoznik_kata_na_3p_gora 0.5", 3, 0.34f, 0.0f, 0.0f,
         {0, 0, 0}, {0, 0, 0}},
        {"a plough that does not rotate", "plug\ndo_not_rotate", 3, 0.34f, 0.0f, 0.0f, {0, 0, 0}, {0, 0, 0}},
        {"a swinging plough at rest keeps its swing in Y", "plug\ndeviate_plough", 1, 0.3f, 0.2f, 0.0f,
         {0, 0.2f, 0}, {0, 0.2f, 0}},
        {"a limit beyond pi wraps", "plug\nloose_3p\nmnoznik_kata_na_3p_gora 200", 3, 0.34f, 0.0f, 0.0f,
         {wrapped - 0.4f, 0, 0}, {wrapped + 0.4f, 0, 0}},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        Build(kTractor, c.tool);
        T().LiftState[0] = c.rear;
        T().LiftValue[0] = c.rearValue;
        T().LiftValue[1] = c.frontValue;
        I().SideDeviation = c.swing;
        Physics.UpdateThreePointLinkage(m_hTractor);

        const strJointInfo rear = Joint(T().m_p3PJoint);
        ExpectNear(rear.vLinearLower, {0.0f, c.rearValue, 0.0f}, 1e-6f, "rear linear lower");
        ExpectNear(rear.vLinearUpper, {0.0f, c.rearValue + 0.5f, 0.0f}, 1e-6f, "rear linear upper");
        ExpectNear(rear.vAngularLower, c.angularLower, 1e-4f, "rear angular lower");
        ExpectNear(rear.vAngularUpper, c.angularUpper, 1e-4f, "rear angular upper");

        const float f = c.frontValue;
        const strJointInfo front = Joint(T().m_pFrontJoint);
        ExpectNear(front.vLinearLower, {0.0f, f, -0.7f * f}, 1e-6f, "front linear lower");
        ExpectNear(front.vLinearUpper, {0.0f, f + 0.5f, 0.02f - 0.7f * f}, 1e-6f, "front linear upper");
        ExpectNear(front.vAngularLower, {-0.01f, -0.02f, -0.02f}, 1e-6f, "front angular lower");
        ExpectNear(front.vAngularUpper, {0.1f, 0.02f, 0.02f}, 1e-6f, "front angular upper");
    }
}

// A "deviate_plough" implement drifts while the tractor moves faster than
// 0.5 m/s: 0.03 x |v| per second to one side while a plough works, back
// towards 0 by 0.02 x |v| otherwise, the driver's steering adding 0.1 x |v|
// x s; never beyond 0.56. The rear joint's Y limits follow it.
TEST_F(ThreePointLinkage, PloughSwingDriftsRelaxesAndIsClamped)
{
    struct strCase {
        const char* what;
        const char* tool;
        int32_t rear;
        int32_t side;
        float speed;
        bool driven;
        float steering;
        float start;
        float seconds;
        float want;
    };
    const strCase cases[] = {
        {"a lowered plough drifts", "plug\ndeviate_plough", 1, -1, 2.0f, false, 0.0f, 0.0f, 1.0f, 0.06f},
        {"to the other side", "plug\ndeviate_plough\ndeviate_other_side", 1, -1, 2.0f, false, 0.0f, 0.0f, 1.0f, -0.06f},
        {"turned to side 1", "plug\ndeviate_plough", 1, 1, 2.0f, false, 0.0f, 0.0f, 1.0f, -0.06f},
        {"side 1 and the other side", "plug\ndeviate_plough\ndeviate_other_side", 1, 1, 2.0f, false, 0.0f, 0.0f,
         1.0f, 0.06f},
        {"below 0.5 m/s it keeps its swing", "plug\ndeviate_plough", 1, -1, 0.45f, false, 0.0f, 0.1f, 1.0f, 0.1f},
        {"at 0.5 m/s it keeps its swing", "plug\ndeviate_plough", 1, -1, 0.5f, false, 0.0f, 0.1f, 1.0f, 0.1f},
        {"at rest it keeps its swing", "plug\ndeviate_plough", 3, -1, 0.0f, true, 0.5f, -0.3f, 1.0f, -0.3f},
        {"clamped at 0.56", "plug\ndeviate_plough", 1, -1, 10.0f, false, 0.0f, 0.0f, 20.0f, 0.56f},
        {"clamped at -0.56", "plug\ndeviate_plough\ndeviate_other_side", 1, -1, 10.0f, false, 0.0f, 0.0f, 20.0f,
         -0.56f},
        {"raised, it relaxes", "plug\ndeviate_plough", 3, -1, 2.0f, false, 0.0f, 0.1f, 1.0f, 0.06f},
        {"raised, it relaxes from the other side", "plug\ndeviate_plough", 3, -1, 2.0f, false, 0.0f, -0.1f, 1.0f,
         -0.06f},
        {"relaxing stops at 0", "plug\ndeviate_plough", 3, -1, 2.0f, false, 0.0f, 0.01f, 1.0f, 0.0f},
        {"a cultivator relaxes even lowered", "kultywator\ndeviate_plough", 1, -1, 2.0f, false, 0.0f, 0.1f, 1.0f,
         0.06f},
        {"the driver steers a working plough", "plug\ndeviate_plough", 1, -1, 2.0f, true, 0.5f, 0.0f, 1.0f, 0.16f},
        {"the driver reversing a raised plough", "plug\ndeviate_plough", 3, -1, -2.0f, true, 0.5f, 0.0f, 1.0f,
         -0.06f},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        Build(kTractor, c.tool);
        T().LiftState[0] = c.rear;
        T().LiftValue[0] = c.rear == 1 ? 0.3f : 0.34f;
        I().PloughSide = c.side;
        I().SideDeviation = c.start;
        SetTruckVelocity(m_hTractor, {0.0f, 0.0f, c.speed});   // the tractor faces +z
        ASSERT_NEAR(Physics.GetSpeedMs(m_hTractor), c.speed, 1e-4f);
        Player.m_hObject = c.driven ? m_hTractor : nullptr;
        Player.m_fSteering = c.steering;
        const int frames = static_cast<int>(std::lround(c.seconds / kDt));
        for (int i = 0; i < frames; ++i)
            Physics.UpdateThreePointLinkage(m_hTractor);
        Player.m_hObject = nullptr;
        EXPECT_NEAR(I().SideDeviation, c.want, 1e-4f);
        const strJointInfo rear = Joint(T().m_p3PJoint);
        EXPECT_FLOAT_EQ(rear.vAngularLower.y, I().SideDeviation);
        EXPECT_FLOAT_EQ(rear.vAngularUpper.y, I().SideDeviation);
    }
}

// The nine parts: shown, hidden, scaled and posed between the sockets.
TEST_F(ThreePointLinkage, PartsArePosedBetweenTheSockets)
{
    enum class TopLink { Hidden, Folded, ToTheImplement };
    struct strCase {
        const char* what;
        std::string tractor;
        const char* tool;
        bool hitched, joint, hinted;
        float camera;
        uint32_t visible;
        float r;              // the arms' lift share
        TopLink top;
        float pistonScale;
        float halfScale;      // the shaft halves' z scale
        bool shaft;           // the shaft is posed to the implement's "wom"
    };
    const std::string tractor = kTractor;
    const float pto = 1.5f * 0.68f;   // |(0, 0.92, -2.3) - (0, 0.6, -1.7)| = 0.68
    const strCase cases[] = {
        {"at rest the arms hang at 0.16 / 0.34", tractor, nullptr, false, false, false, 0.0f, kArms | kTopLink,
         0.16f / 0.34f, TopLink::Folded, 1.0f, 1.6f, false},
        {"a plough hinted lifts them to 0.3 / 0.34", tractor, "plug", false, false, true, 0.0f, kArms | kTopLink,
         0.3f / 0.34f, TopLink::Folded, 1.0f, 1.6f, false},
        {"a lift height of 0: the arms at their sockets", tractor + "Wysokosc_Podniesienia3P 0\n", nullptr, false,
         false, false, 0.0f, kArms | kTopLink, 1.0f, TopLink::Folded, 1.0f, 1.6f, false},
        {"beyond 100 every part is hidden", tractor, "kosiarka\nZaczep3PGora gora\nZaczep3Pshaft wom", true, true,
         false, 100.5f, 0u, 0.0f, TopLink::Hidden, 0.0f, 0.0f, false},
        {"a plough on the joint: the top link to its socket, no shaft", tractor, "plug\nZaczep3PGora gora", true,
         true, false, 99.0f, kArms | kTopLink, 0.5f, TopLink::ToTheImplement, 1.4f, 2.0f, false},
        {"at 100 the parts are still shown", tractor, "plug\nZaczep3PGora gora", true, true, false, 100.0f,
         kArms | kTopLink, 0.5f, TopLink::ToTheImplement, 1.4f, 2.0f, false},
        {"no Zaczep3PGora, no top link", tractor, "plug", true, true, false, 0.0f, kArms, 0.5f, TopLink::Hidden, 1.4f,
         2.0f, false},
        {"a mower with its shaft socket", tractor, "kosiarka\nZaczep3PGora gora\nZaczep3Pshaft wom", true, true,
         false, 0.0f, kArms | kTopLink | kShaft, 0.5f, TopLink::ToTheImplement, 1.0f, 1.6f, true},
        {"a vehicle behind with a PTO socket takes the shaft at rest", tractor, "PTO wom", true, false, false, 0.0f,
         kArms | kTopLink | kShaft, 0.16f / 0.34f, TopLink::Folded, 1.0f, pto, true},
        {"one without a PTO socket does not", tractor, "", true, false, false, 0.0f, kArms | kTopLink, 0.16f / 0.34f,
         TopLink::Folded, 1.0f, 1.6f, false},
    };
    const vm::Float3 tool = kToolAt;
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.tractor, c.tool, c.hitched, c.joint);
        if (c.hinted) {
            Player.m_hThreePointCandidate = m_hTool;
            Player.m_bThreePointFound = 1;
        }
        m_hTractor->fCameraDistance = c.camera;
        Physics.UpdateThreePointLinkage(m_hTractor);
        Player.m_hThreePointCandidate = nullptr;
        Player.m_bThreePointFound = 0;
        const strTruck& t = T();
        for (int i = 0; i < PARTS; ++i)
            ASSERT_TRUE(PartOf(t, i)) << i;
        EXPECT_EQ(VisibleParts(t), c.visible);
        if (c.visible == 0)
            continue;

        // The arms: turned about the tractor's right axis by (r - 1) x 0.4,
        // (r - 1) x 0.2 with a shift of (r - 1) x 0.1, and the rod on the
        // lower link turned back by 0.32 x (1 - r).
        const float a1 = (c.r - 1.0f) * 0.4f;
        const float a2 = (c.r - 1.0f) * 0.2f;
        const float a3 = a1 + 0.32f * (1.0f - c.r);
        ExpectNear(PartOf(t, Z3P1)->vPosition, {0.0f, 0.5f, -1.3f}, 1e-5f, "z3p1 at");
        ExpectNear(PartOf(t, Z3P1)->Orientation.vForward, TurnedForward(a1), 1e-4f, "z3p1 turn");
        ExpectNear(PartOf(t, Z3P2)->vPosition, {0.0f, 1.15f, -1.45f + (c.r - 1.0f) * 0.1f}, 1e-5f, "z3p2 at");
        ExpectNear(PartOf(t, Z3P2)->Orientation.vForward, TurnedForward(a2), 1e-4f, "z3p2 turn");
        const vm::Float3 rod{0.0f, 0.5f + 0.4f * std::sin(a1), -1.3f - 0.4f * std::cos(a1)};
        ExpectNear(PartOf(t, Z3P3)->vPosition, rod, 1e-4f, "z3p3 at");
        ExpectNear(PartOf(t, Z3P3)->Orientation.vForward, TurnedForward(a3), 1e-4f, "z3p3 turn");

        const vm::Float3 p{0.0f, 1.0f, -1.5f};
        if (c.top == TopLink::Folded) {
            const vm::Float3 f = TurnedForward(2.9f);
            ExpectNear(PartOf(t, PISTON2)->vPosition, p, 1e-5f, "piston2 at");
            ExpectNear(PartOf(t, PISTON2)->Orientation.vForward, f, 1e-4f, "piston2 turn");
            ExpectNear(PartOf(t, PISTON1)->vPosition, {0.0f, p.y + 0.6f * f.y, p.z + 0.6f * f.z}, 1e-4f, "piston1 at");
        } else if (c.top == TopLink::ToTheImplement) {
            const vm::Float3 q{tool.x, tool.y + 0.6f, tool.z};
            ExpectNear(PartOf(t, PISTON2)->vPosition, p, 1e-5f, "piston2 at");
            ExpectNear(PartOf(t, PISTON1)->vPosition, q, 1e-5f, "piston1 at");
            ExpectNear(PartOf(t, PISTON1)->Orientation.vForward, Direction(p, q), 1e-4f, "top link");
            ExpectNear(PartOf(t, PISTON2)->Orientation.vForward, Direction(p, q), 1e-4f, "top link");
        }
        EXPECT_FLOAT_EQ(PartOf(t, PISTON1)->vScale.z, c.pistonScale);
        EXPECT_FLOAT_EQ(PartOf(t, PISTON2)->vScale.z, c.pistonScale);
        EXPECT_NEAR(PartOf(t, SHAFT1)->vScale.z, c.halfScale, 1e-5f);
        EXPECT_NEAR(PartOf(t, SHAFT2)->vScale.z, c.halfScale, 1e-5f);
        if (c.shaft) {
            // From the tractor's "shaft" to the implement's "wom", turned over.
            const vm::Float3 s{0.0f, 0.6f, -1.7f};
            const vm::Float3 v{tool.x, tool.y + 0.3f, tool.z + 0.2f};
            const vm::Float3 back = Direction(v, s);
            ExpectNear(PartOf(t, SHAFT2S)->vPosition, s, 1e-5f, "shaft2s at");
            ExpectNear(PartOf(t, SHAFT1S)->vPosition, v, 1e-5f, "shaft1s at");
            ExpectNear(PartOf(t, SHAFT2)->vPosition, s, 1e-5f, "shaft2 at");
            ExpectNear(PartOf(t, SHAFT1)->vPosition, v, 1e-5f, "shaft1 at");
            ExpectNear(PartOf(t, SHAFT1)->Orientation.vForward, back, 1e-4f, "shaft turned over");
            EXPECT_NEAR(PartOf(t, SHAFT1)->Orientation.vUp.y, -std::sqrt(1.0f - back.y * back.y), 1e-4f);
        }
    }
}

// The sample tractor carries the nine parts; its linkage sockets exist, the
// third arm's on the first; the plough names its top-link socket.
TEST_F(ThreePointLinkage, TheSampleTractorCarriesItsLinkage)
{
    Physics.ReadVehicleScripts();
    const strVehicleDsc* plough = FindVehicleDsc("prefabs\\pojazdy\\plough01\\plough_nocenter.x");
    ASSERT_TRUE(plough);
    EXPECT_STREQ(plough->Zaczep3PGora, "zaczep3p_gora");
    const strVehicleDsc* dsc = FindVehicleDsc("prefabs\\pojazdy\\tractor01\\tractor_nocenter.x");
    ASSERT_TRUE(dsc);
    EXPECT_FLOAT_EQ(dsc->Wysokosc_Podniesienia3P, 0.34f);
    EXPECT_NE(dsc->Przesuniecie3P2, 0.0f);

    HOBJECT tractor = Add("prefabs\\pojazdy\\tractor01\\tractor_nocenter.x", {0.0f, 0.0f, 0.0f});
    FinalizeObject(tractor);
    ASSERT_TRUE(tractor->hTruck);
    const strTruck& t = *tractor->hTruck;
    for (int i = 0; i < PARTS; ++i)
        ASSERT_TRUE(PartOf(t, i)) << i;
    vm::Float3 at{0.0f, 0.0f, 0.0f};
    for (const char* socket : {"z3p1", "z3p2", "piston", "shaft", "zaczep3p"})
        EXPECT_TRUE(ReadSocketOrOrigin(tractor, socket, &at, nullptr)) << socket;
    EXPECT_TRUE(ReadSocketOrOrigin(PartOf(t, Z3P1), "z3p3", &at, nullptr));
    // Built at rest: the first arm at its socket, the rod on it, the top link
    // folded, the shaft hidden.
    ReadSocketOrOrigin(tractor, "z3p1", &at, nullptr);
    ExpectNear(PartOf(t, Z3P1)->vPosition, at, 1e-5f, "z3p1");
    ReadSocketOrOrigin(PartOf(t, Z3P1), "z3p3", &at, nullptr);
    ExpectNear(PartOf(t, Z3P3)->vPosition, at, 1e-5f, "z3p3");
    EXPECT_EQ(VisibleParts(t), kArms | kTopLink);
    Engine.DeleteObject(tractor);
}

// The sample plough raised on the sample tractor's linkage: every wheel of
// the tractor carries less than the suspension's limit (6,000), read back
// from Bullet as the mean push of each half second over the raise and a
// second after it, and once raised the four together carry the tractor and
// the plough, nothing resting on the ground. The push a step applies is the
// spring and damper's force cut at the limit; that force chatters from step
// to step (the sample tuning's damping over 0.01 s steps), so single steps
// say nothing. The bodies are boxes of the sample meshes' sizes; the
// tractor, driven, never sleeps.
TEST_F(ThreePointLinkage, TheSampleTractorCarriesTheRaisedSamplePloughWithinItsSuspensionLimit)
{
    CarryRaisedSampleImplement("prefabs\\pojazdy\\plough01\\plough_nocenter.x",
                               {{-0.45f, 0.0f, -1.8f}, {0.95f, 1.25f, 0.11f}});
}

// The same for the sample cultivator, its wings unfolded (the body is the
// frame's box; the wings and the stand are parts without bodies).
TEST_F(ThreePointLinkage, TheSampleTractorCarriesTheRaisedSampleCultivatorWithinItsSuspensionLimit)
{
    CarryRaisedSampleImplement("prefabs\\pojazdy\\cultivator01\\cultivator_nocenter.x",
                               {{-0.75f, 0.0f, -0.7f}, {0.75f, 1.25f, 0.11f}});
}

// A failed socket read gives the object's own pose.
TEST_F(ThreePointLinkage, AMissingSocketReadsAsTheObjectsOwnPose)
{
    HOBJECT object = Add(kToolBody, {1.0f, 2.0f, 3.0f});
    SetOrientationEuler(&object->Orientation, 0.5f, 0.0f, 0.0f);
    vm::Float3 at{9.0f, 9.0f, 9.0f};
    strOrientation o;
    SetOrientationEuler(&o, 1.0f, 1.0f, 1.0f);
    EXPECT_FALSE(ReadSocketOrOrigin(object, "nothing", &at, &o));
    ExpectNear(at, {1.0f, 2.0f, 3.0f}, 0.0f, "position");
    ExpectNear(o.vForward, object->Orientation.vForward, 0.0f, "orientation");
    EXPECT_FALSE(ReadSocketOrOrigin(object, "", &at, nullptr));
    EXPECT_FALSE(ReadSocketOrOrigin(nullptr, "gora", &at, &o));
    ExpectNear(at, {0.0f, 0.0f, 0.0f}, 0.0f, "null object");
    ExpectNear(o.vForward, {0.0f, 0.0f, 1.0f}, 0.0f, "identity");
    EXPECT_TRUE(ReadSocketOrOrigin(object, "gora", &at, nullptr));
    EXPECT_FALSE(ReadLocalSocketOrOrigin(object, "nothing", &at));
    ExpectNear(at, {0.0f, 0.0f, 0.0f}, 0.0f, "local origin");
    EXPECT_TRUE(ReadLocalSocketOrOrigin(object, "gora", &at));
    ExpectNear(at, {0.0f, 0.6f, 0.0f}, 0.0f, "local socket");
}

} // namespace
