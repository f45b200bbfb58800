// A mesh manager for physics tests and benchmarks: every file gives a box
// mesh (a unit cube unless a box was set for the file) with its collision
// copy, 8 corners and 12 triangles; files whose name contains "missing"
// fail to load. Install it with InstallMeshMgr.
#pragma once

#include "core/base/TextCase.h"
#include "render/meshes/MeshMgr.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace physicstest {

struct strBox {
    vm::Float3 min;
    vm::Float3 max;
};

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

} // namespace physicstest
