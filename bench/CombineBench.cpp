// The combine pass on a 20-ha field (344 x 344 cells of 1.3 m) of ripe
// wheat, a 9 m cutter bar in its middle, against a plain pass in the same
// run: the field's mesh looked up by name among 17,500 objects, every cell
// of the field walked for the cut list and all 512 list entries walked per
// sample of the bar. After every pass the cells it cut are made ripe again
// (in both). The pass spawns an effect per cut cell from the sample effect
// files (the assembled game folder's "afx" and "textures", "<build>/game" beside the bench
// folder or $TILLVANE_GAME_DIR, copied into the bench's start folder and
// loaded once), in both; between passes, not timed, the effects spawned are
// removed, as the effect update of a running game frees their slots. The
// cut list and harvest alone (without the step that marks the cells and
// spawns the effects) are measured too.
#include "core/base/TextCase.h"
#include "platform/os/Os.h"
#include "environment/FX.h"
#include "core/objects/Object.h"
#include "core/base/Log.h"
#include "environment/Env.h"
#include "farm/AnimalMgr.h"
#include "farm/PlantMgr.h"
#include "farm/RuchAI.h"
#include "farm/SiloMgr.h"
#include "physics/Truck.h"
#include "physics/VehicleDsc.h"
#include "player/Player.h"
#include "ui/Menu.h"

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

// The harvest along the bar written plainly: every sample against all 512
// list entries, each distance by hypot, the same refusals, yields and store.
void PlainHarvestCutList(EPlantMgr& mgr, uint32_t slot, uint32_t field)
{
    strField& rec = mgr.m_Grass[field];
    const HOBJECT combine = rec.pCombines[slot];
    strTruck* t = combine ? combine->hTruck : nullptr;
    int32_t* list = rec.pCutLists[slot];
    if (!t || !(t->kombajn || t->potatoes_harvester) || !list || list[0] < 0)
        return;
    const vm::Float3 a = t->WorkLineStart, b = t->WorkLineEnd;
    const float length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
    if (!(length - 0.5f > 0.25f))
        return;
    const vm::Float3 u{(b.x - a.x) / length, (b.y - a.y) / length, (b.z - a.z) / length};
    const vm::Float3 forward = combine->Orientation.vForward;
    const HOBJECT vehicle = Player.m_bJazda ? Player.m_hObject : nullptr;
    const bool forPlayer = vehicle && (combine == vehicle || t->hRearPartner == vehicle);
    const bool hired = !forPlayer && CRuchAI::IsHiredMachine(combine);
    const strTruck* front = t->hFrontPartner ? t->hFrontPartner->hTruck : nullptr;
    const strVehicleDsc* header = front ? front->pDsc : nullptr;
    const bool corn = header && header->corn;
    const double capacity = t->pDsc ? t->pDsc->grain_capacity : 0.0;
    const auto warn = [](uint32_t w) {
        Panel.m_dwWarning = w;
        Panel.m_fWarningTime = 5.0f;
    };
    for (float s = 0.25f; s < length - 0.5f; s += 0.25f) {
        const float sx = a.x + u.x * s, sz = a.z + u.z * s;
        for (int e = 0; e < MAX_CIETYCH_ROSLIN; ++e) {
            const int32_t cell = list[e];
            if (cell < 0 || static_cast<uint32_t>(cell) >= rec.dwPlants)
                continue;
            if (rec.dwSciete >= static_cast<uint32_t>(MAX_SCIETYCH_ROSLIN)) {
                LogLine("p->dwSciete>=MAX_SCIETYCH_ROSLIN, wychodze");
                return;
            }
            strPlant& p = rec.pPlants[cell];
            const uint32_t f = PlantFlagsOf(p);
            if (std::hypot(sx - p.fX, sz - p.fZ) > 0.8f || !CropKindOf(f))
                continue;
            const int crop = static_cast<int>(CropKindOf(f)) - 1;
            const bool root = crop == 8 || crop == 9;
            const bool grass = crop == CROP_GRASS;
            const bool withered = StageOf(f) == 7;
            bool mismatch = false;
            if (t->CargoFill >= 0.01)
                mismatch = t->iCargoKind != crop;
            else
                t->iCargoKind = crop;
            rec.dwScieteList[rec.dwSciete++] = cell;
            if (forPlayer)
                Player.GrowSkill(4, 0.0002f);
            const strVehicleDsc* d = t->pDsc;
            if (root && !t->potatoes_harvester) { warn(18); continue; }
            if (root && d && d->potatoes_only && crop != 8) { warn(22); continue; }
            if (root && d && d->beets_only && crop != 9) { warn(23); continue; }
            if (!root && t->potatoes_harvester) { warn(21); continue; }
            if (grass) { if (!withered) warn(18); continue; }
            if (mismatch && !hired) { warn(0); continue; }
            if (StageOf(f) < 3) { warn(6); continue; }
            if (withered) { warn(7); continue; }
            if (!hired && corn && crop != CROP_CORN) { warn(9); continue; }
            if (!hired && !corn && crop == CROP_CORN) { warn(8); continue; }
            t->bHarvestingNow = 1;
            const int tank = t->iCargoKind;
            double y = 0.1 * mgr.GetSoilYieldFactor(field) * (tank >= 0 && tank < 10 ? mgr.m_fCropYield[tank] : 0.1);
            if (!(f & PF_PLOUGHED)) y *= 0.5;
            if (!(f & PF_CULTIVATED)) y *= 0.65;
            if (!root && Env.m_fRain > 0.7f) y *= 0.6;
            if (f & PF_FERTILISED) y *= 1.2;
            if (f & PF_SPRAYED) y *= 1.2;
            if (Env.m_dwMonth < 3) y *= 1.2;
            if (front && front->heder && header && !header->heder_V3)
                y *= header->heder_V2 ? 0.92 : 0.85;
            SetPlantFlags(p, f & ~(PF_FERTILISED | PF_SPRAYED | PF_SOWN | PF_CULTIVATED | PF_PLOUGHED));
            mgr.QueueToolWork(WK_CLEAR, static_cast<uint8_t>(field), &a, &b, &forward, 0, 0);
            list[e] = -1;
            if (forPlayer) {
                t->CargoMass += y;
            } else if (hired) {
                if (crop == CROP_CORN)
                    CAnimalMgr::m_fSilage =
                        std::min(CAnimalMgr::m_fSilage + static_cast<float>(2.0 * y), CAnimalMgr::m_fSilageCapacity);
                SiloMgr::AddHarvest(static_cast<float>(y), crop);
            }
            t->CargoMass = std::min(t->CargoMass, capacity);
            const double share = capacity > 0.0 ? t->CargoMass / capacity : 0.0;
            t->CargoFill = t->potatoes_harvester ? share : 1.2 * share;
            if (t->kombajn && !t->potatoes_harvester)
                t->StrawAmount += 0.25;
        }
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
    PlainHarvestCutList(mgr, 0, 0);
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
