// The grass manager: the crop table and the grass instance tables rebuilt by
// the grass worker.
//
// Stand-in for the grass itself until grass is built (fields, crops and farm
// economy): grass is off, so the worker's pass returns at once. The crop
// table is read and its prefabs are made and released (farm/CropTable.cpp).
#pragma once

#include "farm/CropTable.h"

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

    // Engine start: the crop table from "scripts\crops.txt"; a missing file
    // logs "FAILED to read scripts\crops.txt!" (also into "!error.txt").
    void ReadCrops();
    // The engine prefabs of every crop model (world set-up of the grass) and
    // their release (the descriptor links stay).
    void CreateCropPrefabs();
    void ReleaseCropPrefabs();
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

    // Crop kinds 0..10 with their model lists.
    strCrop CropTable[MAX_CROPS];

    // Set by the grass worker when it has built new instance tables.
    std::atomic<bool> m_bTablesBuilt{false};
};

extern EPlantGrassMgr& PlantGrassMgr;
