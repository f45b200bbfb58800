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

bool FBMgr::SaveUpgradeLevels(FILE* file)
{
    bool ok = true;
    for (int kind = 0; kind < FB_SAVED_KINDS; ++kind)
        ok = WriteInt32(file, m_UpgradeLevels[kind]) && ok;
    return ok;
}

bool FBMgr::LoadUpgradeLevels(FILE* file)
{
    int32_t levels[FB_SAVED_KINDS];
    for (int32_t& level : levels)
        if (!ReadInt32(&level, file))
            return false;
    for (int kind = 0; kind < FB_SAVED_KINDS; ++kind)
        m_UpgradeLevels[kind] = levels[kind];
    return true;
}
