// Moving vehicles on fixture vehicles built from box meshes (Bullet, no
// GL): towing along a fixture road past parked vehicles and without a road,
// teleporting a tractor with a drawbar trailer or a plough (the partner
// moved behind it and hitched again after its delay), a missing socket,
// and placing a vehicle.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/actions/BezierMovers.h"
#include "core/base/Orientation.h"
#include "core/engine/StandInCalls.h"
#include "multiplayer/Multi.h"
#include "physics/vehicles/MovingVehicles.h"
#include "physics/vehicles/Truck.h"
#include "render/meshes/MeshSockets.h"

#include <filesystem>

namespace {

using namespace physicstest;

// Socket lines give x, then z (along), then y (up).
const std::pair<const char*, const char*> kSocketFiles[] = {
    {"models\\m_tractor.x", "socket hak 0 -2.2 0.5\r\nsocket z3p 0 -2.3 0.4\r\nsocket lift 0 3 1\r\n"},
    {"models\\m_combine.x", "socket hak 0 -2.2 0.5\r\nsocket lift 0 3 1\r\n"},
    {"models\\m_lift.x", "socket heder 0 0.8 -0.2\r\n"},
    {"models\\m_header.x", "socket heder 0 -0.4 0.5\r\n"},
    {"models\\m_trailer.x", "socket hak 0 2.5 0.7\r\nsocket zs 0 2.1 0.6\r\nsocket z3p 0 1.5 0.3\r\n"},
    {"models\\m_grain.x", "socket hak 0 2.5 0.7\r\nsocket zs 0 2.1 0.6\r\n"},
    {"models\\m_plough.x", "socket z3p 0 1.5 0.3\r\n"},
    {"models\\m_bales.x", "socket hak 0 2.5 0.7\r\nsocket phys0 0 -1 1\r\nsocket phys1 0 1 1\r\n"},
    {"models\\m_drawbar.x", "socket tp 0 -1 0\r\nsocket tt 0 1.2 0.1\r\n"},
};

constexpr char kWheels[] = "front_wheel models\\m_wheel.x hak 1\nrear_wheel models\\m_wheel.x hak 1\n";

const std::pair<const char*, const char*> kVehicles[] = {
    {"Ciagnik", "prefab models\\m_tractor.x\ntraktor\nplayer_can_drive\nMass 3000\nhak hak\nzaczep3p z3p\n"},
    {"Przyczepa", "prefab models\\m_trailer.x\nprzyczepa\nMass 1000\nhak hak\n"},
    {"Wywrotka", "prefab models\\m_grain.x\nprzyczepa\ngrain\nMass 2000\nhak hak\n"
                 "zaczep models\\m_drawbar.x zs tp tt\n"},
    {"Plug", "prefab models\\m_plough.x\nprzyczepa\nplug\nMass 400\nzaczep3p z3p\n"},
    {"Kombajn", "prefab models\\m_combine.x\nkombajn\nplayer_can_drive\nMass 6000\nhak hak\n"
                "rotate_cmd0 0.5\nattachment models\\m_lift.x lift\n"},
    {"Belowka", "prefab models\\m_bales.x\nprzyczepa\nbale\nMass 1000\nhak hak\n"},
    {"Heder", "prefab models\\m_header.x\nheder\nMass 900\n"},
};

class MovingVehicles : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        Multi.m_bMultiOn = 0;
        ClearStandInCalls();
        FreeBezierNodes();
        meshes().SetBox("models\\m_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        meshes().SetBox("models\\m_tractor.x", {{-1.0f, -0.5f, -2.5f}, {1.0f, 0.5f, 2.5f}});
        meshes().SetBox("models\\m_grain.x", {{-1.0f, -0.5f, -3.0f}, {1.0f, 0.5f, 3.0f}});
        LoadSocketFiles("moving", {std::begin(kSocketFiles), std::end(kSocketFiles)});
        std::string script;
        for (const auto& [name, lines] : kVehicles)
            script += std::string("Vehicle ") + name + "\n" + lines + (std::strcmp(name, "Heder") ? kWheels : "");
        LoadFixtureVehicles("moving.txt", script);
    }
    void TearDown() override
    {
        FreeBezierNodes();
        ClearStandInCalls();
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    static HOBJECT Vehicle(const char* name, vm::Float3 at) { return FixtureVehicle(name, at); }

    // A straight traffic road "ruch001" from (0, 0, 0) to (length, 0, 0),
    // control points at thirds, ending in a node of its own; the player at
    // its start, so that the traffic's entry point is the road's start.
    static void Road(float length)
    {
        char text[1024];
        std::snprintf(text, sizeof(text),
                      "bezier_node ruch001\r\nnr 0\r\npos 0 0 0\r\nksztalt1 %g 0 0\r\nksztalt2 %g 0 0\r\n"
                      "next_in_path_nr 1\r\nvalues 10 0 0 0 0\r\n\r\n"
                      "bezier_node road_end\r\nnr 1\r\npos %g 0 0\r\nksztalt1 %g 0 0\r\nksztalt2 %g 0 0\r\n"
                      "next_in_path_nr 99\r\nvalues 10 0 0 0 0\r\n\r\n",
                      length / 3, 2 * length / 3, length, length, length);
        std::filesystem::create_directories(plat::NativePath("worlds"));
        testsupport::WriteWholeFile(plat::NativePath("worlds\\mv_road.bzr"), text);
        ASSERT_TRUE(LoadBezierNodes(plat::OpenFile("worlds\\mv_road.bzr", "rt")));
        ASSERT_NE(FindBezierNode("ruch001"), nullptr);
        Player.m_vPosition = vm::Float3{0.0f, 0.0f, 0.0f};
    }

    static strBodyInfo Chassis(HOBJECT vehicle)
    {
        strBodyInfo info;
        EXPECT_TRUE(GetBodyInfo(vehicle->hTruck->m_carChassis, &info));
        return info;
    }
};

void ExpectVector(const vm::Float3& got, vm::Float3 want, float eps, const char* what)
{
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

TEST_F(MovingVehicles, TowingFindsAFreeStretchOfRoad)
{
    // Five vehicles parked every 30 along the road, the towed one 9.4 from
    // its start: every candidate from 0 to 150 has one within 20 (the first
    // only the towed vehicle itself), 180 is free.
    AddGround(250.0f);
    Road(400.0f);
    HOBJECT towed = Vehicle("Ciagnik", {5.0f, 0.0f, 8.0f});
    for (float x : {30.0f, 60.0f, 90.0f, 120.0f, 150.0f})
        Vehicle("Przyczepa", {x, 0.0f, 0.0f});
    Physics.TowToRoad(towed);
    ExpectVector(towed->vPosition, {180.0f, 0.1f, 0.0f}, 1e-3f, "towed");
    ExpectVector(towed->Orientation.vForward, {1.0f, 0.0f, 0.0f}, 1e-4f, "along the road");
    ExpectVector(Chassis(towed).vPosition, {180.0f, 0.1f, 0.0f}, 1e-3f, "chassis");
}

TEST_F(MovingVehicles, TowingGivesUpAfterAHundredTries)
{
    // Vehicles at 0, 20.65 and 41.3 keep every point of a 41.3 road within
    // 20 of one: 100 steps of 30, wrapping past the end, end at
    // 3000 - 72 x 41.3 = 26.4. No ground: the point stays on the road.
    Road(41.3f);
    HOBJECT towed = Vehicle("Ciagnik", {0.0f, 0.0f, 3.0f});
    Vehicle("Przyczepa", {20.65f, 0.0f, 0.0f});
    Vehicle("Przyczepa", {41.3f, 0.0f, 0.0f});
    Physics.TowToRoad(towed);
    ExpectVector(towed->vPosition, {26.4f, 0.1f, 0.0f}, 1e-2f, "last point");
}

TEST_F(MovingVehicles, TowingKeepsTwentyClearOfParkedVehicles)
{
    // The towed vehicle far off; one parked beside the road's start: closer
    // than 20 the point moves 30 on (the parked one then 36 away), at 20.1
    // it stays. No ground: the point stays on the road.
    for (const auto& [side, x] : {std::pair{19.9f, 30.0f}, std::pair{20.1f, 0.0f}}) {
        SCOPED_TRACE(side);
        Road(400.0f);
        HOBJECT towed = Vehicle("Ciagnik", {200.0f, 0.0f, 100.0f});
        ASSERT_TRUE(Vehicle("Przyczepa", {0.0f, 0.0f, side}));
        Physics.TowToRoad(towed);
        ExpectVector(towed->vPosition, {x, 0.1f, 0.0f}, 1e-3f, "towed");
        Engine.DeleteAllObjects();
        FreeBezierNodes();
    }
}

TEST_F(MovingVehicles, TowingWithoutRoadsGoesToTheOrigin)
{
    AddGround(250.0f);
    HOBJECT towed = Vehicle("Ciagnik", {30.0f, 0.0f, 30.0f});
    strOrientation turned;
    const vm::Float3 west{-1.0f, 0.0f, 0.0f};
    SetOrientationDirection(&west, &turned);
    Engine.SetObjectTransform(towed, &towed->vPosition, &turned, false, false);
    Physics.TowToRoad(towed);
    ExpectVector(towed->vPosition, {0.0f, 0.1f, 0.0f}, 1e-4f, "ground under the origin");
    ExpectVector(towed->Orientation.vForward, {0.0f, 0.0f, 1.0f}, 1e-5f, "identity");
}

TEST_F(MovingVehicles, TeleportMovesTheRearPartnerAndHitchesItAgain)
{
    struct strCase {
        const char* what;
        const char* towed;
        vm::Float3 forward;
        vm::Float3 partnerAt;   // worked from the sockets below
        btGeneric6DofConstraint* strTruck::*joint;
    };
    // Tractor to (100, 5, 50) + 0.1 up.
    // Drawbar trailer, facing -x: the tractor's "hak" (0, 0.5, -2.2) is at
    // (102.2, 5.6, 50), 0.1 back (102.3, 5.6, 50); the trailer has a drawbar
    // body, so its point is (half its length 3 + 1) ahead: (-4, 0, 0); so
    // (106.3, 5.6, 50) + 0.1 up.
    // Plough, facing +z: the tractor's "z3p" (0, 0.4, -2.3) is at
    // (100, 5.5, 47.7), 0.1 back 47.6; the plough's "z3p" (0, 0.3, 1.5):
    // (100, 5.2, 46.1) + 0.1 up.
    const strCase cases[] = {
        {"drawbar trailer", "Wywrotka", {-1, 0, 0}, {106.3f, 5.7f, 50.0f}, &strTruck::m_pDrawbarJoint},
        {"plough", "Plug", {0, 0, 1}, {100.0f, 5.3f, 46.1f}, &strTruck::m_p3PJoint},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT tractor = Vehicle("Ciagnik", {0.0f, 0.0f, 0.0f});
        HOBJECT towed = Vehicle(c.towed, {0.0f, 0.0f, -6.0f});
        ASSERT_TRUE(tractor && towed);
        strTruck& a = *tractor->hTruck;
        strTruck& b = *towed->hTruck;
        if (b.btZaczep)
            Physics.Zaczep(tractor, towed);
        else
            Physics.Zaczep3P(tractor, towed);
        ASSERT_TRUE(a.*c.joint);
        const bool drawbar = b.btZaczep != nullptr;
        strOrientation orientation;
        SetOrientationDirection(&c.forward, &orientation);
        const vm::Float3 to{100.0f, 5.0f, 50.0f};
        TeleportTruck(&Physics, tractor, &to, &orientation);

        ExpectVector(tractor->vPosition, {100.0f, 5.1f, 50.0f}, 1e-4f, "tractor");
        ExpectVector(Chassis(tractor).vPosition, {100.0f, 5.1f, 50.0f}, 1e-4f, "tractor chassis");
        ExpectVector(towed->vPosition, c.partnerAt, 1e-4f, "partner");
        ExpectVector(Chassis(towed).vPosition, c.partnerAt, 1e-4f, "partner chassis");
        ExpectVector(towed->Orientation.vForward, c.forward, 1e-5f, "partner turned");
        EXPECT_EQ(drawbar, b.btZaczep != nullptr);   // the partner keeps its drawbar
        // The hitch is broken and asked for again after 4 frames.
        EXPECT_EQ(a.*c.joint, nullptr);
        EXPECT_EQ(a.hRearPartner, nullptr);
        EXPECT_EQ(b.hRearPartner, nullptr);
        EXPECT_EQ(drawbar ? a.hPendingRearPartner : a.hPending3PPartner, towed);
        EXPECT_EQ(a.iHitchDelay, 4);
        Run(0.04f);
        EXPECT_EQ(a.*c.joint, nullptr);
        Run(0.01f);
        EXPECT_NE(a.*c.joint, nullptr);
        EXPECT_EQ(a.hRearPartner, towed);
        EXPECT_EQ(b.hRearPartner, tractor);
        DestroyTruck(&Physics, towed);
        DestroyTruck(&Physics, tractor);
        Engine.DeleteAllObjects();
    }
}

TEST_F(MovingVehicles, ABaleTrailerBehindGetsItsWallsAgainWhereItStands)
{
    // Tractor to (100, 5.1, 50), facing +z: "hak" (0, 0.5, -2.2) 0.1 back is
    // (100, 5.6, 47.7); the trailer's "hak" (0, 0.7, 2.5) puts it at
    // (100, 4.9, 45.2) + 0.1 up; its walls at "phys0" (0, 1, -1) and "phys1"
    // (0, 1, 1), 1 higher: (100, 7, 44.2) and (100, 7, 46.2).
    HOBJECT tractor = Vehicle("Ciagnik", {0.0f, 0.0f, 0.0f});
    HOBJECT trailer = Vehicle("Belowka", {0.0f, 0.0f, -6.0f});
    Physics.Zaczep(tractor, trailer);
    ASSERT_NE(trailer->hTruck->Walls[0].pBody, nullptr);
    const int bodies = Physics.NumCollisionObjects();
    const int joints = Physics.NumConstraints();
    strOrientation orientation;
    InitOrientation(&orientation);
    const vm::Float3 to{100.0f, 5.0f, 50.0f};
    TeleportTruck(&Physics, tractor, &to, &orientation);
    ExpectVector(trailer->vPosition, {100.0f, 5.0f, 45.2f}, 1e-4f, "trailer");
    strBodyInfo wall;
    ASSERT_TRUE(GetBodyInfo(trailer->hTruck->Walls[0].pBody, &wall));
    ExpectVector(wall.vPosition, {100.0f, 7.0f, 44.2f}, 1e-4f, "phys0 wall");
    ASSERT_TRUE(GetBodyInfo(trailer->hTruck->Walls[1].pBody, &wall));
    ExpectVector(wall.vPosition, {100.0f, 7.0f, 46.2f}, 1e-4f, "phys1 wall");
    EXPECT_EQ(Physics.NumCollisionObjects(), bodies);
    EXPECT_EQ(Physics.NumConstraints(), joints - 1);   // the hitch, asked for again
    EXPECT_EQ(tractor->hTruck->hPendingRearPartner, trailer);
}

TEST_F(MovingVehicles, TeleportCarriesTheHeaderAndHitchesItAtOnce)
{
    // Combine to (100, 5.1, 50), facing +z: its "lift" socket (0, 1, 3) is
    // at (100, 6.1, 53), 1 ahead (100, 6.1, 54); the header's "heder"
    // socket (0, 0.5, -0.4) gives the offset (0, -0.5, 0.4): (100, 5.6, 54.4)
    // + 0.1 up.
    HOBJECT combine = Vehicle("Kombajn", {0.0f, 0.0f, 0.0f});
    HOBJECT header = Vehicle("Heder", {0.0f, 0.0f, 4.0f});
    ASSERT_TRUE(combine && header);
    Physics.Zaczep(combine, header);
    ASSERT_NE(combine->hTruck->m_pHederJoint, nullptr);
    strOrientation orientation;
    InitOrientation(&orientation);
    const vm::Float3 to{100.0f, 5.0f, 50.0f};
    TeleportTruck(&Physics, combine, &to, &orientation);
    EXPECT_TRUE(Logged("Header"));
    ExpectVector(header->vPosition, {100.0f, 5.7f, 54.4f}, 1e-4f, "header");
    ExpectVector(Chassis(header).vPosition, {100.0f, 5.7f, 54.4f}, 1e-4f, "header chassis");
    EXPECT_NE(combine->hTruck->m_pHederJoint, nullptr);   // hitched again in the same call
    EXPECT_EQ(combine->hTruck->hFrontPartner, header);
    EXPECT_EQ(header->hTruck->hFrontPartner, combine);

    // A front partner without a vehicle record ends the move after the vehicle.
    HOBJECT plain = Add("models\\m_box.x", {0.0f, 0.0f, 8.0f});
    Physics.OdczepP(combine);
    combine->hTruck->hFrontPartner = plain;
    const vm::Float3 back{-50.0f, 0.0f, 0.0f};
    TeleportTruck(&Physics, combine, &back, &orientation);
    EXPECT_TRUE(Logged("Wychodze z teleportu - header nie ma htruck"));
    ExpectVector(combine->vPosition, {-50.0f, 0.1f, 0.0f}, 1e-4f, "combine");
    ExpectVector(plain->vPosition, {0.0f, 0.0f, 8.0f}, 0.0f, "left where it stood");
    EXPECT_EQ(combine->hTruck->hFrontPartner, nullptr);
}

TEST_F(MovingVehicles, MissingSocketsGiveFinitePoints)
{
    // The tractor's hook socket renamed to one its model lacks: logged, and
    // the tractor's own position stands for it: (100, 5.1, 50) 0.1 back is
    // (100, 5.1, 49.9); the trailer's "hak" (0, 0.7, 2.5) puts it at
    // (100, 4.4, 47.4) + 0.1 up.
    HOBJECT tractor = Vehicle("Ciagnik", {0.0f, 0.0f, 0.0f});
    HOBJECT trailer = Vehicle("Przyczepa", {0.0f, 0.0f, -6.0f});
    Physics.Zaczep(tractor, trailer);
    ASSERT_EQ(tractor->hTruck->hRearPartner, trailer);
    std::snprintf(tractor->hTruck->Hak.szSocket, sizeof(tractor->hTruck->Hak.szSocket), "brak");
    strOrientation orientation;
    InitOrientation(&orientation);
    const vm::Float3 to{100.0f, 5.0f, 50.0f};
    TeleportTruck(&Physics, tractor, &to, &orientation);
    EXPECT_TRUE(Logged("Failed to read socket brak from models\\m_tractor.x"));
    const strBodyInfo body = Chassis(trailer);
    for (float v : {body.vPosition.x, body.vPosition.y, body.vPosition.z, body.qRotation.x, body.qRotation.w})
        EXPECT_TRUE(std::isfinite(v));
    ExpectVector(body.vPosition, {100.0f, 4.5f, 47.4f}, 1e-4f, "trailer");
    EXPECT_EQ(tractor->hTruck->hPendingRearPartner, trailer);
}

TEST_F(MovingVehicles, ATrailerMovedWhileHitchedKeepsItsBalesAndStopsThere)
{
    HOBJECT tractor = Vehicle("Ciagnik", {0.0f, 0.0f, 0.0f});
    HOBJECT trailer = Vehicle("Przyczepa", {0.0f, 0.0f, -6.0f});
    Physics.Zaczep(tractor, trailer);
    // Made a bale trailer with a bale on its socket "b01".
    strVehicleDsc* dsc = FindVehicleDsc(trailer->szFileName);
    ASSERT_TRUE(dsc);
    dsc->bale = 1;
    strTruck& towed = *trailer->hTruck;
    HOBJECT bale = Engine.AddObjectFromFile(OBJECT_MESH, "models\\m_bale.x", 1, 0, nullptr, nullptr, nullptr);
    ASSERT_TRUE(bale);
    towed.BaleSocketCount = 1;
    std::snprintf(towed.BaleSocketNames[0], sizeof(towed.BaleSocketNames[0]), "b01");
    towed.BaleSocketUsed[0] = 1;
    towed.BaleSocketObjects[0] = bale;
    bale->bOnTrailer = 1;
    strOrientation orientation;
    InitOrientation(&orientation);
    const vm::Float3 to{30.0f, 2.0f, 30.0f};
    TeleportTruck(&Physics, trailer, &to, &orientation);
    EXPECT_EQ(towed.BaleSocketObjects[0], bale);
    EXPECT_EQ(bale->bOnTrailer, 1);
    EXPECT_FALSE(Logged(std::string("Detach bale sockets ") + trailer->szFileName));
    dsc->bale = 0;
    ExpectVector(trailer->vPosition, {30.0f, 2.1f, 30.0f}, 1e-4f, "trailer");
    ExpectVector(tractor->vPosition, {0.0f, 0.0f, 0.0f}, 0.0f, "the puller stays");
    EXPECT_EQ(tractor->hTruck->hRearPartner, nullptr);
    EXPECT_EQ(tractor->hTruck->m_pHakJoint, nullptr);
    EXPECT_EQ(trailer->hTruck->hRearPartner, nullptr);
    EXPECT_EQ(tractor->hTruck->hPendingRearPartner, nullptr);
}

TEST_F(MovingVehicles, NullArgumentsAndPlacingLeaveHitches)
{
    HOBJECT tractor = Vehicle("Ciagnik", {0.0f, 0.0f, 0.0f});
    HOBJECT trailer = Vehicle("Przyczepa", {0.0f, 0.0f, -6.0f});
    Physics.Zaczep(tractor, trailer);
    strOrientation orientation;
    InitOrientation(&orientation);
    const vm::Float3 to{20.0f, 1.0f, 0.0f};
    TeleportTruck(&Physics, tractor, nullptr, &orientation);
    TeleportTruck(&Physics, tractor, &to, nullptr);
    TeleportTruck(nullptr, tractor, &to, &orientation);
    Physics.PlaceTruck(nullptr, tractor, &orientation);
    Physics.PlaceTruck(&to, tractor, nullptr);
    ExpectVector(tractor->vPosition, {0.0f, 0.0f, 0.0f}, 0.0f, "untouched");
    // Placing moves the vehicle exactly there and keeps its hitch; the
    // partner is asked for a refresh.
    trailer->hTruck->bRefreshPending = 0;
    Physics.PlaceTruck(&to, tractor, &orientation);
    ExpectVector(tractor->vPosition, to, 1e-5f, "placed");
    ExpectVector(Chassis(tractor).vPosition, to, 1e-5f, "placed chassis");
    EXPECT_EQ(tractor->hTruck->hRearPartner, trailer);
    EXPECT_NE(tractor->hTruck->m_pHakJoint, nullptr);
    EXPECT_EQ(trailer->hTruck->bRefreshPending, 1);
}

} // namespace
