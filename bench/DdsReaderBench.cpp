// Reading DDS textures: the reader (whole-file read, header checks, the
// subresource layout and the CPU conversions) over the sample textures of the
// assembled game folder, in MB/s of file bytes, against a plain read of the
// same files in the same run ("vs_plain_read" = reader time / plain time).
// The game folder is the build's ("<build>/game", beside the bench folder),
// or $TILLVANE_GAME_DIR.
#include "render/textures/DdsReader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct strBenchFiles {
    std::vector<std::string> paths;   // absolute, so they resolve whatever the start folder
    uint64_t bytes = 0;
};

const strBenchFiles& SampleTextures()
{
    static const strBenchFiles files = [] {
        strBenchFiles f;
        std::error_code ec;
        const char* env = std::getenv("TILLVANE_GAME_DIR");
        const fs::path game = env && env[0] ? fs::path(env)
                                            : fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "game";
        for (const fs::directory_entry& e : fs::directory_iterator(game / "textures", ec))
            if (e.is_regular_file() && e.path().extension() == ".dds") {
                f.paths.push_back(e.path().string());
                f.bytes += e.file_size();
            }
        std::sort(f.paths.begin(), f.paths.end());
        return f;
    }();
    return files;
}

bool ReadEveryTexture(const strBenchFiles& files)
{
    bool ok = true;
    for (const std::string& path : files.paths) {
        strDdsFile file;
        strDdsTexture texture;
        ok = Succeeded(ReadDDSTexture(path.c_str(), &file, &texture)) && ok;
        benchmark::DoNotOptimize(texture.subresources.data());
    }
    return ok;
}

void PlainReadEveryFile(const strBenchFiles& files)
{
    for (const std::string& path : files.paths) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            continue;
        std::fseek(f, 0, SEEK_END);
        std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
        benchmark::DoNotOptimize(bytes.data());
    }
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The plain read of the whole set, best of several passes.
double PlainPassSeconds(const strBenchFiles& files)
{
    double best = 1e30;
    for (int pass = 0; pass < 50; ++pass) {
        const auto start = std::chrono::steady_clock::now();
        PlainReadEveryFile(files);
        best = std::min(best, SecondsSince(start));
    }
    return best;
}

void BM_DdsReadSampleTextures(benchmark::State& state)
{
    const strBenchFiles& files = SampleTextures();
    if (files.paths.empty() || !ReadEveryTexture(files)) {
        state.SkipWithError("no readable sample textures: build the game folder first");
        return;
    }
    const double plain = PlainPassSeconds(files);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        ReadEveryTexture(files);
    const double perPass = SecondsSince(start) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.bytes));
    state.counters["files"] = static_cast<double>(files.paths.size());
    state.counters["vs_plain_read"] = perPass / plain;
}

void BM_PlainReadSampleTextures(benchmark::State& state)
{
    const strBenchFiles& files = SampleTextures();
    if (files.paths.empty()) {
        state.SkipWithError("no sample textures: build the game folder first");
        return;
    }
    for (auto _ : state)
        PlainReadEveryFile(files);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.bytes));
}

} // namespace

BENCHMARK(BM_DdsReadSampleTextures)->MinTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainReadSampleTextures)->MinTime(0.2)->Unit(benchmark::kMicrosecond);
