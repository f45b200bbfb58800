// Building vehicles from fixture descriptions on box meshes, and tearing
// them down: what the chassis, the raycast vehicle and the wheels get, and
// that deleting the vehicle's object leaves no body, joint or part behind.
#include "tests/physics/PhysicsTestSupport.h"

#include "core/objects/FinalizeObject.h"
#include "multiplayer/Multi.h"
#include "physics/Truck.h"
#include "render/MeshSockets.h"

namespace {

using namespace physicstest;

constexpr char kBody[] = "models\\fixture_truck_nocenter.x";
constexpr char kBody2[] = "models\\fixture_trailer_nocenter.x";

// A 2 x 1 x 4 body standing on its origin with four wheel sockets, a hook,
// two wall sockets and an attachment socket.
constexpr char kSocketList[] = "socket wfl -0.8 1.5 0.4\r\nsocket wfr 0.8 1.5 0.4\r\n"
                            "socket wrl -0.8 -1.5 0.4\r\nsocket wrr 0.8 -1.5 0.4\r\n"
                            "socket hak 0 -2 0.5\r\nsocket phys0 -1 0 1\r\nsocket phys1 1 0 1\r\n"
                            "socket arm 0 1 1\r\nsocket kierowca 0.3 -0.5 1.6\r\n";

constexpr char kWheels[] = "front_wheel models\\fixture_wheel.x wfl 1\nfront_wheel models\\fixture_wheel.x wfr 1\n"
                           "rear_wheel models\\fixture_wheel.x wrl 1\nrear_wheel models\\fixture_wheel.x wrr 1\n";

class TruckBuild : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        meshes().SetBox(kBody, {{-1.0f, 0.0f, -2.0f}, {1.0f, 1.0f, 2.0f}});
        // A wheel 0.8 high, its bounds given upside down.
        meshes().SetBox("models\\fixture_wheel.x", {{0.15f, 0.4f, 0.4f}, {-0.15f, -0.4f, -0.4f}});
        plat::CreateFolder("scripts\\mesh_sockets");
        // The second body has the same sockets; the first attachment an "arm".
        for (const char* body : {kBody, kBody2, "models\\a1.x"}) {
            const std::string name = std::string("scripts\\mesh_sockets\\fixture_") + std::to_string(m_Files++) + ".txt";
            testsupport::WriteWholeFile(plat::NativePath(name.c_str()),
                                        std::string("mesh_filename ") + body + "\r\n" + kSocketList);
        }
        meshes().SetBox(kBody2, {{-1.0f, 0.0f, -2.0f}, {1.0f, 1.0f, 2.0f}});
        MeshSocketsMgr::LoadAll();
        Physics.m_dwVehicleDsc = 0;
    }
    void TearDown() override
    {
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    // Reads the description (the only one of the table, unless the body is
    // the second one) and builds a vehicle of it.
    static HOBJECT Build(const std::string& lines, const char* body = kBody)
    {
        plat::CreateFolder("scripts\\vehicles\\fixtures");
        testsupport::WriteWholeFile(plat::NativePath("scripts\\vehicles\\fixtures\\truck.txt"),
                                    std::string("Vehicle Fixture\nprefab ") + body + "\n" + lines);
        if (body == kBody)
            Physics.m_dwVehicleDsc = 0;
        Physics.ReadVehicleScript("scripts\\vehicles\\fixtures\\truck.txt", "truck.txt");
        strObjectParams params;
        std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", body);
        params.vPosition = vm::Float3{0.0f, 0.0f, 0.0f};
        HOBJECT object = Engine.AddObject(&params);
        Physics.CreateTruckForObject(object);
        return object;
    }

    int m_Files = 0;

    static int ActiveMeshes()
    {
        int n = 0;
        for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i)
            n += Engine.m_hObjects[i].bActive ? 1 : 0;
        return n;
    }
};

