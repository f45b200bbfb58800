// Key bindings and the keyboard: one table of key states for the keyboard,
// mouse and controller buttons, and the command bindings that name them.
//
// Stand-in until the key bindings and keyboard are built (engine core): there
// is no keyboard device to create, so creating it always succeeds and puts the
// engine into keyboard direct mode; the key states are whatever was stored in
// them, and the only binding is the developer-console command's default key.
// The key-bindings unit replaces this one ("keys.cfg", key names, polling).
#pragma once

#include <cstdint>

constexpr int MAX_KEY_CODES = 388;   // 0-255 keys, 256-259 mouse, 260-387 controller
constexpr int MAX_COMMANDS = 388;
constexpr int CMD_CONSOLE = 10;      // opens the developer console
constexpr int KEY_GRAVE = 41;        // its default key

class CCommandMgr {
public:
    CCommandMgr();
    virtual ~CCommandMgr();
    CCommandMgr(const CCommandMgr&) = delete;
    CCommandMgr& operator=(const CCommandMgr&) = delete;

    // (Re)creates the keyboard; on success the engine is in direct mode.
    bool CreateKeyboard();
    // Releases the keyboard; the engine leaves direct mode.
    void ReleaseKeyboard();
    // Reads the bindings (here: the console command's default).
    void LoadKeys();
    // The key names and the default bindings (here: nothing beyond LoadKeys).
    void SetDefaults();
    // Writes "keys.cfg" (stand-in: nothing is written until the bindings exist).
    void SaveKeys();
    // Held while the state of the command's primary or secondary key is 1.
    bool IsCommandHeld(int command) const;

    uint8_t m_KeyStates[MAX_KEY_CODES] = {};
    int32_t m_Bindings[MAX_COMMANDS][2] = {};   // primary, secondary key code (0 = none)
    uint8_t m_bKeyboardAcquired = 0;
};

extern CCommandMgr& CommandMgr;
