#include "farm/PlantGrassMgr.h"

EPlantGrassMgr::EPlantGrassMgr() = default;
EPlantGrassMgr::~EPlantGrassMgr() = default;

void EPlantGrassMgr::ReadCrops() {}

void EPlantGrassMgr::MTUpdate() {}
