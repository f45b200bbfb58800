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
// Blocks of frames with the mirrors on and off alternate (bench/DrivingFrame.h;
// of the frames after each switch not counted, the first only binds the
// target); the median frame of each setting and their ratio are printed at
// the end.
//   ./bench/tillvane_mirror_bench
// Runs on a private copy of the assembled game folder ("<build>/game" beside
// the bench folder, or $TILLVANE_GAME_DIR).
#include "bench/DrivingFrame.h"
#include "core/engine/Settings.h"
#include "physics/vehicles/PhysicsMirror.h"

#include <benchmark/benchmark.h>

namespace {

void SwitchMirrors(bool on) { g_Settings.MirrorsEnabled = on ? 1 : 0; }

} // namespace

int main(int argc, char** argv)
{
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Game, "tillvane_mirror_bench");
    if (!program.Started() || !drivingbench::StartInTheCab("Tillvane mirror bench"))
        return 1;

    drivingbench::strSwitchedFrames frames;
    drivingbench::RunSwitchedBlocks(
        "mirrors", SwitchMirrors,
        [](benchmark::State& state) { state.counters["mirrors"] = static_cast<double>(EPhysicsMirror::m_bEnabled); },
        &frames);
    drivingbench::PrintMedians("mirrors", frames);

    g_Settings.MirrorsEnabled = 0;
    drivingbench::Finish();
    return 0;
}
