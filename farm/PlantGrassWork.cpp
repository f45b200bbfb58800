// The grass worker's pass: the grass and crop instance tables around the
// camera, rebuilt whenever the camera has moved 1 m; their upload into
// constant buffers on the main thread.
#include "farm/PlantGrassMgr.h"

#include "core/base/Log.h"
#include "core/base/MathUtil.h"
#include "core/base/Orientation.h"
#include "core/console/Console.h"
#include "core/objects/Object.h"
#include "core/engine/Settings.h"
#include "farm/PlantMgr.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/os/Os.h"
#include "render/frame/Camera.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/meshes/MeshMgr.h"
#include "render/Renderer.h"
#include "world/SaveMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace gpu = plat::gpu;

namespace {

constexpr uint32_t REBUILD_FIRST_FRAME = 30;   // frames 30..39 rebuild with the camera still
constexpr uint32_t REBUILD_LAST_FRAME = 39;
constexpr float FORGOTTEN_Z = -9999.0f;
constexpr float REBUILD_MOVE = 1.0f;
// The three-entry arrays are indexed through LevelIndex, by detail level 0, 1 or 2.
constexpr float GRASS_RANGE[3] = {60.0f, 85.0f, 125.99999f};
constexpr float GRASS_LOD_DISTANCE[3] = {22.0f, 30.0f, 80.0f};
constexpr float CROP_RANGE[3] = {280.0f, 380.0f, 520.0f};
constexpr float CROP_LOD_DISTANCE = 18.0f;
constexpr float CROP_STEP = 1.3f;
constexpr float THIN_HALF = 60.0f;          // beyond: every second cell, 1.2 times the size
constexpr float THIN_QUARTER = 120.0f;      // beyond: every fourth cell, 1.4 times
constexpr float THIN_LARGE = 140.0f;        // beyond: 1.8 times
constexpr float ORCHARD_CUT_SCALE = 0.5f;
constexpr float OFFSET_STEP = 0.25f;
constexpr float MIN_DIRECTION = 0.9f;
constexpr int GRASS_CROP = 10;              // untouched ground draws crop 10's first list
constexpr float SLOW_UPLOAD = 0.01f;
constexpr uint32_t GRASS_STENCIL_REF = 1;
constexpr uint32_t GRASS_INSTANCE_SLOT = 4;   // vertex register b4
constexpr uint32_t GRASS_VERTEX_BYTES = 56;

// Clamps the setting, below 0 to 0 and above 2 to 2, so the index stays inside the three-entry
// arrays.
int LevelIndex(int32_t level) { return level <= 0 ? 0 : (level == 1 ? 1 : 2); }

// Height is left out, so a camera high above the ground keeps the same grass and crop range.
float Horizontal(const vm::Float3& a, const vm::Float3& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The signed 0.25 m steps of the offset byte: bits 4-6 and 7 for x, 0-2 and 3 for z.
float OffsetX(uint8_t b) { return static_cast<float>((b >> 4) & 7) * OFFSET_STEP * ((b & 0x80) ? -1.0f : 1.0f); }
// Byte 0x93 gives x -0.25 (step 1, bit 7 set) and z +0.75 (step 3, bit 3 clear). The largest shift
// is 1.75 m.
float OffsetZ(uint8_t b) { return static_cast<float>(b & 7) * OFFSET_STEP * ((b & 0x08) ? -1.0f : 1.0f); }

// Keeps the sign, Frac(-2.25) being -0.25, so results lie between -1 and 1.
float Frac(float x) { return x - std::trunc(x); }

// scale x rotation x translation, stored transposed (the shader's column order).
void StoreInstance(strGrassInstanceTable* table, const vm::Matrix& scale, const vm::Matrix& rotation,
                   const vm::Float3& position)
{
    const vm::Matrix m = vm::MatrixMultiply(vm::MatrixMultiply(scale, rotation),
                                            vm::MatrixTranslation(position.x, position.y, position.z));
    // There is no check for a full table here: the table must come straight from TableFor, which
    // returns one with room for at least one more.
    vm::StoreFloat4x4(table->Matrices[table->dwCount], vm::MatrixTranspose(m));
    ++table->dwCount;
}

} // namespace

// ---- The worker's pass ------------------------------------------------------------------

void EPlantGrassMgr::CaptureWorkerInputs()
{
    // These copies let the worker do without g_Camera and g_Settings. The stores are relaxed and
    // separate, so a pass may mix values of two neighbouring frames.
    m_fCameraX.store(g_Camera.vPosition.x, std::memory_order_relaxed);
    m_fCameraY.store(g_Camera.vPosition.y, std::memory_order_relaxed);
    m_fCameraZ.store(g_Camera.vPosition.z, std::memory_order_relaxed);
    m_dwFramesInput.store(SaveMgr.m_FramesSinceLoad, std::memory_order_relaxed);
    m_iGrassLevel.store(g_Settings.GrassDetailLevel, std::memory_order_relaxed);
    m_iCropLevel.store(g_Settings.ViewDistanceLevel, std::memory_order_relaxed);
    m_bLodModels.store(g_Settings.LowSpecMode != 0, std::memory_order_relaxed);
}

void EPlantGrassMgr::MTUpdate()
{
    const vm::Float3 camera{m_fCameraX.load(std::memory_order_relaxed), m_fCameraY.load(std::memory_order_relaxed),
                            m_fCameraZ.load(std::memory_order_relaxed)};
    MTUpdateAt(camera, m_dwFramesInput.load(std::memory_order_relaxed));
}

void EPlantGrassMgr::MTUpdateAt(const vm::Float3& camera, uint32_t framesSinceStart)
{
    // While the flag is set the tables wait for the upload and must not be written. Without a
    // loaded placement file the crops are not built either.
    if (!m_bGrassLoaded.load() || m_bTablesBuilt.load())
        return;
    // Moving the remembered z far away makes the distance test below pass for a camera that stands
    // still.
    if (framesSinceStart >= REBUILD_FIRST_FRAME && framesSinceStart <= REBUILD_LAST_FRAME)
        m_vLastBuild.z = FORGOTTEN_Z;
    // Read and cleared in one step, so a change reported during this pass is kept for the next
    // one. It comes after the test above, so a change that arrives while the tables wait for
    // upload stays pending.
    if (m_bCellsChanged.exchange(false))
        m_vLastBuild.z = FORGOTTEN_Z;
    const float dx = camera.x - m_vLastBuild.x, dy = camera.y - m_vLastBuild.y, dz = camera.z - m_vLastBuild.z;
    if (dx * dx + dy * dy + dz * dz < REBUILD_MOVE * REBUILD_MOVE)
        return;
    // Noted before the frame test, so up to frame 30 the position is followed but nothing is
    // built. Frame 30 itself still returns; the first build can come at frame 31.
    m_vLastBuild = camera;
    if (framesSinceStart <= REBUILD_FIRST_FRAME)
        return;
    m_vCamera = camera;
    // The grass has to go first, since it empties the tables and the crops are added to the same
    // ones. The other order would wipe the crops.
    BuildGrassInstances();
    BuildCropInstances();
    ++m_dwBuilds;
    // Set after the last write, so the main thread that sees it finds complete tables.
    m_bTablesBuilt.store(true);
}

void EPlantGrassMgr::ClearTables()
{
    // The matrices may stay, as nothing reads past dwCount.
    for (int i = 0; i < MAX_GRASS_INSTANCE_TABLES; ++i) {
        m_pTables[i].hPrefab = nullptr;
        m_pTables[i].dwCount = 0;
    }
}

// A model can fill several tables: 2500 instances take 1024, 1024 and 452 places in three of them.
// The model must not be null, because null would match a free table, which the upload skips.
strGrassInstanceTable* EPlantGrassMgr::TableFor(HOBJECT model)
{
    strGrassInstanceTable* free = nullptr;
    for (int i = 0; i < MAX_GRASS_INSTANCE_TABLES; ++i) {
        strGrassInstanceTable& table = m_pTables[i];
        if (table.hPrefab == model && table.dwCount < MAX_GRASS_INSTANCES)
            return &table;
        if (!table.hPrefab && !free)
            free = &table;
    }
    if (!free) {
        // The callers then drop the instance, and the pass goes on with the tables it has.
        LogLine("MAX_GRASS_INSTANCE_TABLES EXCEEDED!");
        return nullptr;
    }
    free->hPrefab = model;
    free->dwCount = 0;
    return free;
}

void EPlantGrassMgr::BuildGrassInstances()
{
    // The tables are emptied even without a grid, so the crops of earlier
    // rebuilds do not pile up.
    ClearTables();
    const strGrassHeader& h = m_Header;
    if (!m_pPoints || !h.dwColumns || !h.dwRows || !h.dwEntries)
        return;
    uint32_t c0 = 0, r0 = 0;
    // The look-up clamps, so a camera outside the grid gets the nearest edge, and the distance
    // test below decides what is still in range.
    GetGridCell(&c0, &r0, m_vCamera);
    const float range = GRASS_RANGE[LevelIndex(m_iGrassLevel.load(std::memory_order_relaxed))];
    // Level 0 gives 60 / 1.7, truncated to 35, so the window runs from c0 - 35 to c0 + 34. Signed
    // 64-bit values keep the subtraction from wrapping near column 0.
    const int64_t n = static_cast<int64_t>(range / GRASS_GRID_STEP);
    const int64_t cFirst = std::max<int64_t>(0, static_cast<int64_t>(c0) - n);
    const int64_t cEnd = std::min<int64_t>(h.dwColumns, static_cast<int64_t>(c0) + n);
    const int64_t rFirst = std::max<int64_t>(0, static_cast<int64_t>(r0) - n);
    const int64_t rEnd = std::min<int64_t>(h.dwRows, static_cast<int64_t>(r0) + n);
    for (int64_t r = rFirst; r < rEnd; ++r) {
        for (int64_t c = cFirst; c < cEnd; ++c) {
            // The window is cut to the grid, and LoadPlants made sure that the entries cover it.
            const strGrassPoint& p = m_pPoints[c + r * h.dwColumns];
            vm::Float3 grid{};
            GetGridPoint(&grid, static_cast<uint32_t>(c), static_cast<uint32_t>(r));
            // The range is measured to the grid point without its offset, so an instance may stand
            // up to about 2.5 m beyond it.
            if (Horizontal(grid, m_vCamera) > range || p.byPrefab == 0 || p.byPrefab == 255)
                continue;
            AddGrassInstance(p, vm::Float3{grid.x + OffsetX(p.byOffset), p.fHeight, grid.z + OffsetZ(p.byOffset)});
        }
    }
}

void EPlantGrassMgr::AddGrassInstance(const strGrassPoint& point, const vm::Float3& position)
{
    // Numbers past the table (229..254) have no prefab.
    if (point.byPrefab == 0 || point.byPrefab > MAX_GRASS_DEFS_PREFABS || point.byPrefab > m_dwPrefabs)
        return;
    const strGrassPrefab& entry = m_Prefabs[point.byPrefab - 1];
    // Drops '*' entries, whose index 228 is one past the end of m_Prefabs and must not reach the
    // next line.
    if (entry.dwIndex >= GRASS_NO_PREFAB)
        return;
    // Goes through dwIndex because a repeated name has no handle of its own; only the first entry
    // with that name has one.
    HOBJECT model = m_Prefabs[entry.dwIndex].hPrefab;
    const int level = LevelIndex(m_iGrassLevel.load(std::memory_order_relaxed));
    // At level 1 a tuft 25 m away keeps the full model and one 31 m away takes the level-of-detail
    // one. Level 0 and the low-spec setting use the latter at every distance. It also stands in
    // where the full model could not be created.
    if (entry.pDsc && entry.pDsc->hPrefab &&
        (Horizontal(position, m_vCamera) > GRASS_LOD_DISTANCE[level] || level == 0 ||
         m_bLodModels.load(std::memory_order_relaxed)))
        model = entry.pDsc->hPrefab;
    if (!model)
        return;
    strGrassInstanceTable* table = TableFor(model);
    if (!table)
        return;

    // The absolute y keeps grass from pointing down. Bytes (30, -80, 0) become (0.3, 0.8, 0) and,
    // normalised, about (0.35, 0.94, 0).
    vm::Float3 d{point.Direction[0] * 0.01f, std::fabs(point.Direction[1] * 0.01f), point.Direction[2] * 0.01f};
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A zero direction is divided by 1 and stays zero, instead of turning into NaN.
    if (length == 0.0f)
        length = 1.0f;
    d = {d.x / length, d.y / length, d.z / length};
    // After normalising the length is about 1 or exactly 0, so this branch serves points without a
    // direction. They get a horizontal one from PositionRandomVector.
    if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < MIN_DIRECTION) {
        PositionRandomVector(&position, &d);
        d.y = 0.0f;
        float flat = std::sqrt(d.x * d.x + d.z * d.z);
        if (flat == 0.0f)
            flat = 1.0f;
        d = {d.x / flat, 0.0f, d.z / flat};
    }
    strOrientation o;
    InitOrientation(&o);
    SetOrientationDirection(&d, &o);
    // Scale 0 keeps the height, 127 doubles it, -64 about halves it and -127 flattens the grass to
    // nothing.
    const float ys = std::fabs(1.0f + static_cast<float>(point.Scale) / 127.0f);
    StoreInstance(table, vm::MatrixScaling(1.0f, ys, 1.0f), vm::LoadFloat4x4(o.mRotation), position);
}

