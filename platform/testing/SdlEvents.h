// Input for tests that run the game's own window: events pushed into the
// window's queue as the system would send them, and virtual joysticks.
#pragma once

namespace sdltest {

// SDL scancodes of the keys the tests press.
enum Scancode : int {
    SC_A = 4, SC_C = 6, SC_D = 7, SC_E = 8, SC_F = 9, SC_G = 10, SC_H = 11, SC_I = 12, SC_L = 15, SC_M = 16, SC_Q = 20, SC_R = 21,
    SC_S = 22, SC_T = 23, SC_U = 24, SC_V = 25, SC_W = 26, SC_Y = 28, SC_Z = 29, SC_0 = 39, SC_RETURN = 40, SC_ESCAPE = 41,
    SC_SPACE = 44, SC_GRAVE = 53, SC_UP = 82,
};

void PushKey(int scancode, bool down);
// A press and its release.
void PushKeyPress(int scancode);
// Presses the keys of a text of lower-case letters, digits and blanks.
void PushText(const char* text);
void PushFocus(bool gained);
void PushMouseMotion(int dx, int dy);
void PushMouseButton(int button, bool down);   // SDL's numbering: 1 left, 2 middle, 3 right
void PushMouseWheel(int notches);

// A virtual joystick (SDL's own), attached until DetachVirtualJoysticks.
// Returns its device index, -1 when SDL refuses.
int AttachVirtualJoystick(int axes, int buttons);
// The joystick must be opened (by the game) before its state can be set.
bool SetVirtualButton(int deviceIndex, int button, bool down);
void DetachVirtualJoysticks();

} // namespace sdltest
