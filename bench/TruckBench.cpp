// The physics step with 30 sample tractors driving in circles on a flat
// ground (each frame their wheel controls from the driver's inputs, then
// EPhysics::Update), against the bare Bullet step of the same world. The
// difference is the driving controls, the truck list, the object and its
// wheels following each chassis, and the per-vehicle passes. The two run in
// turn within one benchmark; the ratio is printed when the program ends.
#include "bench/BareStepTiming.h"
#include "core/engine/Engine.h"
#include "physics/Physics.h"
#include "physics/Truck.h"
#include "platform/os/Os.h"
#include "render/MeshSockets.h"
#include "tests/physics/BoxMeshes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int TRACTORS = 30;
constexpr int TRACTORS_PER_ROW = 6;
constexpr float SPACING = 20.0f;
constexpr float GROUND_HALF = 150.0f;
constexpr float STEP = 0.01f;
constexpr float THROTTLE = 2000.0f;
constexpr float STEERING = 0.4f;
constexpr int SETTLE_FRAMES = 200;
constexpr char TRACTOR[] = "prefabs\\pojazdy\\tractor01\\tractor_nocenter.x";

double g_UpdateUs = 0.0;
double g_BareUs = 0.0;
physicstest::BoxMeshMgr* g_pMeshes = nullptr;
std::vector<HOBJECT> g_Tractors;

void PrintRatio()
{
    std::printf("\nPhysics step with %d driving tractors: controls + EPhysics::Update %.1f us, bare step %.1f us",
                TRACTORS, g_UpdateUs, g_BareUs);
    if (g_BareUs > 0.0)
        std::printf(", ratio %.2f", g_UpdateUs / g_BareUs);
    std::printf("\n");
}

bool WorldIntact()
{
    if (!Physics.HasWorld() || g_Tractors.size() != TRACTORS)
        return false;
    for (HOBJECT tractor : g_Tractors)
        if (!tractor->bActive || !tractor->hTruck || !tractor->hTruck->m_vehicle)
            return false;
    return true;
}

// The sample tractor's description and sockets, copied from the assembled
// game folder into the bench's start folder.
bool CopySampleTractor()
{
    std::error_code ec;
    const char* env = std::getenv("TILLVANE_GAME_DIR");
    const fs::path game =
        env && env[0] ? fs::path(env) : fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "game";
    const fs::path start(plat::StartFolder());
    for (const char* file : {"scripts/vehicles/tractor.txt", "scripts/mesh_sockets/tractor01.txt"}) {
        fs::create_directories((start / file).parent_path(), ec);
        fs::copy_file(game / file, start / file, fs::copy_options::overwrite_existing, ec);
        if (ec)
            return false;
    }
    return true;
}

void Drive()
{
    for (HOBJECT tractor : g_Tractors) {
        tractor->hTruck->fThrottle = THROTTLE;
        tractor->hTruck->fSteering = STEERING;
        Physics.UpdateTruckDriving(tractor);
    }
}

// The world, built once (again when another benchmark cleared the table):
// the ground and the tractors, taken, woken and driving.
void PrepareWorld()
{
    if (WorldIntact())
        return;
    static bool s_Registered = false;
    if (!s_Registered) {
        std::atexit(PrintRatio);
        s_Registered = true;
    }
    Engine.DeleteAllObjects();
    Physics.Delete();
    g_Tractors.clear();
    if (!CopySampleTractor())
        return;
    EMeshMgr& previous = ActiveMeshMgr();
    if (!g_pMeshes) {
        g_pMeshes = new physicstest::BoxMeshMgr();
        g_pMeshes->SetBox("bench_ground.x", {{-GROUND_HALF, -1.0f, -GROUND_HALF}, {GROUND_HALF, 0.0f, GROUND_HALF}});
        g_pMeshes->SetBox(TRACTOR, {{-0.65f, 0.45f, -1.75f}, {0.65f, 2.5f, 1.85f}});
        g_pMeshes->SetBox("prefabs\\pojazdy\\tractor01\\wheel_front.x", {{-0.13f, -0.4f, -0.4f}, {0.13f, 0.4f, 0.4f}});
        g_pMeshes->SetBox("prefabs\\pojazdy\\tractor01\\wheel_rear.x", {{-0.2f, -0.65f, -0.65f}, {0.2f, 0.65f, 0.65f}});
    }
    InstallMeshMgr(g_pMeshes);
    MeshSocketsMgr::LoadAll();
    Physics.Create();   // reads the vehicle scripts

    const vm::Float3 origin{0.0f, 0.0f, 0.0f};
    HOBJECT ground = Engine.AddObjectFromFile(OBJECT_MESH, "bench_ground.x", 5, 0, &origin, nullptr, nullptr);
    if (ground)
        Physics.AddTriMeshBody(ground);
    for (int i = 0; i < TRACTORS; ++i) {
        const vm::Float3 at{-50.0f + SPACING * static_cast<float>(i % TRACTORS_PER_ROW), 0.05f,
                            -40.0f + SPACING * static_cast<float>(i / TRACTORS_PER_ROW)};
        HOBJECT tractor = Engine.AddObjectFromFile(OBJECT_MESH, TRACTOR, 1, 0, &at, nullptr, nullptr);
        if (!tractor)
            break;
        Physics.CreateTruckForObject(tractor);
        if (!tractor->hTruck)
            break;
        Physics.ReleaseTruckControls(tractor);
        Physics.SetTruckActive(tractor, &Physics, false);
        Physics.WakeTruck(tractor);
        g_Tractors.push_back(tractor);
    }
    Engine.m_FrameTime = STEP;
    for (int i = 0; i < SETTLE_FRAMES && WorldIntact(); ++i) {
        Drive();
        Physics.Update();
    }
    InstallMeshMgr(&previous);
}

void BM_DrivingTractorsAgainstBareStep(benchmark::State& state)
{
    PrepareWorld();
    if (!WorldIntact()) {
        state.SkipWithError("the tractors could not be built");
        return;
    }
    TimeAgainstBareStep(
        state, STEP,
        [] {
            Drive();
            Physics.Update();
        },
        &g_UpdateUs, &g_BareUs);
}

} // namespace

BENCHMARK(BM_DrivingTractorsAgainstBareStep)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
