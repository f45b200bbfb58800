// Benchmark programs that time the drawn frame while the player drives the
// sample yard's tractor at 1280 x 720 on the headless device, one setting
// switched on and off: the start (the settings a new game folder gets on this
// renderer, LowSpecMode with the low video quality preset as the options page
// sets them on a software rasteriser, the full HUD, the frame time fixed at
// 0.02 s, the random numbers at seed 23), the climb into the cab as the
// game's get-in starts it, and alternating blocks of frames with the setting
// on and off (a few frames after each switch not counted), each frame timed
// whole (update, draw, present) by the wall clock, their medians and ratio.
#pragma once

#include "bench/BenchProgram.h"
#include "bench/SampleWorldStart.h"
#include "core/base/Random.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "physics/Physics.h"
#include "physics/vehicles/PhysicsMirror.h"
#include "player/Player.h"
#include "render/device/D3DMain.h"
#include "render/device/VideoConfig.h"
#include "ui/Panel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace drivingbench {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr double FRAME_TIME = 0.02;
constexpr uint32_t SEED = 23;
constexpr uint32_t READY_FRAMES = 30;
constexpr int MAX_START_FRAMES = 2000;
constexpr int FADE_FRAMES = 200;     // at most, until the world's fade-in is over
constexpr int CLIMB_FRAMES = 600;    // at most, until the player sits in the cab
constexpr int SETTLE_FRAMES = 100;   // in the cab: the view, the first uploads
constexpr int SWITCH_FRAMES = 3;     // after each switch of the setting, not counted
constexpr int BLOCKS = 6;            // of each setting
constexpr int BLOCK_FRAMES = 20;
constexpr char TRACTOR[] = "tractor01";

inline void Frames(int count)
{
    for (int i = 0; i < count; ++i)
        RunMainLoopFrame();
}

// The player beside the vehicle's left door, then the climb into the cab
// as the game's get-in starts it (the climb, the door, the seat), until he
// sits in it.
inline bool ClimbInto(HOBJECT vehicle)
{
    const vm::Float3 right = vehicle->Orientation.vRight;
    vm::Float3 door{vehicle->vPosition.x - right.x * 2.2f, vehicle->vPosition.y + 1.8f,
                    vehicle->vPosition.z - right.z * 2.2f};
    Player.TeleportTo(&door);
    Frames(15);
    Player.m_hTransitionVehicle = vehicle;
    Player.m_bTransition = 1;
    Player.m_bTransitionIn = 1;
    Player.m_iTransitionPhase = 0;
    Player.m_fTransitionProgress = 0.0f;
    Player.m_fTransitionStepTimer = 0.0f;
    Physics.WarpPlayer(&Player.m_vPosition);
    EPhysicsMirror::Enable(vehicle);
    for (int i = 0; i < CLIMB_FRAMES && !Player.m_bJazda; ++i)
        RunMainLoopFrame();
    return Player.m_bJazda && Player.m_hObject == vehicle;
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + middle, values.end());
    const double upper = values[middle];
    if (values.size() % 2)
        return upper;
    return (upper + *std::max_element(values.begin(), values.begin() + middle)) * 0.5;
}

// The sample yard started, its fade-in over, the player settled in the
// tractor's cab; false (with a line) when it did not get that far.
inline bool StartInTheCab(const char* title)
{
    FixRandomSeed(SEED);
    if (!StartSampleWorld(title, WIDTH, HEIGHT, FRAME_TIME, READY_FRAMES, MAX_START_FRAMES))
        return false;
    g_Settings.LowSpecMode = 1;
    SetLowVideoQuality();
    g_Settings.DrawHUD = 1;
    for (int i = 0; i < FADE_FRAMES && Panel.m_fFadeTime > 0.0f; ++i)
        RunMainLoopFrame();
    const HOBJECT tractor = Engine.FindObjectByName(TRACTOR, false, false);
    if (!tractor || !tractor->hTruck || !ClimbInto(tractor)) {
        std::fprintf(stderr, "the player did not get into %s\n", TRACTOR);
        return false;
    }
    Frames(SETTLE_FRAMES);
    return true;
}

// The frames of each setting in milliseconds.
struct strSwitchedFrames {
    std::vector<double> on, off;
};

// BLOCKS blocks of each setting, alternating, run as benchmarks
// "driving_<name>_on" and "driving_<name>_off". Each block switches the
// setting, runs SWITCH_FRAMES frames, then times BLOCK_FRAMES; `counters`
// adds the block's counters.
template <typename Switch, typename Counters>
void RunSwitchedBlocks(const char* name, Switch setting, Counters counters, strSwitchedFrames* frames)
{
    auto block = [=](benchmark::State& state, bool on) {
        setting(on);
        Frames(SWITCH_FRAMES);
        std::vector<double>& samples = on ? frames->on : frames->off;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            RunMainLoopFrame();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            state.SetIterationTime(took.count());
            samples.push_back(took.count() * 1000.0);
        }
        counters(state);
        state.counters["driving"] = static_cast<double>(Player.m_bJazda);
    };
    const std::string prefix = std::string("driving_") + name;
    benchmark::ClearRegisteredBenchmarks();
    for (int b = 0; b < BLOCKS; ++b)
        for (bool on : {true, false})
            benchmark::RegisterBenchmark((prefix + (on ? "_on" : "_off")).c_str(),
                                         [=](benchmark::State& state) { block(state, on); })
                ->Iterations(BLOCK_FRAMES)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime();
    CConsoleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

// "The driving frame at 1280 x 720, median of N frames: <what> on .., <what>
// off .." and their ratio; false when a setting has no frames.
inline bool PrintMedians(const char* what, const strSwitchedFrames& frames)
{
    if (frames.on.empty() || frames.off.empty())
        return false;
    const double on = Median(frames.on), off = Median(frames.off);
    std::printf("\nThe driving frame at %d x %d, median of %zu frames: %s on %.1f ms, %s off %.1f ms\n", WIDTH, HEIGHT,
                frames.on.size(), what, on, what, off);
    std::printf("%s on / %s off = %.2f\n", what, what, off > 0.0 ? on / off : 0.0);
    return true;
}

// The game shut down, the device released.
inline void Finish()
{
    Engine.Shutdown();
    D3DMain::Release();
    ReleaseFixedRandomSeed();
}

} // namespace drivingbench
