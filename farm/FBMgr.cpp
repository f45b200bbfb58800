#include "farm/FBMgr.h"

#include "core/engine/StandInCalls.h"

FBMgr::FBMgr() = default;
FBMgr::~FBMgr() = default;

// Stand-in: no building descriptions, so nothing is taken.
void FBMgr::RegisterBuilding(HOBJECT) {}

void FBMgr::Reset() {}
void FBMgr::Update() {}
void FBMgr::DeleteConveyors() {}
void FBMgr::SetUpgradeLevel(int32_t, int32_t) {}
void FBMgr::ProcessFruitDaily() { NoteStandInCall("FBMgr::ProcessFruitDaily", nullptr); }
bool FBMgr::Save() { return true; }
bool FBMgr::Load() { return true; }
bool FBMgr::SaveUpgradeLevels(FILE*) { return true; }
bool FBMgr::LoadUpgradeLevels(FILE*) { return true; }