// Probes a square around the camera in 1.3 m steps and asks the plant manager which cell lies at
// each step. At level 0 that is 560 / 1.3, about 431 steps a side or some 186000 probes, which is
// why the fields are narrowed down first. The instances go on top of the grass already in the
// tables.
void EPlantGrassMgr::BuildCropInstances()
{
    const uint32_t fields = PlantMgr.m_dwGrass.load();
    if (!fields)
        return;
    const float range = CROP_RANGE[LevelIndex(m_iCropLevel.load(std::memory_order_relaxed))];
    const vm::Float3 camera = m_vCamera;
    // Only the fields whose box meets the walk's window are asked, and in a
    // row only those whose box spans its z: the same cells in the same
    // order as asking every field at every step.
    strFieldBoxView window[MAX_GRASS];
    const uint32_t listed = PlantMgr.ListFieldsMeeting(camera.x - range, camera.x + range, camera.z - range,
                                                       camera.z + range, camera.y, window);
    if (!listed)
        return;
    strFieldBoxView row[MAX_GRASS];
    // Far from the origin a step of 1.3 m may no longer move a float: the
    // walk ends there rather than repeating one place for ever.
    for (float z = camera.z - range; z < camera.z + range && z + CROP_STEP != z; z += CROP_STEP) {
        uint32_t inRow = 0;
        // A field without a box cannot be ruled out by z, so it stays in every row.
        for (uint32_t k = 0; k < listed; ++k)
            if (!window[k].bBoxed || (z >= window[k].fMinZ && z <= window[k].fMaxZ))
                row[inRow++] = window[k];
        if (!inRow)
            continue;
        for (float x = camera.x - range; x < camera.x + range && x + CROP_STEP != x; x += CROP_STEP) {
            int32_t field = -1;
            const strPlant* cell = PlantMgr.FindPlantAmong(vm::Float3{x, camera.y, z}, row, inRow, &field);
            // The number indexes m_Orchards in AddCropCell, so one outside the table is dropped
            // here.
            if (!cell || field < 0 || field >= MAX_GRASS)
                continue;
            AddCropCell(*cell, static_cast<uint32_t>(field), range);
        }
    }
}

