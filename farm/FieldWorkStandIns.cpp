// Stand-ins for the combines' cutting lists, which the machine actions and
// the tearing down of a vehicle call: no field keeps a list of cutting
// machines yet, so each call is only noted in the stand-in journal with the
// machine's object name. The field work (harvest on the main thread)
// replaces them.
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
