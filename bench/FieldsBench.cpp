// The plant worker on a synthetic 20-ha field (344 x 344 cells of 1.3 m),
// each measured against a reference in the same run, the ratios printed at
// the end:
//   - a worker pass (12 items of a 3 m plough moving 0.1 m each, their
//     statistics, the field's weights, growth of every cell) against reading
//     and rewriting the same cell and weight bytes once, on a sown field and
//     on one where no two neighbouring cells are alike, and the plain worker
//     (tests/farm/PlantWorkReference) doing the same pass;
//   - one plough item's cell work (weights aside) on 20 ha against the same
//     on 1 ha (77 x 77 cells): a tool item costs what its reach covers;
//   - the combine pass against a plain one (CombineBench.cpp);
//   - a cultivator standing beside a combine for 10 s, the items the game's
//     queue hands over and the worker's time against a plain queue's
//     (StandingCultivatorBench.cpp).
// ./bench/tillvane_fields_bench
#include "bench/BenchProgram.h"
#include "environment/Env.h"
#include "farm/PlantMgr.h"
#include "platform/gpu/Device.h"
#include "render/device/DeviceGlobals.h"
#include "tests/farm/PlantWorkReference.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr uint32_t SIDE_20HA = 344;
constexpr uint32_t SIDE_1HA = 77;
constexpr int ITEMS_PER_PASS = 12;
constexpr float PLOUGH_WIDTH = 3.0f;
constexpr float PLOUGH_STEP = 0.1f;
constexpr float LANE_MARGIN = 2.0f;
constexpr uint32_t SOWN_CROP0 = 0x1u | 0x2u | 0x4u | 0x8u | (1u << 8);   // exists, sown, cultivated, ploughed, crop 0

// A manager with one square field of side x side cells, sown with crop 0,
// its vertex array and statistics in place.
std::unique_ptr<EPlantMgr> MakeField(uint32_t side)
{
    auto mgr = std::make_unique<EPlantMgr>();
    strField& g = mgr->m_Grass[0];
    g.dwSzer = g.dwWys = side;
    g.dwPlants = g.dwVertices = side * side;
    g.pPlants = new strPlant[g.dwPlants];
    g.pVertices = new strFieldVertex[g.dwPlants]();
    for (uint32_t gz = 0; gz < side; ++gz)
        for (uint32_t gx = 0; gx < side; ++gx) {
            const uint32_t k = gx + gz * side;
            g.pPlants[k] = strPlant{0.65f + static_cast<float>(gx) * PLANT_CELL_SIZE, 0.0f,
                                    0.65f + static_cast<float>(gz) * PLANT_CELL_SIZE, SOWN_CROP0, 0};
            g.pVertices[k].vPos[0] = g.pPlants[k].fX;
            g.pVertices[k].vPos[2] = g.pPlants[k].fZ;
        }
    mgr->m_dwGrass.store(1);
    mgr->m_bCellsLoaded.store(1);
    mgr->m_dwCurrentField = MAX_GRASS;
    mgr->UpdateFieldStats(0);
    mgr->CaptureWorkerInputs();   // the calendar the passes read
    return mgr;
}

void FreeField(EPlantMgr& mgr)
{
    delete[] mgr.m_Grass[0].pPlants;
    delete[] mgr.m_Grass[0].pVertices;
    mgr.m_Grass[0].pPlants = nullptr;
    mgr.m_Grass[0].pVertices = nullptr;
    mgr.m_dwGrass.store(0);
}

// A 3 m plough driving north in lanes 3 m apart, 0.1 m further each item.
class CPloughPath {
public:
    explicit CPloughPath(uint32_t side) : m_fLength(static_cast<float>(side) * PLANT_CELL_SIZE) {}
    void Next(vm::Float3* a, vm::Float3* b)
    {
        m_fZ += PLOUGH_STEP;
        if (m_fZ > m_fLength - LANE_MARGIN) {
            m_fZ = LANE_MARGIN;
            m_fX += PLOUGH_WIDTH;
            if (m_fX > m_fLength - LANE_MARGIN - PLOUGH_WIDTH)
                m_fX = LANE_MARGIN;
        }
        *a = vm::Float3{m_fX, 0.0f, m_fZ};
        *b = vm::Float3{m_fX + PLOUGH_WIDTH, 0.0f, m_fZ};
    }

private:
    float m_fLength;
    float m_fX = LANE_MARGIN;
    float m_fZ = LANE_MARGIN;
};

