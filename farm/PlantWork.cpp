// The work queues of the main thread, their hand-over to the plant worker,
// and the worker's pass over the fields: whole-field jobs, tool items,
// growth, cut items, the field statistics and the vertex weights.
//
// A tool item walks only the cells its samples can reach (the grid is
// regular, 1.3 m from cell 0's centre); while tool work is open the field
// statistics follow each cell change through per-field counts and a changed
// field's weights are written once when the work closes.
#include "farm/PlantMgr.h"

#include "core/base/Log.h"
#include "core/engine/Settings.h"
#include "core/engine/WorkerThreads.h"
#include "environment/Env.h"
#include "farm/AnimalMgr.h"
#include "farm/PlantGrassMgr.h"
#include "farm/SiloMgr.h"
#include "multiplayer/Multi.h"
#include "ui/Menu.h"
#include "world/SaveMgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float WARNING_SECONDS = 5.0f;
constexpr uint32_t LOADED_REBUILD_FRAMES = 40;   // frames after a load in which every field is rebuilt

// Tool geometry.
constexpr int MAX_TOOL_SAMPLES = 128;
constexpr float SAMPLE_STEP = 0.5f;
constexpr float PREFILTER_SHARE = 0.6f;
constexpr float PREFILTER_MIN = 2.6f;
constexpr float REACH = 1.3f;
constexpr float FERTILISE_REACH = 12.0f;
constexpr float FERTILISE_PREFILTER = 15.0f;
constexpr float SPRAY_REACH = 3.0f;
constexpr float BEHIND_DOT = 0.1f;
constexpr float WARN_SHARE = 0.9f;
// The last cell may lie this far from where the pitch puts it before a
// field is walked whole rather than by its window.
constexpr float GRID_TOLERANCE = 0.5f;

// Growth thresholds (t1, t2, t3, t7) and the age of a crop of another year.
constexpr int32_t GROW_T[4] = {30, 60, 100, 140};
constexpr int32_t CORN_T[4] = {30, 80, 154, 186};
constexpr int32_t OTHER_YEAR_AGE = 200;

// Harvest.
constexpr float YIELD_SCALE = 0.1f;
constexpr float UNPLOUGHED_FACTOR = 0.5f;
constexpr float UNCULTIVATED_FACTOR = 0.65f;
constexpr float TREATED_FACTOR = 1.2f;
constexpr float EARLY_MONTH_FACTOR = 1.2f;
constexpr uint32_t EARLY_MONTHS = 3;
constexpr int SILO_CROPS = 6;   // crop indexes 0..5 go to the silos

constexpr uint32_t PF_TREATED = PF_FERTILISED | PF_SPRAYED;

// The 14 bits of a cell's flags the statistics read, packed: bits 0-3 (exists,
// sown, cultivated, ploughed), the crop kind, the stage and the cut bit,
// fertilised and sprayed.
constexpr int STAT_KEYS = 1 << 14;
constexpr uint32_t StatKey(uint32_t f)
{
    return (f & 0xFu) | ((f >> 4) & 0xF0u) | ((f >> 13) & 0xF00u) | ((f >> 17) & 0x3000u);
}
constexpr uint32_t StatFlags(uint32_t key)
{
    return (key & 0xFu) | ((key & 0xF0u) << 4) | ((key & 0xF00u) << 13) | ((key & 0x3000u) << 17);
}
static_assert(StatFlags(StatKey(0xFFFFFFFFu)) == (0xFu | PF_CROP_MASK | PF_STAGE_MASK | PF_CUT | PF_FERTILISED | PF_SPRAYED),
              "the statistics' bits survive the packing");
constexpr uint32_t PLOUGH_CLEARS = PF_SOWN | PF_CULTIVATED | PF_CROP_MASK | PF_CUT | PF_TREATED;
constexpr uint32_t GROUND_CLEARS = PF_SOWN | PF_CULTIVATED | PF_PLOUGHED | PF_TREATED;
constexpr uint32_t CULTIVATE_CLEARS = PF_SOWN | PF_CROP_MASK | PF_CUT | PF_TREATED;
constexpr uint32_t JOB_PLOUGH_CLEARS = PF_SOWN | PF_CULTIVATED | PF_CROP_MASK | PF_STAGE_MASK | PF_CUT;
constexpr uint32_t JOB_CULTIVATE_CLEARS = PF_SOWN | PF_CROP_MASK | PF_CUT;
constexpr uint32_t GROWTH_RESET_CLEARS = PF_SOWN | PF_CULTIVATED | PF_PLOUGHED | PF_CROP_MASK | PF_TREATED;
constexpr uint32_t ORCHARD_GROUND = PF_SOWN | PF_CULTIVATED | PF_PLOUGHED;

bool IsLate(uint32_t flags) { return StageOf(flags) >= 6; }

// What one tool item does to a cell each time one of its samples applies.
struct strToolRules {
    bool bWhole, bSow, bPlough, bCultivateOnly, bDrill, bFertilise, bSpray, bClear;
    bool bNotify;
    uint32_t dwCrop;
    float fPloughed, fCultivated;   // the field's shares before the item
    uint32_t dwDay, dwYear;
};

