// Vehicle benchmarks, each measured against a reference in turn within one
// benchmark; the figures and ratios are printed when the program ends.
// - Driving: 30 sample tractors driving in circles on a flat ground (each
//   frame their wheel controls from the driver's inputs, then
//   EPhysics::Update) against the bare Bullet step of the same world. The
//   difference is the driving controls, the truck list, the object and its
//   wheels following each chassis, and the per-vehicle passes.
// - Hitched: the same with 20 tractors pulling drawbar trailers and 20
//   carrying ploughs raised on their three-point linkage (fixture vehicles on
//   box meshes, hitched with Physics.Zaczep and EPhysics::Zaczep3P, the
//   ploughs raised by the lift state machine), against the bare step of the
//   same bodies and joints. The difference adds the drawbar bodies' objects,
//   the linkage update and its nine parts per tractor.
// - Attach checks: the trailer, three-point and front hitching checks of one
//   driving frame among 17,500 engine objects (36 vehicles among plain
//   meshes), which walk the vehicle list, against a walk over every mesh slot
//   before each check, the walk the checks would make without the list.
#include "bench/BareStepTiming.h"
#include "bench/BenchProgram.h"
#include "core/engine/Engine.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "render/meshes/MeshSockets.h"
#include "tests/core/objects/StandInMeshes.h"
#include "tests/physics/world/BoxMeshes.h"
#include "world/MainGame.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr float STEP = 0.01f;
constexpr float THROTTLE = 2000.0f;
constexpr float STEERING = 0.4f;
constexpr int SETTLE_FRAMES = 200;
constexpr float GROUND_HALF = 150.0f;
constexpr float SPAWN_HEIGHT = 0.05f;
// Frames since the world was entered: past the first frames, whose vehicle
// list is rebuilt every frame, as in play.
constexpr uint32_t RUNNING_WORLD_FRAMES = 1000;
constexpr char GROUND[] = "bench_ground.x";

// Driving: sample tractors.
constexpr int TRACTORS = 30;
constexpr int TRACTORS_PER_ROW = 6;
constexpr float SPACING = 20.0f;
constexpr char TRACTOR[] = "prefabs\\pojazdy\\tractor01\\tractor_nocenter.x";

// Hitched: fixture rigs, a tractor and what it carries or pulls.
constexpr int TRAILER_RIGS = 20;
constexpr int PLOUGH_RIGS = 20;
constexpr int RIGS = TRAILER_RIGS + PLOUGH_RIGS;
constexpr int RIGS_PER_ROW = 8;
constexpr float RIG_SPACING = 30.0f;
constexpr int RAISE_FRAMES = 1500;   // at most; a plough rises at 0.0625 a second to 0.34

// Attach checks.
constexpr int OTHER_VEHICLES_OF_A_KIND = 8;   // tractors, trailers, ploughs, front implements
constexpr float CHECK_FRAME = 0.02f;
constexpr float CHECK_TIMERS = 5.0f;          // every check's pause long over
constexpr float CANDIDATE_GAP = 0.5f;         // between each candidate's hitch point and the tractor's

// The fixture vehicles: their box meshes, sockets ("x along up") and
// description. The tractor is built like the sample tractor; the trailer
// has a drawbar.
constexpr char FIX_TRACTOR[] = "models\\bench_tractor.x";
constexpr char FIX_TRAILER[] = "models\\bench_trailer.x";
constexpr char FIX_PLOUGH[] = "models\\bench_plough.x";
constexpr char FIX_FRONT[] = "models\\bench_front.x";
constexpr char FIX_CRATE[] = "models\\bench_crate.x";
// Where the towed vehicle's origin stands behind (or ahead of) the tractor's
// when their hitch points meet: the tractor's hook at z -1.7 and the
// drawbar's tractor end 4.4 ahead of the trailer's origin (socket "zs" at
// 2.2, the drawbar 2.2 long); the three-point sockets at -1.75 and 0.1; the
// front sockets at 1.9 and -0.6, 0.1 apart in height.
constexpr float TRAILER_BEHIND = -6.1f;
constexpr float PLOUGH_BEHIND = -1.85f;
constexpr float FRONT_AHEAD = 2.5f;
constexpr float FRONT_RAISED = 0.1f;

