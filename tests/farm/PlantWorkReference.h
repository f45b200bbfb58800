// The plant worker's pass written plainly: every cell of a field for every
// tool item and every sample, a full statistics recount after each item and
// job, the vertex weights rewritten after every change. The optimised worker
// (farm/PlantWork.cpp) must leave cells, weights, statistics and results
// exactly as these do; the tests and the fields benchmark compare the two.
#pragma once

#include "farm/PlantMgr.h"

bool ReferenceApplyToolWork(EPlantMgr& mgr, uint8_t workKind, const vm::Float3* a, const vm::Float3* b,
                            const vm::Float3* c, uint32_t field, uint8_t crop, uint8_t notify);
void ReferenceDrainToolWork(EPlantMgr& mgr);
void ReferenceZlecam(EPlantMgr& mgr, int32_t job, uint32_t field);
bool ReferenceUpdateGrowth(EPlantMgr& mgr);
bool ReferenceApplyCutItems(EPlantMgr& mgr);
void ReferenceRefreshCurrentFieldCut(EPlantMgr& mgr);
void ReferenceUpdateFieldStats(EPlantMgr& mgr, uint32_t field);
void ReferenceRebuildFieldCells(EPlantMgr& mgr, uint32_t field);
// One whole pass: a pending job, the tool items, growth and cut items, the
// current field's cut share.
void ReferencePass(EPlantMgr& mgr);
