// What the HUD costs while driving: the drawn frame of the sample yard at
// 1280 x 720 on the headless device with the player in the cab of
// "tractor01" (the cab view, standing, the engine running), the full HUD on
// against the same frame with the console value "DrawHUD" 0. The settings
// are a new game folder's on this renderer (LowSpecMode with the low video
// quality preset, as the options page sets them on a software rasteriser),
// the frame time fixed at 0.02 s and the random numbers at seed 23. The HUD
// draws the status panel (money, date, weather, clock), the dashboard (speed,
// revs, gear, fill and fuel bars) and the tractor's control prompts. The
// rear-view mirrors are off under the low preset (tillvane_mirror_bench
// measures them); the GPS panel and the cab's instrument panel are stand-ins
// that draw nothing, so they are not measured here.
//
// Blocks of frames with the HUD on and off alternate (a few frames after
// each switch not counted), each frame timed whole (update, draw, present)
// by the wall clock; the median frame of each setting and their ratio are
// printed at the end. Then one block of each with the passes timed on the
// GPU shows the overlay's own pass (the HUD, or nothing) and the whole frame.
//   ./bench/tillvane_hud_bench
// Runs on a private copy of the assembled game folder ("<build>/game" beside
// the bench folder, or $TILLVANE_GAME_DIR).
#include "bench/BenchProgram.h"
#include "bench/DrivingFrame.h"
#include "bench/SampleWorldStart.h"
#include "core/base/Random.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "physics/Physics.h"
#include "player/Player.h"
#include "render/device/D3DMain.h"
#include "render/device/VideoConfig.h"
#include "render/frame/PassTimes.h"
#include "ui/Panel.h"
#include "world/MainGame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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
constexpr int SWITCH_FRAMES = 3;     // after each switch of the HUD, not counted
constexpr int BLOCKS = 6;            // of each setting
constexpr int BLOCK_FRAMES = 20;
constexpr int TIMED_FRAMES = 20;     // the passes timed on the GPU
constexpr char TRACTOR[] = "tractor01";

std::vector<double> g_HudOnMs, g_HudOffMs;

// One block: the HUD switched, a few frames, then each frame timed.
void BM_DrivingFrame(benchmark::State& state, bool hud)
{
    g_Settings.DrawHUD = hud ? 1 : 0;
    Frames(SWITCH_FRAMES);
    std::vector<double>& samples = hud ? g_HudOnMs : g_HudOffMs;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        RunMainLoopFrame();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        samples.push_back(took.count() * 1000.0);
    }
    state.counters["prompts"] = static_cast<double>(Panel.m_dwPrompts);
    state.counters["driving"] = static_cast<double>(Player.m_bJazda);
}

// The overlay's pass and the whole frame on the GPU, mean milliseconds of a
// block with the HUD on or off.
void PrintTimedPasses(bool hud)
{
    g_Settings.DrawHUD = hud ? 1 : 0;
    Frames(SWITCH_FRAMES);
    double overlay = 0.0, console = 0.0, frame = 0.0;
    for (int i = 0; i < TIMED_FRAMES; ++i) {
        RunMainLoopFrame();
        overlay += ERenderPassTimes::LastMs(ERenderPass::Hud) / TIMED_FRAMES;
        console += ERenderPassTimes::LastMs(ERenderPass::Console) / TIMED_FRAMES;
        frame += ERenderPassTimes::LastMs(ERenderPass::Frame) / TIMED_FRAMES;
    }
    std::printf("  HUD %-3s: overlay pass %.2f ms, console %.2f ms, whole frame %.1f ms (GPU)\n", hud ? "on" : "off",
                overlay, console, frame);
}

} // namespace

int main(int argc, char** argv)
{
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Game, "tillvane_hud_bench");
    if (!program.Started())
        return 1;
    FixRandomSeed(SEED);
    if (!StartSampleWorld("Tillvane HUD bench", WIDTH, HEIGHT, FRAME_TIME, READY_FRAMES, MAX_START_FRAMES))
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
        benchmark::RegisterBenchmark("driving_hud_on", BM_DrivingFrame, true)
            ->Iterations(BLOCK_FRAMES)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark("driving_hud_off", BM_DrivingFrame, false)
            ->Iterations(BLOCK_FRAMES)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    }
    CConsoleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    if (!g_HudOnMs.empty() && !g_HudOffMs.empty()) {
        const double on = Median(g_HudOnMs), off = Median(g_HudOffMs);
        std::printf("\nThe driving frame at %d x %d, median of %zu frames: HUD on %.1f ms, HUD off %.1f ms\n", WIDTH,
                    HEIGHT, g_HudOnMs.size(), on, off);
        std::printf("HUD on / HUD off = %.2f\n", off > 0.0 ? on / off : 0.0);

        std::printf("\nThe passes timed on the GPU, mean of %d frames:\n", TIMED_FRAMES);
        ERenderPassTimes::Request(true);
        PrintTimedPasses(true);
        PrintTimedPasses(false);
        ERenderPassTimes::Request(false);
    }

    g_Settings.DrawHUD = 1;
    Engine.Shutdown();
    D3DMain::Release();
    ReleaseFixedRandomSeed();
    return 0;
}