struct strFixtureMesh {
    const char* file;
    physicstest::strBox box;
    const char* sockets;   // null: none
};

const strFixtureMesh kFixtureMeshes[] = {
    {FIX_TRACTOR, {{-0.65f, 0.45f, -1.75f}, {0.65f, 2.5f, 1.85f}},
     "socket wheel_fl -0.72 1.35 0.4\r\nsocket wheel_fr 0.72 1.35 0.4\r\n"
     "socket wheel_rl -0.85 -0.75 0.65\r\nsocket wheel_rr 0.85 -0.75 0.65\r\n"
     "socket hak 0 -1.7 0.55\r\nsocket zaczep3p 0 -1.75 0.45\r\nsocket zaczep3p_gora 0 -1.5 1\r\n"
     "socket f3p 0 1.9 0.6\r\nsocket z3p1 0 -1.3 0.5\r\nsocket z3p2 0 -1.4 1.15\r\n"
     "socket piston 0 -1.5 1\r\nsocket shaft 0 -1.72 0.6\r\n"},
    {"models\\bench_wheel_front.x", {{-0.13f, -0.4f, -0.4f}, {0.13f, 0.4f, 0.4f}}, nullptr},
    {"models\\bench_wheel_rear.x", {{-0.2f, -0.65f, -0.65f}, {0.2f, 0.65f, 0.65f}}, nullptr},
    {"models\\bench_z3p1.x", {{-0.4f, -0.05f, -0.55f}, {0.4f, 0.05f, 0.0f}}, "socket z3p3 0 -0.3 0\r\n"},
    {FIX_TRAILER, {{-1.1f, 0.6f, -2.2f}, {1.1f, 1.6f, 2.2f}},
     "socket wheel_fl -0.8 1.3 0.4\r\nsocket wheel_fr 0.8 1.3 0.4\r\n"
     "socket wheel_rl -0.8 -1.3 0.4\r\nsocket wheel_rr 0.8 -1.3 0.4\r\nsocket zs 0 2.2 0.55\r\n"},
    {"models\\bench_wheel_trailer.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}}, nullptr},
    {"models\\bench_drawbar.x", {{-0.1f, -0.1f, -1.0f}, {0.1f, 0.1f, 1.2f}}, "socket tp 0 -1 0\r\nsocket tt 0 1.2 0\r\n"},
    {FIX_PLOUGH, {{-0.6f, 0.0f, -1.8f}, {1.2f, 1.25f, 0.15f}},
     "socket zaczep3p 0 0.1 0.45\r\nsocket zaczep3p_gora 0 0.05 1.2\r\n"},
    {FIX_FRONT, {{-1.0f, 0.0f, -0.6f}, {1.0f, 0.8f, 0.6f}}, "socket f3p 0 -0.6 0.5\r\n"},
};

constexpr char kFixtureVehicles[] =
    "Vehicle Ciagnik\nprefab models\\bench_tractor.x\ntraktor\nplayer_can_drive\nMass 1800\n"
    "mnoznik_fizyki_x 0.8\nmnoznik_fizyki_z 0.8\n"
    "front_wheel models\\bench_wheel_front.x wheel_fl 1\nfront_wheel models\\bench_wheel_front.x wheel_fr 1\n"
    "rear_wheel models\\bench_wheel_rear.x wheel_rl 1\nrear_wheel models\\bench_wheel_rear.x wheel_rr 1\n"
    "hak hak\nzaczep3p zaczep3p\nZaczep3PGora zaczep3p_gora\nzaczep_front3p f3p\n"
    "z3p1 models\\bench_z3p1.x\nz3p2 models\\bench_z3p2.x\nz3p3 models\\bench_z3p3.x\n"
    "shaft1 models\\bench_shaft1.x\nshaft2 models\\bench_shaft2.x\n"
    "shaft1s models\\bench_shaft1s.x\nshaft2s models\\bench_shaft2s.x\n"
    "piston1 models\\bench_piston1.x\npiston2 models\\bench_piston2.x\n"
    "Wysokosc_Podniesienia3P 0.34\nPrzesuniecie3P2 0.05\n"
    "Vehicle Wywrotka\nprefab models\\bench_trailer.x\nprzyczepa\ngrain\nMass 1000\n"
    "wheel models\\bench_wheel_trailer.x wheel_fl 1\nwheel models\\bench_wheel_trailer.x wheel_fr 1\n"
    "wheel models\\bench_wheel_trailer.x wheel_rl 1\nwheel models\\bench_wheel_trailer.x wheel_rr 1\n"
    "zaczep models\\bench_drawbar.x zs tp tt\n"
    "Vehicle Plug\nprefab models\\bench_plough.x\nprzyczepa\nplug\nMass 400\n"
    "mnoznik_fizyki_y 0.3\nprzesuniecie_fizyki_gora 0.3\nzaczep3p zaczep3p\nZaczep3PGora zaczep3p_gora\n"
    "Vehicle Przod\nprefab models\\bench_front.x\nprzyczepa\nfront3p\nMass 300\nzaczep_front3p f3p\n";

// The figures of each benchmark, microseconds (0: not run).
struct strFigures {
    double drivingUpdate = 0.0, drivingBare = 0.0;
    double hitchedUpdate = 0.0, hitchedBare = 0.0;
    double checksList = 0.0, checksSlots = 0.0;
};
strFigures g_Us;

void PrintRatios()
{
    const strFigures& f = g_Us;
    if (f.drivingBare > 0.0)
        std::printf("\nPhysics step with %d driving tractors: controls + EPhysics::Update %.1f us, bare step %.1f us, "
                    "ratio %.2f",
                    TRACTORS, f.drivingUpdate, f.drivingBare, f.drivingUpdate / f.drivingBare);
    if (f.hitchedBare > 0.0)
        std::printf("\nPhysics step with %d tractors pulling drawbar trailers and %d carrying raised ploughs: "
                    "controls + EPhysics::Update %.1f us, bare step %.1f us, ratio %.2f",
                    TRAILER_RIGS, PLOUGH_RIGS, f.hitchedUpdate, f.hitchedBare, f.hitchedUpdate / f.hitchedBare);
    if (f.checksList > 0.0)
        std::printf("\nAttach checks of a driving frame among %d objects: over the vehicle list %.2f us, "
                    "over every mesh slot %.1f us, slots / list = %.1f",
                    SEARCHED_OBJECTS, f.checksList, f.checksSlots, f.checksSlots / f.checksList);
    std::printf("\n");
}

void RegisterPrint()
{
    static bool s_Registered = false;
    if (!s_Registered) {
        std::atexit(PrintRatios);
        s_Registered = true;
    }
}

// ---- Files and meshes -------------------------------------------------------

// The sample tractor's description and sockets, copied from the assembled
// game folder into the bench's start folder.
bool CopySampleTractor()
{
    std::error_code ec;
    const char* env = std::getenv("TILLVANE_GAME_DIR");
    const fs::path game =
        env && env[0] ? fs::path(env) : fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "game";
    for (const char* file : {"scripts/vehicles/tractor.txt", "scripts/mesh_sockets/tractor01.txt"}) {
        fs::create_directories((BenchStartFolder() / file).parent_path(), ec);
        fs::copy_file(game / file, BenchStartFolder() / file, fs::copy_options::overwrite_existing, ec);
        if (ec)
            return false;
    }
    return true;
}

// The fixture vehicles' socket files and script in the start folder.
bool WriteFixtures()
{
    int n = 0;
    for (const strFixtureMesh& mesh : kFixtureMeshes) {
        if (!mesh.sockets)
            continue;
        const std::string file = "scripts/mesh_sockets/bench_fixture_" + std::to_string(n++) + ".txt";
        if (!WriteStartFile(file.c_str(), std::string("mesh_filename ") + mesh.file + "\r\n" + mesh.sockets))
            return false;
    }
    return WriteStartFile("scripts/vehicles/bench_fixtures.txt", kFixtureVehicles);
}

// Box meshes with their collision copies, and skinned meshes without a GPU.
class CBenchMeshMgr : public physicstest::BoxMeshMgr {
public:
    ESkinMesh* NewSkinMesh() override { return new StandInSkinMesh(); }
};

CBenchMeshMgr* g_pMeshes = nullptr;

// The bench's box meshes, installed while a benchmark builds and runs its
// world; the meshes installed before are back afterwards.
class CBenchMeshes {
public:
    CBenchMeshes() : m_Previous(ActiveMeshMgr())
    {
        if (!g_pMeshes) {
            g_pMeshes = new CBenchMeshMgr();
            g_pMeshes->SetBox(GROUND, {{-GROUND_HALF, -1.0f, -GROUND_HALF}, {GROUND_HALF, 0.0f, GROUND_HALF}});
            g_pMeshes->SetBox(TRACTOR, {{-0.65f, 0.45f, -1.75f}, {0.65f, 2.5f, 1.85f}});
            g_pMeshes->SetBox("prefabs\\pojazdy\\tractor01\\wheel_front.x", {{-0.13f, -0.4f, -0.4f}, {0.13f, 0.4f, 0.4f}});
            g_pMeshes->SetBox("prefabs\\pojazdy\\tractor01\\wheel_rear.x", {{-0.2f, -0.65f, -0.65f}, {0.2f, 0.65f, 0.65f}});
            for (const strFixtureMesh& mesh : kFixtureMeshes)
                g_pMeshes->SetBox(mesh.file, mesh.box);
        }
        InstallMeshMgr(g_pMeshes);
    }
    ~CBenchMeshes() { InstallMeshMgr(&m_Previous); }
    CBenchMeshes(const CBenchMeshes&) = delete;
    CBenchMeshes& operator=(const CBenchMeshes&) = delete;

private:
    EMeshMgr& m_Previous;
};

// ---- Worlds -----------------------------------------------------------------

enum class World { None, Driving, Hitched, Checks };
World g_World = World::None;
std::vector<HOBJECT> g_Tractors;   // the driven tractors
std::vector<HOBJECT> g_Towed;      // hitched: what each tractor pulls or carries
uint32_t g_CheckObjects = 0;       // checks: the table as it was built

// A new world of the kind: the table emptied, the socket files and vehicle
// scripts of the start folder read, a flat ground; well into play.
void NewWorld(World kind)
{
    g_World = kind;
    g_Tractors.clear();
    g_Towed.clear();
    Engine.DeleteAllObjects();
    Physics.Delete();
    MeshSocketsMgr::LoadAll();
    Physics.Create();
    MainGame.m_StartupFrames = RUNNING_WORLD_FRAMES;
    Engine.m_FrameTime = STEP;
    const vm::Float3 origin{0.0f, 0.0f, 0.0f};
    if (HOBJECT ground = Engine.AddObjectFromFile(OBJECT_MESH, GROUND, 5, 0, &origin, nullptr, nullptr))
        Physics.AddTriMeshBody(ground);
}

// The vehicle of the description whose prefab is the file, at the place
// (null when it could not be built).
HOBJECT AddVehicle(const char* prefab, vm::Float3 at)
{
    HOBJECT object = Engine.AddObjectFromFile(OBJECT_MESH, prefab, 1, 0, &at, nullptr, nullptr);
    if (!object)
        return nullptr;
    Physics.CreateTruckForObject(object);
    return object->hTruck ? object : nullptr;
}

// Taken by a driver, woken and kept awake.
void TakeTheWheel(HOBJECT tractor)
{
    Physics.ReleaseTruckControls(tractor);
    Physics.SetTruckActive(tractor, &Physics, false);
    Physics.WakeTruck(tractor);
}

void Drive()
{
    for (HOBJECT tractor : g_Tractors) {
        tractor->hTruck->fThrottle = THROTTLE;
        tractor->hTruck->fSteering = STEERING;
        Physics.UpdateTruckDriving(tractor);
    }
}

bool IsVehicle(HOBJECT object) { return object && object->bActive && object->hTruck; }

bool DrivingWorldIntact()
{
    if (g_World != World::Driving || !Physics.HasWorld() || g_Tractors.size() != TRACTORS)
        return false;
    for (HOBJECT tractor : g_Tractors)
        if (!IsVehicle(tractor) || !tractor->hTruck->m_vehicle)
            return false;
    return true;
}

// The ground and the sample tractors, taken, woken and driving.
void PrepareDrivingWorld()
{
    if (DrivingWorldIntact())
        return;
    RegisterPrint();
    g_World = World::None;
    if (!CopySampleTractor())
        return;
    NewWorld(World::Driving);
    for (int i = 0; i < TRACTORS; ++i) {
        const vm::Float3 at{-50.0f + SPACING * static_cast<float>(i % TRACTORS_PER_ROW), SPAWN_HEIGHT,
                            -40.0f + SPACING * static_cast<float>(i / TRACTORS_PER_ROW)};
        HOBJECT tractor = AddVehicle(TRACTOR, at);
        if (!tractor)
            return;
        TakeTheWheel(tractor);
        g_Tractors.push_back(tractor);
    }
    for (int i = 0; i < SETTLE_FRAMES && DrivingWorldIntact(); ++i) {
        Drive();
        Physics.Update();
    }
}

bool IsPloughRig(size_t rig) { return rig >= static_cast<size_t>(TRAILER_RIGS); }

bool AllRaised()
{
    for (size_t i = TRAILER_RIGS; i < g_Tractors.size(); ++i)
        if (g_Tractors[i]->hTruck->LiftState[0] != LIFT_RAISED)
            return false;
    return true;
}

// Every rig whole: hitched by its joint, upright, every plough raised.
bool HitchedWorldIntact()
{
    if (g_World != World::Hitched || !Physics.HasWorld() || g_Tractors.size() != RIGS || g_Towed.size() != RIGS)
        return false;
    for (size_t i = 0; i < g_Tractors.size(); ++i) {
        HOBJECT tractor = g_Tractors[i];
        HOBJECT towed = g_Towed[i];
        if (!IsVehicle(tractor) || !IsVehicle(towed) || !tractor->hTruck->m_vehicle)
            return false;
        const strTruck& t = *tractor->hTruck;
        if (t.hRearPartner != towed || towed->hTruck->hRearPartner != tractor)
            return false;
        if (IsPloughRig(i) ? !t.m_p3PJoint || t.LiftState[0] != LIFT_RAISED : !t.m_pDrawbarJoint)
            return false;
        if (tractor->Orientation.vUp.y < 0.8f || towed->Orientation.vUp.y < 0.5f)
            return false;
    }
    return true;
}

// The rigs: each tractor taken and hitched to what stands behind it, the
// ploughs raised by the lift state machine (the hitch starts it; the
// lower/raise action when it did not), then all driving.
void PrepareHitchedWorld()
{
    if (HitchedWorldIntact())
        return;
    RegisterPrint();
    g_World = World::None;
    if (!WriteFixtures())
        return;
    NewWorld(World::Hitched);
    for (int i = 0; i < RIGS; ++i) {
        const bool plough = IsPloughRig(static_cast<size_t>(i));
        const vm::Float3 at{-105.0f + RIG_SPACING * static_cast<float>(i % RIGS_PER_ROW), SPAWN_HEIGHT,
                            -60.0f + RIG_SPACING * static_cast<float>(i / RIGS_PER_ROW)};
        HOBJECT tractor = AddVehicle(FIX_TRACTOR, at);
        HOBJECT towed = AddVehicle(plough ? FIX_PLOUGH : FIX_TRAILER,
                                   {at.x, at.y, at.z + (plough ? PLOUGH_BEHIND : TRAILER_BEHIND)});
        if (!tractor || !towed)
            return;
        TakeTheWheel(tractor);
        if (plough) {
            Physics.Zaczep3P(tractor, towed);
            if (tractor->hTruck->LiftState[0] == LIFT_LOWERED)
                Physics.MachineCmdLowerRaise(tractor, false);
        } else {
            Physics.Zaczep(tractor, towed);
        }
        g_Tractors.push_back(tractor);
        g_Towed.push_back(towed);
    }
    for (int i = 0; i < RAISE_FRAMES && !AllRaised(); ++i)
        Physics.Update();
    for (int i = 0; i < SETTLE_FRAMES; ++i) {
        Drive();
        Physics.Update();
    }
}

// The three checks, in the order of the driving update.
using Check = void (CPlayer::*)();
constexpr Check CHECKS[] = {&CPlayer::CheckTrailerHitch, &CPlayer::CheckThreePointHitch, &CPlayer::CheckFrontHitch};

void ChecksOverList()
{
    for (Check check : CHECKS)
        (Player.*check)();
}

// Before each check every mesh slot is tried; those that pass the first test
// of a candidate (an active object with a vehicle record) go on to the
// check's own tests. The list comes out as the vehicle list was.
void ChecksOverSlots()
{
    for (Check check : CHECKS) {
        uint32_t found = 0;
        for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
            strObject& object = Engine.m_hObjects[i];
            if (object.bActive && object.hTruck && found < MAX_VEHICLES)
                Physics.m_hTrucks[found++] = &object;
        }
        Physics.m_dwTrucks = found;
        (Player.*check)();
    }
}

