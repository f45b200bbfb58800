// Lamps: lamp objects of the world and their light.
//
// Stand-in until the environment and world effects subsystem is built: the
// lamp list is never filled. The environment subsystem replaces this unit.
#pragma once

#include "core/objects/ObjectHandle.h"

struct strLamp;

// The lamps' per-frame update (from the engine update).
void UpdateLamps();
// Removes the lamp of the object from the lamp list (the object is being deleted).
void RemoveLamp(HOBJECT object);
// World leave: the lamp definitions and every lamp go.
void ClearLampDefs();
void RemoveAllLamps();
// World entry: the lamp definitions of the world are read.
void LoadLampDefs();
// The lamp module's update state (world leave and entry).
void ResetLampUpdateState();
