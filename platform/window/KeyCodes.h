// The game's key codes: the PC set-1 scan-code numbering that "keys.cfg"
// stores (Enter is 28). Keys with the 0xE0 prefix byte are 0x80 + their code
// (Right Ctrl 0x9D, Up 0xC8). 0 means "no key".
#pragma once

#include <cstdint>

namespace plat {

constexpr uint16_t KEY_NONE = 0x00;
constexpr uint16_t KEY_ESCAPE = 0x01;
constexpr uint16_t KEY_1 = 0x02;
constexpr uint16_t KEY_0 = 0x0B;
constexpr uint16_t KEY_BACK = 0x0E;
constexpr uint16_t KEY_TAB = 0x0F;
constexpr uint16_t KEY_RETURN = 0x1C;
constexpr uint16_t KEY_LCONTROL = 0x1D;
constexpr uint16_t KEY_A = 0x1E;
constexpr uint16_t KEY_GRAVE = 0x29;
constexpr uint16_t KEY_LSHIFT = 0x2A;
constexpr uint16_t KEY_RSHIFT = 0x36;
constexpr uint16_t KEY_LMENU = 0x38;   // left Alt
constexpr uint16_t KEY_SPACE = 0x39;
constexpr uint16_t KEY_F1 = 0x3B;
constexpr uint16_t KEY_F10 = 0x44;
constexpr uint16_t KEY_F11 = 0x57;
constexpr uint16_t KEY_F12 = 0x58;
constexpr uint16_t KEY_NUMPADENTER = 0x9C;
constexpr uint16_t KEY_RCONTROL = 0x9D;
constexpr uint16_t KEY_RMENU = 0xB8;   // right Alt
constexpr uint16_t KEY_HOME = 0xC7;
constexpr uint16_t KEY_UP = 0xC8;
constexpr uint16_t KEY_PRIOR = 0xC9;   // Page Up
constexpr uint16_t KEY_LEFT = 0xCB;
constexpr uint16_t KEY_RIGHT = 0xCD;
constexpr uint16_t KEY_END = 0xCF;
constexpr uint16_t KEY_DOWN = 0xD0;
constexpr uint16_t KEY_NEXT = 0xD1;    // Page Down
constexpr uint16_t KEY_INSERT = 0xD2;
constexpr uint16_t KEY_DELETE = 0xD3;

// The game key of an SDL scancode (a position on the keyboard, independent of
// the layout); KEY_NONE for keys the numbering has no code for and for
// values out of range.
uint16_t GameKeyFromScancode(int sdlScancode);

// Virtual-key codes: what the game's text input (the developer console, the
// menu) receives with a key-down, in the numbering of the system the game
// was made for. Letters and digits are their capitals and digits; the keys
// used by name:
constexpr uint16_t VK_BACK = 0x08;
constexpr uint16_t VK_TAB = 0x09;
constexpr uint16_t VK_RETURN = 0x0D;
constexpr uint16_t VK_SHIFT = 0x10;
constexpr uint16_t VK_ESCAPE = 0x1B;
constexpr uint16_t VK_SPACE = 0x20;
constexpr uint16_t VK_LEFT = 0x25;
constexpr uint16_t VK_UP = 0x26;
constexpr uint16_t VK_RIGHT = 0x27;
constexpr uint16_t VK_DOWN = 0x28;
constexpr uint16_t VK_INSERT = 0x2D;
constexpr uint16_t VK_DELETE = 0x2E;
constexpr uint16_t VK_OEM_MINUS = 0xBD;
constexpr uint16_t VK_OEM_PERIOD = 0xBE;
constexpr uint16_t VK_OEM_3 = 0xC0;   // the grave / tilde key
constexpr uint16_t VK_OEM_5 = 0xDC;   // the backslash key

// The virtual-key code of the key at an SDL scancode (by its place on a US
// keyboard, so that one key opens and closes the developer console whatever
// the layout); 0 for keys without one and for values out of range.
uint16_t VirtualKeyFromScancode(int sdlScancode);

} // namespace plat
