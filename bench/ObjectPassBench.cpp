// The engine's per-frame object passes (EEngine::UpdateObjects: the object,
// visibility and facing passes; then the end-of-frame sweep of flagged
// objects) on a world of 60 objects with gaps in its slot ranges, walking
// each range up to its high-water mark, against the same world walked over
// the whole table (its marks raised to the ends of their ranges, which is
// what every pass walked before). "whole / live" is printed when the program
// ends; the globals come from ObjectFindBench.cpp's main.
#include "core/engine/Engine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr double MIN_TIME_SECONDS = 0.2;
// Meshes, skinned meshes, lights and projectors of the world; ten more
// meshes are made among them and deleted again, leaving gaps below the mark.
constexpr int WORLD[4] = {48, 4, 6, 2};
constexpr int MESH_GAPS = 10;
constexpr uint8_t KINDS[4] = {OBJECT_MESH, OBJECT_SKINMESH, OBJECT_LIGHT, OBJECT_PROJECTOR};

double g_NsPerFrame[2] = {};   // live, whole

void PrintRatio()
{
    if (g_NsPerFrame[0] <= 0.0 || g_NsPerFrame[1] <= 0.0)
        return;
    std::printf("\nObject passes on a world of 60 objects: %.1f us a frame over the live slots, %.1f us over the "
                "whole table, whole / live = %.1f\n",
                g_NsPerFrame[0] / 1000.0, g_NsPerFrame[1] / 1000.0, g_NsPerFrame[1] / g_NsPerFrame[0]);
}

void MakeWorld()
{
    Engine.DeleteAllObjects();
    for (int k = 0; k < 4; ++k) {
        const int count = WORLD[k] + (KINDS[k] == OBJECT_MESH ? MESH_GAPS : 0);
        std::vector<HOBJECT> made;
        for (int i = 0; i < count; ++i) {
            const vm::Float3 at{static_cast<float>(7 * i % 90) - 45.0f, 0.0f, static_cast<float>(13 * i % 80)};
            made.push_back(Engine.AddObjectFromFile(KINDS[k], "models\\crate.x", OBJECT_DEFAULT_FLAGS,
                                                    i % 8 == 0 ? 0x80000000u : 0u, &at, nullptr, nullptr));
        }
        if (KINDS[k] == OBJECT_MESH)
            for (int g = 0; g < MESH_GAPS; ++g)
                Engine.DeleteObject(made[static_cast<size_t>(5 * g + 2)]);
    }
}

void BM_ObjectPasses(benchmark::State& state)
{
    const bool whole = state.range(0) != 0;
    MakeWorld();
    const int32_t marks[4] = {Engine.m_MeshMark, Engine.m_SkinMeshMark, Engine.m_LightMark, Engine.m_ProjectorMark};
    if (whole) {
        Engine.m_MeshMark = END_MESHES;
        Engine.m_SkinMeshMark = FIRST_LIGHT;
        Engine.m_LightMark = FIRST_PROJECTOR;
        Engine.m_ProjectorMark = FIRST_SPRITE;
    }
    Engine.m_FrameTime = 0.02f;
    int64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Engine.UpdateObjects();
        Engine.DeleteFlaggedObjects();
        ++frames;
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    Engine.m_MeshMark = marks[0];
    Engine.m_SkinMeshMark = marks[1];
    Engine.m_LightMark = marks[2];
    Engine.m_ProjectorMark = marks[3];
    Engine.DeleteAllObjects();
    if (frames > 0)
        g_NsPerFrame[whole ? 1 : 0] = elapsed.count() / static_cast<double>(frames);
    static const bool printing = std::atexit(PrintRatio) == 0;
    (void)printing;
}

} // namespace

BENCHMARK(BM_ObjectPasses)->ArgName("whole_table")->Arg(0)->Arg(1)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMicrosecond);
