// The plant worker and its queues: the hand-over (a full queue, a busy
// inbox, a thread holding the plant mutex, the results reaching the game),
// whole-field jobs, the rules of tool items and their warnings, the samples
// of a long segment, the fertiliser's direction, growth by the calendar,
// whole-field harvests, the statistics, the vertex weights, and the
// optimised worker against the plain one on a seeded mix of work.
#include "farm/PlantMgr.h"

#include "core/engine/Settings.h"
#include "core/engine/WorkerThreads.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "farm/AnimalMgr.h"
#include "farm/SiloMgr.h"
#include "multiplayer/Multi.h"
#include "tests/farm/FarmTestSupport.h"
#include "tests/multiplayer/SentRecords.h"
#include "tests/farm/PlantWorkReference.h"
#include "ui/Menu.h"
#include "world/SaveMgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr float PITCH = 1.3f;

// Cells of a test field: exists, sown, cultivated, ploughed, crop index c
// (kind c + 1), sowing day, stage.
constexpr uint32_t Crop(uint32_t index) { return (index + 1) << 8; }
constexpr uint32_t Day(uint32_t day) { return day << 12; }
constexpr uint32_t Stage(uint32_t stage) { return stage << 21; }
constexpr uint32_t E = 1u, SOWN = 2u, CULT = 4u, PLOUGHED = 8u, PARITY = 1u << 20, CUT = 1u << 24,
                   FERT = 1u << 29, SPRAY = 1u << 30;

// A field built in memory: a regular grid from (x0, z0) on y = 0, every
// cell with the same flags, one vertex per cell.
uint32_t AddField(EPlantMgr& mgr, uint32_t szer, uint32_t wys, float x0, float z0, uint32_t flags,
                  float pitch = PITCH)
{
    const uint32_t field = mgr.m_dwGrass.load();
    strField& g = mgr.m_Grass[field];
    g.dwSzer = szer;
    g.dwWys = wys;
    g.dwPlants = szer * wys;
    std::snprintf(g.szMeshes[0], FIELD_NAME_CHARS, "field%02u", field);
    if (g.dwPlants) {
        g.pPlants = new strPlant[g.dwPlants];
        g.pVertices = new strFieldVertex[g.dwPlants]();
        g.dwVertices = g.dwPlants;
        for (uint32_t gz = 0; gz < wys; ++gz)
            for (uint32_t gx = 0; gx < szer; ++gx) {
                strPlant& p = g.pPlants[gx + gz * szer];
                p = strPlant{x0 + static_cast<float>(gx) * pitch, 0.0f, z0 + static_cast<float>(gz) * pitch, flags, 0};
                g.pVertices[gx + gz * szer].vPos[0] = p.fX;
                g.pVertices[gx + gz * szer].vPos[2] = p.fZ;
            }
    }
    mgr.m_dwGrass.store(field + 1);
    mgr.m_bCellsLoaded.store(1);
    return field;
}

void FreeFields(EPlantMgr& mgr)
{
    for (strField& g : mgr.m_Grass) {
        delete[] g.pPlants;
        delete[] g.pVertices;
        g.pPlants = nullptr;
        g.pVertices = nullptr;
    }
    mgr.m_dwGrass.store(0);
}

uint32_t FlagsAt(EPlantMgr& mgr, uint32_t field, uint32_t gx, uint32_t gz)
{
    const strField& g = mgr.m_Grass[field];
    return PlantFlagsOf(g.pPlants[gx + gz * g.dwSzer]);
}

vm::Float3 CellCentre(EPlantMgr& mgr, uint32_t field, uint32_t gx, uint32_t gz)
{
    const strPlant& p = mgr.m_Grass[field].pPlants[gx + gz * mgr.m_Grass[field].dwSzer];
    return vm::Float3{p.fX, p.fY, p.fZ};
}

class PlantWorkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pMgr = std::make_unique<EPlantMgr>();
        m_Day = Env.m_dwDayOfYear;
        m_Year = Env.m_dwYear;
        m_Month = Env.m_dwMonth;
        m_MonthDay = Env.m_dwDayInMonth;
        Panel.m_dwWarning = 0;
        Panel.m_fWarningTime = 0.0f;
        farmtest::GiveSilos();
    }
    void TearDown() override
    {
        CloseUpdateThreads();
        FreeFields(*m_pMgr);
        Env.m_dwDayOfYear = m_Day;
        Env.m_dwYear = m_Year;
        Env.m_dwMonth = m_Month;
        Env.m_dwDayInMonth = m_MonthDay;
        Multi.m_bMultiOn = 0;
        g_Settings.UpdateGrass = 1;
        SiloMgr::ReleaseAll();
    }
    EPlantMgr& Mgr() { return *m_pMgr; }

    std::unique_ptr<EPlantMgr> m_pMgr;
    uint32_t m_Day = 0, m_Year = 0, m_Month = 0, m_MonthDay = 0;
};

// ---- Hand-over -------------------------------------------------------------------

