// The crop rebuild and the instance-table upload, each against its
// reference in the same run:
// - crop_rebuild_boxed: BuildCropInstances at crop level 0 (280 m) with the
//   camera among 160 fields of 100 x 100 m (1 ha), turned, 154 m apart over
//   a 2 km square, sown with every crop at every stage: the fields whose box
//   meets the window are listed and only they are asked;
//   crop_rebuild_plain: the plain walk (tests/farm/CropRebuildReference),
//   every field transformed at every 1.3 m step;
// - upload_by_count: UploadInstanceTables of the tables a rebuild near the
//   camera gives (6 tables of 20 to 70 instances), count x 64 bytes each;
//   upload_whole_tables: the same tables uploaded whole, 64 KB each.
#include <benchmark/benchmark.h>

#include "core/base/Orientation.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "farm/PlantGrassMgr.h"
#include "farm/PlantMgr.h"
#include "platform/gpu/Context.h"
#include "render/device/DeviceGlobals.h"
#include "tests/core/objects/StandInMeshes.h"
#include "tests/farm/CropRebuildReference.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr uint32_t FIELDS = 160;
constexpr uint32_t FIELDS_PER_ROW = 13;
constexpr float FIELD_SIDE = 100.0f;
constexpr float FIELD_SPACING = 2000.0f / 13.0f;
constexpr float TURN_STEP = 0.61f;
const vm::Float3 CAMERA{1000.0f, 2.0f, 1000.0f};

HOBJECT Model(uintptr_t n) { return reinterpret_cast<HOBJECT>(0x10000 + n * 0x100); }

// Crop kinds 1..11 at stages 0..7, some cut, some cells untouched.
uint32_t CellFlags(uint32_t c, uint32_t r, uint32_t field)
{
    const uint32_t h = (c * 7u + r * 13u + field * 31u) % 97u;
    if (h % 9 == 0)
        return PF_EXISTS;
    uint32_t flags = PF_EXISTS | PF_PLOUGHED | PF_CULTIVATED | PF_SOWN;
    flags |= (1 + (field + r / 8) % 11) << PF_CROP_SHIFT;
    flags |= ((c / 5 + r / 5) % 8) << PF_STAGE_SHIFT;
    if (h % 13 == 0)
        flags |= PF_CUT;
    return flags;
}

// The 160 fields in PlantMgr, on stand-in mesh objects, bound with their
// boxes; everything goes again when the world is destroyed.
class CCropWorld {
public:
    CCropWorld()
    {
        for (uint32_t i = 0; i < FIELDS; ++i) {
            const vm::Float3 centre{FIELD_SPACING * (0.5f + static_cast<float>(i % FIELDS_PER_ROW)), 0.0f,
                                    FIELD_SPACING * (0.5f + static_cast<float>(i / FIELDS_PER_ROW))};
            const vm::Float3 scale{FIELD_SIDE, 1.0f, FIELD_SIDE};
            strOrientation o;
            InitOrientation(&o);
            SetOrientationEuler(&o, std::fmod(TURN_STEP * static_cast<float>(i), 1.5f), 0.0f, 0.0f);
            HOBJECT mesh = Engine.AddObjectFromFile(OBJECT_MESH, "models\\fields\\field_square.x", 0, 0, &centre,
                                                    &scale, &o);
            if (!mesh)
                continue;
            // The square's world box (the stand-in mesh is another box).
            vm::Float3 lo{1e30f, 0.0f, 1e30f}, hi{-1e30f, 0.0f, -1e30f};
            for (int k = 0; k < 4; ++k) {
                const vm::Float3 local{(k & 1) ? 0.5f : -0.5f, 0.0f, (k & 2) ? 0.5f : -0.5f};
                vm::Float3 world{};
                ObjectLocalToWorld(&local, &world, mesh);
                lo = {std::fmin(lo.x, world.x), 0.0f, std::fmin(lo.z, world.z)};
                hi = {std::fmax(hi.x, world.x), 0.0f, std::fmax(hi.z, world.z)};
            }
            mesh->vWorldMin = lo;
            mesh->vWorldMax = hi;
            strField& rec = PlantMgr.m_Grass[i];
            rec.dwSzer = static_cast<uint32_t>(std::ceil((hi.x - lo.x) / PLANT_CELL_SIZE));
            rec.dwWys = static_cast<uint32_t>(std::ceil((hi.z - lo.z) / PLANT_CELL_SIZE));
            rec.dwPlants = rec.dwSzer * rec.dwWys;
            rec.pPlants = new strPlant[rec.dwPlants];
            for (uint32_t r = 0; r < rec.dwWys; ++r)
                for (uint32_t c = 0; c < rec.dwSzer; ++c)
                    rec.pPlants[c + r * rec.dwSzer] =
                        strPlant{lo.x + 0.65f + PLANT_CELL_SIZE * static_cast<float>(c), 0.0f,
                                 lo.z + 0.65f + PLANT_CELL_SIZE * static_cast<float>(r), CellFlags(c, r, i), 0};
            PlantMgr.TakeFieldBox(i, mesh);
            PlantMgr.m_FieldState[i].pFieldMesh.store(mesh);
        }
        PlantMgr.m_dwGrass.store(FIELDS);
    }
    ~CCropWorld()
    {
        for (uint32_t i = 0; i < FIELDS; ++i) {
            ResetFieldState(&PlantMgr.m_FieldState[i], nullptr);
            delete[] PlantMgr.m_Grass[i].pPlants;
            PlantMgr.m_Grass[i].pPlants = nullptr;
            PlantMgr.m_Grass[i].dwPlants = 0;
        }
        PlantMgr.m_dwGrass.store(0);
        Engine.DeleteAllObjects();
    }
    CCropWorld(const CCropWorld&) = delete;
    CCropWorld& operator=(const CCropWorld&) = delete;

private:
    ScopedStandInMeshes m_Meshes;
};

