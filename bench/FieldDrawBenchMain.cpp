// Field drawing, a program of its own on the headless device:
// ./bench/tillvane_field_draw_bench
//
// Each benchmark is measured against a reference in the same run; the ratios
// are printed at the end (see the ratio list below).
#include "bench/RatioBench.h"
#include "platform/gpu/Device.h"
#include "render/DeviceGlobals.h"

#include <cstdio>

int main(int argc, char** argv)
{
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Game, "tillvane_field_draw_bench");
    if (!program.Started())
        return 1;
    if (!(g_pDevice = program.CreateSmallDevice())) {
        std::fprintf(stderr, "no headless device\n");
        return 1;
    }
    pImmediateContext = g_pDevice->ImmediateContext();
    ratiobench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    pImmediateContext = nullptr;
    g_pDevice = nullptr;
    return 0;
}