TEST_F(PlantWorkTest, HandOverMovesWholeQueuesIntoEmptyInboxesOnly)
{
    StartUpdateThreads();   // the workers' mutexes, no thread
    EPlantMgr& mgr = Mgr();
    const vm::Float3 a{1, 0, 2}, b{3, 0, 4}, c{0, 0, 1};

    // 600 items: the first 512 are queued (and sent while multiplayer is on), the rest lost.
    {
        multitest::SentRecords sent;
        for (int i = 0; i < 600; ++i)
            mgr.QueueToolWork(WK_PLOUGH, static_cast<uint8_t>(i % 7), &a, &b, &c, static_cast<uint8_t>(i % 11), 1);
        EXPECT_EQ(sent.OfType(514).size(), 512u);
    }
    mgr.HandOverToWorker();
    ASSERT_EQ(mgr.m_dwToolInbox, 512u);
    EXPECT_EQ(mgr.m_dwToolQueue, 0u);
    EXPECT_EQ(mgr.m_ToolInbox[511].byField, 511 % 7);
    EXPECT_EQ(mgr.m_ToolInbox[511].byCrop, 511 % 11);
    EXPECT_FLOAT_EQ(mgr.m_ToolInbox[511].vB.z, 4.0f);

    // While the worker still holds 20 items, new ones wait in the queue, in order.
    mgr.m_dwToolInbox = 20;
    for (int i = 0; i < 5; ++i)
        mgr.QueueToolWork(WK_SOW, static_cast<uint8_t>(i), &a, &b, &c, 2, 0);
    mgr.HandOverToWorker();
    EXPECT_EQ(mgr.m_dwToolInbox, 20u);
    EXPECT_EQ(mgr.m_dwToolQueue, 5u);
    mgr.m_dwToolInbox = 0;
    mgr.HandOverToWorker();
    ASSERT_EQ(mgr.m_dwToolInbox, 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(mgr.m_ToolInbox[i].byField, i);

    // A full cut inbox does not hold tool items back, and the reverse.
    mgr.m_dwCutInbox = MAX_PLANT_QUEUE;
    mgr.m_dwToolInbox = 0;
    mgr.QueueCutPlant(1, 2, 1);
    mgr.QueueToolWork(WK_CLEAR, 0, &a, &a, &c, 0, 0);
    mgr.HandOverToWorker();
    EXPECT_EQ(mgr.m_dwCutQueue, 1u);
    EXPECT_EQ(mgr.m_dwToolInbox, 1u);
    mgr.m_dwCutInbox = 0;
    mgr.QueueToolWork(WK_CLEAR, 0, &a, &a, &c, 0, 0);
    mgr.HandOverToWorker();
    EXPECT_EQ(mgr.m_dwCutInbox, 1u);
    EXPECT_EQ(mgr.m_CutInbox[0].iCell, 2);
    EXPECT_EQ(mgr.m_dwToolQueue, 1u);

    // 600 cut items: 512 kept.
    mgr.m_dwCutQueue = 0;
    for (int i = 0; i < 600; ++i)
        mgr.QueueCutPlant(0, i, 0);
    EXPECT_EQ(mgr.m_dwCutQueue, 512u);
    EXPECT_EQ(mgr.m_CutQueue[511].iCell, 511);
}

TEST_F(PlantWorkTest, HandOverSkipsWhileTheWorkerHoldsItsMutexAndKeepsTheItems)
{
    EPlantMgr& mgr = Mgr();
    const vm::Float3 a{0, 0, 0};
    mgr.QueueToolWork(WK_PLOUGH, 0, &a, &a, &a, 0, 1);
    // No worker mutex yet: nothing moves.
    mgr.HandOverToWorker();
    EXPECT_EQ(mgr.m_dwToolQueue, 1u);

    StartUpdateThreads();
    std::atomic<bool> held{false}, release{false};
    std::thread worker([&] {
        WorkerLock lock(EWorker::Plants);
        held.store(true);
        while (!release.load())
            std::this_thread::sleep_for(1ms);
    });
    while (!held.load())
        std::this_thread::sleep_for(1ms);
    mgr.m_WorkerResults.dwWarning = WW_DESTROY_CROP;
    for (int frame = 0; frame < 3; ++frame) {
        mgr.QueueCutPlant(0, frame, 0);
        const auto start = std::chrono::steady_clock::now();
        mgr.HandOverToWorker();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    }
    EXPECT_EQ(mgr.m_dwToolQueue, 1u);
    EXPECT_EQ(mgr.m_dwCutQueue, 3u);
    EXPECT_EQ(mgr.m_dwToolInbox, 0u);
    EXPECT_EQ(Panel.m_dwWarning, 0u);   // results wait for the mutex too
    release.store(true);
    worker.join();

    mgr.HandOverToWorker();
    EXPECT_EQ(mgr.m_dwToolInbox, 1u);
    ASSERT_EQ(mgr.m_dwCutInbox, 3u);
    EXPECT_EQ(mgr.m_CutInbox[2].iCell, 2);
    EXPECT_EQ(Panel.m_dwWarning, WW_DESTROY_CROP);
    EXPECT_FLOAT_EQ(Panel.m_fWarningTime, 5.0f);
}

TEST_F(PlantWorkTest, HandOverAppliesTheWorkersResultsOnce)
{
    StartUpdateThreads();
    EPlantMgr& mgr = Mgr();
    const float silage = CAnimalMgr::m_fSilage, capacity = CAnimalMgr::m_fSilageCapacity;
    CAnimalMgr::m_fSilage = 90.0f;
    CAnimalMgr::m_fSilageCapacity = 100.0f;
    mgr.m_WorkerResults.fHarvest[0] = 120.0f;
    mgr.m_WorkerResults.fHarvest[5] = 7.5f;
    mgr.m_WorkerResults.fSilage = 25.0f;
    mgr.HandOverToWorker();
    EXPECT_FLOAT_EQ(farmtest::Stored(0), 120.0f);
    EXPECT_FLOAT_EQ(farmtest::Stored(5), 7.5f);
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fSilage, 100.0f);   // capped
    EXPECT_EQ(Panel.m_dwWarning, 0u);                 // none raised
    mgr.HandOverToWorker();
    EXPECT_FLOAT_EQ(farmtest::Stored(0), 120.0f);
    CAnimalMgr::m_fSilage = silage;
    CAnimalMgr::m_fSilageCapacity = capacity;
}

// The plant worker's pass on a manager of the test.
std::atomic<EPlantMgr*> s_pWorked{nullptr};
void WorkedPass()
{
    if (EPlantMgr* mgr = s_pWorked.load())
        mgr->MTUpdate();
}

TEST_F(PlantWorkTest, RealWorkerTakesHandedOverWorkAndJobs)
{
    EPlantMgr& mgr = Mgr();
    const uint32_t f = AddField(mgr, 20, 20, 0, 0, E | SOWN | Crop(0) | Day(10) | Stage(1));
    Env.m_dwDayOfYear = 50;
    Env.m_dwYear = 0;
    s_pWorked.store(&mgr);
    SetWorkerPass(EWorker::Plants, WorkedPass);
    for (int frame = 0; frame < 3; ++frame)
        StartUpdateThreads();   // the mutexes, the terrain thread, the plant thread
    ASSERT_TRUE(WorkerThreadStarted(EWorker::Plants));

    // The main thread queues a plough over a growing crop and hands it over
    // once a frame; the cells change on the worker, the warning comes back.
    const vm::Float3 a = CellCentre(mgr, f, 4, 5), b = CellCentre(mgr, f, 6, 5), ahead{0, 0, 1};
    mgr.QueueToolWork(WK_PLOUGH, static_cast<uint8_t>(f), &a, &b, &ahead, 0, 1);
    const auto waitFor = [&](auto done) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!done() && std::chrono::steady_clock::now() < end) {
            mgr.HandOverToWorker();
            std::this_thread::sleep_for(5ms);
        }
        return done();
    };
    EXPECT_TRUE(waitFor([&] { return (FlagsAt(mgr, f, 5, 5) & PLOUGHED) && Panel.m_dwWarning == WW_DESTROY_CROP; }));
    EXPECT_EQ(FlagsAt(mgr, f, 5, 5) & (SOWN | PF_CROP_MASK), 0u);
    EXPECT_EQ(mgr.m_dwToolQueue, 0u);

    // A hired worker's job goes through its slot without the mutex.
    mgr.SetFieldJob(0, static_cast<int32_t>(f), FJ_CULTIVATE);
    EXPECT_TRUE(waitFor([&] { return (FlagsAt(mgr, f, 19, 19) & CULT) != 0; }));
    CloseUpdateThreads();
    SetWorkerPass(EWorker::Plants, nullptr);
    s_pWorked.store(nullptr);
}

