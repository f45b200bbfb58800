// The grass manager: the crop table and the grass instance tables rebuilt by
// the grass worker.
//
// Stand-in until grass is built (fields, crops and farm economy): the crop
// table is not read and grass is off, so the worker's pass returns at once.
// The farm subsystem replaces this unit.
#pragma once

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
};

extern EPlantGrassMgr& PlantGrassMgr;
