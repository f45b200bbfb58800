// Impulses on bodies and vehicles, the touch test of two objects, the engine
// cooling, dirt and wear of vehicles, and the console's vehicle values.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/base/Random.h"
#include "core/console/ConsoleTargets.h"
#include "physics/vehicles/Truck.h"

namespace {

using namespace physicstest;

class PhysicsImpulses : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        meshes().SetBox("crate.x", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
        ConsoleSetTarget(EConsoleTarget::Rain, 0.0f);
    }
    void TearDown() override
    {
        ConsoleSetTarget(EConsoleTarget::Rain, 0.0f);
        ReleaseFixedRandomSeed();
        PhysicsWorld::TearDown();
    }

    // An object with a bare vehicle record (no bodies).
    static HOBJECT Vehicle(float x)
    {
        HOBJECT object = Add("crate.x", {x, 0.0f, 0.0f});
        object->hTruck = new strTruck();
        object->hTruck->hObject = object;
        return object;
    }

    static HOBJECT Crate(vm::Float3 at)
    {
        HOBJECT object = Add("crate.x", at);
        Physics.AddPhysicsObject(object, nullptr);   // a dynamic box of mass 8
        return object;
    }
};

TEST_F(PhysicsImpulses, DirtAndWearOfVehicles)
{
    enum class Who { Player, AI, Nobody, BehindPlayer };
    struct strCase {
        const char* what;
        Who who;
        float rain, seconds, dirt, wear;
        float dirtAfter, wearAfter, partnerDirtAfter;
    };
    constexpr float kDirt = 7.9365076e-05f;
    constexpr float kLow = 3.8461538e-05f, kMid = 1.7857143e-05f, kHigh = 1.0416667e-05f;
    const strCase cases[] = {
        {"the player's vehicle in light rain", Who::Player, 0.69f, 100, 0.5f, 0.1f, 0.5f + 100 * kDirt,
         0.1f + 100 * kLow, 0.2f + 100 * kDirt},
        {"heavy rain washes it", Who::Player, 0.7f, 10, 0.5f, 0.5f, 0.5f - 10 * 0.033333335f, 0.5f + 10 * kMid,
         0.0f},
        {"all the dirt gone in 30 s", Who::Player, 0.9f, 30, 1.0f, 0.7f, 0.0f, 0.7f + 30 * (kHigh + kMid), 0.0f},
        {"wear stops at 1", Who::Player, 0.0f, 1.0e5f, 1.0f, 0.99f, 1.0f, 1.0f, 1.0f},
        {"a hired worker's vehicle gets dirty, not worn", Who::AI, 0.0f, 100, 0.0f, 0.3f, 100 * kDirt, 0.3f,
         0.2f + 100 * kDirt},
        {"nobody's vehicle stays as it is", Who::Nobody, 0.0f, 100, 0.4f, 0.3f, 0.4f, 0.3f, 0.2f},
        {"in front of the player's vehicle: worn, not dirty", Who::BehindPlayer, 0.0f, 100, 0.4f, 0.3f, 0.4f,
         0.3f + 100 * kLow, 0.2f},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT vehicle = Vehicle(0.0f);
        HOBJECT partner = Vehicle(5.0f);
        vehicle->hTruck->hRearPartner = partner;
        vehicle->fDirt = c.dirt;
        vehicle->fWear = c.wear;
        partner->fDirt = 0.2f;
        partner->fWear = 0.25f;
        vehicle->bAIVehicle = c.who == Who::AI ? 1 : 0;
        Player.m_hObject = c.who == Who::Player ? vehicle : c.who == Who::BehindPlayer ? partner : nullptr;
        ConsoleSetTarget(EConsoleTarget::Rain, c.rain);
        Physics.m_fDt = c.seconds;
        Physics.UpdateDirtWear(vehicle);
        EXPECT_NEAR(vehicle->fDirt, c.dirtAfter, 1e-5f);
        EXPECT_NEAR(vehicle->fWear, c.wearAfter, 1e-5f);
        EXPECT_NEAR(partner->fDirt, c.partnerDirtAfter, 1e-5f);
        EXPECT_FLOAT_EQ(partner->fWear, 0.25f);
        Player.m_hObject = nullptr;
        Engine.DeleteObject(vehicle);
        Engine.DeleteObject(partner);
    }
}

