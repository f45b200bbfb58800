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

void CSoundCache::Clear() {}
