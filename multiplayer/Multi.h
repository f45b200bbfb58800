// The game-level multiplayer object.
//
// Stand-in until the multiplayer subsystem is built: no multiplayer game ever
// runs, so its flag stays clear. The multiplayer subsystem replaces this unit.
#pragma once

#include <cstdint>

class CMulti {
public:
    CMulti();
    virtual ~CMulti();
    CMulti(const CMulti&) = delete;
    CMulti& operator=(const CMulti&) = delete;

    uint8_t m_bMultiOn = 0;   // set while a multiplayer game runs
};

extern CMulti& Multi;
