// Task news: the messages about the player's tasks that the HUD shows for a
// while.
//
// Stand-in until the HUD is built (menus and HUD): only the task text and
// the news timer are kept. The HUD replaces this unit.
#pragma once

#include <cstdio>

constexpr int TASK_TEXT_CHARS = 256;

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
    // Game start and joining a server: no task text.
    static void ClearText();

    static inline float s_fTimer = 0.0f;
    static inline char s_Text[TASK_TEXT_CHARS] = {};   // the task the HUD shows
};
