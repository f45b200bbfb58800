// The effect system and the ground decals, a program of its own on the
// headless device: ./bench/tillvane_fx_bench
//
// Each benchmark is measured against a reference in the same run; the ratios
// are printed at the end:
// - the effect update over 1,023 moving sprites against a bare loop
//   integrating the same positions and velocities;
// - writing the sprites' vertices, per sprite, against copying its 216 bytes;
// - 100 decals added to 800, the whole vertex copy uploaded per add against
//   the changed range uploaded once a frame.
#include "bench/BenchProgram.h"
#include "bench/FXBench.h"
#include "platform/gpu/Device.h"
#include "render/DeviceGlobals.h"

#include <cstdio>

namespace fxbench {

std::map<std::string, double>& Times()
{
    static std::map<std::string, double> times;
    return times;
}

} // namespace fxbench

namespace {

class RatioReporter : public CConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            double ns = run.GetAdjustedRealTime();
            if (run.time_unit == benchmark::kMicrosecond)
                ns *= 1e3;
            else if (run.time_unit == benchmark::kMillisecond)
                ns *= 1e6;
            // A run's name carries its options ("fx_update/min_time:0.500"): the label is what precedes them.
            const std::string name = run.benchmark_name();
            fxbench::Times()[name.substr(0, name.find('/'))] = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void PrintRatio(const char* what, const char* measured, const char* reference)
{
    const auto& times = fxbench::Times();
    const auto a = times.find(measured);
    const auto b = times.find(reference);
    if (a != times.end() && b != times.end() && b->second > 0.0)
        std::printf("%s = %.2f\n", what, a->second / b->second);
}

} // namespace

int main(int argc, char** argv)
{
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Private, "tillvane_fx_bench");
    if (!program.Started())
        return 1;
    if (!(g_pDevice = program.CreateSmallDevice())) {
        std::fprintf(stderr, "no headless device\n");
        return 1;
    }
    pImmediateContext = g_pDevice->ImmediateContext();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio("effect update / bare integration", "fx_update", "bare_integration");
    PrintRatio("sprite write / 216-byte copy", "sprite_write", "sprite_copy");
    PrintRatio("decal adds: whole upload / range upload", "decals_whole_upload", "decals_range_upload");
    pImmediateContext = nullptr;
    g_pDevice = nullptr;
    return 0;
}
