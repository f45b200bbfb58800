/*
 * Streams a track through a worker thread and builds the sound manager's music calls on top of it.
 * CMusicThread::Open creates source, decoder and voice and starts the worker, which idles until
 * Play sets m_bPlaying; from then on Run calls Refill, which clears the flag at the track's end.
 * One mutex guards voice, decoder and flags between the worker and the main thread. It is not
 * recursive, so code that holds it must not call a method that takes it.
 */
#include "audio/MusicThread.h"

#include "audio/AudioLock.h"
#include "audio/OggStream.h"
#include "audio/SoundMgr.h"
#include "core/console/Console.h"
#include "platform/os/Os.h"
#include "platform/sound/Sound.h"

#include <cmath>
#include <system_error>

namespace {

constexpr uint32_t REFILL_SLEEP_MS = 20;
constexpr uint32_t ENDING_SLEEP_MS = 3;   // while the last buffers play out
constexpr int32_t MUSIC_RANGE_HUNDREDTHS = -5000;

void LogMusicFailure(const char* what, const char* path)
{
    Console.Print(" ");
    Console.Print(what);
    LogStr2("Music File: ", path);
    Console.Print(" ");
}

} // namespace

Thread::~Thread() { Stop(); }

bool Thread::Start()
{
    if (m_Thread.joinable())
        Stop();
    // Set before the thread exists, since Run tests the flag on its first pass and would leave at
    // once.
    m_bRunning = 1;
    try {
        m_Thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        m_bRunning = 0;
        return false;
    }
    return true;
}

void Thread::Stop()
{
    if (!m_Thread.joinable())
        return;
    {
        // The lock is given up before the join: the worker needs it to see the cleared flag, so
        // joining while holding it would hang.
        std::lock_guard<std::mutex> lock(m_hSemaphore);
        m_bRunning = 0;
    }
    m_Thread.join();
}

// The fourth root lifts low settings: 0.0625 becomes 0.5, which SetVolume turns into -25 dB
// instead of about -47 dB.
double MusicThreadVolume(float setting)
{
    return setting >= MUSIC_AUDIBLE_VOLUME ? std::sqrt(std::sqrt(static_cast<double>(setting))) : 0.0;
}

CMusicThread::CMusicThread(plat::SoundDevice* device) : m_pDevice(device) {}

CMusicThread::~CMusicThread()
{
    // The worker must be gone before the voice and decoder are freed, and the base class's own
    // Stop would come only after this class's members are destroyed.
    Stop();
    Close();
}

uint8_t CMusicThread::Open(const char* path)
{
    if (m_bOpened || !m_pDevice)
        return 0;
    auto* source = new CMusicSource();
    if (source->Open(path) != 0) {
        CMusicSource::Free(source);
        return 0;
    }
    auto* stream = new OGG_Stream(source);
    if (!stream->Open()) {
        delete stream;
        CMusicSource::Free(source);
        return 0;
    }
    // The track plays at its own rate.
    plat::SoundStream* buffer = nullptr;
    if (m_pDevice->CreateStream(stream->GetChannels(), stream->GetRate(), MUSIC_QUEUE_BUFFERS, &buffer) !=
        plat::SoundError::None) {
        // Stream before source: an opened OGG_Stream sets the source's read position as it closes.
        delete stream;
        CMusicSource::Free(source);
        return 0;
    }
    m_pSource = source;
    m_pStream = stream;
    m_pBuffer = buffer;
    m_Pcm.assign(static_cast<size_t>(MUSIC_BUFFER_FRAMES) * stream->GetChannels() * 2u, 0);
    m_fVolume = 0.0;
    m_bEnded = 0;
    m_bPlaying = 0;
    m_bOpened = 1;
    if (!Start()) {
        Close();
        return 0;
    }
    return 1;
}

void CMusicThread::Play(double volume)
{
    if (!m_bOpened)
        return;
    {
        std::lock_guard<std::mutex> lock(m_hSemaphore);
        m_bPlaying = 0;
        m_pBuffer->Stop();
    }
    std::lock_guard<std::mutex> lock(m_hSemaphore);
    SetVolume(volume);
    m_pBuffer->CenterPan();
    // Refill reads nothing while m_bEnded is set, so it is cleared first; the queue is then filled
    // from the track's start before the voice starts.
    m_bEnded = 0;
    m_pStream->Rewind();
    Refill();
    m_pBuffer->Play();
    m_bPlaying = 1;
}

// Takes no lock because Play calls it while holding it. An x of 0.75 gives 0.25 x -5000 = -1250,
// that is -12.5 dB.
void CMusicThread::SetVolume(double x)
{
    if (!m_bOpened)
        return;
    const int32_t hundredths =
        x < MUSIC_AUDIBLE_VOLUME ? plat::SOUND_VOLUME_SILENT : static_cast<int32_t>((1.0 - x) * MUSIC_RANGE_HUNDREDTHS);
    m_pBuffer->SetVolume(hundredths);
    m_BufferVolume = hundredths;
    m_fVolume = x;
}

