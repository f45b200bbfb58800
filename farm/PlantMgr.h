// The plant manager: fields as grids of plant cells, machine work queued on
// the main thread and worked off by the plant worker; and the plant
// descriptions read at engine start.
//
// Stand-in until the fields and crops are built (fields, crops and farm
// economy): no description is read and no field exists, so there is never
// work to hand over and the worker's pass returns at once. The farm
// subsystem replaces this unit.
#pragma once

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
};

extern EPlantMgr& PlantMgr;

// Reads the plant descriptions (engine start).
void ReadPlantDscs();
