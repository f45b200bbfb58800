// The three background workers: the terrain patch rebuild, the plant-cell and
// field-vertex update, and the grass instance tables. Each worker owns one
// timed mutex guarding what it shares with the main thread; the main thread
// takes it with a short time-out and skips its step when the worker is busy.
//
// Engine side, per world:
//   - every engine update once the world start-up frame counter has reached
//     WORKER_START_FRAME: StartUpdateThreads() (first call creates the
//     mutexes, the next three start terrain, plants, grass, one per call);
//   - every frame: SetWorkerWorldFrames(frames since the world started);
//   - world leave: CloseUpdateThreads(), before the data the passes use is
//     released; shut-down: the same, before the global objects go.
// The passes are registered once with SetWorkerPass (a no-op until then).
#pragma once

#include <chrono>
#include <cstdint>

enum class EWorker : uint8_t { Terrain, Plants, Grass };
constexpr int MAX_WORKERS = 3;

// The engine starts the workers once the world start-up counter reaches this.
constexpr uint32_t WORKER_START_FRAME = 20;
// The main thread's waits for a worker's mutex: the renderer's collection of
// results and the plant manager's hand-over of queued work.
constexpr std::chrono::milliseconds RENDER_COLLECT_WAIT{5};
constexpr std::chrono::milliseconds PLANT_HANDOVER_WAIT{10};

using WorkerPass = void (*)();

// The pass a worker runs while it holds its mutex; null makes it a no-op.
void SetWorkerPass(EWorker worker, WorkerPass pass);
// Frames since the current world started, read by the terrain worker's sleep.
void SetWorkerWorldFrames(uint32_t frames);

// Called once in every engine update from WORKER_START_FRAME on: creates the
// next missing mutex, or else starts the next thread, in the order terrain,
// plants, grass; stops after the first thing done. Later calls do nothing.
void StartUpdateThreads();
// Tells every running worker to stop, wakes it and waits for it to end.
// Safe to call with none running. The caller must not hold a worker's mutex.
void StopUpdateThreads();
// World leave: StopUpdateThreads, then the mutexes are dropped, so the next
// world's engine updates create and start everything again.
void CloseUpdateThreads();

// Main thread: takes a worker's mutex, waiting at most `wait`; false when the
// worker is busy or has no mutex yet. Release with UnlockWorker.
bool TryLockWorker(EWorker worker, std::chrono::milliseconds wait);
void UnlockWorker(EWorker worker);
// Main thread: takes a worker's mutex without time-out; false (and nothing
// held) while the worker has no mutex yet, when no pass can run either.
bool LockWorker(EWorker worker);

// Holds a worker's mutex, taken without time-out, for its lifetime (nothing
// when the worker has no mutex yet).
class WorkerLock {
public:
    explicit WorkerLock(EWorker worker) : m_Worker(worker), m_bHeld(LockWorker(worker)) {}
    ~WorkerLock()
    {
        if (m_bHeld)
            UnlockWorker(m_Worker);
    }
    WorkerLock(const WorkerLock&) = delete;
    WorkerLock& operator=(const WorkerLock&) = delete;

private:
    EWorker m_Worker;
    bool m_bHeld;
};

// A thread has been started for the worker and not yet stopped.
bool WorkerThreadStarted(EWorker worker);
// Worker threads whose loop is running right now (for tests and checks).
int RunningWorkerThreads();