struct strCandidates {
    HOBJECT trailer, threePoint, front;
    bool operator==(const strCandidates&) const = default;
};

strCandidates Candidates() { return {Player.m_hTrailerCandidate, Player.m_hThreePointCandidate, Player.m_hFrontCandidate}; }

HOBJECT g_Driven = nullptr;
strCandidates g_Expected{};

// The player at the wheel of the driven tractor, standing, every pause over.
void SitInDrivenTractor()
{
    Player.m_hObject = g_Driven;
    Player.m_bJazda = 1;
    Player.m_fFrameTime = CHECK_FRAME;
    Player.m_fSpeed = 0.0f;
    Player.m_fTrailerTimer = Player.m_fThreePointTimer = Player.m_fFrontTimer = CHECK_TIMERS;
    Player.m_fDetachTimer = CHECK_TIMERS;
}

void LeaveDrivenTractor()
{
    ClearHitchHints(Player);
    Player.m_hObject = nullptr;
    Player.m_bJazda = 0;
}

bool CheckWorldIntact()
{
    return g_World == World::Checks && Physics.HasWorld() && Engine.m_TotalObjects == g_CheckObjects &&
           IsVehicle(g_Driven) && IsVehicle(g_Expected.trailer) && IsVehicle(g_Expected.threePoint) &&
           IsVehicle(g_Expected.front);
}

