// What the quests ask of a vehicle: its hitched implement, whether it is a
// combine harvester, its grain fill.
//
// Stand-in until the vehicles are built (physics and vehicles): no vehicle
// carries these values yet, so nothing is hitched, nothing is a combine, the
// grain fill is 0; the vehicles work replaces this unit.
#pragma once

#include "core/objects/ObjectHandle.h"

// The implement or trailer hitched to the vehicle object, or null.
HOBJECT GetAttachedObject(HOBJECT vehicle);
bool IsCombineHarvester(HOBJECT vehicle);
// 0..1.
float GetGrainFill(HOBJECT vehicle);
