// Where a frame of the sample yard goes: the game started as the game starts
// (the shipped settings of a new game folder) at 1280 x 720 on the headless
// device, every pass of the frame timed on the GPU and the game's update
// steps on the CPU, averaged over a block of frames; then the low preset
// (LowSpecMode with the low video quality, as the options page sets them)
// and another block. Each pass is printed in milliseconds, as a share of the
// frame and in full-screen textured copies (1280 x 720), the copy measured in
// the same run. The GPU times include the waits of the software rasteriser.
// Then the program runs itself again on two cores with two rasteriser
// threads (LP_NUM_THREADS=2) and prints that frame with the low preset.
//   TILLVANE_YARD_FRAMES=N ./bench/tillvane_yard_pass_bench   (frames per block, default 40)
// Runs on a private copy of the assembled game folder ("<build>/game" beside
// the bench folder, or $TILLVANE_GAME_DIR).
#include "bench/BenchProgram.h"
#include "bench/SampleWorldStart.h"
#include "bench/ReferenceCopy.h"
#include "core/app/App.h"
#include "core/app/Automation.h"
#include "core/app/WinMain.h"
#include "core/engine/Debug.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/GpuTimer.h"
#include "render/device/D3DMain.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/PassTable.h"
#include "render/frame/PassTimes.h"
#include "render/post/PostProcess.h"
#include "render/device/VideoConfig.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"

#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr int WARM_UP_FRAMES = 20;   // loading screen, first uploads, shader caches
constexpr int COPIES = 20;
constexpr double FRAME_TIME = 0.02;
// Set in the run on two cores.
constexpr char TWO_CORES_VARIABLE[] = "TILLVANE_YARD_TWO_CORES";
constexpr char RASTERISER_THREADS_VARIABLE[] = "LP_NUM_THREADS";

// The update steps of the frame-share report, seconds of the last frame.
struct strCpuStep {
    const char* name;
    const double* seconds;
};
const strCpuStep CPU_STEPS[] = {
    {"Engine update", &g_Debug.m_Engine},       {"  engine objects", &g_Debug.m_EngineObjects},
    {"  renderer update", &g_Debug.m_Renderer}, {"  movable step", &g_Debug.m_Movable},
    {"Main game update", &g_Debug.m_MainGame},  {"Render (CPU side)", &g_Debug.m_Render},
};
constexpr int CPU_STEP_COUNT = static_cast<int>(sizeof(CPU_STEPS) / sizeof(CPU_STEPS[0]));

struct strBlock {
    double gpuMs[RENDER_PASSES] = {};
    double cpuMs[CPU_STEP_COUNT] = {};
    double wallMs = 0.0;
};

strBlock RunBlock(int frames)
{
    strBlock block;
    for (int i = 0; i < WARM_UP_FRAMES; ++i)
        RunMainLoopFrame();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        RunMainLoopFrame();
        for (int p = 0; p < RENDER_PASSES; ++p)
            block.gpuMs[p] += ERenderPassTimes::LastMs(static_cast<ERenderPass>(p)) / frames;
        for (int s = 0; s < CPU_STEP_COUNT; ++s)
            block.cpuMs[s] += *CPU_STEPS[s].seconds * 1000.0 / frames;
    }
    block.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
    return block;
}

// One full-screen textured copy at the screen size, GPU milliseconds.
double CopyMs()
{
    if (!PostProcess.m_bResourcesCreated)
        return 0.0;
    std::unique_ptr<plat::gpu::GpuTimers> timers = plat::gpu::CreateGpuTimers();
    plat::gpu::Context* ctx = pImmediateContext;
    const auto copy = [] { DrawReferenceCopy(WIDTH, HEIGHT); };
    copy();
    timers->Begin(0);
    for (int i = 0; i < COPIES; ++i)
        copy();
    timers->End(0);
    double ms = 0.0;
    timers->Read(&ms, 1);
    ctx->RestoreGlState();
    return ms / COPIES;
}

// This process (and the threads it starts from now on) on the first two
// cores it may run on.
bool PinToTwoCores()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return false;
    cpu_set_t two;
    CPU_ZERO(&two);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    return taken == 2 && sched_setaffinity(0, sizeof(two), &two) == 0;
}

