// Finding engine objects: FindObjectByName and FindObjectByPesel against a
// plain scan of slots 0-17499 in the same run, with the ratios printed at the
// end. Two tables: full (every mesh, skinned-mesh, light and projector slot in
// use, all named) and a typical world (3,000 meshes, 40 skinned meshes, 120
// lights, 30 projectors). Lookups cycle through the names and identities of
// objects spread over the table, plus one that is missing.
#include "bench/BenchProgram.h"
#include "core/base/TextCase.h"
#include "core/engine/Engine.h"
#include "tests/core/objects/StandInMeshes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double MIN_TIME_SECONDS = 0.1;
constexpr int LOOKUPS = 257;   // 256 objects of the table and one missing name

std::vector<std::string> g_Names;
std::vector<strPesel> g_Pesels;

// The plain finds: every slot below the sprites, in slot order.
HOBJECT PlainScanByName(const char* name)
{
    for (int32_t slot = 0; slot < SEARCHED_OBJECTS; ++slot) {
        strObject& object = Engine.m_hObjects[slot];
        if (object.bActive && object.szName[0] && StrCmpNoCase(object.szName, name) == 0)
            return &object;
    }
    return nullptr;
}

HOBJECT PlainScanByPesel(const strPesel& pesel)
{
    for (int32_t slot = 0; slot < SEARCHED_OBJECTS; ++slot) {
        strObject& object = Engine.m_hObjects[slot];
        if (object.bActive && object.Pesel == pesel)
            return &object;
    }
    return nullptr;
}

enum Layout { FULL_TABLE = 0, TYPICAL_WORLD = 1 };
int g_Layout = -1;
uint32_t g_FilledObjects = 0;   // the table as FillTable left it (other benchmarks empty it)

// Objects of each kind: meshes, skinned meshes, lights, projectors (-1: as many as fit).
constexpr int32_t LAYOUT_COUNTS[2][4] = {{-1, -1, -1, -1}, {3000, 40, 120, 30}};

void FillTable(int layout)
{
    if (layout == g_Layout && Engine.m_TotalObjects == g_FilledObjects)
        return;
    g_Layout = layout;
    Engine.DeleteAllObjects();
    const uint8_t kinds[] = {OBJECT_MESH, OBJECT_SKINMESH, OBJECT_LIGHT, OBJECT_PROJECTOR};
    for (int k = 0; k < 4; ++k) {
        for (int32_t n = 0; n != LAYOUT_COUNTS[layout][k]; ++n) {
            HOBJECT object = Engine.AddObjectFromFile(kinds[k], "models\\crate.x", 13, 0, nullptr, nullptr, nullptr);
            if (!object)
                break;
            std::snprintf(object->szName, sizeof(object->szName), "Obj%05d", object->iSlot);
        }
    }
    g_FilledObjects = Engine.m_TotalObjects;
    std::vector<HOBJECT> live;
    for (strObject& object : Engine.m_hObjects)
        if (object.bActive)
            live.push_back(&object);
    g_Names.clear();
    g_Pesels.clear();
    uint32_t seed = 12345;
    for (int i = 0; i < LOOKUPS - 1; ++i) {
        seed = seed * 1103515245u + 12345u;
        const HOBJECT object = live[(seed >> 8) % live.size()];
        g_Names.push_back(object->szName);
        g_Pesels.push_back(object->Pesel);
    }
    g_Names.push_back("NoSuchObject");
    g_Pesels.push_back(strPesel{1, 2, 3});
}

void BM_FindObjectByName(benchmark::State& state)
{
    FillTable(static_cast<int>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Engine.FindObjectByName(g_Names[i].c_str(), false, false));
        i = i + 1 == g_Names.size() ? 0 : i + 1;
    }
}

void BM_PlainScanByName(benchmark::State& state)
{
    FillTable(static_cast<int>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlainScanByName(g_Names[i].c_str()));
        i = i + 1 == g_Names.size() ? 0 : i + 1;
    }
}

void BM_FindObjectByPesel(benchmark::State& state)
{
    FillTable(static_cast<int>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Engine.FindObjectByPesel(&g_Pesels[i]));
        i = i + 1 == g_Pesels.size() ? 0 : i + 1;
    }
}

void BM_PlainScanByPesel(benchmark::State& state)
{
    FillTable(static_cast<int>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlainScanByPesel(g_Pesels[i]));
        i = i + 1 == g_Pesels.size() ? 0 : i + 1;
    }
}

BENCHMARK(BM_FindObjectByName)->Arg(FULL_TABLE)->Arg(TYPICAL_WORLD)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PlainScanByName)->Arg(FULL_TABLE)->Arg(TYPICAL_WORLD)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FindObjectByPesel)->Arg(FULL_TABLE)->Arg(TYPICAL_WORLD)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PlainScanByPesel)->Arg(FULL_TABLE)->Arg(TYPICAL_WORLD)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kNanosecond);

// The console report, and the time per call of each benchmark kept for the ratios.
class RatioReporter : public CConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred)
                m_NsPerCall[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
    }
    void PrintRatio(const char* what, const std::string& find, const std::string& scan, int layout) const
    {
        const std::string arg = "/" + std::to_string(layout);
        const auto f = m_NsPerCall.find(find + arg);
        const auto s = m_NsPerCall.find(scan + arg);
        if (f == m_NsPerCall.end() || s == m_NsPerCall.end() || f->second <= 0.0)
            return;
        std::printf("%s, %s: %.0f ns per call, plain scan %.0f ns per call, scan / find = %.2f\n", what,
                    layout == FULL_TABLE ? "full table" : "typical world", f->second, s->second,
                    s->second / f->second);
    }

private:
    std::map<std::string, double> m_NsPerCall;
};

} // namespace

int main(int argc, char** argv)
{
    // A private start folder: the globals read and write their files there.
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Private);
    if (!program.Started())
        return 1;
    StandInMeshMgr meshes;
    InstallMeshMgr(&meshes);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int layout : {FULL_TABLE, TYPICAL_WORLD}) {
        reporter.PrintRatio("FindObjectByName", "BM_FindObjectByName", "BM_PlainScanByName", layout);
        reporter.PrintRatio("FindObjectByPesel", "BM_FindObjectByPesel", "BM_PlainScanByPesel", layout);
    }

    Engine.DeleteAllObjects();
    InstallMeshMgr(nullptr);
    return 0;
}
