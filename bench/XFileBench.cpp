// Loading one large static mesh three ways: the game's .x text reader
// (parse, weld, tangents), the game's mesh cache file of the same mesh, and
// the model importer's own .x import (plain, and with the comparable welding
// and tangent steps). The mesh is a generated flat grid of 100,352 triangles.
// The ratios are printed when the program ends.
#include "core/Settings.h"
#include "platform/os/Os.h"
#include "render/MeshCache.h"
#include "render/XFileReader.h"
#include "tools/models/Shapes.h"
#include "tools/models/XWriter.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

constexpr int GRID_CELLS = 224;   // 2 * 224 * 224 = 100,352 triangles
constexpr char GRID_MESH[] = "models\\bench\\grid.x";
constexpr double MIN_TIME_SECONDS = 1.0;

enum { TIME_READER, TIME_CACHE, TIME_IMPORT_PLAIN, TIME_IMPORT_STEPS, TIME_COUNT };
double g_MsPerLoad[TIME_COUNT] = {};

void PrintRatios()
{
    const double* t = g_MsPerLoad;
    std::printf("\n.x file of %d triangles: reader %.1f ms, mesh cache %.2f ms, importer %.1f ms (plain), "
                "%.1f ms (welding and tangents)\n",
                2 * GRID_CELLS * GRID_CELLS, t[TIME_READER], t[TIME_CACHE], t[TIME_IMPORT_PLAIN],
                t[TIME_IMPORT_STEPS]);
    if (t[TIME_READER] > 0.0 && t[TIME_CACHE] > 0.0)
        std::printf("reader / cache = %.1f\n", t[TIME_READER] / t[TIME_CACHE]);
    if (t[TIME_READER] > 0.0 && t[TIME_IMPORT_PLAIN] > 0.0)
        std::printf("importer (plain) / reader = %.2f\n", t[TIME_IMPORT_PLAIN] / t[TIME_READER]);
    if (t[TIME_READER] > 0.0 && t[TIME_IMPORT_STEPS] > 0.0)
        std::printf("importer (welding and tangents) / reader = %.2f\n", t[TIME_IMPORT_STEPS] / t[TIME_READER]);
}

// Writes the grid into the start folder and its cache beside it, once.
bool PrepareGrid()
{
    static int s_State = 0;   // 0 not yet, 1 ready, -1 failed
    if (s_State != 0)
        return s_State > 0;
    s_State = -1;
    xgen::XFile file;
    file.materials.push_back(xgen::Material{"mat_grid", 1, 1, 1, 1, "checker.dds"});
    xgen::Frame frame;
    frame.name = "Scene_Root";
    xgen::Mesh mesh;
    mesh.name = "grid";
    mesh.materialRefs = {"mat_grid"};
    xgen::AddGrid(mesh, GRID_CELLS, 100.0f, 0);
    frame.meshes.push_back(std::move(mesh));
    file.frames.push_back(std::move(frame));
    if (!xgen::SaveFile(plat::NativePath(GRID_MESH), xgen::WriteXText(file)))
        return false;

    // The cache folder belongs to the game folder; the benchmark's own start
    // folder needs one.
    std::error_code ec;
    std::filesystem::create_directories(plat::NativePath("!ard"), ec);
    auto parsed = std::make_unique<strMeshData>();
    const uint8_t useOpt = g_Settings.UseOPT;
    g_Settings.UseOPT = 1;
    const bool built = ReadMeshFromXFile(GRID_MESH, true, parsed.get());
    g_Settings.UseOPT = useOpt;
    if (!built || !plat::FileExists(GetOptFileName(GRID_MESH)))
        return false;
    std::atexit(PrintRatios);
    s_State = 1;
    return true;
}

template <typename Load>
void TimeLoads(benchmark::State& state, int slot, Load load)
{
    if (!PrepareGrid()) {
        state.SkipWithError("the grid could not be prepared");
        return;
    }
    int64_t loads = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(load());
        ++loads;
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    if (loads > 0)
        g_MsPerLoad[slot] = elapsed.count() / static_cast<double>(loads);
}

void BM_XFileReader(benchmark::State& state)
{
    auto mesh = std::make_unique<strMeshData>();
    const uint8_t useOpt = g_Settings.UseOPT;
    g_Settings.UseOPT = 0;   // the parse alone, without writing the cache
    TimeLoads(state, TIME_READER, [&] { return ReadMeshFromXFile(GRID_MESH, true, mesh.get()); });
    g_Settings.UseOPT = useOpt;
    state.counters["faces"] = mesh->dwIndices;
    state.counters["vertices"] = mesh->dwVertices;
}

void BM_MeshCache(benchmark::State& state)
{
    auto mesh = std::make_unique<strMeshData>();
    TimeLoads(state, TIME_CACHE, [&] { return ReadMeshFromYFile(GRID_MESH, mesh.get()); });
    state.counters["faces"] = mesh->dwIndices;
    state.counters["vertices"] = mesh->dwVertices;
}

void BM_ImporterX(benchmark::State& state)
{
    const bool steps = state.range(0) != 0;
    const unsigned flags =
        steps ? (aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_CalcTangentSpace) : 0;
    const std::string path = plat::NativePath(GRID_MESH);
    unsigned faces = 0;
    TimeLoads(state, steps ? TIME_IMPORT_STEPS : TIME_IMPORT_PLAIN, [&] {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, flags);
        faces = scene && scene->mNumMeshes ? scene->mMeshes[0]->mNumFaces : 0;
        return scene != nullptr;
    });
    state.counters["faces"] = faces;
}

BENCHMARK(BM_XFileReader)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshCache)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImporterX)->Arg(0)->Arg(1)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMillisecond);

} // namespace
