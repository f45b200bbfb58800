// The worker threads: one started a frame in the order terrain, plants,
// grass; the main thread's short waits for a worker's mutex; the stop at a
// world's leaving; the terrain worker's pace; the debug log lines.
#include "core/engine/WorkerThreads.h"

#include "core/console/Console.h"
#include "core/engine/Settings.h"

#include "platform/os/Os.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::atomic<int> s_Passes[MAX_WORKERS];
void TerrainPass() { s_Passes[0].fetch_add(1); }
void PlantPass() { s_Passes[1].fetch_add(1); }
void GrassPass() { s_Passes[2].fetch_add(1); }

int Passes(EWorker w) { return s_Passes[static_cast<int>(w)].load(); }

template <typename Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit = 3000ms)
{
    const auto end = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Runs engine updates with the world start-up counter from `from` on, as the
// engine does: the workers start once it has reached 20.
void RunStartupFrames(uint32_t from, uint32_t count)
{
    for (uint32_t frame = from; frame < from + count; ++frame)
        if (frame >= WORKER_START_FRAME)
            StartUpdateThreads();
}

class WorkerThreadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (std::atomic<int>& p : s_Passes)
            p.store(0);
        SetWorkerPass(EWorker::Terrain, TerrainPass);
        SetWorkerPass(EWorker::Plants, PlantPass);
        SetWorkerPass(EWorker::Grass, GrassPass);
        SetWorkerWorldFrames(0);
    }
    void TearDown() override
    {
        CloseUpdateThreads();
        for (int i = 0; i < MAX_WORKERS; ++i)
            SetWorkerPass(static_cast<EWorker>(i), nullptr);
        SetWorkerWorldFrames(0);
        g_Settings.Debug = 0;
    }
};

TEST_F(WorkerThreadsTest, OneThreadAFrameFromFrame20AndExactlyThreeAfterEveryWorldStart)
{
    struct Expected {
        uint32_t frame;  // the start-up counter after which the state is checked
        bool mutexes;
        bool terrain, plants, grass;
    };
    const Expected steps[] = {
        {19, false, false, false, false},  // nothing before frame 20
        {20, true, false, false, false},   // the first call creates the mutexes
        {21, true, true, false, false},    // then one thread a frame
        {22, true, true, true, false},
        {23, true, true, true, true},
        {40, true, true, true, true},      // later calls do nothing
    };
    for (int world = 0; world < 2; ++world) {
        uint32_t next = 0;
        for (const Expected& s : steps) {
            RunStartupFrames(next, s.frame + 1 - next);
            next = s.frame + 1;
            EXPECT_EQ(WorkerThreadStarted(EWorker::Terrain), s.terrain) << "frame " << s.frame;
            EXPECT_EQ(WorkerThreadStarted(EWorker::Plants), s.plants) << "frame " << s.frame;
            EXPECT_EQ(WorkerThreadStarted(EWorker::Grass), s.grass) << "frame " << s.frame;
            const bool locked = TryLockWorker(EWorker::Grass, 0ms);
            EXPECT_EQ(locked, s.mutexes) << "frame " << s.frame;
            if (locked)
                UnlockWorker(EWorker::Grass);
        }
        ASSERT_TRUE(WaitFor([] { return RunningWorkerThreads() == 3; }));
        ASSERT_TRUE(WaitFor([] { return Passes(EWorker::Terrain) > 0 && Passes(EWorker::Plants) > 0 &&
                                        Passes(EWorker::Grass) > 0; }));
        EXPECT_EQ(RunningWorkerThreads(), 3);

        // Leaving the world joins every thread and drops the mutexes.
        CloseUpdateThreads();
        EXPECT_EQ(RunningWorkerThreads(), 0);
        EXPECT_FALSE(WorkerThreadStarted(EWorker::Terrain));
        EXPECT_FALSE(TryLockWorker(EWorker::Terrain, 0ms));
        for (std::atomic<int>& p : s_Passes)
            p.store(0);
    }
}

// Data a pass writes and the main thread reads, guarded by the plant mutex.
int s_SharedCells = 0;
std::atomic<bool> s_InPass{false};
void CountingPass() { ++s_SharedCells; }
void SlowPass()
{
    s_InPass.store(true);
    std::this_thread::sleep_for(150ms);
    s_InPass.store(false);
}

