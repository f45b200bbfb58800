// The sound manager's device, creation and deletion of sounds.
#include "audio/SoundMgr.h"

#include "audio/AudioLock.h"
#include "audio/SoundCache.h"
#include "audio/SoundWave.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "platform/os/Os.h"
#include "platform/sound/Sound.h"

#include <cstdio>
#include <memory>
#include <new>

namespace {

void Trace(const char* line)
{
    if (g_Settings.SystemDebug)
        Console.Print(line);
}

const char* SoundErrorName(plat::SoundError error)
{
    switch (error) {
    case plat::SoundError::NoDevice:
        return "DSERR_UNINITIALIZED";
    case plat::SoundError::BadFormat:
        return "DSERR_BADFORMAT";
    case plat::SoundError::InvalidParam:
        return "DSERR_INVALIDPARAM";
    case plat::SoundError::NoVoice:
        return "DSERR_ALLOCATED";
    case plat::SoundError::OutOfMemory:
        return "DSERR_OUTOFMEMORY";
    case plat::SoundError::None:
        break;
    }
    return nullptr;
}

void LogBufferFailure(const char* file, plat::SoundError error, uint32_t flags, const CSoundWave& wave)
{
    Console.Print(" ");
    Console.Print("ERROR in SoundMgr.cpp:");
    LogStr2("WaveFileName: ", file);
    Console.Print("CreateSoundBuffer() failed...");
    if (const char* name = SoundErrorName(error))
        Console.Print(name);
    // A hint taken from the wave itself, whatever error the device returned.
    if ((flags & SOUNDFLAG_CTRL3D) && wave.m_Format.nChannels != 1)
        Console.Print("---> 3D Sound has to be mono!");
    Console.Print(" ");
}

} // namespace

CSoundMgr::CSoundMgr() = default;

CSoundMgr::~CSoundMgr() { Shutdown(); }

void CSoundMgr::Init()
{
    // A second Init closes the old device first, which also frees its sounds and music, so the
    // pointers reset below own nothing.
    if (m_pDS)
        Shutdown();
    m_pFirstSound = nullptr;
    m_pListener = nullptr;
    m_pDS = plat::SoundDevice::Open();
    if (!m_pDS) {
        Console.Print("Sound Initialize Failed... (DirectSoundCreate8)");
        DeleteAllSounds();
        CSoundCache::Clear();
        Music_Delete();
        return;
    }
    m_pListener = m_pDS;
    CommitListener();
    m_fMasterVolume = 1.0f;
    m_fMusicVolume = 1.0f;
    m_pMusicThread = nullptr;
}

// The device is closed too (nothing uses it again), so its output is finished.
void CSoundMgr::Shutdown()
{
    // Sounds and the music voice are released while the device that made them still exists.
    DeleteAllSounds();
    CSoundCache::Clear();
    m_pListener = nullptr;
    Music_Delete();
    delete m_pDS;
    m_pDS = nullptr;
}

// Creates a buffer for the file and puts the sound at the head of the list, which holds it until
// DeleteSound or the sweep of finished sounds. Null means that sound is off, that there is no
// device or name, or that a step failed; nothing is then added.
HSOUND CSoundMgr::NewSound(const char* file, uint32_t flags)
{
    if (g_Settings.SystemDebug)
        LogStr2("CSoundMgr::NewSound ", file ? file : "");
    if (!g_Settings.sound)
        return nullptr;
    // Must come before the lock is taken: DeleteSound locks the same non-recursive mutex.
    DeleteFinishedSounds();
    if (!m_pDS || !file || !file[0])
        return nullptr;

    HSOUND sound = nullptr;
    {
        AudioLock lock(m_pMusicThread);
        Trace("CSoundMgr::NewSound inside");
        Trace("Before new");
        sound = new (std::nothrow) strSound{};
        if (!sound) {
            Console.Print("No sound allocated");
            return nullptr;
        }
        Trace("After new");
        // Points at the old head, but m_pFirstSound moves only once a buffer exists, so the
        // failure paths can delete the sound without unlinking it.
        sound->pNext = m_pFirstSound;
        sound->fVolume = 1.0f;
        std::snprintf(sound->szFile, sizeof(sound->szFile), "%s", file);

        const CSoundWave* wave = nullptr;
        // Owns a wave read for this call until the end of the block, past CreateBuffer; a cached
        // wave stays the cache's.
        std::unique_ptr<CSoundWave> loaded;
        strSoundCacheEntry* slot = nullptr;
        if (CSoundCache::Find(file, &slot)) {
            if (!slot->pWave) {
                Console.Print("ERROR: SoundMgr.cpp  *** Wave not created!");
                LogStr2("WaveFileName: ", file);
                delete sound;
                return nullptr;
            }
            wave = slot->pWave;
        } else {
            // Read for this one copy; not added to the cache.
            Trace("Before new class CSoundWave");
            loaded = std::make_unique<CSoundWave>();
            Trace(" After new class CSoundWave");
            Trace("Before LoadWaveFromFile");
            if (!LoadWaveFromFile(file, loaded.get())) {
                Console.Print("ERROR: SoundMgr.cpp  *** Sound loading problem!");
                LogStr2("WaveFileName: ", file);
                Console.Print(" ");
                delete sound;
                return nullptr;
            }
            Trace("After LoadWaveFromFile");
            wave = loaded.get();
        }

        plat::SoundFormat format;
        format.formatTag = wave->m_Format.wFormatTag;
        format.channels = wave->m_Format.nChannels;
        format.samplesPerSecond = wave->m_Format.nSamplesPerSec;
        format.bitsPerSample = wave->m_Format.wBitsPerSample;
        plat::SoundBuffer* buffer = nullptr;
        const plat::SoundError error = m_pDS->CreateBuffer(format, (flags & SOUNDFLAG_CTRL3D) != 0,
                                                           wave->m_pData.get(), wave->m_dwDataSize, &buffer);
        if (!buffer) {
            LogBufferFailure(file, error, flags, *wave);
            delete sound;
            sound = nullptr;
        } else {
            sound->pBuffer = buffer;
            m_pFirstSound = sound;
        }
    }
    Trace("exiting CSoundMgr::NewSound");
    return sound;
}