void QueuePass(EPlantMgr& mgr, CPloughPath& path)
{
    const vm::Float3 north{0.0f, 0.0f, 1.0f};
    mgr.m_dwToolInbox = 0;
    for (int i = 0; i < ITEMS_PER_PASS; ++i) {
        ToolWorkItem& item = mgr.m_ToolInbox[mgr.m_dwToolInbox++];
        item = ToolWorkItem{};
        item.WorkKind = WK_PLOUGH;
        item.byField = 0;
        path.Next(&item.vA, &item.vB);
        item.vC = north;
    }
    // The renderer has uploaded the last result: growth runs.
    mgr.m_bFieldDataReady.store(false);
}

void SetCalendar()
{
    Env.m_dwDayOfYear = 50;
    Env.m_dwYear = 2;
    Env.m_dwMonth = 1;
}

// Passes over the field, each after queueing its 12 plough items, by the
// worker or by the plain transcription; the field is freed after.
void TimePasses(benchmark::State& state, EPlantMgr& mgr, bool plain)
{
    CPloughPath path(SIDE_20HA);
    for (auto _ : state) {
        QueuePass(mgr, path);
        if (plain)
            ReferencePass(mgr);
        else
            mgr.MTUpdate();
    }
    benchmark::DoNotOptimize(mgr.m_FieldState[0].fPloughed);
    FreeField(mgr);
}

void BM_WorkerPass(benchmark::State& state)
{
    SetCalendar();
    auto mgr = MakeField(SIDE_20HA);
    TimePasses(state, *mgr, false);
}

// The same on a field where no two neighbouring cells are alike (sowing
// days 0..49 in turn): the worst case for the runs of alike cells.
void BM_WorkerPassMixed(benchmark::State& state)
{
    SetCalendar();
    auto mgr = MakeField(SIDE_20HA);
    strField& g = mgr->m_Grass[0];
    for (uint32_t k = 0; k < g.dwPlants; ++k)
        SetPlantFlags(g.pPlants[k], SOWN_CROP0 | ((k % 50) << PF_DAY_SHIFT));
    mgr->UpdateFieldStats(0);
    TimePasses(state, *mgr, false);
}

void BM_PlainWorkerPass(benchmark::State& state)
{
    SetCalendar();
    auto mgr = MakeField(SIDE_20HA);
    TimePasses(state, *mgr, true);
}

// Reads every cell's flags and writes them back, and writes its vertex's
// eight weights from them: the least a pass over the field's bytes costs.
void BM_TouchCellsAndWeights(benchmark::State& state)
{
    auto mgr = MakeField(SIDE_20HA);
    strField& g = mgr->m_Grass[0];
    for (auto _ : state) {
        for (uint32_t k = 0; k < g.dwPlants; ++k) {
            const uint32_t f = PlantFlagsOf(g.pPlants[k]);
            SetPlantFlags(g.pPlants[k], f);
            strFieldVertex& v = g.pVertices[k];
            v.fGround[0] = (f & PF_PLOUGHED) ? 1.0f : 0.0f;
            v.fGround[1] = (f & PF_CULTIVATED) ? 1.0f : 0.0f;
            v.fGround[2] = (f & PF_SOWN) ? 1.0f : 0.0f;
            v.fGround[3] = 0.0f;
            v.fTreatment[0] = (f & PF_FERTILISED) ? 1.0f : 0.0f;
            v.fTreatment[1] = (f & PF_SPRAYED) ? 1.0f : 0.0f;
            v.fTreatment[2] = v.fTreatment[3] = 0.0f;
        }
        benchmark::ClobberMemory();
    }
    FreeField(*mgr);
}

// One plough item inside open tool work: its window of cells, the counts,
// the statistics; the weights are written when the work closes, after timing.
void BM_ToolItem(benchmark::State& state)
{
    SetCalendar();
    const uint32_t side = static_cast<uint32_t>(state.range(0));
    auto mgr = MakeField(side);
    CPloughPath path(side);
    const vm::Float3 north{0.0f, 0.0f, 1.0f};
    vm::Float3 a{}, b{};
    mgr->BeginToolWork();
    path.Next(&a, &b);
    mgr->ApplyToolWork(WK_PLOUGH, &a, &b, &north, 0, 0, 0);   // the first item counts the field
    for (auto _ : state) {
        path.Next(&a, &b);
        benchmark::DoNotOptimize(mgr->ApplyToolWork(WK_PLOUGH, &a, &b, &north, 0, 0, 0));
    }
    mgr->EndToolWork();
    FreeField(*mgr);
}

