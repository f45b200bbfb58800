// The drawn frame of the sample yard at 22:00 at 1280 x 720 on the headless
// device, with the scenery effects against without them: first in rain 0.85
// with the lamps, the lens flares and the power lines of the game folder,
// then, the world started again without "scripts\lamps.txt", the lens-flare
// scripts and "scripts\slupy\*.txt", dry. The whole frame (update, draw,
// present) in wall-clock time; the ratio is printed at the end.
//   ./bench/tillvane_scenery_frame_bench
// Runs on a private copy of the assembled game folder ("<build>/game" beside
// the bench folder, or $TILLVANE_GAME_DIR), which the second case changes.
#include "bench/RatioBench.h"
#include "bench/SampleWorldStart.h"
#include "core/app/WinMain.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "environment/Env.h"
#include "environment/Rain.h"
#include "render/device/D3DMain.h"
#include "world/GameState.h"
#include "world/MainGame.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr double FRAME_TIME = 0.02;
constexpr uint32_t READY_FRAMES = 30;
constexpr int MAX_START_FRAMES = 2000;
constexpr int SETTLE_FRAMES = 20;   // the hour's light, the rain's layers, first uploads
constexpr int FRAMES = 40;

// 22:00 standing still, the rain at the amount (today's forecast and
// "Pogoda" alike, so the weather's fade keeps it), a few frames to settle.
void SetScene(float rain)
{
    Console.SetVariable("PoraTimeMultiplier", "0", 0);
    Console.SetVariable("Pora", "22", 0);
    g_GameState.Forecast[0] = rain;
    char text[32];
    std::snprintf(text, sizeof(text), "%g", rain);
    Console.SetVariable("Pogoda", text, 0);
    for (int i = 0; i < SETTLE_FRAMES; ++i)
        RunMainLoopFrame();
}

void BM_Frame(benchmark::State& state)
{
    for (auto _ : state)
        RunMainLoopFrame();
    state.counters["rain_lines"] = static_cast<double>(Env.m_fRain >= OPADY_LINES_FROM ? Opady.m_dwLines : 0);
}

void Run(const char* name)
{
    benchmark::ClearRegisteredBenchmarks();
    benchmark::RegisterBenchmark(name, BM_Frame)->Iterations(FRAMES)->Unit(benchmark::kMillisecond)->UseRealTime();
    ratiobench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

// The scripts of the lamps, the lens flares and the power lines leave the
// game folder's copy.
void RemoveSceneryScripts()
{
    namespace fs = std::filesystem;
    const fs::path scripts = BenchStartFolder() / "scripts";
    std::error_code ec;
    fs::remove(scripts / "lamps.txt", ec);
    fs::remove_all(scripts / "lensflares", ec);
    for (const fs::directory_entry& entry : fs::directory_iterator(scripts / "slupy", ec))
        if (entry.path().extension() == ".txt")
            fs::remove(entry.path(), ec);
}

bool StartWorldAgain()
{
    MainGame.SetWorldToStart("worlds\\land.w");
    for (int i = 0; i < MAX_START_FRAMES && !(Engine.m_bWorldReady && MainGame.m_StartupFrames > READY_FRAMES); ++i)
        RunMainLoopFrame();
    return Engine.m_bWorldReady;
}

} // namespace

int main(int argc, char** argv)
{
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Game, "tillvane_scenery_frame_bench");
    if (!program.Started())
        return 1;
    if (!StartSampleWorld("Tillvane scenery frame bench", WIDTH, HEIGHT, FRAME_TIME, READY_FRAMES, MAX_START_FRAMES))
        return 1;

    SetScene(0.85f);
    Run("yard_22h_rain_lamps_flares_cables");

    RemoveSceneryScripts();
    if (!StartWorldAgain()) {
        std::fprintf(stderr, "the sample world did not start again\n");
        return 1;
    }
    SetScene(0.0f);
    Run("yard_22h_dry_plain");

    ratiobench::PrintRatio("rain 0.85 with lamps, flares and cables / dry without them",
                           "yard_22h_rain_lamps_flares_cables", "yard_22h_dry_plain");
    Engine.Shutdown();
    D3DMain::Release();
    return 0;
}