strToolRules DecodeWork(uint8_t workKind, uint8_t crop, uint8_t notify, const FieldState& state,
                        const strWorkerInputs& inputs)
{
    strToolRules rules{};
    rules.bWhole = (workKind & WK_WHOLE_FIELD) != 0;
    // A crop index past the crop table (network) would overflow the crop
    // kind bits: such a sow changes nothing.
    rules.bSow = (workKind & WK_SOW) != 0 && crop <= MAX_CROP_INDEX;
    rules.bPlough = (workKind & WK_PLOUGH) != 0;
    rules.bCultivateOnly = workKind == WK_CULTIVATE;
    rules.bDrill = (workKind & WK_CULTIVATE) != 0 && workKind != WK_CULTIVATE;
    rules.bFertilise = (workKind & WK_FERTILISE) != 0;
    rules.bClear = (workKind & WK_CLEAR) != 0;
    rules.bSpray = (workKind & WK_SPRAY) != 0;
    rules.bNotify = notify != 0;
    rules.dwCrop = crop;
    rules.fPloughed = state.fPloughed;
    rules.fCultivated = state.fCultivated;
    rules.dwDay = inputs.dwDayOfYear;
    rules.dwYear = inputs.dwYear;
    return rules;
}

// One applying sample on a cell's flags; a raised warning goes to *warning.
uint32_t WorkCell(uint32_t f, const strToolRules& rules, bool behind, uint32_t* warning)
{
    if (rules.bPlough) {
        if (f & PF_SOWN) {
            if (StageOf(f) < 6 && !(f & PF_CUT) && rules.bNotify)
                *warning = WW_DESTROY_CROP;
            f &= ~PF_CROP_MASK;
        }
        f = (f & ~PLOUGH_CLEARS) | PF_PLOUGHED;
    }
    // The combine's clearing reaches past its cutting: a crop still standing
    // keeps its ground until it is cut, so the harvest reads the work done.
    if (rules.bClear && !((f & PF_CROP_MASK) && !(f & PF_CUT)))
        f &= ~GROUND_CLEARS;
    if (rules.bCultivateOnly) {
        if (!(f & PF_PLOUGHED) && rules.bNotify && rules.fPloughed <= WARN_SHARE)
            *warning = WW_CULTIVATE_UNPLOUGHED;
        if (f & PF_SOWN) {
            if (StageOf(f) < 6 && !(f & PF_CUT) && rules.bNotify)
                *warning = WW_DESTROY_CROP;
            f &= ~(PF_CROP_MASK | PF_CUT);
        }
        f = (f & ~CULTIVATE_CLEARS) | PF_CULTIVATED;
    }
    if (rules.bSow && (f & PF_EXISTS)) {
        if (!(f & PF_PLOUGHED)) {
            if (rules.bNotify && rules.fPloughed <= WARN_SHARE)
                *warning = WW_SOW_UNPLOUGHED;
        } else if (!(f & PF_CULTIVATED) && !rules.bDrill && rules.bNotify && rules.fCultivated <= WARN_SHARE) {
            *warning = WW_SOW_UNCULTIVATED;
        }
        if (f & PF_SOWN) {
            const uint32_t stage = StageOf(f);
            if (stage >= 1 && stage <= 5 && !(f & PF_CUT) && rules.bNotify)
                *warning = WW_DESTROY_CROP;
            f &= ~PF_CROP_MASK;
        }
        f = StampSowing(f, rules.dwCrop, rules.dwDay, rules.dwYear);
        if (rules.bDrill)
            f |= PF_CULTIVATED;
        f &= ~(PF_STAGE_MASK | PF_CUT);
    }
    if (rules.bFertilise && (behind || rules.bWhole))
        f |= PF_FERTILISED;
    if (rules.bSpray && (behind || rules.bWhole))
        f |= PF_SPRAYED;
    return f;
}

// The horizontal unit vector of (x, z); zero stays zero.
void Flat(float x, float z, float* ux, float* uz)
{
    const float len = std::sqrt(x * x + z * z);
    *ux = len > 0.0f ? x / len : 0.0f;
    *uz = len > 0.0f ? z / len : 0.0f;
}

// The counts' share of one existing cell's flags, added (+1) or taken away (-1).
void CountCell(EPlantMgr::strFieldCounts& c, uint32_t f, int sign)
{
    const uint32_t d = static_cast<uint32_t>(sign);
    const bool late = IsLate(f);
    c.dwCells += d;
    if (f & PF_PLOUGHED)
        c.dwPloughed += d;
    if (f & PF_CULTIVATED)
        c.dwCultivated += d;
    if ((f & PF_SOWN) && !late)
        c.dwSown += d;
    if ((f & PF_CUT) && !late)
        c.dwCut += d;
    if (f & PF_TREATED) {
        if (late)
            c.dwLateTreated += d;
        else
            c.dwTreated += d;
    }
    const uint32_t kind = CropKindOf(f);
    if (kind >= 1 && kind <= FIELD_STAT_CROPS && !late && !(f & PF_CUT)) {
        c.dwCrop[kind - 1] += d;
        const uint32_t stage = StageOf(f);
        if (stage >= 3 && stage <= 5)
            c.dwRipe += d;
    }
}

void StoreCounts(FieldState& s, const EPlantMgr::strFieldCounts& c)
{
    const float q = c.dwCells ? 1.0f / static_cast<float>(c.dwCells) : 1.0f;
    s.fPloughed = static_cast<float>(c.dwPloughed) * q;
    s.fCultivated = static_cast<float>(c.dwCultivated) * q;
    s.fSown = static_cast<float>(c.dwSown) * q;
    s.fCut = static_cast<float>(c.dwCut) * q;
    s.fTreated = static_cast<float>(c.dwTreated) * q;
    s.fZero = 0.0f;
    s.fRipe = static_cast<float>(c.dwRipe) * q;
    for (int k = 0; k < FIELD_STAT_CROPS; ++k)
        s.fCrop[k] = static_cast<float>(c.dwCrop[k]) * q;
}