TEST_F(TruckBuild, ChassisWheelsAndTuningByDescription)
{
    struct strCase {
        const char* what;
        std::string lines;
        int wheels;            // of the raycast vehicle; -1 none
        int wheelObjects;
        float activeFriction;   // parked it is 10
        float stiffness, compression, relaxation, travel, slip;
        int32_t klasa;
    };
    const strCase cases[] = {
        {"no wheels", "player_can_drive\n", 0, 0, 0.32f, 0, 0, 0, 0, 0, 0},
        {"a tractor", std::string("player_can_drive\ntraktor\n") + kWheels, 4, 4, 0.12f, 500.0f, 80.5f, 60.3f, 4.0f,
         1.0e18f, 0},
        {"a header keeps its wheel objects only", std::string("heder\n") + kWheels, -1, 4, 0.32f, 0, 0, 0, 0, 0, 0},
        {"a car", std::string("car\nplayer_can_drive\n") + kWheels, 4, 4, 0.12f, 120.0f, 40.4f, 6.3f, 20.0f, 8.8f, 0},
        {"a soft car", std::string("car\nsoften_suspension1\n") + kWheels, 4, 4, 0.12f, 465.0f, 10.4f, 55.3f, 6.0f,
         1.0e18f, 0},
        {"FR and US", std::string("FR\nUS\nklasa 1\n") + kWheels, 4, 4, 0.12f, 60.0f, 40.4f, 6.3f, 4.0f, 1.0e18f, 3},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT object = Build(c.lines);
        ASSERT_TRUE(object && object->hTruck);
        const strTruck& t = *object->hTruck;
        EXPECT_EQ(t.pDsc, &Physics.m_VehicleDsc[0]);
        EXPECT_EQ(object->bVehicle, 1);
        ASSERT_TRUE(t.m_carChassis);
        EXPECT_EQ(TruckWheelCount(&t), c.wheels);
        int made = 0;
        for (HOBJECT wheel : t.hWheels)
            made += wheel ? 1 : 0;
        EXPECT_EQ(made, c.wheelObjects);
        // Parked after building.
        EXPECT_EQ(t.bParked, 1);
        strBodyInfo chassis;
        ASSERT_TRUE(GetBodyInfo(t.m_carChassis, &chassis));
        EXPECT_EQ(chassis.hUser, object);
        EXPECT_FLOAT_EQ(chassis.fFriction, 10.0f);
        Physics.SetTruckActive(object, &Physics, false);
        ASSERT_TRUE(GetBodyInfo(t.m_carChassis, &chassis));
        EXPECT_FLOAT_EQ(chassis.fFriction, c.activeFriction);
        EXPECT_EQ(t.bParked, 0);
        EXPECT_EQ(t.klasa, c.klasa);
        EXPECT_EQ(Physics.m_VehicleDsc[0].klasa, c.klasa);
        for (int i = 0; i < c.wheels; ++i) {
            strTruckWheelInfo w;
            ASSERT_TRUE(GetTruckWheelInfo(&t, i, &w));
            EXPECT_FLOAT_EQ(w.fStiffness, c.stiffness);
            EXPECT_FLOAT_EQ(w.fCompression, c.compression);
            EXPECT_FLOAT_EQ(w.fRelaxation, c.relaxation);
            EXPECT_FLOAT_EQ(w.fTravelCm, c.travel);
            EXPECT_FLOAT_EQ(w.fFrictionSlip, c.slip);
            // Inverted wheel bounds still give a positive radius.
            EXPECT_FLOAT_EQ(w.fRadius, 0.4f);
            EXPECT_FLOAT_EQ(w.fBrake, 40.0f);
            EXPECT_EQ(w.bFront, i < 2);
            EXPECT_FLOAT_EQ(w.vConnection.y, 0.4f);
            EXPECT_FLOAT_EQ(w.vConnection.z, i < 2 ? 1.5f : -1.5f);
        }
        EXPECT_FALSE(Logged("Can't read wheel socket wfl"));
        Engine.DeleteObject(object);
    }
}

