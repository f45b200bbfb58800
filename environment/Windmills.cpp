#include "environment/Windmills.h"

// Stand-in: no descriptions, so nothing matches.
void CWindmillMgr::AddWindmill(HOBJECT) {}
void CWindmillMgr::LoadDescriptions() {}
void CWindmillMgr::Update() {}
void CWindmillMgr::Clear() {}
