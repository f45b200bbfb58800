// World scripts: the world-script variables and the AI-script levels.
//
// Stand-in until the world scripts are built (world, scripting and game
// flow): no AI script is read, so no level is selected. The world-script
// unit replaces this one.
#pragma once

#include "core/ObjectHandle.h"

class GameAI {
public:
    // Every world start, before the world is read: the level named after the
    // current world becomes the selected one (none while no script is read).
    static void SelectLevel();
    // True while the named world-script variable is set (never, until world
    // scripts exist).
    static bool IsVariableSet(const char* name);
    // Game start: every "scripts\ai\*.txt" is read.
    static void ReadScripts();
    // No level is selected.
    static void DeselectLevel();
    // Unsets the variable; the unsetter object may be null.
    static void Unset(const char* name, HOBJECT unsetter);
    // World leave: every variable loses its value and setters (the list
    // stays); the name cache and the hit-event table are cleared.
    static void ResetVariables();
    // Every variable is deleted.
    static void FreeVariables();
    // World entry: the sounds of the selected level are loaded ahead.
    static void PreloadSounds();
    static void Update();
    // The world scripts run only while active (from the 21st start-up frame).
    static void SetActive(bool active);

    static inline bool s_bActive = false;
};
