// Task news: the five newest new-task lines that the quest system and the
// game's scripts announce. A new line goes on top, plays the new-task chime
// and is shown on the HUD for ten seconds in a small centred panel, while a
// control prompt names the key of the tablet. The lines are saved with the
// game (324 bytes) and the tablet's overview lists them.
//
// Free functions over one static record. Main thread only (quest update,
// game update, HUD drawing, save and load).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class CPanel;

class TaskNews {
public:
    static constexpr int NEWS_LINES = 5;
    static constexpr int NEWS_LINE_CHARS = 64;           // 63 characters and the terminator
    static constexpr int TASK_TEXT_CHARS = 256;
    static constexpr float SHOW_SECONDS = 10.0f;         // the panel and prompt after a new line
    // The save section: the five lines as they are in memory (the bytes behind
    // each terminator too), then the age as a little-endian float.
    static constexpr size_t SECTION_BYTES = NEWS_LINES * NEWS_LINE_CHARS + 4;
    static constexpr const char* SOUND_FILE = "sounds\\special\\new_task.wav";
    static constexpr int TABLET_COMMAND = 17;            // the key command that opens the tablet

    // World entry: all five lines cleared (320 bytes), the chime's wave put
    // in the sound cache when its file opens, the age at 10 (nothing shown).
    // True when the wave was cached.
    static bool Reset();
    // The game update: the age grows by the frame time.
    static void Advance(float frameTime);
    // Section 14 of a saved game: the 320 bytes of the lines, then the age.
    // Nothing without a file (false).
    static bool Save(FILE* file);
    // Reads the same 324 bytes. A section cut short is refused (false) and
    // leaves the record as it was.
    static bool Load(FILE* file);
    // Game start and joining a server: no task text.
    static void ClearText();

    // Pushes the text (cut to 63 characters) on top of the lines, the oldest
    // line lost; the age restarts and the chime plays when the setting
    // `sound` is on. A missing or empty text does nothing.
    static void Add(const char* text);
    // Adds the text of the key given without its '>' (an undefined key gives
    // an empty text, which adds nothing). A missing or empty key does nothing.
    static void AddKey(const char* key);

    // The news panel shows while 0 <= age <= 10 s and line 0 is not empty.
    static bool PanelShown();
    // The news prompt, "'<key>': <text>." with the tablet command's primary
    // key and the text of ">G01", while the age is below 10 s: the HUD frame
    // adds it to the prompt list before the other prompts. False (line left
    // as it was) when there is none.
    static bool BuildPrompt(char* line, size_t size);
    // The news panel of the HUD frame (drawn after the direction pointer,
    // inside the HUD's 2D batch): body and title bar boxes (the panel's flat
    // box), the title ">G04" and line 0, in the HUD's colours.
    static void Draw(CPanel& panel);

    static inline float s_fTimer = SHOW_SECONDS;   // the age: seconds since the newest line was added
    static inline char s_News[NEWS_LINES][NEWS_LINE_CHARS] = {};   // 0 the newest
    static inline char s_TaskText[TASK_TEXT_CHARS] = {};            // the task text the HUD shows
};