TEST_F(PhysicsImpulses, TheEngineCoolsWhileThePlayerIsElsewhere)
{
    HOBJECT vehicle = Vehicle(0.0f);
    strTruck& t = *vehicle->hTruck;
    t.fEngineTemperature = 1.0f;
    Physics.m_fDt = 60.0f;
    Physics.DecayTruckCounter(vehicle);
    EXPECT_FLOAT_EQ(t.fEngineTemperature, 0.5f);
    Player.m_hObject = vehicle;
    Physics.DecayTruckCounter(vehicle);
    EXPECT_FLOAT_EQ(t.fEngineTemperature, 0.5f);
    Player.m_hObject = nullptr;
    Physics.m_fDt = 120.0f;
    Physics.DecayTruckCounter(vehicle);
    EXPECT_EQ(t.fEngineTemperature, 0.0f);
}

TEST_F(PhysicsImpulses, PartsShowTheVehiclesDirtAndWear)
{
    HOBJECT vehicle = Vehicle(0.0f);
    vehicle->fDirt = 0.3f;
    vehicle->fWear = 0.2f;
    struct strCase {
        const char* name;
        float distance;
        bool asks;   // a buffer is asked for (none can be made without a device)
    };
    const strCase cases[] = {{"near_part", 50.0f, true}, {"far_part", 100.0f, false}};
    for (const strCase& c : cases) {
        HOBJECT part = Add("crate.x", {0.0f, 0.0f, 0.0f});
        std::snprintf(part->szFileName, sizeof(part->szFileName), "%s.x", c.name);
        part->fCameraDistance = c.distance;
        Physics.CreateDirtyWornBuffer(vehicle, part);
        EXPECT_FLOAT_EQ(part->fDirt, 0.3f);
        EXPECT_FLOAT_EQ(part->fWear, 0.2f);
        EXPECT_EQ(Logged(std::string("FAILED to create CBDirtyWorn dla ") + c.name + ".x"), c.asks) << c.name;
    }
}

TEST_F(PhysicsImpulses, TouchingObjects)
{
    struct strCase {
        float radiusA, radiusB, distance;
        bool touch;
    };
    // Radii below 1 count as 1.
    const strCase cases[] = {
        {0.5f, 0.5f, 1.39f, true}, {0.5f, 0.5f, 1.41f, false}, {2.0f, 1.0f, 2.05f, true}, {2.0f, 1.0f, 2.15f, false},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.distance);
        HOBJECT a = Crate({0.0f, 10.0f, 0.0f});
        HOBJECT b = Crate({0.0f, 10.0f, c.distance});
        a->fRadius = c.radiusA;
        b->fRadius = c.radiusB;
        vm::Float3 point{-1.0f, -1.0f, -1.0f};
        EXPECT_EQ(Physics.TestObjectsTouch(a, b, &point), c.touch);
        if (c.touch) {
            EXPECT_FLOAT_EQ(point.y, 10.0f);
            EXPECT_FLOAT_EQ(point.z, 0.5f * c.distance);
        } else {
            EXPECT_FLOAT_EQ(point.z, -1.0f);
        }
        EXPECT_FALSE(Physics.TestObjectsTouch(a, b, nullptr));
        Engine.DeleteObject(a);
        Engine.DeleteObject(b);
    }
    // Both need a body.
    HOBJECT bodiless = Add("crate.x", {0.0f, 10.0f, 0.0f});
    HOBJECT crate = Crate({0.0f, 10.0f, 0.1f});
    vm::Float3 point{};
    EXPECT_FALSE(Physics.TestObjectsTouch(bodiless, crate, &point));
}

