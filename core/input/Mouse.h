// The mouse: its device, the window timer that drives every input poll, and
// the look values the player, the menus and the dialogues read.
//
// The mouse is read in buffered mode: each poll takes the events since the
// last one and turns them into movement totals, accumulated look angles
// (yaw, pitch) and a wheel value, and the button states, which are also the
// key states 256-258 of the key bindings. The controller's right stick is
// folded into the movement, so that looking round works with either device.
// Main thread only: the polls run on the window's timer message.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat { struct MouseDeviceEvent; }

constexpr int MOUSE_BUTTONS = 4;
constexpr int MOUSE_EVENT_BUFFER = 1024;
constexpr uint32_t INPUT_TIMER_MS = 10;
constexpr float MIN_MOUSE_SENSITIVITY = 0.01f;
// The pitch outside the menu and the dialogues stays within +- this.
constexpr double MAX_LOOK_PITCH = 1.5358897844950359;

// The mouse's state record: buttons, look values and the movement totals of
// the latest read. The menu, the bezier camera and the saved game keep
// copies of it, stored as the 80-byte mouse block (WriteMouseBlock).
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
    EMouse() = default;
    virtual ~EMouse();
    EMouse(const EMouse&) = delete;
    EMouse& operator=(const EMouse&) = delete;

    // Engine start-up: resets the look values (yaw pi), creates the device
    // over the main window and starts the 10 ms input timer. Without a
    // window nothing is created and no input poll ever runs.
    void Create();
    // Stops the timer, releases the device and clears the values.
    void Release();
    // Every timer message: reads the buffered events and applies them.
    void Poll();
    // The second half of a poll: the events of one read, the controller's
    // right stick, the look values and the pitch limit.
    void ApplyEvents(const plat::MouseDeviceEvent* events, int count);

    uint8_t m_bDevice = 0;    // the device exists
    uint8_t m_bCreated = 0;   // the device is set up and the timer runs
    strMouseState m_State = {};
    // The copy the menu takes when it opens and puts back when it closes
    // (the saved game's load does the same around its work).
    strMouseState m_Saved = {};
};

extern EMouse& Mouse;
