#include "farm/PlantMgr.h"

#include "core/WorkerThreads.h"

EPlantMgr::EPlantMgr() = default;
EPlantMgr::~EPlantMgr() = default;

void EPlantMgr::LogRecordSizes() {}

void EPlantMgr::Update()
{
    // The queue is always empty here; the hand-over still takes the worker's
    // mutex as the real one does, and skips the frame when the worker is busy.
    if (TryLockWorker(EWorker::Plants, PLANT_HANDOVER_WAIT))
        UnlockWorker(EWorker::Plants);
}

void EPlantMgr::MTUpdate() {}

void ReadPlantDscs() {}
