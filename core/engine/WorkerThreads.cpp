// The worker threads: start one a frame, loop (mutex, pass, release, sleep),
// and the stop that every world leave and the shut-down go through.
#include "core/engine/WorkerThreads.h"

#include "core/console/Console.h"
#include "core/engine/Settings.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// A worker waits for its mutex in slices of this, so that it sees a stop
// request even while the main thread holds the mutex.
constexpr std::chrono::milliseconds LOCK_SLICE{20};
// The terrain worker sleeps shorter during the first frames of a world.
constexpr uint32_t TERRAIN_FAST_FRAMES = 100;

struct strWorkerInfo {
    const char* name;      // logged before each pass while "Debug" is on
    const char* exitText;  // logged after it
    uint32_t sleepMs;      // after each pass
};

// The grass worker's two texts differ in case; both are kept as the log has them.
constexpr strWorkerInfo kWorkerInfo[MAX_WORKERS] = {
    {"MTTerrainUpdate", "exit MTTerrainUpdate", 500},
    {"MTPlantMgrUpdate", "exit MTPlantMgrUpdate", 200},
    {"MTPGRassMgrUpdate", "exit MTPGrassMgrUpdate", 200},
};

struct strWorker {
    std::timed_mutex mutex;
    bool mutexCreated = false;  // main thread only
    std::thread thread;         // main thread only
    std::atomic<WorkerPass> pass{nullptr};
};

class CWorkerThreads {
public:
    CWorkerThreads() = default;
    CWorkerThreads(const CWorkerThreads&) = delete;
    CWorkerThreads& operator=(const CWorkerThreads&) = delete;
    // A thread still running at exit is stopped, never left to terminate the process.
    ~CWorkerThreads() { Stop(); }

    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_SleepLock);
            m_bStop.store(true);
        }
        m_Wake.notify_all();
        for (strWorker& w : m_Workers)
            if (w.thread.joinable())
                w.thread.join();
        m_bStop.store(false);
    }

    // Sleeps, returning early when a stop is requested; true when stopping.
    bool SleepUnlessStopped(uint32_t ms)
    {
        std::unique_lock<std::mutex> lock(m_SleepLock);
        return m_Wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_bStop.load(); });
    }

    strWorker m_Workers[MAX_WORKERS];
    std::atomic<bool> m_bStop{false};
    std::atomic<uint32_t> m_WorldFrames{0};
    std::atomic<int32_t> m_Debug{0};  // copy of "Debug" for the workers
    std::atomic<int> m_Running{0};

private:
    std::mutex m_SleepLock;
    std::condition_variable m_Wake;
};

CWorkerThreads s_Workers;

// Waits at most `wait` for a worker's mutex. ThreadSanitizer of this
// toolchain does not see pthread_mutex_clocklock, which try_lock_for uses, and
// would report every unlock after it; its builds wait on the system clock
// through pthread_mutex_timedlock, which it does see.
bool LockWithin(std::timed_mutex& mutex, std::chrono::milliseconds wait)
{
#if defined(__SANITIZE_THREAD__)
    return mutex.try_lock_until(std::chrono::system_clock::now() + wait);
#else
    return mutex.try_lock_for(wait);
#endif
}

strWorker& WorkerOf(EWorker worker) { return s_Workers.m_Workers[static_cast<int>(worker)]; }

uint32_t SleepAfterPass(EWorker worker)
{
    if (worker == EWorker::Terrain && s_Workers.m_WorldFrames.load() < TERRAIN_FAST_FRAMES)
        return 100;
    return kWorkerInfo[static_cast<int>(worker)].sleepMs;
}

void WorkerLoop(EWorker which)
{
    strWorker& worker = WorkerOf(which);
    const strWorkerInfo& info = kWorkerInfo[static_cast<int>(which)];
    s_Workers.m_Running.fetch_add(1);
    while (!s_Workers.m_bStop.load()) {
        if (!LockWithin(worker.mutex, LOCK_SLICE))
            continue;
        const bool debug = s_Workers.m_Debug.load() != 0;
        if (debug)
            Console.Print(info.name);
        if (const WorkerPass pass = worker.pass.load())
            pass();
        if (debug)
            Console.Print(info.exitText);
        worker.mutex.unlock();
        if (s_Workers.SleepUnlessStopped(SleepAfterPass(which)))
            break;
    }
    s_Workers.m_Running.fetch_sub(1);
}

} // namespace

void SetWorkerPass(EWorker worker, WorkerPass pass) { WorkerOf(worker).pass.store(pass); }

void SetWorkerWorldFrames(uint32_t frames)
{
    s_Workers.m_WorldFrames.store(frames);
    s_Workers.m_Debug.store(g_Settings.Debug);
}

void StartUpdateThreads()
{
    s_Workers.m_Debug.store(g_Settings.Debug);
    for (int i = 0; i < MAX_WORKERS; ++i) {
        strWorker& w = s_Workers.m_Workers[i];
        if (!w.mutexCreated) {
            w.mutexCreated = true;
            continue;
        }
        if (w.thread.joinable())
            continue;
        try {
            w.thread = std::thread(WorkerLoop, static_cast<EWorker>(i));
        } catch (const std::system_error&) {
            LogStr2("Cannot start thread ", kWorkerInfo[i].name);
        }
        return;
    }
}

void StopUpdateThreads() { s_Workers.Stop(); }

void CloseUpdateThreads()
{
    s_Workers.Stop();
    for (strWorker& w : s_Workers.m_Workers)
        w.mutexCreated = false;
}

bool TryLockWorker(EWorker worker, std::chrono::milliseconds wait)
{
    strWorker& w = WorkerOf(worker);
    return w.mutexCreated && LockWithin(w.mutex, wait);
}

void UnlockWorker(EWorker worker) { WorkerOf(worker).mutex.unlock(); }

bool LockWorker(EWorker worker)
{
    strWorker& w = WorkerOf(worker);
    if (!w.mutexCreated)
        return false;
    w.mutex.lock();
    return true;
}

bool WorkerThreadStarted(EWorker worker) { return WorkerOf(worker).thread.joinable(); }

int RunningWorkerThreads() { return s_Workers.m_Running.load(); }
