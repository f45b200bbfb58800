// Ten seconds at 60 frames a second on a 20-ha field (344 x 344 cells of
// 1.3 m): the player's cultivator stands lowered on unploughed stubble while
// a combine 14 m beside it cuts ripe wheat at 2 m/s. Each frame runs the
// combine pass, the cultivator pass and the hand-over to the plant worker;
// every twelfth frame (the worker's 200 ms) the worker's pass runs, timed.
//   - BM_StandingCultivatorQueue: the game's queue, which drops an item equal
//     to the last one queued;
//   - BM_PlainStandingCultivatorQueue: the plain queue, every item queued and
//     handed over (512 at most), the combine's clearing items from the plain
//     harvest (bench/PlainHarvest.h), one per accepted cell.
// Counters per 10 s: "items" handed over to the worker, "worker_ms" the
// worker's passes, "tool_ms" the part of them that applies the tool items.
// Both runs must leave every cell alike and the warning for cultivating
// unploughed ground up (applying an item twice changes nothing more).
#include "bench/BenchProgram.h"
#include "bench/PlainHarvest.h"
#include "core/base/Orientation.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/engine/WorkerThreads.h"
#include "core/objects/Object.h"
#include "environment/FX.h"
#include "farm/PlantMgr.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "render/meshes/MeshSockets.h"
#include "ui/Menu.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t SIDE = 344;
constexpr int FRAMES = 600;                  // 10 s at 60 frames a second
constexpr float FRAME_TIME = 1.0f / 60.0f;
constexpr int WORKER_EVERY = 12;             // the worker's 200 ms sleep
constexpr float COMBINE_SPEED = 2.0f;        // m/s, along +z
constexpr float COMBINE_X = 223.6f, COMBINE_Z0 = 100.0f;
constexpr float CULTIVATOR_X = 209.6f, CULTIVATOR_Z = 110.0f;   // 14 m beside the combine's path
// The stubble around the cultivator: cells that exist, nothing more.
constexpr float STUBBLE_X0 = 200.0f, STUBBLE_X1 = 215.0f, STUBBLE_Z0 = 100.0f, STUBBLE_Z1 = 120.0f;
constexpr uint32_t DAY = 150, YEAR = 2, SOWN_ON = 30;   // wheat 120 days old: ripe
constexpr uint32_t WW_CULTIVATE_UNPLOUGHED = 1;
constexpr const char* CULTIVATOR_MESH = "models\\bench_cultivator.x";

// The cultivator's sockets, written into the start folder and read once.
void LoadCultivatorSockets()
{
    static const bool loaded = [] {
        plat::CreateFolder("scripts");
        plat::CreateFolder("scripts\\mesh_sockets");
        std::ofstream out(plat::NativePath("scripts\\mesh_sockets\\bench_cultivator.txt"), std::ios::binary);
        out << "mesh_filename " << CULTIVATOR_MESH << "\r\nsocket s0 -1.5 0 0\r\nsocket s1 1.5 0 0\r\n";
        out.close();
        MeshSocketsMgr::LoadAll();
        return true;
    }();
    (void)loaded;
}

void PlaceObject(strObject& o, vm::Float3 at)
{
    o.bActive = 1;
    o.ObjectType = OBJECT_MESH;
    o.vPosition = at;
    InitOrientation(&o.Orientation);
    const vm::Matrix world = vm::MatrixTranslation(at.x, at.y, at.z);
    vm::StoreFloat4x4(o.mWorld, world);
    vm::StoreFloat4x4(o.mWorldInv, vm::MatrixInverse(world, nullptr));
}

// The plain queue of tool items: every item appended while there is room,
// all of them handed over when the worker's inbox is empty.
struct strPlainToolQueue {
    ToolWorkItem items[MAX_PLANT_QUEUE];
    uint32_t count = 0;
    void Queue(const ToolWorkItem& item)
    {
        if (count < static_cast<uint32_t>(MAX_PLANT_QUEUE))
            items[count++] = item;
    }
    void HandOver(EPlantMgr& mgr)
    {
        if (count > 0 && mgr.m_dwToolInbox == 0) {
            std::copy_n(items, count, mgr.m_ToolInbox);
            mgr.m_dwToolInbox = count;
            count = 0;
        }
    }
};

