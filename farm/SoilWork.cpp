// The soil work passes and the windrow pick-up.
//
// Stand-ins until they are built: no machine sows, cultivates, ploughs or
// picks up yet.
#include "farm/PlantMgr.h"

#include "core/engine/StandInCalls.h"
#include "core/objects/Object.h"

#include <cstdio>

void EPlantMgr::SowPass() {}
void EPlantMgr::CultivatePass() {}
void EPlantMgr::PloughPass() {}
void EPlantMgr::BalerPickUp() {}
void EPlantMgr::LoaderWagonPickUp() {}

int EPlantMgr::SpawnWorkingFX(uint32_t, HOBJECT machine, uint32_t n, uint8_t, uint8_t, uint8_t)
{
    char text[STANDIN_CALL_TEXT];
    std::snprintf(text, sizeof(text), "%s %u", machine ? machine->szName : "", n);
    NoteStandInCall("EPlantMgr::SpawnWorkingFX", text);
    return 0;
}