// ---- Whole-field jobs and harvests -----------------------------------------------------

TEST_F(PlantWorkTest, JobsRunOneAPassFromTheirSlots)
{
    EPlantMgr& mgr = Mgr();
    const uint32_t f = AddField(mgr, 4, 4, 0, 0, E | SOWN | Crop(2) | Stage(2) | FERT);
    Env.m_dwDayOfYear = 33;
    Env.m_dwYear = 1;
    mgr.SetFieldJob(4, f, FJ_PLOUGH);     // no such slot
    mgr.SetFieldJob(-1, f, FJ_PLOUGH);
    mgr.SetFieldJob(2, f, FJ_PLOUGH);
    mgr.SetFieldJob(3, f, FJ_SOW_FIRST + 4);
    mgr.MTUpdate();
    EXPECT_TRUE(mgr.m_FieldJobs.bPending[2].load());   // no calendar handed over yet
    EXPECT_EQ(FlagsAt(mgr, f, 1, 1), E | SOWN | Crop(2) | Stage(2) | FERT);
    g_Settings.UpdateGrass = 0;
    mgr.CaptureWorkerInputs();
    mgr.MTUpdate();
    EXPECT_TRUE(mgr.m_FieldJobs.bPending[2].load());   // the worker is switched off
    g_Settings.UpdateGrass = 1;
    mgr.CaptureWorkerInputs();
    mgr.m_bCellsLoaded.store(0);
    mgr.MTUpdate();
    EXPECT_TRUE(mgr.m_FieldJobs.bPending[2].load());   // no cells read yet
    mgr.m_bCellsLoaded.store(1);
    mgr.m_bFieldDataReady.store(true);                // growth waits for the upload
    mgr.MTUpdate();
    EXPECT_FALSE(mgr.m_FieldJobs.bPending[2].load());
    EXPECT_TRUE(mgr.m_FieldJobs.bPending[3].load());
    // Plough: sown, cultivated, crop, stage and cut go; ploughed; treatment stays.
    EXPECT_EQ(FlagsAt(mgr, f, 1, 1), E | PLOUGHED | FERT);
    EXPECT_FLOAT_EQ(mgr.m_FieldState[f].fPloughed, 1.0f);
    EXPECT_FLOAT_EQ(mgr.m_Grass[f].pVertices[5].fGround[0], 1.0f);
    mgr.MTUpdate();
    EXPECT_FALSE(mgr.m_FieldJobs.bPending[3].load());
    EXPECT_EQ(FlagsAt(mgr, f, 3, 3), E | PLOUGHED | FERT | SOWN | Crop(4) | Day(33) | PARITY);

    // Cultivate keeps stage bits; an unknown code and a field past the table change nothing.
    SetPlantFlags(mgr.m_Grass[f].pPlants[0], E | SOWN | Crop(0) | Stage(3) | CUT);
    mgr.MTZlecam(FJ_CULTIVATE, f);
    EXPECT_EQ(FlagsAt(mgr, f, 0, 0), E | CULT | Stage(3));
    mgr.MTZlecam(FJ_DUSTING, f);
    mgr.MTZlecam(FJ_PLOUGH, f + 1);
    mgr.MTZlecam(FJ_PLOUGH, 0xFFFFFFFFu);
    EXPECT_EQ(FlagsAt(mgr, f, 0, 0), E | CULT | Stage(3));
}

TEST_F(PlantWorkTest, WholeFieldHarvestsReachTheSilosThroughTheHandOver)
{
    StartUpdateThreads();
    struct Case {
        const char* what;
        uint32_t flags;      // of each of the 1000 cells (40 x 25)
        uint32_t month;
        int crop;            // where the harvest goes
        float units;
        float silage;
        float silageCapacity = 400.0f;
    };
    // Yield column 12 (crop 0), x 0.1, soil class A.
    const Case cases[] = {
        {"ploughed, cultivated", E | SOWN | CULT | PLOUGHED | Crop(0) | Stage(3), 4, 0, 1200.0f, 0.0f},
        {"not ploughed", E | SOWN | CULT | Crop(0) | Stage(4), 4, 0, 600.0f, 0.0f},
        {"not cultivated, early month", E | SOWN | PLOUGHED | Crop(0) | Stage(5), 2, 0, 936.0f, 0.0f},
        {"fertilised and sprayed", E | SOWN | CULT | PLOUGHED | Crop(0) | Stage(3) | FERT | SPRAY, 4, 0, 1728.0f, 0.0f},
        {"unripe", E | SOWN | CULT | PLOUGHED | Crop(0) | Stage(2), 4, 0, 0.0f, 0.0f},
        {"corn: silage, 1.5 a cell", E | SOWN | CULT | PLOUGHED | Crop(1) | Stage(3), 4, 1, 1500.0f, 400.0f},
        // 1 of silage a ripe cell below the capacity.
        {"corn: 1 of silage a cell", E | SOWN | CULT | PLOUGHED | Crop(1) | Stage(3), 4, 1, 1500.0f, 1000.0f,
         5000.0f},
        {"month 3 is no longer early", E | SOWN | CULT | PLOUGHED | Crop(0) | Stage(3), 3, 0, 1200.0f, 0.0f},
        {"potatoes: no silo", E | SOWN | CULT | PLOUGHED | Crop(8) | Stage(3), 4, 8, 0.0f, 0.0f},
        {"crop kind 12 from a file", E | SOWN | CULT | PLOUGHED | (12u << 8) | Stage(3), 4, 0, 0.0f, 0.0f},
        {"already cut", E | CUT | CULT | PLOUGHED | Crop(0) | Stage(3), 4, 0, 0.0f, 0.0f},
    };
    const float silage = CAnimalMgr::m_fSilage, capacity = CAnimalMgr::m_fSilageCapacity;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EPlantMgr& mgr = Mgr();
        FreeFields(mgr);
        farmtest::GiveSilos();
        CAnimalMgr::m_fSilage = 0.0f;
        CAnimalMgr::m_fSilageCapacity = c.silageCapacity;
        Env.m_dwMonth = c.month;
        mgr.CaptureWorkerInputs();
        const uint32_t f = AddField(mgr, 40, 25, 0, 0, c.flags);
        mgr.m_Grass[f].bySoilClass = 0;
        mgr.SetFieldJob(1, f, FJ_HARVEST);
        mgr.MTUpdate();
        EXPECT_FLOAT_EQ(farmtest::Stored(c.crop), 0.0f);   // not before the hand-over
        mgr.HandOverToWorker();
        EXPECT_NEAR(farmtest::Stored(c.crop), c.units, 0.05f);
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fSilage, c.silage);
        // Every cell: cut when it had a crop, ground and treatment bits gone.
        const uint32_t after = FlagsAt(mgr, f, 7, 9);
        EXPECT_EQ(after & (SOWN | CULT | PLOUGHED | FERT | SPRAY), 0u);
        EXPECT_TRUE(after & CUT);
    }
    CAnimalMgr::m_fSilage = silage;
    CAnimalMgr::m_fSilageCapacity = capacity;
}

