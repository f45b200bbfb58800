#include "farm/PlantGrassMgr.h"

EPlantGrassMgr::EPlantGrassMgr()
{
    for (strCrop& crop : CropTable)
        ClearCrop(&crop);
}

EPlantGrassMgr::~EPlantGrassMgr() = default;

void EPlantGrassMgr::MTUpdate() {}

// Stand-ins but for the crop prefabs: grass is off, so nothing else is made
// or released.
void EPlantGrassMgr::CreateAll()
{
    CreateCropPrefabs();
}

void EPlantGrassMgr::ReleaseAll()
{
    ReleaseCropPrefabs();
}
void EPlantGrassMgr::CheckIfRebuild() {}
void EPlantGrassMgr::Render(plat::gpu::Context*) {}

const strGrassGridCell* EPlantGrassMgr::GetGridCell(const vm::Float3&) const
{
    return nullptr;
}
