/*
 * Keeps one track after another playing while the player drives and music is enabled, and
 * otherwise tears a playing track down. Scan fills the fixed path table; Update then follows the
 * settings every frame, first the volume, then the pause, then PlayNext once nothing plays. The
 * sound manager owns the track itself, while the count, the index and the pause flag are shared
 * here.
 */
#include "audio/MusicPlaylist.h"

#include "audio/SoundMgr.h"
#include "core/base/Random.h"
#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "world/MainGame.h"

#include <cstdio>

namespace {
const char* const MUSIC_FOLDER = "Music";
}

void MusicPlaylist::Clear()
{
    s_Count = 0;
    s_Index = MUSIC_LIST_RESTART;
}

void MusicPlaylist::Scan()
{
    s_Count = 0;
    for (const plat::FolderEntry& entry : plat::ListFolder(MUSIC_FOLDER, "*.ogg")) {
        if (entry.name.empty() || entry.name[0] == '.' || entry.isFolder)
            continue;
        if (s_Count < MAX_MUSIC_TRACKS)
            std::snprintf(s_Entries[s_Count++], MUSIC_TRACK_PATH, "%s\\%s", MUSIC_FOLDER, entry.name.c_str());
    }
}

void MusicPlaylist::Update()
{
    if (!Player.m_bJazda || !g_Settings.MusicEnabled) {
        if (SoundMgr.m_pMusicThread && SoundMgr.Music_IsPlaying()) {
            SoundMgr.Music_Stop();
            SoundMgr.Music_Delete();
        }
        return;
    }
    SoundMgr.m_fMusicVolume = g_Settings.MusicVolume;
    if (SoundMgr.m_pMusicThread)
        SoundMgr.Music_SetVolume();

    if (g_Settings.MusicVolume < MUSIC_PAUSE_VOLUME) {
        if (!s_bPaused) {
            SoundMgr.Music_Pause();
            s_bPaused = 1;
        } else if (SoundMgr.Music_IsPlaying()) {
            // Music started elsewhere during the hold is paused as well; s_bPaused alone would not
            // stop it.
            SoundMgr.Music_Pause();
        }
    } else if (s_bPaused) {
        SoundMgr.Music_Resume();
        s_bPaused = 0;
    }

    if (MainGame.m_StartupFrames < MUSIC_FIRST_FRAME || s_bPaused)
        return;
    if (SoundMgr.Music_IsPlaying() || s_Count == 0)
        return;
    // PlayNext steps before it plays: with 5 tracks a draw of 4 wraps to track 0, so each track
    // can still come first.
    if (s_Index == MUSIC_LIST_RESTART)
        s_Index = static_cast<uint32_t>(GameRand()) % s_Count;
    PlayNext();
}

void MusicPlaylist::PlayNext()
{
    if (s_bPaused || s_Count == 0)
        return;
    SoundMgr.Music_Stop();
    SoundMgr.Music_Delete();
    // Also brings an index left over from a longer list back into range.
    if (++s_Index >= s_Count)
        s_Index = 0;
    SoundMgr.Music_Play(s_Entries[s_Index]);
    s_bPaused = 0;
    LogStr2("Playing ", s_Entries[s_Index]);
}