TEST_F(PhysicsImpulses, PushesOnBodies)
{
    // Without an impulse: 0.1 down, slightly off centre at (r3, r2, r1).
    FixRandomSeed(7);
    HOBJECT crate = Crate({0.0f, 10.0f, 0.0f});
    FixRandomSeed(7);   // the crate's identity took a draw
    Physics.BounceObject(nullptr, crate);
    strBodyInfo info = Body(crate);
    EXPECT_NEAR(info.vLinearVelocity.y, -0.1f / 8.0f, 1e-6f);
    EXPECT_GT(info.vAngularVelocity.x, 0.0f);   // 0.1 x r1 about x
    EXPECT_EQ(info.vAngularVelocity.y, 0.0f);
    EXPECT_LT(info.vAngularVelocity.z, 0.0f);   // -0.1 x r3 about z
    // Seed 7 draws 61, 17422, 15215: r1, r2, r3 = draw / 32768 x 0.06. The
    // unit crate of mass 8 turns by 0.1 x r / (8 / 12 x 2).
    constexpr float kR1 = 61.0f / 32768.0f * 0.06f, kR3 = 15215.0f / 32768.0f * 0.06f;
    EXPECT_NEAR(info.vAngularVelocity.x, 0.1f * kR1 / (8.0f / 12.0f * 2.0f), 1e-8f);
    EXPECT_NEAR(info.vAngularVelocity.z, -0.1f * kR3 / (8.0f / 12.0f * 2.0f), 1e-7f);
    EXPECT_EQ(info.iActivationState, 1);

    // A given impulse.
    const vm::Float3 up{0.0f, 16.0f, 0.0f};
    HOBJECT second = Crate({5.0f, 10.0f, 0.0f});
    Physics.BounceObject(&up, second);
    EXPECT_NEAR(Body(second).vLinearVelocity.y, 2.0f, 1e-5f);

    // At a point: the impulse at its place in the object's space.
    HOBJECT third = Crate({10.0f, 10.0f, 0.0f});
    const vm::Float3 side{0.0f, 0.0f, 8.0f};
    const vm::Float3 at{10.0f, 10.5f, 0.0f};
    Physics.PushObjectAtPoint(&at, third, &side);
    info = Body(third);
    EXPECT_NEAR(info.vLinearVelocity.z, 1.0f, 1e-5f);
    EXPECT_GT(std::fabs(info.vAngularVelocity.x), 0.1f);

    // A static body is never pushed.
    HOBJECT shed = Add("crate.x", {20.0f, 0.0f, 0.0f}, 5);
    Physics.AddBoxBody(shed);
    ASSERT_TRUE(shed->bStaticBody);
    Physics.PushObjectAtPoint(&at, shed, &side);
    EXPECT_EQ(Body(shed).vLinearVelocity.z, 0.0f);

    // No vehicle, no chassis: nothing.
    Physics.PushVehicle(crate, &up);
    Physics.BounceObject(&up, nullptr);
}

TEST_F(PhysicsImpulses, ConsoleValuesOfThePlayersVehicle)
{
    float dirt = -1.0f;
    float wear = -1.0f;
    EXPECT_FALSE(ConsoleGetVehicleWear(&dirt, &wear));
    ConsoleSetVehicleDirt(0.5f);   // no current object: nothing

    HOBJECT vehicle = Vehicle(0.0f);
    HOBJECT behind = Vehicle(5.0f);
    HOBJECT front = Vehicle(-5.0f);
    HOBJECT other = Vehicle(10.0f);
    vehicle->hTruck->hRearPartner = behind;
    vehicle->hTruck->hFrontPartner = front;
    Player.m_hObject = vehicle;
    ConsoleSetVehicleDirt(0.4f);
    ConsoleSetVehicleWear(0.7f);
    for (HOBJECT object : {vehicle, behind, front}) {
        EXPECT_FLOAT_EQ(object->fDirt, 0.4f);
        EXPECT_FLOAT_EQ(object->fWear, 0.7f);
        EXPECT_GE(object->hTruck->dwAwakeCounter, 15u);
    }
    EXPECT_EQ(other->fDirt, 0.0f);
    ASSERT_TRUE(ConsoleGetVehicleWear(&dirt, &wear));
    EXPECT_FLOAT_EQ(dirt, 0.4f);
    EXPECT_FLOAT_EQ(wear, 0.7f);

    ConsoleUnlockAllTractors();
    for (HOBJECT object : {vehicle, behind, front, other})
        EXPECT_EQ(object->hTruck->bOwned, 1);
    Player.m_hObject = nullptr;
}

} // namespace
