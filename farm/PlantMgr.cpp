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

// Stand-ins: no field or description exists, so nothing is made or released.
void EPlantMgr::CreateResources() {}
void EPlantMgr::ReleaseAll() {}
void EPlantMgr::RepaintCoverings() {}
void EPlantMgr::CheckIfRebuild() {}
void EPlantMgr::RenderFields(plat::gpu::Context*) {}
bool EPlantMgr::Save(FILE*) { return true; }
bool EPlantMgr::Load(FILE*) { return true; }
void CreatePlantDscPrefabs() {}
void ReleasePlantDscPrefabs() {}

void EPlantMgr::CreateAll() {}
