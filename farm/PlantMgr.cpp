#include "farm/PlantMgr.h"

#include "core/base/FileUtil.h"
#include "core/base/TextCase.h"
#include "core/engine/StandInCalls.h"
#include "core/engine/WorkerThreads.h"
#include "core/objects/Object.h"

#include <cstdio>

EPlantMgr::EPlantMgr() = default;
EPlantMgr::~EPlantMgr() = default;

void EPlantMgr::LogRecordSizes() {}
void EPlantMgr::RandomizeCropPrices() { NoteStandInCall("EPlantMgr::RandomizeCropPrices", nullptr); }

void EPlantMgr::Update()
{
    // The queue is always empty here; the hand-over still takes the worker's
    // mutex as the real one does, and skips the frame when the worker is busy.
    if (TryLockWorker(EWorker::Plants, PLANT_HANDOVER_WAIT))
        UnlockWorker(EWorker::Plants);
}

void EPlantMgr::MTUpdate() {}

// Stand-ins: no field exists, so nothing is made or released.
void EPlantMgr::CreateResources() {}
void EPlantMgr::ReleaseAll() {}
void EPlantMgr::RepaintCoverings() {}
void EPlantMgr::CheckIfRebuild() {}
void EPlantMgr::RenderFields(plat::gpu::Context*) {}
bool EPlantMgr::FindFieldAt(const vm::Float3& point, int32_t* index) const
{
    constexpr float HALF = 0.5f;
    for (int32_t i = 0; i < m_FieldCount && i < MAX_FIELDS; ++i) {
        const HOBJECT object = m_Progress[i].hObject;
        if (!object || !object->bActive)
            continue;
        float determinant = 0.0f;
        const vm::Matrix toLocal = vm::MatrixInverse(vm::LoadFloat4x4(object->mWorld), &determinant);
        if (determinant == 0.0f)
            continue;
        vm::Float3 local;
        vm::StoreFloat3(local, vm::Vector3TransformCoord(vm::LoadFloat3(point), toLocal));
        if (local.x >= -HALF && local.x <= HALF && local.z >= -HALF && local.z <= HALF) {
            if (index)
                *index = i;
            return true;
        }
    }
    return false;
}

strPlant* EPlantMgr::FindPlantAt(const vm::Float3&, int32_t*) { return nullptr; }
void EPlantMgr::CutWithRearMachine() {}
void EPlantMgr::CutWithFrontMachine() {}
void EPlantMgr::CutOrchardTrees() {}
void EPlantMgr::CutWithVehicle() {}

int EPlantMgr::FindField(const char* fieldName) const
{
    if (!fieldName || !fieldName[0])
        return -1;
    for (int i = 0; i < m_FieldCount && i < MAX_FIELDS; ++i) {
        const HOBJECT object = m_Progress[i].hObject;
        if (object && object->bActive && StrCmpNoCase(object->szName, fieldName) == 0)
            return i;
    }
    return -1;
}

void EPlantMgr::UnregisterCombine(HOBJECT) {}

void EPlantMgr::AllowFieldWork(const char* fieldName)
{
    const int field = FindField(fieldName);
    if (field < 0) {
        char line[320];
        std::snprintf(line, sizeof(line), "AllowFieldWork cannot find field %s", fieldName ? fieldName : "");
        AppendLineToFile("!QSErrors.txt", line);
        return;
    }
    m_bWorkAllowed[field] = 1;
}

void EPlantMgr::ForbidFieldWork(const char* fieldName)
{
    const int field = FindField(fieldName);
    if (field >= 0)
        m_bWorkAllowed[field] = 0;
}

bool EPlantMgr::Save(FILE*) { return true; }
bool EPlantMgr::Load(FILE*) { return true; }

void EPlantMgr::CreateAll() {}
