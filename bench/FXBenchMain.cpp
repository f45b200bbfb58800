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
#include "bench/RatioBench.h"
#include "platform/gpu/Device.h"
#include "render/device/DeviceGlobals.h"

#include <cstdio>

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
    ratiobench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ratiobench::PrintRatio("effect update / bare integration", "fx_update", "bare_integration");
    ratiobench::PrintRatio("sprite write / 216-byte copy", "sprite_write", "sprite_copy");
    ratiobench::PrintRatio("decal adds: whole upload / range upload", "decals_whole_upload", "decals_range_upload");
    pImmediateContext = nullptr;
    g_pDevice = nullptr;
    return 0;
}
