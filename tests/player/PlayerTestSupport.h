// A fixture for player tests: the global physics world over the global
// engine (box meshes, see tests/physics/world/PhysicsTestSupport.h), a fresh
// global player, the default key bindings with every key up, a fixed frame
// time and a fixed random seed, and helpers to add markers and vehicles,
// hold commands and run the player's frames.
#pragma once

#include "core/base/Random.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/CommandMgr.h"
#include "core/objects/FinalizeObject.h"
#include "core/objects/ObjectOps.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "render/meshes/MeshSockets.h"
#include "tests/physics/world/PhysicsTestSupport.h"
#include "tests/TestSupport.h"
#include "ui/Menu.h"
#include "world/GameState.h"
#include "world/MainGame.h"
#include "world/SaveMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

namespace playertest {

using physicstest::CountLogged;
using testsupport::Logged;

constexpr float kFrameTime = 0.02f;              // every player frame of these tests
constexpr unsigned kSeed = 1234;                  // the generator's fixed seed in every test
constexpr char kHeroFile[] = "prefabs\\special\\hero.x";
constexpr char kMarkerFile[] = "prefabs\\special\\marker.x";
constexpr char kTractorFile[] = "prefabs\\pojazdy\\tractor01\\tractor_nocenter.x";

// Puts the global player back to a freshly constructed one (the one
// instance lives for the whole process; its destructor frees nothing).
inline void ResetPlayer()
{
    Player.~CPlayer();
    new (&Player) CPlayer();
}

// Holds (or lets go) the primary key of a command of the default bindings.
inline void HoldCommand(int command, bool down)
{
    const int32_t key = CommandMgr.m_Bindings[command][0];
    if (key > 0 && key < MAX_KEY_CODES)
        CommandMgr.m_KeyStates[key] = down ? 1 : 0;
}

inline void ReleaseAllKeys()
{
    for (uint8_t& state : CommandMgr.m_KeyStates)
        state = 0;
}

class PlayerWorld : public physicstest::PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        FixRandomSeed(kSeed);
        CommandMgr.SetDefaults();
        ReleaseAllKeys();
        ResetPlayer();
        g_GameState = strGameState{};
        g_Settings.GameActive = 1;
        Menu.m_bOn = 0;
        SaveMgr.m_bSavePending = 0;
        Engine.m_FrameTime = kFrameTime;
        MainGame.m_StartupFrames = 100;
        // The hero: 0.5 x 1.84 x 0.5 standing on its origin.
        meshes().SetBox(kHeroFile, {{-0.25f, 0.0f, -0.25f}, {0.25f, 1.84f, 0.25f}});
        meshes().SetBox(kMarkerFile, {{-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}});
    }
    void TearDown() override
    {
        ReleaseAllKeys();
        PhysicsWorld::TearDown();   // deletes every object and the physics world
        ResetPlayer();
        g_GameState = strGameState{};
        g_Settings.GameActive = 0;
        Menu.m_bOn = 0;
        SaveMgr.m_bSavePending = 0;
        Physics.m_dwVehicleDsc = 0;
        ReleaseFixedRandomSeed();
    }

    // A named marker object (a small box without collision) at the point,
    // turned by the yaw (radians about the vertical axis, 0 facing +z).
    static HOBJECT AddMarker(const char* name, vm::Float3 position, float yaw = 0.0f)
    {
        HOBJECT object = Add(kMarkerFile, position, 1);
        if (!object)
            return nullptr;
        std::snprintf(object->szName, sizeof(object->szName), "%s", name);
        strOrientation heading;
        SetOrientationEuler(&heading, yaw, 0.0f, 0.0f);
        SetObjectOrientation(object, &heading);
        UpdateObjectMatrix(object);
        return object;
    }

    // The player entered into the world as a game start does it: the hero at
    // "game_start_point" (when one was added), the world frames counted from
    // the start so that the walking begins.
    static void EnterWorld()
    {
        Player.OnEnterWorld();
        MainGame.m_StartupFrames = 100;
    }

    // Runs the player's frames (the physics step is inside) at the fixed
    // frame time.
    static void RunFrames(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            Engine.m_FrameTime = kFrameTime;
            ++Engine.m_FrameNumber;
            Player.Update();
        }
    }

    // The sample tractor of the game folder ("scripts\vehicles\tractor.txt"
    // with its generated sockets) on box meshes, built and finished at the
    // point, facing +z. Owned unless told otherwise.
    HOBJECT AddSampleTractor(vm::Float3 position, bool owned = true, const char* name = "tractor01")
    {
        meshes().SetBox(kTractorFile, {{-0.65f, 0.45f, -1.75f}, {0.65f, 2.5f, 1.85f}});
        meshes().SetBox("prefabs\\pojazdy\\tractor01\\wheel_front.x", {{-0.13f, -0.4f, -0.4f}, {0.13f, 0.4f, 0.4f}});
        meshes().SetBox("prefabs\\pojazdy\\tractor01\\wheel_rear.x", {{-0.2f, -0.65f, -0.65f}, {0.2f, 0.65f, 0.65f}});
        MeshSocketsMgr::LoadAll();
        if (Physics.m_dwVehicleDsc == 0)
            Physics.ReadVehicleScripts();
        HOBJECT tractor = Add(kTractorFile, position, 5);
        if (!tractor)
            return nullptr;
        std::snprintf(tractor->szName, sizeof(tractor->szName), "%s", name);
        FinalizeObject(tractor);
        EXPECT_TRUE(tractor->hTruck) << "the sample tractor was not built";
        if (tractor->hTruck && owned)
            tractor->hTruck->bOwned = 1;
        return tractor;
    }

    // A fixture description "scripts\vehicles\fixtures\<file>" read after
    // the ones already read ("Vehicle <file>", "prefab <body>" and the
    // lines). The body gets four wheel sockets and a driver's seat; build a
    // vehicle of it with AddVehicle.
    void AddVehicleScript(const char* file, const char* body, const std::string& lines)
    {
        plat::CreateFolder("scripts\\vehicles\\fixtures");
        plat::CreateFolder("scripts\\mesh_sockets");
        meshes().SetBox(body, {{-1.0f, 0.0f, -2.0f}, {1.0f, 1.6f, 2.0f}});
        meshes().SetBox("models\\fixture_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        const std::string sockets = std::string("scripts\\mesh_sockets\\fixture_") + file;
        testsupport::WriteWholeFile(plat::NativePath(sockets.c_str()),
                                    std::string("mesh_filename ") + body +
                                        "\r\nsocket wfl -0.9 1.5 0.4\r\nsocket wfr 0.9 1.5 0.4\r\n"
                                        "socket wrl -0.9 -1.5 0.4\r\nsocket wrr 0.9 -1.5 0.4\r\n"
                                        "socket kierowca 0 -0.5 1.6\r\n");
        MeshSocketsMgr::LoadAll();
        const std::string path = std::string("scripts\\vehicles\\fixtures\\") + file;
        testsupport::WriteWholeFile(plat::NativePath(path.c_str()),
                                    std::string("Vehicle ") + file + "\nprefab " + body + "\ntraktor\nplayer_can_drive\n" +
                                        "front_wheel models\\fixture_wheel.x wfl 1\nfront_wheel models\\fixture_wheel.x wfr 1\n"
                                        "rear_wheel models\\fixture_wheel.x wrl 1\nrear_wheel models\\fixture_wheel.x wrr 1\n" +
                                        lines);
        Physics.ReadVehicleScript(path.c_str(), file);
    }

    // A vehicle of a description already read, built and finished at the
    // point, named and owned.
    static HOBJECT AddVehicle(const char* body, vm::Float3 position, const char* name)
    {
        HOBJECT vehicle = Add(body, position, 5);
        if (!vehicle)
            return nullptr;
        std::snprintf(vehicle->szName, sizeof(vehicle->szName), "%s", name);
        FinalizeObject(vehicle);
        EXPECT_TRUE(vehicle->hTruck) << body;
        if (vehicle->hTruck)
            vehicle->hTruck->bOwned = 1;
        return vehicle;
    }
};

} // namespace playertest
