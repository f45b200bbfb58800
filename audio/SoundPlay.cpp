// The sound manager's playing, volumes, 3D positions and the listener.
#include "audio/SoundMgr.h"

#include "audio/AudioLock.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Settings.h"
#include "platform/sound/Sound.h"
#include "world/MainGame.h"
#include "ui/Panel.h"

#include <algorithm>
#include <cmath>

namespace {

// SoundDistanceGain divides by the range, so SetSoundRange raises anything smaller, NaN included,
// to this value.
constexpr float MIN_SOUND_RANGE = 1.0f;
constexpr float DISTANCE_GAIN_SCALE = 1.1f;
constexpr float VOICE_GAIN_SCALE = 1.4f;
constexpr float GAIN_CUT = 0.1f;
constexpr float WIDE_SCREEN_VOICE_GAIN = 0.95f;

// Attenuation in decibels, piecewise linear; each row clamped to its range.
float Attenuation(float b)
{
    // Neighbouring rows meet at their shared edge: b = 0.5 falls to the next row, which gives 20 +
    // 25 * (1 - 1) = 20 dB, the value this row runs down to. Within this row 0.75 gives 20 * (1 -
    // 0.5) = 10 dB. A changed constant needs its neighbour changed too, or the volume jumps at the
    // edge.
    if (b > 0.5f)
        return std::clamp(20.0f * (1.0f - (b - 0.5f) * 2.0f), 0.0f, 20.0f);
    if (b > 0.25f)
        return std::clamp(20.0f + 25.0f * (1.0f - (b - 0.25f) * 4.0f), 20.0f, 45.0f);
    if (b > 0.125f)
        return std::clamp(45.0f + 25.0f * (1.0f - (b - 0.125f) * 8.0f), 45.0f, 70.0f);
    return std::clamp(70.0f + 30.0f * (1.0f - b * 8.0f), 70.0f, 100.0f);
}

} // namespace

int32_t SoundVolumeCurve(float volume)
{
    const float b = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;   // NaN counts as 0
    // The decibels are positive attenuation, the buffer takes negative hundredths: 10 dB becomes
    // -1000.
    const int32_t hundredths = static_cast<int32_t>(-100.0f * Attenuation(b));
    return std::clamp(hundredths, plat::SOUND_VOLUME_SILENT, 0);
}

float SoundDistanceGain(float distance, float range, bool voice, bool wideScreen, uint32_t worldFrame)
{
    // Linear fall-off: at distance 20 of range 40 the gain is 0.5 * 1.1 = 0.55, or 0.77 for a
    // voice. The scale above 1 holds full volume close by, here within about 3.6.
    float g = (1.0f - distance / range) * DISTANCE_GAIN_SCALE;
    if (voice)
        g *= VOICE_GAIN_SCALE;
    // The cut silences a sound slightly before its range ends, at about 36.4 of 40 without the
    // voice scale. The negated test also turns a NaN into 0.
    if (!(g >= GAIN_CUT))
        g = 0.0f;
    if (g > 1.0f)
        g = 1.0f;
    // This floor comes after the cut, so on the wide screen a voice is heard at 0.95 or more even
    // beyond its range.
    if (voice && wideScreen)
        g = std::max(g, WIDE_SCREEN_VOICE_GAIN);
    // Tested last, so that it silences the wide-screen voices as well.
    if (worldFrame < SOUND3D_FIRST_FRAME)
        g = 0.0f;
    return g;
}

void CSoundMgr::PlaySound(HSOUND sound, uint8_t looping)
{
    if (!g_Settings.sound || !sound || !sound->pBuffer)
        return;
    {
        // The lock's block ends before the calls below, which take the lock themselves.
        AudioLock lock(m_pMusicThread);
        sound->pBuffer->Play(looping != 0);
    }
    if (sound->b3D) {
        UpdateDistanceVolume(sound);
        CommitListener();
    }
}

void CSoundMgr::StopSound(HSOUND sound)
{
    if (!sound || !sound->pBuffer)
        return;
    AudioLock lock(m_pMusicThread);
    sound->pBuffer->Stop();
}

uint8_t CSoundMgr::IsSoundPlaying(HSOUND sound) const
{
    if (!sound || !sound->pBuffer)
        return 0;
    AudioLock lock(m_pMusicThread);
    return sound->pBuffer->IsPlaying() ? 1 : 0;
}

