// The work queues of the main thread, their hand-over to the plant worker,
// and the worker's pass over the fields.
#include "farm/PlantMgr.h"

void EPlantMgr::QueueCutPlant(int32_t, int32_t, uint8_t) {}
void EPlantMgr::QueueToolWork(uint8_t, uint8_t, const vm::Float3*, const vm::Float3*, const vm::Float3*, uint8_t,
                              uint8_t)
{
}
void EPlantMgr::HandOverToWorker() {}
void EPlantMgr::MTUpdate() {}
void EPlantMgr::MTZlecam(int32_t, uint32_t) {}
void EPlantMgr::DrainToolWork() {}
bool EPlantMgr::ApplyToolWork(uint8_t, const vm::Float3*, const vm::Float3*, const vm::Float3*, uint32_t, uint8_t,
                              uint8_t)
{
    return false;
}
bool EPlantMgr::UpdateGrowth() { return false; }
bool EPlantMgr::ApplyCutItems() { return false; }
void EPlantMgr::RefreshCurrentFieldCut() {}
void EPlantMgr::UpdateFieldStats(uint32_t) {}
void EPlantMgr::SetFieldJob(int, int32_t, int32_t) {}
