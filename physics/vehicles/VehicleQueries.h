// What the quests ask of a vehicle: what hangs on it, whether it is a
// combine harvester, its grain fill.
#pragma once

#include "core/objects/ObjectHandle.h"

// The trailer or implement hitched to the vehicle object: its rear partner,
// else its front partner (a front implement or a combine's header); null
// when nothing is hitched or the object has no vehicle record.
HOBJECT GetAttachedObject(HOBJECT vehicle);
// The vehicle's "kombajn" byte; false without a vehicle record.
bool IsCombineHarvester(HOBJECT vehicle);
// The load as a share of "grain_capacity" (CargoFill: 0..1, a combine's
// tank up to 1.2); 0 without a vehicle record.
float GetGrainFill(HOBJECT vehicle);
