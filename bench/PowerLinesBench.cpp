// The cable rebuild of the sample world's power line (five poles, three
// wires: 4 spans x 3 wires x 10 pieces), per piece against copying a
// piece's 432 bytes (12 vertices of 36 bytes): the whole rebuild (the buffer
// mapped with discard, the pieces written, the written vertices uploaded)
// and its CPU part alone, each iteration set against as many 432-byte
// copies as the rebuild writes pieces. The ratios are printed at the end.
// ./bench/tillvane_powerlines_bench
#include "bench/BenchProgram.h"
#include "bench/RatioBench.h"
#include "bench/SampleWorldStart.h"
#include "environment/PowerLines.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 0.02;
constexpr uint32_t READY_FRAMES = 30;
constexpr uint32_t PIECE_BYTES = CABLE_PIECE_VERTICES * CABLE_VERTEX_BYTES;
static_assert(PIECE_BYTES == 432, "a piece's bytes");

uint32_t g_Pieces = 0;

void BM_CableRebuild(benchmark::State& state)
{
    for (auto _ : state) {
        SlupMgr::RebuildCableVB();
        benchmark::DoNotOptimize(SlupMgr::m_dwVertices);
    }
    state.counters["pieces"] = static_cast<double>(SlupMgr::m_dwVertices / CABLE_PIECE_VERTICES);
}
BENCHMARK(BM_CableRebuild)->Name("cable_rebuild")->Unit(benchmark::kMicrosecond);

void BM_CableWrite(benchmark::State& state)
{
    SlupMgr::m_bMapped = true;
    for (auto _ : state) {
        SlupMgr::WriteCables();
        benchmark::DoNotOptimize(SlupMgr::m_Verts.data());
        benchmark::ClobberMemory();
    }
    SlupMgr::m_bMapped = false;
}
BENCHMARK(BM_CableWrite)->Name("cable_write")->Unit(benchmark::kMicrosecond);

// As many 432-byte copies as the rebuild writes pieces.
void BM_PieceCopies(benchmark::State& state)
{
    std::vector<uint8_t> from(size_t{PIECE_BYTES} * g_Pieces, 1), to(from.size());
    for (auto _ : state) {
        for (uint32_t p = 0; p < g_Pieces; ++p) {
            std::memcpy(to.data() + size_t{p} * PIECE_BYTES, from.data() + size_t{p} * PIECE_BYTES, PIECE_BYTES);
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(to.data());
    }
}
BENCHMARK(BM_PieceCopies)->Name("piece_copies")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Game, "tillvane_powerlines_bench");
    if (!program.Started())
        return 1;
    if (!StartSampleWorld("Tillvane power lines bench", WIDTH, HEIGHT, FRAME_TIME, READY_FRAMES))
        return 1;
    // The camera at the start: every span of the sample line in range.
    SlupMgr::RebuildCableVB();
    g_Pieces = SlupMgr::m_dwVertices / CABLE_PIECE_VERTICES;
    if (g_Pieces == 0) {
        std::fprintf(stderr, "the sample world has no cables\n");
        return 1;
    }
    std::printf("%u pieces of the sample line\n", g_Pieces);

    ratiobench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    ratiobench::PrintRatio("cable rebuild per piece / copying its 432 bytes", "cable_rebuild", "piece_copies");
    ratiobench::PrintRatio("cable writing per piece (no upload) / copying its 432 bytes", "cable_write",
                           "piece_copies");

    Engine.Shutdown();
    D3DMain::Release();
    return 0;
}
