// The cargo and bale state that the machine actions and the attach checks
// read of a trailer or a bale wrapper: whether the trailer may start tipping
// where it stands (`MayUnload`), and the bale a bale wrapper holds for
// wrapping (`WrapperBale`). The tipping state itself is the vehicle's
// iTrolleyState.
//
// MayUnload is worked out on the unload-state tick (TrailerUnloadState.cpp).
// WrapperBale is the bale the wrapper holds (kept on the vehicle record):
// the bale wrapper (RakeWrapper.cpp) sets it on the catch and clears it on
// the release.
#pragma once

#include "core/objects/ObjectHandle.h"

// False for an object without a vehicle record.
bool MayUnload(HOBJECT trailer);
void SetMayUnload(HOBJECT trailer, bool mayUnload);
// Null for an object without a vehicle record.
HOBJECT WrapperBale(HOBJECT wrapper);
void SetWrapperBale(HOBJECT wrapper, HOBJECT bale);