TEST_F(TruckBuild, DeletingTheObjectLeavesNothingBehind)
{
    const int bodies = Physics.NumCollisionObjects();
    const int joints = Physics.NumConstraints();
    const int objects = ActiveMeshes();
    const std::string fixtures[] = {
        std::string("player_can_drive\ntraktor\nhak hak\nsteering_wheel models\\sw.x arm\n") + kWheels,
        std::string("przyczepa\nbale\n") + kWheels,
        "attachment_physics models\\a1.x arm\nattachment_physics models\\a2.x arm 1\nattachment models\\a3.x arm\n"
        "attachment_wheel models\\aw.x arm\nroller models\\r.x 1 arm\npiston models\\p.x 1 a 2 b\n",
    };
    for (const std::string& lines : fixtures) {
        SCOPED_TRACE(lines);
        HOBJECT object = Build(lines);
        ASSERT_TRUE(object && object->hTruck);
        EXPECT_GT(Physics.NumCollisionObjects(), bodies);
        EXPECT_EQ(Physics.m_dwTrucks, 1u);
        Engine.DeleteObject(object);
        EXPECT_EQ(Physics.NumCollisionObjects(), bodies);
        EXPECT_EQ(Physics.NumConstraints(), joints);
        EXPECT_EQ(ActiveMeshes(), objects);
        EXPECT_EQ(Physics.m_dwTrucks, 0u);
    }
}

TEST_F(TruckBuild, DeletingAVehicleFreesItsPartnersAndWorkObjects)
{
    HOBJECT tractor = Build(std::string("player_can_drive\n") + kWheels);
    HOBJECT trailer = Build(std::string("przyczepa\n") + kWheels, kBody2);
    ASSERT_TRUE(tractor && trailer && tractor->hTruck && trailer->hTruck);
    tractor->hTruck->hRearPartner = trailer;
    trailer->hTruck->hFrontPartner = tractor;
    const int objects = ActiveMeshes();
    HOBJECT worker = Add("models\\a1.x", {0.0f, 0.0f, 5.0f});
    HOBJECT lamp = Add("models\\a1.x", {0.0f, 0.0f, 6.0f});
    trailer->hTruck->OrchardWorkers[0] = worker;
    trailer->hTruck->LampProjector[3] = lamp;
    Engine.DeleteObject(trailer);
    EXPECT_EQ(tractor->hTruck->hRearPartner, nullptr);
    EXPECT_EQ(worker->bActive, 0);
    EXPECT_EQ(lamp->bActive, 0);
    EXPECT_EQ(ActiveMeshes(), objects - 5);   // the trailer and its four wheels
}

TEST_F(TruckBuild, KeepingAFrozenMachineAwakeParksIt)
{
    HOBJECT tractor = Build(std::string("player_can_drive\nMass 1500\n") + kWheels);
    ASSERT_TRUE(tractor && tractor->hTruck);
    strTruck& t = *tractor->hTruck;
    t.dwAwakeCounter = 0;
    Physics.FreezeTruck(tractor);
    ASSERT_EQ(t.bFrozen, 1);
    Physics.KeepMachineAwake(tractor);
    EXPECT_EQ(t.bFrozen, 0);
    EXPECT_EQ(t.bParked, 1);
    EXPECT_EQ(t.dwAwakeCounter, 30u);   // restored: 30, more than 15
    strBodyInfo info;
    ASSERT_TRUE(GetBodyInfo(t.m_carChassis, &info));
    EXPECT_FLOAT_EQ(info.fMass, 1500.0f);
    EXPECT_FLOAT_EQ(info.fFriction, 10.0f);
    t.dwAwakeCounter = 3;
    Physics.KeepMachineAwake(tractor);
    EXPECT_EQ(t.dwAwakeCounter, 15u);
}

