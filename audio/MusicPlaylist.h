// The music play list: every ".ogg" file of the folder "Music", played in
// folder order from a random first track, only while the player drives.
// Main thread only.
#pragma once

#include <cstdint>

constexpr int MAX_MUSIC_TRACKS = 63;
constexpr int MUSIC_TRACK_PATH = 256;
// The index before any track was chosen: the next track is a random one.
constexpr uint32_t MUSIC_LIST_RESTART = 64;
// Music starts from this world frame on.
constexpr uint32_t MUSIC_FIRST_FRAME = 22;
// Below this volume setting the play list holds the music paused.
constexpr float MUSIC_PAUSE_VOLUME = 0.04f;

class MusicPlaylist {
public:
    // Count 0, index MUSIC_LIST_RESTART.
    static void Clear();
    // Fills the list from "Music" (dot files and folders left out).
    static void Scan();
    // Once a frame in game mode.
    static void Update();
    static void PlayNext();

    static inline char s_Entries[MAX_MUSIC_TRACKS][MUSIC_TRACK_PATH] = {};
    static inline uint32_t s_Count = 0;
    static inline uint32_t s_Index = MUSIC_LIST_RESTART;
    static inline uint8_t s_bPaused = 0;
};
