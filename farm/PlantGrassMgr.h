// The grass manager: wild grass from the world's grass placement file and the
// crops, stubble and orchard grass of the fields, drawn as instanced models
// from 256 instance tables the grass worker ("MTPGRassMgrUpdate") rebuilds
// around the camera; the crop table (farm/CropTable.cpp).
//
// The grass placement file "<world>.pgr" (game folder, little-endian): int32
// version 1, a 44-byte header (strGrassHeader), then entry count x 12-byte
// grass points (strGrassPoint), row by row: point (c, r) is entry
// c + r x columns, at x = minimum x + c x 1.7, z = minimum z + r x 1.7. A file
// whose entries do not all follow the header, whose entries do not cover the
// columns x rows grid, or whose bounds are not finite and ordered is refused
// like a missing one.
//
// Threads: the worker builds the tables (PlantGrassWork.cpp) holding the grass
// mutex while m_bTablesBuilt is clear; the main thread uploads them holding
// the same mutex and clears the flag. The worker reads field cells through
// PlantFlagsOf only.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "farm/CropTable.h"
#include "platform/math/VMath.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace plat::gpu {
class Context;
struct Buffer;
} // namespace plat::gpu

struct strPlant;

constexpr int MAX_GRASS_DEFS = 8;
constexpr int MAX_GRASS_DEFS_PREFABS = 228;           // prefab numbers 1..228
constexpr uint32_t GRASS_NO_PREFAB = MAX_GRASS_DEFS_PREFABS;   // shared index of a '*' entry
constexpr int GRASS_NAME_CHARS = 256;
constexpr int MAX_GRASS_INSTANCE_TABLES = 256;
constexpr uint32_t MAX_GRASS_INSTANCES = 1024;        // per table
constexpr uint32_t GRASS_TABLE_BYTES = MAX_GRASS_INSTANCES * 64;
constexpr float GRASS_GRID_STEP = 1.7f;
constexpr int32_t PGR_VERSION = 1;
constexpr uint32_t PGR_HEADER_BYTES = 44;
constexpr uint32_t PGR_POINT_BYTES = 12;

// One grass point of the placement file (12 bytes).
struct strGrassPoint {
    float fHeight;          // world y of the grass
    uint8_t byPrefab;       // 1..228; 0, 255 (and 229..254): no grass
    int8_t Direction[3];    // x, y, z in hundredths (abs of y is used)
    uint8_t byOffset;       // bits 4-6 x in 0.25 m, bit 7 x negative; bits 0-2 z, bit 3 z negative
    int8_t Scale;           // the y scale is abs(1 + Scale / 127)
    uint8_t Unread10[2];
};
static_assert(sizeof(strGrassPoint) == PGR_POINT_BYTES, "12-byte grass points");

// The placement file's header (44 bytes after the version).
struct strGrassHeader {
    float vPoint[3];        // only [1] is used: the y of GetGridPoint
    float fMinX, fMaxX, fMinZ, fMaxZ;
    uint32_t dwColumns, dwRows, dwEntries;
    uint32_t dwReserved;    // not read: cleared by the reader
};
static_assert(sizeof(strGrassHeader) == PGR_HEADER_BYTES, "44-byte header");

// The grass point at a place, for the debug display.
struct strGrassGridCell {
    const char* szMesh;     // the grass prefab's name, null when the point has none
    int8_t Rotation[3];     // direction x 0.01
    int8_t Scale;           // the y scale is abs(Scale / 127 + 1)
};

// A "texture" line of the grass definitions and the prefabs that follow it.
struct strGrassDef {
    char szName[GRASS_NAME_CHARS];
    uint32_t dwFirstPrefab;     // index of its first prefab name
    uint32_t dwPrefabs;
};

struct strGrassPrefab {
    char szName[GRASS_NAME_CHARS];
    HOBJECT hPrefab;            // owned when dwIndex is this entry's own number
    uint32_t dwIndex;           // the entry owning the prefab; GRASS_NO_PREFAB for '*'
    strPlantDsc* pDsc;
};

// Worker side of one instance table (null prefab: free).
struct strGrassInstanceTable {
    HOBJECT hPrefab;
    uint32_t dwCount;
    vm::Float4x4 Matrices[MAX_GRASS_INSTANCES];   // transposed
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
    // The engine prefabs of every crop model and their release.
    void CreateCropPrefabs();
    void ReleaseCropPrefabs();

    // World entry and exit.
    void CreateAll();
    void ReleaseAll();
    // The grass definitions of the field script that names the current world.
    void FindGrassFile();
    void ReadGrassDefs(const char* path);
    void ClearGrassDefs();
    void CreateHPrefabs();
    void ReleaseHPrefabs();
    // Reads "<world>.pgr"; false (and no grass) when missing or refused.
    bool LoadPlants();
    void FreePoints();