// The pieces of a pass, each over the whole field.
void BM_PassPiece(benchmark::State& state)
{
    SetCalendar();
    auto mgr = MakeField(SIDE_20HA);
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: benchmark::DoNotOptimize(mgr->UpdateGrowth()); break;
        case 1: mgr->UpdateFieldStats(0); break;
        default: mgr->RebuildFieldCells(0); break;
        }
        benchmark::ClobberMemory();
    }
    FreeField(*mgr);
}

BENCHMARK(BM_PassPiece)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkerPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkerPassMixed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TouchCellsAndWeights)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainWorkerPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToolItem)->Arg(SIDE_20HA)->Arg(SIDE_1HA)->Unit(benchmark::kNanosecond);

// The console report, and the time per iteration of each benchmark kept for the ratios.
class RatioReporter : public CConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred) {
                m_RealNs[run.benchmark_name()] = run.GetAdjustedRealTime();
                m_CpuNs[run.benchmark_name()] = run.GetAdjustedCPUTime();
                for (const auto& [name, counter] : run.counters)
                    m_Counters[run.benchmark_name()][name] = counter.value;
            }
    }
    // The counters of two runs: "what: items a / b = ratio r (at most t); ...".
    void PrintStandingCultivator(const char* measured, const char* reference, double target) const
    {
        const auto m = m_Counters.find(measured);
        const auto r = m_Counters.find(reference);
        if (m == m_Counters.end() || r == m_Counters.end() || !m->second.count("items") || !r->second.count("items"))
            return;
        const auto& a = m->second;
        const auto& b = r->second;
        const double items = b.at("items") > 0.0 ? a.at("items") / b.at("items") : 0.0;
        std::printf("Standing cultivator beside a combine, 10 s at 60 frames a second: items handed over %.0f / %.0f "
                    "by the plain queue, ratio %.2f (at most %.2f); the worker's passes %.2f ms / %.2f ms, of them "
                    "applying the tool items %.2f ms / %.2f ms\n",
                    a.at("items"), b.at("items"), items, target, a.at("worker_ms"), b.at("worker_ms"),
                    a.at("tool_ms"), b.at("tool_ms"));
    }
    // Both clocks: on a machine shared with other work the CPU time is the steadier.
    void PrintRatio(const char* what, const char* measured, const char* reference, double target) const
    {
        const auto m = m_RealNs.find(measured);
        const auto r = m_RealNs.find(reference);
        if (m == m_RealNs.end() || r == m_RealNs.end() || r->second <= 0.0)
            return;
        const double mc = m_CpuNs.at(measured), rc = m_CpuNs.at(reference);
        std::printf("%s: ratio %.2f by CPU time (%.3g / %.3g), %.2f by real time", what, rc > 0.0 ? mc / rc : 0.0,
                    mc, rc, m->second / r->second);
        if (target > 0.0)
            std::printf(" (at most %.2f)", target);
        std::printf("\n");
    }

private:
    std::map<std::string, double> m_RealNs;
    std::map<std::string, double> m_CpuNs;
    std::map<std::string, std::map<std::string, double>> m_Counters;
};

} // namespace

int main(int argc, char** argv)
{
    // A private start folder: the globals read and write their files there.
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Private, "tillvane_fields_bench");
    if (!program.Started())
        return 1;
    // The combine pass's effects take their sprites' textures on it.
    if (!(g_pDevice = program.CreateSmallDevice())) {
        std::fprintf(stderr, "no headless device\n");
        return 1;
    }
    pImmediateContext = g_pDevice->ImmediateContext();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("Worker pass on 20 ha / one read and rewrite of its cells and weights", "BM_WorkerPass",
                        "BM_TouchCellsAndWeights", 3.0);
    reporter.PrintRatio("The same, no two neighbouring cells alike", "BM_WorkerPassMixed", "BM_TouchCellsAndWeights",
                        3.0);
    reporter.PrintRatio("Plain worker pass / worker pass", "BM_PlainWorkerPass", "BM_WorkerPass", 0.0);
    reporter.PrintRatio("One plough item's cell work, 20 ha / 1 ha", "BM_ToolItem/344", "BM_ToolItem/77", 1.5);
    reporter.PrintRatio("Combine pass, 9 m bar on 20 ha / the plain pass among 17,500 objects", "BM_CombinePass",
                        "BM_PlainCombinePass", 0.05);
    reporter.PrintRatio("Its cut list and harvest alone / the plain ones", "BM_CombineCutList",
                        "BM_PlainCombineCutList", 0.05);
    reporter.PrintStandingCultivator("BM_StandingCultivatorQueue/iterations:5",
                                     "BM_PlainStandingCultivatorQueue/iterations:5", 0.2);
    pImmediateContext = nullptr;
    g_pDevice = nullptr;
    return 0;
}
