// The keyboard and the mouse as devices of the main window, and the window's
// input timer.
//
// Both devices follow the window's own events (PollWindowEvent), so that what
// a device reports is exactly what the window received, pushed events
// included. A device is read only while it is acquired, and it can be
// acquired only while the window has the input focus; losing the focus drops
// the acquisition (input lost), as an exclusive foreground device does.
// Main thread only, except where noted.
#pragma once

#include <cstdint>

namespace plat {

// Every keyboard key code (KeyCodes.h) is below this: the size of the
// keyboard's state table.
constexpr int KEYBOARD_KEYS = 256;
// Buffered mouse events at most; further events are dropped until a read.
constexpr int MAX_MOUSE_BUFFER = 1024;
// Wheel counts of one notch.
constexpr int32_t MOUSE_WHEEL_NOTCH = 120;

// ---- Keyboard ----------------------------------------------------------------

// Creates the keyboard device. It may be made before the window exists; it
// reads only once acquired, which needs the window's focus.
bool CreateKeyboardDevice();
// Releases it (and its acquisition); harmless when there is none.
void ReleaseKeyboardDevice();
bool HasKeyboardDevice();
// False while the window lacks the focus (or there is no device).
bool AcquireKeyboard();
void UnacquireKeyboard();
// The state of every key, 0x80 while held, 0 otherwise; a key pressed since
// the last read reads as held even when it was released again, so a tap
// shorter than the time between two reads is not lost. False, leaving
// `states` as it was, when the device is not acquired (never acquired, or
// the input was lost with the focus).
bool ReadKeyboard(uint8_t states[KEYBOARD_KEYS]);

// ---- Mouse -------------------------------------------------------------------

// The part of the mouse a buffered event reports.
enum class MouseEventPart : uint8_t { X, Y, Wheel, Button0, Button1, Button2, Button3 };

struct MouseDeviceEvent {
    MouseEventPart part;
    // Movement counts for X, Y and Wheel (a wheel notch is MOUSE_WHEEL_NOTCH,
    // positive away from the user); for a button 0x80 pressed, 0 released.
    int32_t data;
};

// Creates the mouse device of the main window with a buffer of `bufferSize`
// events (1 ... MAX_MOUSE_BUFFER); false without a window or for a bad size.
bool CreateMouseDevice(int bufferSize);
void ReleaseMouseDevice();
bool HasMouseDevice();
// False while the window lacks the focus. While acquired the window keeps
// the pointer to itself and reports relative motion where the video driver
// can (not on the offscreen driver, which only reports the motion it gets).
bool AcquireMouse();
void UnacquireMouse();
// Takes up to `max` buffered events, oldest first, and returns how many; -1
// when the device is not acquired. Events arrive only while acquired.
int ReadMouseEvents(MouseDeviceEvent* out, int max);

// ---- Input timer ---------------------------------------------------------------

// Starts the window's input timer: a WindowEventKind::Timer event every
// `periodMs` milliseconds. Ticks do not pile up: while one waits in the queue
// no other is added, like the system's timer messages. False, logged, when
// the timer cannot start. Starting again replaces the period.
bool StartInputTimer(uint32_t periodMs);
void StopInputTimer();
bool InputTimerRunning();

} // namespace plat
