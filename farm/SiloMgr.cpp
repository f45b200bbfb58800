#include "farm/SiloMgr.h"

// Stand-in: no object is a silo yet.
void SiloMgr::RegisterSilo(HOBJECT) {}
void SiloMgr::Dokup(HOBJECT, int32_t, int32_t) {}
void SiloMgr::SetStartingStock(HOBJECT, int32_t) {}
void SiloMgr::Update() {}
bool SiloMgr::FindLoadingSilo(uint32_t*) { return false; }
bool SiloMgr::IsRootCropStore(uint32_t) { return false; }
void SiloMgr::ClearUnloading() {}
void SiloMgr::ReleaseAll() {}
bool SiloMgr::Save(FILE*) { return true; }
bool SiloMgr::Load(FILE*) { return true; }
