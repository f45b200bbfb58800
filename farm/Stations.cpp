#include "farm/Stations.h"

// Stand-ins: no object is a station or an information point yet.
void CStations::RegisterStation(HOBJECT) {}
void CStations::RegisterInfoPoint(HOBJECT) {}
void CStations::ResetStations() {}
void CStations::ClearInfoPoints() {}
void CStations::UpdateInfoPoints() {}
void CStations::Update() {}
bool CStations::GetCurrentStation(int32_t*) { return false; }
bool CStations::Save(FILE*) { return true; }
bool CStations::Load(FILE*) { return true; }

float CStations::m_fHomeFuel = 1000.0f;
