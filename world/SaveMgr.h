// The save manager: saved games, one stream file per profile and game mode
// ("%s\save\save%i%i.sav", the profile index and 0 career / 1 free play)
// plus the side files some owners write beside it.
//
// The stream is a fixed sequence of sections without markers or lengths:
// version 38, game mode, "Difficulty", the world name, the level text of the
// world scripts, the date, the game record, then the owners' sections (the
// game object, animals, physics, player, silos, ground decals, task news,
// stations, fields, seedlings, quests, environment), the direction pointer's
// target, the mouse snapshot, three settings and the building levels.
//
// A save never destroys the previous one: the stream and every side file go
// to temporary files, and only when all of them were written whole are they
// renamed over the old files (the stream first). A load that meets a damaged
// stream stops at the damaged section with a log line naming it.
// Main thread only.
#pragma once

#include "core/base/SaveFile.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

constexpr int32_t SAVE_VERSION = 38;
constexpr float SAVE_COUNTDOWN = 5.0f;        // seconds from a request to the write
constexpr int SAVE_MOUSE_BYTES = 80;          // the mouse snapshot
constexpr int SAVE_PATH_CHARS = 512;

// One owner's section of the stream (sections 8 to 19 and 25): its number,
// a name for the log, and its writer and reader. The table is the stream's
// order; tests may put recording writers and readers in its place.
struct strSaveSection {
    int number;
    const char* name;
    bool (*write)(FILE* file);
    bool (*read)(FILE* file);
};
constexpr int SAVE_OWNER_SECTIONS = 13;
strSaveSection* SaveOwnerSections();
// The table with the owners' own writers and readers again.
void ResetSaveOwnerSections();

class CSaveMgr {
public:
    CSaveMgr();
    virtual ~CSaveMgr();
    CSaveMgr(const CSaveMgr&) = delete;
    CSaveMgr& operator=(const CSaveMgr&) = delete;

    // The slot's stream path: for reading the per-user file when it opens,
    // else "save\save%i%i.sav" of the game folder; for writing the per-user
    // one. The names file ".sav.nms" follows the same rule.
    const char* GetSavePath(bool forReading);
    const char* GetNamesPath(bool forReading);
    // The per-user path of the slot's file with the suffix ("%s\save\save%i%i"
    // and the suffix, ".sav.ans", ".fbm" ...); false without a per-user folder.
    bool GetUserSlotPath(const char* suffix, char* path, size_t size) const;
    // Opens the slot's file with the suffix for binary reading: the per-user
    // file when it is there, else "save\save%i%i" and the suffix in the game
    // folder; `path` gets the path tried last. Null when neither opens.
    FILE* OpenSlotFileForReading(const char* suffix, char* path, size_t size) const;
    // The game mode stored in the slot, or -1 when the file is missing or
    // not of version 38.
    int32_t PeekSave();
    // Loads the current slot (menu).
    void Load();
    // Asks for a save in 5 seconds of game time; refused during a camera
    // flight, a player transition, a failed mission or the letterbox.
    void RequestSave();
    // The countdown of a game frame; writes the save when it runs out.
    void Update();
    // Writes the stream and its side files; true when all were written.
    bool Save();
    // Deletes the slot's stream in the game folder and the per-user folder.
    void DeleteSave();
    // During a save: a side file of the slot (a per-user path), written to a
    // temporary file and renamed after the stream; null when not saving or
    // the file cannot be created.
    FILE* OpenSideFile(const char* path);

    int32_t m_Version = SAVE_VERSION;
    float m_fCountdown = 0.0f;       // seconds before a requested save is written
    uint8_t m_bSavePending = 0;      // a save was requested and not yet written
    uint8_t m_MouseSnapshot[SAVE_MOUSE_BYTES] = {};   // the mouse state the menu copied when it opened
    uint8_t m_bLoading = 0;          // a saved game is being loaded
    uint8_t m_bWorldFromSave = 0;    // the world was started from a saved game
    uint32_t m_FramesSinceLoad = 0;  // frames since the world entry or the load
    uint8_t m_bWriting = 0;          // a saved game is being written

private:
    bool RefusesSaving() const;
    bool ReadStream(FILE* file);
    bool WriteStream(FILE* file);
    void FinishLoad(bool loaded);

    std::vector<std::unique_ptr<CSaveFileWriter>> m_SideFiles;
    bool m_bSideFileFailed = false;   // a side file of this save could not be created
};

extern CSaveMgr& SaveMgr;

// Writes a file of the saved game with `body` (bool(FILE*)): during a save
// as one of its side files (renamed with the stream, abandoned with it),
// otherwise on its own through a temporary file; false when it could not be
// written.
template <class Body>
bool WriteSaveFile(const char* path, Body body)
{
    if (SaveMgr.m_bWriting) {
        FILE* side = SaveMgr.OpenSideFile(path);
        return side && body(side);
    }
    CSaveFileWriter writer;
    if (!writer.Open(path) || !body(writer.File()) || !writer.Commit()) {
        writer.Abandon();
        return false;
    }
    return true;
}
