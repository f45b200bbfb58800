// Loading large block-compressed textures with the software rasteriser's
// decoding on: 2048 x 2048 textures with their full mip chains, BC1 and BC7
// (the sample generator's encoder, as the shipped textures are made, and
// random blocks of every BC7 mode), each loaded through the game's DDS reader
// three ways on the headless device: decoded at upload, uploaded compressed,
// and the plain uncompressed file of the same texels (what a game folder
// without block compression ships). Beside them, the decode alone against a
// plain read of the file's bytes. The ratios are printed at the end:
//   load / plain load     decoding load over the plain file's load (goal: at most 3)
//   load / compressed     decoding load over the compressed upload
//   decode / plain read   decoding every level over reading the file's bytes
// Runs headless (SDL_VIDEODRIVER=offscreen); files go to a private folder.
#include "core/Globals.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/gpu/BlockDecode.h"
#include "platform/gpu/Device.h"
#include "platform/os/Os.h"
#include "platform/window/Window.h"
#include "render/DdsReader.h"
#include "tools/textures/BlockEncode.h"
#include "tools/textures/DdsWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sys/resource.h>
#include <unistd.h>
#include <time.h>
#include <string>
#include <vector>

namespace {

constexpr uint32_t SIZE = 2048;
constexpr double MIN_TIME_SECONDS = 0.5;

enum Texture { BC1, BC7, BC7_ALL_MODES, TEXTURE_COUNT };
constexpr const char* NAMES[TEXTURE_COUNT] = {"bc1", "bc7", "bc7_all_modes"};
enum Way { DECODED, COMPRESSED, PLAIN, WAY_COUNT };

plat::gpu::Device* g_Device = nullptr;
// Milliseconds per step, by the clock and in CPU time of all threads:
// "load/<texture>/<way>", "decode/<texture>", "read/<texture>".
std::map<std::string, double> g_Ms, g_CpuMs;

// A picture with smooth areas, edges and noise, as textures have.
ddsw::Rgba8 PictureTexel(uint32_t x, uint32_t y, uint32_t size, std::mt19937& random)
{
    const uint32_t scale = SIZE / size;
    x *= scale;
    y *= scale;
    const uint32_t stripe = ((x / 96) + (y / 64)) % 3;
    const uint8_t noise = static_cast<uint8_t>(random() % 24);
    return {static_cast<uint8_t>(60 + x / 16 + noise), static_cast<uint8_t>(stripe * 60 + y / 20),
            static_cast<uint8_t>(200 - x / 12 + noise), static_cast<uint8_t>(255 - (stripe == 2 ? 80 : 0))};
}

// The blocks of every level, largest first.
std::vector<uint8_t> EncodeChain(Texture which)
{
    std::mt19937 random(7);
    std::vector<uint8_t> out;
    for (uint32_t size = SIZE; size >= 1; size /= 2) {
        const uint32_t blocks = (size + 3) / 4;
        for (uint32_t by = 0; by < blocks; ++by)
            for (uint32_t bx = 0; bx < blocks; ++bx) {
                uint8_t block[16];
                if (which == BC7_ALL_MODES) {
                    for (uint8_t& b : block)
                        b = static_cast<uint8_t>(random());
                    const uint32_t mode = (bx + by) % 8;
                    block[0] = static_cast<uint8_t>((block[0] & ~((2u << mode) - 1)) | (1u << mode));
                    out.insert(out.end(), block, block + 16);
                    continue;
                }
                ddsw::Rgba8 texels[16];
                for (uint32_t t = 0; t < 16; ++t)
                    texels[t] = PictureTexel(std::min(size - 1, bx * 4 + t % 4), std::min(size - 1, by * 4 + t / 4),
                                             size, random);
                if (which == BC1) {
                    ddsw::EncodeBC1Block(texels, block);
                    out.insert(out.end(), block, block + 8);
                } else {
                    ddsw::EncodeBC7Block(texels, block);
                    out.insert(out.end(), block, block + 16);
                }
            }
        if (size == 1)
            break;
    }
    return out;
}

uint32_t MipCount()
{
    uint32_t mips = 0;
    for (uint32_t size = SIZE; size >= 1; size /= 2) {
        ++mips;
        if (size == 1)
            break;
    }
    return mips;
}

// Every level decoded, largest first, in RGBA8.
std::vector<uint8_t> DecodeChain(plat::gpu::Format format, const uint8_t* blocks)
{
    std::vector<uint8_t> out;
    for (uint32_t size = SIZE; size >= 1; size /= 2) {
        const size_t at = out.size();
        out.resize(at + size_t{size} * size * 4);
        plat::gpu::DecodeBlockImage(format, blocks, plat::gpu::RowBytes(format, size), size, size, out.data() + at,
                                    size * 4);
        blocks += plat::gpu::ImageBytes(format, size, size);
        if (size == 1)
            break;
    }
    return out;
}

std::string PathOf(Texture which, Way way)
{
    return std::string(plat::StartFolder()) + "/" + NAMES[which] + (way == PLAIN ? "_plain" : "") + ".dds";
}

plat::gpu::Format GpuFormat(Texture which)
{
    return which == BC1 ? plat::gpu::Format::Bc1 : plat::gpu::Format::Bc7;
}

bool WriteFiles()
{
    for (int t = 0; t < TEXTURE_COUNT; ++t) {
        const Texture which = static_cast<Texture>(t);
        const std::vector<uint8_t> blocks = EncodeChain(which);
        ddsw::Desc desc = ddsw::MakeDesc(which == BC1 ? ddsw::FMT_BC1_UNORM : ddsw::FMT_BC7_UNORM, SIZE, SIZE,
                                         MipCount());
        ddsw::Desc plain = ddsw::MakeDesc(ddsw::FMT_R8G8B8A8_UNORM, SIZE, SIZE, MipCount());
        plain.dx10 = true;
        if (!ddsw::WriteFile(PathOf(which, DECODED), ddsw::BuildFile(desc, blocks)) ||
            !ddsw::WriteFile(PathOf(which, PLAIN), ddsw::BuildFile(plain, DecodeChain(GpuFormat(which), blocks.data()))))
            return false;
    }
    return true;
}

// The files written out to disk and each load done once, untimed: the first
// benchmark then meets the machine as the others do (the writes' flushing
// and first allocations otherwise land on it).
void WarmUp()
{
    ::sync();
    for (int t = 0; t < TEXTURE_COUNT; ++t)
        for (int w = 0; w < WAY_COUNT; ++w) {
            plat::gpu::SetBlockTextures(w == COMPRESSED ? plat::gpu::BlockTextures::Compressed
                                                        : plat::gpu::BlockTextures::Decoded);
            strDdsView view;
            if (Succeeded(LoadDDSTexture(g_Device, PathOf(static_cast<Texture>(t), static_cast<Way>(w)).c_str(),
                                         &view)))
                plat::gpu::Release(view.pView);
        }
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// CPU seconds of the whole process (every thread: the decoding workers too).
double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times the steps by the clock and by the process's CPU time.
template <typename Step>
void TimeSteps(benchmark::State& state, const std::string& key, Step step)
{
    int64_t steps = 0;
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        if (!step()) {
            state.SkipWithError("the step failed");
            return;
        }
        ++steps;
    }
    if (steps > 0) {
        g_Ms[key] = SecondsSince(start) * 1000.0 / static_cast<double>(steps);
        g_CpuMs[key] = (ProcessCpuSeconds() - cpuStart) * 1000.0 / static_cast<double>(steps);
        state.counters["process_cpu_ms"] = g_CpuMs[key];
        getrusage(RUSAGE_SELF, &after);
        state.counters["page_faults"] = static_cast<double>(after.ru_minflt - before.ru_minflt) / steps;
        state.counters["sys_ms"] =
            ((after.ru_stime.tv_sec - before.ru_stime.tv_sec) * 1e3 + (after.ru_stime.tv_usec - before.ru_stime.tv_usec) * 1e-3) /
            steps;
    }
}

// The whole load: read, describe, (decode and) upload, then release.
void BM_Load(benchmark::State& state)
{
    const Texture which = static_cast<Texture>(state.range(0));
    const Way way = static_cast<Way>(state.range(1));
    plat::gpu::SetBlockTextures(way == COMPRESSED ? plat::gpu::BlockTextures::Compressed
                                                  : plat::gpu::BlockTextures::Decoded);
    const std::string path = PathOf(which, way);
    TimeSteps(state, "load/" + std::to_string(which) + "/" + std::to_string(way), [&] {
        strDdsView view;
        if (!Succeeded(LoadDDSTexture(g_Device, path.c_str(), &view)))
            return false;
        plat::gpu::Release(view.pView);
        return true;
    });
}

// The decode of every level alone, into one buffer kept between passes.
void BM_Decode(benchmark::State& state)
{
    const Texture which = static_cast<Texture>(state.range(0));
    strDdsFile file;
    strDdsTexture texture;
    if (!Succeeded(ReadDDSTexture(PathOf(which, DECODED).c_str(), &file, &texture))) {
        state.SkipWithError("no file");
        return;
    }
    std::vector<uint8_t> texels(size_t{SIZE} * SIZE * 4);
    TimeSteps(state, "decode/" + std::to_string(which), [&] {
        for (const strDdsSubresource& s : texture.subresources)
            plat::gpu::DecodeBlockImage(GpuFormat(which), DDSPixels(file, texture) + s.offset, s.rowPitch, s.width,
                                        s.height, texels.data(), s.width * 4);
        benchmark::DoNotOptimize(texels.data());
        return true;
    });
}

// A plain read of the file's bytes into memory.
void BM_PlainRead(benchmark::State& state)
{
    const std::string path = PathOf(static_cast<Texture>(state.range(0)), DECODED);
    TimeSteps(state, "read/" + std::to_string(state.range(0)), [&] {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return false;
        std::fseek(f, 0, SEEK_END);
        std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        const size_t read = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(bytes.data());
        return read == bytes.size();
    });
}

void LoadArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"texture", "way"});
    for (int t = 0; t < TEXTURE_COUNT; ++t)
        for (int w = 0; w < WAY_COUNT; ++w)
            b->Args({t, w});
}

