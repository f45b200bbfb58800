// The fruit surface shown in a pallet box.
#pragma once

#include "core/ObjectHandle.h"

// Stand-in until the pallet boxes are built (with the rest of the object
// operations): the surface is never made, so a box shows none.
void UpdatePalletBoxContents(HOBJECT object);