void EPlantGrassMgr::AddCropCell(const strPlant& cell, uint32_t field, float range)
{
    // Read once and handed on, so the orchard test, the cut test and the choice of model all judge
    // the same state even if the cell is rewritten meanwhile.
    const uint32_t flags = PlantFlagsOf(cell);
    const bool orchard = PlantMgr.m_Orchards[field].bIsOrchard != 0;
    // In an orchard only cells of the grass kind are drawn by this walk.
    if (orchard && CropKindOf(flags) != PF_GRASS_KIND)
        return;
    const vm::Float3 centre{cell.fX, cell.fY, cell.fZ};
    const float d = Horizontal(centre, m_vCamera);
    if (d > range)
        return;
    // The thinning hashes the position scaled by 0.01, while AddCropInstance hashes the plain one.
    // With one shared hash, only even values would be left beyond 60 m, which would skew the model
    // pick and make every height change an increase.
    const vm::Float3 hashed{centre.x * 0.01f, centre.y * 0.01f, centre.z * 0.01f};
    float f = 1.0f;
    if (!CropThinning(d, PositionHash(&hashed), &f))
        return;
    // Replaces the thinning factor rather than multiplying it, so cut orchard grass has the same
    // width at any distance.
    if (orchard && (flags & PF_CUT))
        f = ORCHARD_CUT_SCALE;
    AddCropInstance(flags, centre, f);
}

