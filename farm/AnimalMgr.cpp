#include "farm/AnimalMgr.h"

// Stand-ins: no animals yet.
void CAnimalMgr::OnEnterWorld() {}
void CAnimalMgr::OnLeaveWorld() {}
void CAnimalMgr::Update() {}
