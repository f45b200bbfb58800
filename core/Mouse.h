// The mouse: its device, the window timer that polls the input devices, and
// the look values the player reads.
//
// Stand-in until the mouse is built (engine core): it only knows whether it
// was created. The mouse unit replaces this one.
#pragma once

#include <cstdint>

class EMouse {
public:
    EMouse();
    virtual ~EMouse();
    EMouse(const EMouse&) = delete;
    EMouse& operator=(const EMouse&) = delete;

    void Create();
    void Release();

    uint8_t m_bCreated = 0;
};

extern EMouse& Mouse;
