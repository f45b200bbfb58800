// The grass manager: the crop table and the grass instance tables rebuilt by
// the grass worker.
//
// Stand-in until grass is built (fields, crops and farm economy): the crop
// table is not read and grass is off, so the worker's pass returns at once.
// The farm subsystem replaces this unit.
#pragma once

#include <atomic>
#include <cstdint>

namespace plat::gpu { class Context; }
namespace vm { struct Float3; }

// A cell of the grass grid (1.7 m squares).
struct strGrassGridCell {
    const char* szMesh;     // the grass mesh of the cell, null when it has none
    int8_t Rotation[3];     // x 0.01 for the rotation vector
    uint8_t Scale;          // / 127 + 1 for the scale
};

class EPlantGrassMgr {
public:
    EPlantGrassMgr();
    virtual ~EPlantGrassMgr();
    EPlantGrassMgr(const EPlantGrassMgr&) = delete;
    EPlantGrassMgr& operator=(const EPlantGrassMgr&) = delete;

    // Engine start: the crop table.
    void ReadCrops();
    // The grass worker's pass, run while it holds the grass mutex.
    void MTUpdate();
    // Per-world grass: made at world entry, all released at world leave.
    void CreateAll();
    void ReleaseAll();
    // Render sequence, while holding the grass mutex and only when
    // m_bTablesBuilt is set: uploads the instance tables the worker built.
    void CheckIfRebuild();
    // The scene pass: the grass (off until grass exists).
    void Render(plat::gpu::Context* context);
    // The grid cell under a world point; null without a grass grid (always,
    // until grass exists).
    const strGrassGridCell* GetGridCell(const vm::Float3& point) const;

    // Set by the grass worker when it has built new instance tables.
    std::atomic<bool> m_bTablesBuilt{false};
};

extern EPlantGrassMgr& PlantGrassMgr;
