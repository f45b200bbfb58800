// The per-frame step: its bounded substeps, the "UpdatePhysics" switch, the
// copy of awake bodies into their objects, the proxies of the nearest tall
// bushes, the published counts, and the vehicle tasks it runs on a bare
// vehicle record (parking, pending hitches, the dirt-and-wear buffer).
#include "core/base/Random.h"
#include "physics/vehicles/Truck.h"
#include "tests/physics/world/PhysicsTestSupport.h"

namespace {

using namespace physicstest;

using PhysicsStep = PhysicsWorld;

HOBJECT AddVehicle(const char* file, vm::Float3 position)
{
    strObjectParams params;
    params.vPosition = position;
    std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", file);
    HOBJECT object = Engine.AddObject(&params);
    if (object)
        object->hTruck = new strTruck();
    return object;
}

TEST_F(PhysicsStep, ALongFrameAdvancesFourSubstepsOnly)
{
    // One frame of 0.5 s moves a falling crate as far as four of 0.01 s.
    float drops[2] = {};
    for (int run = 0; run < 2; ++run) {
        if (run == 1) {
            Engine.DeleteAllObjects();
            Physics.Delete();
            Physics.Create();
        }
        HOBJECT crate = Add("crate.x", {0.0f, 10.0f, 0.0f});
        Physics.AddPhysicsObject(crate, nullptr);
        if (run == 0)
            Run(0.5f, 0.5f);
        else
            Run(0.04f, 0.01f);
        drops[run] = 10.0f - crate->vPosition.y;
        EXPECT_NEAR(Body(crate).vPosition.y, crate->vPosition.y, 1e-5f);
    }
    // Four substeps of 0.01 s from rest under g = 10: 0.001 x (1 + 2 + 3 + 4).
    EXPECT_NEAR(drops[0], 0.01f, 1e-4f);
    EXPECT_NEAR(drops[1], drops[0], 1e-5f);
}

// The world's bounds, the six proxies as the first step makes them (static
// boxes of half extents 1, 8, 1 with friction 0.21 parked at (0, -100, 0))
// and the three timers the first step draws in this order from the game's
// generator: the truck list's 0.5 + 0.5 x r / 32768, the trailers' unload
// state's 0.2 + 0.25 x r / 32768, then the proxies' 0.3 + 0.3 x r / 32768
// (seed 12345 gives r = 7584, then 19164, then 25795).
TEST_F(PhysicsStep, BoundsProxiesAndTheFirstStepsTimers)
{
    const vm::Float3 corners[] = {Physics.m_vDefaultWorldMin, Physics.m_vDefaultWorldMax, Physics.m_vWorldMin,
                                  Physics.m_vWorldMax};
    for (int i = 0; i < 4; ++i) {
        const float sign = i % 2 ? 1.0f : -1.0f;
        EXPECT_FLOAT_EQ(corners[i].x, sign * 2200.0f) << i;
        EXPECT_FLOAT_EQ(corners[i].y, sign * 1000.0f) << i;
        EXPECT_FLOAT_EQ(corners[i].z, sign * 2200.0f) << i;
    }

    FixRandomSeed(12345);
    Run(0.01f);
    ReleaseFixedRandomSeed();
    EXPECT_FLOAT_EQ(Physics.m_fTruckListTimer, 0.5f + 0.5f * 7584.0f / 32768.0f);
    EXPECT_FLOAT_EQ(Physics.m_fTrailerUnloadStateTimer, 0.2f + 0.25f * 19164.0f / 32768.0f);
    EXPECT_FLOAT_EQ(Physics.m_fProxyTimer, 0.3f + 0.3f * 25795.0f / 32768.0f);
    for (const strPhysicsProxy& proxy : Physics.m_Proxies) {
        EXPECT_EQ(proxy.hObject, nullptr);
        strBodyInfo body;
        ASSERT_TRUE(GetBodyInfo(proxy.pBody, &body));
        EXPECT_TRUE(body.bInWorld);
        EXPECT_EQ(body.Shape, BodyShape::Box);
        EXPECT_FLOAT_EQ(body.vHalfExtents.x, 1.0f);
        EXPECT_FLOAT_EQ(body.vHalfExtents.y, 8.0f);
        EXPECT_FLOAT_EQ(body.vHalfExtents.z, 1.0f);
        EXPECT_FLOAT_EQ(body.fMass, 0.0f);
        EXPECT_FLOAT_EQ(body.fFriction, 0.21f);
        EXPECT_FLOAT_EQ(body.vPosition.x, 0.0f);
        EXPECT_FLOAT_EQ(body.vPosition.y, -100.0f);
        EXPECT_FLOAT_EQ(body.vPosition.z, 0.0f);
    }
    // The proxies stay until the timer runs out.
    HOBJECT bush = Add("bush.x", {3.0f, 0.0f, 3.0f});
    bush->bVegetation = bush->bTallVegetation = 1;
    bush->fSecondDistance = 5.0f;
    Run(0.53f);
    EXPECT_EQ(Physics.m_Proxies[0].hObject, nullptr);
    Run(0.01f);
    EXPECT_EQ(Physics.m_Proxies[0].hObject, bush);
}

TEST_F(PhysicsStep, UpdatePhysicsOffFreezesTheWorld)
{
    HOBJECT crate = Add("crate.x", {0.0f, 10.0f, 0.0f});
    Physics.AddPhysicsObject(crate, nullptr);
    HOBJECT tractor = AddVehicle("tractor.x", {5.0f, 0.0f, 0.0f});
    HOBJECT header = Add("header.x", {8.0f, 0.0f, 0.0f});
    tractor->hTruck->bParked = 1;
    tractor->hTruck->hPendingHeader = header;
    Console.SetValue("NumPhysicsObjects", -1.0f, 0);

    g_Settings.UpdatePhysics = 0;
    Run(0.5f);
    EXPECT_FLOAT_EQ(crate->vPosition.y, 10.0f);
    EXPECT_FLOAT_EQ(Body(crate).vPosition.y, 10.0f);
    EXPECT_EQ(Physics.m_bProxiesCreated, 0);
    EXPECT_EQ(tractor->hTruck->fParkedTime, 0.0f);
    EXPECT_EQ(tractor->hTruck->hPendingHeader, header);
    EXPECT_EQ(ConsoleValue("NumPhysicsObjects"), -1.0f);

    g_Settings.UpdatePhysics = 1;
    Run(0.5f);
    EXPECT_LT(crate->vPosition.y, 10.0f);
    EXPECT_EQ(Physics.m_bProxiesCreated, 1);
    EXPECT_NEAR(tractor->hTruck->fParkedTime, 0.5f, 1e-4f);
    EXPECT_EQ(tractor->hTruck->hPendingHeader, nullptr);
    EXPECT_EQ(ConsoleValue("NumPhysicsObjects"), 1.0f);
}

TEST_F(PhysicsStep, AwakeBodiesAreCopiedBackSleepingOnesNotAndBothCountsPublished)
{
    AddGround();
    HOBJECT resting = Add("crate.x", {0.0f, 2.0f, 0.0f});
    Physics.AddPhysicsObject(resting, nullptr);
    Run(5.0f);
    ASSERT_EQ(Body(resting).iActivationState, 2);   // asleep on the ground
    EXPECT_NEAR(resting->vPosition.y, 0.5f, 0.05f);

    HOBJECT falling = Add("crate.x", {10.0f, 100.0f, 0.0f});
    Physics.AddPhysicsObject(falling, nullptr);
    resting->vPosition.y = 50.0f;   // not the body's: a sleeping body leaves it
    Run(0.1f);
    EXPECT_FLOAT_EQ(resting->vPosition.y, 50.0f);
    EXPECT_LT(falling->vPosition.y, 100.0f);
    EXPECT_NEAR(falling->vPosition.y, Body(falling).vPosition.y, 1e-5f);
    EXPECT_EQ(ConsoleValue("NumPhysicsObjects"), 2.0f);
    EXPECT_EQ(ConsoleValue("NumActivePhysicsObjects"), 1.0f);
}

TEST_F(PhysicsStep, ProxiesStandAtTheNearestTallBushesInSlotOrder)
{
    // Distances to the player of eight tall bushes; the seventh takes the
    // first slot farther than it (the second), so does the eighth, and the
    // farthest (35) stays.
    const float distances[] = {10.0f, 30.0f, 20.0f, 35.0f, 5.0f, 25.0f, 15.0f, 12.0f};
    HOBJECT bushes[8] = {};
    for (int i = 0; i < 8; ++i) {
        bushes[i] = Add("bush.x", {static_cast<float>(i) * 3.0f, 0.0f, 7.0f});
        bushes[i]->bVegetation = bushes[i]->bTallVegetation = 1;
        bushes[i]->fSecondDistance = distances[i];
    }
    HOBJECT low = Add("bush.x", {0.0f, 0.0f, 20.0f});
    low->bVegetation = 1;
    low->fSecondDistance = 1.0f;
    HOBJECT far = Add("bush.x", {0.0f, 0.0f, 30.0f});
    far->bVegetation = far->bTallVegetation = 1;
    far->fSecondDistance = 41.0f;

    Run(0.01f);
    const int expected[PHYSICS_PROXIES] = {0, 7, 2, 3, 4, 5};
    for (int slot = 0; slot < PHYSICS_PROXIES; ++slot) {
        SCOPED_TRACE(slot);
        const strPhysicsProxy& proxy = Physics.m_Proxies[slot];
        HOBJECT bush = bushes[expected[slot]];
        EXPECT_EQ(proxy.hObject, bush);
        strBodyInfo body;
        ASSERT_TRUE(GetBodyInfo(proxy.pBody, &body));
        EXPECT_EQ(body.hUser, bush);
        EXPECT_EQ(body.Shape, BodyShape::Box);
        EXPECT_FLOAT_EQ(body.fMass, 0.0f);
        EXPECT_NEAR(body.vPosition.x, bush->vPosition.x, 1e-5f);
        EXPECT_NEAR(body.vPosition.z, bush->vPosition.z, 1e-5f);
        EXPECT_EQ(bush->bStaticBody, 1);
    }
    EXPECT_EQ(bushes[1]->bStaticBody, 0);
    EXPECT_EQ(low->bStaticBody, 0);
    EXPECT_EQ(far->bStaticBody, 0);
}

TEST_F(PhysicsStep, ParkedVehiclesCountTheirTimeAndAwakeCounter)
{
    HOBJECT parked = AddVehicle("tractor.x", {0.0f, 0.0f, 0.0f});
    parked->hTruck->bParked = 1;
    parked->hTruck->dwAwakeCounter = 180;
    HOBJECT driven = AddVehicle("tractor.x", {5.0f, 0.0f, 0.0f});
    driven->hTruck->dwAwakeCounter = 180;
    Run(0.03f);
    EXPECT_EQ(parked->hTruck->dwAwakeCounter, 77u);   // clamped to 80, one a frame
    EXPECT_NEAR(parked->hTruck->fParkedTime, 0.03f, 1e-5f);
    EXPECT_EQ(driven->hTruck->dwAwakeCounter, 180u);
    EXPECT_EQ(driven->hTruck->fParkedTime, 0.0f);
}

TEST_F(PhysicsStep, PendingHitchesWaitForTheirDelayAndForTheLoad)
{
    HOBJECT tractor = AddVehicle("tractor.x", {0.0f, 0.0f, 0.0f});
    HOBJECT trailer = Add("trailer.x", {0.0f, 0.0f, -5.0f});
    HOBJECT plough = Add("plough.x", {0.0f, 0.0f, 5.0f});
    strTruck& truck = *tractor->hTruck;

    // Both pending: the counter drops by two a frame; each is carried out
    // in the frame that finds it at 0.
    truck.hPendingRearPartner = trailer;
    truck.hPending3PPartner = plough;
    truck.iHitchDelay = 3;
    Run(0.01f);
    EXPECT_EQ(truck.iHitchDelay, 1);
    EXPECT_EQ(truck.hPendingRearPartner, trailer);
    Run(0.01f);
    EXPECT_EQ(truck.iHitchDelay, 0);
    EXPECT_EQ(truck.hPendingRearPartner, trailer);   // 1 when it was looked at
    EXPECT_EQ(truck.hPending3PPartner, nullptr);
    Run(0.01f);
    EXPECT_EQ(truck.hPendingRearPartner, nullptr);
    truck.iHitchDelay = 4;
    Run(0.01f);
    EXPECT_EQ(truck.iHitchDelay, 4);   // nothing pending: no count

    // After a saved game the requests wait until frame 31 since the load.
    SaveMgr.m_bWorldFromSave = 1;
    SaveMgr.m_FramesSinceLoad = 30;
    truck.hPendingHeader = trailer;
    truck.hPendingGrab = plough;
    Run(0.01f);
    EXPECT_EQ(truck.hPendingHeader, trailer);
    EXPECT_EQ(truck.hPendingGrab, plough);
    SaveMgr.m_FramesSinceLoad = 31;
    Run(0.01f);
    EXPECT_EQ(truck.hPendingHeader, nullptr);
    EXPECT_EQ(truck.hPendingGrab, nullptr);
}

TEST_F(PhysicsStep, DirtWornBufferIsAskedForOnlyNearUnfrozenDirtyVehiclesAndRetried)
{
    // No device in this test program: every buffer is refused, so the
    // refusal's log line shows each attempt.
    struct Case {
        const char* file;
        float distance;
        uint8_t frozen;
        float dirt, wear;
        bool made;
    };
    const Case cases[] = {
        {"near_dirty.x", 50.0f, 0, 0.2f, 0.0f, true},
        {"near_worn.x", 99.0f, 0, 0.0f, 0.3f, true},
        {"far.x", 100.0f, 0, 0.2f, 0.3f, false},
        {"frozen.x", 50.0f, 1, 0.2f, 0.3f, false},
        {"clean.x", 50.0f, 0, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        HOBJECT vehicle = AddVehicle(c.file, {0.0f, 0.0f, 0.0f});
        vehicle->fCameraDistance = c.distance;
        vehicle->hTruck->bFrozen = c.frozen;
        vehicle->fDirt = c.dirt;
        vehicle->fWear = c.wear;
        Run(0.02f);
        EXPECT_EQ(CountLogged(std::string("FAILED to create CBDirtyWorn dla ") + c.file), c.made ? 2 : 0);
        EXPECT_EQ(vehicle->pMachineBuffer, nullptr);
        Engine.DeleteObject(vehicle);
    }
}

} // namespace
