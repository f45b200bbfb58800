// The audio lock, private to audio/: the music thread's lock, taken only
// while a music thread exists (otherwise nothing is locked).
#pragma once

#include "audio/MusicThread.h"

class AudioLock {
public:
    explicit AudioLock(CMusicThread* thread) : m_pThread(thread)
    {
        if (m_pThread)
            m_pThread->m_hSemaphore.lock();
    }
    ~AudioLock()
    {
        if (m_pThread)
            m_pThread->m_hSemaphore.unlock();
    }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;

private:
    CMusicThread* m_pThread;
};
