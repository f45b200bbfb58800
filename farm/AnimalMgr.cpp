#include "farm/AnimalMgr.h"

#include "core/engine/StandInCalls.h"

// Stand-ins: no animals yet.
void CAnimalMgr::OnEnterWorld() {}
void CAnimalMgr::OnLeaveWorld() {}
void CAnimalMgr::Update() {}
bool CAnimalMgr::Save(FILE*) { return true; }
bool CAnimalMgr::Load(FILE*) { return true; }
void CAnimalMgr::HandleNowyDzien(int) { NoteStandInCall("CAnimalMgr::HandleNowyDzien", nullptr); }
void CAnimalMgr::HandleNewMonth() { NoteStandInCall("CAnimalMgr::HandleNewMonth", nullptr); }
HOBJECT CAnimalMgr::DungHeap() { return nullptr; }
float CAnimalMgr::m_fDung = 0.0f;
