#include "world/TrafficMgr.h"

// Stand-ins: no roads, no cars.
void CTrafficMgr::Start() {}
bool CTrafficMgr::AreCarsCreated() { return false; }
void CTrafficMgr::SyncVehicles() {}
void CTrafficMgr::Update() {}
void CTrafficMgr::RemoveAll() {}
void CTrafficMgr::ResetSpawnCursors() {}