TEST_F(WorkerThreadsTest, MainThreadWaitsBrieflyAndPassesNeverOverlapIt)
{
    s_SharedCells = 0;
    SetWorkerPass(EWorker::Plants, CountingPass);
    SetWorkerPass(EWorker::Grass, SlowPass);
    RunStartupFrames(WORKER_START_FRAME, 4);

    // While the main thread holds the plant mutex the pass does not run.
    ASSERT_TRUE(WaitFor([] {
        if (!TryLockWorker(EWorker::Plants, PLANT_HANDOVER_WAIT))
            return false;
        const bool ran = s_SharedCells > 0;
        if (!ran)
            UnlockWorker(EWorker::Plants);
        return ran;
    }));
    const int seen = s_SharedCells;
    std::this_thread::sleep_for(300ms);  // longer than the plant worker's sleep
    EXPECT_EQ(s_SharedCells, seen);
    UnlockWorker(EWorker::Plants);
    ASSERT_TRUE(WaitFor([] {
        if (!TryLockWorker(EWorker::Plants, PLANT_HANDOVER_WAIT))
            return false;
        const int cells = s_SharedCells;
        UnlockWorker(EWorker::Plants);
        return cells > 1;
    }));

    // A busy worker costs the main thread at most its short wait.
    ASSERT_TRUE(WaitFor([] { return s_InPass.load(); }));
    const auto start = Clock::now();
    const bool got = TryLockWorker(EWorker::Grass, RENDER_COLLECT_WAIT);
    const auto waited = Clock::now() - start;
    if (got)
        UnlockWorker(EWorker::Grass);
    EXPECT_FALSE(got);
    EXPECT_LT(waited, 100ms);
}

TEST_F(WorkerThreadsTest, StopWakesSleepingWorkersAtOnce)
{
    SetWorkerWorldFrames(1000);  // the terrain worker sleeps 500 ms
    RunStartupFrames(WORKER_START_FRAME, 4);
    ASSERT_TRUE(WaitFor([] { return Passes(EWorker::Terrain) > 0 && Passes(EWorker::Plants) > 0 &&
                                    Passes(EWorker::Grass) > 0; }));
    std::this_thread::sleep_for(30ms);
    const auto start = Clock::now();
    CloseUpdateThreads();
    EXPECT_LT(Clock::now() - start, 250ms);  // well below the 500 ms sleep
    EXPECT_EQ(RunningWorkerThreads(), 0);

    // A worker blocked on a mutex the main thread holds stops as well.
    RunStartupFrames(WORKER_START_FRAME, 2);
    ASSERT_TRUE(TryLockWorker(EWorker::Terrain, 1000ms));
    ASSERT_TRUE(WaitFor([] { return RunningWorkerThreads() == 1; }));
    StopUpdateThreads();
    EXPECT_EQ(RunningWorkerThreads(), 0);
    UnlockWorker(EWorker::Terrain);
}

TEST_F(WorkerThreadsTest, TerrainPaceFollowsTheWorldFrames)
{
    struct Case {
        uint32_t frames;
        int least, most;  // terrain passes within 650 ms
    };
    // 100 ms sleeps during the first 100 frames of a world, 500 ms after.
    const Case cases[] = {{0, 4, 8}, {99, 4, 8}, {100, 1, 2}};
    for (const Case& c : cases) {
        s_Passes[0].store(0);
        SetWorkerWorldFrames(c.frames);
        RunStartupFrames(WORKER_START_FRAME, 2);
        std::this_thread::sleep_for(650ms);
        CloseUpdateThreads();
        EXPECT_GE(Passes(EWorker::Terrain), c.least) << c.frames;
        EXPECT_LE(Passes(EWorker::Terrain), c.most) << c.frames;
    }
}

// True when `text` is a console line logged after the newest `marker` line.
// Searches the log file, not the 128-line ring: on a loaded machine the
// terrain worker can log enough passes to scroll the marker out of the ring.
bool LoggedAfter(const char* marker, const char* text)
{
    const std::string log = testsupport::ReadWholeFile(plat::NativePath("!console.txt"));
    const size_t from = log.rfind(std::string(marker) + "\n");
    return from != std::string::npos && log.find("\n" + std::string(text) + "\n", from) != std::string::npos;
}

TEST_F(WorkerThreadsTest, DebugLogsEachPassByThreadName)
{
    Console.Print("--- workers, Debug 0");
    RunStartupFrames(WORKER_START_FRAME, 4);
    ASSERT_TRUE(WaitFor([] { return Passes(EWorker::Grass) > 0; }));
    CloseUpdateThreads();
    EXPECT_FALSE(LoggedAfter("--- workers, Debug 0", "MTTerrainUpdate"));

    g_Settings.Debug = 1;
    Console.Print("--- workers, Debug 1");
    for (std::atomic<int>& p : s_Passes)
        p.store(0);
    RunStartupFrames(WORKER_START_FRAME, 4);
    // Every worker must have run a pass of its own in this world before the
    // stop; the threads start in one go, so any of them may be last.
    ASSERT_TRUE(WaitFor([] {
        return Passes(EWorker::Terrain) > 0 && Passes(EWorker::Plants) > 0 && Passes(EWorker::Grass) > 0;
    }));
    CloseUpdateThreads();
    for (const char* line : {"MTTerrainUpdate", "exit MTTerrainUpdate", "MTPlantMgrUpdate", "exit MTPlantMgrUpdate",
                             "MTPGRassMgrUpdate", "exit MTPGrassMgrUpdate"})
        EXPECT_TRUE(LoggedAfter("--- workers, Debug 1", line)) << line;
}

} // namespace
