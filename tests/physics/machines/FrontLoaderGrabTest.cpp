// The front-loader grab on a fixture tractor built from box meshes, GL-free:
// which bale is taken, the three joints and their limits, when the held
// bale is let go, the constraint count back after each release, and a bale
// or tractor deleted while the grab holds the bale.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/base/Orientation.h"
#include "physics/vehicles/MovingVehicles.h"
#include "physics/vehicles/Truck.h"

#include <cmath>
#include <string>

namespace {

using namespace physicstest;

// Socket lines give x, then z (along), then y (up).
constexpr char kTractorSockets[] = "socket w0 -1 1.5 0.5\r\nsocket w1 1 1.5 0.5\r\nsocket w2 -1 -1.5 0.5\r\n"
                                   "socket w3 1 -1.5 0.5\r\nsocket arm 0 2 1\r\n";
constexpr char kTractor[] =
    "Vehicle Ladowacz\nprefab models\\fg_tractor.x\ntraktor\nMass 3000\n"
    "frontloader\nattachment models\\fg_arm.x arm\nfrontloader_ext\nattachment models\\fg_tool.x arm\n"
    "rear_wheel models\\fg_wheel.x w0 1\nrear_wheel models\\fg_wheel.x w1 1\n"
    "rear_wheel models\\fg_wheel.x w2 1\nrear_wheel models\\fg_wheel.x w3 1\n";

const vm::Float3 kAt{0.0f, 20.0f, 0.0f};   // in the air: nothing under it
// The tool is put at (0, 20, 3): the grab point G = tool + 0.7 forward
// (+z) + 0.3 up.
const vm::Float3 kTool{0.0f, 20.0f, 3.0f};
const vm::Float3 kG{0.0f, 20.3f, 3.7f};

class FrontLoaderGrab : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        meshes().SetBox("models\\fg_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        meshes().SetBox("models\\fg_bale.x", {{-0.6f, -0.6f, -0.6f}, {0.6f, 0.6f, 0.6f}});
        LoadSocketFiles("grab", {{"models\\fg_tractor.x", kTractorSockets}});
        LoadFixtureVehicles("grab.txt", kTractor);
        m_Tractor = FixtureVehicle("Ladowacz", kAt);
        ASSERT_TRUE(m_Tractor);
        strTruck& t = *m_Tractor->hTruck;
        ASSERT_TRUE(t.hAttachments[0] && t.hAttachments[1]);
        t.FrontLoaderArm = t.hAttachments[0];
        t.FrontLoaderTool = t.hAttachments[1];
        t.FrontLoaderTool->vPosition = kTool;
        Player.m_hObject = m_Tractor;
        Player.m_fSpeed = 0.0f;
        Player.m_hCarriedObject = nullptr;
        m_Base = Physics.NumConstraints();
    }
    void TearDown() override
    {
        Player.m_hObject = nullptr;
        Player.m_fSpeed = 0.0f;
        Player.m_hCarriedObject = nullptr;
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    // A bale with a dynamic body of its own at the point.
    HOBJECT Bale(vm::Float3 at)
    {
        HOBJECT bale = Add("models\\fg_bale.x", at, OBJECT_DEFAULT_FLAGS);
        if (!bale)
            return nullptr;
        bale->bBale = 1;
        Physics.AddPhysicsObject(bale, nullptr);
        EXPECT_TRUE(bale->pBody);
        bale->vWorldMin = {at.x - 0.6f, at.y - 0.6f, at.z - 0.6f};
        bale->vWorldMax = {at.x + 0.6f, at.y + 0.6f, at.z + 0.6f};
        return bale;
    }
    strTruck& T() { return *m_Tractor->hTruck; }

    HOBJECT m_Tractor = nullptr;
    int m_Base = 0;
};

// Taken within 0.5 horizontally and 1 in height, creeping forwards at
// 0.5 m/s or more; three joints, limits at the grab points +-0.02/0.12.
TEST_F(FrontLoaderGrab, ABaleAtTheToolIsTakenCreepingForwards)
{
    struct strCase {
        const char* what;
        vm::Float3 offset;   // from the grab point G
        float speed;
        bool taken;
    };
    const strCase cases[] = {
        {"0.4 m aside, 0.6 m/s", {0.4f, 0.0f, 0.0f}, 0.6f, true},
        {"0.4 m aside, 0.5 m/s", {0.0f, 0.0f, 0.4f}, 0.5f, true},
        {"standing", {0.4f, 0.0f, 0.0f}, 0.0f, false},
        {"reversing", {0.4f, 0.0f, 0.0f}, -0.6f, false},
        {"0.6 m aside", {0.36f, 0.0f, 0.48f}, 0.6f, false},
        {"1.2 m below", {0.0f, -1.2f, 0.0f}, 0.6f, false},
        {"0.9 m above", {0.0f, 0.9f, 0.0f}, 0.6f, true},
        {"exactly 0.5 m aside", {0.5f, 0.0f, 0.0f}, 0.6f, true},
        {"1.05 m above", {0.0f, 1.05f, 0.0f}, 0.6f, false},
        {"0.95 m below", {0.0f, -0.95f, 0.0f}, 0.6f, true},
        {"0.49 m/s", {0.4f, 0.0f, 0.0f}, 0.49f, false},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT bale = Bale({kG.x + c.offset.x, kG.y + c.offset.y, kG.z + c.offset.z});
        ASSERT_TRUE(bale);
        Player.m_fSpeed = c.speed;
        Physics.UpdateFrontLoaderGrab(m_Tractor);
        EXPECT_EQ(T().GrabbedObject, c.taken ? bale : nullptr);
        EXPECT_EQ(Physics.NumConstraints(), m_Base + (c.taken ? 3 : 0));
        EXPECT_EQ(Physics.IsBaleHeld(bale), c.taken);
        if (c.taken) {
            // Left, right, centre: G - 0.5 x, G + 0.5 x, G + 0.5 y, in the
            // chassis frame (the tractor at kAt, unturned).
            const vm::Float3 points[3] = {{-0.5f, 0.3f, 3.7f}, {0.5f, 0.3f, 3.7f}, {0.0f, 0.8f, 3.7f}};
            for (int k = 0; k < 3; ++k) {
                strJointInfo info;
                ASSERT_TRUE(GetJointInfo(T().GrabJoints[k], &info));
                const vm::Float3 p = points[k];
                ExpectNear3(info.vLinearLower, {p.x - 0.02f, p.y - 0.12f, p.z - 0.02f}, "lower " + std::to_string(k));
                ExpectNear3(info.vLinearUpper, {p.x + 0.02f, p.y + 0.12f, p.z + 0.02f}, "upper " + std::to_string(k));
                EXPECT_EQ(info.iSolverIterations, 140);
                EXPECT_TRUE(info.bNoCollision);
                EXPECT_FALSE(info.bLinearFrameA);
                EXPECT_EQ(info.hUserB, bale);
                // Frame B: the grab point in the bale's own frame.
                ExpectNear3(info.vFrameB, {kAt.x + p.x - bale->vPosition.x, kAt.y + p.y - bale->vPosition.y,
                                           kAt.z + p.z - bale->vPosition.z}, "frame B");
            }
            Physics.ReleaseGrabbedObject(m_Tractor);
            EXPECT_EQ(Physics.NumConstraints(), m_Base);
            EXPECT_EQ(T().GrabbedObject, nullptr);
        }
        Engine.DeleteObject(bale);
    }
}

// Letting go: backing faster than 0.3 m/s with the arm down or the bale
// resting; the arm raised with the bale hanging free keeps it.
TEST_F(FrontLoaderGrab, BackingAwayLetsGoOfARestingBale)
{
    HOBJECT rest = Add("models\\fg_bale.x", {100.0f, 0.0f, 0.0f}, OBJECT_DEFAULT_FLAGS);
    ASSERT_TRUE(rest);
    struct strCase {
        const char* what;
        float arm;
        bool resting;     // a box under the bale's corner
        float speed;
        float hangsFree;
        bool kept;
    };
    const strCase cases[] = {
        {"arm down, backing 0.4", 0.0f, false, -0.4f, 0.0f, false},
        {"arm up, hanging, backing 0.4", -1.0f, false, -0.4f, 1.0f, true},
        {"arm up, resting, backing 0.4", -1.0f, true, -0.4f, 0.0f, false},
        {"arm up, resting, standing", -1.0f, true, 0.0f, 0.0f, true},
        {"arm up, resting, backing 0.3", -1.0f, true, -0.3f, 0.0f, true},
        {"arm low, front off the ground, standing", -0.5f, false, 0.0f, 0.0f, true},
        {"arm at -0.015, backing: down", -0.015f, false, -0.4f, 0.0f, false},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT bale = Bale(kG);
        ASSERT_TRUE(bale);
        Physics.GrabObject(m_Tractor, bale);
        ASSERT_EQ(T().GrabbedObject, bale);
        // A box whose top lies 0.05 under the bale's (max x, max z) corner.
        if (c.resting)
            PlaceRayTarget(*rest, {kG.x + 0.6f, kG.y - 0.6f - 0.05f - 0.5f, kG.z + 0.6f}, 0.5f);
        T().fLoaderArmAngle = c.arm;
        Player.m_fSpeed = c.speed;
        Physics.UpdateFrontLoaderGrab(m_Tractor);
        EXPECT_EQ(T().fLoaderLoweringAllowed, c.hangsFree);
        EXPECT_EQ(T().GrabbedObject, c.kept ? bale : nullptr);
        EXPECT_EQ(Physics.NumConstraints(), m_Base + (c.kept ? 3 : 0));
        Physics.RemoveObjectBody(rest);
        Physics.ReleaseGrabbedObject(m_Tractor);
        EXPECT_EQ(Physics.NumConstraints(), m_Base);
        Engine.DeleteObject(bale);
    }
}

// The arm decides with the ground under the tractor's front (a box under
// the tractor): above -0.01 the bale counts as resting; above -0.02 backing
// lets go even of a hanging bale; the front is tested for ground only with
// the arm above -0.8.
TEST_F(FrontLoaderGrab, TheArmAngleAndTheGroundUnderTheFront)
{
    HOBJECT ground = Add("models\\fg_bale.x", {100.0f, 0.0f, 0.0f}, OBJECT_DEFAULT_FLAGS);
    ASSERT_TRUE(ground);
    struct strCase {
        const char* what;
        float arm;
        bool groundUnder;
        float speed;
        float hangsFree;
        bool kept;
    };
    const strCase cases[] = {
        {"arm at -0.005: down", -0.005f, true, 0.0f, 0.0f, true},
        {"arm at -0.015: hangs free", -0.015f, true, 0.0f, 1.0f, true},
        {"arm at -0.015, backing: let go", -0.015f, true, -0.4f, 1.0f, false},
        {"arm at -0.025, backing: kept", -0.025f, true, -0.4f, 1.0f, true},
        {"arm at -0.79, front off the ground", -0.79f, false, 0.0f, 0.0f, true},
        {"arm at -0.81: the front is not tested", -0.81f, false, 0.0f, 1.0f, true},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT bale = Bale(kG);
        ASSERT_TRUE(bale);
        Physics.GrabObject(m_Tractor, bale);
        ASSERT_EQ(T().GrabbedObject, bale);
        // Its top 0.05 under the tractor's position.
        if (c.groundUnder)
            PlaceRayTarget(*ground, {kAt.x, kAt.y - 0.05f - 0.5f, kAt.z}, 0.5f);
        T().fLoaderArmAngle = c.arm;
        Player.m_fSpeed = c.speed;
        Physics.UpdateFrontLoaderGrab(m_Tractor);
        EXPECT_EQ(T().fLoaderLoweringAllowed, c.hangsFree);
        EXPECT_EQ(T().GrabbedObject, c.kept ? bale : nullptr);
        Physics.RemoveObjectBody(ground);
        Physics.ReleaseGrabbedObject(m_Tractor);
        Engine.DeleteObject(bale);
    }
}

// Candidates: the nearest bale, the later on a tie; a carried or held bale
// is none. GrabObject refuses a bodiless bale and a second bale.
TEST_F(FrontLoaderGrab, CandidatesAndRefusals)
{
    HOBJECT a = Bale({kG.x - 0.3f, kG.y, kG.z});
    HOBJECT b = Bale({kG.x + 0.3f, kG.y, kG.z});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Physics.FindNearestBale(kG), b);
    Player.m_hCarriedObject = b;
    EXPECT_EQ(Physics.FindNearestBale(kG), a);
    Player.m_hCarriedObject = nullptr;