// The tests build on each other: cells kept beyond 120 m are a subset of those kept beyond 60 m,
// so moving away only removes cells. At 130 m hash 6 passes the first test but fails the second,
// as 6 & 3 is 2; hash 8 stays with factor 1.4, and at 150 m with 1.8. The factor is written only
// when the cell is kept.
bool EPlantGrassMgr::CropThinning(float d, uint32_t h, float* scale)
{
    float f = 1.0f;
    if (d > THIN_HALF) {
        if (h & 1u)
            return false;
        f = 1.2f;
    }
    if (d > THIN_QUARTER) {
        if (h & 3u)
            return false;
        f = 1.4f;
    }
    if (d > THIN_LARGE)
        f = 1.8f;
    *scale = f;
    return true;
}

void EPlantGrassMgr::AddCropInstance(uint32_t flags, const vm::Float3& p, float f)
{
    if (!(flags & PF_EXISTS))
        return;
    const uint32_t kind = CropKindOf(flags);
    // Kinds count from 1 and the table from 0. Kind 0 or one past the table falls back to entry 0,
    // which for kind 0 matters only when worked ground is marked cut.
    const int k = (kind >= 1 && kind <= MAX_CROPS) ? static_cast<int>(kind) - 1 : 0;
    const uint32_t hash = PositionHash(&p);
    const strCropModels* list = nullptr;
    // Ground with no crop and no work on it. Odd hashes are left out, so about half of its cells
    // draw grass. The test precedes the cut test, so a cut mark does not change such ground.
    if (!kind && !(flags & (PF_SOWN | PF_CULTIVATED | PF_PLOUGHED))) {
        if (hash & 1u)
            return;
        list = &CropTable[GRASS_CROP].prefab0;
    } else if (flags & PF_CUT) {
        list = &CropTable[k].prefab_cut;
    } else if (!kind) {
        // Worked ground without a crop stays bare.
        return;
    } else {
        // Stages 1 to 3 take the first three lists, and any higher stage takes prefab3.
        switch (StageOf(flags)) {
        case 0: return;
        case 1: list = &CropTable[k].prefab0; break;
        case 2: list = &CropTable[k].prefab1; break;
        case 3: list = &CropTable[k].prefab2; break;
        default: list = &CropTable[k].prefab3; break;
        }
    }
    // Limits the pick to the list's array; an empty list must leave before the modulo, which would
    // divide by zero.
    const uint32_t count = std::min<uint32_t>(list->dwCount, CROP_LIST_MODELS);
    if (!count)
        return;
    const uint32_t pick = hash % count;
    HOBJECT model = list->hPrefabs[pick];
    // Without a descriptor the defaults of entry 0 apply: a free turn, offsets of up to 2 m, no
    // height change and no level-of-detail model.
    const strPlantDsc* dsc = list->pDscs[pick] ? list->pDscs[pick] : &PlantDsc.Records[0];
    // Unlike the grass, the crops switch at 18 m for both upper levels.
    if (dsc->hPrefab && (Horizontal(p, m_vCamera) > CROP_LOD_DISTANCE ||
                         LevelIndex(m_iCropLevel.load(std::memory_order_relaxed)) == 0 ||
                         m_bLodModels.load(std::memory_order_relaxed)))
        model = dsc->hPrefab;
    if (!model)
        return;
    strGrassInstanceTable* table = TableFor(model);
    if (!table)
        return;

    float angle = 0.0f;
    // -1 allows quarter turns only: hash 6 gives index 2, a turn of -90 degrees. 1 allows any
    // angle, and 0 leaves the model unturned.
    if (dsc->random_rotation == -1) {
        constexpr float TURNS[4] = {0.0f, 0.5f * std::numbers::pi_v<float>, -0.5f * std::numbers::pi_v<float>,
                                    std::numbers::pi_v<float>};
        angle = TURNS[hash & 3u];
    } else if (dsc->random_rotation == 1) {
        angle = PositionRandom(&p, 2.0f * std::numbers::pi_v<float>);
    }
    float height = 1.0f;
    // The lowest hash bit picks the sign: with r 0.15 an odd hash gives height 0.85 and an even
    // one 1.15.
    if (dsc->random_height > 0.01f) {
        const float r = PositionRandom(&p, dsc->random_height);
        height = (hash & 1u) ? 1.0f - r : 1.0f + r;
    }
    // Computed from the cell position alone, so a plant does not jump when the tables are rebuilt.
    // For x 10.5 and z 4 the sums are 32.25 and 25.75; with random_position 2 the shifts are 0.5 m
    // and 1.5 m.
    const float dx = Frac(p.x * 2.5f + p.z * 1.5f) * dsc->random_position;
    const float dz = Frac(p.x * 1.5f + p.z * 2.5f) * dsc->random_position;
    // The thinning factor widens the plant in x and z only; the height comes from the descriptor.
    StoreInstance(table, vm::MatrixScaling(f, height, f), vm::MatrixRotationY(angle),
                  vm::Float3{p.x + dx, p.y, p.z + dz});
}