struct strStandingRig {
    std::unique_ptr<EPlantMgr> mgr = std::make_unique<EPlantMgr>();
    strObject square{}, combine{}, tractor{}, cultivator{};
    strTruck combineTruck, tractorTruck, cultivatorTruck;
    strVehicleDsc combineDsc{}, tractorDsc{}, cultivatorDsc{};
    std::unique_ptr<strPlainToolQueue> plainQueue = std::make_unique<strPlainToolQueue>();
    bool plain = false;
    // Per run.
    uint64_t items = 0;
    double workerSeconds = 0.0, toolSeconds = 0.0;
    std::vector<uint32_t> cutPerFrame;

    explicit strStandingRig(bool plainQueue) : plain(plainQueue)
    {
        LoadCultivatorSockets();
        const float size = static_cast<float>(SIDE) * PLANT_CELL_SIZE;
        std::snprintf(square.szName, sizeof(square.szName), "pole20ha");
        PlaceObject(square, {0.0f, 0.0f, 0.0f});
        const vm::Matrix world = vm::MatrixMultiply(vm::MatrixScaling(size, 1.0f, size),
                                                    vm::MatrixTranslation(size * 0.5f, 0.0f, size * 0.5f));
        vm::StoreFloat4x4(square.mWorld, world);
        vm::StoreFloat4x4(square.mWorldInv, vm::MatrixInverse(world, nullptr));
        strField& g = mgr->m_Grass[0];
        std::snprintf(g.szMeshes[0], FIELD_NAME_CHARS, "pole20ha");
        g.dwSzer = g.dwWys = SIDE;
        g.dwPlants = g.dwVertices = SIDE * SIDE;
        g.pPlants = new strPlant[g.dwPlants];
        g.pVertices = new strFieldVertex[g.dwPlants]();
        g.bEnabled = 1;
        g.iEnabled = 1;
        g.bBought = 1;
        mgr->m_dwGrass.store(1);
        mgr->m_bCellsLoaded.store(1);
        mgr->m_FieldState[0].pFieldMesh = &square;
        mgr->m_fFrameTime = FRAME_TIME;

        // The combine (no one drives it: its yield is lost), bar across +z.
        std::snprintf(combine.szName, sizeof(combine.szName), "kombajn");
        combine.hTruck = &combineTruck;
        combineTruck.hObject = &combine;
        combineTruck.pDsc = &combineDsc;
        combineTruck.kombajn = 1;
        combineTruck.CmdWorkOn = 1;
        combineDsc.grain_capacity = 8000.0;
        // The player's tractor standing, its cultivator lowered behind it.
        std::snprintf(tractor.szName, sizeof(tractor.szName), "traktor");
        tractor.hTruck = &tractorTruck;
        tractorTruck.hObject = &tractor;
        tractorTruck.pDsc = &tractorDsc;
        tractorTruck.traktor = 1;
        std::snprintf(cultivator.szName, sizeof(cultivator.szName), "kultywator");
        std::snprintf(cultivator.szFileName, sizeof(cultivator.szFileName), "%s", CULTIVATOR_MESH);
        cultivator.hTruck = &cultivatorTruck;
        cultivatorTruck.hObject = &cultivator;
        cultivatorTruck.pDsc = &cultivatorDsc;
        cultivatorTruck.kultywator = 1;
        tractorTruck.hRearPartner = &cultivator;
        cultivatorTruck.hRearPartner = &tractor;
    }
    ~strStandingRig()
    {
        strField& g = mgr->m_Grass[0];
        mgr->UnregisterCombine(&combine);
        delete[] g.pPlants;
        delete[] g.pVertices;
        g.pPlants = nullptr;
        g.pVertices = nullptr;
        mgr->m_dwGrass.store(0);
    }

