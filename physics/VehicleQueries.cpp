/*
 * Constant answers that never read the handle, so null is accepted.
 */
#include "physics/VehicleQueries.h"

HOBJECT GetAttachedObject(HOBJECT) { return nullptr; }
bool IsCombineHarvester(HOBJECT) { return false; }
float GetGrainFill(HOBJECT) { return 0.0f; }
