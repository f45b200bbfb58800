// Task news: the messages about the player's tasks that the HUD shows for a
// while.
//
// Stand-in until the HUD is built (menus and HUD): only the news timer is
// kept. The HUD replaces this unit.
#pragma once

#include <cstdio>

class TaskNews {
public:
    // World entry: no news, timer at 0.
    static void Reset();
    // The news timer grows by the frame time.
    static void Advance(float frameTime);
    // The task-news section of a saved game (stand-in: moves no bytes until the
    // HUD subsystem adds its section); false when it cannot be read.
    static bool Save(FILE* file);
    static bool Load(FILE* file);

    static inline float s_fTimer = 0.0f;
};
