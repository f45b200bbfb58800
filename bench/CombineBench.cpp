// The combine pass on a 20-ha field (344 x 344 cells of 1.3 m) of ripe
// wheat, a 9 m cutter bar in its middle, against a plain pass in the same
// run: the field's mesh looked up by name among 17,500 objects, every cell
// of the field walked for the cut list and all 512 list entries walked per
// sample of the bar. After every pass the cells it cut are made ripe again
// (in both). The pass spawns an effect per cut cell, which the bench's
// empty effect table logs as missing, in both; the cut list and harvest
// alone (without the step that marks the cells and spawns the effects) are
// measured too.
#include "core/base/TextCase.h"
#include "environment/FX.h"
#include "core/objects/Object.h"
#include "farm/PlantMgr.h"
#include "physics/Truck.h"
#include "physics/VehicleDsc.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t SIDE = 344;
constexpr uint32_t OBJECTS = 17500;
constexpr uint32_t RIPE = 0x1u | 0x2u | 0x4u | 0x8u | (1u << 8) | (4u << 21);

struct strCombineRig {
    std::unique_ptr<EPlantMgr> mgr = std::make_unique<EPlantMgr>();
    std::vector<strObject> objects = std::vector<strObject>(OBJECTS);
    strTruck truck;
    strVehicleDsc dsc{};

    strCombineRig()
    {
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
void PlainCombinePass(benchmark::State& state, bool marks)
{
    strCombineRig rig;
    EPlantMgr& mgr = *rig.mgr;
    strField& g = mgr.m_Grass[0];
    for (auto _ : state) {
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
        mgr.m_CutListFill[0][0] = MAX_CIETYCH_ROSLIN;   // every entry walked
        mgr.HarvestCutList(0, 0);
        for (uint32_t i = 0; marks && i < g.dwSciete; ++i) {
            strPlant& p = g.pPlants[g.dwScieteList[i]];
            SetPlantFlags(p, PlantFlagsOf(p) | PF_CUT);
            const vm::Float3 at{p.fX, p.fY + 0.5f, p.fZ - 0.9f};
            FX.CreateEffect("afx_koszenie", &at);
            mgr.QueueCutPlant(0, g.dwScieteList[i], 0);
        }
        benchmark::DoNotOptimize(g.dwSciete);
        rig.Regrow();
    }
}

void BM_PlainCombinePass(benchmark::State& state) { PlainCombinePass(state, true); }
void BM_PlainCombineCutList(benchmark::State& state) { PlainCombinePass(state, false); }

} // namespace

BENCHMARK(BM_CombinePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCombinePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CombineCutList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCombineCutList)->Unit(benchmark::kMicrosecond);
