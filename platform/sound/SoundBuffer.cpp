// Whole-wave sound buffers, each with its own OpenAL source.
#include "platform/sound/Sound.h"

#include "platform/sound/SoundAlInternal.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

// Accepts plain PCM with one or two channels at 8 or 16 bits. The rate must lie within the limits
// SetFrequency clamps to, so m_Rate can be divided by without a zero check.
bool PlayableFormat(const SoundFormat& format)
{
    return format.formatTag == 1 && (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
           (format.channels == 1 || format.channels == 2) && format.samplesPerSecond >= SOUND_FREQUENCY_MIN &&
           format.samplesPerSecond <= SOUND_FREQUENCY_MAX;
}

// Relies on PlayableFormat having passed: every bit depth but 8 is taken as 16, and every channel
// count but 1 as stereo.
ALenum AlFormat(uint16_t channels, uint16_t bits)
{
    if (channels == 1)
        return bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

} // namespace

SoundError SoundDevice::CreateBuffer(const SoundFormat& format, bool positional, const void* data, uint32_t bytes,
                                     SoundBuffer** out)
{
    *out = nullptr;
    // OpenAL places only mono sources in space, so positional stereo is refused here. Checking the
    // format first also keeps the frame size below from being zero.
    if (!PlayableFormat(format) || (positional && format.channels != 1))
        return SoundError::BadFormat;
    const uint32_t frame = format.channels * (format.bitsPerSample / 8u);
    // Cuts a partial frame off the end: 16-bit stereo has 4-byte frames, so 1003 bytes become 1000
    // and 3 bytes become 0, which is refused.
    const uint32_t usable = bytes - bytes % frame;
    if (!data || usable == 0)
        return SoundError::InvalidParam;
    // Each sound holds one source for its whole life, so the list's length is the number of voices
    // taken. Stopping at the limit leaves the streams their share.
    if (m_Buffers.size() >= m_VoiceLimit)
        return SoundError::NoVoice;

    // Drops an error left by earlier calls, so that the checks below judge only this buffer's
    // creation.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (!CheckAl("alGenBuffers"))
        return SoundError::OutOfMemory;
    alBufferData(buffer, AlFormat(format.channels, format.bitsPerSample), data, static_cast<ALsizei>(usable),
                 static_cast<ALsizei>(format.samplesPerSecond));
    if (!CheckAl("alBufferData")) {
        alDeleteBuffers(1, &buffer);
        return SoundError::OutOfMemory;
    }
    ALuint source = 0;
    alGenSources(1, &source);
    // Read directly rather than through CheckAl: running out of sources goes back to the caller as
    // NoVoice and is not logged.
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return SoundError::NoVoice;
    }
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    // The owner computes the distance volume: no roll-off of OpenAL's own.
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    // A relative source takes its position from the listener, so a 2D sound at zero stays centred
    // wherever the listener goes.
    alSourcei(source, AL_SOURCE_RELATIVE, positional ? AL_FALSE : AL_TRUE);
    const ALfloat zero[3] = {0.0f, 0.0f, 0.0f};
    alSourcefv(source, AL_POSITION, zero);
    alSourcefv(source, AL_VELOCITY, zero);
    CheckAl("SoundDevice::CreateBuffer");

    auto* result = new SoundBuffer();
    // The volume and gain keep their defaults, 0 and 1.0, which match a new source's gain of 1, so
    // ApplyGain is not needed yet.
    result->m_pDevice = this;
    result->m_Source = source;
    result->m_Buffer = buffer;
    result->m_Rate = format.samplesPerSecond;
    result->m_bPositional = positional;
    m_Buffers.push_back(result);
    *out = result;
    return SoundError::None;
}

void SoundBuffer::Release()
{
    // The source lets go of the buffer before either is deleted, because OpenAL refuses to delete
    // a buffer that is still attached. Forget then takes the object off the device's list, and the
    // caller's pointer is dead afterwards.
    alSourceStop(m_Source);
    alSourcei(m_Source, AL_BUFFER, 0);
    alDeleteSources(1, &m_Source);
    alDeleteBuffers(1, &m_Buffer);
    CheckAl("SoundBuffer::Release");
    m_pDevice->Forget(this);
    delete this;
}

void SoundBuffer::Play(bool looping)
{
    alSourcei(m_Source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    alSourcePlay(m_Source);
    CheckAl("SoundBuffer::Play");
}

void SoundBuffer::Stop()
{
    ALint state = 0;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    // Pausing keeps the playback offset for the next Play, where alSourceStop would lose it.
    if (state == AL_PLAYING)
        alSourcePause(m_Source);
}

bool SoundBuffer::IsPlaying() const
{
    ALint state = 0;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void SoundBuffer::SetVolume(int32_t hundredthsDb)
{
    m_Volume = hundredthsDb;
    // m_Gain keeps the volume's gain even while the sound is muted, so coming back into range
    // restores it without a new SetVolume.
    m_Gain = SoundVolumeToGain(hundredthsDb);
    ApplyGain();
}

void SoundBuffer::SetFrequency(uint32_t hz)
{
    const uint32_t clamped = std::clamp(hz, SOUND_FREQUENCY_MIN, SOUND_FREQUENCY_MAX);
    // The pitch is the wanted rate over the data's own: 44,100 Hz on a 22,050 Hz wave gives 2.0,
    // twice as fast and an octave up.
    alSourcef(m_Source, AL_PITCH, static_cast<float>(clamped) / static_cast<float>(m_Rate));
}

float SoundBuffer::OutputGain() const
{
    ALfloat gain = 0.0f;
    alGetSourcef(m_Source, AL_GAIN, &gain);
    return gain;
}

float SoundBuffer::Pitch() const
{
    ALfloat pitch = 0.0f;
    alGetSourcef(m_Source, AL_PITCH, &pitch);
    return pitch;
}

void SoundBuffer::CenterPan()
{
    if (m_bPositional)
        return;
    const ALfloat zero[3] = {0.0f, 0.0f, 0.0f};
    alSourcefv(m_Source, AL_POSITION, zero);
}

void SoundBuffer::SetPosition(const float* position)
{
    if (!m_bPositional || !position)
        return;
    std::copy(position, position + 3, m_Position);
    ALfloat al[3];
    ToAl(position, al);
    alSourcefv(m_Source, AL_POSITION, al);
    // A move can cross the edge of the range, so the mute is decided again at once against the
    // last committed listener.
    ApplyGain();
}

void SoundBuffer::SetRange(float range)
{
    if (!m_bPositional)
        return;
    m_Range = range;
    ApplyGain();
}

// A positional sound beyond its range from the committed listener is muted.
void SoundBuffer::ApplyGain()
{
    m_bMuted = false;
    if (m_bPositional && m_Range > 0.0f) {
        const float* listener = m_pDevice->m_ListenerPosition;
        const float dx = m_Position[0] - listener[0];
        const float dy = m_Position[1] - listener[1];
        const float dz = m_Position[2] - listener[2];
        // Compares squares to save the root. At an offset of (3, 0, 4) the sum is 25: a range of 5
        // still sounds, since 25 > 25 is false, and a range of 4 is muted.
        m_bMuted = dx * dx + dy * dy + dz * dz > m_Range * m_Range;
    }
    alSourcef(m_Source, AL_GAIN, m_bMuted ? 0.0f : m_Gain);
}

} // namespace plat
