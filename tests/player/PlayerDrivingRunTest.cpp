// The sample tractor driven through the player's driving update on a flat
// ground with each gearbox: the throttle key moves it forward (a manual
// gearbox within its gear's speed), the player follows the chassis, fuel is
// used, and without pedals it brakes to a stop.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/input/CommandMgr.h"
#include "core/objects/FinalizeObject.h"
#include "physics/vehicles/Truck.h"
#include "render/meshes/MeshSockets.h"
#include "world/GameState.h"

namespace {

using namespace physicstest;

constexpr int CMD_THROTTLE = 3;
constexpr int CMD_BRAKE = 4;

class PlayerDrivingRun : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        AddGround(200.0f);
        meshes().SetBox("prefabs\\pojazdy\\tractor01\\tractor_nocenter.x", {{-0.65f, 0.45f, -1.75f}, {0.65f, 2.5f, 1.85f}});
        meshes().SetBox("prefabs\\pojazdy\\tractor01\\wheel_front.x", {{-0.13f, -0.4f, -0.4f}, {0.13f, 0.4f, 0.4f}});
        meshes().SetBox("prefabs\\pojazdy\\tractor01\\wheel_rear.x", {{-0.2f, -0.65f, -0.65f}, {0.2f, 0.65f, 0.65f}});
        MeshSocketsMgr::LoadAll();
        Physics.ReadVehicleScripts();
        CommandMgr.SetDefaults();
        std::memset(CommandMgr.m_KeyStates, 0, sizeof(CommandMgr.m_KeyStates));
        g_Settings.GameActive = 1;
        g_GameState = strGameState{};
    }
    void TearDown() override
    {
        std::memset(CommandMgr.m_KeyStates, 0, sizeof(CommandMgr.m_KeyStates));
        Player.StopEngineSound();
        Player.m_bJazda = 0;
        Player.m_hObject = nullptr;
        Player.m_fSpeed = 0.0f;
        Player.m_fRevs = 0.0f;
        Player.m_fTimeInVehicle = 0.0f;
        g_GameState = strGameState{};
        PhysicsWorld::TearDown();
    }

    // Frames of the driving update with the throttle or the brake key down
    // (or neither).
    static void Drive(float seconds, bool throttle, bool brake = false)
    {
        CommandMgr.m_KeyStates[CommandMgr.m_Bindings[CMD_THROTTLE][0]] = throttle ? 1 : 0;
        CommandMgr.m_KeyStates[CommandMgr.m_Bindings[CMD_BRAKE][0]] = brake ? 1 : 0;
        const int frames = static_cast<int>(std::lround(seconds / 0.01f));
        for (int i = 0; i < frames; ++i) {
            Player.m_fThrottlePedal = throttle ? 1.0f : 0.0f;
            Player.m_fBrakeInput = brake ? 1.0f : 0.0f;
            Player.UpdateDriving();
        }
    }
};

TEST_F(PlayerDrivingRun, EveryGearboxDrivesTheTractorAndStopsItWithoutPedals)
{
    enum class Box { Manual, Cvt, Automatic };
    for (const Box box : {Box::Manual, Box::Cvt, Box::Automatic}) {
        SCOPED_TRACE(static_cast<int>(box));
        strVehicleDsc* dsc = FindVehicleDsc("prefabs\\pojazdy\\tractor01\\tractor_nocenter.x");
        ASSERT_TRUE(dsc);
        dsc->automatic = box == Box::Automatic ? 1 : 0;
        HOBJECT tractor = Add("prefabs\\pojazdy\\tractor01\\tractor_nocenter.x", {0.0f, 0.05f, 0.0f});
        FinalizeObject(tractor);
        ASSERT_TRUE(tractor->hTruck);
        strTruck* t = tractor->hTruck;
        const float tank = t->fFuel;
        ASSERT_GT(tank, 0.0f);
        Player.m_hObject = tractor;
        Player.m_bJazda = 1;
        Player.m_fTimeInVehicle = 1.0f;
        Player.m_fStatistics[0] = 0.0f;
        Player.m_vLastPosition = tractor->vPosition;
        g_GameState = strGameState{};
        g_GameState.Cvt = box == Box::Cvt ? 1 : 0;
        g_GameState.ManualGears = dsc->manual[0];
        g_GameState.ManualRanges = dsc->manual[1];
        t->dwGear = 2;
        Physics.ReleaseTruckControls(tractor);
        Physics.SetTruckActive(tractor, &Physics, false);
        Physics.WakeTruck(tractor);

        Drive(4.0f, true);
        EXPECT_GT(tractor->vPosition.z, 3.0f);
        EXPECT_NEAR(tractor->vPosition.x, 0.0f, 0.5f);
        EXPECT_GT(Player.m_fSpeed, 1.0f);
        EXPECT_EQ(Player.m_bForward, 1);
        if (box == Box::Manual) {
            // Held near the gear's top speed (the engine at 5500).
            EXPECT_LT(Player.m_fSpeed, Player.m_fTopSpeedHint + 0.5f);
        }
        EXPECT_FLOAT_EQ(Player.m_vPosition.z, tractor->vPosition.z);
        EXPECT_GT(Player.m_fRevs, 0.2f);
        EXPECT_LT(t->fFuel, tank);
        EXPECT_GT(Player.m_fStatistics[0], 0.0f);

        // Without pedals the manual and automatic drives brake by themselves;
        // a CVT drive rolls on until the brake key.
        Drive(6.0f, false, box == Box::Cvt);
        EXPECT_LT(std::fabs(Player.m_fSpeed), 0.2f);
        EXPECT_TRUE(std::isfinite(Player.m_fRevs));
        Player.m_hObject = nullptr;
        Engine.DeleteObject(tractor);
        dsc->automatic = 0;
    }
}

} // namespace