    // Grid cell of a point: below the minimum 0, at or above the maximum the
    // column (row) count.
    void GetGridCell(uint32_t* column, uint32_t* row, const vm::Float3& point) const;
    void GetGridPoint(vm::Float3* point, uint32_t column, uint32_t row) const;
    // The grass point under a world point; null outside the grid or without
    // grass. Main thread (the debug display).
    const strGrassGridCell* GetGridCell(const vm::Float3& point) const;
    // The prefab name of a prefab number; null for 0 and 229..255.
    const char* PrefabName(uint8_t prefab) const;

    // The worker's pass (PlantGrassWork.cpp), holding the grass mutex.
    void MTUpdate();
    // The pass with the camera and world-start frame given.
    void MTUpdateAt(const vm::Float3& camera, uint32_t framesSinceStart);
    void BuildGrassInstances();
    void BuildCropInstances();
    void AddGrassInstance(const strGrassPoint& point, const vm::Float3& position);
    // Thinning of crop cells by their distance d from the camera and their
    // position hash: false drops the cell; else the size factor (1.0; beyond
    // 60 m even hashes only, 1.2; beyond 120 m hash & 3 == 0 only, 1.4;
    // beyond 140 m 1.8).
    static bool CropThinning(float distance, uint32_t hash, float* scale);
    // A cell the crop walk found on a field: skipped off an orchard's grass,
    // beyond the range or by thinning; else AddCropInstance.
    void AddCropCell(const strPlant& cell, uint32_t field, float range);
    // A cell by its flag word (read once through PlantFlagsOf).
    void AddCropInstance(uint32_t flags, const vm::Float3& position, float scale);
    // The table for a model: one holding it with room, else the first free
    // one; null (and "MAX_GRASS_INSTANCE_TABLES EXCEEDED!") when none.
    strGrassInstanceTable* TableFor(HOBJECT model);
    void ClearTables();
    // Main thread, every frame: the camera and frame counter the worker reads.
    void CaptureWorkerInputs();

    // Render side (main thread, holding the grass mutex).
    void CheckIfRebuild();
    void UploadInstanceTables(plat::gpu::Context* context);
    void ReleaseInstanceBuffers();
    void Render(plat::gpu::Context* context);
    void RenderBackCam();
    // Binds the pass and draws every uploaded table on a context; the draws.
    uint32_t DrawTables(plat::gpu::Context* context);

    // Crop kinds 0..10 with their model lists.
    strCrop CropTable[MAX_CROPS];

    // Set by the grass worker when it has built new instance tables, cleared
    // by the upload.
    std::atomic<bool> m_bTablesBuilt{false};

    strGrassHeader m_Header = {};
    strGrassPoint* m_pPoints = nullptr;
    std::atomic<bool> m_bGrassLoaded{false};

    strGrassDef m_Defs[MAX_GRASS_DEFS] = {};
    uint32_t m_dwDefs = 0;
    strGrassPrefab m_Prefabs[MAX_GRASS_DEFS_PREFABS] = {};
    uint32_t m_dwPrefabs = 0;
    char m_szGrassFile[512] = {};

    // Worker side.
    std::unique_ptr<strGrassInstanceTable[]> m_pTables;
    vm::Float3 m_vCamera{0.0f, 0.0f, 0.0f};        // of the pass being built
    vm::Float3 m_vLastBuild{0.0f, 0.0f, -9999.0f};
    uint32_t m_dwBuilds = 0;                       // rebuilds done (tests, statistics)
    // Set by the plant worker when it rewrote a field's cells for the
    // picture (a day's growth, work, a harvest): the next pass rebuilds the
    // crops even where the camera stands still, so a field shows what stands
    // on it now and not what stood there when the camera last moved.
    std::atomic<bool> m_bCellsChanged{false};
    // Levels the worker reads (copied from the video settings by CaptureWorkerInputs).
    std::atomic<int32_t> m_iGrassLevel{2};
    std::atomic<int32_t> m_iCropLevel{2};
    std::atomic<bool> m_bLodModels{false};
    std::atomic<float> m_fCameraX{0.0f}, m_fCameraY{0.0f}, m_fCameraZ{0.0f};
    std::atomic<uint32_t> m_dwFramesInput{0};

    // Render side.
    plat::gpu::Buffer* m_pInstanceCB[MAX_GRASS_INSTANCE_TABLES] = {};
    HOBJECT m_hRenderPrefab[MAX_GRASS_INSTANCE_TABLES] = {};
    uint32_t m_dwRenderCount[MAX_GRASS_INSTANCE_TABLES] = {};

private:
    mutable strGrassGridCell m_GridCell = {};
};

extern EPlantGrassMgr& PlantGrassMgr;
