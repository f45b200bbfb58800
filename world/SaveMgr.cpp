#include "world/SaveMgr.h"

#include "core/StandInCalls.h"

CSaveMgr::CSaveMgr() = default;
CSaveMgr::~CSaveMgr() = default;

void CSaveMgr::Update() {}

void CSaveMgr::RequestSave()
{
    NoteStandInCall("CSaveMgr::RequestSave", nullptr);
    m_bSavePending = 1;
    m_fCountdown = 5.0f;
}
