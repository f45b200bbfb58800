// A voice fed with a queue of PCM buffers (the music).
#include "platform/sound/Sound.h"

#include "platform/sound/SoundAlInternal.h"

#include <cstddef>

namespace plat {

SoundError SoundDevice::CreateStream(uint16_t channels, uint32_t samplesPerSecond, int bufferCount,
                                     SoundStream** out)
{
    *out = nullptr;
    // Every parameter out of range gives BadFormat, a buffer count below 1 included.
    if ((channels != 1 && channels != 2) || samplesPerSecond < SOUND_FREQUENCY_MIN ||
        samplesPerSecond > SOUND_FREQUENCY_MAX || bufferCount < 1)
        return SoundError::BadFormat;
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
        return SoundError::NoVoice;
    auto* stream = new SoundStream();
    stream->m_Source = source;
    stream->m_Rate = samplesPerSecond;
    stream->m_Channels = channels;
    stream->m_Buffers.resize(static_cast<size_t>(bufferCount));
    // A failing alGenBuffers creates none of the buffers, so only the source has to be deleted on
    // the error path.
    alGenBuffers(bufferCount, stream->m_Buffers.data());
    if (!CheckAl("SoundDevice::CreateStream")) {
        alDeleteSources(1, &source);
        delete stream;
        return SoundError::OutOfMemory;
    }
    // Every buffer starts out free. From here on m_Free holds the ones that may be filled, and the
    // others sit in the source's queue.
    stream->m_Free = stream->m_Buffers;
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    stream->CenterPan();
    *out = stream;
    return SoundError::None;
}

void SoundStream::Release()
{
    // Emptying the queue first matters because OpenAL will not delete buffers that a source still
    // holds.
    Stop();
    alDeleteSources(1, &m_Source);
    alDeleteBuffers(static_cast<ALsizei>(m_Buffers.size()), m_Buffers.data());
    CheckAl("SoundStream::Release");
    delete this;
}

int SoundStream::ReclaimPlayed()
{
    ALint played = 0;
    alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &played);
    // Clears older errors, so that the test in the loop speaks only of the unqueue just made.
    alGetError();
    while (played-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_Source, 1, &buffer);
        // Leaves before the push, so a failed unqueue never puts the name 0 among the free
        // buffers.
        if (alGetError() != AL_NO_ERROR)
            break;
        m_Free.push_back(buffer);
    }
    return static_cast<int>(m_Free.size());
}

bool SoundStream::Queue(const void* pcm, uint32_t bytes)
{
    // Samples are 16-bit, so a frame is 2 bytes in mono and 4 in stereo: 4099 stereo bytes are
    // queued as 4096.
    const uint32_t frame = m_Channels * 2u;
    bytes -= bytes % frame;
    if (m_Free.empty() || !pcm || bytes == 0)
        return false;
    const ALuint buffer = m_Free.back();
    alBufferData(buffer, m_Channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm, static_cast<ALsizei>(bytes),
                 static_cast<ALsizei>(m_Rate));
    alSourceQueueBuffers(m_Source, 1, &buffer);
    if (!CheckAl("SoundStream::Queue"))
        return false;
    // Taken off the free list only after the check has passed, so a refused buffer remains there
    // for the next call.
    m_Free.pop_back();
    return true;
}

int SoundStream::Queued() const
{
    ALint queued = 0;
    alGetSourcei(m_Source, AL_BUFFERS_QUEUED, &queued);
    return queued;
}

void SoundStream::Play()
{
    // alSourcePlay on a playing source would start it again from the beginning, hence the test.
    if (!IsPlaying())
        alSourcePlay(m_Source);
}

void SoundStream::Resume()
{
    ALint state = 0;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    // A stopped source would replay its queue from the start, so only the paused state goes on.
    if (state == AL_PAUSED)
        alSourcePlay(m_Source);
}

void SoundStream::Pause()
{
    if (IsPlaying())
        alSourcePause(m_Source);
}

void SoundStream::Stop()
{
    // OpenAL rejects a change of AL_BUFFER on a playing or paused source, so the stop has to come
    // first.
    alSourceStop(m_Source);
    alSourcei(m_Source, AL_BUFFER, 0);   // unqueues everything
    CheckAl("SoundStream::Stop");
    // Assigned whole rather than appended: some buffers may be free already, and a name listed
    // twice could be filled while it is queued.
    m_Free = m_Buffers;
}

bool SoundStream::IsPlaying() const
{
    ALint state = 0;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void SoundStream::SetVolume(int32_t hundredthsDb) { alSourcef(m_Source, AL_GAIN, SoundVolumeToGain(hundredthsDb)); }

void SoundStream::CenterPan()
{
    const ALfloat zero[3] = {0.0f, 0.0f, 0.0f};
    alSourcefv(m_Source, AL_POSITION, zero);
}

} // namespace plat
