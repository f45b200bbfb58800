// Loading large block-compressed textures with the software rasteriser's
// decoding on: 2048 x 2048 textures with their full mip chains, BC1 and BC7
// (the sample generator's encoder, as the shipped textures are made, and
// random blocks of every BC7 mode), each loaded through the game's DDS reader
// three ways on the headless device, in turn within each round so that all
// three meet the same load on the machine: decoded at upload, uploaded
// compressed, and the plain uncompressed file of the same texels (what a game
// folder without block compression ships). Beside them, in turn likewise, the
// decode alone and a plain read of the file's bytes. The ratios are printed
// at the end, the median over the repetitions (each repetition's ratio from
// its own rounds), by the clock and in CPU time of all threads:
//   load / plain load     decoding load over the plain file's load (goal: at most 3)
//   load / compressed     decoding load over the compressed upload
//   decode / plain read   decoding every level over reading the file's bytes
// Runs headless (SDL_VIDEODRIVER=offscreen); files go to a private folder.
// On a busy machine: --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
#include "bench/BenchProgram.h"
#include "platform/gpu/BlockDecode.h"
#include "platform/gpu/Device.h"
#include "platform/os/Os.h"
#include "render/textures/DdsReader.h"
#include "tools/textures/BlockEncode.h"
#include "tools/textures/DdsWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
// The timed steps: a load each way, the decode alone, the plain read; each
// run reports its milliseconds per step by the clock and in CPU time of all
// threads as counters of these names.
enum Step { LOAD_DECODED, LOAD_COMPRESSED, LOAD_PLAIN, DECODE, READ, STEP_COUNT };
constexpr const char* STEP_NAMES[STEP_COUNT] = {"decoding_load_ms", "compressed_load_ms", "plain_load_ms",
                                                "decode_ms", "plain_read_ms"};
constexpr const char* STEP_CPU_NAMES[STEP_COUNT] = {"decoding_load_cpu_ms", "compressed_load_cpu_ms",
                                                    "plain_load_cpu_ms", "decode_cpu_ms", "plain_read_cpu_ms"};

plat::gpu::Device* g_Device = nullptr;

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

