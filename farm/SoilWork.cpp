// The soil work passes and the windrow pick-up.
//
// Stand-ins until they are built: no machine sows, cultivates, ploughs or
// picks up yet.
#include "farm/PlantMgr.h"

void EPlantMgr::SowPass() {}
void EPlantMgr::CultivatePass() {}
void EPlantMgr::PloughPass() {}
void EPlantMgr::BalerPickUp() {}
void EPlantMgr::LoaderWagonPickUp() {}