TEST_F(TruckBuild, PartsOfAMachineAndTheirRanges)
{
    HOBJECT combine = Build("kombajn\ntraktor\nrotate_cmd0 0.5\nattachment models\\a1.x arm\n"
                            "rotate_cmd0 0.7\nattachment_trolley models\\a2.x arm\ntrolley_gate models\\g.x arm\n"
                            "trolley_piston4 models\\p4.x\nlift_hydraulics models\\lh.x\n"
                            "attachment_skinmesh models\\postacie\\kierowcy\\driver1\\driver1.x arm drive\n"
                            "furrows_attachment 2\nzaczep_front3p arm\n" +
                            std::string(kWheels));
    ASSERT_TRUE(combine && combine->hTruck);
    const strTruck& t = *combine->hTruck;
    EXPECT_EQ(combine->iLightRange, 600);
    EXPECT_EQ(t.hWheels[0]->iLightRange, 200);
    // The first attachment that turns with command 0 lifts the header.
    EXPECT_EQ(t.hLiftPart, t.hAttachments[0]);
    EXPECT_STREQ(t.szLiftSocket, "arm");
    ASSERT_TRUE(t.hLiftHydraulics);
    EXPECT_EQ(t.hLiftHydraulics->iLightRange, 200);
    EXPECT_EQ(t.hAttachments[0]->iLightRange, 120);
    EXPECT_EQ(t.hTrolleyAttachment, t.hAttachments[1]);
    EXPECT_TRUE(t.hTrolleyGate && t.hTrolleyPistons[3]);
    EXPECT_FALSE(t.hTrolleyHook);
    EXPECT_EQ(t.iTrolleyState, 1);
    EXPECT_EQ(t.hFurrowAttachment, t.hAttachments[1]);
    ASSERT_EQ(t.dwSkinAttachments, 1u);
    ASSERT_TRUE(t.hSkinAttachments[0]);
    EXPECT_EQ(t.hSkinAttachments[0]->ObjectType, OBJECT_SKINMESH);
    EXPECT_STREQ(t.szSkinAnimation[0], "drive");
    // The front hitch read on the vehicle (no front-linkage part).
    EXPECT_FLOAT_EQ(t.vFront3P.y, 1.0f);
    EXPECT_FLOAT_EQ(t.vFront3P.z, 1.0f);
    EXPECT_FLOAT_EQ(t.vFront3P.w, 1.0f);

    const int meshes = ActiveMeshes();
    const int32_t skinned = Engine.m_SkinMeshMark;
    Engine.DeleteObject(combine);
    EXPECT_EQ(ActiveMeshes(), meshes - 1 - 4 - 2 - 2 - 1);   // body, wheels, attachments, trolley parts, hydraulics
    EXPECT_LT(Engine.m_SkinMeshMark, skinned);

    // A drivable vehicle's range; a range of its own stays.
    HOBJECT tractor = Build(std::string("player_can_drive\nzaczep_front3p nowhere\ntraktor\n") + kWheels);
    ASSERT_TRUE(tractor);
    EXPECT_EQ(tractor->iLightRange, 1200);
    EXPECT_TRUE(Logged("Can't read ZaczepFront3P socket nowhere"));
    Engine.DeleteObject(tractor);
}

TEST_F(TruckBuild, TheDriverSitsAtHisSocket)
{
    Physics.m_dwVehicleDsc = 0;
    Build(kWheels);   // the description
    strObjectParams params;
    std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", kBody);
    params.vPosition = vm::Float3{10.0f, 0.0f, 5.0f};
    HOBJECT worker = Engine.AddObject(&params);
    ASSERT_TRUE(worker);
    worker->bAIVehicle = 1;
    Physics.CreateTruckForObject(worker);
    ASSERT_TRUE(worker->hTruck);
    EXPECT_EQ(worker->hTruck->bParked, 0);   // a hired worker's vehicle starts active
    HOBJECT driver = worker->hTruck->hDriver;
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->ObjectType, OBJECT_SKINMESH);
    EXPECT_NEAR(driver->vPosition.x, 10.3f, 1e-4f);
    EXPECT_NEAR(driver->vPosition.y, 1.6f, 1e-4f);
    EXPECT_NEAR(driver->vPosition.z, 4.5f, 1e-4f);
    const std::string name = "kierowca" + std::to_string(driver->iSlot);
    EXPECT_STREQ(driver->szName, name.c_str());
    EXPECT_TRUE(Logged(name + " stworzony"));
    // The number modulo 3 picks the figure; the old one goes.
    Physics.AddDriverFigure(5, worker);
    ASSERT_TRUE(worker->hTruck->hDriver);
    int figures = 0;
    for (int32_t i = FIRST_SKINMESH; i < Engine.m_SkinMeshMark; ++i)
        figures += Engine.m_hObjects[i].bActive ? 1 : 0;
    EXPECT_EQ(figures, 1);
    EXPECT_STREQ(worker->hTruck->hDriver->szFileName, "models\\postacie\\kierowcy\\driver3\\driver3.x");
    Physics.AddDriverFigure(-1, worker);
    EXPECT_STREQ(worker->hTruck->hDriver->szFileName, "models\\postacie\\kierowcy\\driver3\\driver3.x");
    const int32_t skinned = Engine.m_SkinMeshMark;
    Engine.DeleteObject(worker);
    EXPECT_LT(Engine.m_SkinMeshMark, skinned);
}

