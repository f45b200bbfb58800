// The orchard update over 2,000 tree slots (a 50 x 40 grid of grown apple
// trees bearing fruit), the camera moving 5 m a call along the orchard and
// past it, against one plain pass that only measures the slots' distances
// to the camera. The update shows the nearest 512 trees and their fruit as
// objects (box meshes, no device); the objects it makes per call are
// reported as a counter. The same update with the camera standing shows
// the pass without objects to make. The ratios are printed at the end.
// ./bench/tillvane_orchards_bench
#include "bench/BenchBoxMeshes.h"
#include "bench/BenchProgram.h"
#include "bench/RatioBench.h"
#include "core/engine/Engine.h"
#include "environment/Env.h"
#include "farm/PlantMgr.h"
#include "farm/TreeDefs.h"
#include "render/frame/Camera.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t CELLS_X = 52;         // 50 tree columns
constexpr uint32_t CELLS_Z = 122;        // 40 tree rows
constexpr uint32_t SLOTS = 2000;
constexpr float CAMERA_STEP = 5.0f;
constexpr float PATH_START = -120.0f;    // x of the camera's path at z 80
constexpr float PATH_END = 190.0f;

void DefineApple()
{
    TreeDefs::Reset();
    strTreeDef& def = TreeDefs::Defs[0];
    std::snprintf(def.szName, sizeof(def.szName), "Apple");
    std::snprintf(def.szGrownTrees[0], TREE_DEF_PATH_CHARS, "o\\apple_grown.x");
    def.dwGrownTrees = 1;
    for (int k = 0; k < 3; ++k)
        std::snprintf(def.szFruits[0][k], TREE_DEF_PATH_CHARS, "o\\apple_fruit%d.x", k);
    def.dwFruits[0] = 3;
    TreeDefs::dwDefs = 1;
}

// Field 0 as an orchard of grown trees, day 160 of year 5 (full fruit).
void MakeOrchard()
{
    strField& g = PlantMgr.m_Grass[0];
    g.dwSzer = CELLS_X;
    g.dwWys = CELLS_Z;
    g.dwPlants = CELLS_X * CELLS_Z;
    g.pPlants = new strPlant[g.dwPlants]();
    for (uint32_t gz = 0; gz < CELLS_Z; ++gz)
        for (uint32_t gx = 0; gx < CELLS_X; ++gx)
            g.pPlants[gx + gz * CELLS_X] =
                strPlant{PLANT_CELL_SIZE * static_cast<float>(gx), 0.0f, PLANT_CELL_SIZE * static_cast<float>(gz), 1u, 0};
    const float halfX = 0.65f * CELLS_X, halfZ = 0.65f * CELLS_Z;
    g.vPosition = vm::Float3{halfX, 0.0f, halfZ};
    std::memcpy(g.Unread20, &halfX, sizeof(float));
    std::memcpy(g.Unread20 + 8, &halfZ, sizeof(float));
    PlantMgr.m_dwGrass = 1;
    Env.m_dwYear = 5;
    Env.m_dwDayOfYear = 160;
    PlantMgr.ZamienPoleNaSad(0);
    strDrzewko* trees = PlantMgr.m_pOrchardTrees[0];
    for (uint32_t t = 0; t < PlantMgr.m_Orchards[0].dwTrees; ++t) {
        trees[t].byKind = 0;
        trees[t].byPlantYear = 0;
    }
    PlantMgr.m_dwToolQueue = 0;
}

// The camera's next place: 5 m a call along z 80, there and back.
struct CameraPath {
    float x = PATH_START;
    float step = CAMERA_STEP;
    vm::Float3 Next()
    {
        x += step;
        if (x > PATH_END || x < PATH_START) {
            step = -step;
            x += 2.0f * step;
        }
        return vm::Float3{x, 1.8f, 80.0f};
    }
};

