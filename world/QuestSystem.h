// The quest system: the world's quest script and its running command.
//
// Stand-in until the quests are built (world, scripting and game flow): no
// script is loaded and no quest runs. The quest unit replaces this one.
#pragma once

#include "core/ObjectHandle.h"

#include <cstdio>

class QuestSystem {
public:
    // World entry: "!QSErrors.txt" deleted, the id counter at 0, the world's
    // script loaded, the quest inactive with its warzones, shot flags, FOV
    // override and warzone warning cleared.
    static void OnEnterWorld();
    // World leave: the command list freed and the warzones cleared.
    static void FreeScript();
    static void Update();
    // The warzone markers, then the quest HUD text.
    static void DrawWarzones();
    static void DrawOverlay();
    // An object's action was used: the quest moves on when its current
    // command waits for that (stand-in: no command waits).
    static void HandleUse(HOBJECT object);
    // The quest section of a saved game (stand-in: no bytes until the quest
    // script is built); false when it cannot be read.
    static bool Save(FILE* file);
    static bool Load(FILE* file);
};