TEST_F(TruckBuild, AGuestLeavesTheGameMadeVehiclesToTheHost)
{
    Physics.m_dwVehicleDsc = 0;
    Build(kWheels);
    for (const bool host : {false, true}) {
        SCOPED_TRACE(host);
        HOBJECT object = Add(kBody, {0.0f, 0.0f, 0.0f});
        object->bGenerated = 1;
        Multi.m_bMultiOn = 1;
        Multi.m_bHost = host ? 1 : 0;
        Physics.CreateTruckForObject(object);
        Multi.m_bMultiOn = 0;
        Multi.m_bHost = 0;
        EXPECT_EQ(object->hTruck != nullptr, host);
        EXPECT_EQ(object->bDeleteMe, host ? 0 : 1);
        Engine.DeleteObject(object);
    }
}

TEST_F(TruckBuild, AttachmentBodiesWallsAndHooks)
{
    HOBJECT trailer = Build(std::string("przyczepa\nbale\nhak hak\nhak_gorny nowhere\n") + kWheels);
    ASSERT_TRUE(trailer && trailer->hTruck);
    const strTruck& t = *trailer->hTruck;
    EXPECT_TRUE(t.Walls[0].pBody && t.Walls[1].pBody && t.Walls[0].pJoint && t.Walls[1].pJoint);
    EXPECT_EQ(t.Hak.bOn, 1);
    EXPECT_FLOAT_EQ(t.Hak.vLocal.z, -2.0f);
    EXPECT_FLOAT_EQ(t.Hak.vLocal.y, 0.5f);
    EXPECT_TRUE(Logged(std::string("Can't read hak gorny socket nowhere for ") + trailer->szName));
    Engine.DeleteObject(trailer);

    // The second attachment hangs on the first, which has no body: no joint.
    HOBJECT vehicle = Build("attachment models\\a1.x arm\nattachment_physics models\\a2.x arm 1\n"
                            "attachment_physics models\\a3.x arm\n");
    ASSERT_TRUE(vehicle && vehicle->hTruck);
    const strTruck& v = *vehicle->hTruck;
    EXPECT_EQ(v.dwAttachments, 3u);
    EXPECT_TRUE(v.AttachmentBodies[1].pBody);
    EXPECT_FALSE(v.AttachmentBodies[1].pJoint);
    EXPECT_TRUE(Logged("Error! Attachment physics - no parent attachment physics for constraint!"));
    EXPECT_TRUE(Logged(std::string("object ") + vehicle->szName + " attachment #2"));
    EXPECT_TRUE(v.AttachmentBodies[2].pBody && v.AttachmentBodies[2].pJoint);
    EXPECT_STREQ(v.hAttachments[0]->szName, "Fixture_att0");
}

TEST_F(TruckBuild, WheelControlsFromTheDriversInputs)
{
    struct strCase {
        const char* what;
        std::string lines;
        bool driven;
        bool playersStanding;
        float throttle, steering, brake;
        float front[3];   // engine force, brake, steering of a front wheel
        float rear[3];
    };
    const strCase cases[] = {
        {"undriven", kWheels, false, false, 100, 0.5f, 5, {0, 10, 0}, {0, 10, 0}},
        {"an undriven trailer keeps its controls", std::string("przyczepa\n") + kWheels, false, false, 0, 0, 0,
         {0, 40, 0}, {0, 40, 0}},
        {"driven", kWheels, true, false, 100, 0.5f, 5, {55, 3, 0.5f}, {55, 3, 0}},
        {"soft suspension brakes a quarter", std::string("soften_suspension1\n") + kWheels, true, false, 0, 0, 10,
         {0, 1.5f, 0}, {0, 1.5f, 0}},
        {"the player's vehicle standing", kWheels, true, true, 0.1f, 0, 10, {0.055f, 0, 0}, {0.055f, 0, 0}},
        {"combine 4 holds", std::string("kombajn\nkombajn_id 4\n") + kWheels, true, false, 0, 0, 0, {0, 120, 0},
         {0, 120, 0}},
        {"reversed wheels", std::string("reverse_wheels\n") + kWheels, true, false, 0, 0.3f, 0, {0, 0, -0.3f},
         {0, 0, 0}},
        {"tight turn", std::string("tight_wheel_turn\nreverse_wheels\n") + kWheels, true, false, 0, 0.3f, 0,
         {0, 0, -0.3f}, {0, 0, -0.3f}},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT object = Build(c.lines);
        ASSERT_TRUE(object && object->hTruck);
        strTruck& t = *object->hTruck;
        if (c.driven)
            Physics.ReleaseTruckControls(object);
        Player.m_hObject = c.playersStanding ? object : nullptr;
        t.fThrottle = c.throttle;
        t.fSteering = c.steering;
        t.fBrake = c.brake;
        Physics.UpdateTruckDriving(object);
        for (int i : {0, 2}) {
            strTruckWheelInfo w;
            ASSERT_TRUE(GetTruckWheelInfo(&t, i, &w));
            const float* expected = i == 0 ? c.front : c.rear;
            EXPECT_NEAR(w.fEngineForce, expected[0], 1e-4f) << i;
            EXPECT_NEAR(w.fBrake, expected[1], 1e-4f) << i;
            EXPECT_NEAR(w.fSteering, expected[2], 1e-4f) << i;
        }
        if (c.driven) {
            // The inputs are used once; the smoothed steering follows at 4 a second.
            EXPECT_EQ(t.fThrottle, 0.0f);
            EXPECT_EQ(t.fSteering, 0.0f);
            EXPECT_EQ(t.fBrake, 0.0f);
            EXPECT_NEAR(t.fSmoothSteering, std::min(c.steering, 4.0f * Engine.m_FrameTime), 1e-6f);
        }
        Player.m_hObject = nullptr;
        Engine.DeleteObject(object);
    }
}

