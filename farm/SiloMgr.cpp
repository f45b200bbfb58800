#include "farm/SiloMgr.h"

#include "core/engine/StandInCalls.h"

// Stand-in: no object is a silo yet.
void SiloMgr::RegisterSilo(HOBJECT) {}
void SiloMgr::Dokup(HOBJECT, int32_t, int32_t) {}
void SiloMgr::SetStartingStock(HOBJECT, int32_t) {}
void SiloMgr::Update() {}

float SiloMgr::m_fHarvestRecorded[11] = {};
void SiloMgr::AddHarvest(float amount, int32_t crop)
{
    if (crop >= 0 && crop < 11)
        m_fHarvestRecorded[crop] += amount;
}
bool SiloMgr::PourAt(const vm::Float3& point, int32_t kind)
{
    NoteStandInCall("SiloMgr::PourAt", nullptr);
    return m_pPourAt && m_pPourAt(point, kind);
}
bool SiloMgr::FindLoadingSilo(uint32_t*) { return false; }
bool SiloMgr::IsRootCropStore(uint32_t) { return false; }
void SiloMgr::ClearUnloading() {}
void SiloMgr::ReleaseAll() {}
bool SiloMgr::Save(FILE*) { return true; }
bool SiloMgr::Load(FILE*) { return true; }
