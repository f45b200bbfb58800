// Player profiles: eight slots, each one fixed-size record in its own file
// "%s\save\%i.prf" (fallback "save\%i.prf" in the game folder for reading).
// The chosen slot is the first digit of every saved-game file name. A
// profile also keeps a table of per-vehicle entries (sound files, prices and
// factors), filled with defaults from the vehicle descriptions.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MAX_PROFILES = 8;
constexpr int32_t PROFILE_VERSION = 37;
constexpr int PROFILE_VEHICLES = 64;
constexpr int PROFILE_NAME = 35;
constexpr int PROFILE_SOUND_FILE = 256;
constexpr int PROFILE_PRICE_TABLES = 5;
constexpr size_t PROFILE_ENTRY_BYTES = 864;
constexpr size_t PROFILE_RECORD_BYTES = 56732;   // the record as stored, after the int32 version

// One vehicle entry of a profile (864 bytes in the file).
struct strProfileVehicle {
    int32_t iDsc;                 // description index
    int32_t iDsc2;                // description index (second copy)
    char szHorn[PROFILE_SOUND_FILE];
    char szEngineStart[PROFILE_SOUND_FILE];
    char szEngineIdle[PROFILE_SOUND_FILE];
    int32_t iPrice;               // price by category
    float fFactors[4];            // 37500, 0.9, 0.9, 1.2 after a reset
    uint8_t Reserved[68];         // zero after a reset; the player reads an int32 at entry offset 808
};

// One profile (56,732 bytes in the file).
struct strProfile {
    uint8_t bUsed;                // 0: empty slot
    char szName[PROFILE_NAME];    // zero-terminated
    int32_t iValue36;             // 21000 after a reset
    int32_t iValue40;             // -1 after a reset
    int32_t iOwnedCount;          // entries whose owned flag is set (Refresh)
    strProfileVehicle Entries[PROFILE_VEHICLES];   // entry n belongs to description n
    uint8_t bOwned[PROFILE_VEHICLES];
    int32_t iCurrentEntry;
    int32_t Prices[PROFILE_PRICE_TABLES][PROFILE_VEHICLES];   // tables A..E, per description
    int32_t iColourVariant;
    uint8_t Zero[36];
};

class CProfileMgr {
public:
    // The path to read a slot's file from: the per-user file when it opens,
    // else the game folder's; empty for a slot outside 0..7.
    static const char* GetPath(int slot);
    // Start-up: every slot is read and written back (an empty slot's file is
    // deleted); the current entry follows the current profile.
    void LoadAll();
    void Load(int slot);
    void Save(int slot);
    void Reset(int slot);
    // Resets and saves the slot, then deletes its profile files and its two
    // main saved games in both folders (their side files stay).
    void Delete(int slot);
    // A used slot becomes the current profile; otherwise none is selected
    // (index -1).
    void Select(int slot);
    // The current profile's owned-entry count.
    void Refresh();

    strProfile m_Profiles[MAX_PROFILES] = {};
    bool m_bSelected = false;
    int32_t m_CurrentIndex = 0;                    // -1 after a failed selection
    strProfile* m_pCurrentProfile = &m_Profiles[0];
    strProfileVehicle* m_pCurrentEntry = &m_Profiles[0].Entries[0];   // null: no entry

private:
    void SelectCurrentEntry();
};

extern CProfileMgr ProfileMgr;

// The record as stored, field by field, little-endian; Decode fills every
// field of the record (texts terminated within their fields).
void EncodeProfile(const strProfile& profile, uint8_t out[PROFILE_RECORD_BYTES]);
void DecodeProfile(const uint8_t in[PROFILE_RECORD_BYTES], strProfile* profile);