TEST_F(TruckBuild, FreezingAParkedChainAndRestoringIt)
{
    HOBJECT tractor = Build(std::string("player_can_drive\nMass 1500\n") + kWheels);
    HOBJECT trailer =
        Build(std::string("przyczepa\nbale\nMass 700\nattachment_physics models\\a1.x arm\n") + kWheels, kBody2);
    ASSERT_TRUE(tractor && trailer && tractor->hTruck && trailer->hTruck);
    strTruck& front = *tractor->hTruck;
    strTruck& back = *trailer->hTruck;
    front.hRearPartner = trailer;
    back.hFrontPartner = tractor;
    EXPECT_TRUE(Physics.CanFreezeTruck(tractor));
    Physics.FreezeTruck(tractor);
    EXPECT_EQ(front.bFrozen, 1);
    EXPECT_EQ(back.bFrozen, 1);
    EXPECT_FALSE(Physics.CanFreezeTruck(trailer));
    strBodyInfo info;
    for (btRigidBody* body : {front.m_carChassis, back.m_carChassis, back.Walls[0].pBody, back.AttachmentBodies[0].pBody}) {
        ASSERT_TRUE(GetBodyInfo(body, &info));
        EXPECT_EQ(info.fMass, 0.0f);
        EXPECT_TRUE(info.iCollisionFlags & 1);
    }
    // Restoring either restores both.
    Physics.RestoreTruckMass(trailer);
    EXPECT_EQ(front.bFrozen, 0);
    EXPECT_EQ(back.bFrozen, 0);
    EXPECT_EQ(back.dwAwakeCounter, 30u);
    ASSERT_TRUE(GetBodyInfo(front.m_carChassis, &info));
    EXPECT_FLOAT_EQ(info.fMass, 1500.0f);
    EXPECT_FALSE(info.iCollisionFlags & 1);
    ASSERT_TRUE(GetBodyInfo(back.AttachmentBodies[0].pBody, &info));
    EXPECT_FLOAT_EQ(info.fMass, 20.0f);
    ASSERT_TRUE(GetBodyInfo(back.Walls[1].pBody, &info));
    EXPECT_FLOAT_EQ(info.fMass, 80.0f);

    Physics.UnlockAllTractors();
    EXPECT_EQ(front.bOwned + back.bOwned, 2);

    // A sprayer in the middle of folding is never frozen.
    HOBJECT sprayer = Build(std::string("sprayer\n") + kWheels);
    ASSERT_TRUE(sprayer && sprayer->hTruck);
    for (const int32_t state : {0, 1, 2, 3}) {
        sprayer->hTruck->FoldState = state;
        EXPECT_EQ(Physics.CanFreezeTruck(sprayer), state == 0 || state == 2) << state;
    }
}