// ---- Tool items ------------------------------------------------------------------------

TEST_F(PlantWorkTest, ToolRulesAndWarnings)
{
    struct Case {
        const char* what;
        uint8_t work;
        uint8_t crop;
        uint8_t notify;
        float ploughedShare, cultivatedShare;   // the field's statistics before the item
        uint32_t before, after;
        uint32_t warning;
    };
    const uint32_t growing = E | SOWN | CULT | PLOUGHED | Crop(1) | Day(5) | Stage(2) | FERT | SPRAY;
    // Day 40 of year 3 (parity 1).
    const uint32_t sown3 = SOWN | Crop(3) | Day(40) | PARITY;
    const Case cases[] = {
        {"plough a growing crop", WK_PLOUGH, 0, 1, 0, 0, growing, E | PLOUGHED | Day(5) | Stage(2), WW_DESTROY_CROP},
        {"hired worker ploughs it", WK_PLOUGH, 0, 0, 0, 0, growing, E | PLOUGHED | Day(5) | Stage(2), 0},
        {"plough a withered crop", WK_PLOUGH, 0, 1, 0, 0, E | SOWN | Crop(1) | Stage(7), E | PLOUGHED | Stage(7), 0},
        {"plough a cut crop", WK_PLOUGH, 0, 1, 0, 0, E | SOWN | CUT | Crop(1) | Stage(3), E | PLOUGHED | Stage(3), 0},
        {"cultivate unploughed", WK_CULTIVATE, 0, 1, 0.9f, 0, E | FERT, E | CULT, WW_CULTIVATE_UNPLOUGHED},
        {"cultivate unploughed, field mostly ploughed", WK_CULTIVATE, 0, 1, 0.95f, 0, E, E | CULT, 0},
        {"cultivate a cut crop", WK_CULTIVATE, 0, 1, 1, 0, E | PLOUGHED | SOWN | Crop(0) | CUT,
         E | PLOUGHED | CULT, 0},
        {"cultivate a growing crop", WK_CULTIVATE, 0, 1, 1, 0, E | PLOUGHED | SOWN | Crop(0) | Stage(0),
         E | PLOUGHED | CULT, WW_DESTROY_CROP},
        // Both samples (A and B) reach the cell: the second finds it cultivated and raises 1 again.
        {"cultivate a growing crop, unploughed", WK_CULTIVATE, 0, 1, 0.5f, 0, E | SOWN | Crop(0) | Stage(1), E | CULT | Stage(1),
         WW_CULTIVATE_UNPLOUGHED},
        {"sow unploughed", WK_SOW, 3, 1, 0.5f, 0, E | CULT, E | CULT | sown3, WW_SOW_UNPLOUGHED},
        {"sow uncultivated", WK_SOW, 3, 1, 1, 0.9f, E | PLOUGHED, E | PLOUGHED | sown3, WW_SOW_UNCULTIVATED},
        {"sow uncultivated, field mostly cultivated", WK_SOW, 3, 1, 1, 0.91f, E | PLOUGHED, E | PLOUGHED | sown3, 0},
        {"cultivating drill", WK_SOW | WK_CULTIVATE, 3, 1, 1, 0, E | PLOUGHED, E | PLOUGHED | CULT | sown3, 0},
        {"sow over a just-sown crop", WK_SOW, 3, 1, 1, 1, E | PLOUGHED | CULT | SOWN | Crop(5) | Stage(0),
         E | PLOUGHED | CULT | sown3, 0},
        {"sow over a ripe crop", WK_SOW, 3, 1, 1, 1, E | PLOUGHED | CULT | SOWN | Crop(5) | Stage(3) | CUT,
         E | PLOUGHED | CULT | sown3, 0},
        {"sow over a growing crop", WK_SOW, 3, 1, 1, 1, E | PLOUGHED | CULT | SOWN | Crop(5) | Stage(3),
         E | PLOUGHED | CULT | sown3, WW_DESTROY_CROP},
        {"sow outside the field", WK_SOW, 3, 1, 0, 0, PLOUGHED, PLOUGHED, 0},
        {"sow crop index 10 (empty drill)", WK_SOW, 10, 0, 1, 1, E | PLOUGHED | CULT,
         E | PLOUGHED | CULT | SOWN | Crop(10) | Day(40) | PARITY, 0},
        {"sow crop index 11", WK_SOW, 11, 1, 0, 0, E | PLOUGHED, E | PLOUGHED, 0},
        {"clear the ground", WK_CLEAR, 0, 0, 0, 0, growing | CUT, E | Crop(1) | Day(5) | Stage(2) | CUT, 0},
        {"whole-field spray", WK_WHOLE_FIELD | WK_SPRAY, 0, 1, 0, 0, E, E | SPRAY, 0},
    };
    Env.m_dwDayOfYear = 40;
    Env.m_dwYear = 3;
    Mgr().CaptureWorkerInputs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EPlantMgr& mgr = Mgr();
        FreeFields(mgr);
        mgr.m_WorkerResults = strWorkerResults{};
        const uint32_t f = AddField(mgr, 5, 5, 10, 20, c.before);
        mgr.m_FieldState[f].fPloughed = c.ploughedShare;
        mgr.m_FieldState[f].fCultivated = c.cultivatedShare;
        const vm::Float3 at = CellCentre(mgr, f, 2, 2);
        const vm::Float3 ahead{0, 0, 1};
        mgr.ApplyToolWork(c.work, &at, &at, &ahead, f, c.crop, c.notify);
        EXPECT_EQ(FlagsAt(mgr, f, 2, 2), c.after);
        EXPECT_EQ(mgr.m_WorkerResults.dwWarning, c.warning);
        // The corner cell, 3.7 m away, is out of reach but for whole-field work.
        EXPECT_EQ(FlagsAt(mgr, f, 0, 0), (c.work & WK_WHOLE_FIELD) ? c.after : c.before);
    }
}

