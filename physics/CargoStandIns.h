// The cargo and bale state that the machine actions and the attach checks
// read of a trailer or a bale wrapper: whether the trailer may start tipping
// where it stands (`MayUnload`), and the bale a bale wrapper holds for
// wrapping (`WrapperBale`). The tipping state itself is the vehicle's
// iTrolleyState.
//
// Stand-in until the trailer unload state, the tipping and the bale wrapper
// are built: nothing works these values out yet; they hold what tests set
// (kept on the vehicle record, 0 and null when built). The cargo and bale
// work replaces this unit.
#pragma once

#include "core/objects/ObjectHandle.h"

// False for an object without a vehicle record.
bool MayUnload(HOBJECT trailer);
void SetMayUnload(HOBJECT trailer, bool mayUnload);
// Null for an object without a vehicle record.
HOBJECT WrapperBale(HOBJECT wrapper);
void SetWrapperBale(HOBJECT wrapper, HOBJECT bale);
