// The OpenAL Soft device, its context and the listener.
#include "platform/sound/Sound.h"

#include "platform/Log.h"
#include "platform/sound/SoundAlInternal.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

constexpr ALCint OUTPUT_RATE = 44100;

} // namespace

// Reading the error also clears it, so a failure is reported once, by the first check after it.
// Callers that must judge only their own calls clear the flag beforehand with a bare alGetError.
bool CheckAl(const char* where)
{
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return true;
    PlatformLog("OpenAL error 0x%x in %s", static_cast<unsigned>(error), where);
    return false;
}

void ToAl(const float* game, float* al)
{
    al[0] = game[0];
    al[1] = game[1];
    al[2] = -game[2];
}

float SoundVolumeToGain(int32_t hundredthsDb)
{
    // The formula would still give 0.00001 at -10,000, so silence is a case of its own.
    if (hundredthsDb <= SOUND_VOLUME_SILENT)
        return 0.0f;
    if (hundredthsDb >= 0)
        return 1.0f;
    // Amplitude falls tenfold per 20 dB, which is 2000 hundredths: -2000 gives 0.1 and -600 about
    // 0.5.
    return std::pow(10.0f, static_cast<float>(hundredthsDb) / 2000.0f);
}

SoundDevice* SoundDevice::Open()
{
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        PlatformLog("No sound device could be opened");
        return nullptr;
    }
    // Pairs of name and value, closed by a single 0. The source counts are requests, so the
    // granted numbers are read back below.
    const ALCint attributes[] = {ALC_FREQUENCY, OUTPUT_RATE,
                                 ALC_MONO_SOURCES, static_cast<ALCint>(MAX_SOUND_VOICES),
                                 ALC_STEREO_SOURCES, static_cast<ALCint>(STREAM_VOICES), 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        PlatformLog("No sound context could be made on the device");
        // The context may exist without having become current. It has to go before its device is
        // closed.
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    alGetError();

    auto* result = new SoundDevice();
    result->m_pDevice = device;
    result->m_pContext = context;
    ALCint mono = 0, stereo = 0, rate = 0;
    alcGetIntegerv(device, ALC_MONO_SOURCES, 1, &mono);
    alcGetIntegerv(device, ALC_STEREO_SOURCES, 1, &stereo);
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    // Whatever the context grants beyond the streams' share serves the sounds.
    const int64_t total = static_cast<int64_t>(std::max(mono, 0)) + std::max(stereo, 0);
    // With 255 mono and 1 stereo source granted, 252 remain for sounds. The signed 64-bit sum lets
    // a total below STREAM_VOICES clamp to 0 instead of wrapping round.
    result->m_VoiceLimit =
        static_cast<uint32_t>(std::clamp<int64_t>(total - STREAM_VOICES, 0, MAX_SOUND_VOICES));
    result->m_OutputRate = static_cast<uint32_t>(std::max(rate, 0));
    if (result->m_VoiceLimit < MAX_SOUND_VOICES)
        PlatformLog("The sound device grants %u voices of %u", result->m_VoiceLimit, MAX_SOUND_VOICES);

    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    const ALfloat zero[3] = {0.0f, 0.0f, 0.0f};
    alListenerfv(AL_VELOCITY, zero);
    // Sends the default pending vectors, so OpenAL and m_ListenerPosition agree before the first
    // sound exists.
    result->CommitListener();
    CheckAl("SoundDevice::Open");
    return result;
}

SoundDevice::~SoundDevice()
{
    // Release removes the sound from m_Buffers through Forget, which is what ends the loop; a
    // range-for would be walking a list that shrinks under it. It must run while the context is
    // current. Streams are not in this list, so their owner has to release them before the device
    // goes.
    while (!m_Buffers.empty())
        m_Buffers.back()->Release();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(m_pContext));
    alcCloseDevice(static_cast<ALCdevice*>(m_pDevice));
}

void SoundDevice::SetListenerPosition(const float* position)
{
    if (position)
        std::copy(position, position + 3, m_PendingPosition);
}

void SoundDevice::SetListenerOrientation(const float* front, const float* top)
{
    if (!front || !top)
        return;
    std::copy(front, front + 3, m_PendingFront);
    std::copy(top, top + 3, m_PendingTop);
}

void SoundDevice::CommitListener()
{
    ALfloat position[3];
    ALfloat orientation[6];
    ToAl(m_PendingPosition, position);
    // OpenAL takes the orientation as six floats, front first and then top.
    ToAl(m_PendingFront, orientation);
    ToAl(m_PendingTop, orientation + 3);
    alListenerfv(AL_POSITION, position);
    alListenerfv(AL_ORIENTATION, orientation);
    CheckAl("SoundDevice::CommitListener");
    // Must come before the loop, since ApplyGain measures from m_ListenerPosition and would
    // otherwise use the old place.
    std::copy(m_PendingPosition, m_PendingPosition + 3, m_ListenerPosition);
    for (SoundBuffer* buffer : m_Buffers)
        if (buffer->m_bPositional)
            buffer->ApplyGain();
}

void SoundDevice::GetListener(float position[3], float front[3], float top[3]) const
{
    ALfloat p[3] = {};
    ALfloat o[6] = {};
    alGetListenerfv(AL_POSITION, p);
    alGetListenerfv(AL_ORIENTATION, o);
    ToAl(p, position);   // the negation is its own inverse
    ToAl(o, front);
    ToAl(o + 3, top);
}

void SoundDevice::Forget(SoundBuffer* buffer)
{
    m_Buffers.erase(std::remove(m_Buffers.begin(), m_Buffers.end(), buffer), m_Buffers.end());
}

} // namespace plat