// ---- Upload (main thread) -------------------------------------------------------------------

void EPlantGrassMgr::CheckIfRebuild()
{
    // Set by the worker after a finished pass; from then until the upload clears it, new passes
    // return at once.
    if (!m_bTablesBuilt.load())
        return;
    const double start = plat::Seconds();
    UploadInstanceTables(pImmediateContext);
    const double took = plat::Seconds() - start;
    if (took >= SLOW_UPLOAD)
        LogFloatB("Czas PlantMgr.CheckIfRebuild: ", took);
}

void EPlantGrassMgr::UploadInstanceTables(gpu::Context* context)
{
    for (uint32_t i = 0; i < static_cast<uint32_t>(MAX_GRASS_INSTANCE_TABLES); ++i) {
        // Reset first, so a table that is empty or has no buffer is not drawn with the previous
        // upload's handle and count.
        m_hRenderPrefab[i] = nullptr;
        m_dwRenderCount[i] = 0;
        const strGrassInstanceTable& table = m_pTables[i];
        if (!table.hPrefab || !table.dwCount)
            continue;
        // Made at first use with room for all 1024 instances, so it can be kept for any later
        // count until ReleaseInstanceBuffers.
        if (!m_pInstanceCB[i] && g_pDevice)
            m_pInstanceCB[i] =
                g_pDevice->CreateBuffer({GRASS_TABLE_BYTES, gpu::Usage::Default, gpu::BIND_CONSTANT_BUFFER}, nullptr);
        if (!m_pInstanceCB[i]) {
            LogUnsigned("FAILED to create CBWorld dla EPlantGrassMgr instance ", i);
            continue;
        }
        // Only the instances drawn: count x 64 bytes.
        if (context) {
            const gpu::Box box{0, 0, 0, table.dwCount * 64u, 1, 1};
            context->UpdateSubresource(m_pInstanceCB[i], &box, table.Matrices);
        }
        m_hRenderPrefab[i] = table.hPrefab;
        m_dwRenderCount[i] = table.dwCount;
    }
    // Cleared last, because the worker may refill the tables from then on. It is cleared even if a
    // buffer could not be made, so that table waits for the next rebuild.
    m_bTablesBuilt.store(false);
}

