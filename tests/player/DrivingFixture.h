// A player at the wheel of a hand-made tractor without a physics body, for
// the tests of the driving keys, the drive models and the driving update.
#pragma once

#include "audio/SoundMgr.h"
#include "core/engine/Settings.h"
#include "core/input/CommandMgr.h"
#include "core/input/Controllers.h"
#include "core/objects/Object.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"
#include "ui/Menu.h"
#include "world/GameState.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace drivingtest {

constexpr float DT = 0.01f;
constexpr int CMD_RIGHT = 6;
constexpr int CMD_LEFT = 5;
constexpr int CMD_GEAR_UP = 21;
constexpr int CMD_GEAR_DOWN = 22;

// A player at the wheel of a hand-made tractor (no physics body): a manual
// gearbox of 4 gears and 4 ranges, fuel in the tank.
class Driving : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Dsc = std::make_unique<strVehicleDsc>();
        std::memset(m_Dsc.get(), 0, sizeof(strVehicleDsc));
        EPhysics::InitVehicleDsc(m_Dsc.get());
        m_Dsc->BHP = 40.0f;
        m_Dsc->max_vel = 28.0f;
        m_Dsc->Mass = 1800.0f;
        m_Dsc->traktor = 1;
        m_Truck = std::make_unique<strTruck>();
        m_Truck->pDsc = m_Dsc.get();
        m_Truck->traktor = 1;
        m_Truck->fFuel = 50.0f;
        m_Object = std::make_unique<strObject>();
        m_Object->bActive = 1;
        m_Object->hTruck = m_Truck.get();
        m_Truck->hObject = m_Object.get();
        m_Player = std::make_unique<CPlayer>();
        CPlayer& p = *m_Player;
        p.m_hObject = m_Object.get();
        p.m_bJazda = 1;
        p.m_fTimeInVehicle = 5.0f;
        p.m_fFrameTime = DT;
        g_GameState = strGameState{};
        g_GameState.ManualGears = 4;   // gears
        g_GameState.ManualRanges = 4;   // ranges
        CommandMgr.SetDefaults();
        std::memset(CommandMgr.m_KeyStates, 0, sizeof(CommandMgr.m_KeyStates));
        g_Settings = strEngineSettings{};
        g_Settings.GameActive = 1;
        g_Controllers.selected = -1;
        Menu.m_bOn = 0;
        Panel.m_dwWarning = 0;
        Panel.m_fWarningTime = 0.0f;
        MainGame.m_StartupFrames = 100;
    }
    void TearDown() override
    {
        m_Player->StopEngineSound();
        std::memset(CommandMgr.m_KeyStates, 0, sizeof(CommandMgr.m_KeyStates));
        g_GameState = strGameState{};
        g_Settings = strEngineSettings{};
        MainGame.m_StartupFrames = 0;
    }

    static void Key(int command, bool down) { CommandMgr.m_KeyStates[CommandMgr.m_Bindings[command][0]] = down ? 1 : 0; }
    // Holds the command's key for the time, then one frame released.
    void HoldFor(int command, float seconds)
    {
        const int frames = static_cast<int>(std::lround(seconds / DT));
        Key(command, true);
        for (int i = 0; i < frames; ++i)
            m_Player->HandleVehicleInput();
        Key(command, false);
        m_Player->HandleVehicleInput();
    }

    std::unique_ptr<strVehicleDsc> m_Dsc;
    std::unique_ptr<strTruck> m_Truck;
    std::unique_ptr<strObject> m_Object;
    std::unique_ptr<CPlayer> m_Player;
};

} // namespace drivingtest