    // The field, machines, queues and HUD as at the start of a run.
    void Reset()
    {
        Env.m_dwDayOfYear = DAY;
        Env.m_dwYear = YEAR;
        Env.m_dwMonth = 4;
        Env.m_fRain = 0.0f;
        g_Settings.UpdateGrass = 1;
        Menu.m_bOn = 0;
        strField& g = mgr->m_Grass[0];
        const uint32_t wheat = StampSowing(PF_EXISTS | PF_CULTIVATED, 0, SOWN_ON, YEAR) | (3u << PF_STAGE_SHIFT);
        for (uint32_t gz = 0; gz < SIDE; ++gz)
            for (uint32_t gx = 0; gx < SIDE; ++gx) {
                const float x = 0.65f + static_cast<float>(gx) * PLANT_CELL_SIZE;
                const float z = 0.65f + static_cast<float>(gz) * PLANT_CELL_SIZE;
                const bool stubble = x >= STUBBLE_X0 && x <= STUBBLE_X1 && z >= STUBBLE_Z0 && z <= STUBBLE_Z1;
                g.pPlants[gx + gz * SIDE] = strPlant{x, 0.0f, z, stubble ? PF_EXISTS : wheat, 0};
                strFieldVertex& v = g.pVertices[gx + gz * SIDE];
                v = strFieldVertex{};
                v.vPos[0] = x;
                v.vPos[2] = z;
            }
        mgr->m_dwCurrentField = 0;
        mgr->m_dwToolQueue = mgr->m_dwToolInbox = mgr->m_dwCutQueue = mgr->m_dwCutInbox = 0;
        mgr->m_bFieldDataReady.store(false);
        mgr->UpdateFieldStats(0);
        plainQueue->count = 0;

        PlaceObject(combine, {COMBINE_X, 0.0f, COMBINE_Z0 - 3.0f});
        combineTruck.CargoMass = combineTruck.CargoFill = combineTruck.StrawAmount = 0.0;
        combineTruck.iCargoKind = 0;
        mgr->UnregisterCombine(&combine);
        mgr->RegisterCombine(&combine);
        MoveCombine(0);
        PlaceObject(tractor, {CULTIVATOR_X, 0.0f, CULTIVATOR_Z - 4.0f});
        PlaceObject(cultivator, {CULTIVATOR_X, 0.0f, CULTIVATOR_Z});
        tractorTruck.LiftState[0] = LIFT_LOWERED;
        cultivatorTruck.bStripActive = 0;
        cultivatorTruck.WorkEffectTimer = 0.0f;
        Player.m_bJazda = 1;
        Player.m_hObject = &tractor;
        Player.m_fSpeed = 0.0f;
        Player.m_bSleeping = 0;
        Panel.m_dwWarning = 0xFFFFFFFFu;
        items = 0;
        workerSeconds = toolSeconds = 0.0;
        cutPerFrame.assign(FRAMES, 0);
    }

    void MoveCombine(int frame)
    {
        const float z = COMBINE_Z0 + COMBINE_SPEED * FRAME_TIME * static_cast<float>(frame);
        combineTruck.WorkLineStart = {COMBINE_X - 4.5f, 0.0f, z};
        combineTruck.WorkLineEnd = {COMBINE_X + 4.5f, 0.0f, z};
        combine.vPosition = {COMBINE_X, 0.0f, z - 3.0f};
    }

    // The combine pass for the plain queue: the game's cut list, the plain
    // harvest queueing one clearing item per accepted cell, the cells marked.
    void PlainCombinePass()
    {
        strField& g = mgr->m_Grass[0];
        g.dwSciete = 0;
        std::fill_n(g.pCutLists[0], MAX_CIETYCH_ROSLIN, -1);
        mgr->WypelnijScinalne(0, 0);
        PlainHarvestCutList(*mgr, 0, 0,
                            [this](uint8_t kind, uint8_t field, const vm::Float3* a, const vm::Float3* b,
                                   const vm::Float3* c) {
                                ToolWorkItem item{};
                                item.WorkKind = kind;
                                item.byField = field;
                                item.vA = *a;
                                item.vB = *b;
                                item.vC = *c;
                                plainQueue->Queue(item);
                            });
        for (uint32_t i = 0; i < g.dwSciete; ++i) {
            const int32_t cell = g.dwScieteList[i];
            SetPlantFlags(g.pPlants[cell], PlantFlagsOf(g.pPlants[cell]) | PF_CUT);
            mgr->QueueCutPlant(0, cell, 0);
        }
    }

