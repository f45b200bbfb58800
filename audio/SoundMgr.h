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
    // Moves a 3D sound. Null sound or position: nothing.
    void SetSoundPosition(HSOUND sound, const vm::Float3* position);
    bool IsSoundPlaying(HSOUND sound) const;
    void StopSound(HSOUND sound);
    // Stops the sound and frees its record.
    void DeleteSound(HSOUND sound);
};

extern CSoundMgr& SoundMgr;

// The wave cache: wave files loaded ahead of use.
class CSoundCache {
public:
    // Forgets every cached wave (nothing is cached until sound exists).
    static void Clear();
};