uint8_t CMusicThread::IsPlaying()
{
    if (!m_bOpened)
        return 0;
    std::lock_guard<std::mutex> lock(m_hSemaphore);
    return m_bPlaying;
}

// Decodes into the buffers that have played and queues them again. A voice
// that ran dry while the track goes on is restarted; once the stream has
// ended and every buffer has played, the track is over.
void CMusicThread::Refill()
{
    if (!m_pBuffer)
        return;
    const int bytes = static_cast<int>(m_Pcm.size());
    for (int free = m_pBuffer->ReclaimPlayed(); free > 0 && !m_bEnded; --free) {
        const int got = m_pStream->Read(m_Pcm.data(), bytes);
        // A short read marks the end. Of 3000 stereo frames the first read gives 9216 bytes and
        // the second 2784, which are still queued before the loop stops.
        if (got < bytes)
            m_bEnded = 1;
        if (got > 0)
            m_pBuffer->Queue(m_Pcm.data(), static_cast<uint32_t>(got));
    }
    if (m_pBuffer->Queued() == 0) {
        if (m_bEnded) {
            m_pBuffer->Stop();
            m_bPlaying = 0;
        }
        return;
    }
    if (!m_pBuffer->IsPlaying())
        m_pBuffer->Play();
}

void CMusicThread::Close()
{
    if (m_bOpened) {
        std::lock_guard<std::mutex> lock(m_hSemaphore);
        m_bPlaying = 0;
        m_pBuffer->Stop();
    }
    std::lock_guard<std::mutex> lock(m_hSemaphore);
    m_bOpened = 0;
    m_bPlaying = 0;
    m_bEnded = 0;
    if (m_pBuffer) {
        m_pBuffer->Release();
        m_pBuffer = nullptr;
    }
    delete m_pStream;
    m_pStream = nullptr;
    CMusicSource::Free(m_pSource);
    m_pSource = nullptr;
}

int CMusicThread::Run()
{
    for (;;) {
        bool ending = false;
        {
            std::lock_guard<std::mutex> lock(m_hSemaphore);
            if (!m_bRunning)
                break;
            if (m_bPlaying)
                Refill();
            ending = m_bPlaying && m_bEnded;
        }
        // Slept outside the lock so the main thread can get in. A 2304-frame buffer lasts 52 ms at
        // 44,100 Hz, so passes 20 ms apart look at it more than once.
        plat::SleepMs(ending ? ENDING_SLEEP_MS : REFILL_SLEEP_MS);
    }
    return 0;
}

// ---- The sound manager's music operations ----

void CSoundMgr::Music_Play(const char* path)
{
    if (!path)
        return;
    // The old track is dropped before the file is checked, so a missing file leaves silence; a
    // null path leaves the old track alone.
    Music_Stop();
    Music_Delete();
    if (!plat::FileExists(path)) {
        LogMusicFailure("ERROR in CSoundMgr::Music_Play(): Music file doesn't exist!", path);
        return;
    }
    if (!m_pDS)
        return;
    m_pMusicThread = new CMusicThread(m_pDS);
    if (!m_pMusicThread->Open(path)) {
        LogMusicFailure("ERROR in CSoundMgr::Music_Play(): loading failed...", path);
        Music_Delete();
        return;
    }
    m_pMusicThread->Play(m_fMusicVolume);
}

void CSoundMgr::Music_SetVolume()
{
    if (!m_pMusicThread)
        return;
    m_pMusicThread->SetVolume(MusicThreadVolume(m_fMusicVolume));
    if (m_pMusicThread->m_bOpened)
        m_pMusicThread->m_pBuffer->CenterPan();
}

// Pause and resume take the lock as well: the refill restarts a voice that
// ran dry, and must not do so across a pause.
void CSoundMgr::Music_Pause()
{
    if (!m_pMusicThread)
        return;
    AudioLock lock(m_pMusicThread);
    if (m_pMusicThread->m_pBuffer)
        m_pMusicThread->m_pBuffer->Pause();
    // Clearing the flag makes Music_IsPlaying report 0, the same as for a finished track, so a
    // caller must remember the pause itself.
    m_pMusicThread->m_bPlaying = 0;
}

void CSoundMgr::Music_Resume()
{
    if (!m_pMusicThread)
        return;
    AudioLock lock(m_pMusicThread);
    // A voice that ran dry before the pause is restarted by the refill.
    if (m_pMusicThread->m_pBuffer)
        m_pMusicThread->m_pBuffer->Resume();
    m_pMusicThread->m_bPlaying = 1;
}

void CSoundMgr::Music_Stop()
{
    if (!m_pMusicThread || !m_pMusicThread->m_bOpened)
        return;
    AudioLock lock(m_pMusicThread);
    m_pMusicThread->m_bPlaying = 0;
    m_pMusicThread->m_pBuffer->Pause();
}

uint8_t CSoundMgr::Music_IsPlaying() const { return m_pMusicThread && m_pMusicThread->IsPlaying(); }

void CSoundMgr::Music_Delete()
{
    // Must not run under an AudioLock: the destructor takes the same mutex, and the guard would
    // later unlock one that is destroyed.
    delete m_pMusicThread;
    m_pMusicThread = nullptr;
}
