// The plant manager: fields as grids of plant cells, machine work queued on
// the main thread and worked off by the plant worker; and the plant
// descriptions read at engine start.
//
// Stand-in until the fields and crops are built (fields, crops and farm
// economy): no description is read and no field exists, so there is never
// work to hand over and the worker's pass returns at once. The farm
// subsystem replaces this unit.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "farm/PlantDsc.h"   // ReadPlantDscs and the descriptor prefabs
#include "platform/math/VMath.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace plat::gpu { class Context; }

constexpr int MAX_FIELDS = 160;
constexpr int FIELD_STATE_COUNTERS = 18;
constexpr int FIELD_STATE_BALES = 1;   // the bale counter among the work counters

// What other subsystems read of a field (stand-in: only the owner flag).
struct strField {
    uint8_t bOwnedByPlayer;   // bought
    uint8_t bNoOwnerNeeded;   // workable without buying (the field script)
};

// The work done on a field, in field order.
struct strFieldProgress {
    HOBJECT hObject;          // the field's engine object (its name names the field)
    uint8_t bMarked;          // outline marking (quests)
    float fPloughed;
    float fCultivated;
    float fSown;
    float fHarvested;         // mown or harvested
    float fFertilised;
};

// One plant cell (stand-in: only its state word until the fields exist).
struct strPlant {
    uint32_t PlantFlags;
};

class EPlantMgr {
public:
    EPlantMgr();
    virtual ~EPlantMgr();
    EPlantMgr(const EPlantMgr&) = delete;
    EPlantMgr& operator=(const EPlantMgr&) = delete;

    // Engine start: logs the sizes of the plant records.
    void LogRecordSizes();
    // The main-thread step of a frame: hands queued work to the plant worker
    // when its mutex can be had within 10 ms.
    void Update();
    // The plant worker's pass, run while it holds the plant mutex.
    void MTUpdate();
    // The fields' cells and buffers of the world (once the world is ready).
    void CreateAll();
    // Per-world resources of the fields: made at world entry, all released
    // at world leave.
    void CreateResources();
    void ReleaseAll();
    // Once a frame before the scene: paints the coverings of new fields and
    // the queued covering repaints into their textures.
    void RepaintCoverings();
    // Render sequence, while holding the plant mutex and only when
    // m_bFieldDataReady is set: uploads the field vertex data the worker rebuilt.
    void CheckIfRebuild();
    // The scene pass: the field grounds (no field exists yet).
    void RenderFields(plat::gpu::Context* context);
    // The fields section of a saved game (stand-in: moves no bytes until the
    // farm subsystem adds its section); false when it cannot be read.
    bool Save(FILE* file);
    bool Load(FILE* file);

    // Machine work on a named field is allowed or forbidden; a missing field
    // writes "AllowFieldWork cannot find field %s" to "!QSErrors.txt".
    void AllowFieldWork(const char* fieldName);
    // The crop price factors' yearly random step (a new year). Stand-in:
    // noted in the stand-in journal.
    void RandomizeCropPrices();
    // The display name of crop kind 0..9 (texts ">GR01", ">GR11" ... ">GR91")
    // in a static buffer; empty for any other kind.
    const char* GetCropName(int32_t cropKind);
    // Set at 6:00: the next update redoes its young-tree placement near the
    // player (nothing to place until orchards exist).
    uint8_t m_bRefreshRequest = 0;
    void ForbidFieldWork(const char* fieldName);
    // The field of that name (its object's name, A-Z folded), or -1.
    int FindField(const char* fieldName) const;
    // Removes the machine from the cutting lists of every field (stand-in:
    // no field keeps a cutting list until the fields exist).
    void UnregisterCombine(HOBJECT combine);
    // True, with the field's index, when the point lies inside a field's
    // oriented rectangle (local x and z within -0.5 ... 0.5). Stand-in until
    // the fields exist: a field's rectangle is its object's unit square
    // placed by the object's world matrix.
    bool FindFieldAt(const vm::Float3& point, int32_t* index) const;
    // The plant cell under the point, or null. Stand-in until the fields
    // exist: no field has cells, so always null.
    strPlant* FindPlantAt(const vm::Float3& point, int32_t* fieldIndex);
    // The mowing passes and the tree cutter of the player's vehicle, once a
    // frame from the driving update. Stand-ins until the fields exist: no
    // field has standing crops or trees to cut.
    void CutWithRearMachine();
    void CutWithFrontMachine();
    void CutOrchardTrees();
    void CutWithVehicle();

    // The fields of the world (stand-in: none until the fields exist) and
    // the work counters (FieldStatesBlock).
    strField m_Fields[MAX_FIELDS] = {};
    strFieldProgress m_Progress[MAX_FIELDS] = {};
    uint8_t m_bWorkAllowed[MAX_FIELDS] = {};
    int32_t m_FieldCount = 0;
    // The field the player stands or drives on; MAX_FIELDS when none
    // (stand-in: never set until the fields exist).
    uint32_t m_dwCurrentField = MAX_FIELDS;
    int32_t m_FieldStates[FIELD_STATE_COUNTERS] = {};

    // Set by the plant worker when it has rebuilt field data.
    std::atomic<bool> m_bFieldDataReady{false};
};

extern EPlantMgr& PlantMgr;