void CSoundMgr::SetSoundVolume(HSOUND sound, float volume)
{
    if (!sound || !sound->pBuffer)
        return;
    // The volume is kept as given, before the clamp and without the master volume, so that
    // SetMasterVolume can apply it again.
    sound->fVolume = volume;
    const float g = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;
    // The two volumes multiply before the curve: master 0.5 and sound 0.5 give 0.25, which is
    // -4500.
    const int32_t hundredths = SoundVolumeCurve(m_fMasterVolume * g);
    AudioLock lock(m_pMusicThread);
    sound->pBuffer->SetVolume(hundredths);
}

void CSoundMgr::SetMasterVolume(float setting)
{
    // A setting of 0.25 gives a master volume of 0.5, so a sound at volume 1 plays at -20 dB.
    m_fMasterVolume = std::sqrt(std::max(setting, 0.0f));
    for (HSOUND sound = m_pFirstSound; sound; sound = sound->pNext)
        SetSoundVolume(sound, sound->fVolume);
}

// Replaces fVolume with the distance gain, so a volume set by hand on a 3D sound lasts only until
// the next call, which Update makes every frame.
void CSoundMgr::UpdateDistanceVolume(HSOUND sound)
{
    if (!sound || !sound->b3D)
        return;
    const float dx = sound->vPos.x - m_vListenerPos.x;
    const float dy = sound->vPos.y - m_vListenerPos.y;
    const float dz = sound->vPos.z - m_vListenerPos.z;
    const bool wideScreen = Panel.m_bWideScreen != 0;
    SetSoundVolume(sound, SoundDistanceGain(std::sqrt(dx * dx + dy * dy + dz * dz), sound->fRange,
                                            sound->bVoice != 0, wideScreen, MainGame.m_StartupFrames));
}

void CSoundMgr::SetSoundPosition(const vm::Float3* position, HSOUND sound)
{
    if (!sound || !sound->p3DBuffer || !position)
        return;
    {
        AudioLock lock(m_pMusicThread);
        sound->p3DBuffer->SetPosition(&position->x);
    }
    // The position must be stored first, since the distance is measured from vPos and not from the
    // buffer.
    sound->vPos = *position;
    UpdateDistanceVolume(sound);
}

void CSoundMgr::SetSoundRange(HSOUND sound, float range)
{
    if (!sound || !sound->p3DBuffer)
        return;
    if (!(range >= MIN_SOUND_RANGE))
        range = MIN_SOUND_RANGE;
    {
        AudioLock lock(m_pMusicThread);
        sound->p3DBuffer->SetRange(range);
    }
    // The volume is not recomputed here; the new range is heard from the next
    // UpdateDistanceVolume.
    sound->fRange = range;
}

void CSoundMgr::CenterSoundPan(HSOUND sound)
{
    if (!sound || !sound->pBuffer)
        return;
    AudioLock lock(m_pMusicThread);
    sound->pBuffer->CenterPan();
}

// Stands for the engine sounds' owners setting the buffer's frequency
// themselves: without the lock.
void CSoundMgr::SetSoundFrequency(HSOUND sound, uint32_t hz)
{
    if (!sound || !sound->pBuffer || !sound->bFreqControl)
        return;
    sound->pBuffer->SetFrequency(std::clamp(hz, plat::SOUND_FREQUENCY_MIN, plat::SOUND_FREQUENCY_MAX));
}

void CSoundMgr::SetListenerPosition(const vm::Float3* position)
{
    if (!m_pListener || !position)
        return;
    {
        AudioLock lock(m_pMusicThread);
        m_pListener->SetListenerPosition(&position->x);
    }
    // The manager's own copy, from which UpdateDistanceVolume measures; it changes at once,
    // without waiting for the commit.
    m_vListenerPos = *position;
}

void CSoundMgr::SetListenerOrientation(const vm::Float3* front, const vm::Float3* top)
{
    if (!m_pListener || !front || !top)
        return;
    AudioLock lock(m_pMusicThread);
    m_pListener->SetListenerOrientation(&front->x, &top->x);
}

void CSoundMgr::CommitListener()
{
    if (!m_pListener)
        return;
    AudioLock lock(m_pMusicThread);
    m_pListener->CommitListener();
}

void CSoundMgr::Update()
{
    // Every 3D sound is recomputed, since a moved listener changes the distance of sounds that
    // stand still. Deletion comes after the walk, which still follows pNext.
    for (HSOUND sound = m_pFirstSound; sound; sound = sound->pNext)
        if (sound->b3D)
            UpdateDistanceVolume(sound);
    CommitListener();
    DeleteFinishedSounds();
}