    Physics.GrabObject(m_Tractor, b);
    EXPECT_EQ(Physics.FindNearestBale(kG), a) << "held";
    Physics.GrabObject(m_Tractor, a);
    EXPECT_EQ(T().GrabbedObject, b);
    EXPECT_EQ(Physics.NumConstraints(), m_Base + 3);
    Physics.ReleaseGrabbedObject(m_Tractor);

    Physics.RemoveObjectBody(a);
    Physics.GrabObject(m_Tractor, a);
    EXPECT_EQ(T().GrabbedObject, nullptr);
    EXPECT_EQ(Physics.NumConstraints(), m_Base);
    // Missing vehicle or tool: the last grab point.
    const vm::Float3 last = Physics.GrabPoint(m_Tractor, 0.5f);
    ExpectNear3(last, {kG.x + 0.5f, kG.y, kG.z}, "grab point");
    ExpectNear3(Physics.GrabPoint(nullptr, 0.0f), last, "no vehicle");
}

// A bale losing its body while held (picked up, deleted) is let go first,
// and a grab asked for on it is dropped; a tractor deleted while holding
// frees its joints. Run under the sanitizers these read no freed memory.
TEST_F(FrontLoaderGrab, RemovingTheBodyReleasesTheGrab)
{
    HOBJECT bale = Bale(kG);
    ASSERT_TRUE(bale);
    Physics.GrabObject(m_Tractor, bale);
    ASSERT_EQ(Physics.NumConstraints(), m_Base + 3);
    Engine.DeleteObject(bale);
    EXPECT_EQ(T().GrabbedObject, nullptr);
    EXPECT_EQ(Physics.NumConstraints(), m_Base);
    Run(0.05f);

    HOBJECT second = Bale(kG);
    ASSERT_TRUE(second);
    T().hPendingGrab = second;
    Physics.RemoveObjectBody(second);
    EXPECT_EQ(T().hPendingGrab, nullptr);

    HOBJECT third = Bale(kG);
    ASSERT_TRUE(third);
    Physics.GrabObject(m_Tractor, third);
    ASSERT_EQ(Physics.NumConstraints(), m_Base + 3);
    Engine.DeleteObject(m_Tractor);
    m_Tractor = nullptr;
    Player.m_hObject = nullptr;
    EXPECT_LE(Physics.NumConstraints(), m_Base);
    EXPECT_FALSE(Physics.IsBaleHeld(third));
    Run(0.05f);
    EXPECT_TRUE(third->pBody);
}

