// Loading .x models, each measured side by side with a reference in the same
// run, the two loads interleaved:
// - the game's .x reader (read, parse, weld, tangents, subsets) against the
//   model importer's own .x import with triangulation only;
// - the game's mesh cache file against a plain read of the same bytes (the
//   same game path opened the same way).
// The models: the sample models of the most triangles and of the most bytes,
// and a generated grid of 401,408 triangles. A second thread runs in the
// process throughout, as the game's worker threads do (the C library locks
// its streams then).
// The ratios are printed when the program ends.
#include "core/engine/Settings.h"
#include "platform/os/Os.h"
#include "render/meshes/MeshCache.h"
#include "render/meshes/XFileReader.h"
#include "tools/models/Shapes.h"
#include "tools/models/XWriter.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <time.h>

namespace {

constexpr int GRID_CELLS = 448;   // 2 * 448 * 448 = 401,408 triangles
constexpr double MIN_TIME_SECONDS = 1.0;

struct strBenchModel {
    const char* label;
    const char* name;     // game path in the benchmark's start folder
    const char* sample;   // the file in the assembled game folder, null for the generated grid
};
const strBenchModel MODELS[] = {
    {"sample model of the most triangles", "models\\yard\\ground.x", "models/yard/ground.x"},
    {"largest sample file", "models\\yard\\cart.x", "models/yard/cart.x"},
    {"grid of 401,408 triangles", "models\\bench\\grid.x", nullptr},
};
constexpr int GRID_MODEL = 2;
constexpr int MODEL_COUNT = static_cast<int>(sizeof(MODELS) / sizeof(MODELS[0]));

// Milliseconds per load, measured pairwise: [model][0] ours, [1] the reference.
double g_ReaderMs[MODEL_COUNT][2] = {};
double g_CacheMs[MODEL_COUNT][2] = {};

void PrintRatios()
{
    for (int m = 0; m < MODEL_COUNT; ++m) {
        const double* r = g_ReaderMs[m];
        const double* c = g_CacheMs[m];
        if (r[0] > 0.0)
            std::printf("%s: .x reader %.3f ms, importer (triangulate only) %.3f ms, importer / reader = %.2f\n",
                        MODELS[m].label, r[0], r[1], r[1] / r[0]);
        if (c[1] > 0.0)
            std::printf("%s: mesh cache %.3f ms, plain read of its bytes %.3f ms, cache / read = %.2f\n",
                        MODELS[m].label, c[0], c[1], c[0] / c[1]);
    }
}

// A thread that waits until the program ends.
class CParkedThread {
public:
    CParkedThread()
        : m_Thread([this] {
              std::unique_lock<std::mutex> lock(m_Mutex);
              m_Wake.wait(lock, [this] { return m_bStop; });
          })
    {
    }
    ~CParkedThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_bStop = true;
        }
        m_Wake.notify_all();
        m_Thread.join();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_bStop = false;
    std::thread m_Thread;
};

// Writes the grid and copies the sample model into the start folder, makes
// their cache files, and starts the second thread; once.
bool PrepareModels()
{
    static int s_State = 0;   // 0 not yet, 1 ready, -1 failed
    if (s_State != 0)
        return s_State > 0;
    s_State = -1;
    static CParkedThread s_Second;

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
    std::error_code ec;
    std::filesystem::create_directories(plat::NativePath("models\\bench"), ec);
    if (!xgen::SaveFile(plat::NativePath(MODELS[GRID_MODEL].name), xgen::WriteXText(file)))
        return false;
    std::filesystem::create_directories(plat::NativePath("models\\yard"), ec);
    for (const strBenchModel& model : MODELS)
        if (model.sample)
            std::filesystem::copy_file(std::string(TILLVANE_GAME_DIR "/") + model.sample, plat::NativePath(model.name),
                                       std::filesystem::copy_options::overwrite_existing, ec);

    // The cache folder belongs to the game folder; the benchmark's own start
    // folder needs one.
    std::filesystem::create_directories(plat::NativePath("!ard"), ec);
    auto parsed = std::make_unique<strMeshData>();
    const uint8_t useOpt = g_Settings.UseOPT;
    g_Settings.UseOPT = 1;
    bool built = true;
    for (const strBenchModel& model : MODELS)
        built = built && ReadMeshFromXFile(model.name, true, parsed.get()) && plat::FileExists(GetOptFileName(model.name));
    g_Settings.UseOPT = useOpt;
    if (!built)
        return false;
    std::atexit(PrintRatios);
    s_State = 1;
    return true;
}

