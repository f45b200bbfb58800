// The grass worker's pass: the grass and crop instance tables around the
// camera; the upload and drawing of the tables.
#include "farm/PlantGrassMgr.h"

void EPlantGrassMgr::ClearTables()
{
    for (int i = 0; i < MAX_GRASS_INSTANCE_TABLES; ++i) {
        m_pTables[i].hPrefab = nullptr;
        m_pTables[i].dwCount = 0;
    }
}

void EPlantGrassMgr::MTUpdate() {}
void EPlantGrassMgr::CheckIfRebuild() {}
void EPlantGrassMgr::ReleaseInstanceBuffers() {}
void EPlantGrassMgr::Render(plat::gpu::Context*) {}