TEST_F(PlantWorkTest, ClearItemWorksWithinReachOfItsPoint)
{
    EPlantMgr& mgr = Mgr();
    // Stubble: the crop cut, its ground still worked.
    const uint32_t full = E | SOWN | CULT | PLOUGHED | FERT | SPRAY | Crop(2) | CUT;
    const uint32_t f = AddField(mgr, 11, 11, 0, 0, full);
    // Within reach, a crop still standing keeps its ground for the harvest
    // to read; worked ground without a crop is cleared like stubble.
    const uint32_t standing = E | SOWN | CULT | PLOUGHED | FERT | SPRAY | Crop(2) | Stage(3);
    const uint32_t bare = E | CULT | PLOUGHED | FERT;
    SetPlantFlags(mgr.m_Grass[f].pPlants[6 + 5 * 11], standing);
    SetPlantFlags(mgr.m_Grass[f].pPlants[4 + 4 * 11], standing);
    SetPlantFlags(mgr.m_Grass[f].pPlants[5 + 6 * 11], bare);
    // The point lies 0.3 m east and 0.2 m north of cell (5, 5) (6.5, 6.5).
    const vm::Float3 p{6.8f, 0.0f, 6.7f};
    const vm::Float3 c{0, 0, 1};
    EXPECT_TRUE(mgr.ApplyToolWork(WK_CLEAR, &p, &p, &c, f, 0, 1));
    struct Cell {
        uint32_t gx, gz;
        uint32_t after;
    };
    const Cell cells[] = {
        {5, 5, E | Crop(2) | CUT},   // 0.36 m
        {6, 5, standing},            // 1.02 m, standing
        {5, 6, E},                   // 1.14 m, no crop
        {4, 5, full},                // 1.61 m
        {5, 4, full},                // 1.53 m
        {6, 6, full},                // 1.49 m
        {4, 4, standing},            // 2.12 m
        {0, 0, full},
    };
    for (const Cell& c : cells)
        EXPECT_EQ(FlagsAt(mgr, f, c.gx, c.gz), c.after) << c.gx << "," << c.gz;
    EXPECT_FLOAT_EQ(mgr.m_Grass[f].pVertices[5 + 5 * 11].fGround[2], 0.0f);
    EXPECT_FLOAT_EQ(mgr.m_Grass[f].pVertices[4 + 5 * 11].fGround[2], 1.0f);
    // Unsown after the item: the cleared stubble (5, 5) and the bare cell.
    EXPECT_NEAR(mgr.m_FieldState[f].fSown, 119.0f / 121.0f, 1e-6f);
}

TEST_F(PlantWorkTest, LongSegmentStopsAt128Samples)
{
    struct Case {
        float length;   // from x = 0 along the row
        float x0;       // the row's first cell centre
        uint32_t cell;
        bool ploughed;
    };
    const Case cases[] = {
        // 100 m: A and 127 steps of 0.5 m reach 63.5 m; B is not added.
        {100.0f, 0.0f, 0, true},
        {100.0f, 0.0f, 49, true},     // 63.7 m
        {100.0f, 0.0f, 50, false},    // 65.0 m
        {100.0f, 0.0f, 77, false},    // 100.1 m, beside B
        // 62.7 m: A and 125 steps (62.5 m), then B.
        {62.7f, 0.2f, 49, true},      // 63.9 m: 1.2 m from B, 1.4 m from the last step
        {62.7f, 0.2f, 50, false},
        // 63.2 m: A and 126 steps (63.0 m) are 127 samples: B is not added.
        {63.2f, 0.7f, 49, false},     // 64.4 m: 1.2 m from B, 1.4 m from the last step
        {63.2f, 0.7f, 48, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.length << " m, cell " << c.cell);
        EPlantMgr& mgr = Mgr();
        FreeFields(mgr);
        const uint32_t f = AddField(mgr, 90, 1, c.x0, 0, E);
        const vm::Float3 a{0, 0, 0}, b{c.length, 0, 0}, dir{1, 0, 0};
        EXPECT_TRUE(mgr.ApplyToolWork(WK_PLOUGH, &a, &b, &dir, f, 0, 0));
        EXPECT_EQ(FlagsAt(mgr, f, c.cell, 0), c.ploughed ? (E | PLOUGHED) : E);
    }
}

TEST_F(PlantWorkTest, FertiliserAndSprayTreatOnlyCellsBehindTheirSegment)
{
    EPlantMgr& mgr = Mgr();
    const uint32_t f = AddField(mgr, 41, 41, 0, 0, E);
    // The machine drives north (+z); its segment is one point at cell (20, 20).
    const vm::Float3 m = CellCentre(mgr, f, 20, 20);
    const vm::Float3 north{0, 0, 2};
    struct Cell {
        int dx, dz;          // cells from the midpoint
        bool fertilised;     // (midpoint - cell) . north > 0.1 and within 12 m
        bool sprayed;        // the same within 3 m
    };
    const Cell cells[] = {
        {0, -1, true, true},      // 1.3 m straight behind: 1.0
        {1, -2, true, false},     // 2.91 m: 0.894; within the spray's 3 m but past its 2.6 m pre-filter
        {1, -1, true, true},      // 1.84 m: 0.707
        {0, 2, false, false},     // ahead: -1.0
        {4, 0, false, false},     // beside: 0
        {0, 0, false, false},     // the midpoint itself: no direction
        {4, -1, true, false},     // 5.36 m: 0.243
        {9, -1, true, false},     // 11.77 m: 0.110
        {9, 0, false, false},     // 11.7 m: 0
        {-9, -2, true, false},    // 11.99 m: 0.217
        {0, -9, true, false},     // 11.7 m: 1.0
        {0, -10, false, false},   // 13 m: out of reach
    };
    mgr.ApplyToolWork(WK_FERTILISE, &m, &m, &north, f, 0, 1);
    mgr.ApplyToolWork(WK_SPRAY, &m, &m, &north, f, 0, 1);
    for (const Cell& c : cells) {
        const uint32_t flags = FlagsAt(mgr, f, static_cast<uint32_t>(20 + c.dx), static_cast<uint32_t>(20 + c.dz));
        EXPECT_EQ((flags & FERT) != 0, c.fertilised) << c.dx << "," << c.dz;
        EXPECT_EQ((flags & SPRAY) != 0, c.sprayed) << c.dx << "," << c.dz;
    }
    EXPECT_EQ(mgr.m_WorkerResults.dwWarning, 0u);
}

// ---- Growth ---------------------------------------------------------------------------

