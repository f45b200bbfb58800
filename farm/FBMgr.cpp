#include "farm/FBMgr.h"

FBMgr::FBMgr() = default;
FBMgr::~FBMgr() = default;

// Stand-in: no building descriptions, so nothing is taken.
void FBMgr::RegisterBuilding(HOBJECT) {}

void FBMgr::Reset() {}
void FBMgr::Update() {}
void FBMgr::DeleteConveyors() {}
void FBMgr::SetUpgradeLevel(int32_t, int32_t) {}
