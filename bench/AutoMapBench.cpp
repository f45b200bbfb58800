// What the GPS map costs: the drawn frame of the sample yard at 1280 x 720
// on the headless device, the player standing in the cab of "tractor01"
// (bench/DrivingFrame.h: the new game folder's settings on this renderer, the
// full HUD, frame time 0.02 s, seed 23), past world frame 40.
//   1. Standing still with the HUD's panels shown (the GPS panel's map keeps
//      its picture) against the panels hidden (no map at all): at most 1.05.
//   2. The map's tablet view at zoom 0 against its GPS view, each drawn every
//      frame (the GPS view's last place reset before each frame so that it
//      renders), the menu itself not shown: reported.
// Medians of the frames and their ratios are printed at the end.
//   ./bench/tillvane_automap_bench
// Runs on a private copy of the assembled game folder ("<build>/game" beside
// the bench folder, or $TILLVANE_GAME_DIR).
#include "bench/DrivingFrame.h"
#include "ui/AutoMap.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "world/MainGame.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

void ShowPanels(bool on) { Panel.m_bPanelsHidden = on ? 0 : 1; }

// Frames of each view in blocks, alternating; the GPS view made to render
// every frame.
void TimeViews(drivingbench::strSwitchedFrames* frames)
{
    for (int block = 0; block < drivingbench::BLOCKS; ++block)
        for (bool tablet : {true, false}) {
            Menu.m_bMapOnPage = tablet ? 1 : 0;
            CPAutoMap::m_iZoomLevel = 0;
            drivingbench::Frames(drivingbench::SWITCH_FRAMES);
            for (int i = 0; i < drivingbench::BLOCK_FRAMES; ++i) {
                CPAutoMap::m_vLastPos = {9999.0f, 9999.0f, 9999.0f};
                const auto start = std::chrono::steady_clock::now();
                RunMainLoopFrame();
                const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                (tablet ? frames->on : frames->off).push_back(took.count() * 1000.0);
            }
        }
    Menu.m_bMapOnPage = 0;
}

} // namespace

int main(int argc, char** argv)
{
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Game, "tillvane_automap_bench");
    if (!program.Started() || !drivingbench::StartInTheCab("Tillvane GPS map bench"))
        return 1;
    std::printf("world frame %u\n", MainGame.m_StartupFrames);

    drivingbench::strSwitchedFrames panels;
    drivingbench::RunSwitchedBlocks(
        "panels", ShowPanels,
        [](benchmark::State& state) { state.counters["panels"] = Panel.m_bPanelsHidden ? 0.0 : 1.0; }, &panels);
    drivingbench::PrintMedians("panels shown (standing, GPS map kept)", panels);
    ShowPanels(true);

    drivingbench::strSwitchedFrames views;
    TimeViews(&views);
    const double tablet = drivingbench::Median(views.on), gps = drivingbench::Median(views.off);
    std::printf("\nThe frame with the map drawn every frame, median of %zu frames: tablet view (zoom 0) %.1f ms, "
                "GPS view %.1f ms\ntablet / GPS = %.2f\n",
                views.on.size(), tablet, gps, gps > 0.0 ? tablet / gps : 0.0);

    drivingbench::Finish();
    return 0;
}
