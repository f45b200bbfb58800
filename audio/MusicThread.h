// The music thread: streams one Ogg Vorbis track into a queued voice while
// a worker thread of its own keeps the queue filled.
//
// At most one exists (CSoundMgr::m_pMusicThread); a new track gets a new one.
// Its lock is the audio lock: the refill pass holds it, and so does every
// sound operation of the main thread while a music thread exists.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {
class SoundDevice;
class SoundStream;
} // namespace plat
class CMusicSource;
class OGG_Stream;

// Queue buffers of the music voice and the sample frames of each: together
// the 9,216 frames (0.21 s at 44,100 Hz) of the music's ring.
constexpr int MUSIC_QUEUE_BUFFERS = 4;
constexpr int MUSIC_BUFFER_FRAMES = 2304;
// Below this linear volume the music is silent.
constexpr double MUSIC_AUDIBLE_VOLUME = 0.05;

// A worker thread with a running flag and the lock it shares.
class Thread {
public:
    Thread() = default;
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the worker on Run (a running one is stopped first); false when
    // it cannot be started.
    bool Start();
    // Clears the running flag under the lock and waits for the worker.
    void Stop();
    virtual int Run() { return 0; }

    std::mutex m_hSemaphore;   // the audio lock; never taken twice by one thread
    std::atomic<uint8_t> m_bRunning{0};

private:
    std::thread m_Thread;
};

class CMusicThread : public Thread {
public:
    explicit CMusicThread(plat::SoundDevice* device);
    ~CMusicThread() override;

    // Reads the whole file, opens the decoder and the voice (the file's own
    // rate and channels) and starts the worker; 0 on any failure.
    uint8_t Open(const char* path);
    // Plays the track from its start at the linear volume.
    void Play(double volume);
    // Linear 0..1: (1 - x) x -50 dB, silent below 0.05. Without the lock.
    void SetVolume(double x);
    // The playing flag: cleared only at the track's end, pause or stop.
    uint8_t IsPlaying();
    // One refill pass; the caller holds the lock.
    void Refill();
    void Close();
    int Run() override;

    // The voice's volume in hundredths of a decibel, as last set.
    int32_t BufferVolume() const { return m_BufferVolume; }

    plat::SoundDevice* m_pDevice;
    uint8_t m_bEnded = 0;                 // the decoder gave less than a buffer asked for
    plat::SoundStream* m_pBuffer = nullptr;
    std::atomic<uint8_t> m_bPlaying{0};
    double m_fVolume = 0.0;
    uint8_t m_bOpened = 0;
    OGG_Stream* m_pStream = nullptr;
    CMusicSource* m_pSource = nullptr;

private:
    std::vector<uint8_t> m_Pcm;          // one queue buffer of decoded samples
    std::atomic<int32_t> m_BufferVolume{0};
};

// The music volume as the thread's linear volume: the fourth root of the
// setting, 0 below 0.05.
double MusicThreadVolume(float setting);
