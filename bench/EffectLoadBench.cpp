// Loading the game's effect list: every stage compiled from its HLSL source
// (and its cache written) against every stage read from the cache files, both
// ending in GPU shaders on the headless device. "compile_over_cache" is the
// time of a compiling pass over the time of a cached pass in the same run
// (the fastest of each; emptying the manager between passes is not timed).
// The shader sources come from the assembled game folder ("<build>/game",
// beside the bench folder, or $TILLVANE_GAME_DIR), copied into the bench's
// start folder.
#include "platform/gpu/BackBuffer.h"
#include "platform/gpu/Device.h"
#include "platform/os/Os.h"
#include "platform/window/Window.h"
#include "render/effects/EffectMgr.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// The headless device and the shader sources, set up once.
plat::gpu::Device* BenchDevice()
{
    static plat::gpu::Device* device = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::error_code ec;
        const char* env = std::getenv("TILLVANE_GAME_DIR");
        const fs::path game =
            env && env[0] ? fs::path(env) : fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "game";
        const fs::path shaders = fs::path(plat::StartFolder()) / "shaders";
        fs::create_directories(shaders, ec);
        for (const fs::directory_entry& e : fs::directory_iterator(game / "shaders", ec)) {
            const std::string ext = e.path().extension().string();
            if (ext == ".hlsl" || ext == ".hlsli")
                fs::copy_file(e.path(), shaders / e.path().filename(), fs::copy_options::overwrite_existing, ec);
        }
        if (!plat::CreateMainWindow({"Tillvane bench", 64, 64, false}) || !plat::gpu::CreateBackBuffer(64, 64))
            return static_cast<plat::gpu::Device*>(nullptr);
        return plat::gpu::CreateDevice();
    }();
    return device;
}

void RemoveCaches()
{
    for (const char* pattern : {"*.cvs", "*.cps", "*.chs", "*.cds", "*.gvs", "*.gps", "*.ghs", "*.gds"})
        for (const plat::FolderEntry& e : plat::ListFolder("shaders", pattern))
            plat::RemoveFile(("shaders\\" + e.name).c_str());
}

// Loads the whole list into the manager; the number of effects loaded. The
// callers empty the manager before each pass, outside the time they take.
int LoadList(EEffectMgr& mgr)
{
    int loaded = 0;
    for (const strEffectListEntry& e : g_EffectList)
        loaded += mgr.LoadEffect(e.name, e.file, e.stages[EFFECT_VS], e.stages[EFFECT_PS], e.stages[EFFECT_HS],
                                 e.stages[EFFECT_DS]) != -1;
    return loaded;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fastest of three passes that compile every stage (and write the caches).
double CompilingPassSeconds(EEffectMgr& mgr)
{
    double best = 1e30;
    for (int pass = 0; pass < 3; ++pass) {
        mgr.ReleaseEffects();
        RemoveCaches();
        const auto start = std::chrono::steady_clock::now();
        LoadList(mgr);
        best = std::min(best, SecondsSince(start));
    }
    mgr.ReleaseEffects();
    return best;
}

void BM_LoadEffectsFromSource(benchmark::State& state)
{
    auto mgr = std::make_unique<EEffectMgr>();
    mgr->SetDevice(BenchDevice());
    if (!mgr->GetDevice()) {
        state.SkipWithError("no headless GL device");
        return;
    }
    int loaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        mgr->ReleaseEffects();
        RemoveCaches();
        state.ResumeTiming();
        loaded = LoadList(*mgr);
    }
    mgr->ReleaseEffects();
    state.counters["effects"] = loaded;
}

// "compile_over_cache": the fastest compiling pass over the fastest cached
// pass, both measured here.
void BM_LoadEffectsFromCache(benchmark::State& state)
{
    auto mgr = std::make_unique<EEffectMgr>();
    mgr->SetDevice(BenchDevice());
    if (!mgr->GetDevice()) {
        state.SkipWithError("no headless GL device");
        return;
    }
    const double compiling = CompilingPassSeconds(*mgr);   // leaves the caches written
    int loaded = 0;
    double best = 1e30;
    for (auto _ : state) {
        state.PauseTiming();
        mgr->ReleaseEffects();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        loaded = LoadList(*mgr);
        best = std::min(best, SecondsSince(start));
    }
    mgr->ReleaseEffects();
    state.counters["effects"] = loaded;
    state.counters["compile_over_cache"] = compiling / best;
}

} // namespace

BENCHMARK(BM_LoadEffectsFromSource)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadEffectsFromCache)->MinTime(1.0)->Unit(benchmark::kMillisecond);
