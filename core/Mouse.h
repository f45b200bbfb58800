// The mouse: its device, the window timer that polls the input devices, and
// the look values the player reads.
//
// Stand-in until the mouse is built (engine core): it only knows whether it
// was created, and keeps the state record that the menu and saved games copy
// as the 80-byte mouse block. The mouse unit replaces this one.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MOUSE_BUTTONS = 4;

// The mouse's state record: buttons, look values and the movement totals of
// the latest read.
struct strMouseState {
    uint8_t buttons[MOUSE_BUTTONS];   // 1 while mouse button 0-3 is held
    double yaw;                        // radians
    double pitch;                      // radians
    double wheel;
    double moveX;
    double moveY;
    double moveWheel;
};

// The mouse block: bytes 0-3 the buttons, 8-55 yaw, pitch, wheel, moveX,
// moveY and moveWheel as little-endian doubles, the other bytes zero.
constexpr size_t MOUSE_BLOCK_BYTES = 80;
void WriteMouseBlock(const strMouseState& state, uint8_t out[MOUSE_BLOCK_BYTES]);
void ReadMouseBlock(const uint8_t in[MOUSE_BLOCK_BYTES], strMouseState* state);

class EMouse {
public:
    EMouse();
    virtual ~EMouse();
    EMouse(const EMouse&) = delete;
    EMouse& operator=(const EMouse&) = delete;

    void Create();
    void Release();

    uint8_t m_bCreated = 0;
    strMouseState m_State = {};
    // The copy the menu takes when it opens and puts back when it closes
    // (the saved game's load does the same around its work).
    strMouseState m_Saved = {};
};

extern EMouse& Mouse;
