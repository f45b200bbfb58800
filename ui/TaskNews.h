// Task news: the messages about the player's tasks that the HUD shows for a
// while.
//
// Stand-in until the HUD is built (menus and HUD): only the task text and
// the news timer are kept. The HUD replaces this unit.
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
    // Game start and joining a server: no task text.
    static void ClearText();

    // Pushes a text on top of the five news lines (stand-in: kept, not drawn).
    static void Add(const char* text);
    // Adds the text of a key (without '>') as a news line.
    static void AddKey(const char* key);

    static inline float s_fTimer = 0.0f;
    static constexpr int NEWS_LINES = 5;
    static constexpr int NEWS_TEXT = 256;
    static inline char s_News[NEWS_LINES][NEWS_TEXT] = {};   // 0 the newest
    static inline char s_TaskText[NEWS_TEXT] = {};           // the task text the HUD shows
};
