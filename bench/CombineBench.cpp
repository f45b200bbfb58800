// The combine pass on a 20-ha field (344 x 344 cells of 1.3 m) of ripe
// wheat, a 9 m cutter bar in its middle, against a plain pass in the same
// run: the field's mesh looked up by name among 17,500 objects, every cell
// of the field walked for the cut list and all 512 list entries walked per
// sample of the bar, each distance by hypot (bench/PlainHarvest.h). After
// every pass the cells it cut are made ripe again (in both). The pass spawns
// an effect per cut cell from the sample effect files, in both: the
// assembled game folder's "afx" and "textures" ("<build>/game" beside the
// bench folder, or $TILLVANE_GAME_DIR) are copied into the bench's start
// folder and loaded once, the sprites' textures on the program's headless
// device; between passes, not timed, the effects spawned are removed, as the
// effect update of a running game frees their slots. The cut list and
// harvest alone (without the step that marks the cells and spawns the
// effects) are measured too. Before timing, one pass of each must cut the
// same cells in the same order and book the same tank, straw and items.
#include "bench/PlainHarvest.h"
#include "core/base/TextCase.h"
#include "core/objects/Object.h"
#include "environment/FX.h"
#include "farm/PlantMgr.h"
#include "platform/os/Os.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t SIDE = 344;
constexpr uint32_t OBJECTS = 17500;
constexpr uint32_t RIPE = 0x1u | 0x2u | 0x4u | 0x8u | (1u << 8) | (4u << 21);

