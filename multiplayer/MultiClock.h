// The multiplayer subsystem's millisecond clock: the engine's tick, or the
// clock a test installs in its place.
#pragma once

#include <cstdint>

using MultiClockFn = uint64_t (*)();

// Milliseconds of the engine's tick (or of the installed clock).
uint64_t MultiNow();
// Installs a clock in place of the engine's tick; null restores the tick.
void SetMultiClock(MultiClockFn clock);