TEST_F(PlantWorkTest, GrowthFollowsTheCalendar)
{
    EPlantMgr& mgr = Mgr();
    const uint32_t f = AddField(mgr, 2, 1, 0, 0, 0);
    strPlant& cell = mgr.m_Grass[f].pPlants[0];
    strPlant& tagged = mgr.m_Grass[f].pPlants[1];
    tagged.iCellTag = -1;
    struct Case {
        uint32_t crop, sowDay, sowYear;
        uint32_t day, year;
        uint32_t stage;
    };
    // Crop 3 sown on day 20 of year 4; corn sown on day 0.
    const Case cases[] = {
        {3, 20, 4, 20, 4, 0},  {3, 20, 4, 50, 4, 0},  {3, 20, 4, 51, 4, 1},  {3, 20, 4, 80, 4, 1},
        {3, 20, 4, 81, 4, 2},  {3, 20, 4, 120, 4, 2}, {3, 20, 4, 121, 4, 3}, {3, 20, 4, 160, 4, 3},
        {3, 20, 4, 161, 4, 7}, {1, 0, 4, 80, 4, 1},   {1, 0, 4, 81, 4, 2},   {1, 0, 4, 154, 4, 2},
        {1, 0, 4, 155, 4, 3},  {1, 0, 4, 182, 4, 3},
        // Corn's first stage after age 30; it withers after 186 (past a year's end).
        {1, 0, 4, 30, 4, 0},   {1, 0, 4, 31, 4, 1},   {1, 0, 4, 186, 4, 3},  {1, 0, 4, 187, 4, 7},
        {3, 20, 4, 10, 5, 7},  // the next year: withered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "crop " << c.crop << " day " << c.day << " year " << c.year);
        const uint32_t sown = StampSowing(E | PLOUGHED | CULT, c.crop, c.sowDay, c.sowYear);
        SetPlantFlags(cell, sown);
        SetPlantFlags(tagged, sown);
        Env.m_dwDayOfYear = c.day;
        Env.m_dwYear = c.year;
        mgr.CaptureWorkerInputs();
        EXPECT_EQ(mgr.UpdateGrowth(), c.stage != 0);
        EXPECT_EQ(PlantFlagsOf(cell), sown | Stage(c.stage));
        EXPECT_EQ(PlantFlagsOf(tagged), sown);   // iCellTag -1: never grows
    }
    // A withered crop of the last year is cleared at the next pass; then the cell rests.
    mgr.UpdateGrowth();
    EXPECT_EQ(PlantFlagsOf(cell), E | PARITY | Day(20) | Stage(7));
    EXPECT_FALSE(mgr.UpdateGrowth());
    // A sowing day later than today in the same year: cleared at once.
    SetPlantFlags(cell, StampSowing(E | PLOUGHED | FERT, 3, 100, 5));
    Env.m_dwDayOfYear = 50;
    mgr.CaptureWorkerInputs();
    mgr.UpdateGrowth();
    EXPECT_EQ(PlantFlagsOf(cell), E | PARITY | Day(100));
}

TEST_F(PlantWorkTest, OrchardGroundTurnsToGrassAndStartsEachYearAfresh)
{
    EPlantMgr& mgr = Mgr();
    const uint32_t f = AddField(mgr, 3, 1, 0, 0, E);
    mgr.m_Orchards[f].bIsOrchard = 1;
    strPlant* cells = mgr.m_Grass[f].pPlants;
    SetPlantFlags(cells[1], 0);   // outside the field
    Env.m_dwYear = 2;
    Env.m_dwDayOfYear = 40;
    Env.m_dwDayInMonth = 10;
    mgr.CaptureWorkerInputs();
    EXPECT_TRUE(mgr.UpdateGrowth());
    // Grass from the day of the month; its first threshold is -1, so stage 1 at age 30.
    EXPECT_EQ(PlantFlagsOf(cells[0]), E | Crop(CROP_GRASS) | Day(10) | Stage(1));
    EXPECT_EQ(PlantFlagsOf(cells[1]), 0u);
    Env.m_dwDayOfYear = 140;
    mgr.CaptureWorkerInputs();
    mgr.UpdateGrowth();
    EXPECT_EQ(PlantFlagsOf(cells[0]), E | Crop(CROP_GRASS) | Day(10) | Stage(3));
    // Mown, then a new year: sowing day, parity and cut start again.
    SetPlantFlags(cells[0], PlantFlagsOf(cells[0]) | CUT);
    Env.m_dwYear = 3;
    Env.m_dwDayOfYear = 5;
    mgr.CaptureWorkerInputs();
    mgr.UpdateGrowth();
    EXPECT_EQ(PlantFlagsOf(cells[0]), E | Crop(CROP_GRASS) | PARITY | Stage(1));
    // A field that is no orchard keeps empty cells empty.
    mgr.m_Orchards[f].bIsOrchard = 0;
    SetPlantFlags(cells[2], E | PLOUGHED);
    mgr.UpdateGrowth();
    EXPECT_EQ(PlantFlagsOf(cells[2]), E | PLOUGHED);
}

TEST_F(PlantWorkTest, CutItemsAndTheCurrentFieldsCutShare)
{
    EPlantMgr& mgr = Mgr();
    const uint32_t f = AddField(mgr, 4, 1, 0, 0, E | SOWN | CULT | PLOUGHED | Crop(0) | Stage(3));
    SetPlantFlags(mgr.m_Grass[f].pPlants[3], E | CUT | Crop(CROP_GRASS) | Stage(7));   // withered grass
    mgr.m_CutInbox[0] = CutPlantItem{static_cast<int32_t>(f), 0, 0};
    mgr.m_CutInbox[1] = CutPlantItem{static_cast<int32_t>(f), 1, 1};
    mgr.m_CutInbox[2] = CutPlantItem{static_cast<int32_t>(f), 4, 1};    // past the cells
    mgr.m_CutInbox[3] = CutPlantItem{static_cast<int32_t>(f), -1, 1};
    mgr.m_CutInbox[4] = CutPlantItem{7, 0, 1};                          // past the fields
    mgr.m_CutInbox[5] = CutPlantItem{-3, 0, 1};
    mgr.m_dwCutInbox = 6;
    EXPECT_TRUE(mgr.ApplyCutItems());
    EXPECT_EQ(mgr.m_dwCutInbox, 0u);
    EXPECT_EQ(FlagsAt(mgr, f, 0, 0), E | CUT | Crop(0) | Stage(3));
    EXPECT_EQ(FlagsAt(mgr, f, 1, 0), E | CUT | Stage(3));
    EXPECT_EQ(FlagsAt(mgr, f, 2, 0), E | SOWN | CULT | PLOUGHED | Crop(0) | Stage(3));
    mgr.m_dwCurrentField = f;
    mgr.RefreshCurrentFieldCut();
    EXPECT_FLOAT_EQ(mgr.m_FieldState[f].fCut, 0.5f);   // 2 of 4: withered grass does not count
}

// ---- Statistics and weights ---------------------------------------------------------------

