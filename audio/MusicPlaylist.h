// The music play list: the tracks of the music folder, played in turn.
//
// Stand-in until the music is built (audio): the list stays empty and only
// its position is kept. The audio subsystem replaces this unit.
#pragma once

#include <cstdint>

// A position past every list: the next track played is the list's first.
constexpr int32_t MUSIC_LIST_RESTART = 64;

class MusicPlaylist {
public:
    // Empties the list; position MUSIC_LIST_RESTART.
    static void Clear();
    // Fills the list from the music folder.
    static void Scan();
    static void Update();

    static inline int32_t s_Position = MUSIC_LIST_RESTART;
};
