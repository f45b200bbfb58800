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
// Blocks of frames with the HUD on and off alternate (bench/DrivingFrame.h);
// the median frame of each setting and their ratio are printed at the end.
// Then one block of each with the passes timed on the GPU shows the
// overlay's own pass (the HUD, or nothing) and the whole frame.
//   ./bench/tillvane_hud_bench
// Runs on a private copy of the assembled game folder ("<build>/game" beside
// the bench folder, or $TILLVANE_GAME_DIR).
#include "bench/DrivingFrame.h"
#include "core/engine/Settings.h"
#include "render/frame/PassTimes.h"
#include "ui/Panel.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int TIMED_FRAMES = 20;     // the passes timed on the GPU

void SwitchHud(bool on) { g_Settings.DrawHUD = on ? 1 : 0; }

// The overlay's pass and the whole frame on the GPU, mean milliseconds of a
// block with the HUD on or off.
void PrintTimedPasses(bool hud)
{
    SwitchHud(hud);
    drivingbench::Frames(drivingbench::SWITCH_FRAMES);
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
    if (!program.Started() || !drivingbench::StartInTheCab("Tillvane HUD bench"))
        return 1;

    drivingbench::strSwitchedFrames frames;
    drivingbench::RunSwitchedBlocks(
        "hud", SwitchHud,
        [](benchmark::State& state) { state.counters["prompts"] = static_cast<double>(Panel.m_dwPrompts); }, &frames);
    if (drivingbench::PrintMedians("HUD", frames)) {
        std::printf("\nThe passes timed on the GPU, mean of %d frames:\n", TIMED_FRAMES);
        ERenderPassTimes::Request(true);
        PrintTimedPasses(true);
        PrintTimedPasses(false);
        ERenderPassTimes::Request(false);
    }

    g_Settings.DrawHUD = 1;
    drivingbench::Finish();
    return 0;
}
