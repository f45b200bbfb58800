// Page 82's vehicle choice: the pass over the landed vehicle list
// (ChooseTabletVehicle) against a walk of the 16,200 mesh slots testing the
// same conditions, on a typical farm table: 6,000 active meshes, 60 of them
// vehicles (20 owned and drivable, 10 hired, the rest implements and traffic)
// spread over the slots. The points cycle over the vehicles' surroundings and
// the open map; both give the same choice (checked before the run). The ratio
// is printed at the end (at least 20). A program of its own:
// ./bench/tillvane_tablet_vehicles_bench
#include "bench/RatioBench.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "multiplayer/Multi.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "ui/MenuTablet.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int32_t MESHES = 6000;
constexpr int32_t VEHICLES = 60;
constexpr int32_t POINTS = 64;
constexpr float REACH = 40.0f;

std::vector<strTruck> g_Trucks(VEHICLES);
std::vector<vm::Float3> g_Points;

// The reference: every mesh slot in slot order, the same conditions.
strObject* WalkSlots(const vm::Float3& point)
{
    strObject* chosen = nullptr;
    float best = REACH * REACH;
    for (int32_t slot = FIRST_MESH; slot < END_MESHES; ++slot) {
        strObject& object = Engine.m_hObjects[slot];
        if (!object.bActive || object.bAIVehicle || (Multi.m_bMultiOn && object.bPlayerInside))
            continue;
        const strTruck* truck = object.hTruck;
        if (!truck || !truck->player_can_drive || !truck->bOwned)
            continue;
        const float dx = object.vPosition.x - point.x, dz = object.vPosition.z - point.z;
        const float d = dx * dx + dz * dz;
        if (d < best) {
            best = d;
            chosen = &object;
        }
    }
    return chosen;
}

void FillTable()
{
    const int32_t spacing = MESHES / VEHICLES;
    for (int32_t slot = 0; slot < MESHES; ++slot) {
        strObject& object = Engine.m_hObjects[slot];
        object.bActive = 1;
        object.vPosition = vm::Float3{static_cast<float>(slot % 97) * 35.0f - 1700.0f, 0.0f,
                                      static_cast<float>(slot % 89) * 37.0f - 1650.0f};
        if (slot % spacing != spacing - 1)
            continue;
        const int32_t k = slot / spacing;
        strTruck& truck = g_Trucks[static_cast<size_t>(k)];
        truck.hObject = &object;
        truck.player_can_drive = k < 30 ? 1 : 0;
        truck.bOwned = k < 20 || (k >= 30 && k < 50) ? 1 : 0;
        object.hTruck = &truck;
        object.bAIVehicle = k >= 20 && k < 30 ? 1 : 0;
        g_Points.push_back(vm::Float3{object.vPosition.x + 12.0f, 0.0f, object.vPosition.z - 9.0f});
    }
    while (static_cast<int32_t>(g_Points.size()) < POINTS)
        g_Points.push_back(vm::Float3{static_cast<float>(g_Points.size()) * 13.0f - 400.0f, 0.0f, 1777.0f});
    g_Points.resize(POINTS);
    Engine.m_MeshMark = MESHES;
    Physics.m_dwTrucks = 0;
    for (int32_t slot = 0; slot < MESHES; ++slot)
        if (Engine.m_hObjects[slot].hTruck)
            Physics.m_hTrucks[Physics.m_dwTrucks++] = &Engine.m_hObjects[slot];
}

template <strObject* (*Choose)(const vm::Float3&)>
void Choices(benchmark::State& state)
{
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Choose(g_Points[i]));
        i = (i + 1) % g_Points.size();
    }
}

BENCHMARK(Choices<ChooseTabletVehicle>)->Name("vehicle_list_pass")->MinTime(0.5);
BENCHMARK(Choices<WalkSlots>)->Name("walk_16200_slots")->MinTime(0.5);

} // namespace

int main(int argc, char** argv)
{
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Private, "tillvane_tablet_vehicles_bench");
    if (!program.Started())
        return 1;
    FillTable();
    int found = 0;
    for (const vm::Float3& point : g_Points) {
        if (ChooseTabletVehicle(point) != WalkSlots(point)) {
            std::fprintf(stderr, "the list pass and the slot walk choose differently\n");
            return 1;
        }
        found += ChooseTabletVehicle(point) ? 1 : 0;
    }
    std::printf("%d of %d points over a vehicle\n", found, POINTS);
    ratiobench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    ratiobench::PrintRatio("slot walk / list pass (at least 20)", "walk_16200_slots", "vehicle_list_pass");
    return 0;
}
