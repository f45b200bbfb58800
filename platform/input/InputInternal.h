// What the window's event pump tells the input devices. Only platform .cpp
// files include this.
#pragma once

#include "platform/input/Input.h"

#include <cstdint>

namespace plat::input {

// The window exists (true) or is gone: devices and focus start afresh.
void OnWindowCreated(bool hasFocus);
void OnWindowDestroyed();
void OnFocus(bool gained);
bool HasFocus();
// Bumped whenever the focus is lost: an acquisition made before is void.
uint32_t FocusLosses();

// A key of the game's numbering went down or up (repeats included).
void OnKey(uint16_t gameKey, bool down);
// A movement, wheel or button event of the mouse, in the device's terms.
void OnMouse(MouseEventPart part, int32_t data);

// The event type the input timer's ticks carry (0 before the timer first
// started), and the tick taken from the queue (another may now be queued).
uint32_t TimerEventType();
void OnTimerTickTaken();

} // namespace plat::input
