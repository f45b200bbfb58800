// The season's frame on this machine's software rasteriser: the sample yard at
// 1280 x 720 with the HUD drawn, the player driving "tractor01" from its cab
// (W held) on the season's frame time of 1/30 s, every frame drawn. Frames a
// second and game time against wall time (game seconds per wall second), with
// the rasteriser's own number of threads and with two and four: the program
// runs itself once per setting with LP_NUM_THREADS set, then prints the
// figures side by side and their ratios to the first.
//   ./bench/tillvane_season_bench
// Runs on a private copy of the assembled game folder ("<build>/game" beside
// the bench folder, or $TILLVANE_GAME_DIR).
#include "bench/DrivingFrame.h"
#include "platform/testing/SdlEvents.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double SEASON_FRAME_TIME = 1.0 / 30.0;
constexpr int WARM_FRAMES = 30;      // W held, the tractor rolling, not counted
constexpr int TIMED_FRAMES = 240;    // eight seconds of game time
constexpr char CHILD[] = "TILLVANE_SEASON_BENCH_CHILD";
constexpr char RESULT[] = "season frame: ";

// One setting's run: the frames timed one by one; prints the result line the
// parent reads.
int RunOneSetting(int argc, char** argv)
{
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Game, "tillvane_season_bench");
    if (!program.Started() || !drivingbench::StartInTheCab("Tillvane season bench"))
        return 1;
    g_Automation.fixedFrameTime = SEASON_FRAME_TIME;
    sdltest::PushKey(sdltest::SC_W, true);
    drivingbench::Frames(WARM_FRAMES);

    std::vector<double> frames;
    benchmark::RegisterBenchmark("season_frame", [&](benchmark::State& state) {
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            RunMainLoopFrame();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            state.SetIterationTime(took.count());
            frames.push_back(took.count());
        }
        state.counters["driving"] = static_cast<double>(Player.m_bJazda);
    })->Iterations(TIMED_FRAMES)->Unit(benchmark::kMillisecond)->UseManualTime();
    CConsoleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    sdltest::PushKey(sdltest::SC_W, false);

    double wall = 0.0;
    for (double f : frames)
        wall += f;
    const double game = SEASON_FRAME_TIME * static_cast<double>(frames.size());
    if (frames.empty() || wall <= 0.0)
        return 1;
    std::printf("%s%.3f fps, %.4f game s per wall s, median %.1f ms\n", RESULT, frames.size() / wall, game / wall,
                drivingbench::Median(frames) * 1000.0);
    drivingbench::Finish();
    return 0;
}

struct strSettingResult {
    const char* threads;
    double fps = 0.0, gamePerWall = 0.0, medianMs = 0.0;
    bool ok = false;
};

// Runs this program as a child with LP_NUM_THREADS set (or the rasteriser's
// own choice for null) and reads its result line.
void RunChild(const char* self, strSettingResult* result)
{
    std::string command = std::string(CHILD) + "=1 ";
    if (result->threads)
        command += std::string("LP_NUM_THREADS=") + result->threads + " ";
    command += "'" + std::string(self) + "' 2>&1";
    std::printf("== %s\n", result->threads ? (std::string(result->threads) + " rasteriser threads").c_str()
                                           : "the rasteriser's own number of threads");
    std::fflush(stdout);
    FILE* child = popen(command.c_str(), "r");
    if (!child)
        return;
    std::array<char, 512> line{};
    while (std::fgets(line.data(), static_cast<int>(line.size()), child)) {
        std::fputs(line.data(), stdout);
        const std::string text(line.data());
        if (text.rfind(RESULT, 0) == 0)
            result->ok = std::sscanf(text.c_str() + sizeof(RESULT) - 1, "%lf fps, %lf game s per wall s, median %lf",
                                     &result->fps, &result->gamePerWall, &result->medianMs) == 3;
    }
    result->ok = pclose(child) == 0 && result->ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv(CHILD))
        return RunOneSetting(argc, argv);
    std::array<strSettingResult, 3> settings{{{nullptr}, {"2"}, {"4"}}};
    for (strSettingResult& s : settings)
        RunChild(argv[0], &s);
    std::printf("\nThe season's frame at %d x %d with the HUD, %d frames driving (frame time 1/30 s):\n",
                drivingbench::WIDTH, drivingbench::HEIGHT, TIMED_FRAMES);
    for (const strSettingResult& s : settings)
        if (s.ok)
            std::printf("  threads %-4s %6.2f fps  game/wall %.3f  median %.1f ms\n", s.threads ? s.threads : "own",
                        s.fps, s.gamePerWall, s.medianMs);
    const strSettingResult& own = settings[0];
    for (size_t i = 1; i < settings.size(); ++i)
        if (own.ok && settings[i].ok && own.fps > 0.0)
            std::printf("fps with %s threads / fps with the rasteriser's own = %.2f\n", settings[i].threads,
                        settings[i].fps / own.fps);
    for (const strSettingResult& s : settings)
        if (!s.ok)
            return 1;
    return 0;
}
