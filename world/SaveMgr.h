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
    uint8_t m_bWorldFromSave = 0;    // the world was started from a saved game
    uint32_t m_FramesSinceLoad = 0;  // frames since that saved game was loaded
    uint8_t m_bSavePending = 0;      // a save was requested and not yet written
    float m_fCountdown = 0.0f;       // seconds before a requested save is written

    // The save countdown of a game frame (nothing is ever written yet).
    void Update();
    // Asks for a save in 5 seconds. Stand-in: only the request is recorded.
    void RequestSave();
};

extern CSaveMgr& SaveMgr;
