// Header trolleys on fixture vehicles built from box meshes: which trolley
// a combine finds for its header and which loaded trolley ahead of it, the
// header put on a trolley (frozen at the trolley's "header" socket, a
// quarter turn about its up axis) and taken back (hinged), the trolleys of
// a loaded game taking their headers, and deleting a trolley or its header.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/base/Orientation.h"
#include "core/engine/StandInCalls.h"
#include "core/objects/ObjectOps.h"
#include "multiplayer/Multi.h"
#include "physics/vehicles/Truck.h"
#include "render/meshes/MeshSockets.h"

#include <cmath>
#include <string>

namespace {

using namespace physicstest;

// Socket lines give x, then z (along), then y (up).
const std::pair<const char*, const char*> kSocketFiles[] = {
    {"models\\t_combine.x", "socket hak 0 -2.2 0.5\r\nsocket lift 0 3 1\r\n"},
    {"models\\t_combine4.x", "socket hak 0 -2.2 0.5\r\nsocket lift 0 3 1\r\n"},
    {"models\\t_lift.x", "socket heder 0 0.8 -0.2\r\n"},
    {"models\\t_header.x", "socket heder 0 -0.4 0.5\r\n"},
    {"models\\t_header2.x", "socket heder 0 -0.4 0.5\r\n"},
    {"models\\t_trolley.x", "socket hak 0 2.5 0.7\r\nsocket header 0 0.5 1.5\r\n"},
    {"models\\t_bare.x", "socket hak 0 2.5 0.7\r\n"},
};

constexpr char kWheels[] = "front_wheel models\\t_wheel.x hak 1\nrear_wheel models\\t_wheel.x hak 1\n";

const std::pair<const char*, const char*> kVehicles[] = {
    {"Kombajn", "prefab models\\t_combine.x\nkombajn\nkombajn_id 1\nplayer_can_drive\nMass 6000\nhak hak\n"
                "rotate_cmd0 0.5\nattachment models\\t_lift.x lift\n"},
    {"Kombajn4", "prefab models\\t_combine4.x\nkombajn\nkombajn_id 4\nplayer_can_drive\nMass 6000\nhak hak\n"
                 "rotate_cmd0 0.5\nattachment models\\t_lift.x lift\n"},
    {"Heder", "prefab models\\t_header.x\nheder\nkombajn_id 1\nMass 900\n"},
    {"Heder2", "prefab models\\t_header2.x\nheder\nkombajn_id 2\nMass 900\n"},
    {"Wozek", "prefab models\\t_trolley.x\nprzyczepa\nheader_trolley\nMass 1000\nhak hak\n"},
    {"Goly", "prefab models\\t_bare.x\nprzyczepa\nheader_trolley\nMass 1000\nhak hak\n"},
};

class HeaderTrolleys : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        Multi.m_bMultiOn = 0;
        ClearStandInCalls();
        meshes().SetBox("models\\t_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        LoadSocketFiles("trolley", {std::begin(kSocketFiles), std::end(kSocketFiles)});
        std::string script;
        for (const auto& [name, lines] : kVehicles)
            script += std::string("Vehicle ") + name + "\n" + lines + (name[0] == 'H' ? "" : kWheels);
        LoadFixtureVehicles("trolley.txt", script);
    }
    void TearDown() override
    {
        Physics.m_bNoteMachineBehaviours = 0;
        SaveMgr.m_bWorldFromSave = 0;
        SaveMgr.m_FramesSinceLoad = 0;
        ClearStandInCalls();
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    // The named fixture vehicle at the place, named after its fixture.
    static HOBJECT Vehicle(const char* name, vm::Float3 at)
    {
        HOBJECT object = FixtureVehicle(name, at);
        if (object)
            std::snprintf(object->szName, sizeof(object->szName), "%s", name);
        return object;
    }

    static void List()
    {
        Physics.m_fTruckListTimer = 0.0f;
        Physics.RebuildTruckList();
    }

    // Turned about the vertical axis so that the forward axis keeps `cosine`
    // of the world's +z.
    static void Face(HOBJECT object, float cosine)
    {
        strOrientation o;
        InitOrientation(&o);
        const vm::Float3 forward{std::sqrt(1.0f - cosine * cosine), 0.0f, cosine};
        SetOrientationDirection(&forward, &o);
        SetObjectOrientation(object, &o);
    }

    static int ActiveMeshes()
    {
        int n = 0;
        for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i)
            n += Engine.m_hObjects[i].bActive ? 1 : 0;
        return n;
    }