// The ground and treatment weights of a cell (orchard ground on orchards).
void WriteWeights(strFieldVertex& v, uint32_t f, bool orchard)
{
    float g[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (orchard)
        g[3] = 1.0f;
    else if (f & PF_SOWN)
        g[2] = 1.0f;
    else if (f & PF_CULTIVATED)
        g[1] = 1.0f;
    else if (f & PF_PLOUGHED)
        g[0] = 1.0f;
    std::memcpy(v.fGround, g, sizeof(g));
    const float t[4] = {(f & PF_FERTILISED) ? 1.0f : 0.0f, (f & PF_SPRAYED) ? 1.0f : 0.0f, 0.0f, 0.0f};
    std::memcpy(v.fTreatment, t, sizeof(t));
}

// The cell range [x0..x1] x [z0..z1] of the grid holding every cell whose
// centre may lie within the box; false when the grid is not regular enough
// to say (the caller then walks every cell).
struct strWindow {
    uint32_t dwX0, dwX1, dwZ0, dwZ1;
    bool bEmpty;
};

bool GridWindow(const strField& g, float xlo, float xhi, float zlo, float zhi, strWindow* w)
{
    if (g.dwSzer == 0 || g.dwWys == 0 || static_cast<uint64_t>(g.dwSzer) * g.dwWys != g.dwPlants)
        return false;
    const strPlant& first = g.pPlants[0];
    const strPlant& last = g.pPlants[g.dwPlants - 1];
    const float x0 = first.fX, z0 = first.fZ;
    const float lastX = x0 + static_cast<float>(g.dwSzer - 1) * PLANT_CELL_SIZE;
    const float lastZ = z0 + static_cast<float>(g.dwWys - 1) * PLANT_CELL_SIZE;
    if (!(std::fabs(last.fX - lastX) <= GRID_TOLERANCE) || !(std::fabs(last.fZ - lastZ) <= GRID_TOLERANCE))
        return false;
    if (!std::isfinite(xlo) || !std::isfinite(xhi) || !std::isfinite(zlo) || !std::isfinite(zhi))
        return false;
    // One cell of margin each side covers the rounding of stored centres.
    const float fx0 = (xlo - x0) * PLANT_CELL_INVERSE - 1.0f;
    const float fx1 = (xhi - x0) * PLANT_CELL_INVERSE + 1.0f;
    const float fz0 = (zlo - z0) * PLANT_CELL_INVERSE - 1.0f;
    const float fz1 = (zhi - z0) * PLANT_CELL_INVERSE + 1.0f;
    const float maxX = static_cast<float>(g.dwSzer - 1), maxZ = static_cast<float>(g.dwWys - 1);
    w->bEmpty = fx1 < 0.0f || fz1 < 0.0f || fx0 > maxX || fz0 > maxZ || fx0 > fx1 || fz0 > fz1;
    if (w->bEmpty)
        return true;
    w->dwX0 = fx0 <= 0.0f ? 0u : static_cast<uint32_t>(fx0);
    w->dwZ0 = fz0 <= 0.0f ? 0u : static_cast<uint32_t>(fz0);
    w->dwX1 = fx1 >= maxX ? g.dwSzer - 1 : static_cast<uint32_t>(std::ceil(fx1));
    w->dwZ1 = fz1 >= maxZ ? g.dwWys - 1 : static_cast<uint32_t>(std::ceil(fz1));
    return true;
}

} // namespace

// ---- Queues and hand-over (main thread) -------------------------------------------

