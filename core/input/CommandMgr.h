// Key bindings and the keyboard: one table of key states for the keyboard,
// mouse and controller buttons, the readable names of the key codes, and the
// command bindings that name them, stored in "keys.cfg" with the mouse,
// sound, music and brightness options.
//
// Key codes: 0-255 keyboard keys by their scan code (0 is no key), 256-259
// mouse buttons 0-3, 260-387 controller buttons 0-127. A command is held
// while the state of its primary or its secondary key is 1; readers keep
// their own previous state to act on a fresh press. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MAX_KEY_CODES = 388;      // 0-255 keys, 256-259 mouse, 260-387 controller
constexpr int MAX_COMMANDS = 388;
constexpr int FIRST_MOUSE_KEY = 256;
constexpr int FIRST_JOYSTICK_KEY = 260;
constexpr int KEY_NAME_CHARS = 64;      // names up to 63 characters
constexpr int CMD_CONSOLE = 10;         // opens the developer console
constexpr int KEY_ESCAPE = 1;
constexpr int KEY_GRAVE = 41;           // the console command's default key

// "keys.cfg": version, 388 bindings, then the options; 3,137 bytes. A file
// may end after SoundVolume (3,128 bytes): the later fields are optional.
constexpr int32_t KEYS_CFG_VERSION = 23;
constexpr size_t KEYS_CFG_BYTES = 3137;
constexpr size_t KEYS_CFG_MIN_BYTES = 3128;

// The fields of "keys.cfg" after the version, as read from or written to it.
struct strKeysFile {
    int32_t bindings[MAX_COMMANDS][2];
    uint8_t MouseFlag;
    float MSensitivity;
    float MSmoothness;
    uint8_t MusicEnabled;
    uint8_t sound;
    uint8_t KeysOption1;
    float MusicVolume;
    float SoundVolume;
    // The optional tail: each present only when the file reaches it.
    bool hasBrightness;
    float Brightness;
    bool hasKeysOption2;
    uint8_t KeysOption2;
    bool hasKeysFactor;
    float KeysFactor;
};

enum class EKeysFileResult { Ok, WrongVersion, CutShort, BadKeyCode };

// Reads a "keys.cfg" image. Booleans read as 1 when not zero. A file of
// another version, one that ends before Brightness, or one with a key code
// outside 0-387 (stored in *badCode) is refused whole. *bytesUsed is the
// number of bytes the fields took.
EKeysFileResult ParseKeysFile(const uint8_t* data, size_t size, strKeysFile* out, int32_t* badCode,
                              size_t* bytesUsed);
// Writes the whole 3,137-byte image (every optional field present).
void BuildKeysFile(const strKeysFile& fields, uint8_t out[KEYS_CFG_BYTES]);

class CCommandMgr {
public:
    CCommandMgr() = default;
    virtual ~CCommandMgr();
    CCommandMgr(const CCommandMgr&) = delete;
    CCommandMgr& operator=(const CCommandMgr&) = delete;

    // (Re)creates and acquires the keyboard; on success the engine is in
    // direct mode. The acquisition may fail (no focus) and is retried by the
    // next failed read.
    bool CreateKeyboard();
    // Releases the keyboard; the engine leaves direct mode.
    void ReleaseKeyboard();
    // The window timer's keyboard read (after the mouse, before the controller).
    void PollKeyboard();
    // The key names and the default bindings.
    void SetDefaults();
    // Reads "keys.cfg" (GetKeysPath); a missing, foreign or damaged file
    // gives the defaults, which are written back.
    void LoadKeys();
    // Writes "%s\save\keys.cfg" in the per-user folder (never the game folder).
    void SaveKeys();
    // Held while the state of the command's primary or secondary key is 1.
    bool IsCommandHeld(int command) const;

    uint8_t m_bKeyboardDevice = 0;   // the keyboard device exists
    int32_t m_Version = KEYS_CFG_VERSION;
    uint8_t m_KeyStates[MAX_KEY_CODES] = {};
    char m_KeyNames[MAX_KEY_CODES][KEY_NAME_CHARS] = {};
    int32_t m_Bindings[MAX_COMMANDS][2] = {};   // primary, secondary key code (0 = none)
    uint8_t m_bKeyboardAcquired = 0;
};

// "%s\save\keys.cfg" in the per-user folder when that folder is known and the
// file opens; otherwise "save\keys.cfg" in the game folder. One buffer,
// overwritten by each call.
const char* GetKeysPath();

extern CCommandMgr& CommandMgr;
