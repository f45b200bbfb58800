#include "audio/SoundMgr.h"

CSoundMgr::CSoundMgr() = default;
CSoundMgr::~CSoundMgr() = default;

void CSoundMgr::Init() {}

void CSoundMgr::Release() {}

HSOUND CSoundMgr::PlaySound3DOnce(const char*, const vm::Float3*, float)
{
    return nullptr;
}

void CSoundMgr::DeleteAllSounds() {}

HSOUND CSoundMgr::NewSound(const char*, const vm::Float3*, float, bool)
{
    return nullptr;
}

void CSoundMgr::SetSoundPosition(HSOUND sound, const vm::Float3* position)
{
    if (sound && position)
        sound->vPosition = *position;
}

bool CSoundMgr::IsSoundPlaying(HSOUND sound) const
{
    return sound && sound->bPlaying;
}

void CSoundMgr::StopSound(HSOUND sound)
{
    if (sound)
        sound->bPlaying = 0;
}

void CSoundMgr::DeleteSound(HSOUND sound)
{
    StopSound(sound);
    delete sound;
}

void CSoundMgr::SetListenerPosition(const vm::Float3* position)
{
    if (position)
        m_vListenerPosition = *position;
}

void CSoundMgr::SetListenerOrientation(const vm::Float3* front, const vm::Float3* top)
{
    if (front && top) {
        m_vListenerFront = *front;
        m_vListenerTop = *top;
    }
}

void CSoundMgr::CommitListener() { ++m_ListenerCommits; }

void CSoundCache::Clear() {}

int CSoundCache::LoadToCache(const char*) { return 0; }

void CSoundMgr::Update() {}
void CSoundMgr::Music_Stop() {}
void CSoundMgr::SetMusicThreadVolume(float, float) {}
void CSoundMgr::SetMasterVolume(float volume) { m_fMasterVolume = volume; }