namespace {

bool SameToolWork(const ToolWorkItem& x, const ToolWorkItem& y)
{
    const auto same = [](const vm::Float3& p, const vm::Float3& q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
    return x.WorkKind == y.WorkKind && x.byCrop == y.byCrop && x.byField == y.byField && same(x.vA, y.vA) &&
           same(x.vB, y.vB) && same(x.vC, y.vC) && x.bNotify == y.bNotify;
}

} // namespace

void EPlantMgr::QueueCutPlant(int32_t field, int32_t cell, uint8_t clearCrop)
{
    if (m_dwCutQueue >= static_cast<uint32_t>(MAX_PLANT_QUEUE))
        return;
    m_CutQueue[m_dwCutQueue++] = CutPlantItem{field, cell, clearCrop};
}

void EPlantMgr::QueueToolWork(uint8_t workKind, uint8_t field, const vm::Float3* a, const vm::Float3* b,
                              const vm::Float3* c, uint8_t crop, uint8_t notify)
{
    if (QueueToolWorkUnsent(workKind, field, a, b, c, crop, notify) && Multi.m_bMultiOn)
        Multi.SendFieldWork(workKind, field, *a, *b, c ? *c : vm::Float3{}, crop, notify);
}

bool EPlantMgr::QueueToolWorkUnsent(uint8_t workKind, uint8_t field, const vm::Float3* a, const vm::Float3* b,
                                    const vm::Float3* c, uint8_t crop, uint8_t notify)
{
    // An item without its segment could only be refused by the worker.
    if (!a || !b || m_dwToolQueue >= static_cast<uint32_t>(MAX_PLANT_QUEUE))
        return false;
    ToolWorkItem item{};
    item.WorkKind = workKind;
    item.byCrop = crop;
    item.byField = field;
    item.vA = *a;
    item.vB = *b;
    item.vC = c ? *c : vm::Float3{};
    item.bNotify = notify;
    // An item equal to the last one queued would change nothing more: a
    // machine standing at work hands over one item per hand-over, and the
    // queue keeps its room for other machines' work. It is still sent.
    if (m_dwToolQueue == 0 || !SameToolWork(m_ToolQueue[m_dwToolQueue - 1], item))
        m_ToolQueue[m_dwToolQueue++] = item;
    return true;
}

void EPlantMgr::HandOverToWorker()
{
    if (!TryLockWorker(EWorker::Plants, PLANT_HANDOVER_WAIT))
        return;
    CaptureWorkerInputs();
    if (m_dwCutQueue > 0 && m_dwCutInbox == 0) {
        std::copy_n(m_CutQueue, m_dwCutQueue, m_CutInbox);
        m_dwCutInbox = m_dwCutQueue;
        m_dwCutQueue = 0;
    }
    if (m_dwToolQueue > 0 && m_dwToolInbox == 0) {
        std::copy_n(m_ToolQueue, m_dwToolQueue, m_ToolInbox);
        m_dwToolInbox = m_dwToolQueue;
        m_dwToolQueue = 0;
    }
    // What the worker's passes left for the game.
    strWorkerResults& r = m_WorkerResults;
    if (r.dwWarning) {
        Panel.m_dwWarning = r.dwWarning;
        Panel.m_fWarningTime = WARNING_SECONDS;
    }
    for (int crop = 0; crop < CROP_TABLE_SIZE; ++crop)
        if (r.fHarvest[crop] > 0.0f)
            SiloMgr::AddHarvest(r.fHarvest[crop], crop);
    if (r.fSilage > 0.0f && CAnimalMgr::m_fSilage < CAnimalMgr::m_fSilageCapacity)
        CAnimalMgr::m_fSilage = std::min(CAnimalMgr::m_fSilage + r.fSilage, CAnimalMgr::m_fSilageCapacity);
    r = strWorkerResults{};
    UnlockWorker(EWorker::Plants);
}

void EPlantMgr::CaptureWorkerInputs()
{
    strWorkerInputs& in = m_WorkerInputs;
    in.dwDayOfYear = Env.m_dwDayOfYear;
    in.dwDayInMonth = Env.m_dwDayInMonth;
    in.dwMonth = Env.m_dwMonth;
    in.dwYear = Env.m_dwYear;
    in.bUpdateGrass = g_Settings.UpdateGrass ? 1 : 0;
    in.bWorldFromSave = SaveMgr.m_bWorldFromSave;
    in.dwFramesSinceLoad = SaveMgr.m_FramesSinceLoad;
    in.bTaken = 1;
}

void EPlantMgr::SetFieldJob(int slot, int32_t field, int32_t job)
{
    if (slot < 0 || slot >= FIELD_JOB_SLOTS)
        return;
    std::atomic_ref<int32_t>(m_FieldJobs.iField[slot]).store(field, std::memory_order_relaxed);
    std::atomic_ref<int32_t>(m_FieldJobs.iJob[slot]).store(job, std::memory_order_relaxed);
    m_FieldJobs.bPending[slot].store(1, std::memory_order_release);
}

// ---- The worker's pass ----------------------------------------------------------------

void EPlantMgr::MTUpdate()
{
    if (!m_bCellsLoaded.load() || m_dwGrass.load() == 0 || !m_WorkerInputs.bTaken || !m_WorkerInputs.bUpdateGrass)
        return;
    for (int slot = 0; slot < FIELD_JOB_SLOTS; ++slot) {
        if (!m_FieldJobs.bPending[slot].load(std::memory_order_acquire))
            continue;
        m_FieldJobs.bPending[slot].store(0, std::memory_order_relaxed);
        const int32_t field = std::atomic_ref<int32_t>(m_FieldJobs.iField[slot]).load(std::memory_order_relaxed);
        const int32_t job = std::atomic_ref<int32_t>(m_FieldJobs.iJob[slot]).load(std::memory_order_relaxed);
        MTZlecam(job, static_cast<uint32_t>(field));
        break;
    }
    DrainToolWork();
    const bool justLoaded =
        m_WorkerInputs.bWorldFromSave && m_WorkerInputs.dwFramesSinceLoad < LOADED_REBUILD_FRAMES;
    if (!m_bFieldDataReady.load() || justLoaded) {
        if (justLoaded)
            for (uint32_t f = 0; f < m_dwGrass.load(); ++f)
                RebuildFieldCells(f);
        const bool grown = UpdateGrowth();
        const bool cut = ApplyCutItems();
        // The crops standing on the cells are built again with their new
        // stages, wherever the camera stands.
        if (grown || cut)
            PlantGrassMgr.m_bCellsChanged.store(true);
    }
    RefreshCurrentFieldCut();
}

void EPlantMgr::MTZlecam(int32_t job, uint32_t field)
{
    // A field index from a job slot is checked before it picks a record.
    if (field >= m_dwGrass.load() || field >= static_cast<uint32_t>(MAX_GRASS))
        return;
    LogUnsigned("PlantMgr MTZlecam pole ", field);
    LogInt("PlantMgr MTZlecam iSelectedWork == ", job);
    strField& g = m_Grass[field];
    if (!g.pPlants || g.dwPlants == 0) {
        LogLine("PlantMgr MTZlecam pole brak dwPlants");
        return;
    }
    const uint32_t day = m_WorkerInputs.dwDayOfYear, year = m_WorkerInputs.dwYear;
    const float soil = job == FJ_HARVEST ? GetSoilYieldFactor(field) : 1.0f;
    const bool earlyMonth = m_WorkerInputs.dwMonth < EARLY_MONTHS;
    for (uint32_t k = 0; k < g.dwPlants; ++k) {
        strPlant& cell = g.pPlants[k];
        uint32_t f = PlantFlagsOf(cell);
        if (job == FJ_PLOUGH) {
            f = (f & ~JOB_PLOUGH_CLEARS) | PF_PLOUGHED;
        } else if (job == FJ_CULTIVATE) {
            f = (f & ~JOB_CULTIVATE_CLEARS) | PF_CULTIVATED;
        } else if (job >= FJ_SOW_FIRST && job <= FJ_SOW_LAST) {
            if (f & PF_EXISTS)
                f = StampSowing(f, static_cast<uint32_t>(job - FJ_SOW_FIRST), day, year);
        } else if (job == FJ_HARVEST) {
            const uint32_t kind = CropKindOf(f);
            if ((f & PF_EXISTS) && kind && !(f & PF_CUT)) {
                // A crop kind past the crop table (a file) yields nothing.
                if (IsRipe(f) && kind <= CROP_TABLE_SIZE) {
                    const int crop = static_cast<int>(kind - 1);
                    float y = soil * m_fCropYield[crop] * YIELD_SCALE;
                    if (!(f & PF_PLOUGHED))
                        y *= UNPLOUGHED_FACTOR;
                    if (!(f & PF_CULTIVATED))
                        y *= UNCULTIVATED_FACTOR;
                    if (f & PF_FERTILISED)
                        y *= TREATED_FACTOR;
                    if (f & PF_SPRAYED)
                        y *= TREATED_FACTOR;
                    if (earlyMonth)
                        y *= EARLY_MONTH_FACTOR;
                    if (crop == CROP_CORN)
                        m_WorkerResults.fSilage += 1.0f;
                    if (crop < SILO_CROPS)
                        m_WorkerResults.fHarvest[crop] += y;
                }
                f |= PF_CUT;
            }
            f &= ~GROUND_CLEARS;
        }
        SetPlantFlags(cell, f);
    }
    RebuildFieldCells(field);
    UpdateFieldStats(field);
}

void EPlantMgr::DrainToolWork()
{
    BeginToolWork();
    const uint32_t count = std::min<uint32_t>(m_dwToolInbox, MAX_PLANT_QUEUE);
    for (uint32_t i = 0; i < count; ++i) {
        const ToolWorkItem& item = m_ToolInbox[i];
        if (item.byField >= m_dwGrass.load())
            continue;
        ApplyToolWork(item.WorkKind, &item.vA, &item.vB, &item.vC, item.byField, item.byCrop, item.bNotify);
    }
    m_dwToolInbox = 0;
    EndToolWork();
}

void EPlantMgr::BeginToolWork()
{
    ++m_dwCountsGeneration;
    m_bToolWorkOpen = 1;
}

void EPlantMgr::EndToolWork()
{
    m_bToolWorkOpen = 0;
    ++m_dwCountsGeneration;
    for (uint32_t f = 0; f < static_cast<uint32_t>(MAX_GRASS); ++f)
        if (m_bWeightsPending[f])
            RebuildFieldCells(f);
}

bool EPlantMgr::ApplyToolWork(uint8_t workKind, const vm::Float3* a, const vm::Float3* b, const vm::Float3* c,
                              uint32_t field, uint8_t crop, uint8_t notify)
{
    if (!a || !b || field >= static_cast<uint32_t>(MAX_GRASS) || field >= m_dwGrass.load())
        return false;
    strField& g = m_Grass[field];
    if (g.dwPlants == 0)
        return false;
    const bool orchard = m_Orchards[field].bIsOrchard != 0;
    // Weights are written when tool work closes; orchards (whose weights
    // also change their cells) and work outside it at once.
    const bool deferred = m_bToolWorkOpen && !orchard;
    if (workKind == WK_NONE) {
        if (deferred && g.pVertices && g.pPlants)
            m_bWeightsPending[field] = 1;
        else
            RebuildFieldCells(field);
        return true;
    }
    const strToolRules rules = DecodeWork(workKind, crop, notify, m_FieldState[field], m_WorkerInputs);

    // Geometry: the midpoint, the pre-filter sphere, the reach and the samples.
    const vm::Float3 A = *a, B = *b;
    const vm::Float3 M{(A.x + B.x) * 0.5f, (A.y + B.y) * 0.5f, (A.z + B.z) * 0.5f};
    const float dx = B.x - A.x, dy = B.y - A.y, dz = B.z - A.z;
    const float L = std::sqrt(dx * dx + dz * dz);
    float R = std::max(PREFILTER_SHARE * L, PREFILTER_MIN);
    float r = REACH;
    if (rules.bFertilise) {
        r = FERTILISE_REACH;
        R = FERTILISE_PREFILTER;
    }
    if (rules.bSpray)
        r = SPRAY_REACH;
    vm::Float3 samples[MAX_TOOL_SAMPLES];
    int n = 0;
    samples[n++] = A;
    if (L < SAMPLE_STEP) {
        samples[n++] = B;
    } else {
        float len = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (len == 0.0f)
            len = 1.0f;
        const vm::Float3 s{dx / len * SAMPLE_STEP, dy / len * SAMPLE_STEP, dz / len * SAMPLE_STEP};
        for (int k = 1; static_cast<float>(k) * SAMPLE_STEP <= L && n < MAX_TOOL_SAMPLES; ++k) {
            const float fk = static_cast<float>(k);
            samples[n++] = vm::Float3{A.x + s.x * fk, A.y + s.y * fk, A.z + s.z * fk};
        }
        if (n < MAX_TOOL_SAMPLES - 1)
            samples[n++] = B;
    }
    if (!g.pPlants) {
        LogStr2("!m_Grass[dw].pPlants ", g.szMeshes[0]);
        return false;
    }
    float cx = 0.0f, cz = 0.0f;
    Flat(c ? c->x : 0.0f, c ? c->z : 0.0f, &cx, &cz);

    // The cells to walk: every cell for whole-field work, else the window
    // of cells within reach of a sample and inside the pre-filter sphere.
    strWindow w{0, g.dwSzer ? g.dwSzer - 1 : 0, 0, 0, false};
    bool windowed = false;
    if (!rules.bWhole) {
        float xlo = samples[0].x, xhi = xlo, zlo = samples[0].z, zhi = zlo;
        for (int i = 1; i < n; ++i) {
            xlo = std::min(xlo, samples[i].x);
            xhi = std::max(xhi, samples[i].x);
            zlo = std::min(zlo, samples[i].z);
            zhi = std::max(zhi, samples[i].z);
        }
        xlo = std::max(xlo - r, M.x - R);
        xhi = std::min(xhi + r, M.x + R);
        zlo = std::max(zlo - r, M.z - R);
        zhi = std::min(zhi + r, M.z + R);
        windowed = GridWindow(g, xlo, xhi, zlo, zhi, &w);
        if (windowed && w.bEmpty) {
            w = strWindow{1, 0, 1, 0, true};
        }
    }

    strFieldCounts& counts = m_FieldCounts[field];
    const bool counted = deferred && counts.dwGeneration == m_dwCountsGeneration;
    uint32_t warning = 0;
    bool changed = false;
    const auto workCell = [&](uint32_t k) {
        strPlant& cell = g.pPlants[k];
        if (!rules.bWhole) {
            const float ex = cell.fX - M.x, ey = cell.fY - M.y, ez = cell.fZ - M.z;
            if (!(std::sqrt(ex * ex + ey * ey + ez * ez) < R))
                return;
        }
        // Every applying sample does the same to the cell and a second one
        // finds it as the first left it: one or two applications say all.
        int applying = 0;
        if (rules.bWhole) {
            applying = std::min(n, 2);
        } else {
            for (int i = 0; i < n && applying < 2; ++i) {
                const float hx = cell.fX - samples[i].x, hz = cell.fZ - samples[i].z;
                if (std::sqrt(hx * hx + hz * hz) < r)
                    ++applying;
            }
        }
        if (!applying)
            return;
        bool behind = false;
        if (rules.bFertilise || rules.bSpray) {
            float vx = 0.0f, vz = 0.0f;
            Flat(M.x - cell.fX, M.z - cell.fZ, &vx, &vz);
            behind = vx * cx + vz * cz > BEHIND_DOT;
        }
        const uint32_t before = PlantFlagsOf(cell);
        uint32_t f = WorkCell(before, rules, behind, &warning);
        if (applying > 1)
            f = WorkCell(f, rules, behind, &warning);
        if (f == before)
            return;
        changed = true;
        SetPlantFlags(cell, f);
        if (counted && (f & PF_EXISTS)) {
            CountCell(counts, before, -1);
            CountCell(counts, f, +1);
        }
    };
    if (windowed) {
        for (uint32_t gz = w.dwZ0; gz <= w.dwZ1 && !w.bEmpty; ++gz)
            for (uint32_t gx = w.dwX0; gx <= w.dwX1; ++gx)
                workCell(gx + gz * g.dwSzer);
    } else {
        for (uint32_t k = 0; k < g.dwPlants; ++k)
            workCell(k);
    }
    if (warning)
        m_WorkerResults.dwWarning = warning;

    if (changed) {
        if (deferred)
            m_bWeightsPending[field] = 1;
        else
            RebuildFieldCells(field);
    }
    if (!counted || !windowed) {
        UpdateFieldStats(field);
        return changed;
    }
    // The statistics from the counts. Late cells lose their treatment here
    // as a recount would; only this item's window can hold any.
    if (counts.dwLateTreated) {
        if (m_bWeightsPending[field])
            RebuildFieldCells(field);   // the weights show them as the item left them
        for (uint32_t gz = w.dwZ0; gz <= w.dwZ1 && !w.bEmpty; ++gz)
            for (uint32_t gx = w.dwX0; gx <= w.dwX1; ++gx) {
                strPlant& cell = g.pPlants[gx + gz * g.dwSzer];
                const uint32_t f = PlantFlagsOf(cell);
                if ((f & PF_EXISTS) && IsLate(f) && (f & PF_TREATED)) {
                    SetPlantFlags(cell, f & ~PF_TREATED);
                    --counts.dwLateTreated;
                }
            }
    }
    StoreCounts(m_FieldState[field], counts);
    return changed;
}

bool EPlantMgr::UpdateGrowth()
{
    const uint32_t d = m_WorkerInputs.dwDayOfYear;
    const uint32_t parity = m_WorkerInputs.dwYear & 1u;
    const uint32_t parityBit = parity ? PF_YEAR : 0u;
    const uint32_t monthDay = m_WorkerInputs.dwDayInMonth & 0xFFu;
    // The stage of a crop of this year by its sowing day (0..255, none later
    // than today), for the usual thresholds, corn's and orchard grass's.
    uint8_t stageOf[3][256];
    for (int set = 0; set < 3; ++set) {
        const int32_t* t = set == 1 ? CORN_T : GROW_T;
        const int32_t t1 = set == 2 ? -1 : t[0];
        for (uint32_t day = 0; day < 256; ++day) {
            const int32_t age = std::max<int32_t>(static_cast<int32_t>(d) - static_cast<int32_t>(day), 0);
            stageOf[set][day] = static_cast<uint8_t>(age > t[3] ? 7 : age > t[2] ? 3 : age > t[1] ? 2 : age > t1 ? 1 : 0);
        }
    }
    bool changed = false;
    const uint32_t fields = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
    for (uint32_t field = 0; field < fields; ++field) {
        strField& g = m_Grass[field];
        if (!g.pPlants || g.dwPlants == 0)
            continue;
        const bool orchard = m_Orchards[field].bIsOrchard != 0;
        // Table set per crop kind (0..15) on this field.
        uint8_t setOf[16];
        for (uint32_t kind = 0; kind < 16; ++kind)
            setOf[kind] = kind == CROP_CORN + 1 ? 1 : (kind == PF_GRASS_KIND && orchard) ? 2 : 0;
        strPlant* const plants = g.pPlants;
        const uint32_t count = g.dwPlants;
        // A cell's new flags depend on its flags alone: neighbouring cells
        // alike (most of a field) reuse the last answer.
        const auto grow = [&](uint32_t f) {
            if (!(f & PF_EXISTS))
                return f;
            if (!(f & PF_CROP_MASK)) {
                if (!orchard)
                    return f;
                f = (f & ~(PF_CROP_MASK | PF_DAY_MASK | PF_YEAR)) | (PF_GRASS_KIND << PF_CROP_SHIFT) |
                    (monthDay << PF_DAY_SHIFT) | parityBit;
            }
            if (orchard && (f & PF_YEAR) != parityBit)
                f = (f & ~(PF_DAY_MASK | PF_YEAR | PF_CUT)) | parityBit;
            const bool sameYear = (f & PF_YEAR) == parityBit;
            const uint32_t sown = SowingDayOf(f);
            if ((sown > d && sameYear) || (IsLate(f) && !sameYear))
                return (f & ~(GROWTH_RESET_CLEARS | PF_YEAR)) | parityBit;
            // A crop of another year is 200 days old: withered whatever its kind.
            static_assert(OTHER_YEAR_AGE > CORN_T[3] && OTHER_YEAR_AGE > GROW_T[3]);
            const uint32_t stage = sameYear ? stageOf[setOf[CropKindOf(f)]][sown] : 7u;
            return (f & ~PF_STAGE_MASK) | (stage << PF_STAGE_SHIFT);
        };
        uint32_t lastIn = PlantFlagsOf(plants[0]);
        uint32_t lastOut = grow(lastIn);
        for (uint32_t k = 0; k < count; ++k) {
            strPlant& cell = plants[k];
            const uint32_t before = PlantFlagsOf(cell);
            if (before != lastIn) {
                lastIn = before;
                lastOut = grow(before);
            }
            if (lastOut != before && cell.iCellTag != -1) {
                SetPlantFlags(cell, lastOut);
                changed = true;
            }
        }
    }
    return changed;
}

bool EPlantMgr::ApplyCutItems()
{
    bool changed = false;
    const uint32_t count = std::min<uint32_t>(m_dwCutInbox, MAX_PLANT_QUEUE);
    for (uint32_t i = 0; i < count; ++i) {
        const CutPlantItem& item = m_CutInbox[i];
        if (item.iField < 0 || static_cast<uint32_t>(item.iField) >= m_dwGrass.load() || item.iField >= MAX_GRASS)
            continue;
        strField& g = m_Grass[item.iField];
        if (!g.pPlants || item.iCell < 0 || static_cast<uint32_t>(item.iCell) >= g.dwPlants)
            continue;
        strPlant& cell = g.pPlants[item.iCell];
        const uint32_t before = PlantFlagsOf(cell);
        uint32_t f = (before | PF_CUT) & ~(PF_SOWN | PF_CULTIVATED | PF_PLOUGHED);
        if (item.bClearCrop)
            f &= ~PF_CROP_MASK;
        if (f != before) {
            SetPlantFlags(cell, f);
            changed = true;
        }
    }
    m_dwCutInbox = 0;
    return changed;
}

void EPlantMgr::RefreshCurrentFieldCut()
{
    const uint32_t field = m_dwCurrentField;
    if (field >= static_cast<uint32_t>(MAX_GRASS))
        return;
    const strField& g = m_Grass[field];
    uint32_t cells = 0, cut = 0;
    if (g.pPlants) {
        const strPlant* const plants = g.pPlants;
        const uint32_t count = g.dwPlants;
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t f = PlantFlagsOf(plants[k]);
            if (!(f & PF_EXISTS))
                continue;
            ++cells;
            if ((f & PF_CUT) && !(CropKindOf(f) == PF_GRASS_KIND && IsLate(f)))
                ++cut;
        }
    }
    m_FieldState[field].fCut = cells ? std::min(static_cast<float>(cut) / static_cast<float>(cells), 1.0f) : 0.0f;
}

