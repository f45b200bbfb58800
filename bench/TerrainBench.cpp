// The terrain on the sample world's grid (401 x 401, 5 m), a program of its
// own on the headless device: ./bench/tillvane_terrain_bench
//
// - the worker's ring build around the yard against a reference in the same
//   run: a plain copy of as many grid vertices into the vertex array (the
//   least any build of that many vertices does);
// - the upload of one build: the whole fixed-size arrays (10 MB of vertices,
//   1.4 MB of indices) against only the range the build wrote (the driver
//   copies the bytes at the call).
#include "bench/BenchProgram.h"
#include "environment/Terrain.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "render/device/DeviceGlobals.h"
#include "tools/terrain/TerrainWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

namespace gpu = plat::gpu;

constexpr double MIN_TIME_SECONDS = 0.5;
// Camera positions the builds alternate between: the yard and 40 m east.
constexpr vm::Float3 CAMERAS[2] = {{-3.75f, 1.8f, -16.0f}, {36.25f, 1.8f, -16.0f}};

tgen::Grid* g_Land = nullptr;
std::map<std::string, double> g_Ns;

void UseLand()
{
    Terrain.m_dwWidth = g_Land->width;
    Terrain.m_dwHeight = g_Land->height;
    Terrain.m_pPositions = reinterpret_cast<vm::Float3*>(g_Land->positions.data());
    Terrain.m_pNormals = reinterpret_cast<vm::Float3*>(g_Land->normals.data());
    Terrain.m_pColors0 = g_Land->colors0.data();
    Terrain.m_pColors1 = g_Land->colors1.data();
}

void Record(benchmark::State& state)
{
    state.counters["vertices"] = Terrain.m_dwBuiltVertices;
}

void BM_RingBuild(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        Terrain.PublishView(CAMERAS[i++ & 1], 1000.0f, false);
        Terrain.BuildAroundCamera();
        benchmark::DoNotOptimize(Terrain.m_Vertices[0]);
    }
    Record(state);
}

void BM_PlainVertexCopy(benchmark::State& state)
{
    Terrain.PublishView(CAMERAS[0], 1000.0f, false);
    Terrain.BuildAroundCamera();
    const uint32_t n = Terrain.m_dwBuiltVertices;
    const size_t cells = static_cast<size_t>(Terrain.m_dwWidth) * Terrain.m_dwHeight;
    for (auto _ : state) {
        for (uint32_t v = 0; v < n; ++v) {
            const size_t g = (static_cast<size_t>(v) * 7919u) % cells;
            strTerrainVertex& out = Terrain.m_Vertices[v];
            out.vPosition = Terrain.m_pPositions[g];
            out.vNormal = Terrain.m_pNormals[g];
            out.vColor0 = vm::Float4{1.0f, 0.0f, 0.0f, 0.0f};
            out.vColor1 = vm::Float4{0.0f, 0.0f, 0.0f, 0.0f};
        }
        benchmark::DoNotOptimize(Terrain.m_Vertices[0]);
    }
    Record(state);
}

// arg 0: the whole arrays; 1: the built range (as ETerrain::Rebuild does).
void BM_Upload(benchmark::State& state)
{
    Terrain.PublishView(CAMERAS[0], 1000.0f, false);
    Terrain.BuildAroundCamera();
    const bool range = state.range(0) != 0;
    for (auto _ : state) {
        if (range) {
            Terrain.m_bRebuilt.store(true);
            Terrain.Rebuild();
        } else {
            pImmediateContext->UpdateSubresource(Terrain.m_pVB, Terrain.m_Vertices);
            pImmediateContext->UpdateSubresource(Terrain.m_pIB, Terrain.m_Indices);
        }
    }
    Record(state);
}

BENCHMARK(BM_RingBuild)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainVertexCopy)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Upload)->ArgName("built_range")->Arg(0)->Arg(1)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMicrosecond);

// Keeps each run's time per iteration for the ratios printed at the end.
class RatioReporter : public CConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const double ns = run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMicrosecond ? 1e3 : 1.0);
            if (name.rfind("BM_RingBuild", 0) == 0)
                g_Ns["ring build"] = ns;
            else if (name.rfind("BM_PlainVertexCopy", 0) == 0)
                g_Ns["plain copy"] = ns;
            else if (name.find("built_range:0") != std::string::npos)
                g_Ns["whole arrays"] = ns;
            else if (name.find("built_range:1") != std::string::npos)
                g_Ns["built range"] = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Private, "tillvane_terrain_bench");
    if (!program.Started())
        return 1;
    tgen::Grid land = tgen::LandGrid();
    g_Land = &land;
    if (!(g_pDevice = program.CreateSmallDevice())) {
        std::fprintf(stderr, "no headless device\n");
        return 1;
    }
    pImmediateContext = g_pDevice->ImmediateContext();
    UseLand();
    Terrain.CreateBuffers();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("ring build / plain copy of as many vertices = %.2f\n", g_Ns["ring build"] / g_Ns["plain copy"]);
    std::printf("whole-array upload / built-range upload = %.2f\n", g_Ns["whole arrays"] / g_Ns["built range"]);
    Terrain.Release();
    pImmediateContext = nullptr;
    g_pDevice = nullptr;
    return 0;
}
