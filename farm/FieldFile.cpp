// The field-cell file, the fields section of a saved game, the field
// statistics and the soil class.
#include "farm/PlantMgr.h"

bool EPlantMgr::Save(FILE*) { return true; }
bool EPlantMgr::Load(FILE*) { return true; }
const char* EPlantMgr::GetGrsPath(bool) { return ""; }
bool EPlantMgr::WriteGrs() { return false; }
bool EPlantMgr::CzytajDaneZPliku() { return false; }
void EPlantMgr::DeleteStaleFieldBins() {}
const char* EPlantMgr::GetFieldBinMarkerPath(uint32_t) { return ""; }
void EPlantMgr::FreeFieldData() {}
void EPlantMgr::CreateAll() {}
float EPlantMgr::GetSoilYieldFactor(uint32_t) { return 1.0f; }
const char* EPlantMgr::GetSoilClassText(uint32_t) { return " "; }