// The sample effect files and their textures in the start folder, the files
// in the effect table, once (the sprites' textures on the program's headless
// device);
// false (with a line on stderr) when the game folder has none.
bool LoadSampleEffects()
{
    static const bool loaded = [] {
        namespace fs = std::filesystem;
        std::error_code ec;
        const char* env = std::getenv("TILLVANE_GAME_DIR");
        const fs::path game =
            env && env[0] ? fs::path(env) : fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "game";
        for (const char* folder : {"afx", "textures"}) {
            const fs::path to = fs::path(plat::StartFolder()) / folder;
            fs::create_directories(to, ec);
            fs::copy(game / folder, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        }
        FX.LoadAfxFiles();
        if (ec || !FX.FindDef("afx_koszenie")) {
            std::fprintf(stderr, "no sample effect files in %s: the combine pass spawns nothing\n", game.c_str());
            return false;
        }
        return true;
    }();
    return loaded;
}

// Frees what the pass spawned, as the running game's effect update does.
void ClearEffects()
{
    for (strFXInstance& instance : FX.m_Instances)
        if (instance.m_bUsed)
            FX.RemoveEffect(&instance);
    FX.RebuildFreeList();
}

struct strCombineRig {
    std::unique_ptr<EPlantMgr> mgr = std::make_unique<EPlantMgr>();
    std::vector<strObject> objects = std::vector<strObject>(OBJECTS);
    strTruck truck;
    strVehicleDsc dsc{};

    strCombineRig()
    {
        LoadSampleEffects();
        ClearEffects();
        const float size = static_cast<float>(SIDE) * PLANT_CELL_SIZE;
        for (uint32_t i = 0; i < OBJECTS; ++i)
            std::snprintf(objects[i].szName, sizeof(objects[i].szName), "object%05u", i);
        strObject& square = objects[OBJECTS - 1];   // the last one the plain look-up reaches
        std::snprintf(square.szName, sizeof(square.szName), "pole20ha");
        square.bActive = 1;
        square.ObjectType = OBJECT_MESH;
        const vm::Matrix world = vm::MatrixMultiply(vm::MatrixScaling(size, 1.0f, size),
                                                    vm::MatrixTranslation(size * 0.5f, 0.0f, size * 0.5f));
        vm::StoreFloat4x4(square.mWorld, world);
        vm::StoreFloat4x4(square.mWorldInv, vm::MatrixInverse(world, nullptr));
        strField& g = mgr->m_Grass[0];
        std::snprintf(g.szMeshes[0], FIELD_NAME_CHARS, "pole20ha");
        g.dwSzer = g.dwWys = SIDE;
        g.dwPlants = SIDE * SIDE;
        g.pPlants = new strPlant[g.dwPlants];
        for (uint32_t gz = 0; gz < SIDE; ++gz)
            for (uint32_t gx = 0; gx < SIDE; ++gx)
                g.pPlants[gx + gz * SIDE] = strPlant{0.65f + static_cast<float>(gx) * PLANT_CELL_SIZE, 0.0f,
                                                     0.65f + static_cast<float>(gz) * PLANT_CELL_SIZE, RIPE, 0};
        g.bEnabled = 1;
        g.iEnabled = 1;
        g.bBought = 1;
        mgr->m_dwGrass.store(1);
        mgr->m_FieldState[0].pFieldMesh = &square;
        // The combine: a 9 m bar across the middle, facing +z.
        strObject& combine = objects[0];
        combine.bActive = 1;
        combine.hTruck = &truck;
        truck.hObject = &combine;
        truck.pDsc = &dsc;
        truck.kombajn = 1;
        truck.CmdWorkOn = 1;
        dsc.grain_capacity = 8000.0;
        const float mid = size * 0.5f;
        truck.WorkLineStart = {mid - 4.5f, 0.0f, mid};
        truck.WorkLineEnd = {mid + 4.5f, 0.0f, mid};
        combine.vPosition = {mid, 0.0f, mid - 3.0f};
        mgr->RegisterCombine(&combine);
    }
    ~strCombineRig()
    {
        strField& g = mgr->m_Grass[0];
        delete[] g.pPlants;
        g.pPlants = nullptr;
        for (int32_t*& list : g.pCutLists) {
            delete[] list;
            list = nullptr;
        }
    }
    // The cells cut made ripe again, the queues emptied.
    void Regrow()
    {
        strField& g = mgr->m_Grass[0];
        for (uint32_t i = 0; i < g.dwSciete; ++i)
            SetPlantFlags(g.pPlants[g.dwScieteList[i]], RIPE);
        g.dwSciete = 0;
        mgr->m_dwCutQueue = 0;
        mgr->m_dwToolQueue = 0;
        truck.CargoMass = 0.0;
        truck.CargoFill = 0.0;
    }
};

void BM_CombinePass(benchmark::State& state)
{
    strCombineRig rig;
    for (auto _ : state) {
        rig.mgr->UpdateCombines();
        benchmark::DoNotOptimize(rig.mgr->m_Grass[0].dwSciete);
        rig.Regrow();
        state.PauseTiming();
        ClearEffects();
        state.ResumeTiming();
    }
}

void BM_CombineCutList(benchmark::State& state)
{
    strCombineRig rig;
    for (auto _ : state) {
        rig.mgr->m_Grass[0].dwSciete = 0;
        std::fill_n(rig.mgr->m_Grass[0].pCutLists[0], MAX_CIETYCH_ROSLIN, -1);
        rig.mgr->WypelnijScinalne(0, 0);
        rig.mgr->HarvestCutList(0, 0);
        benchmark::DoNotOptimize(rig.mgr->m_Grass[0].dwSciete);
        rig.Regrow();
    }
}

// The plain pass: the same steps, walking the object table and every cell.
void PlainPassOnce(strCombineRig& rig, bool marks)
{
    EPlantMgr& mgr = *rig.mgr;
    strField& g = mgr.m_Grass[0];
    g.dwSciete = 0;
    int32_t* list = g.pCutLists[0];
    std::fill_n(list, MAX_CIETYCH_ROSLIN, -1);
    const strObject* mesh = nullptr;
    for (const strObject& o : rig.objects)
        if (StrCmpNoCase(o.szName, g.szMeshes[0]) == 0) {
            mesh = &o;
            break;
        }
    benchmark::DoNotOptimize(mesh);
    const vm::Float3 a = rig.truck.WorkLineStart, b = rig.truck.WorkLineEnd;
    const float reach = 0.7f * std::sqrt((b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z));
    uint32_t filled = 0;
    for (uint32_t i = 0; i < g.dwPlants && filled < MAX_CIETYCH_ROSLIN; ++i) {
        const strPlant& p = g.pPlants[i];
        const uint32_t f = PlantFlagsOf(p);
        if ((f & PF_EXISTS) && CropKindOf(f) && !(f & PF_CUT) && p.iCellTag != -1 &&
            (std::hypot(p.fX - a.x, p.fZ - a.z) < reach || std::hypot(p.fX - b.x, p.fZ - b.z) < reach))
            list[filled++] = static_cast<int32_t>(i);
    }
    PlainHarvestCutList(mgr, 0, 0, [&mgr](uint8_t kind, uint8_t field, const vm::Float3* a, const vm::Float3* b,
                                          const vm::Float3* c) { mgr.QueueToolWork(kind, field, a, b, c, 0, 0); });
    for (uint32_t i = 0; marks && i < g.dwSciete; ++i) {
        strPlant& p = g.pPlants[g.dwScieteList[i]];
        SetPlantFlags(p, PlantFlagsOf(p) | PF_CUT);
        const vm::Float3 at{p.fX, p.fY + 0.5f, p.fZ - 0.9f};
        FX.CreateEffect("afx_koszenie", &at);
        mgr.QueueCutPlant(0, g.dwScieteList[i], 0);
    }
}

// One pass of each on rigs of their own: the same cells cut, in the same
// order, the same tank, straw and queued items.
bool SamePasses()
{
    strCombineRig game, plain;
    game.mgr->UpdateCombines();
    PlainPassOnce(plain, true);
    ClearEffects();
    const strField& x = game.mgr->m_Grass[0];
    const strField& y = plain.mgr->m_Grass[0];
    return x.dwSciete > 0 && x.dwSciete == y.dwSciete &&
           std::equal(x.dwScieteList, x.dwScieteList + x.dwSciete, y.dwScieteList) &&
           game.truck.CargoMass == plain.truck.CargoMass && game.truck.StrawAmount == plain.truck.StrawAmount &&
           game.mgr->m_dwToolQueue == plain.mgr->m_dwToolQueue && game.mgr->m_dwCutQueue == plain.mgr->m_dwCutQueue;
}

void PlainCombinePass(benchmark::State& state, bool marks)
{
    if (!SamePasses()) {
        state.SkipWithError("the plain pass cuts or books otherwise than the game's");
        return;
    }
    strCombineRig rig;
    for (auto _ : state) {
        PlainPassOnce(rig, marks);
        benchmark::DoNotOptimize(rig.mgr->m_Grass[0].dwSciete);
        rig.Regrow();
        if (marks) {
            state.PauseTiming();
            ClearEffects();
            state.ResumeTiming();
        }
    }
}

void BM_PlainCombinePass(benchmark::State& state) { PlainCombinePass(state, true); }
void BM_PlainCombineCutList(benchmark::State& state) { PlainCombinePass(state, false); }

} // namespace

BENCHMARK(BM_CombinePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCombinePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CombineCutList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCombineCutList)->Unit(benchmark::kMicrosecond);
