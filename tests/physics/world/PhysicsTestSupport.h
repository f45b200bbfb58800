// A fixture for physics tests: the global physics world created fresh for
// each test over the global engine, box meshes with collision data from a
// mesh manager of the test's own, and helpers to add objects and run steps.
#pragma once

#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "environment/Terrain.h"
#include "physics/Physics.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "render/meshes/MeshMgr.h"
#include "render/meshes/MeshSockets.h"
#include "tests/physics/world/BoxMeshes.h"
#include "tests/TestSupport.h"
#include "world/MainGame.h"
#include "world/SaveMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace physicstest {

using testsupport::Logged;

inline int CountLogged(const std::string& line) { return testsupport::LoggedCount(line); }

// The point within 1e-4 of the one wanted, on each axis.
inline void ExpectNear3(const vm::Float3& got, vm::Float3 want, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

inline strBodyInfo Body(HOBJECT object)
{
    strBodyInfo info;
    EXPECT_TRUE(object && GetBodyInfo(object->pBody, &info));
    return info;
}

inline float ConsoleValue(const char* name)
{
    const strConsoleVariable* variable = Console.FindVariable(name);
    return variable ? variable->value : -1.0f;
}

// Gives an object record (in the table or not, of any kind) a static cube
// of the half size around the point, with the record as its user pointer.
// The caller removes it (EPhysics::RemoveObjectBody).
inline void PlaceRayTarget(strObject& object, vm::Float3 centre, float half)
{
    const uint8_t type = object.ObjectType;
    const uint8_t active = object.bActive;
    object.ObjectType = OBJECT_MESH;
    object.bActive = 1;
    object.vPosition = centre;
    object.vScale = vm::Float3{1.0f, 1.0f, 1.0f};
    InitOrientation(&object.Orientation);
    object.vMeshMin = vm::Float3{-half, -half, -half};
    object.vMeshMax = vm::Float3{half, half, half};
    Physics.AddBoxBody(&object);
    object.ObjectType = type;
    object.bActive = active;
}

class PhysicsWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::RemoveFile("!console.txt");
        g_Settings = strEngineSettings{};
        Engine.m_FrameTime = 0.01f;
        MainGame.m_StartupFrames = 100;
        SaveMgr.m_bLoading = 0;
        SaveMgr.m_bWorldFromSave = 0;
        SaveMgr.m_FramesSinceLoad = 0;
        Player.m_hObject = nullptr;
        Player.m_hGroundObject = nullptr;
        InstallMeshMgr(&m_Meshes);
        Physics.Create();
    }
    void TearDown() override
    {
        Engine.DeleteAllObjects();
        Physics.Delete();
        Terrain.m_pPositions = nullptr;
        Terrain.m_dwWidth = 0;
        Terrain.m_dwHeight = 0;
        InstallMeshMgr(nullptr);
        g_Settings = strEngineSettings{};
        MainGame.m_StartupFrames = 0;
    }

    BoxMeshMgr& meshes() { return m_Meshes; }

    static HOBJECT Add(const char* file, vm::Float3 position, uint32_t flags = 1, vm::Float3 scale = {1.0f, 1.0f, 1.0f})
    {
        strObjectParams params;
        params.iFlags = static_cast<int32_t>(flags);
        params.vPosition = position;
        params.vScale = scale;
        std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", file);
        HOBJECT object = Engine.AddObject(&params);
        EXPECT_NE(object, nullptr) << file;
        return object;
    }

    // One mesh socket file per (mesh, lines) pair, written as
    // "scripts\mesh_sockets\<tag>_<n>.txt", then all socket files loaded.
    static void LoadSocketFiles(const char* tag, const std::vector<std::pair<const char*, const char*>>& files)
    {
        plat::CreateFolder("scripts\\mesh_sockets");
        int n = 0;
        for (const auto& [mesh, lines] : files) {
            const std::string name = std::string("scripts\\mesh_sockets\\") + tag + "_" + std::to_string(n++) + ".txt";
            testsupport::WriteWholeFile(plat::NativePath(name.c_str()), std::string("mesh_filename ") + mesh + "\r\n" + lines);
        }
        MeshSocketsMgr::LoadAll();
    }

    // The vehicle script written as "scripts\vehicles\fixtures\<file>" and
    // read as the only vehicle descriptions.
    static void LoadFixtureVehicles(const char* file, const std::string& script)
    {
        plat::CreateFolder("scripts\\vehicles\\fixtures");
        const std::string path = std::string("scripts\\vehicles\\fixtures\\") + file;
        testsupport::WriteWholeFile(plat::NativePath(path.c_str()), script);
        Physics.m_dwVehicleDsc = 0;
        Physics.ReadVehicleScript(path.c_str(), file);
    }

    // Builds the named fixture vehicle at the place.
    static HOBJECT FixtureVehicle(const char* name, vm::Float3 at)
    {
        for (uint32_t i = 0; i < Physics.m_dwVehicleDsc; ++i) {
            if (std::strcmp(Physics.m_VehicleDsc[i].name, name) != 0)
                continue;
            HOBJECT object = Add(Physics.m_VehicleDsc[i].prefab, at, OBJECT_DEFAULT_FLAGS);
            Physics.CreateTruckForObject(object);
            EXPECT_TRUE(object && object->hTruck) << name;
            return object;
        }
        ADD_FAILURE() << "no fixture " << name;
        return nullptr;
    }

    // A static box ground whose top is at y = 0: x and z in -half..half.
    HOBJECT AddGround(float half = 50.0f)
    {
        m_Meshes.SetBox("ground.x", {{-half, -1.0f, -half}, {half, 0.0f, half}});
        HOBJECT ground = Add("ground.x", {0.0f, 0.0f, 0.0f}, 5);
        Physics.AddTriMeshBody(ground);
        return ground;
    }

    // Runs the physics step for the time in frames of dt.
    static void Run(float seconds, float dt = 0.01f)
    {
        Engine.m_FrameTime = dt;
        const int frames = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < frames; ++i)
            Physics.Update();
    }

private:
    BoxMeshMgr m_Meshes;
};

} // namespace physicstest
