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
HOBJECT CAnimalMgr::DungHeap() { return m_DungPlace.hObject; }

CAnimalMgr::strServicePlace CAnimalMgr::m_ManurePlace;
CAnimalMgr::strServicePlace CAnimalMgr::m_GrassPlace;
CAnimalMgr::strServicePlace CAnimalMgr::m_DungPlace;
CAnimalMgr::strServicePlace CAnimalMgr::m_SilagePlace;
float CAnimalMgr::m_fDung = 0.0f;
float CAnimalMgr::m_fDungCapacity = 30000.0f;
float CAnimalMgr::m_fSilage = 0.0f;
float CAnimalMgr::m_fSilageCapacity = 80000.0f;