void EPlantGrassMgr::ReleaseInstanceBuffers()
{
    for (int i = 0; i < MAX_GRASS_INSTANCE_TABLES; ++i) {
        gpu::SafeRelease(m_pInstanceCB[i]);
        m_hRenderPrefab[i] = nullptr;
        m_dwRenderCount[i] = 0;
    }
}

// ---- Drawing (main thread) ---------------------------------------------------------------

void EPlantGrassMgr::Render(gpu::Context* context)
{
    // Runs before the setting is tested, so the worker keeps following the camera while grass
    // drawing is off.
    CaptureWorkerInputs();
    if (!g_Settings.DrawGrass) {
        Console.SetValue("NumRenderedGrassMeshes", 0.0f, 0);
        return;
    }
    DrawTables(context ? context : pImmediateContext);
}

void EPlantGrassMgr::RenderBackCam()
{
    // Draws the tables as last uploaded; no inputs are captured here, so this view does not move
    // the centre of the rebuilds.
    if (g_Settings.DrawGrass)
        DrawTables(pImmediateContext);
}

uint32_t EPlantGrassMgr::DrawTables(gpu::Context* ctx)
{
    if (!ctx)
        return 0;
    // The instanced-mesh layout: its mesh stream is the 56-byte one; the
    // shader reads the instance matrices from register b4 by instance number.
    ctx->SetInputLayout(g_pArInstancedVertexLayout);
    ctx->SetTopology(gpu::Topology::TriangleList);
    ctx->SetDepthStencilState(g_pDepthDefault, GRASS_STENCIL_REF);
    ctx->SetBlendState(g_pBlendOpaque);
    EffectMgr.Apply(g_iPGrassEffect, ctx);
    ctx->SetRasterizerState(g_pRasterizerCullNone);
    gpu::Buffer* frame[2] = {g_pCBMatrices, g_pCBSceneParams};
    ctx->SetConstantBuffers(gpu::Stage::Vertex, 0, 2, frame);
    ctx->SetConstantBuffers(gpu::Stage::Pixel, 0, 2, frame);
    ctx->SetConstantBuffers(gpu::Stage::Vertex, 3, 1, &g_pCBMovementParams);

    uint32_t draws = 0;
    const strTexture* lastTexture = nullptr;
    for (uint32_t i = 0; i < static_cast<uint32_t>(MAX_GRASS_INSTANCE_TABLES); ++i) {
        const HOBJECT object = m_hRenderPrefab[i];
        const uint32_t count = m_dwRenderCount[i];
        // Handle and count come from the last upload, not from the worker's tables, which may be
        // in the middle of a rebuild.
        if (!object || !count || !m_pInstanceCB[i])
            continue;
        const strMesh* mesh = object->pStrMesh;
        if (!mesh || !mesh->pVertexBuffer || !mesh->pIndexBuffer) {
            LogStr2(object->szFileName, " - brak pMesh!");
            continue;
        }
        // One material serves the whole mesh, that of its first subset. Consecutive tables with
        // the same texture, such as the overflow tables of one model, skip the binding.
        if (mesh->dwNumSubsets) {
            strTexture* texture = Renderer.FindTexture(mesh->SubsetTextures[0]);
            if (texture && texture != lastTexture)
                Renderer.BindMaterial(texture, ctx, true, false);
            lastTexture = texture;
        }
        // Table i has its own buffer, and its instance numbers start at 0, matching the order in
        // which StoreInstance wrote the matrices.
        ctx->SetConstantBuffers(gpu::Stage::Vertex, GRASS_INSTANCE_SLOT, 1, &m_pInstanceCB[i]);
        gpu::Buffer* stream = mesh->pVertexBuffer;
        const uint32_t stride = GRASS_VERTEX_BYTES, offset = 0;
        ctx->SetVertexBuffers(0, 1, &stream, &stride, &offset);
        ctx->SetIndexBuffer(mesh->pIndexBuffer, gpu::IndexFormat::Uint32, 0);
        // The mesh's triangles; each subset's indices count from its first vertex.
        for (uint32_t s = 0; s < mesh->dwNumSubsets && s < MAX_MESH_SUBSETS; ++s)
            ctx->DrawIndexedInstanced(mesh->SubsetFaceCount[s] * 3, count, mesh->SubsetFaceStart[s] * 3,
                                      static_cast<int32_t>(mesh->SubsetVertexStart[s]), 0);
        // Counts tables, not draw calls: a mesh with three subsets adds one.
        ++draws;
        if (g_Settings.Debug) {
            char line[512];
            std::snprintf(line, sizeof(line), "Render instancji #%u: %s, werteksow %u, trojkatow %u", i,
                          object->szFileName, mesh->dwNumVertices, mesh->dwNumFaces);
            LogLine(line);
        }
    }
    Console.SetValue("NumRenderedGrassDrawCalls", static_cast<float>(draws), 0);
    // Culling was turned off above so that blades show from both sides; back-face culling is set
    // again for what is drawn next.
    ctx->SetRasterizerState(g_pRasterizerCullBack);
    return draws;
}
