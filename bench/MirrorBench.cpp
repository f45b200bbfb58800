// What the rear-view mirrors and the back camera cost while driving: the
// drawn frame of the sample yard at 1280 x 720 on the headless device with
// the player in the cab of "tractor01" (the cab view, standing, the engine
// running), the mirrors option on against off. The settings are a new game
// folder's on this renderer (LowSpecMode with the low video quality preset,
// as the options page sets them on a software rasteriser) with only
// "MirrorsEnabled" switched, the full HUD, the frame time fixed at 0.02 s
// and the random numbers at seed 23. With the option on, the tractor's two
// mirrors and its back camera (sky, terrain, water, meshes; grass, animated
// models and fields for the camera) are drawn into the 1024 x 512 target
// every frame.
//
// Blocks of frames with the mirrors on and off alternate (a few frames after
// each switch not counted: the first update only binds the target), each
// frame timed whole (update, draw, present) by the wall clock; the median
// frame of each setting and their ratio are printed at the end.
//   ./bench/tillvane_mirror_bench
// Runs on a private copy of the assembled game folder ("<build>/game" beside
// the bench folder, or $TILLVANE_GAME_DIR).
#include "bench/BenchProgram.h"
#include "bench/DrivingFrame.h"
#include "bench/SampleWorldStart.h"
#include "core/base/Random.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "physics/vehicles/PhysicsMirror.h"
#include "player/Player.h"
#include "render/device/D3DMain.h"
#include "render/device/VideoConfig.h"
#include "ui/Panel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using drivingbench::Frames;
using drivingbench::Median;

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr double FRAME_TIME = 0.02;
constexpr uint32_t SEED = 23;
constexpr uint32_t READY_FRAMES = 30;
constexpr int MAX_START_FRAMES = 2000;
constexpr int FADE_FRAMES = 200;     // at most, until the world's fade-in is over
constexpr int SETTLE_FRAMES = 100;   // in the cab: the view, the first uploads
constexpr int SWITCH_FRAMES = 3;     // after each switch of the mirrors, not counted
constexpr int BLOCKS = 6;            // of each setting
constexpr int BLOCK_FRAMES = 20;
constexpr char TRACTOR[] = "tractor01";

std::vector<double> g_MirrorsOnMs, g_MirrorsOffMs;

// One block: the mirrors switched, a few frames, then each frame timed.
void BM_DrivingFrame(benchmark::State& state, bool mirrors)
{
    g_Settings.MirrorsEnabled = mirrors ? 1 : 0;
    Frames(SWITCH_FRAMES);
    std::vector<double>& samples = mirrors ? g_MirrorsOnMs : g_MirrorsOffMs;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        RunMainLoopFrame();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        samples.push_back(took.count() * 1000.0);
    }
    state.counters["mirrors"] = static_cast<double>(EPhysicsMirror::m_bEnabled);
    state.counters["driving"] = static_cast<double>(Player.m_bJazda);
}

} // namespace

int main(int argc, char** argv)
{
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Game, "tillvane_mirror_bench");
    if (!program.Started())
        return 1;
    FixRandomSeed(SEED);
    if (!StartSampleWorld("Tillvane mirror bench", WIDTH, HEIGHT, FRAME_TIME, READY_FRAMES, MAX_START_FRAMES))
        return 1;
    g_Settings.LowSpecMode = 1;
    SetLowVideoQuality();
    g_Settings.DrawHUD = 1;
    for (int i = 0; i < FADE_FRAMES && Panel.m_fFadeTime > 0.0f; ++i)
        RunMainLoopFrame();

    const HOBJECT tractor = Engine.FindObjectByName(TRACTOR, false, false);
    if (!tractor || !tractor->hTruck || !drivingbench::ClimbInto(tractor)) {
        std::fprintf(stderr, "the player did not get into %s\n", TRACTOR);
        return 1;
    }
    Frames(SETTLE_FRAMES);

    benchmark::ClearRegisteredBenchmarks();
    for (int b = 0; b < BLOCKS; ++b) {
        benchmark::RegisterBenchmark("driving_mirrors_on", BM_DrivingFrame, true)
            ->Iterations(BLOCK_FRAMES)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark("driving_mirrors_off", BM_DrivingFrame, false)
            ->Iterations(BLOCK_FRAMES)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    }
    CConsoleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    if (!g_MirrorsOnMs.empty() && !g_MirrorsOffMs.empty()) {
        const double on = Median(g_MirrorsOnMs), off = Median(g_MirrorsOffMs);
        std::printf("\nThe driving frame at %d x %d, median of %zu frames: mirrors on %.1f ms, mirrors off %.1f ms\n",
                    WIDTH, HEIGHT, g_MirrorsOnMs.size(), on, off);
        std::printf("mirrors on / mirrors off = %.2f\n", off > 0.0 ? on / off : 0.0);
    }

    g_Settings.MirrorsEnabled = 0;
    Engine.Shutdown();
    D3DMain::Release();
    ReleaseFixedRandomSeed();
    return 0;
}
