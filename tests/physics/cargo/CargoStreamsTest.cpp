// Scrolling textures and cargo streams on a fixture machine built from box
// meshes, GL-free: the three kinds of entries ("track", "move_on_operate",
// "move_on_unload") with their scroll bytes, the 2 s work timers, the
// harvest stream at "emiter" and the unloading stream at "rash" taking 10 kg
// a tick. Every value is worked out by hand from the description's lines.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "environment/FX.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include <cmath>
#include <string>

namespace {

using namespace physicstest;

// Socket lines give x, then z (along), then y (up).
constexpr char kWheelSockets[] = "socket w0 -1 1.5 0.5\r\nsocket w1 1 1.5 0.5\r\nsocket w2 -1 -1.5 0.5\r\n"
                                 "socket w3 1 -1.5 0.5\r\nsocket s 0 0 1\r\n";
const std::string kBodySockets = std::string(kWheelSockets) + "socket emiter 0 1 2\r\nsocket rash 1 0 3\r\n";

constexpr char kWheels[] = "rear_wheel models\\cs_wheel.x w0 1\nrear_wheel models\\cs_wheel.x w1 1\n"
                           "rear_wheel models\\cs_wheel.x w2 1\nrear_wheel models\\cs_wheel.x w3 1\n";
// Entries: track on the body's slot 0 (speed 1) and the belt's slot 1
// (speed -2); operate on the body's slot 2 and on animated attachment 0,
// which it lacks (number 17: the body's slot 3 instead, speed 0.5); unload
// on the belt's slot 4.
constexpr char kEntries[] = "track 0 0 1\ntrack 1 1 -2\nmove_on_operate 0 2 1\nmove_on_operate 17 3 0.5\n"
                            "move_on_unload 1 4 1\nattachment models\\cs_belt.x s\n";

const vm::Float3 kAt{0.0f, 2.0f, 0.0f};
const vm::Float3 kEmitter{0.0f, 4.0f, 1.0f};
const vm::Float3 kRash{1.0f, 5.0f, 0.0f};
const char* const kStreams[] = {"wysyp", "wysyp_potatoes", "wysyp_beets"};

class CargoStreams : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        meshes().SetBox("models\\cs_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        LoadSocketFiles("streams", {{"models\\cs_body.x", kBodySockets.c_str()},
                                    {"models\\cs_bare.x", kWheelSockets}});
        const std::string lines = std::string("Mass 900\ngrain_capacity 1000\n") + kEntries + kWheels;
        LoadFixtureVehicles("streams.txt", "Vehicle Tasmociag\nprefab models\\cs_body.x\n" + lines +
                                               "Vehicle Goly\nprefab models\\cs_bare.x\n" + lines);
        g_Settings.UpdateFX = 1;
        FX.RemoveAllEffects();
        FX.RebuildFreeList();
        FX.ClearCache();
        for (int i = 0; i < 3; ++i) {
            strFXDef& def = FX.m_FXCache[i];
            InitFxDefinition(&def);
            std::snprintf(def.m_szName, sizeof(def.m_szName), "%s", kStreams[i]);
            def.m_dwType = FX_TYPE_SPRITE;
            std::snprintf(def.m_szFiles[0], sizeof(def.m_szFiles[0]), "%s", "spark.tga");
            def.m_dwFiles = 1;
            def.m_fLifeTime = 100.0f;
        }
    }
    void TearDown() override
    {
        FX.RemoveAllEffects();
        FX.ClearCache();
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    static int Live(const char* name)
    {
        int n = 0;
        for (int32_t s = 1; s < MAX_FX_INSTANCES; ++s)
            n += FX.m_Instances[s].m_bUsed && std::strcmp(FX.m_Instances[s].m_szName, name) == 0;
        return n;
    }
    static int LiveStreams() { return Live("wysyp") + Live("wysyp_potatoes") + Live("wysyp_beets"); }

    static void Frame(void (EPhysics::*step)(HOBJECT), HOBJECT vehicle, float dt)
    {
        Physics.m_fDt = dt;
        (Physics.*step)(vehicle);
    }
};