TEST_F(PlantWorkTest, FieldStatisticsCountExistingCells)
{
    EPlantMgr& mgr = Mgr();
    const uint32_t f = AddField(mgr, 8, 1, 0, 0, 0);
    const uint32_t cells[8] = {
        E | PLOUGHED | CULT | SOWN | Crop(0) | Stage(3) | FERT,   // ripe crop 0, treated
        E | PLOUGHED | SOWN | Crop(0) | Stage(1),                // growing crop 0
        E | SOWN | Crop(4) | Stage(7) | FERT | SPRAY,            // late: loses treatment, counts nothing more
        E | CUT | Crop(2) | Stage(3) | SPRAY,                    // cut, treated
        E | CULT | (11u << 8) | Stage(3),                        // crop index 10: no crop share
        E,
        PLOUGHED | SOWN | Crop(0) | FERT,                        // not in the field
        E | CUT | Stage(6),                                      // late cut: not counted as cut
    };
    for (int k = 0; k < 8; ++k)
        SetPlantFlags(mgr.m_Grass[f].pPlants[k], cells[k]);
    mgr.UpdateFieldStats(f);
    const FieldState& s = mgr.m_FieldState[f];
    EXPECT_FLOAT_EQ(s.fPloughed, 2.0f / 7.0f);
    EXPECT_FLOAT_EQ(s.fCultivated, 2.0f / 7.0f);
    EXPECT_FLOAT_EQ(s.fSown, 2.0f / 7.0f);
    EXPECT_FLOAT_EQ(s.fCut, 1.0f / 7.0f);
    EXPECT_FLOAT_EQ(s.fTreated, 2.0f / 7.0f);
    EXPECT_FLOAT_EQ(s.fRipe, 1.0f / 7.0f);
    EXPECT_FLOAT_EQ(s.fCrop[0], 2.0f / 7.0f);
    EXPECT_FLOAT_EQ(s.fCrop[4], 0.0f);
    EXPECT_FLOAT_EQ(s.fCrop[2], 0.0f);
    EXPECT_EQ(PlantFlagsOf(mgr.m_Grass[f].pPlants[2]), E | SOWN | Crop(4) | Stage(7));
    EXPECT_EQ(PlantFlagsOf(mgr.m_Grass[f].pPlants[6]), cells[6]);

    // A field without cells: its iGrows, and fRand1 from the manager's first value (41).
    const uint32_t empty = AddField(mgr, 0, 0, 0, 0, 0);
    mgr.m_Grass[empty].iGrows = -4;
    mgr.m_FieldState[empty].fPloughed = 0.5f;
    mgr.m_FieldState[empty].fRand2 = 3.0f;
    mgr.m_dwRandState = 1;
    mgr.UpdateFieldStats(empty);
    EXPECT_EQ(mgr.m_FieldState[empty].iGrowsCopy, -4);
    EXPECT_FLOAT_EQ(mgr.m_FieldState[empty].fRand1, 0.05f + 0.05f * 41.0f / 32768.0f);
    EXPECT_FLOAT_EQ(mgr.m_FieldState[empty].fRand2, 0.0f);
    EXPECT_FLOAT_EQ(mgr.m_FieldState[empty].fPloughed, 0.0f);
}

TEST_F(PlantWorkTest, WeightsFollowTheCellsAndOrchardsAreGrass)
{
    EPlantMgr& mgr = Mgr();
    const uint32_t f = AddField(mgr, 5, 1, 0, 0, 0);
    const uint32_t cells[5] = {E | SOWN | CULT | PLOUGHED | FERT, E | CULT | PLOUGHED | SPRAY, E | PLOUGHED, E, SOWN};
    const float ground[5][4] = {{0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}};
    const float treat[5][2] = {{1, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0}};
    for (int k = 0; k < 5; ++k)
        SetPlantFlags(mgr.m_Grass[f].pPlants[k], cells[k]);
    mgr.m_Grass[f].dwVertices = 4;   // the fifth cell has no vertex
    mgr.m_Grass[f].pVertices[4].fGround[0] = 7.0f;
    mgr.m_Coverings[f].bUploadPending.store(0);
    mgr.m_bFieldDataReady.store(false);
    mgr.RebuildFieldCells(f);
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(mgr.m_Grass[f].pVertices[k].fGround[i], ground[k][i]) << k << "," << i;
        EXPECT_FLOAT_EQ(mgr.m_Grass[f].pVertices[k].fTreatment[0], treat[k][0]);
        EXPECT_FLOAT_EQ(mgr.m_Grass[f].pVertices[k].fTreatment[1], treat[k][1]);
    }
    EXPECT_FLOAT_EQ(mgr.m_Grass[f].pVertices[4].fGround[0], 7.0f);
    EXPECT_TRUE(mgr.m_Coverings[f].bUploadPending.load());
    EXPECT_TRUE(mgr.m_bFieldDataReady.load());

    mgr.m_Orchards[f].bIsOrchard = 1;
    mgr.RebuildFieldCells(f);
    EXPECT_EQ(PlantFlagsOf(mgr.m_Grass[f].pPlants[3]), E | SOWN | CULT | PLOUGHED | Crop(CROP_GRASS));
    EXPECT_EQ(PlantFlagsOf(mgr.m_Grass[f].pPlants[4]), SOWN | CULT | PLOUGHED | Crop(CROP_GRASS));
    EXPECT_FLOAT_EQ(mgr.m_Grass[f].pVertices[2].fGround[3], 1.0f);
    EXPECT_FLOAT_EQ(mgr.m_Grass[f].pVertices[2].fGround[0], 0.0f);
}

// ---- The optimised worker against the plain one --------------------------------------------

// Both managers get the same fields: a regular one, an orchard, one without
// cells, one whose cells are not on the 1.3 m pitch (walked whole) and a
// long thin one.
void BuildMix(EPlantMgr& mgr, uint32_t seed)
{
    std::mt19937 rng(seed);
    AddField(mgr, 40, 30, 0, 0, 0);
    AddField(mgr, 12, 10, 100, 0, 0);
    mgr.m_Orchards[1].bIsOrchard = 1;
    AddField(mgr, 0, 0, 200, 0, 0);
    AddField(mgr, 20, 20, 300, 0, 0, 1.0f);
    AddField(mgr, 90, 3, 0, 100, 0);
    for (uint32_t f = 0; f < mgr.m_dwGrass.load(); ++f) {
        strField& g = mgr.m_Grass[f];
        g.iGrows = -4;
        for (uint32_t k = 0; k < g.dwPlants; ++k) {
            strPlant& p = g.pPlants[k];
            p.fY = static_cast<float>(rng() % 100) * 0.01f;
            uint32_t flags = (rng() % 10) ? E : 0u;
            flags |= (rng() % 2 ? PLOUGHED : 0u) | (rng() % 2 ? CULT : 0u);
            if (rng() % 3)
                flags = StampSowing(flags, rng() % 11, rng() % 183, rng() % 2) | Stage(rng() % 8);
            if (rng() % 4 == 0)
                flags |= CUT;
            if (rng() % 3 == 0)
                flags |= FERT;
            if (rng() % 3 == 0)
                flags |= SPRAY;
            if (rng() % 50 == 0)
                flags |= 13u << 8;   // a crop kind past the table
            p.PlantFlags = flags;
            p.iCellTag = (rng() % 20 == 0) ? -1 : 0;
        }
        mgr.UpdateFieldStats(f);
    }
}

