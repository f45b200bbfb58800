// Bales on trailers and the trailers' unload state, each measured against a
// reference in the same run; the figures and the ratios are printed when the
// program ends.
// - The physics frame (EPhysics::Update) with 10 bale trailers of 8 socket
//   bales each (fixed through EPhysics::AttachBaleSockets, carried every
//   frame) and 10 trailers with full grids (EPhysics::LoadBaleOntoTrailer
//   until it refuses), against the frame of the same 20 trailers standing
//   empty with the same number of bales lying loose on the ground, asleep.
//   The difference is carrying the bales along their sockets and slots.
// - The unload-state tick (EPhysics::UpdateTrailerUnloadState, its timer run
//   out before each call) over a full mesh range (the 20 trailers, 4 unload
//   points, the rest plain meshes) against one plain loop visiting every
//   object of the range once.
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "physics/Physics.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "render/meshes/MeshSockets.h"
#include "tests/core/objects/StandInMeshes.h"
#include "tests/physics/world/BoxMeshes.h"
#include "world/MainGame.h"

#include "bench/BareStepTiming.h"
#include "bench/BenchBoxMeshes.h"
#include "bench/BenchProgram.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr float STEP = 0.01f;
constexpr uint32_t RUNNING_WORLD_FRAMES = 1000;
constexpr int SOCKET_TRAILERS = 10;
constexpr int GRID_TRAILERS = 10;
constexpr int SOCKET_BALES = 8;          // per socket trailer: "b01"-"b08"
constexpr int MAX_GRID_BALES = 128;      // the most a grid holds
constexpr int SETTLE_FRAMES = 600;       // frames for the world to come to rest and fall asleep
constexpr int32_t SLEEPING = 2;          // Bullet's activation state of a body asleep
constexpr int UNLOAD_POINTS = 4;
constexpr float TRAILER_SPACING = 6.0f;
constexpr float BALE_SPACING = 1.5f;
constexpr float GROUND_HALF = 120.0f;

constexpr char TRAILER[] = "models\\bench_bale_trailer.x";
constexpr char WHEEL[] = "models\\bench_bale_wheel.x";
constexpr char BALE[] = "prefabs\\pojazdy\\baller01_A\\hay.X";
constexpr char GROUND[] = "models\\bench_bale_ground.x";
constexpr char CRATE[] = "models\\bench_bale_crate.x";
constexpr char VEHICLES[] = "scripts\\vehicles\\fixtures\\bench_bales.txt";

// Socket lines give x, then along, then up: two columns of four, a bale's
// centre 0.6 above the 1.0 high deck.
constexpr char TRAILER_SOCKETS[] = "mesh_filename models\\bench_bale_trailer.x\r\n"
                                   "socket hak 0 3 0.7\r\n"
                                   "socket b01 -0.65 -2.25 1.6\r\nsocket b02 0.65 -2.25 1.6\r\n"
                                   "socket b03 -0.65 -0.75 1.6\r\nsocket b04 0.65 -0.75 1.6\r\n"
                                   "socket b05 -0.65 0.75 1.6\r\nsocket b06 0.65 0.75 1.6\r\n"
                                   "socket b07 -0.65 2.25 1.6\r\nsocket b08 0.65 2.25 1.6\r\n";
constexpr char TRAILER_DESCRIPTION[] = "Vehicle BenchBaleTrailer\nprefab models\\bench_bale_trailer.x\nprzyczepa\n"
                                       "bale\nMass 1000\nhak hak\n"
                                       "front_wheel models\\bench_bale_wheel.x hak 1\n"
                                       "rear_wheel models\\bench_bale_wheel.x hak 1\n";