// The tracks follow the signed speed (r = v x dt): still within +-0.5 m/s,
// backwards while reversing; the belt's speed -2 runs against the body's.
TEST_F(CargoStreams, TracksFollowTheSignedSpeed)
{
    struct strCase {
        const char* what;
        float speed;     // m/s along the vehicle's forward axis
        float body;      // offsets after one frame of 0.1 s from 0
        float belt;
        uint8_t bodyByte, beltByte;
    };
    const strCase cases[] = {
        {"0.49 m/s: still", 0.49f, 0.0f, 0.0f, 0, 0},
        // r = 0.05: 0.0025 (byte 0.6375); -2 x 0.0025 = -0.005 + 1 (byte 253.7).
        {"0.5 m/s: moving", 0.5f, 0.0025f, 0.995f, 0, 253},
        // r = 0.2: 0.2 x 0.05 = 0.01 (byte 2.55); -2 x 0.01 = -0.02 + 1.
        {"2 m/s forwards", 2.0f, 0.01f, 0.98f, 2, 249},
        // r = -0.05: -0.0025 + 1 (byte 254.36); +0.005 (byte 1.275).
        {"-0.5 m/s: backwards", -0.5f, 0.9975f, 0.005f, 254, 1},
    };
    float x = 0.0f;
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT vehicle = FixtureVehicle("Tasmociag", {x, kAt.y, kAt.z});
        x += 10.0f;
        ASSERT_TRUE(vehicle);
        strTruck& t = *vehicle->hTruck;
        HOBJECT belt = t.hAttachments[0];
        ASSERT_TRUE(belt);
        SetTruckVelocity(vehicle, {0.0f, 0.0f, c.speed});
        Frame(&EPhysics::UpdateTrackScroll, vehicle, 0.1f);
        EXPECT_NEAR(t.TrackScroll[0], c.body, 1e-5f);
        EXPECT_NEAR(t.TrackScroll[1], c.belt, 1e-5f);
        EXPECT_EQ(vehicle->SubsetBytes[0], c.bodyByte);
        EXPECT_EQ(belt->SubsetBytes[1], c.beltByte);
        EXPECT_EQ(vehicle->SubsetBytes[1], 0) << "the belt's slot is on the belt";
    }
}

// A harvested cell keeps the belts going 2 s; one second of work moves a
// speed-1 entry by 0.05. The missing animated attachment is logged every
// frame and its entry scrolls the body's slot.
TEST_F(CargoStreams, OperateTimerAndHarvestStream)
{
    HOBJECT vehicle = FixtureVehicle("Tasmociag", kAt);
    ASSERT_TRUE(vehicle);
    strTruck& t = *vehicle->hTruck;
    const std::string missing = std::string("Error! ") + vehicle->szName + " no attachment #17";
    t.iCargoKind = 8;
    for (int i = 0; i < 20; ++i) {
        t.bHarvestingNow = 1;
        Frame(&EPhysics::UpdateOperateScroll, vehicle, 0.05f);
        EXPECT_EQ(t.bHarvestingNow, 0);
    }
    EXPECT_NEAR(t.OperateScroll[0], 0.05f, 1e-5f);
    EXPECT_NEAR(t.OperateScroll[1], 0.025f, 1e-5f);
    EXPECT_EQ(vehicle->SubsetBytes[2], 12);   // 12.75
    EXPECT_EQ(vehicle->SubsetBytes[3], 6);    // 6.375
    EXPECT_EQ(CountLogged(missing), 20);
    // The stream timer, 0.05 after each effect, goes below 0 only on every
    // second frame of 0.05 s: 10 potato effects at "emiter".
    EXPECT_EQ(Live("wysyp_potatoes"), 10);
    EXPECT_EQ(LiveStreams(), 10);
    for (int32_t s = 1; s < MAX_FX_INSTANCES; ++s)
        if (FX.m_Instances[s].m_bUsed)
            ExpectNear3(FX.m_Instances[s].m_vStartPos, kEmitter, "emiter");

    // The last cell: the timer 2.0 runs out in 0.25 s frames on the 8th.
    FX.RemoveAllEffects();
    t.bHarvestingNow = 1;
    t.iCargoKind = 9;
    for (int i = 1; i <= 7; ++i)
        Frame(&EPhysics::UpdateOperateScroll, vehicle, 0.25f);
    EXPECT_NEAR(t.OperateScroll[0], 0.05f + 7 * 0.25f * 0.05f, 1e-5f);
    EXPECT_EQ(Live("wysyp_beets"), 7);
    const float held = t.OperateScroll[0];
    Frame(&EPhysics::UpdateOperateScroll, vehicle, 0.25f);
    EXPECT_FLOAT_EQ(t.OperateScroll[0], held);
    EXPECT_EQ(LiveStreams(), 7);
    EXPECT_EQ(CountLogged(missing), 27);

    // Any other kind throws "wysyp"; a body without "emiter" throws nothing.
    FX.RemoveAllEffects();
    t.iCargoKind = 3;
    t.bHarvestingNow = 1;
    Frame(&EPhysics::UpdateOperateScroll, vehicle, 0.25f);
    EXPECT_EQ(Live("wysyp"), 1);
    HOBJECT bare = FixtureVehicle("Goly", {10.0f, 2.0f, 0.0f});
    ASSERT_TRUE(bare);
    bare->hTruck->bHarvestingNow = 1;
    Frame(&EPhysics::UpdateOperateScroll, bare, 0.05f);
    EXPECT_EQ(LiveStreams(), 1);
    EXPECT_NEAR(bare->hTruck->OperateScroll[0], 0.0025f, 1e-6f);
}

