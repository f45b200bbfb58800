// Field drawing, a program of its own on the game's device with the sample
// farm running (the shipped settings of a new game folder, 1280 x 720 on the
// headless device, a fixed frame time): ./bench/tillvane_field_draw_bench
//
// Each benchmark is measured against a reference in the same run; the ratios
// are printed at the end (see the ratio list below).
#include "bench/RatioBench.h"
#include "bench/SampleWorldStart.h"
#include "core/app/App.h"
#include "core/app/Automation.h"
#include "core/app/WinMain.h"
#include "core/engine/Engine.h"
#include "render/device/D3DMain.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"

#include <cstdio>

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr double FRAME_TIME = 0.02;
constexpr uint32_t READY_FRAMES = 60;   // past the loading screen, cells read, grass built
constexpr int MAX_START_FRAMES = 2000;

} // namespace

int main(int argc, char** argv)
{
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Game, "tillvane_field_draw_bench");
    if (!program.Started())
        return 1;
    if (!StartSampleWorld("Tillvane field draw bench", WIDTH, HEIGHT, FRAME_TIME, READY_FRAMES, MAX_START_FRAMES))
        return 1;

    ratiobench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n");
    ratiobench::PrintRatio("first paint, one draw per stamp / batched (at least 5)", "paint_per_stamp",
                           "paint_batched");
    ratiobench::PrintRatio("tessellated field pass at level 0 / map pass (at most 3)", "field_pass_level0",
                           "map_pass");
    // The same without the target's clears and read-back, which both hold.
    const auto& times = ratiobench::Times();
    if (times.count("field_pass_level0") && times.count("map_pass") && times.count("pass_target_only")) {
        const double target = times.at("pass_target_only");
        const double map = times.at("map_pass") - target;
        if (map > 0.0)
            std::printf("the same, the clears and read-back taken off both = %.2f\n",
                        (times.at("field_pass_level0") - target) / map);
    }
    ratiobench::PrintRatio("fields_view frame with 16 probes / without (at most 1.1)",
                           "frame_fields_view_16_probes", "frame_fields_view");
    ratiobench::PrintRatio("fields_view frame / yard frame (at most 2)", "frame_fields_view", "frame_yard");
    ratiobench::PrintRatio("crop rebuild among 160 1-ha fields: plain walk / box test (at least 10)",
                           "crop_rebuild_plain", "crop_rebuild_boxed");
    ratiobench::PrintRatio("rebuild upload: 64 KB per table / by count (at least 10)", "upload_whole_tables",
                           "upload_by_count");

    Engine.Shutdown();
    D3DMain::Release();
    return 0;
}
