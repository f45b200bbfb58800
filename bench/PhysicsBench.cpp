// The physics step: EPhysics::Update against the bare Bullet step of the same
// world (500 bodies resting on a terrain of 400 strips over a 201 x 201 grid),
// the difference being the copy of awake bodies into their objects, the
// proxies and the vehicle passes; and the ground probe per call. The world
// holds boxes, which fall asleep once at rest, or balls, which never sleep
// and are all copied every frame. The two run in turn within one benchmark;
// the ratios are printed when the program ends.
#include "bench/BareStepTiming.h"
#include "core/engine/Engine.h"
#include "core/objects/ObjectBlocks.h"
#include "environment/Terrain.h"
#include "physics/Physics.h"
#include "tests/physics/world/BoxMeshes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t GRID_SIDE = 201;   // 1 m cells, x and z from -100 to 100
constexpr int BODIES_PER_SIDE = 25;    // 625 places, 500 used
constexpr int BODIES = 500;
constexpr int32_t KIND_BOX = 1;
constexpr int32_t KIND_SPHERE = 3;
constexpr float STEP = 0.01f;          // one substep a frame
constexpr int SETTLE_FRAMES = 300;
constexpr int PROBES = 256;
constexpr double MIN_TIME_SECONDS = 0.5;

enum { TIME_BOXES_UPDATE, TIME_BOXES_BARE_STEP, TIME_BALLS_UPDATE, TIME_BALLS_BARE_STEP, TIME_PROBE, TIME_COUNT };
double g_UsPerCall[TIME_COUNT] = {};

physicstest::BoxMeshMgr* g_pMeshes = nullptr;
std::vector<vm::Float3> g_Grid;
std::vector<HOBJECT> g_Bodies;
int32_t g_BodyKind = 0;
std::vector<vm::Float3> g_ProbePoints;

void PrintRatio(const char* what, double update, double bare)
{
    std::printf("\nPhysics step of %d %s on 400 terrain strips: EPhysics::Update %.1f us, bare step %.1f us", BODIES,
                what, update, bare);
    if (bare > 0.0)
        std::printf(", Update / bare step = %.2f", update / bare);
}

void PrintRatios()
{
    const double* t = g_UsPerCall;
    PrintRatio("boxes (asleep at rest)", t[TIME_BOXES_UPDATE], t[TIME_BOXES_BARE_STEP]);
    PrintRatio("balls (never asleep)", t[TIME_BALLS_UPDATE], t[TIME_BALLS_BARE_STEP]);
    std::printf("\nProbeGround: %.2f us a call\n", t[TIME_PROBE]);
}

float Height(float x, float z) { return 0.5f * std::sin(0.05f * x) * std::cos(0.07f * z); }

bool WorldIntact(int32_t kind)
{
    if (!Physics.HasWorld() || g_BodyKind != kind || g_Bodies.size() != BODIES)
        return false;
    for (HOBJECT body : g_Bodies)
        if (!body->bActive || !body->pBody)
            return false;
    return true;
}

// The world, built once for each kind of body (again when another benchmark
// cleared the table): the terrain strips and the bodies settled on them.
void PrepareWorld(int32_t kind)
{
    if (WorldIntact(kind))
        return;
    static bool s_Registered = false;
    if (!s_Registered) {
        std::atexit(PrintRatios);
        s_Registered = true;
    }
    Engine.DeleteAllObjects();
    Physics.Delete();
    EMeshMgr& previous = ActiveMeshMgr();
    if (!g_pMeshes)
        g_pMeshes = new physicstest::BoxMeshMgr();
    InstallMeshMgr(g_pMeshes);

    g_Grid.clear();
    for (uint32_t r = 0; r < GRID_SIDE; ++r)
        for (uint32_t c = 0; c < GRID_SIDE; ++c) {
            const float x = static_cast<float>(c) - 100.0f;
            const float z = static_cast<float>(r) - 100.0f;
            g_Grid.push_back({x, Height(x, z), z});
        }
    Terrain.m_pPositions = g_Grid.data();
    Terrain.m_dwWidth = Terrain.m_dwHeight = GRID_SIDE;
    Physics.Create();
    Physics.CreateTerrainPhysics();

    g_Bodies.clear();
    g_BodyKind = kind;
    strObjectPhysics physics;
    physics.iBodyKind = kind;
    physics.fMass = 8.0f;
    for (int i = 0; i < BODIES; ++i) {
        const float x = -72.0f + 6.0f * static_cast<float>(i % BODIES_PER_SIDE);
        const float z = -72.0f + 6.0f * static_cast<float>(i / BODIES_PER_SIDE);
        const vm::Float3 position{x, Height(x, z) + 1.0f, z};
        HOBJECT object = Engine.AddObjectFromFile(OBJECT_MESH, "bench_body.x", 1, 0, &position, nullptr, nullptr);
        if (!object)
            break;
        Physics.AddPhysicsObject(object, &physics);
        g_Bodies.push_back(object);
    }
    Engine.m_FrameTime = STEP;
    for (int i = 0; i < SETTLE_FRAMES; ++i)
        Physics.Update();

    g_ProbePoints.clear();
    uint32_t seed = 2024;
    for (int i = 0; i < PROBES; ++i) {
        seed = seed * 1103515245u + 12345u;
        const float x = static_cast<float>((seed >> 8) % 19000) / 100.0f - 95.0f;
        seed = seed * 1103515245u + 12345u;
        const float z = static_cast<float>((seed >> 8) % 19000) / 100.0f - 95.0f;
        g_ProbePoints.push_back({x, 3.0f, z});
    }
    InstallMeshMgr(&previous);
}

template <typename Call>
void TimeCalls(benchmark::State& state, int32_t kind, int slot, Call call)
{
    PrepareWorld(kind);
    if (!WorldIntact(kind)) {
        state.SkipWithError("the world could not be built");
        return;
    }
    int64_t calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        call(calls);
        ++calls;
    }
    const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    if (calls > 0)
        g_UsPerCall[slot] = elapsed.count() / static_cast<double>(calls);
}

void UpdateAgainstBareStep(benchmark::State& state, int32_t kind, int updateSlot, int bareSlot)
{
    PrepareWorld(kind);
    if (!WorldIntact(kind)) {
        state.SkipWithError("the world could not be built");
        return;
    }
    TimeAgainstBareStep(state, STEP, [] { Physics.Update(); }, &g_UsPerCall[updateSlot], &g_UsPerCall[bareSlot]);
}

void BM_UpdateAgainstBareStepBoxes(benchmark::State& state)
{
    UpdateAgainstBareStep(state, KIND_BOX, TIME_BOXES_UPDATE, TIME_BOXES_BARE_STEP);
}

void BM_UpdateAgainstBareStepBalls(benchmark::State& state)
{
    UpdateAgainstBareStep(state, KIND_SPHERE, TIME_BALLS_UPDATE, TIME_BALLS_BARE_STEP);
}

void BM_ProbeGround(benchmark::State& state)
{
    TimeCalls(state, KIND_BOX, TIME_PROBE, [](int64_t i) {
        vm::Float3 ground{0.0f, 0.0f, 0.0f};
        benchmark::DoNotOptimize(Physics.ProbeGround(&g_ProbePoints[static_cast<size_t>(i) % PROBES], &ground));
    });
}

BENCHMARK(BM_UpdateAgainstBareStepBoxes)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProbeGround)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateAgainstBareStepBalls)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMicrosecond);

} // namespace
