// Finishing an engine object before it takes part in the game (registration
// with the world's managers, static collision body, update distance).
#pragma once

#include "core/ObjectHandle.h"

// Stand-in until the world start is built: only marks the object finished.
void FinalizeObject(HOBJECT object);