// Undoes MakeOrchard and DefineApple: the trees, the field, the kinds and
// every object made.
void ClearOrchard()
{
    PlantMgr.ReleaseOrchardTrees();
    delete[] PlantMgr.m_Grass[0].pPlants;
    PlantMgr.m_Grass[0] = strField{};
    PlantMgr.m_dwGrass = 0;
    TreeDefs::Reset();
    Engine.DeleteAllObjects();
}

void BM_OrchardUpdate(benchmark::State& state)
{
    CBenchBoxMeshes meshes([](CBenchBoxMeshMgr&) {});
    DefineApple();
    MakeOrchard();
    PlantMgr.m_fFrameTime = 2.0f;   // the timer never holds the update back
    CameraPath path;
    for (auto _ : state) {
        g_Camera.vPosition = path.Next();
        PlantMgr.UpdateOrchards();
    }
    // Objects made per call, counted on a run of its own along the same path.
    strDrzewko* trees = PlantMgr.m_pOrchardTrees[0];
    const uint32_t count = PlantMgr.m_Orchards[0].dwTrees;
    constexpr int COUNTED_CALLS = 124;   // twice along the path
    uint64_t made = 0;
    static uint32_t before[2][SLOTS];
    for (int call = 0; call < COUNTED_CALLS; ++call) {
        for (uint32_t t = 0; t < count && t < SLOTS; ++t) {
            before[0][t] = trees[t].hDrzewko;
            before[1][t] = trees[t].hFruit;
        }
        g_Camera.vPosition = path.Next();
        PlantMgr.UpdateOrchards();
        for (uint32_t t = 0; t < count && t < SLOTS; ++t) {
            made += trees[t].hDrzewko && trees[t].hDrzewko != before[0][t];
            made += trees[t].hFruit && trees[t].hFruit != before[1][t];
        }
    }
    state.counters["objects_made_per_call"] = static_cast<double>(made) / COUNTED_CALLS;
    state.counters["slots"] = count;
    ClearOrchard();
}
BENCHMARK(BM_OrchardUpdate)->Name("orchard_update")->Unit(benchmark::kMicrosecond);

// The same pass with the camera standing (the refresh flag set each call):
// collection, sort and stage tests without objects to make.
void BM_OrchardUpdateStill(benchmark::State& state)
{
    CBenchBoxMeshes meshes([](CBenchBoxMeshMgr&) {});
    DefineApple();
    MakeOrchard();
    g_Camera.vPosition = vm::Float3{30.0f, 1.8f, 80.0f};
    for (auto _ : state) {
        PlantMgr.m_bRefreshOrchards = 1;
        PlantMgr.UpdateOrchards();
    }
    ClearOrchard();
}
BENCHMARK(BM_OrchardUpdateStill)->Name("orchard_update_still")->Unit(benchmark::kMicrosecond);

// The reference: every slot's horizontal distance to the moving camera, kept.
void BM_PlainDistancePass(benchmark::State& state)
{
    static strDrzewko trees[SLOTS];
    for (uint32_t t = 0; t < SLOTS; ++t)
        trees[t].vPosition = vm::Float3{PLANT_CELL_SIZE * static_cast<float>(1 + t % 50), 0.0f,
                                        PLANT_CELL_SIZE * static_cast<float>(1 + 3 * (t / 50))};
    CameraPath path;
    for (auto _ : state) {
        const vm::Float3 camera = path.Next();
        for (strDrzewko& tree : trees)
            tree.fDistance = std::hypot(tree.vPosition.x - camera.x, tree.vPosition.z - camera.z);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainDistancePass)->Name("plain_distance_pass")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Private, "tillvane_orchards_bench");
    if (!program.Started())
        return 1;
    ratiobench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ratiobench::PrintRatio("orchard update / plain distance pass", "orchard_update", "plain_distance_pass");
    ratiobench::PrintRatio("orchard update, camera standing / plain distance pass", "orchard_update_still",
                           "plain_distance_pass");
    return 0;
}