// Lifted: the tool rises 0.5 over the chassis in a second (the tractor in
// free fall, the limits moved every frame); the bale's centre grab point
// stays within 15 cm of the tool's centre grab point.
TEST_F(FrontLoaderGrab, ALiftedBaleStaysAtItsGrabPoint)
{
    HOBJECT bale = Bale(kG);
    ASSERT_TRUE(bale);
    Physics.GrabObject(m_Tractor, bale);
    ASSERT_EQ(T().GrabbedObject, bale);
    Player.m_hObject = nullptr;   // held by the frames below only
    T().fLoaderArmAngle = -1.0f;
    const vm::Float3 toolOffset{kTool.x - kAt.x, kTool.y - kAt.y, kTool.z - kAt.z};
    strJointInfo centre;
    ASSERT_TRUE(GetJointInfo(T().GrabJoints[2], &centre));
    const float startY = bale->vPosition.y - m_Tractor->vPosition.y;
    for (int i = 1; i <= 100; ++i) {
        const vm::Float3 at = m_Tractor->vPosition;
        T().FrontLoaderTool->vPosition = {at.x + toolOffset.x, at.y + toolOffset.y + 0.005f * i,
                                          at.z + toolOffset.z};
        Physics.HoldGrabbedObject(m_Tractor);
        ASSERT_EQ(T().GrabbedObject, bale) << i;
        Run(0.01f);
    }
    const vm::Float3 at = m_Tractor->vPosition;
    T().FrontLoaderTool->vPosition = {at.x + toolOffset.x, at.y + toolOffset.y + 0.5f, at.z + toolOffset.z};
    vm::Float3 want = Physics.GrabPoint(m_Tractor, 0.0f);
    want.y += 0.5f;
    const strOrientation& o = bale->Orientation;
    const vm::Float3 f = centre.vFrameB;
    const vm::Float3 got{bale->vPosition.x + f.x * o.vRight.x + f.y * o.vUp.x + f.z * o.vForward.x,
                         bale->vPosition.y + f.x * o.vRight.y + f.y * o.vUp.y + f.z * o.vForward.y,
                         bale->vPosition.z + f.x * o.vRight.z + f.y * o.vUp.z + f.z * o.vForward.z};
    const float dx = got.x - want.x, dy = got.y - want.y, dz = got.z - want.z;
    EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), 0.15f);
    EXPECT_GT(bale->vPosition.y - m_Tractor->vPosition.y, startY + 0.3f) << "lifted with the tool";
    Physics.ReleaseGrabbedObject(m_Tractor);
    EXPECT_EQ(Physics.NumConstraints(), m_Base);
}