// The thread's own processor time: the machine may be busy with other work.
struct ThreadClock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<ThreadClock, duration>;
    static time_point now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(int64_t{t.tv_sec} * 1000000000 + t.tv_nsec));
    }
};
using Clock = ThreadClock;

// Runs the two loads in turn, the order alternating, and keeps each one's
// milliseconds per load (processor time of this thread).
template <typename Ours, typename Reference>
void TimePair(benchmark::State& state, double* msPerLoad, Ours ours, Reference reference)
{
    if (!PrepareModels()) {
        state.SkipWithError("the models could not be prepared");
        return;
    }
    Clock::duration spent[2] = {};
    int64_t loads = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const int which = (loads + k) % 2;
            const Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(which == 0 ? ours() : reference());
            spent[which] += Clock::now() - start;
        }
        ++loads;
    }
    for (int which = 0; which < 2 && loads > 0; ++which)
        msPerLoad[which] = std::chrono::duration<double, std::milli>(spent[which]).count() / static_cast<double>(loads);
    state.counters["ours_ms"] = msPerLoad[0];
    state.counters["reference_ms"] = msPerLoad[1];
}

void BM_XFileReaderAndImporter(benchmark::State& state)
{
    const int m = static_cast<int>(state.range(0));
    auto mesh = std::make_unique<strMeshData>();
    const std::string path = plat::NativePath(MODELS[m].name);
    const uint8_t useOpt = g_Settings.UseOPT;
    g_Settings.UseOPT = 0;   // the parse alone, without writing the cache
    TimePair(
        state, g_ReaderMs[m], [&] { return ReadMeshFromXFile(MODELS[m].name, true, mesh.get()); },
        [&] {
            Assimp::Importer importer;
            const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate);
            return scene != nullptr && scene->mNumMeshes > 0;
        });
    g_Settings.UseOPT = useOpt;
    state.SetLabel(MODELS[m].label);
    state.counters["faces"] = mesh->dwIndices;
}

// The reference: open (the game path resolved as every read of the game
// resolves it), size, one read into a buffer of that size, close.
size_t PlainRead(const char* gamePath)
{
    FILE* file = plat::OpenFile(gamePath, "rb");
    if (!file)
        return 0;
    struct stat info {};
    size_t read = 0;
    if (fstat(fileno(file), &info) == 0) {
        std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
        read = std::fread(bytes.data(), 1, bytes.size(), file);
        benchmark::DoNotOptimize(bytes.data());
    }
    std::fclose(file);
    return read;
}

void BM_MeshCacheAndPlainRead(benchmark::State& state)
{
    const int m = static_cast<int>(state.range(0));
    auto mesh = std::make_unique<strMeshData>();
    char cache[OPT_FILE_NAME];
    std::snprintf(cache, sizeof(cache), "%s", GetOptFileName(MODELS[m].name));
    TimePair(
        state, g_CacheMs[m], [&] { return ReadMeshFromYFile(MODELS[m].name, mesh.get()); },
        [&] { return PlainRead(cache) > 0; });
    state.SetLabel(MODELS[m].label);
    state.counters["faces"] = mesh->dwIndices;
}

BENCHMARK(BM_XFileReaderAndImporter)->DenseRange(0, MODEL_COUNT - 1)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshCacheAndPlainRead)->DenseRange(0, MODEL_COUNT - 1)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMillisecond);

} // namespace