void EPlantMgr::UpdateFieldStats(uint32_t field)
{
    if (field >= m_dwGrass.load() || field >= static_cast<uint32_t>(MAX_GRASS))
        return;
    strField& g = m_Grass[field];
    FieldState& s = m_FieldState[field];
    strFieldCounts& c = m_FieldCounts[field];
    c = strFieldCounts{};
    if (!g.pPlants || g.dwPlants == 0) {
        s.iGrowsCopy = g.iGrows;
        s.fRand1 = 0.05f + 0.05f * (static_cast<float>(NextRand()) / 32768.0f);
        s.fRand2 = 0.0f;
        StoreCounts(s, c);
        return;
    }
    // Counted in locals, two counts to a 64-bit word (low and high half).
    uint64_t groundCounts = 0;   // ploughed, cultivated
    uint64_t cropCounts = 0;     // sown, treated
    uint64_t cutCounts = 0;      // cut, ripe
    uint32_t cells = 0;
    uint32_t crops[FIELD_STAT_CROPS] = {};
    const auto countKind = [&](uint32_t f, uint32_t n) {
        if (!(f & PF_EXISTS))
            return;
        const bool late = IsLate(f);
        cells += n;
        groundCounts += (((f >> 3) & 1u) | (static_cast<uint64_t>((f >> 2) & 1u) << 32)) * n;
        if (late)
            return;
        cropCounts += (((f >> 1) & 1u) | (static_cast<uint64_t>((f & PF_TREATED) != 0) << 32)) * n;
        if (f & PF_CUT) {
            cutCounts += n;
            return;
        }
        const uint32_t kind = CropKindOf(f);
        if (kind - 1u < static_cast<uint32_t>(FIELD_STAT_CROPS)) {
            crops[kind - 1u] += n;
            cutCounts += static_cast<uint64_t>(StageOf(f) - 3u <= 2u ? n : 0u) << 32;
        }
    };
    // The cells by the bits the statistics read: cells alike (most of a
    // field) a run at a time into a table of those bits, then each kind
    // present counted once.
    strPlant* const plants = g.pPlants;
    const uint32_t count = g.dwPlants;
    static thread_local uint32_t s_Kinds[STAT_KEYS];   // zero between calls
    static thread_local uint16_t s_Present[STAT_KEYS];
    uint32_t present = 0;
    const auto addRun = [&](uint32_t f, uint32_t n) {
        const uint32_t key = StatKey(f);
        if (s_Kinds[key] == 0)
            s_Present[present++] = static_cast<uint16_t>(key);
        s_Kinds[key] += n;
    };
    uint32_t runFlags = PlantFlagsOf(plants[0]), runStart = 0;
    for (uint32_t k = 1; k < count; ++k) {
        const uint32_t f = PlantFlagsOf(plants[k]);
        if (f != runFlags) {
            addRun(runFlags, k - runStart);
            runFlags = f;
            runStart = k;
        }
    }
    addRun(runFlags, count - runStart);
    bool lateTreated = false;
    for (uint32_t i = 0; i < present; ++i) {
        const uint32_t f = StatFlags(s_Present[i]);
        lateTreated = lateTreated || ((f & PF_EXISTS) && IsLate(f) && (f & PF_TREATED));
    }
    if (lateTreated) {
        // Withered cells lose their treatment; the weights keep showing the
        // treatment the last change left.
        if (m_bWeightsPending[field])
            RebuildFieldCells(field);
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t f = PlantFlagsOf(plants[k]);
            if ((f & PF_EXISTS) && IsLate(f) && (f & PF_TREATED))
                SetPlantFlags(plants[k], f & ~PF_TREATED);
        }
    }
    for (uint32_t i = 0; i < present; ++i) {
        const uint16_t key = s_Present[i];
        countKind(StatFlags(key) & ~(IsLate(StatFlags(key)) ? PF_TREATED : 0u), s_Kinds[key]);
        s_Kinds[key] = 0;
    }
    c.dwCells = cells;
    c.dwPloughed = static_cast<uint32_t>(groundCounts);
    c.dwCultivated = static_cast<uint32_t>(groundCounts >> 32);
    c.dwSown = static_cast<uint32_t>(cropCounts);
    c.dwTreated = static_cast<uint32_t>(cropCounts >> 32);
    c.dwCut = static_cast<uint32_t>(cutCounts);
    c.dwRipe = static_cast<uint32_t>(cutCounts >> 32);
    for (int crop = 0; crop < FIELD_STAT_CROPS; ++crop)
        c.dwCrop[crop] = crops[crop];
    StoreCounts(s, c);
    c.dwGeneration = m_Orchards[field].bIsOrchard ? 0 : m_dwCountsGeneration;
}

void EPlantMgr::RebuildFieldCells(uint32_t field)
{
    if (field >= m_dwGrass.load() || field >= static_cast<uint32_t>(MAX_GRASS))
        return;
    m_bWeightsPending[field] = 0;
    strField& g = m_Grass[field];
    if (!g.pVertices || !g.pPlants)
        return;
    PlantGrassMgr.m_bCellsChanged.store(true);
    const bool orchard = m_Orchards[field].bIsOrchard != 0;
    strPlant* const plants = g.pPlants;
    strFieldVertex* const vertices = g.pVertices;
    const uint32_t count = g.dwPlants, written = g.dwVertices;
    for (uint32_t k = 0; k < count; ++k) {
        strPlant& cell = plants[k];
        uint32_t f = PlantFlagsOf(cell);
        if (orchard) {
            const uint32_t grass = (f & ~PF_CROP_MASK) | ORCHARD_GROUND | (PF_GRASS_KIND << PF_CROP_SHIFT);
            if (grass != f) {
                f = grass;
                SetPlantFlags(cell, f);
            }
        }
        if (k < written)
            WriteWeights(vertices[k], f, orchard);
    }
    m_Coverings[field].bUploadPending.store(1);
    m_bFieldDataReady.store(true);
}
