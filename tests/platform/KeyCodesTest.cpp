// SDL scancodes to the game's key codes (the numbering "keys.cfg" stores).

#include "platform/input/Input.h"
#include "platform/window/KeyCodes.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct KeyCase {
    const char* name;
    int sdlScancode;   // SDL's numbering (SDL_SCANCODE_*), spelled out here
    uint16_t expected;
};

const KeyCase KEY_CASES[] = {
    {"Return", 40, 28},
    {"Escape", 41, 1},
    {"A", 4, 30},
    {"Z", 29, 0x2C},
    {"1", 30, 2},
    {"0", 39, 11},
    {"Grave", 53, 41},
    {"Space", 44, 57},
    {"F1", 58, 0x3B},
    {"F12", 69, 0x58},
    {"LeftCtrl", 224, 29},
    {"LeftShift", 225, 42},
    {"RightCtrl", 228, 0x9D},
    {"RightAlt", 230, 0xB8},
    {"Up", 82, 0xC8},
    {"Down", 81, 0xD0},
    {"Left", 80, 0xCB},
    {"Right", 79, 0xCD},
    {"Home", 74, 0xC7},
    {"Insert", 73, 0xD2},
    {"Delete", 76, 0xD3},
    {"KeypadEnter", 88, 0x9C},
    {"KeypadDivide", 84, 0xB5},
    {"Keypad7", 95, 0x47},
    {"Unknown", 0, 0},
    {"Unassigned", 500, 0},
    {"Negative", -1, 0},
    {"PastTheEnd", 512, 0},
    {"Huge", 1 << 30, 0},
};

TEST(KeyCodesTest, MapsScancodesToGameKeys)
{
    for (const KeyCase& c : KEY_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plat::GameKeyFromScancode(c.sdlScancode), c.expected);
    }
}

TEST(KeyCodesTest, NamedKeysAgreeWithTheTable)
{
    EXPECT_EQ(plat::GameKeyFromScancode(41), plat::KEY_ESCAPE);
    EXPECT_EQ(plat::GameKeyFromScancode(40), plat::KEY_RETURN);
    EXPECT_EQ(plat::GameKeyFromScancode(53), plat::KEY_GRAVE);
    EXPECT_EQ(plat::GameKeyFromScancode(82), plat::KEY_UP);
}

// A slip in the table shows up as two keys sharing one code. Only the ISO
// key beside Enter (SDL's "non-US hash", 50) shares Backslash's code (49), as
// it does on the keyboard itself.
TEST(KeyCodesTest, EveryGameKeyComesFromOneScancode)
{
    std::map<uint16_t, int> owner;
    int mapped = 0;
    for (int scancode = 0; scancode < 512; ++scancode) {
        const uint16_t key = plat::GameKeyFromScancode(scancode);
        if (key == plat::KEY_NONE)
            continue;
        ++mapped;
        EXPECT_LT(key, plat::KEYBOARD_KEYS) << "scancode " << scancode;
        const auto [it, inserted] = owner.emplace(key, scancode);
        if (!inserted && !(it->second == 49 && scancode == 50))
            ADD_FAILURE() << "scancodes " << it->second << " and " << scancode << " both give 0x"
                          << std::hex << key;
    }
    EXPECT_GE(mapped, 104);   // at least a full PC keyboard
}

} // namespace
