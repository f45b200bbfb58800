// Level dialogues: the spoken lines with subtitles played while certain
// worlds start. While a world's dialogue phase is active the game update runs
// only the start-up and the dialogue steps and the engine draws no scene.
//
// Stand-in until the level dialogues are built (world, scripting and game
// flow): only the phase flag exists; nothing sets it yet. The dialogue unit
// replaces this one.
#pragma once

struct strDialogState {
    bool bPhaseActive = false;   // the dialogue phase of a world start runs
};

extern strDialogState g_DialogState;

// The dialogue step of a frame while the phase is active.
void UpdateDialogs();
// Releases the dialogue hold and stops the level dialogue, which ends the phase.
void StopDialog();

// Every world start, before the world is read: the dialogue state starts
// again (stand-in: the phase flag is cleared).
void ResetLevelDialogues();