// The driven tractor with a drawbar trailer, a plough and a front implement
// each within reach of its hitch points, eight more of each kind of vehicle
// out of reach, every other slot below the sprites taken by plain objects.
void PrepareCheckWorld()
{
    if (CheckWorldIntact())
        return;
    RegisterPrint();
    g_World = World::None;
    g_Driven = nullptr;
    g_Expected = {};
    if (!WriteFixtures())
        return;
    NewWorld(World::Checks);
    g_Driven = AddVehicle(FIX_TRACTOR, {0.0f, SPAWN_HEIGHT, 0.0f});
    g_Expected.trailer = AddVehicle(FIX_TRAILER, {0.0f, SPAWN_HEIGHT, TRAILER_BEHIND - CANDIDATE_GAP});
    g_Expected.threePoint = AddVehicle(FIX_PLOUGH, {0.0f, SPAWN_HEIGHT, PLOUGH_BEHIND - CANDIDATE_GAP});
    g_Expected.front = AddVehicle(FIX_FRONT, {0.0f, SPAWN_HEIGHT + FRONT_RAISED, FRONT_AHEAD + CANDIDATE_GAP});
    std::vector<HOBJECT> vehicles{g_Driven, g_Expected.trailer, g_Expected.threePoint, g_Expected.front};
    const char* const kinds[] = {FIX_TRACTOR, FIX_TRAILER, FIX_PLOUGH, FIX_FRONT};
    for (int k = 0; k < 4; ++k)
        for (int n = 0; n < OTHER_VEHICLES_OF_A_KIND; ++n)
            vehicles.push_back(AddVehicle(kinds[k], {-70.0f + 20.0f * static_cast<float>(n), SPAWN_HEIGHT,
                                                     30.0f + 20.0f * static_cast<float>(k)}));
    for (HOBJECT vehicle : vehicles) {
        if (!vehicle)
            return;
        vehicle->hTruck->bOwned = 1;
    }
    for (uint8_t kind : {OBJECT_MESH, OBJECT_SKINMESH, OBJECT_LIGHT, OBJECT_PROJECTOR})
        while (Engine.AddObjectFromFile(kind, FIX_CRATE, 1, 0, nullptr, nullptr, nullptr)) {
        }
    Physics.m_fTruckListTimer = 0.0f;
    Physics.RebuildTruckList();
    g_CheckObjects = Engine.m_TotalObjects;
}

