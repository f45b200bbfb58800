// The sound manager: 3D sounds, the listener and the music.
//
// Stand-in until the audio subsystem is built: no sound device is opened and
// no sound ever starts; the operations the engine objects call keep their
// contracts on the sound records they are given. The audio subsystem replaces
// this unit.
#pragma once

#include "platform/math/VMath.h"

#include <cstdint>

// One sound made by the sound manager's create and play operations.
struct strSound {
    vm::Float3 vPosition{0.0f, 0.0f, 0.0f};
    uint8_t bPlaying = 0;
};
using HSOUND = strSound*;

class CSoundMgr {
public:
    CSoundMgr();
    virtual ~CSoundMgr();
    CSoundMgr(const CSoundMgr&) = delete;
    CSoundMgr& operator=(const CSoundMgr&) = delete;

    // Creates the sound device and the listener (engine start).
    void Init();
    // Shut-down: the sound device and the music thread object.
    void Release();
    // Plays the file once at the position; the manager deletes the sound when
    // it ends. Null when the file cannot be played (always, until sound exists).
    HSOUND PlaySound3DOnce(const char* fileName, const vm::Float3* position, float range);
    void DeleteAllSounds();
    // A new 3D sound of the file at the position, playing; null when the
    // file cannot be played (always, until sound exists).
    HSOUND NewSound(const char* fileName, const vm::Float3* position, float range, bool looping);
    // The per-frame update of the sounds and the listener.
    void Update();
    // Stops the music and deletes the music thread.
    void Music_Stop();
    // The music thread's volume and pan; nothing while there is no thread.
    void SetMusicThreadVolume(float volume, float pan);
    // The master factor of every sound's volume; each sound's volume is applied again.
    void SetMasterVolume(float volume);
    // Moves a 3D sound. Null sound or position: nothing.
    void SetSoundPosition(HSOUND sound, const vm::Float3* position);
    bool IsSoundPlaying(HSOUND sound) const;
    void StopSound(HSOUND sound);
    // Stops the sound and frees its record.
    void DeleteSound(HSOUND sound);

    // The 3D listener: position and orientation (front and top axes) are
    // deferred until CommitListener applies them together. Until sound exists
    // the values are only recorded. Null pointers: nothing.
    void SetListenerPosition(const vm::Float3* position);
    void SetListenerOrientation(const vm::Float3* front, const vm::Float3* top);
    void CommitListener();

    vm::Float3 m_vListenerPosition{0.0f, 0.0f, 0.0f};
    float m_fMasterVolume = 1.0f;   // factor of every sound's volume
    vm::Float3 m_vListenerFront{0.0f, 0.0f, 1.0f};
    vm::Float3 m_vListenerTop{0.0f, 1.0f, 0.0f};
    uint32_t m_ListenerCommits = 0;   // CommitListener calls so far
};

extern CSoundMgr& SoundMgr;

// The wave cache: wave files loaded ahead of use.
class CSoundCache {
public:
    // Forgets every cached wave (nothing is cached until sound exists).
    static void Clear();
    // Loads a wave file into the cache ahead of use; 1 when cached or loaded
    // (0 until sound exists).
    static int LoadToCache(const char* fileName);
};