bool StartsWith(const char* text, const std::string& prefix)
{
    return std::strncmp(text, prefix.c_str(), prefix.size()) == 0;
}

// Runs this program again, on two cores with two rasteriser threads, and
// waits for it: its lines follow this run's.
void RunOnTwoCores(const char* name)
{
    std::vector<std::string> own = {std::string(RASTERISER_THREADS_VARIABLE) + "=2",
                                    std::string(TWO_CORES_VARIABLE) + "=1"};
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (!StartsWith(*e, std::string(RASTERISER_THREADS_VARIABLE) + "=") &&
            !StartsWith(*e, std::string(TWO_CORES_VARIABLE) + "="))
            env.push_back(*e);
    for (std::string& s : own)
        env.push_back(s.data());
    env.push_back(nullptr);
    std::string program = name;
    char* args[] = {program.data(), nullptr};
    std::fflush(stdout);
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, args, env.data()) != 0) {
        std::printf("\nThe run on two cores could not be started\n");
        return;
    }
    int status = 0;
    waitpid(child, &status, 0);
}

void PrintBlock(const char* title, const strBlock& block, double copyMs)
{
    std::vector<strPassRow> rows;
    for (int p = 0; p < RENDER_PASSES; ++p) {
        const ERenderPass pass = static_cast<ERenderPass>(p);
        if (pass != ERenderPass::Frame && block.gpuMs[p] > 0.0)
            rows.push_back({RenderPassName(pass), block.gpuMs[p]});
    }
    std::printf("\nThe yard at %d x %d, %s: GPU per pass (Sky is a part of World effects)\n", WIDTH, HEIGHT, title);
    std::fputs(FormatPassTable(rows.data(), static_cast<int>(rows.size()),
                               block.gpuMs[static_cast<int>(ERenderPass::Frame)], copyMs)
                   .c_str(),
               stdout);
    rows.clear();
    for (int s = 0; s < CPU_STEP_COUNT; ++s)
        rows.push_back({CPU_STEPS[s].name, block.cpuMs[s]});
    std::printf("\n%s: CPU per update step, share of the whole frame (wall clock)\n", title);
    std::fputs(FormatPassTable(rows.data(), static_cast<int>(rows.size()), block.wallMs, copyMs).c_str(), stdout);
}

} // namespace

int main(int argc, char** argv)
{
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Game, "tillvane_yard_pass_bench");
    if (!program.Started())
        return 1;
    const char* framesText = std::getenv("TILLVANE_YARD_FRAMES");
    const int frames = framesText ? std::max(1, std::atoi(framesText)) : 40;
    const bool twoCores = std::getenv(TWO_CORES_VARIABLE) != nullptr;
    if (twoCores && !PinToTwoCores()) {
        std::printf("\nThis machine has no two cores to run on\n");
        return 0;
    }
    if (!StartGameHeadless("Tillvane yard bench", WIDTH, HEIGHT, FRAME_TIME))
        return 1;

    // The whole frame by the wall clock, untimed passes (waiting for each
    // pass would take the rasteriser's overlap away).
    if (twoCores) {
        g_Settings.LowSpecMode = 1;
        SetLowVideoQuality();
        const strBlock low = RunBlock(frames);
        const double copyMs = CopyMs();
        std::printf("\nOn two cores with two rasteriser threads, low preset: frame %.1f ms (wall clock), one "
                    "full-screen textured copy %.3f ms (the frame is %.0f copies)\n",
                    low.wallMs, copyMs, copyMs > 0.0 ? low.wallMs / copyMs : 0.0);
        Engine.Shutdown();
        D3DMain::Release();
        return 0;
    }
    ERenderPassTimes::Request(true);

    const strBlock shipped = RunBlock(frames);
    g_Settings.LowSpecMode = 1;
    SetLowVideoQuality();
    const strBlock low = RunBlock(frames);
    const double copyMs = CopyMs();

    std::printf("One full-screen textured copy: %.3f ms\n", copyMs);
    PrintBlock("shipped settings", shipped, copyMs);
    PrintBlock("low preset", low, copyMs);

    ERenderPassTimes::Request(false);
    Engine.Shutdown();
    D3DMain::Release();
    RunOnTwoCores(argv[0]);
    return 0;
}