// ---- Benchmarks ---------------------------------------------------------------

void BM_DrivingTractorsAgainstBareStep(benchmark::State& state)
{
    CBenchMeshes meshes;
    PrepareDrivingWorld();
    if (!DrivingWorldIntact()) {
        state.SkipWithError("the tractors could not be built");
        return;
    }
    TimeAgainstBareStep(
        state, STEP,
        [] {
            Drive();
            Physics.Update();
        },
        &g_Us.drivingUpdate, &g_Us.drivingBare);
}

void BM_HitchedTractorsAgainstBareStep(benchmark::State& state)
{
    CBenchMeshes meshes;
    Player.m_hObject = nullptr;
    ClearHitchHints(Player);
    PrepareHitchedWorld();
    if (!HitchedWorldIntact()) {
        state.SkipWithError("the rigs could not be built, hitched, raised and driven upright");
        return;
    }
    TimeAgainstBareStep(
        state, STEP,
        [] {
            Drive();
            Physics.Update();
        },
        &g_Us.hitchedUpdate, &g_Us.hitchedBare);
}

void BM_AttachChecksAgainstSlotWalk(benchmark::State& state)
{
    CBenchMeshes meshes;
    PrepareCheckWorld();
    if (!CheckWorldIntact()) {
        state.SkipWithError("the vehicles could not be built");
        return;
    }
    // Both ways find the three candidates.
    SitInDrivenTractor();
    ChecksOverList();
    const strCandidates listed = Candidates();
    ChecksOverSlots();
    if (!(listed == g_Expected) || !(Candidates() == g_Expected) || Physics.m_dwTrucks == 0) {
        LeaveDrivenTractor();
        state.SkipWithError("the checks did not find the three candidates");
        return;
    }
    if (TimeInTurn(state, ChecksOverList, ChecksOverSlots, &g_Us.checksList, &g_Us.checksSlots)) {
        state.counters["list_us"] = g_Us.checksList;
        state.counters["slots_us"] = g_Us.checksSlots;
        if (g_Us.checksList > 0.0)
            state.counters["slots_per_list"] = g_Us.checksSlots / g_Us.checksList;
    }
    LeaveDrivenTractor();
}

} // namespace

BENCHMARK(BM_DrivingTractorsAgainstBareStep)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_HitchedTractorsAgainstBareStep)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_AttachChecksAgainstSlotWalk)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