// A grass manager whose crop lists each hold one model.
std::unique_ptr<EPlantGrassMgr> CropGrassMgr(strPlantDsc* dsc)
{
    auto mgr = std::make_unique<EPlantGrassMgr>();
    for (int c = 0; c < MAX_CROPS; ++c)
        for (int l = 0; l < CROP_LISTS; ++l) {
            strCropModels& list = mgr->CropTable[c].List(l);
            list.dwCount = 1;
            list.hPrefabs[0] = Model(1000 + 10 * c + l);
            list.pDscs[0] = dsc;
        }
    mgr->m_iCropLevel = 0;
    mgr->m_bLodModels = false;
    mgr->m_vCamera = CAMERA;
    return mgr;
}

template <bool Plain>
void CropRebuild(benchmark::State& state)
{
    CCropWorld world;
    strPlantDsc dsc;
    dsc.random_rotation = 1;
    dsc.random_height = 0.2f;
    dsc.random_position = 0.3f;
    auto mgr = CropGrassMgr(&dsc);
    uint32_t instances = 0;
    for (auto _ : state) {
        mgr->ClearTables();
        if constexpr (Plain)
            ReferenceBuildCropInstances(*mgr);
        else
            mgr->BuildCropInstances();
        instances = 0;
        for (int i = 0; i < MAX_GRASS_INSTANCE_TABLES; ++i)
            instances += mgr->m_pTables[i].dwCount;
        benchmark::DoNotOptimize(instances);
    }
    state.counters["instances"] = instances;
}

// UploadInstanceTables with each table uploaded whole (64 KB).
void UploadWholeTables(EPlantGrassMgr& mgr, plat::gpu::Context* context)
{
    for (uint32_t i = 0; i < static_cast<uint32_t>(MAX_GRASS_INSTANCE_TABLES); ++i) {
        mgr.m_hRenderPrefab[i] = nullptr;
        mgr.m_dwRenderCount[i] = 0;
        const strGrassInstanceTable& table = mgr.m_pTables[i];
        if (!table.hPrefab || !table.dwCount || !mgr.m_pInstanceCB[i])
            continue;
        context->UpdateSubresource(mgr.m_pInstanceCB[i], table.Matrices);
        mgr.m_hRenderPrefab[i] = table.hPrefab;
        mgr.m_dwRenderCount[i] = table.dwCount;
    }
    mgr.m_bTablesBuilt.store(false);
}

template <bool Whole>
void Upload(benchmark::State& state)
{
    plat::gpu::Context* context = pImmediateContext;
    if (!g_pDevice || !context) {
        state.SkipWithError("no headless device");
        return;
    }
    auto mgr = std::make_unique<EPlantGrassMgr>();
    constexpr uint32_t COUNTS[] = {20, 35, 70, 48, 26, 60};
    uint32_t table = 0;
    for (uint32_t count : COUNTS) {
        strGrassInstanceTable& t = mgr->m_pTables[table];
        t.hPrefab = Model(table + 1);
        t.dwCount = count;
        for (uint32_t k = 0; k < count; ++k)
            t.Matrices[k] = vm::Float4x4{{{1.0f, 0.0f, 0.0f, static_cast<float>(k)},
                                          {0.0f, 1.0f, 0.0f, 0.0f},
                                          {0.0f, 0.0f, 1.0f, static_cast<float>(table)},
                                          {0.0f, 0.0f, 0.0f, 1.0f}}};
        ++table;
    }
    mgr->UploadInstanceTables(context);   // the buffers, made on first use
    for (auto _ : state) {
        if constexpr (Whole)
            UploadWholeTables(*mgr, context);
        else
            mgr->UploadInstanceTables(context);
    }
    mgr->ReleaseInstanceBuffers();
}

BENCHMARK(CropRebuild<false>)->Name("crop_rebuild_boxed")->Unit(benchmark::kMillisecond);
BENCHMARK(CropRebuild<true>)->Name("crop_rebuild_plain")->Unit(benchmark::kMillisecond);
BENCHMARK(Upload<false>)->Name("upload_by_count")->Unit(benchmark::kMicrosecond);
BENCHMARK(Upload<true>)->Name("upload_whole_tables")->Unit(benchmark::kMicrosecond);

} // namespace