// A bale let go in the air while it hangs still falls: it may sleep only
// once it has rested on something, not at the release.
TEST_F(FrontLoaderGrab, ABaleLetGoInTheAirFalls)
{
    HOBJECT bale = Bale(kG);
    ASSERT_TRUE(bale);
    Physics.GrabObject(m_Tractor, bale);
    ASSERT_EQ(T().GrabbedObject, bale);
    Physics.ReleaseGrabbedObject(m_Tractor);
    Run(0.5f);
    // Half a second of free fall: 0.5 * 9.81 * 0.25 = 1.23 m.
    EXPECT_LT(bale->vPosition.y, kG.y - 1.0f);
}

// A tractor moved while its loader holds a bale takes the bale along: let
// go of where it stood, the bale lies 0.3 ahead of and 0.25 above the moved
// grab point, turned a quarter turn about the tractor's forward axis, and
// the next step grabs it again where it lies.
TEST_F(FrontLoaderGrab, AMovedTractorTakesItsHeldBaleAlong)
{
    HOBJECT bale = Bale(kG);
    ASSERT_TRUE(bale);
    Physics.GrabObject(m_Tractor, bale);
    ASSERT_EQ(T().GrabbedObject, bale);
    // Facing +x at (50, 30.1, -20).
    const vm::Float3 east{1.0f, 0.0f, 0.0f};
    strOrientation o;
    SetOrientationDirection(&east, &o);
    const vm::Float3 to{50.0f, 30.0f, -20.0f};
    TeleportTruck(&Physics, m_Tractor, &to, &o);

    EXPECT_EQ(T().GrabbedObject, nullptr);
    EXPECT_EQ(T().hPendingGrab, bale);
    EXPECT_EQ(Physics.NumConstraints(), m_Base);
    // The grab point: the moved tool + 0.7 along +x + 0.3 up.
    const vm::Float3 tool = T().FrontLoaderTool->vPosition;
    const vm::Float3 g{tool.x + 0.7f, tool.y + 0.3f, tool.z};
    EXPECT_LT(std::fabs(g.x - 50.0f) + std::fabs(g.z + 20.0f), 6.0f) << "the tool moved with the tractor";
    const vm::Float3 want{g.x + 0.3f, g.y + 0.25f, g.z};
    ExpectNear3(bale->vPosition, want, "the bale at the grab point");
    ExpectNear3(Body(bale).vPosition, want, "its body with it");
    ExpectNear3(Body(bale).vLinearVelocity, {0.0f, 0.0f, 0.0f}, "still");
    // On its side: forward the tractor's, up turned into the horizontal.
    ExpectNear3(bale->Orientation.vForward, east, "forward");
    EXPECT_NEAR(bale->Orientation.vUp.y, 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(bale->Orientation.vUp.z), 1.0f, 1e-5f);

    // The step grabs it again: three joints, the bale held where it lies.
    Run(0.01f);
    EXPECT_EQ(T().GrabbedObject, bale);
    EXPECT_EQ(T().hPendingGrab, nullptr);
    EXPECT_EQ(Physics.NumConstraints(), m_Base + 3);
    const vm::Float3 d{bale->vPosition.x - m_Tractor->vPosition.x, bale->vPosition.y - m_Tractor->vPosition.y,
                       bale->vPosition.z - m_Tractor->vPosition.z};
    EXPECT_LT(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 6.0f) << "the bale rides with the tractor";
    Physics.ReleaseGrabbedObject(m_Tractor);
    EXPECT_EQ(Physics.NumConstraints(), m_Base);
}

} // namespace