// Null if NewSound failed; otherwise a 3D sound with default range that has not been started. Only
// a frequencyControl of exactly 1 asks for the frequency flags.
HSOUND CSoundMgr::CreateSound3D(const char* file, uint8_t frequencyControl)
{
    HSOUND sound = NewSound(file, frequencyControl == 1 ? SOUNDFLAGS_3D_FREQUENCY : SOUNDFLAGS_3D);
    if (!sound) {
        LogStr2("Failed to create Sound3D ", file ? file : "");
        return nullptr;
    }
    sound->bFreqControl = frequencyControl;
    sound->b3D = 1;
    sound->fRange = SOUND3D_DEFAULT_RANGE;
    SetSoundVolume(sound, 1.0f);
    sound->bVoice = ContainsNoCase(file, "voices") ? 1 : 0;
    {
        // The 3D side is the buffer itself: a positional voice is always obtained.
        AudioLock lock(m_pMusicThread);
        // An alias and no second reference: FreeSound releases pBuffer alone.
        sound->p3DBuffer = sound->pBuffer;
    }
    CommitListener();
    return sound;
}

// Position and range are set before PlaySound, so the sound does not begin with the defaults.
// bAutoDelete is not set here, so the caller keeps the handle and ends it with DeleteSound. A
// missing file gives null before any sound is created.
HSOUND CSoundMgr::StartSound3D(const vm::Float3* position, const char* file, float range, uint8_t looping,
                               uint8_t frequencyControl)
{
    if (!file || !position || !file[0] || !plat::FileExists(file))
        return nullptr;
    HSOUND sound = CreateSound3D(file, frequencyControl);
    if (!sound)
        return nullptr;
    SetSoundPosition(position, sound);
    SetSoundRange(sound, range);
    PlaySound(sound, looping);
    CommitListener();
    return sound;
}

// Hands out no handle: the sound is freed by a later sweep, which NewSound runs on each call that
// gets past the sound setting. A null position leaves the position as creation set it.
void CSoundMgr::PlaySound3DOnce(const char* file, const vm::Float3* position, float range)
{
    if (!g_Settings.sound)
        return;
    HSOUND sound = CreateSound3D(file, 0);
    if (!sound)
        return;
    // From here until PlaySound a sweep would delete the sound as finished, so no other sound may
    // be created in between.
    sound->bAutoDelete = 1;
    if (position)
        SetSoundPosition(position, sound);
    SetSoundRange(sound, range);
    SetSoundVolume(sound, 1.0f);
    PlaySound(sound, 0);
    CommitListener();
}

void CSoundMgr::PlaySound2DOnce(const char* file, float volume)
{
    if (!g_Settings.sound)
        return;
    HSOUND sound = NewSound(file, SOUNDFLAGS_2D);
    if (!sound)
        return;
    SetSoundVolume(sound, 1.0f);
    sound->bAutoDelete = 1;
    SetSoundVolume(sound, volume);
    CenterSoundPan(sound);
    PlaySound(sound, 0);
}

// Takes the lock that FreeSound relies on, so it must not be called with the lock held. The handle
// is invalid afterwards.
void CSoundMgr::DeleteSound(HSOUND sound)
{
    if (!sound)
        return;
    AudioLock lock(m_pMusicThread);
    FreeSound(sound);
}

// Unlinks and frees the sound; the caller holds the lock.
void CSoundMgr::FreeSound(HSOUND sound)
{
    if (sound->pBuffer)
        sound->pBuffer->Release();
    // link points at the pointer to the current sound, so head and middle unlink alike: with A, B,
    // C in the list, freeing B writes C into A's pNext.
    for (HSOUND* link = &m_pFirstSound; *link; link = &(*link)->pNext)
        if (*link == sound) {
            *link = sound->pNext;
            break;
        }
    delete sound;
}

void CSoundMgr::DeleteAllSounds()
{
    // Each call removes the head, so the loop ends with an empty list; the lock is taken per
    // sound, letting the refill run in between.
    while (m_pFirstSound)
        DeleteSound(m_pFirstSound);
}

// Sweeps sounds marked bAutoDelete once they have no buffer or no longer play. Others stay,
// however long they have been silent, since a caller may hold the handle.
void CSoundMgr::DeleteFinishedSounds()
{
    HSOUND sound = m_pFirstSound;
    while (sound) {
        // Read before DeleteSound frees the node it is stored in.
        HSOUND next = sound->pNext;
        if (sound->bAutoDelete && (!sound->pBuffer || !IsSoundPlaying(sound)))
            DeleteSound(sound);
        sound = next;
    }
}
