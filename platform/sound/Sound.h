// Sound output over OpenAL Soft: one device with its listener, whole-wave
// sound buffers (2D or positional) and a queued stream for music.
//
// Volumes are given in hundredths of a decibel (0 = full, -10,000 = silent),
// frequencies in Hz (played as a pitch against the buffer's own rate), and
// positions and directions in the game's left-handed frame (x right, y up,
// z forward); z is negated on the way to OpenAL. The listener's position and
// orientation wait for CommitListener. Positional sounds are not attenuated
// by distance here (their owner computes the volume); they are muted while
// the committed listener is farther away than their range.
//
// No device (none opens, as on a machine without a sound server): Open gives
// null and the caller keeps going without sound. Main thread for the device
// and buffers; a stream may be driven from one other thread.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

// What a sound buffer holds: PCM as a wave file stores it.
struct SoundFormat {
    uint16_t formatTag = 0;          // 1 = PCM
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint16_t bitsPerSample = 0;
};

enum class SoundError : uint8_t {
    None,
    NoDevice,
    BadFormat,      // not PCM, not 8 or 16 bits, not 1 or 2 channels, no rate, or stereo positional
    InvalidParam,   // less data than one sample frame
    NoVoice,        // every voice of the device is in use
    OutOfMemory,
};

// Largest number of sound buffers alive at once (each holds a voice).
constexpr uint32_t MAX_SOUND_VOICES = 1024;
// Voices set aside for streams beyond the sound buffers.
constexpr uint32_t STREAM_VOICES = 4;
constexpr int32_t SOUND_VOLUME_SILENT = -10000;
constexpr uint32_t SOUND_FREQUENCY_MIN = 100;
constexpr uint32_t SOUND_FREQUENCY_MAX = 200000;

// Gain of a volume in hundredths of a decibel; -10,000 and below is exactly 0.
float SoundVolumeToGain(int32_t hundredthsDb);

class SoundBuffer;
class SoundStream;

class SoundDevice {
public:
    // Opens the default device with a 44,100 Hz context asking for
    // MAX_SOUND_VOICES + STREAM_VOICES voices; null (logged) when no device
    // or context can be made. One device at a time.
    static SoundDevice* Open();
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // Voices the context granted for sound buffers (at most MAX_SOUND_VOICES).
    uint32_t VoiceLimit() const { return m_VoiceLimit; }
    uint32_t VoicesInUse() const { return static_cast<uint32_t>(m_Buffers.size()); }
    // The context's output rate.
    uint32_t OutputRate() const { return m_OutputRate; }

    // Pending until CommitListener; null: nothing.
    void SetListenerPosition(const float* position);
    void SetListenerOrientation(const float* front, const float* top);
    // Applies the pending listener and re-tests every positional sound's range.
    void CommitListener();
    // The committed listener, in game coordinates, as OpenAL holds it.
    void GetListener(float position[3], float front[3], float top[3]) const;

    // A sound buffer holding a copy of the data (whole sample frames of it).
    SoundError CreateBuffer(const SoundFormat& format, bool positional, const void* data, uint32_t bytes,
                            SoundBuffer** out);
    // A stream of 16-bit PCM with bufferCount queue buffers.
    SoundError CreateStream(uint16_t channels, uint32_t samplesPerSecond, int bufferCount, SoundStream** out);

private:
    SoundDevice() = default;
    friend class SoundBuffer;
    void Forget(SoundBuffer* buffer);

    void* m_pDevice = nullptr;     // ALCdevice
    void* m_pContext = nullptr;    // ALCcontext
    uint32_t m_VoiceLimit = 0;
    uint32_t m_OutputRate = 0;
    float m_PendingPosition[3] = {};
    float m_PendingFront[3] = {0.0f, 0.0f, 1.0f};
    float m_PendingTop[3] = {0.0f, 1.0f, 0.0f};
    float m_ListenerPosition[3] = {};
    std::vector<SoundBuffer*> m_Buffers;
};

// One whole-wave sound with its own voice. Created paused at its start.
class SoundBuffer {
public:
    // Stops the sound and frees its voice and data.
    void Release();

    // Plays from where it stands (its start once it played out).
    void Play(bool looping);
    // Pauses: Play goes on from here.
    void Stop();
    bool IsPlaying() const;
    void SetVolume(int32_t hundredthsDb);
    int32_t Volume() const { return m_Volume; }
    // The gain OpenAL plays with: the volume's, or 0 while muted.
    float OutputGain() const;
    // Playback rate in Hz (clamped to SOUND_FREQUENCY_MIN..MAX).
    void SetFrequency(uint32_t hz);
    uint32_t SampleRate() const { return m_Rate; }
    float Pitch() const;
    // 2D sounds: heard at the listener, centred.
    void CenterPan();
    // Positional sounds only.
    void SetPosition(const float* position);
    void SetRange(float range);

private:
    friend class SoundDevice;
    SoundBuffer() = default;
    ~SoundBuffer() = default;
    void ApplyGain();

    SoundDevice* m_pDevice = nullptr;
    uint32_t m_Source = 0;
    uint32_t m_Buffer = 0;
    uint32_t m_Rate = 0;
    bool m_bPositional = false;
    bool m_bMuted = false;
    int32_t m_Volume = 0;
    float m_Gain = 1.0f;
    float m_Position[3] = {};
    float m_Range = 0.0f;   // 0: not set, never muted
};

// A voice fed with queued buffers of 16-bit PCM.
class SoundStream {
public:
    void Release();

    // Unqueues the buffers that have played; the number now free to fill.
    int ReclaimPlayed();
    // Queues the bytes (whole frames) in a free buffer; false without one.
    bool Queue(const void* pcm, uint32_t bytes);
    // Buffers in the queue. (A stopped voice counts every queued buffer as
    // played: after ReclaimPlayed these are the ones still to play.)
    int Queued() const;
    // Starts with what is queued (a stopped voice from its queue's start);
    // nothing while playing.
    void Play();
    // Goes on after Pause; a voice that is not paused is left alone.
    void Resume();
    void Pause();
    // Stops and unqueues every buffer.
    void Stop();
    bool IsPlaying() const;
    void SetVolume(int32_t hundredthsDb);
    void CenterPan();
    uint32_t SampleRate() const { return m_Rate; }
    uint16_t Channels() const { return m_Channels; }

private:
    friend class SoundDevice;
    SoundStream() = default;
    ~SoundStream() = default;

    uint32_t m_Source = 0;
    std::vector<uint32_t> m_Buffers;   // every buffer of the stream
    std::vector<uint32_t> m_Free;      // those not queued
    uint32_t m_Rate = 0;
    uint16_t m_Channels = 0;
};

} // namespace plat
