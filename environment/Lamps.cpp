#include "environment/Lamps.h"

void UpdateLamps() {}

void RemoveLamp(HOBJECT) {}

// Stand-ins until the lamps are built: there are no definitions or lamps.
void ClearLampDefs() {}
void RemoveAllLamps() {}
void LoadLampDefs() {}
void ResetLampUpdateState() {}