// 25 kg go as 10, 10 and 5 on three ticks 0.05 s apart, two stream effects
// of the cargo kind at "rash" each; effects go on with nothing taken until
// the timer runs out 2 s after the last frame with cargo.
TEST_F(CargoStreams, UnloadingTakesTenKilogramsATick)
{
    HOBJECT vehicle = FixtureVehicle("Tasmociag", kAt);
    ASSERT_TRUE(vehicle);
    strTruck& t = *vehicle->hTruck;
    HOBJECT belt = t.hAttachments[0];
    ASSERT_TRUE(belt);
    t.iCargoKind = 2;
    t.CargoMass = 25.0;
    t.CmdCtrl2On = 1;
    const double masses[] = {15.0, 5.0, 0.0};
    for (int i = 0; i < 3; ++i) {
        Frame(&EPhysics::UpdateUnloadScroll, vehicle, 0.05f);
        EXPECT_DOUBLE_EQ(t.CargoMass, masses[i]);
        EXPECT_DOUBLE_EQ(t.CargoFill, masses[i] / 1000.0);
        EXPECT_EQ(Live("wysyp"), 2 * (i + 1));
    }
    for (int32_t s = 1; s < MAX_FX_INSTANCES; ++s)
        if (FX.m_Instances[s].m_bUsed) {
            ExpectNear3(FX.m_Instances[s].m_vStartPos, kRash, "rash");
            EXPECT_EQ(FX.m_Instances[s].m_bTraceDrop, 1);
            EXPECT_EQ(FX.m_Instances[s].m_dwDropCrop, 2u);
        }
    ExpectNear3(t.UnloadPoint, kRash, "UnloadPoint");
    EXPECT_NEAR(t.UnloadScroll[0], 3 * 0.05f * 0.05f, 1e-6f);
    EXPECT_EQ(belt->SubsetBytes[4], 1);   // 0.0075 x 255 = 1.91

    // The timer was set last on the third frame (1.95 left): seven frames
    // of 0.25 s still pour, the eighth (at -0.05) does not.
    for (int i = 0; i < 7; ++i)
        Frame(&EPhysics::UpdateUnloadScroll, vehicle, 0.25f);
    EXPECT_EQ(Live("wysyp"), 6 + 14);
    EXPECT_DOUBLE_EQ(t.CargoMass, 0.0);
    EXPECT_NEAR(t.UnloadScroll[0], 0.0075f + 7 * 0.25f * 0.05f, 1e-5f);
    const float held = t.UnloadScroll[0];
    Frame(&EPhysics::UpdateUnloadScroll, vehicle, 0.25f);
    EXPECT_EQ(Live("wysyp"), 20);
    EXPECT_FLOAT_EQ(t.UnloadScroll[0], held);
    EXPECT_EQ(t.CmdCtrl2On, 1) << "only folding switches it off";
}

