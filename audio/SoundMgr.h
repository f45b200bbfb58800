// The sound manager: every sound effect and voice of the game, 2D and 3D,
// the listener, the master volume and the music's operations.
//
// One live sound is one strSound with a voice of its own that holds the
// whole wave (from the wave cache or read from its file). 3D sounds are
// placed in the world and get the game's own distance volume; 2D sounds are
// heard the same everywhere. Without a sound device (or with the setting
// `sound` at 0) nothing is created and every operation does nothing.
// Every operation accepts a null handle. Main thread only; the music thread
// (MusicThread.h) shares the audio lock, which the operations take
// themselves.
#pragma once

#include "platform/math/VMath.h"

#include <cstdint>

namespace plat {
class SoundBuffer;
class SoundDevice;
} // namespace plat
class CMusicThread;

constexpr int SOUND_FILE_CHARS = 256;     // a sound's path, with its terminating zero
constexpr float SOUND3D_DEFAULT_RANGE = 40.0f;
// The first world frame whose 3D sounds are heard.
constexpr uint32_t SOUND3D_FIRST_FRAME = 21;

// The capabilities a sound's buffer is made with.
enum SoundBufferFlags : uint32_t {
    SOUNDFLAG_CTRL3D = 0x10,
    SOUNDFLAG_CTRLFREQUENCY = 0x20,
    SOUNDFLAG_CTRLPAN = 0x40,
    SOUNDFLAG_CTRLVOLUME = 0x80,
    SOUNDFLAG_MUTE3DATMAXDISTANCE = 0x20000,
    SOUNDFLAGS_2D = SOUNDFLAG_CTRLVOLUME | SOUNDFLAG_CTRLPAN,                                   // 0xC0
    SOUNDFLAGS_3D = SOUNDFLAG_CTRL3D | SOUNDFLAG_CTRLVOLUME | SOUNDFLAG_MUTE3DATMAXDISTANCE,    // 0x20090
    SOUNDFLAGS_3D_FREQUENCY = SOUNDFLAGS_3D | SOUNDFLAG_CTRLFREQUENCY,                         // 0x200B0
};

// One live sound.
struct strSound {
    char szFile[SOUND_FILE_CHARS];
    plat::SoundBuffer* pBuffer;     // never null in a listed sound
    uint8_t bAutoDelete;            // deleted once it no longer plays (one-shots)
    uint8_t bFreqControl;           // its owner may change its frequency
    float fVolume;                  // last volume set; a 3D sound's distance gain
    uint8_t b3D;
    uint8_t bVoice;                 // the path contains "voices": louder with distance
    vm::Float3 vPos;
    float fRange;                   // 3D range, never below 1
    plat::SoundBuffer* p3DBuffer;   // the buffer's 3D side (3D sounds only)
    strSound* pNext;
};
using HSOUND = strSound*;

// Hundredths of a decibel for a linear volume 0..1 after the master volume:
// 0 dB at 1, -20 dB at 0.5, -45 dB at 0.25, -70 dB at 0.125, silent at 0.
int32_t SoundVolumeCurve(float volume);
// The distance gain of a 3D sound d away from the listener.
float SoundDistanceGain(float distance, float range, bool voice, bool wideScreen, uint32_t worldFrame);

class CSoundMgr {
public:
    CSoundMgr();
    ~CSoundMgr();
    CSoundMgr(const CSoundMgr&) = delete;
    CSoundMgr& operator=(const CSoundMgr&) = delete;

    // Opens the sound device (engine start); a failure is logged and the game
    // runs without sound.
    void Init();
    // Deletes every sound, empties the wave cache, deletes the music thread
    // and closes the device.
    void Shutdown();
    // Once a frame: distance volumes, listener commit, finished one-shots.
    void Update();
    // The setting "SoundVolume" (0..1): the master volume is its square root.
    void SetMasterVolume(float setting);

    // A sound of the file with the given SoundBufferFlags, not playing.
    HSOUND NewSound(const char* file, uint32_t flags);
    // A 3D sound (mono waves only), not playing; frequencyControl 1 lets its
    // owner change its frequency.
    HSOUND CreateSound3D(const char* file, uint8_t frequencyControl);
    // A 3D sound at the position, playing.
    HSOUND StartSound3D(const vm::Float3* position, const char* file, float range, uint8_t looping,
                        uint8_t frequencyControl);
    // One-shots: played once and deleted once they end.
    void PlaySound3DOnce(const char* file, const vm::Float3* position, float range);
    void PlaySound2DOnce(const char* file, float volume);

    // Plays from where the sound stands (StopSound pauses).
    void PlaySound(HSOUND sound, uint8_t looping);
    void StopSound(HSOUND sound);
    uint8_t IsSoundPlaying(HSOUND sound) const;
    void DeleteSound(HSOUND sound);
    void DeleteAllSounds();
    void DeleteFinishedSounds();

    void SetSoundVolume(HSOUND sound, float volume);
    void SetSoundPosition(const vm::Float3* position, HSOUND sound);
    void SetSoundRange(HSOUND sound, float range);
    void CenterSoundPan(HSOUND sound);
    void UpdateDistanceVolume(HSOUND sound);
    // The engine sounds' pitch: only for sounds made with frequency control,
    // clamped to 100..200,000 Hz.
    void SetSoundFrequency(HSOUND sound, uint32_t hz);

    // The listener; position and orientation wait for CommitListener.
    void SetListenerPosition(const vm::Float3* position);
    void SetListenerOrientation(const vm::Float3* front, const vm::Float3* top);
    void CommitListener();

    // Music (MusicThread.cpp).
    void Music_Play(const char* path);
    // Applies m_fMusicVolume to the music thread.
    void Music_SetVolume();
    void Music_Pause();
    void Music_Resume();
    void Music_Stop();
    uint8_t Music_IsPlaying() const;
    void Music_Delete();

    plat::SoundDevice* m_pDS = nullptr;         // null without a device
    plat::SoundDevice* m_pListener = nullptr;   // the device's listener; null without one
    HSOUND m_pFirstSound = nullptr;             // newest first
    float m_fMasterVolume = 1.0f;
    CMusicThread* m_pMusicThread = nullptr;
    float m_fMusicVolume = 1.0f;                // the setting "MusicVolume" as given
    vm::Float3 m_vListenerPos{0.0f, 0.0f, 0.0f};

private:
    void FreeSound(HSOUND sound);
};

extern CSoundMgr& SoundMgr;
