// The player on foot and in vehicles.
//
// Stand-in until the player and machine work subsystem is built: only the
// object the player tracks and the flag raised when it moves exist. The
// player subsystem replaces this unit.
#pragma once

#include "core/ObjectHandle.h"

#include <cstdint>

class CPlayer {
public:
    CPlayer();
    virtual ~CPlayer();
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;

    HOBJECT m_hTrackedObject = nullptr;     // the object the player tracks, or null
    uint8_t m_bTrackedObjectMoved = 0;      // raised when that object moves
};

extern CPlayer& Player;