// Folding out of the working state switches the unloading off; the belts
// and the stream still run out their 2 s.
TEST_F(CargoStreams, FoldingStopsUnloadingAfterTheRunOut)
{
    HOBJECT vehicle = FixtureVehicle("Tasmociag", kAt);
    ASSERT_TRUE(vehicle);
    strTruck& t = *vehicle->hTruck;
    t.iCargoKind = 9;
    t.CargoMass = 500.0;
    t.CmdCtrl2On = 1;
    Frame(&EPhysics::UpdateUnloadScroll, vehicle, 0.25f);   // timer 1.75
    t.FoldState = 1;
    Frame(&EPhysics::UpdateUnloadScroll, vehicle, 0.25f);
    EXPECT_EQ(t.CmdCtrl2On, 0);
    for (int i = 0; i < 5; ++i)
        Frame(&EPhysics::UpdateUnloadScroll, vehicle, 0.25f);
    // Seven frames in all, 10 kg and two beet streams each; the eighth ends.
    EXPECT_DOUBLE_EQ(t.CargoMass, 430.0);
    EXPECT_EQ(Live("wysyp_beets"), 14);
    EXPECT_NEAR(t.UnloadScroll[0], 7 * 0.25f * 0.05f, 1e-5f);
    Frame(&EPhysics::UpdateUnloadScroll, vehicle, 0.25f);
    EXPECT_DOUBLE_EQ(t.CargoMass, 430.0);
    EXPECT_EQ(Live("wysyp_beets"), 14);
    // Back in the working state with the switch off: nothing starts.
    t.FoldState = t.FoldWorkState;
    Frame(&EPhysics::UpdateUnloadScroll, vehicle, 0.25f);
    EXPECT_DOUBLE_EQ(t.CargoMass, 430.0);
}

// A body without "rash" logs every stream tick and stops that frame: no
// effect, nothing taken, the belts held.
TEST_F(CargoStreams, MissingRashStopsTheFrame)
{
    HOBJECT bare = FixtureVehicle("Goly", kAt);
    ASSERT_TRUE(bare);
    strTruck& t = *bare->hTruck;
    t.CargoMass = 25.0;
    t.CmdCtrl2On = 1;
    const std::string line = std::string("Failed to read socket rash from ") + bare->szName;
    for (int i = 0; i < 3; ++i)
        Frame(&EPhysics::UpdateUnloadScroll, bare, 0.05f);
    EXPECT_EQ(CountLogged(line), 3);
    EXPECT_DOUBLE_EQ(t.CargoMass, 25.0);
    EXPECT_EQ(LiveStreams(), 0);
    EXPECT_FLOAT_EQ(t.UnloadScroll[0], 0.0f);
}

// Numbers outside 0-32 log and scroll the vehicle's slot; a slot outside
// 0-31 writes no byte anywhere while its offset still moves.
TEST_F(CargoStreams, NumbersAndSlotsOutOfRange)
{
    HOBJECT vehicle = FixtureVehicle("Tasmociag", kAt);
    ASSERT_TRUE(vehicle);
    strTruck& t = *vehicle->hTruck;
    HOBJECT belt = t.hAttachments[0];
    ASSERT_TRUE(belt);
    strVehicleDsc& d = *const_cast<strVehicleDsc*>(t.pDsc);
    d.move_on_operate[0] = {33, 5, 1.0f};
    d.move_on_operate[1] = {-1, 6, 1.0f};
    d.dwMoveOnOperate = 4;
    d.move_on_operate[2] = {0, 32, 1.0f};
    d.move_on_operate[3] = {1, -1, 1.0f};
    t.OperateTimer = 3.0f;
    t.StreamTimer = 1.0f;
    Frame(&EPhysics::UpdateOperateScroll, vehicle, 1.0f);   // offsets 0.05: byte 12
    EXPECT_EQ(CountLogged(std::string("Error! ") + vehicle->szName + " no attachment #33"), 1);
    EXPECT_EQ(CountLogged(std::string("Error! ") + vehicle->szName + " no attachment #-1"), 1);
    for (int s = 0; s < OBJECT_SUBSET_BYTES; ++s) {
        EXPECT_EQ(vehicle->SubsetBytes[s], s == 5 || s == 6 ? 12 : 0) << s;
        EXPECT_EQ(belt->SubsetBytes[s], 0) << s;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(t.OperateScroll[i], 0.05f, 1e-6f) << i;
}

} // namespace
