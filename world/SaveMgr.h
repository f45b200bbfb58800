// The save manager: saved games per profile and mode.
//
// Stand-in until saved games are built (world, scripting and game flow): no
// game is ever written or loaded; only the two states others test are kept.
// The world subsystem replaces this unit.
#pragma once

#include <cstdint>

class CSaveMgr {
public:
    CSaveMgr();
    virtual ~CSaveMgr();
    CSaveMgr(const CSaveMgr&) = delete;
    CSaveMgr& operator=(const CSaveMgr&) = delete;

    uint8_t m_bWriting = 0;   // a saved game is being written
    uint8_t m_bLoading = 0;   // a saved game is being loaded
};

extern CSaveMgr& SaveMgr;
