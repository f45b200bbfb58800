#include "farm/AnimalMgr.h"

// Stand-ins: no animals yet.
void CAnimalMgr::OnEnterWorld() {}
void CAnimalMgr::OnLeaveWorld() {}
void CAnimalMgr::Update() {}
bool CAnimalMgr::Save(FILE*) { return true; }
bool CAnimalMgr::Load(FILE*) { return true; }
