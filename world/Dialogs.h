// Level dialogues: the spoken lines with subtitles of the numbered worlds
// ("worlds\testXXX.w", "worlds\level01.w" to "worlds\level13.w"). Every world
// start opens a short dialogue phase; while it is active the game update runs
// only the start-up and the dialogue steps, the engine draws no scene, bezier
// movers stand still and the mouse ignores movement. The phase ends at the
// world's start-up frame 19 at the latest.
//
// A level's sequence starts once the loading screen's dialogue wait count
// allows it; each line plays its voice "voices\dialogues\<key>.wav" and
// shows the text of ">" + key as up to three subtitle lines (no part of the
// game draws them). Main thread only.
#pragma once

#include "audio/SoundMgr.h"

#include <cstdint>

constexpr int MAX_DIALOGUE_KEYS = 64;
constexpr int SUBTITLE_LINES = 3;
constexpr int SUBTITLE_CHARS = 256;
constexpr int SUBTITLE_CUT = 81;         // a longer subtitle is cut at its last blank at or before this
constexpr int LAST_DIALOGUE_LEVEL = 13;

struct strDialogState {
    bool bPhaseActive = false;   // the dialogue phase of a world start runs
    bool bHold = false;          // nothing after the voice step while set
    const char* Sequence[MAX_DIALOGUE_KEYS] = {};   // the level's keys, up to the first null
    int32_t iPosition = 0;
    char Subtitles[SUBTITLE_LINES][SUBTITLE_CHARS] = {};
    bool bStarted = false;       // the level's sequence has been set up
    HSOUND hVoice = nullptr;
    bool bVoicePlaying = false;
    uint8_t bPrevMouseButton = 0;
    uint8_t bPrevKeyState = 0;
    float fTimer = 0.0f;         // seconds since the world start
};

extern strDialogState g_DialogState;

// Every world start, before the world is read: the phase begins, held.
void ResetDialogs();
// The dialogue step of a frame while the phase is active.
void UpdateDialogs();
// Ends the phase: the voice stops, the subtitle goes.
void StopDialog();
// The current world's level number chooses its sequence.
void SetupDialogsForWorld();
void SetupDialog(int level);
// Starts the voice of a key (the previous voice stops); an empty key stops only.
void PlayDialogueVoice(const char* key);
// The text of ">" + key as subtitle lines; an empty key or text clears them.
void ShowSubtitle(const char* key);
// The next line once the current voice has ended.
void StepDialogue();
