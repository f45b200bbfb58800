// A fixture for physics tests: the global physics world created fresh for
// each test over the global engine, box meshes with collision data from a
// mesh manager of the test's own, and helpers to add objects and run steps.
#pragma once

#include "core/Console.h"
#include "core/Engine.h"
#include "core/Settings.h"
#include "core/TextCase.h"
#include "environment/Terrain.h"
#include "physics/Physics.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "render/MeshMgr.h"
#include "tests/TestSupport.h"
#include "world/MainGame.h"
#include "world/SaveMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace physicstest {

struct strBox {
    vm::Float3 min;
    vm::Float3 max;
};

// Every file gives a box mesh (a unit cube unless the test set another box
// for the file) with its collision copy: 8 corners and 12 triangles.
class BoxMeshMgr : public EMeshMgr {
public:
    ~BoxMeshMgr() override
    {
        for (auto& mesh : m_Meshes)
            ReleaseMeshData(mesh.get());
    }

    void SetBox(const char* fileName, strBox box) { m_Boxes.push_back({fileName, box}); }

    strMesh* GetMesh(const char* fileName) override
    {
        if (!fileName || !fileName[0] || std::strstr(fileName, "missing"))
            return nullptr;
        for (const auto& mesh : m_Meshes)
            if (StrCmpNoCase(mesh->szName, fileName) == 0)
                return mesh.get();
        strBox box{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
        for (const auto& entry : m_Boxes)
            if (StrCmpNoCase(entry.first.c_str(), fileName) == 0)
                box = entry.second;
        auto mesh = std::make_unique<strMesh>();
        mesh->dwSlot = static_cast<uint32_t>(m_Meshes.size());
        std::snprintf(mesh->szName, sizeof(mesh->szName), "%s", fileName);
        mesh->vBoxMin = box.min;
        mesh->vBoxMax = box.max;
        for (int i = 0; i < 8; ++i)
            mesh->CollisionVertices.push_back({(i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                                               (i & 4) ? box.max.z : box.min.z, 0.0f});
        // Two triangles per face of the cube (corner bit 0 = x, 1 = y, 2 = z).
        const uint32_t faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
        for (const auto& f : faces)
            for (uint32_t k : {f[0], f[1], f[2], f[0], f[2], f[3]})
                mesh->CollisionIndices.push_back(k);
        mesh->dwCollisionVertices = 8;
        mesh->dwCollisionFaces = 12;
        m_Meshes.push_back(std::move(mesh));
        return m_Meshes.back().get();
    }

private:
    std::vector<std::unique_ptr<strMesh>> m_Meshes;
    std::vector<std::pair<std::string, strBox>> m_Boxes;
};

inline bool Logged(const std::string& line)
{
    const std::string log = testsupport::ReadWholeFile(plat::NativePath("!console.txt"));
    return ("\n" + log).find("\n" + line + "\n") != std::string::npos;
}

inline int CountLogged(const std::string& line)
{
    const std::string log = "\n" + testsupport::ReadWholeFile(plat::NativePath("!console.txt"));
    int count = 0;
    for (size_t at = log.find("\n" + line + "\n"); at != std::string::npos; at = log.find("\n" + line + "\n", at + 1))
        ++count;
    return count;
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
        Player.m_hCurrentObject = nullptr;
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