    void Frame(int frame)
    {
        MoveCombine(frame);
        if (plain) {
            PlainCombinePass();
            // The cultivator queues through the game's queue, emptied first:
            // nothing there to drop its item against.
            mgr->m_dwToolQueue = 0;
            mgr->CultivatePass();
            for (uint32_t i = 0; i < mgr->m_dwToolQueue; ++i)
                plainQueue->Queue(mgr->m_ToolQueue[i]);
            mgr->m_dwToolQueue = 0;
        } else {
            mgr->UpdateCombines();
            mgr->CultivatePass();
        }
        cutPerFrame[static_cast<size_t>(frame)] = mgr->m_Grass[0].dwSciete;
        const bool inboxEmpty = mgr->m_dwToolInbox == 0;
        if (plain)
            plainQueue->HandOver(*mgr);
        mgr->HandOverToWorker();   // the cut items, the worker's warnings (and the game's tool items)
        if (inboxEmpty)
            items += mgr->m_dwToolInbox;
        if (frame % WORKER_EVERY == WORKER_EVERY - 1) {
            const auto t0 = std::chrono::steady_clock::now();
            mgr->DrainToolWork();
            const auto t1 = std::chrono::steady_clock::now();
            mgr->MTUpdate();
            const auto t2 = std::chrono::steady_clock::now();
            toolSeconds += std::chrono::duration<double>(t1 - t0).count();
            workerSeconds += std::chrono::duration<double>(t2 - t0).count();
            mgr->m_bFieldDataReady.store(false);   // the renderer's upload
        }
    }

    void Run()
    {
        for (int frame = 0; frame < FRAMES; ++frame)
            Frame(frame);
        mgr->HandOverToWorker();   // the last pass's warning reaches the HUD
    }
};

// One run of each: the same cells cut each frame and the same cells at the
// end, the warning up in both.
bool SameRuns()
{
    strStandingRig game(false), plain(true);
    game.Reset();
    game.Run();
    const uint32_t gameWarning = Panel.m_dwWarning;
    plain.Reset();
    plain.Run();
    const strField& x = game.mgr->m_Grass[0];
    const strField& y = plain.mgr->m_Grass[0];
    bool same = gameWarning == WW_CULTIVATE_UNPLOUGHED && Panel.m_dwWarning == WW_CULTIVATE_UNPLOUGHED &&
                game.cutPerFrame == plain.cutPerFrame && game.items > 0 && plain.items > game.items;
    for (uint32_t i = 0; same && i < x.dwPlants; ++i)
        same = PlantFlagsOf(x.pPlants[i]) == PlantFlagsOf(y.pPlants[i]);
    uint32_t cut = 0;
    for (uint32_t n : game.cutPerFrame)
        cut += n;
    if (!same || cut == 0)
        std::fprintf(stderr, "the game's and the plain queue's runs differ (%u cells cut)\n", cut);
    return same && cut > 0;
}

void StandingCultivator(benchmark::State& state, bool plain)
{
    // The workers' mutexes, no thread; the effects are not what is measured.
    StartUpdateThreads();
    const uint8_t updateFX = g_Settings.UpdateFX;
    g_Settings.UpdateFX = 0;
    if (!plain && !SameRuns()) {
        state.SkipWithError("the game's and the plain queue's runs differ");
    } else {
        strStandingRig rig(plain);
        uint64_t items = 0;
        double worker = 0.0, tool = 0.0;
        for (auto _ : state) {
            state.PauseTiming();
            rig.Reset();
            state.ResumeTiming();
            rig.Run();
            items += rig.items;
            worker += rig.workerSeconds;
            tool += rig.toolSeconds;
        }
        const double runs = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["items"] = static_cast<double>(items) / runs;
        state.counters["worker_ms"] = worker * 1e3 / runs;
        state.counters["tool_ms"] = tool * 1e3 / runs;
    }
    Player.m_bJazda = 0;
    Player.m_hObject = nullptr;
    g_Settings.UpdateFX = updateFX;
    CloseUpdateThreads();
}

void BM_StandingCultivatorQueue(benchmark::State& state) { StandingCultivator(state, false); }
void BM_PlainStandingCultivatorQueue(benchmark::State& state) { StandingCultivator(state, true); }

} // namespace

BENCHMARK(BM_StandingCultivatorQueue)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainStandingCultivatorQueue)->Unit(benchmark::kMillisecond)->Iterations(5);
