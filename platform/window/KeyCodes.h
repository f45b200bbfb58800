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

// Every game key code is below MAX_KEY_CODES: the size of a key-state table.
constexpr int MAX_KEY_CODES = 256;

// The game key of an SDL scancode (a position on the keyboard, independent of
// the layout); KEY_NONE for keys the numbering has no code for and for
// values out of range.
uint16_t GameKeyFromScancode(int sdlScancode);

} // namespace plat