BENCHMARK(BM_Load)->Apply(LoadArgs)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->ArgName("texture")->DenseRange(0, TEXTURE_COUNT - 1)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->ArgName("texture")->DenseRange(0, TEXTURE_COUNT - 1)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMillisecond);

void PrintRatios()
{
    std::printf("\n");
    for (const auto* table : {&g_Ms, &g_CpuMs}) {
        auto ms = [table](const std::string& name) {
            const auto it = table->find(name);
            return it == table->end() ? 0.0 : it->second;
        };
        std::printf("%s:\n", table == &g_Ms ? "By the clock" : "In CPU time of all threads");
        for (int t = 0; t < TEXTURE_COUNT; ++t) {
            const std::string id = std::to_string(t);
            const double decoded = ms("load/" + id + "/0"), compressed = ms("load/" + id + "/1"),
                         plain = ms("load/" + id + "/2"), decode = ms("decode/" + id), read = ms("read/" + id);
            if (decoded <= 0 || compressed <= 0 || plain <= 0 || decode <= 0 || read <= 0)
                continue;
            std::printf("  %s 2048^2 with mips: load %.1f ms decoding, %.1f ms compressed, %.1f ms plain file; "
                        "decode %.1f ms, plain read %.2f ms\n",
                        NAMES[t], decoded, compressed, plain, decode, read);
            std::printf("    load / plain load = %.2f, load / compressed = %.2f, decode / plain read = %.1f\n",
                        decoded / plain, decoded / compressed, decode / read);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    char folder[] = "/tmp/tillvane_texture_bench_XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    plat::SetStartFolder(folder);
    ConstructGlobals();
    int result = 1;
    if (plat::CreateMainWindow({"Tillvane bench", 64, 64, false}) && plat::gpu::CreateBackBuffer(64, 64) &&
        (g_Device = plat::gpu::CreateDevice()) != nullptr && WriteFiles()) {
        WarmUp();
        benchmark::RunSpecifiedBenchmarks();
        PrintRatios();
        result = 0;
    } else {
        std::fprintf(stderr, "no headless device, or the texture files could not be written\n");
    }
    plat::gpu::ReleaseDevice(g_Device);
    plat::DestroyMainWindow();
    DestroyGlobals();
    std::filesystem::remove_all(folder);
    benchmark::Shutdown();
    return result;
}