    static bool Called(const std::string& call)
    {
        for (int i = 0; i < StandInCallCount(); ++i)
            if (std::string(StandInCallName(i)) + " " + StandInCallText(i) == call)
                return true;
        return false;
    }
};

strBodyInfo Chassis(HOBJECT vehicle)
{
    strBodyInfo info;
    EXPECT_TRUE(GetBodyInfo(vehicle->hTruck->m_carChassis, &info));
    return info;
}

void ExpectAt(const vm::Float3& got, vm::Float3 want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// The empty trolley nearest to the combine's header, within 6.0 of it.
TEST_F(HeaderTrolleys, NearestEmptyTrolleyWithinSixOfTheHeader)
{
    struct strCase {
        const char* what;
        const char* combine;
        float distance;      // trolley from the header, along x
        bool hitched;        // the combine has its header
        bool loaded;         // the trolley already carries something
        bool found;
    } const cases[] = {
        {"6.0 from the header", "Kombajn", 6.0f, true, false, true},
        {"6.01 from the header", "Kombajn", 6.01f, true, false, false},
        {"a loaded trolley", "Kombajn", 2.0f, true, true, false},
        {"a combine without header", "Kombajn", 2.0f, false, false, false},
        {"\"kombajn_id\" 4", "Kombajn4", 2.0f, true, false, false},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT combine = Vehicle(c.combine, {0, 0, 0});
        HOBJECT header = Vehicle("Heder", {0, 0, 10});
        HOBJECT trolley = Vehicle("Wozek", {c.distance, 0, 10});
        HOBJECT other = Vehicle("Heder2", {40, 0, 40});
        ASSERT_TRUE(combine && header && trolley && other);
        if (c.hitched)
            Physics.ZaczepHeder(combine, header);
        if (c.loaded)
            trolley->hTruck->hCarriedHeader = other;
        List();
        EXPECT_EQ(Physics.FindNearestHeaderTrolley(combine), c.found ? trolley : nullptr);
        Engine.DeleteAllObjects();
    }
    // Of two, the nearer; a combine 4 cannot put its header down.
    HOBJECT combine = Vehicle("Kombajn", {0, 0, 0});
    HOBJECT header = Vehicle("Heder", {0, 0, 10});
    HOBJECT far = Vehicle("Wozek", {-5, 0, 10});
    HOBJECT near = Vehicle("Wozek", {4, 0, 10});
    Physics.ZaczepHeder(combine, header);
    List();
    EXPECT_EQ(Physics.FindNearestHeaderTrolley(combine), near);
    HOBJECT combine4 = Vehicle("Kombajn4", {30, 0, 0});
    HOBJECT header4 = Vehicle("Heder", {30, 0, 10});
    Physics.ZaczepHeder(combine4, header4);
    Physics.PutHeaderOnTrolley(combine4, far);
    EXPECT_EQ(combine4->hTruck->hFrontPartner, header4);
    EXPECT_EQ(far->hTruck->hCarriedHeader, nullptr);
    // Of two at the same distance, the first of the list: a later one must
    // be strictly nearer.
    Engine.DeleteAllObjects();
    combine = Vehicle("Kombajn", {0, 0, 0});
    header = Vehicle("Heder", {0, 0, 10});
    HOBJECT first = Vehicle("Wozek", {-3, 0, 10});
    ASSERT_TRUE(Vehicle("Wozek", {3, 0, 10}));
    Physics.ZaczepHeder(combine, header);
    List();
    EXPECT_EQ(Physics.FindNearestHeaderTrolley(combine), first);
}

// The loaded trolley within 5.0 of the point 4 ahead of a combine without
// header, its header of the same "kombajn_id" facing the combine's way.
TEST_F(HeaderTrolleys, LoadedTrolleyAheadFacingTheCombinesWay)
{
    struct strCase {
        const char* what;
        const char* combine;
        float z;             // the trolley's distance along the combine's axis
        float cosine;        // of the header's heading to the combine's
        const char* header;
        bool hitched;        // the combine has a header of its own
        bool found;
        const char* log;
    } const cases[] = {
        {"5.0 from the point ahead", "Kombajn", 9.0f, 1.0f, "Heder", false, true, nullptr},
        {"5.01 from the point ahead", "Kombajn", 9.01f, 1.0f, "Heder", false, false, nullptr},
        {"behind the combine, 5.0 from the point", "Kombajn", -1.0f, 1.0f, "Heder", false, true, nullptr},
        {"facing at cosine 0.925", "Kombajn", 4.0f, 0.925f, "Heder", false, true, nullptr},
        {"facing at cosine 0.915", "Kombajn", 4.0f, 0.915f, "Heder", false, false, "Kat za duzy: 0.915000"},
        {"another combine's header", "Kombajn", 4.0f, 1.0f, "Heder2", false, false, nullptr},
        {"a combine with a header", "Kombajn", 4.0f, 1.0f, "Heder", true, false, nullptr},
        {"\"kombajn_id\" 4", "Kombajn4", 4.0f, 1.0f, "Heder", false, false, nullptr},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT combine = Vehicle(c.combine, {0, 0, 0});
        HOBJECT trolley = Vehicle("Wozek", {0, 0, c.z});
        HOBJECT carried = Vehicle(c.header, {0, 2, c.z});
        ASSERT_TRUE(combine && trolley && carried);
        Face(carried, c.cosine);
        trolley->hTruck->hCarriedHeader = carried;
        if (c.hitched)
            Physics.ZaczepHeder(combine, Vehicle("Heder", {20, 0, 0}));
        List();
        EXPECT_EQ(Physics.FindHeaderTrolleyAhead(combine), c.found ? trolley : nullptr);
        if (c.log) {
            EXPECT_TRUE(Logged(c.log));
        }
        Engine.DeleteAllObjects();
    }
    // A nearer trolley whose header faces too far aside gives way to the
    // next one.
    HOBJECT combine = Vehicle("Kombajn", {0, 0, 0});
    HOBJECT aside = Vehicle("Wozek", {0, 0, 4});
    HOBJECT straight = Vehicle("Wozek", {0, 0, 7});
    HOBJECT a = Vehicle("Heder", {0, 2, 4});
    HOBJECT b = Vehicle("Heder", {0, 2, 7});
    Face(a, 0.5f);
    aside->hTruck->hCarriedHeader = a;
    straight->hTruck->hCarriedHeader = b;
    List();
    EXPECT_EQ(Physics.FindHeaderTrolleyAhead(combine), straight);
    EXPECT_TRUE(Logged("Kat za duzy: 0.500000"));
    // Of two at the same distance from the point ahead, the first of the
    // list.
    Engine.DeleteAllObjects();
    combine = Vehicle("Kombajn", {0, 0, 0});
    HOBJECT first = Vehicle("Wozek", {-2, 0, 4});
    HOBJECT second = Vehicle("Wozek", {2, 0, 4});
    first->hTruck->hCarriedHeader = Vehicle("Heder", {-2, 2, 4});
    second->hTruck->hCarriedHeader = Vehicle("Heder", {2, 2, 4});
    List();
    EXPECT_EQ(Physics.FindHeaderTrolleyAhead(combine), first);
}

// Put on: unhitched, carried at the trolley's "header" socket (0, 1.5, 0.5)
// + 0.1, turned a quarter turn to the trolley's right, frozen. Carried
// along from frame 30. Taken back: hinged to the combine, with its mass.
TEST_F(HeaderTrolleys, PutOnTheTrolleyAndTakenBack)
{
    HOBJECT combine = Vehicle("Kombajn", {0, 0, 0});
    HOBJECT header = Vehicle("Heder", {0, 0, 5});
    HOBJECT trolley = Vehicle("Wozek", {3, 0, 5});
    ASSERT_TRUE(combine && header && trolley);
    strTruck& c = *combine->hTruck;
    strTruck& h = *header->hTruck;
    Physics.ZaczepHeder(combine, header);
    ASSERT_TRUE(c.m_pHederJoint);
    List();
    const int joints = Physics.NumConstraints();
    Physics.PutHeaderOnTrolley(combine, trolley);
    EXPECT_EQ(c.m_pHederJoint, nullptr);
    EXPECT_EQ(Physics.NumConstraints(), joints - 1);
    EXPECT_EQ(c.hFrontPartner, nullptr);
    EXPECT_EQ(h.hFrontPartner, nullptr);
    EXPECT_EQ(trolley->hTruck->hCarriedHeader, header);
    ExpectAt(header->vPosition, {3.0f, 1.6f, 5.5f}, "at the socket");
    ExpectAt(header->Orientation.vForward, {1.0f, 0.0f, 0.0f}, "facing the trolley's right");
    EXPECT_EQ(h.bFrozen, 1);
    EXPECT_EQ(Chassis(header).fMass, 0.0f);
    // A second put finds the trolley loaded; a loaded trolley is no longer
    // the nearest empty one.
    EXPECT_EQ(Physics.FindTrolleyCarrying(header), trolley);

    // Before frame 30 of a world the header is not carried.
    MainGame.m_StartupFrames = 29;
    vm::Float3 moved{8.0f, 0.0f, 5.0f};
    SetObjectPosition(&moved, trolley, false);
    Physics.CarryHeaderOnTrolley(trolley);
    ExpectAt(header->vPosition, {3.0f, 1.6f, 5.5f}, "frame 29");
    MainGame.m_StartupFrames = 30;
    Physics.CarryHeaderOnTrolley(trolley);
    ExpectAt(header->vPosition, {8.0f, 1.6f, 5.5f}, "frame 30");
    EXPECT_EQ(h.bFrozen, 1);

    // Taken back: hinged and given its mass.
    MainGame.m_StartupFrames = 100;
    Physics.TakeHeaderFromTrolley(trolley, combine);
    EXPECT_EQ(trolley->hTruck->hCarriedHeader, nullptr);
    EXPECT_TRUE(c.m_pHederJoint);
    EXPECT_EQ(c.hFrontPartner, header);
    EXPECT_EQ(h.hFrontPartner, combine);
    EXPECT_EQ(h.bFrozen, 0);
    EXPECT_FLOAT_EQ(Chassis(header).fMass, 900.0f);
    EXPECT_EQ(Physics.NumConstraints(), joints);
    Run(0.05f);
    EXPECT_EQ(c.hFrontPartner, header);
}

// A trolley without "header" socket carries its header 2 above itself, and
// says so; the step keeps carrying it, frozen.
TEST_F(HeaderTrolleys, WithoutItsSocketTwoAboveTheTrolley)
{
    AddGround();
    HOBJECT combine = Vehicle("Kombajn", {0, 1, 0});
    HOBJECT header = Vehicle("Heder", {0, 1, 5});
    HOBJECT trolley = Vehicle("Goly", {4, 1, 5});
    ASSERT_TRUE(combine && header && trolley);
    Physics.ZaczepHeder(combine, header);
    List();
    Physics.PutHeaderOnTrolley(combine, trolley);
    EXPECT_TRUE(Logged("failed to read socket \"header\" from Goly"));
    ExpectAt(header->vPosition, {4.0f, 3.1f, 5.0f}, "2 above, and the teleport's 0.1");
    Run(0.3f);
    EXPECT_EQ(trolley->hTruck->hCarriedHeader, header);
    ExpectAt(header->vPosition, {trolley->vPosition.x, trolley->vPosition.y + 2.1f, trolley->vPosition.z},
             "carried by the step");
    EXPECT_EQ(header->hTruck->bFrozen, 1);
}

// 44 frames after a load each empty trolley takes the first header within
// 5.0 that hangs on no combine and rides on no trolley.
TEST_F(HeaderTrolleys, TrolleysOfALoadedGameTakeTheirHeaders)
{
    // Two trolleys by one header: the first of the list takes it.
    HOBJECT first = Vehicle("Wozek", {0, 0, 0});
    HOBJECT second = Vehicle("Wozek", {0, 0, 6});
    HOBJECT header = Vehicle("Heder", {0, 0, 3});
    // A header hitched to its combine beside a third trolley.
    HOBJECT combine = Vehicle("Kombajn", {30, 0, 0});
    HOBJECT hitched = Vehicle("Heder", {30, 0, 5});
    HOBJECT third = Vehicle("Wozek", {30, 0, 8});
    // A header 5.01 from a fourth.
    HOBJECT fourth = Vehicle("Wozek", {-30, 0, 0});
    HOBJECT away = Vehicle("Heder", {-30, 0, 5.01f});
    ASSERT_TRUE(first && second && header && combine && hitched && third && fourth && away);
    Physics.ZaczepHeder(combine, hitched);
    Physics.m_dwTrucks = 0;
    Physics.m_bNoteMachineBehaviours = 1;
    ClearStandInCalls();
    SaveMgr.m_bWorldFromSave = 1;
    SaveMgr.m_FramesSinceLoad = 44;
    Run(0.01f);
    EXPECT_TRUE(Logged("PostLoadUpdate, m_dwTrucks == 0"));
    EXPECT_EQ(first->hTruck->hCarriedHeader, header);
    EXPECT_EQ(CountLogged("PostLoadUpdate: przyczepiam Heder do Wozek"), 1);
    EXPECT_TRUE(Called("EPhysics::UpdateAttachments Wozek"));
    EXPECT_EQ(second->hTruck->hCarriedHeader, nullptr);
    EXPECT_EQ(third->hTruck->hCarriedHeader, nullptr);
    EXPECT_EQ(fourth->hTruck->hCarriedHeader, nullptr);
    EXPECT_EQ(combine->hTruck->hFrontPartner, hitched);
    // Once only: the next frames leave the trolleys as they are.
    SaveMgr.m_FramesSinceLoad = 45;
    Run(0.01f);
    EXPECT_EQ(CountLogged("PostLoadUpdate: przyczepiam Heder do Wozek"), 1);
    // At 5.0 the header is taken (both put back where the steps let them
    // fall from).
    const vm::Float3 base{-30.0f, 0.0f, 0.0f};
    const vm::Float3 at{-30.0f, 0.0f, 5.0f};
    SetObjectPosition(&base, fourth, false);
    SetObjectPosition(&at, away, false);
    Physics.PostLoadUpdate();
    EXPECT_EQ(fourth->hTruck->hCarriedHeader, away);
}

// Deleting a trolley that carries a header leaves the header and nothing
// of the trolley; deleting a carried header leaves its trolley empty.
TEST_F(HeaderTrolleys, DeletingATrolleyOrItsHeader)
{
    Run(0.01f);   // the step's proxy bodies are made before the counts
    const int bodies = Physics.NumCollisionObjects();
    const int joints = Physics.NumConstraints();
    const int objects = ActiveMeshes();
    HOBJECT combine = Vehicle("Kombajn", {0, 0, 0});
    HOBJECT header = Vehicle("Heder", {0, 0, 5});
    const int withoutTrolley = Physics.NumCollisionObjects();
    const int objectsWithoutTrolley = ActiveMeshes();
    HOBJECT trolley = Vehicle("Wozek", {3, 0, 5});
    ASSERT_TRUE(combine && header && trolley);
    Physics.ZaczepHeder(combine, header);
    List();
    Physics.PutHeaderOnTrolley(combine, trolley);
    ASSERT_EQ(trolley->hTruck->hCarriedHeader, header);
    Engine.DeleteObject(trolley);
    EXPECT_EQ(Physics.NumCollisionObjects(), withoutTrolley);
    EXPECT_EQ(ActiveMeshes(), objectsWithoutTrolley);
    EXPECT_EQ(Physics.FindTrolleyCarrying(header), nullptr);
    Run(0.05f);
    Engine.DeleteObject(header);
    Engine.DeleteObject(combine);
    EXPECT_EQ(Physics.NumCollisionObjects(), bodies);
    EXPECT_EQ(Physics.NumConstraints(), joints);
    EXPECT_EQ(ActiveMeshes(), objects);

    // The header goes first: its trolley is empty again and may take
    // another.
    combine = Vehicle("Kombajn", {0, 0, 0});
    header = Vehicle("Heder", {0, 0, 5});
    trolley = Vehicle("Wozek", {3, 0, 5});
    Physics.ZaczepHeder(combine, header);
    List();
    Physics.PutHeaderOnTrolley(combine, trolley);
    ASSERT_EQ(trolley->hTruck->hCarriedHeader, header);
    Engine.DeleteObject(header);
    EXPECT_EQ(trolley->hTruck->hCarriedHeader, nullptr);
    Run(0.05f);
    HOBJECT next = Vehicle("Heder", {0, 0, 5});
    Physics.ZaczepHeder(combine, next);
    List();
    EXPECT_EQ(Physics.FindNearestHeaderTrolley(combine), trolley);
}

} // namespace
