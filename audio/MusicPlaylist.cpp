#include "audio/MusicPlaylist.h"

void MusicPlaylist::Clear() { s_Position = MUSIC_LIST_RESTART; }
void MusicPlaylist::Scan() {}
void MusicPlaylist::Update() {}