void ExpectSame(EPlantMgr& opt, EPlantMgr& ref, int pass)
{
    SCOPED_TRACE(::testing::Message() << "pass " << pass);
    for (uint32_t f = 0; f < ref.m_dwGrass.load(); ++f) {
        const strField& a = opt.m_Grass[f];
        const strField& b = ref.m_Grass[f];
        for (uint32_t k = 0; k < b.dwPlants; ++k)
            ASSERT_EQ(PlantFlagsOf(a.pPlants[k]), PlantFlagsOf(b.pPlants[k])) << "field " << f << " cell " << k;
        for (uint32_t k = 0; k < b.dwVertices; ++k)
            ASSERT_EQ(std::memcmp(&a.pVertices[k], &b.pVertices[k], sizeof(strFieldVertex)), 0)
                << "field " << f << " vertex " << k;
        const FieldState& s = opt.m_FieldState[f];
        const FieldState& t = ref.m_FieldState[f];
        EXPECT_EQ(s.iGrowsCopy, t.iGrowsCopy);
        const float sv[] = {s.fRand1, s.fRand2, s.fPloughed, s.fCultivated, s.fSown, s.fCut, s.fTreated, s.fZero,
                            s.fRipe};
        const float tv[] = {t.fRand1, t.fRand2, t.fPloughed, t.fCultivated, t.fSown, t.fCut, t.fTreated, t.fZero,
                            t.fRipe};
        for (size_t i = 0; i < std::size(sv); ++i)
            EXPECT_EQ(sv[i], tv[i]) << "field " << f << " value " << i;
        for (int k = 0; k < FIELD_STAT_CROPS; ++k)
            EXPECT_EQ(s.fCrop[k], t.fCrop[k]) << "field " << f << " crop " << k;
        EXPECT_EQ(opt.m_Coverings[f].bUploadPending.load(), ref.m_Coverings[f].bUploadPending.load());
    }
    EXPECT_EQ(opt.m_WorkerResults.dwWarning, ref.m_WorkerResults.dwWarning);
    for (int c = 0; c < CROP_TABLE_SIZE; ++c)
        EXPECT_EQ(opt.m_WorkerResults.fHarvest[c], ref.m_WorkerResults.fHarvest[c]);
    EXPECT_EQ(opt.m_WorkerResults.fSilage, ref.m_WorkerResults.fSilage);
    EXPECT_EQ(opt.m_bFieldDataReady.load(), ref.m_bFieldDataReady.load());
    EXPECT_EQ(opt.m_dwRandState, ref.m_dwRandState);
}

TEST_F(PlantWorkTest, OptimisedWorkerEqualsThePlainOne)
{
    auto ref = std::make_unique<EPlantMgr>();
    EPlantMgr& opt = Mgr();
    BuildMix(opt, 7);
    BuildMix(*ref, 7);
    ExpectSame(opt, *ref, -1);

    std::mt19937 rng(1234);
    const auto uniform = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(rng() % 100000) / 100000.0f;
    };
    const uint8_t kinds[] = {WK_PLOUGH, WK_CULTIVATE, WK_SOW, WK_SOW | WK_CULTIVATE, WK_CLEAR, WK_FERTILISE,
                             WK_SPRAY, WK_WHOLE_FIELD | WK_SPRAY, WK_WHOLE_FIELD | WK_PLOUGH,
                             WK_WHOLE_FIELD | WK_SOW, WK_NONE, WK_PLOUGH | WK_CLEAR, WK_FERTILISE | WK_SPRAY};
    const float origin[5][2] = {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {0, 100}};
    Env.m_dwYear = 6;
    Env.m_dwDayOfYear = 100;
    for (int pass = 0; pass < 400; ++pass) {
        // The calendar moves on, sometimes into the next year.
        Env.m_dwDayOfYear += rng() % 25;
        if (Env.m_dwDayOfYear > 182) {
            Env.m_dwDayOfYear -= 183;
            ++Env.m_dwYear;
        }
        Env.m_dwMonth = Env.m_dwDayOfYear / 31;
        Env.m_dwDayInMonth = Env.m_dwDayOfYear % 30;
        opt.CaptureWorkerInputs();
        // Tool items, cut items, a job now and then; the renderer uploads now and then.
        const uint32_t items = rng() % 14;
        for (EPlantMgr* m : {&opt, ref.get()})
            m->m_dwToolInbox = 0;
        for (uint32_t i = 0; i < items; ++i) {
            ToolWorkItem item{};
            item.WorkKind = kinds[rng() % std::size(kinds)];
            item.byField = static_cast<uint8_t>(rng() % 6);
            item.byCrop = static_cast<uint8_t>(rng() % 13);
            const float* o = origin[item.byField % 5];
            item.vA = vm::Float3{o[0] + uniform(-5, 60), uniform(0, 1), o[1] + uniform(-5, 45)};
            const float len = (rng() % 5 == 0) ? uniform(0, 80) : uniform(0, 6);
            const float ang = uniform(0, 6.28f);
            item.vB = vm::Float3{item.vA.x + len * std::cos(ang), item.vA.y, item.vA.z + len * std::sin(ang)};
            item.vC = vm::Float3{uniform(-1, 1), 0, uniform(-1, 1)};
            item.bNotify = static_cast<uint8_t>(rng() % 2);
            for (EPlantMgr* m : {&opt, ref.get()})
                m->m_ToolInbox[m->m_dwToolInbox++] = item;
        }
        const uint32_t cuts = rng() % 20;
        for (uint32_t i = 0; i < cuts; ++i) {
            const CutPlantItem cut{static_cast<int32_t>(rng() % 7) - 1, static_cast<int32_t>(rng() % 1300) - 10,
                                   static_cast<uint8_t>(rng() % 2)};
            for (EPlantMgr* m : {&opt, ref.get()})
                m->m_CutInbox[m->m_dwCutInbox < MAX_PLANT_QUEUE ? m->m_dwCutInbox++ : 0] = cut;
        }
        if (rng() % 4 == 0) {
            const int slot = static_cast<int>(rng() % 4);
            const int32_t field = static_cast<int32_t>(rng() % 7) - 1;
            const int32_t job = static_cast<int32_t>(rng() % 15);
            opt.SetFieldJob(slot, field, job);
            ref->SetFieldJob(slot, field, job);
        }
        const bool uploaded = rng() % 3 != 0;
        const uint32_t current = rng() % 3 == 0 ? MAX_GRASS : rng() % 5;
        for (EPlantMgr* m : {&opt, ref.get()}) {
            if (uploaded)
                m->m_bFieldDataReady.store(false);
            m->m_dwCurrentField = current;
            m->m_WorkerResults = strWorkerResults{};
        }
        opt.MTUpdate();
        ReferencePass(*ref);
        ExpectSame(opt, *ref, pass);
        if (HasFatalFailure())
            break;
    }
    FreeFields(*ref);
}

} // namespace
