// Cutting and harvest: the combines' cutting lists and passes, the falling
// tree, mowing and the other cutting machines.
//
// Stand-ins until they are built: no machine cuts yet; registering and
// unregistering a combine is only noted in the stand-in journal with the
// machine's object name.
#include "farm/PlantMgr.h"

#include "core/engine/StandInCalls.h"
#include "core/objects/Object.h"

void EPlantMgr::RegisterCombine(HOBJECT combine)
{
    NoteStandInCall("EPlantMgr::RegisterCombine", combine ? combine->szName : nullptr);
}

void EPlantMgr::UnregisterCombine(HOBJECT combine)
{
    NoteStandInCall("EPlantMgr::UnregisterCombine", combine ? combine->szName : nullptr);
}

void EPlantMgr::UpdateCombines() {}
void EPlantMgr::UpdateFallingTree() {}
void EPlantMgr::CutWithRearMachine() {}
void EPlantMgr::CutWithFrontMachine() {}
void EPlantMgr::CutOrchardTrees() {}
void EPlantMgr::CutWithVehicle() {}
