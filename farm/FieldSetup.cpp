// Per-world set-up of the fields: the field script, the field mesh and its
// buffers, the binding of fields to their mesh objects, the per-frame step
// and the field commands.
#include "farm/PlantMgr.h"

#include "core/base/FileUtil.h"
#include "core/engine/WorkerThreads.h"

#include <cstdio>

void EPlantMgr::CreateResources() {}
const char* EPlantMgr::FindValidFile() { return nullptr; }
void EPlantMgr::ReadFieldDefs(const char*) {}
void EPlantMgr::ReleaseAll() {}
void EPlantMgr::TworzPokryciePola(uint32_t) {}
void EPlantMgr::RebuildFieldCells(uint32_t) {}
void EPlantMgr::BindFieldMeshes() {}
strPlant* EPlantMgr::FindPlantAt(const vm::Float3&, int32_t*) { return nullptr; }

void EPlantMgr::Update()
{
    if (TryLockWorker(EWorker::Plants, PLANT_HANDOVER_WAIT))
        UnlockWorker(EWorker::Plants);
}

void EPlantMgr::AllowFieldWork(const char* fieldName)
{
    const int field = FindField(fieldName);
    if (field < 0) {
        char line[320];
        std::snprintf(line, sizeof(line), "AllowFieldWork cannot find field %s", fieldName ? fieldName : "");
        AppendLineToFile("!QSErrors.txt", line);
        return;
    }
    m_FieldState[field].bWorkAllowed = 1;
}

void EPlantMgr::ForbidFieldWork(const char* fieldName)
{
    const int field = FindField(fieldName);
    if (field >= 0)
        m_FieldState[field].bWorkAllowed = 0;
}

void EPlantMgr::ConsoleSowField(int32_t) {}
void EPlantMgr::ConsoleSetOrchardTrees(int32_t) {}
void EPlantMgr::CreateFieldVB() {}
void EPlantMgr::DeleteFieldVB() {}
void EPlantMgr::CheckIfRebuild() {}
