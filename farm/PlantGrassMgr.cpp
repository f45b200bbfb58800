#include "farm/PlantGrassMgr.h"

EPlantGrassMgr::EPlantGrassMgr() = default;
EPlantGrassMgr::~EPlantGrassMgr() = default;

void EPlantGrassMgr::ReadCrops() {}

void EPlantGrassMgr::MTUpdate() {}

// Stand-ins: grass is off, so nothing is made or released.
void EPlantGrassMgr::CreateAll() {}
void EPlantGrassMgr::ReleaseAll() {}
void EPlantGrassMgr::CheckIfRebuild() {}
void EPlantGrassMgr::Render(plat::gpu::Context*) {}

const strGrassGridCell* EPlantGrassMgr::GetGridCell(const vm::Float3&) const
{
    return nullptr;
}