// CPU seconds of the whole process (every thread: the decoding workers too).
double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs the steps in turn each round, timing each by the clock and by the
// process's CPU time; run(step) returns false on a failure.
template <size_t N, typename Run>
void TimeInTurn(benchmark::State& state, const Step (&steps)[N], Run run)
{
    using Clock = std::chrono::steady_clock;
    double ms[N] = {}, cpuMs[N] = {};
    int64_t rounds = 0;
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    for (auto _ : state) {
        for (size_t i = 0; i < N; ++i) {
            const Clock::time_point start = Clock::now();
            const double cpuStart = ProcessCpuSeconds();
            if (!run(steps[i])) {
                state.SkipWithError("the step failed");
                return;
            }
            cpuMs[i] += (ProcessCpuSeconds() - cpuStart) * 1000.0;
            ms[i] += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        ++rounds;
    }
    if (rounds == 0)
        return;
    const double n = static_cast<double>(rounds);
    for (size_t i = 0; i < N; ++i) {
        state.counters[STEP_NAMES[steps[i]]] = ms[i] / n;
        state.counters[STEP_CPU_NAMES[steps[i]]] = cpuMs[i] / n;
    }
    getrusage(RUSAGE_SELF, &after);
    state.counters["page_faults"] = static_cast<double>(after.ru_minflt - before.ru_minflt) / n;
    state.counters["sys_ms"] = ((after.ru_stime.tv_sec - before.ru_stime.tv_sec) * 1e3 +
                                (after.ru_stime.tv_usec - before.ru_stime.tv_usec) * 1e-3) /
                               n;
}

// The whole load, three ways in turn: read, describe, (decode and) upload,
// then release.
void BM_Load(benchmark::State& state)
{
    const Texture which = static_cast<Texture>(state.range(0));
    const std::string compressedPath = PathOf(which, DECODED), plainPath = PathOf(which, PLAIN);
    TimeInTurn(state, {LOAD_DECODED, LOAD_COMPRESSED, LOAD_PLAIN}, [&](Step step) {
        plat::gpu::SetBlockTextures(step == LOAD_COMPRESSED ? plat::gpu::BlockTextures::Compressed
                                                            : plat::gpu::BlockTextures::Decoded);
        strDdsView view;
        if (!Succeeded(LoadDDSTexture(g_Device, (step == LOAD_PLAIN ? plainPath : compressedPath).c_str(), &view)))
            return false;
        plat::gpu::Release(view.pView);
        return true;
    });
}

// The decode of every level alone, into one buffer kept between rounds, and
// in turn a plain read of the file's bytes into memory.
void BM_DecodeAndRead(benchmark::State& state)
{
    const Texture which = static_cast<Texture>(state.range(0));
    const std::string path = PathOf(which, DECODED);
    strDdsFile file;
    strDdsTexture texture;
    if (!Succeeded(ReadDDSTexture(path.c_str(), &file, &texture))) {
        state.SkipWithError("no file");
        return;
    }
    std::vector<uint8_t> texels(size_t{SIZE} * SIZE * 4);
    TimeInTurn(state, {DECODE, READ}, [&](Step step) {
        if (step == DECODE) {
            for (const strDdsSubresource& s : texture.subresources)
                plat::gpu::DecodeBlockImage(GpuFormat(which), DDSPixels(file, texture) + s.offset, s.rowPitch,
                                            s.width, s.height, texels.data(), s.width * 4);
            benchmark::DoNotOptimize(texels.data());
            return true;
        }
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

BENCHMARK(BM_Load)->ArgName("texture")->DenseRange(0, TEXTURE_COUNT - 1)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndRead)->ArgName("texture")->DenseRange(0, TEXTURE_COUNT - 1)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMillisecond);

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// The median over the repetitions of a / b, each repetition's pair taken
// from the same run.
double MedianRatio(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0.0)
            ratios.push_back(a[i] / b[i]);
    return Median(ratios);
}

// Keeps each finished repetition's milliseconds per step (the runs that only
// find the number of rounds are not reported): [texture][step], one entry a
// repetition, by the clock and in CPU time.
class RatioReporter : public CConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const size_t at = run.run_name.args.find("texture:");
            if (run.run_type != Run::RT_Iteration || run.error_occurred || at == std::string::npos)
                continue;
            const int texture = std::atoi(run.run_name.args.c_str() + at + 8);
            if (texture < 0 || texture >= TEXTURE_COUNT)
                continue;
            for (int step = 0; step < STEP_COUNT; ++step) {
                const auto ms = run.counters.find(STEP_NAMES[step]), cpuMs = run.counters.find(STEP_CPU_NAMES[step]);
                if (ms != run.counters.end() && cpuMs != run.counters.end()) {
                    m_Ms[texture][step].push_back(ms->second.value);
                    m_CpuMs[texture][step].push_back(cpuMs->second.value);
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios(const double loadBefore[3]) const
    {
        double loadAfter[3] = {};
        getloadavg(loadAfter, 3);
        std::printf("\nLoad average (1, 5, 15 min): %.2f %.2f %.2f at the start, %.2f %.2f %.2f at the end\n",
                    loadBefore[0], loadBefore[1], loadBefore[2], loadAfter[0], loadAfter[1], loadAfter[2]);
        for (const auto* table : {&m_Ms, &m_CpuMs}) {
            std::printf("%s, median of the repetitions:\n",
                        table == &m_Ms ? "By the clock" : "In CPU time of all threads");
            for (int t = 0; t < TEXTURE_COUNT; ++t) {
                const std::vector<double>* ms = (*table)[t];
                if (!ms[LOAD_DECODED].empty())
                    std::printf("  %s 2048^2 with mips (%zu repetitions): load %.1f ms decoding, %.1f ms compressed, "
                                "%.1f ms plain file\n    load / plain load = %.2f, load / compressed = %.2f\n",
                                NAMES[t], ms[LOAD_DECODED].size(), Median(ms[LOAD_DECODED]),
                                Median(ms[LOAD_COMPRESSED]), Median(ms[LOAD_PLAIN]),
                                MedianRatio(ms[LOAD_DECODED], ms[LOAD_PLAIN]),
                                MedianRatio(ms[LOAD_DECODED], ms[LOAD_COMPRESSED]));
                if (!ms[DECODE].empty())
                    std::printf("  %s (%zu repetitions): decode %.1f ms, plain read %.2f ms\n"
                                "    decode / plain read = %.1f\n",
                                NAMES[t], ms[DECODE].size(), Median(ms[DECODE]), Median(ms[READ]),
                                MedianRatio(ms[DECODE], ms[READ]));
            }
        }
    }

private:
    std::vector<double> m_Ms[TEXTURE_COUNT][STEP_COUNT], m_CpuMs[TEXTURE_COUNT][STEP_COUNT];
};

} // namespace

int main(int argc, char** argv)
{
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Private, "tillvane_texture_bench");
    if (!program.Started())
        return 1;
    if (!(g_Device = program.CreateSmallDevice()) || !WriteFiles()) {
        std::fprintf(stderr, "no headless device, or the texture files could not be written\n");
        return 1;
    }
    WarmUp();
    double loadBefore[3] = {};
    getloadavg(loadBefore, 3);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(loadBefore);
    return 0;
}
