#include "farm/FBMgr.h"

#include "core/base/SaveStream.h"
#include "core/engine/StandInCalls.h"

FBMgr::FBMgr() = default;
FBMgr::~FBMgr() = default;

// Stand-in: no building descriptions, so nothing is taken.
void FBMgr::RegisterBuilding(HOBJECT) {}

void FBMgr::Reset()
{
    for (int32_t& level : m_UpgradeLevels)
        level = 0;
}
void FBMgr::Update() {}
void FBMgr::DeleteConveyors() {}
void FBMgr::SetUpgradeLevel(int32_t, int32_t) {}
void FBMgr::ProcessFruitDaily() { NoteStandInCall("FBMgr::ProcessFruitDaily", nullptr); }
bool FBMgr::Save() { return true; }
bool FBMgr::Load() { return true; }

bool FBMgr::SaveUpgradeLevels(FILE* file) { return WriteInt32s(file, m_UpgradeLevels, FB_SAVED_KINDS); }
bool FBMgr::LoadUpgradeLevels(FILE* file) { return ReadInt32s(m_UpgradeLevels, file, FB_SAVED_KINDS); }