TEST_F(TruckBuild, TheListIsRebuiltOnItsTimer)
{
    HOBJECT a = Build(kWheels);
    ASSERT_TRUE(a && a->hTruck);
    EXPECT_EQ(Physics.m_dwTrucks, 1u);
    EXPECT_GE(Physics.m_fTruckListTimer, 0.5f);
    EXPECT_LE(Physics.m_fTruckListTimer, 1.0f);
    // A bare record joins at the next rebuild, not before.
    HOBJECT b = Add(kBody, {10.0f, 0.0f, 0.0f});
    b->hTruck = new strTruck();
    Physics.m_fDt = 0.01f;
    Physics.RebuildTruckList();
    EXPECT_EQ(Physics.m_dwTrucks, 1u);
    Physics.m_fDt = 1.0f;
    Physics.RebuildTruckList();
    EXPECT_EQ(Physics.m_dwTrucks, 2u);
    EXPECT_EQ(Physics.m_hTrucks[1], b);
}

// The sample tractor on a flat ground: taken, woken and driven.
TEST_F(TruckBuild, TheSampleTractorDrivesSteersAndStops)
{
    AddGround(200.0f);
    meshes().SetBox("prefabs\\pojazdy\\tractor01\\tractor_nocenter.x", {{-0.65f, 0.45f, -1.75f}, {0.65f, 2.5f, 1.85f}});
    meshes().SetBox("prefabs\\pojazdy\\tractor01\\wheel_front.x", {{-0.13f, -0.4f, -0.4f}, {0.13f, 0.4f, 0.4f}});
    meshes().SetBox("prefabs\\pojazdy\\tractor01\\wheel_rear.x", {{-0.2f, -0.65f, -0.65f}, {0.2f, 0.65f, 0.65f}});
    Physics.ReadVehicleScripts();

    auto drive = [&](float steering, vm::Float3* end, float* up) {
        HOBJECT tractor = Add("prefabs\\pojazdy\\tractor01\\tractor_nocenter.x", {0.0f, 0.05f, 0.0f});
        FinalizeObject(tractor);
        EXPECT_TRUE(tractor->hTruck);
        if (!tractor->hTruck)
            return static_cast<HOBJECT>(nullptr);
        Physics.ReleaseTruckControls(tractor);
        Physics.SetTruckActive(tractor, &Physics, false);
        Physics.WakeTruck(tractor);
        Engine.m_FrameTime = 0.01f;
        for (int frame = 0; frame < 500; ++frame) {
            tractor->hTruck->fThrottle = 2000.0f;
            tractor->hTruck->fSteering = steering;
            Physics.UpdateTruckDriving(tractor);
            Physics.Update();
        }
        *end = tractor->vPosition;
        strBodyInfo info;
        GetBodyInfo(tractor->hTruck->m_carChassis, &info);
        const vm::Float4 q = info.qRotation;
        *up = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);   // the y of its up axis
        return tractor;
    };

    vm::Float3 end{};
    float up = 0.0f;
    HOBJECT straight = drive(0.0f, &end, &up);
    ASSERT_TRUE(straight);
    EXPECT_GE(end.z, 10.0f);
    EXPECT_GT(up, 0.9f);
    // Braking stops it.
    for (int frame = 0; frame < 400; ++frame) {
        straight->hTruck->fBrake = 200.0f;
        Physics.UpdateTruckDriving(straight);
        Physics.Update();
    }
    const vm::Float3 stopped = straight->vPosition;
    for (int frame = 0; frame < 100; ++frame) {
        straight->hTruck->fBrake = 200.0f;
        Physics.UpdateTruckDriving(straight);
        Physics.Update();
    }
    EXPECT_NEAR(straight->vPosition.z, stopped.z, 0.05f);
    Engine.DeleteObject(straight);

    vm::Float3 left{};
    vm::Float3 right{};
    HOBJECT turned = drive(0.3f, &left, &up);
    ASSERT_TRUE(turned);
    Engine.DeleteObject(turned);
    ASSERT_TRUE(drive(-0.3f, &right, &up));
    EXPECT_GT(std::fabs(left.x), 1.0f);
    EXPECT_GT(std::fabs(right.x), 1.0f);
    EXPECT_LT(left.x * right.x, 0.0f);
}

} // namespace
