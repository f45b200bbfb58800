// A mesh manager for tests and benchmarks that hands out meshes and skinned
// instances without a GPU: every file gives a mesh with the box
// (-1, -2, -3)..(1, 2, 3), except files whose name contains "missing", which
// fail to load. Install it with InstallMeshMgr for the objects to use it.
#pragma once

#include "core/base/TextCase.h"
#include "render/meshes/MeshMgr.h"
#include "render/skin/SkinMesh.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

class StandInSkinMesh : public ESkinMesh {
public:
    void Load(const char* fileName) override
    {
        m_bValid = fileName && !std::strstr(fileName, "missing") ? 1 : 0;
        m_fRadius = 1.5f;
    }
};

class StandInMeshMgr : public EMeshMgr {
public:
    static constexpr vm::Float3 BOX_MIN{-1.0f, -2.0f, -3.0f};
    static constexpr vm::Float3 BOX_MAX{1.0f, 2.0f, 3.0f};

    strMesh* GetMesh(const char* fileName) override
    {
        if (!fileName || !fileName[0] || std::strstr(fileName, "missing"))
            return nullptr;
        for (const auto& mesh : m_Meshes)
            if (StrCmpNoCase(mesh->szName, fileName) == 0)
                return mesh.get();
        auto mesh = std::make_unique<strMesh>();
        mesh->dwSlot = static_cast<uint32_t>(m_Meshes.size());
        std::snprintf(mesh->szName, sizeof(mesh->szName), "%s", fileName);
        mesh->bFromCache = 1;
        mesh->vBoxMin = BOX_MIN;
        mesh->vBoxMax = BOX_MAX;
        mesh->fRadius = std::sqrt(1.0f + 4.0f + 9.0f);
        m_Meshes.push_back(std::move(mesh));
        return m_Meshes.back().get();
    }

    ESkinMesh* NewSkinMesh() override { return new StandInSkinMesh(); }

private:
    std::vector<std::unique_ptr<strMesh>> m_Meshes;
};

// Installs a stand-in mesh manager for the life of the object.
class ScopedStandInMeshes {
public:
    ScopedStandInMeshes() { InstallMeshMgr(&m_Manager); }
    ~ScopedStandInMeshes() { InstallMeshMgr(nullptr); }
    ScopedStandInMeshes(const ScopedStandInMeshes&) = delete;
    ScopedStandInMeshes& operator=(const ScopedStandInMeshes&) = delete;

private:
    StandInMeshMgr m_Manager;
};