// The box meshes of the benchmark's world.
struct CBenchMeshes : CBenchBoxMeshes {
    CBenchMeshes()
        : CBenchBoxMeshes([](CBenchBoxMeshMgr& m) {
              m.SetBox(TRAILER, {{-1.25f, 0.0f, -3.0f}, {1.25f, 1.0f, 3.0f}});
              m.SetBox(WHEEL, {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
              m.SetBox(BALE, {{-0.6f, -0.6f, -0.6f}, {0.6f, 0.6f, 0.6f}});
              m.SetBox(GROUND, {{-GROUND_HALF, -1.0f, -GROUND_HALF}, {GROUND_HALF, 0.0f, GROUND_HALF}});
              m.SetBox(CRATE, {{-0.5f, 0.0f, -0.5f}, {0.5f, 1.0f, 0.5f}});
          })
    {
    }
};

enum World { NO_WORLD = -1, LADEN = 0, LOOSE = 1, FULL_RANGE = 2 };

struct strFigures {
    double ladenFrame = 0.0, looseFrame = 0.0;
    int gridBales = 0, looseAwake = 0;
    double tick = 0.0, scan = 0.0;
    int rangeObjects = 0;
};
strFigures g_Figures;

World g_World = NO_WORLD;
uint32_t g_WorldObjects = 0;   // the object count the world was left with
int g_GridBales = -1;          // the bales the grids took, found on the first laden world
std::vector<HOBJECT> g_Trailers;
std::vector<HOBJECT> g_LooseBales;

void PrintRatios()
{
    const strFigures& f = g_Figures;
    if (f.ladenFrame > 0.0 && f.looseFrame > 0.0)
        std::printf("\nPhysics frame, %d trailers of %d socket bales and %d with full grids (%d bales): %.1f us; "
                    "the same trailers empty and the bales loose and asleep (%d awake): %.1f us; ratio %.2f",
                    SOCKET_TRAILERS, SOCKET_BALES, GRID_TRAILERS, f.gridBales, f.ladenFrame, f.looseAwake,
                    f.looseFrame, f.ladenFrame / f.looseFrame);
    if (f.scan > 0.0)
        std::printf("\nUnload-state tick over a full mesh range (%d objects): %.2f us, one plain scan %.2f us, "
                    "ratio %.2f",
                    f.rangeObjects, f.tick, f.scan, f.tick / f.scan);
    std::printf("\n");
}

HOBJECT Add(const char* file, vm::Float3 position, uint32_t flags)
{
    strObjectParams params;
    params.iFlags = static_cast<int32_t>(flags);
    params.vPosition = position;
    std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", file);
    return Engine.AddObject(&params);
}

HOBJECT Trailer(vm::Float3 at)
{
    for (uint32_t i = 0; i < Physics.m_dwVehicleDsc; ++i) {
        if (std::strcmp(Physics.m_VehicleDsc[i].name, "BenchBaleTrailer") != 0)
            continue;
        HOBJECT object = Add(Physics.m_VehicleDsc[i].prefab, at, OBJECT_DEFAULT_FLAGS);
        if (object)
            Physics.CreateTruckForObject(object);
        return object && object->hTruck ? object : nullptr;
    }
    return nullptr;
}

// A round bale with its body.
HOBJECT Bale(vm::Float3 at)
{
    HOBJECT bale = Add(BALE, at, OBJFLAG_SKY_DYNAMIC | 1);
    if (bale && !bale->pBody)
        Physics.AddPhysicsObject(bale, nullptr);
    return bale && bale->pBody ? bale : nullptr;
}

vm::Float3 TrailerPlace(int i)
{
    return {-60.0f + TRAILER_SPACING * static_cast<float>(i), 0.5f, -80.0f};
}

vm::Float3 LoosePlace(int n)
{
    constexpr int PER_ROW = 40;
    return {-60.0f + BALE_SPACING * static_cast<float>(n % PER_ROW), 0.6f,
            -40.0f + BALE_SPACING * static_cast<float>(n / PER_ROW)};
}

bool SocketBalesHeld(const strTruck& t)
{
    int held = 0;
    for (uint32_t s = 0; s < t.BaleSocketCount; ++s)
        held += t.BaleSocketUsed[s] && t.BaleSocketObjects[s] ? 1 : 0;
    return held == SOCKET_BALES;
}

void Settle()
{
    Engine.m_FrameTime = STEP;
    for (int i = 0; i < SETTLE_FRAMES; ++i)
        Physics.Update();
}

int AwakeLooseBales()
{
    int awake = 0;
    for (HOBJECT bale : g_LooseBales)
        {
            strBodyInfo info;
            if (bale->pBody && GetBodyInfo(bale->pBody, &info) && info.iActivationState != SLEEPING)
                ++awake;
        }
    return awake;
}

// A fresh physics world over an empty object table, the fixtures read and
// the ground laid.
bool FreshWorld()
{
    g_World = NO_WORLD;
    g_Trailers.clear();
    g_LooseBales.clear();
    Engine.DeleteAllObjects();
    Physics.Delete();
    if (!WriteStartFile("scripts/mesh_sockets/bench_bales_0.txt", TRAILER_SOCKETS) ||
        !WriteStartFile("scripts/vehicles/fixtures/bench_bales.txt", TRAILER_DESCRIPTION))
        return false;
    MeshSocketsMgr::LoadAll();
    g_Settings.UpdatePhysics = 1;
    Engine.m_FrameTime = STEP;
    MainGame.m_StartupFrames = RUNNING_WORLD_FRAMES;
    Physics.Create();
    Physics.m_dwVehicleDsc = 0;
    Physics.ReadVehicleScript(VEHICLES, "bench_bales.txt");
    Physics.m_fDt = STEP;
    HOBJECT ground = Add(GROUND, {0.0f, 0.0f, 0.0f}, 5);
    if (!ground)
        return false;
    Physics.AddTriMeshBody(ground);
    for (int i = 0; i < SOCKET_TRAILERS + GRID_TRAILERS; ++i) {
        HOBJECT trailer = Trailer(TrailerPlace(i));
        if (!trailer || trailer->hTruck->BaleSocketCount != SOCKET_BALES)
            return false;
        g_Trailers.push_back(trailer);
    }
    return true;
}

// The trailers laden: 8 bales set on the sockets of the first ten and fixed,
// the grids of the other ten filled.
bool BuildLaden()
{
    if (!FreshWorld())
        return false;
    for (int i = 0; i < SOCKET_TRAILERS; ++i) {
        HOBJECT trailer = g_Trailers[static_cast<size_t>(i)];
        for (int s = 0; s < SOCKET_BALES; ++s) {
            char name[8];
            std::snprintf(name, sizeof(name), "b%02d", s + 1);
            vm::Float3 at{0.0f, 0.0f, 0.0f};
            if (!ReadSocketOrOrigin(trailer, name, &at, nullptr) || !Bale(at))
                return false;
        }
        Physics.AttachBaleSockets(trailer);
        if (!SocketBalesHeld(*trailer->hTruck))
            return false;
    }
    int gridBales = 0;
    for (int i = SOCKET_TRAILERS; i < SOCKET_TRAILERS + GRID_TRAILERS; ++i) {
        HOBJECT trailer = g_Trailers[static_cast<size_t>(i)];
        for (int n = 0; n < MAX_GRID_BALES; ++n) {
            HOBJECT bale = Bale({TrailerPlace(i).x, 0.6f, -95.0f});
            if (!bale)
                return false;
            if (!Physics.LoadBaleOntoTrailer(bale, trailer)) {
                Engine.DeleteObject(bale);
                break;
            }
            ++gridBales;
        }
    }
    if (gridBales == 0)
        return false;
    g_GridBales = gridBales;
    Settle();
    for (int i = 0; i < SOCKET_TRAILERS; ++i)
        if (!SocketBalesHeld(*g_Trailers[static_cast<size_t>(i)]->hTruck))
            return false;
    g_World = LADEN;
    return true;
}

// The same trailers empty, the same number of bales lying loose, asleep.
bool BuildLoose()
{
    if (g_GridBales < 0 && !BuildLaden())
        return false;
    if (!FreshWorld())
        return false;
    const int bales = SOCKET_TRAILERS * SOCKET_BALES + g_GridBales;
    for (int n = 0; n < bales; ++n) {
        HOBJECT bale = Bale(LoosePlace(n));
        if (!bale)
            return false;
        g_LooseBales.push_back(bale);
    }
    Settle();
    g_World = LOOSE;
    return AwakeLooseBales() == 0;
}

// The laden world with unload points and plain meshes filling the rest of
// the mesh range.
bool BuildFullRange()
{
    if (!BuildLaden())
        return false;
    for (int i = 0; i < UNLOAD_POINTS; ++i) {
        HOBJECT point = Add(CRATE, {-40.0f + 20.0f * static_cast<float>(i), 0.0f, -70.0f}, 1);
        if (!point)
            return false;
        std::snprintf(point->szName, sizeof(point->szName), "wysyp_bench%02d", i);
    }
    for (;;) {
        HOBJECT crate = Engine.AddObjectFromFile(OBJECT_MESH, CRATE, 1, 0, nullptr, nullptr, nullptr);
        if (!crate)
            break;
        std::snprintf(crate->szName, sizeof(crate->szName), "Crate%05d", crate->iSlot);
    }
    g_Figures.rangeObjects = Engine.m_MeshMark - FIRST_MESH;
    g_World = FULL_RANGE;
    return true;
}

bool Prepare(World world)
{
    static bool s_Registered = false;
    if (!s_Registered) {
        std::atexit(PrintRatios);
        s_Registered = true;
    }
    if (g_World == world && Physics.HasWorld() && Engine.m_TotalObjects == g_WorldObjects)
        return true;
    const bool built = world == LADEN ? BuildLaden() : world == LOOSE ? BuildLoose() : BuildFullRange();
    g_WorldObjects = Engine.m_TotalObjects;
    return built;
}

void Frame()
{
    Engine.m_FrameTime = STEP;
    Physics.Update();
}

// The benchmark's frames, each timed: the mean frame in microseconds (0
// when none ran).
double TimedFrames(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration spent{};
    int64_t rounds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        Frame();
        spent += Clock::now() - start;
        ++rounds;
    }
    return rounds > 0 ? std::chrono::duration<double, std::micro>(spent).count() / static_cast<double>(rounds) : 0.0;
}

void BM_BaleTrailersFrame(benchmark::State& state)
{
    CBenchMeshes meshes;
    if (!Prepare(LADEN)) {
        state.SkipWithError("the bale trailers could not be built and laden");
        return;
    }
    g_Figures.ladenFrame = TimedFrames(state);
    g_Figures.gridBales = g_GridBales;
    state.counters["grid_bales"] = g_GridBales;
    for (int i = 0; i < SOCKET_TRAILERS; ++i)
        if (!SocketBalesHeld(*g_Trailers[static_cast<size_t>(i)]->hTruck))
            state.SkipWithError("a socket bale came off during the run");
}

void BM_LooseBalesFrame(benchmark::State& state)
{
    CBenchMeshes meshes;
    if (!Prepare(LOOSE)) {
        state.SkipWithError("the loose bales could not be laid");
        return;
    }
    g_Figures.looseFrame = TimedFrames(state);
    g_Figures.looseAwake = AwakeLooseBales();
    state.counters["awake"] = g_Figures.looseAwake;
}

// The plain loop: every object of the mesh range visited once.
int PlainScan()
{
    int trailers = 0;
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        const strObject& object = Engine.m_hObjects[i];
        if (object.bActive && object.hTruck)
            ++trailers;
    }
    return trailers;
}

void BM_UnloadStateTick(benchmark::State& state)
{
    CBenchMeshes meshes;
    if (!Prepare(FULL_RANGE)) {
        state.SkipWithError("the full mesh range could not be built");
        return;
    }
    Physics.m_fDt = STEP;
    const auto tick = [] {
        Physics.m_fTrailerUnloadStateTimer = 0.0f;
        Physics.UpdateTrailerUnloadState();
    };
    const auto scan = [] { benchmark::DoNotOptimize(PlainScan()); };
    if (TimeInTurn(state, tick, scan, &g_Figures.tick, &g_Figures.scan)) {
        state.counters["tick_us"] = g_Figures.tick;
        state.counters["scan_us"] = g_Figures.scan;
        if (g_Figures.scan > 0.0)
            state.counters["ratio"] = g_Figures.tick / g_Figures.scan;
        state.counters["unload_points"] = Physics.m_dwUnloadPoints;
    }
}

} // namespace

BENCHMARK(BM_BaleTrailersFrame)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_LooseBalesFrame)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_UnloadStateTick)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
