// Sound: decoding the sample music track against its play time
// ("vs_play_time" = decode time / play time), and making a sound from the
// wave cache against reading its wave file for it ("vs_from_file" = cached
// time / file time). The game folder is the build's ("<build>/game", beside
// the bench folder), or $TILLVANE_GAME_DIR; the sound device is OpenAL
// Soft's null output.
#include "audio/OggStream.h"
#include "audio/SoundCache.h"
#include "audio/SoundMgr.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A non-empty TILLVANE_GAME_DIR wins; otherwise the path comes from the running program's own
// link, two parents up: "/b/bench/x" gives "/b/game". The working directory therefore plays no
// part while that link can be read.
std::string GamePath(const char* relative)
{
    std::error_code ec;
    const char* env = std::getenv("TILLVANE_GAME_DIR");
    const fs::path game = env && env[0] ? fs::path(env)
                                        : fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "game";
    return (game / relative).string();
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DecodeSampleTrack(benchmark::State& state)
{
    const std::string path = GamePath("Music/track1.ogg");
    CMusicSource source;
    if (source.Open(path.c_str()) != 0) {
        state.SkipWithError("no sample track: build the game folder first");
        return;
    }
    OGG_Stream stream(&source);
    if (!stream.Open()) {
        state.SkipWithError("the sample track does not open");
        return;
    }
    std::vector<uint8_t> pcm(MUSIC_CHUNK_BYTES);
    int64_t bytes = 0;
    // Timed by hand as well, because the counters below need the seconds of one pass as a plain
    // number.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Each pass reads until nothing more comes, so without the rewind every pass after the
        // first would decode nothing.
        stream.Rewind();
        for (int got; (got = stream.Read(pcm.data(), static_cast<int>(pcm.size()))) > 0;)
            bytes += got;
    }
    const double perPass = SecondsSince(start) / static_cast<double>(state.iterations());
    // Bytes of one pass over bytes per second, at two bytes a sample: stereo at 44100 Hz is 176400
    // bytes a second, so 1764000 bytes make 10 s.
    const double playSeconds = static_cast<double>(bytes) / static_cast<double>(state.iterations()) /
                               (stream.GetChannels() * 2.0 * stream.GetRate());
    state.counters["play_seconds"] = playSeconds;
    state.counters["vs_play_time"] = perPass / playSeconds;
}

bool OpenDevice(benchmark::State& state)
{
    // The last argument 0 keeps a driver already chosen in the environment. Must come before Init,
    // which opens the device.
    setenv("ALSOFT_DRIVERS", "null", 0);
    if (!SoundMgr.m_pDS)
        SoundMgr.Init();
    if (!SoundMgr.m_pDS)
        state.SkipWithError("no sound device");
    return SoundMgr.m_pDS != nullptr;
}

// One sound made and deleted per iteration.
double NewSoundSeconds(benchmark::State& state, const std::string& file)
{
    // The deletion is inside the timed loop, so both benchmarks carry its cost alike.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        HSOUND sound = SoundMgr.NewSound(file.c_str(), SOUNDFLAGS_2D);
        benchmark::DoNotOptimize(sound);
        SoundMgr.DeleteSound(sound);
    }
    return SecondsSince(start) / static_cast<double>(state.iterations());
}

// Seconds per sound from the latest file run; stays 0 when that benchmark is filtered out, and the
// ratio is then left out.
double g_FromFileSeconds = 0.0;

void BM_NewSoundFromFile(benchmark::State& state)
{
    if (!OpenDevice(state))
        return;
    // A wave left in the cache would turn this into a second cached run.
    CSoundCache::Clear();
    g_FromFileSeconds = NewSoundSeconds(state, GamePath("sounds/hum.wav"));
}

void BM_NewSoundFromCache(benchmark::State& state)
{
    if (!OpenDevice(state))
        return;
    const std::string file = GamePath("sounds/hum.wav");
    // Loaded ahead of the timed loop, so the file read is not counted.
    if (!CSoundCache::LoadToCache(file.c_str())) {
        state.SkipWithError("no sample wave: build the game folder first");
        return;
    }
    const double cached = NewSoundSeconds(state, file);
    if (g_FromFileSeconds > 0.0)
        state.counters["vs_from_file"] = cached / g_FromFileSeconds;
    CSoundCache::Clear();
}

} // namespace

BENCHMARK(BM_DecodeSampleTrack)->MinTime(0.5)->Unit(benchmark::kMillisecond);
// Registered ahead of the cache benchmark, which divides by the time this one stores.
BENCHMARK(BM_NewSoundFromFile)->MinTime(0.3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewSoundFromCache)->MinTime(0.3)->Unit(benchmark::kMicrosecond);
