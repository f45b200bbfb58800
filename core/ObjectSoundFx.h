// The effect and the looping sound an engine object carries.
//
// Stand-in until the object operations for effects and sounds are built
// (engine core): the effect name is kept but no effect attaches (the effect
// system reads no definitions yet), and a far sound is stopped but none is
// started (there are no world-script variables or sound creation yet).
#pragma once

#include "core/ObjectHandle.h"

// Names the object's effect (null or empty removes it) and attaches it.
void SetObjectFx(const char* effectName, HOBJECT object);
// The per-frame update of the object's looping sound.
void UpdateObjectSound(HOBJECT object);
