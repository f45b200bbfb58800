// The grass worker beside the plant worker and a world reload, on the sample
// world ("worlds\land.w": its field script, cells and grass placement) with
// the real worker threads and passes: the camera circles the yard while the
// plant worker ploughs and sows the fields' cells, and the main thread
// uploads the grass tables, saves the fields, loads that save into the same
// world (which keeps the workers running: the fields section read, then the
// cells again at frame 21), and leaves and enters the world as the engine
// does. ThreadSanitizer builds watch every access; every build checks the
// tables, the cells and the work at the end.
#include "tests/platform/GpuTestDevice.h"

#include "core/app/App.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/engine/WorkerThreads.h"
#include "core/objects/Object.h"
#include "farm/PlantDsc.h"
#include "farm/PlantGrassMgr.h"
#include "farm/PlantMgr.h"
#include "platform/os/Os.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "render/frame/Camera.h"
#include "tests/TestSupport.h"
#include "tests/core/objects/StandInMeshes.h"
#include "tests/farm/FarmTestSupport.h"
#include "world/MainGame.h"
#include "world/SaveMgr.h"
#include "world/WorldMgr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr const char* LAND = "worlds\\land.w";
constexpr const char* LAND_SCRIPT = "scripts\\grass\\land.txt";
constexpr int WORLDS = 2;                 // entries of the same world
constexpr int LOADS = 2;                  // loads of the saved fields per entry
constexpr uint32_t SAVE_FRAME = 50;       // the fields are saved here after an entry
constexpr uint32_t PLAY_FRAMES = 70;      // frames before each load and before the end
constexpr uint32_t LOAD_STARTUP_FRAME = 9;   // the start-up counter a load sets
constexpr uint32_t WORK_FROM_FRAME = 25;  // machine work once the cells are read
constexpr auto FRAME_SLEEP = 4ms;
constexpr auto BUILD_WAIT = 3s;           // at most, for the grass worker to be in a pass
constexpr auto END_WAIT = 10s;            // at most, for the last work and build
constexpr float CAMERA_RADIUS = 70.0f;
constexpr int32_t SOWN_CROP = 1;          // the whole-field job sows crop index 1 on field 0

void PlantPass() { PlantMgr.MTUpdate(); }
void GrassPass() { PlantGrassMgr.MTUpdate(); }

// The stand-in meshes, but the field square is the unit square of the
// sample's model, so that the fields' world boxes are those of the game.
class CFieldSquareMeshes : public StandInMeshMgr {
public:
    strMesh* GetMesh(const char* fileName) override
    {
        strMesh* mesh = StandInMeshMgr::GetMesh(fileName);
        if (mesh && std::strstr(fileName, "field_square")) {
            mesh->vBoxMin = vm::Float3{-0.5f, 0.0f, -0.5f};
            mesh->vBoxMax = vm::Float3{0.5f, 0.0f, 0.5f};
        }
        return mesh;
    }
};

// The camera on its circle around the yard at a frame: 1.5 m further every
// frame, 2 m up.
vm::Float3 CameraAt(uint32_t step)
{
    const float angle = static_cast<float>(step) * 1.5f / CAMERA_RADIUS;
    return vm::Float3{CAMERA_RADIUS * std::cos(angle), 2.0f, CAMERA_RADIUS * std::sin(angle)};
}

class GrassWorkerRace : public tvtest::GpuDeviceFixture {
protected:
    void SetUp() override
    {
        GpuDeviceFixture::SetUp();
        g_pDevice = s_device;
        pImmediateContext = m_ctx;
        InstallMeshMgr(&m_Meshes);
        std::snprintf(m_SavedWorld, sizeof(m_SavedWorld), "%s", Engine.m_CurrentWorld);
        std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", LAND);
        m_SavedCamera = g_Camera.vPosition;
        m_SavedSettings = g_Settings;
        m_SavedStartup = MainGame.m_StartupFrames;
        m_SavedLoadFrames = SaveMgr.m_FramesSinceLoad;
        SaveMgr.m_bWorldFromSave = 0;
        // The per-user folder the saved fields' cell file goes to.
        std::memcpy(m_SavedUser, g_UserFolder, sizeof(g_UserFolder));
        m_User = testsupport::MakeTempFolder("grassrace");
        std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s", m_User.c_str());
        // Quick tables: the shortest grass and crop ranges.
        g_Settings.GrassDetailLevel = 0;
        g_Settings.ViewDistanceLevel = 0;
        g_Settings.UpdateGrass = 1;
        // The sample's field script, should an earlier test of this process
        // have emptied the folder.
        const std::string script = plat::NativePath(LAND_SCRIPT);
        if (!std::filesystem::exists(script)) {
            std::filesystem::create_directories(std::filesystem::path(script).parent_path());
            std::filesystem::copy_file(testsupport::AssembledGameFolder() + "/scripts/grass/land.txt", script);
        }
        // Engine start: the plant descriptors and the crop table.
        ReadPlantDscs();
        PlantGrassMgr.ReadCrops();
        SetWorkerPass(EWorker::Plants, PlantPass);
        SetWorkerPass(EWorker::Grass, GrassPass);
        Engine.DeleteAllObjects();
    }
    void TearDown() override
    {
        LeaveWorld();
        for (int i = 0; i < MAX_WORKERS; ++i)
            SetWorkerPass(static_cast<EWorker>(i), nullptr);
        SetWorkerWorldFrames(0);
        for (strCrop& crop : PlantGrassMgr.CropTable)
            ClearCrop(&crop);
        ClearPlantDscs();
        PlantMgr.ClearFieldDefs();
        for (FieldState& state : PlantMgr.m_FieldState)
            ResetFieldState(&state, nullptr);
        g_Settings = m_SavedSettings;
        g_Camera.vPosition = m_SavedCamera;
        MainGame.m_StartupFrames = m_SavedStartup;
        SaveMgr.m_FramesSinceLoad = m_SavedLoadFrames;
        SaveMgr.m_bWorldFromSave = 0;
        if (m_Save)
            std::fclose(m_Save);
        std::memcpy(g_UserFolder, m_SavedUser, sizeof(g_UserFolder));
        testsupport::RemoveTree(m_User);
        std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", m_SavedWorld);
        InstallMeshMgr(nullptr);
        Renderer.ReleaseTextures();
        g_pDevice = nullptr;
        pImmediateContext = nullptr;
        GpuDeviceFixture::TearDown();
    }

    // World exit, in the engine's order: the workers stop before what their
    // passes read is released; the world's objects go last.
    void LeaveWorld()
    {
        CloseUpdateThreads();
        PlantMgr.ReleaseAll();
        PlantGrassMgr.ReleaseAll();
        ReleasePlantDscPrefabs();
        Engine.DeleteAllObjects();
    }

    // World entry, in the engine's order: the world's objects, the plant
    // descriptor prefabs, the field resources and script, the grass.
    void EnterWorld()
    {
        ASSERT_TRUE(WorldMgr.LoadWorld(LAND));
        CreatePlantDscPrefabs();
        PlantMgr.CreateResources();
        ASSERT_GT(PlantMgr.m_dwGrass.load(), 0u);
        PlantGrassMgr.CreateAll();
        ASSERT_TRUE(PlantGrassMgr.m_bGrassLoaded.load());
        SaveMgr.m_bWorldFromSave = 0;
        m_Frame = 0;
        m_LoadFrames = 0;
    }

    // A save's fields section, written while the workers run (with the
    // cells into the per-user cell file).
    void SaveFields()
    {
        if (m_Save)
            std::fclose(m_Save);
        m_Save = std::tmpfile();
        ASSERT_NE(m_Save, nullptr);
        ASSERT_TRUE(PlantMgr.Save(m_Save));
    }

    // A saved game of the current world loaded into it: the workers go on,
    // the start-up counter goes back to 9 and the fields section is read, at
    // the worst moment: while the grass worker is in its pass, building
    // around the moved camera. Frame 21 reads the saved cells again.
    void LoadFields()
    {
        const auto deadline = std::chrono::steady_clock::now() + BUILD_WAIT;
        while (std::chrono::steady_clock::now() < deadline) {
            if (PlantGrassMgr.m_bTablesBuilt.load()) {
                RunFrame();   // uploads them; the camera moves on
                continue;
            }
            if (!TryLockWorker(EWorker::Grass, 0ms))
                break;        // the worker holds its mutex: it is building
            UnlockWorker(EWorker::Grass);
            std::this_thread::sleep_for(1ms);
        }
        SaveMgr.m_bWorldFromSave = 1;
        SaveMgr.m_FramesSinceLoad = 0;
        m_LoadFrames = 0;
        m_Frame = LOAD_STARTUP_FRAME;
        std::rewind(m_Save);
        ASSERT_TRUE(PlantMgr.Load(m_Save));
    }

    // One frame as the engine and the renderer run it: the renderer collects
    // the grass tables (5 ms wait) and publishes the camera, the game reads
    // the cells at frame 21, the plant manager hands queued work over
    // (10 ms wait), one worker more a frame from frame 20.
    void RunFrame()
    {
        ++m_Step;
        g_Camera.vPosition = CameraAt(m_Step);
        MainGame.m_StartupFrames = m_Frame;
        SaveMgr.m_FramesSinceLoad = m_LoadFrames;
        if (PlantGrassMgr.m_bTablesBuilt.load() && TryLockWorker(EWorker::Grass, RENDER_COLLECT_WAIT)) {
            PlantGrassMgr.CheckIfRebuild();
            UnlockWorker(EWorker::Grass);
            ++m_Uploads;
        }
        PlantGrassMgr.CaptureWorkerInputs();
        if (m_Frame == STARTUP_WORLD_READY)
            PlantMgr.CreateAll();
        if (m_Frame >= WORK_FROM_FRAME)
            QueueWork();
        PlantMgr.HandOverToWorker();
        SetWorkerWorldFrames(m_Frame);
        if (m_Frame >= WORKER_START_FRAME)
            StartUpdateThreads();
        ++m_Frame;
        ++m_LoadFrames;
        std::this_thread::sleep_for(FRAME_SLEEP);
    }

    // Machine work on the fields' cells: plough strips across field 1.
    void QueueWork()
    {
        const HOBJECT mesh = PlantMgr.m_FieldState[1].pFieldMesh.load();
        if (!mesh)
            return;
        const float t = static_cast<float>(m_Frame % 20) / 20.0f - 0.5f;
        vm::Float3 a{}, b{};
        const vm::Float3 la{-0.5f, 0.0f, t}, lb{0.5f, 0.0f, t};
        ObjectLocalToWorld(&la, &a, mesh);
        ObjectLocalToWorld(&lb, &b, mesh);
        PlantMgr.QueueToolWork(WK_PLOUGH, 1, &a, &b, nullptr, 0, 0);
    }

    // The prefabs a table may name in this world: the grass prefabs, the
    // crop models and their descriptors' level-of-detail models.
    static std::set<HOBJECT> LiveModels()
    {
        std::set<HOBJECT> models = GrassModels();
        for (strCrop& crop : PlantGrassMgr.CropTable)
            for (int l = 0; l < CROP_LISTS; ++l) {
                const strCropModels& list = crop.List(l);
                for (uint32_t i = 0; i < list.dwCount && i < CROP_LIST_MODELS; ++i) {
                    if (list.hPrefabs[i])
                        models.insert(list.hPrefabs[i]);
                    if (list.pDscs[i] && list.pDscs[i]->hPrefab)
                        models.insert(list.pDscs[i]->hPrefab);
                }
            }
        return models;
    }

    static std::set<HOBJECT> GrassModels()
    {
        std::set<HOBJECT> models;
        for (const strGrassPrefab& p : PlantGrassMgr.m_Prefabs) {
            if (p.hPrefab)
                models.insert(p.hPrefab);
            if (p.pDsc && p.pDsc->hPrefab)
                models.insert(p.pDsc->hPrefab);
        }
        return models;
    }

    // Rebuilds done, read under the grass mutex the worker counts them under.
    static uint32_t Builds()
    {
        WorkerLock lock(EWorker::Grass);
        return PlantGrassMgr.m_dwBuilds;
    }

    CFieldSquareMeshes m_Meshes;
    char m_SavedWorld[sizeof(Engine.m_CurrentWorld)] = {};
    vm::Float3 m_SavedCamera{};
    strEngineSettings m_SavedSettings{};
    uint32_t m_SavedStartup = 0, m_SavedLoadFrames = 0;
    char m_SavedUser[sizeof(g_UserFolder)] = {};
    std::string m_User;
    FILE* m_Save = nullptr;
    uint32_t m_Frame = 0, m_LoadFrames = 0, m_Step = 0, m_Uploads = 0;
};

TEST_F(GrassWorkerRace, GrassWorkerBuildsWhilePlantWorkerWorksAndTheWorldReloads)
{
    for (int world = 0; world < WORLDS; ++world) {
        SCOPED_TRACE(world);
        if (world > 0)
            LeaveWorld();
        ASSERT_NO_FATAL_FAILURE(EnterWorld());
        const uint32_t buildsBefore = PlantGrassMgr.m_dwBuilds;
        while (m_Frame < SAVE_FRAME)
            RunFrame();
        ASSERT_NO_FATAL_FAILURE(SaveFields());
        // Each load reads the cells the save wrote, with the workers running.
        const std::string savedCells = std::string("EPlantMgr::CzytajDaneZPliku ") + PlantMgr.GetGrsPath(false);
        const int readBefore = testsupport::LoggedCount(savedCells);
        for (int load = 0; load <= LOADS; ++load) {
            while (m_LoadFrames < PLAY_FRAMES)
                RunFrame();
            if (load < LOADS) {
                ASSERT_NO_FATAL_FAILURE(LoadFields());
            }
        }
        EXPECT_EQ(testsupport::LoggedCount(savedCells), readBefore + LOADS);
        EXPECT_TRUE(WorkerThreadStarted(EWorker::Grass));
        if (world + 1 < WORLDS)
            continue;

        // The end: sowing the whole of field 0 taken by the plant worker and
        // a build after it, then the workers stopped (their last writes seen
        // by this thread).
        PlantMgr.SetFieldJob(0, 0, FJ_SOW_FIRST + SOWN_CROP);
        const auto deadline = std::chrono::steady_clock::now() + END_WAIT;
        uint32_t builds = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            RunFrame();
            if (!PlantMgr.m_FieldJobs.bPending[0].load() && builds == 0)
                builds = Builds() + 1;   // wait for a build after the job
            if (builds && Builds() >= builds)
                break;
        }
        CloseUpdateThreads();
        EXPECT_EQ(PlantMgr.m_FieldJobs.bPending[0].load(), 0) << "the plant worker took the job";
        EXPECT_GE(PlantGrassMgr.m_dwBuilds, buildsBefore + 2) << "the grass worker built in this world";
    }
    EXPECT_GE(m_Uploads, static_cast<uint32_t>(WORLDS));

    // The cells: every field has its whole grid and its mesh; field 0 is
    // sown with the job's crop, field 1 ploughed in strips.
    const uint32_t fields = PlantMgr.m_dwGrass.load();
    ASSERT_GE(fields, 2u);
    for (uint32_t f = 0; f < fields; ++f) {
        const strField& rec = PlantMgr.m_Grass[f];
        ASSERT_NE(rec.pPlants, nullptr) << f;
        EXPECT_EQ(static_cast<uint64_t>(rec.dwSzer) * rec.dwWys, rec.dwPlants) << f;
        EXPECT_NE(PlantMgr.m_FieldState[f].pFieldMesh.load(), nullptr) << f;
    }
    uint32_t sown = 0, existing = 0, ploughed = 0;
    for (uint32_t k = 0; k < PlantMgr.m_Grass[0].dwPlants; ++k) {
        const uint32_t flags = PlantFlagsOf(PlantMgr.m_Grass[0].pPlants[k]);
        existing += (flags & PF_EXISTS) ? 1u : 0u;
        sown += ((flags & PF_EXISTS) && (flags & PF_SOWN) && CropKindOf(flags) == SOWN_CROP + 1) ? 1u : 0u;
    }
    EXPECT_GT(existing, 0u);
    EXPECT_EQ(sown, existing);
    for (uint32_t k = 0; k < PlantMgr.m_Grass[1].dwPlants; ++k)
        ploughed += (PlantFlagsOf(PlantMgr.m_Grass[1].pPlants[k]) & PF_PLOUGHED) ? 1u : 0u;
    EXPECT_GT(ploughed, 0u);

    // The tables: within their limits, naming only this world's models, and
    // what was last uploaded is what the worker built.
    if (PlantGrassMgr.m_bTablesBuilt.load())
        PlantGrassMgr.CheckIfRebuild();
    const std::set<HOBJECT> live = LiveModels();
    uint32_t instances = 0;
    for (int i = 0; i < MAX_GRASS_INSTANCE_TABLES; ++i) {
        const strGrassInstanceTable& table = PlantGrassMgr.m_pTables[i];
        EXPECT_LE(table.dwCount, MAX_GRASS_INSTANCES) << i;
        if (!table.hPrefab) {
            EXPECT_EQ(table.dwCount, 0u) << i;
            continue;
        }
        EXPECT_TRUE(live.count(table.hPrefab)) << "table " << i << " names a model of no world";
        EXPECT_EQ(PlantGrassMgr.m_hRenderPrefab[i], table.dwCount ? table.hPrefab : nullptr) << i;
        EXPECT_EQ(PlantGrassMgr.m_dwRenderCount[i], table.dwCount) << i;
        instances += table.dwCount;
    }
    EXPECT_GT(instances, 0u);

    // The grass tables come first and depend on the camera alone: built
    // again here at the worker's last camera, the grass is in the same
    // tables, matrix for matrix, and in no other.
    const std::set<HOBJECT> grass = GrassModels();
    const std::vector<strGrassInstanceTable> built(PlantGrassMgr.m_pTables.get(),
                                                   PlantGrassMgr.m_pTables.get() + MAX_GRASS_INSTANCE_TABLES);
    PlantGrassMgr.BuildGrassInstances();
    uint32_t grassTables = 0;
    for (int i = 0; i < MAX_GRASS_INSTANCE_TABLES; ++i) {
        const strGrassInstanceTable& again = PlantGrassMgr.m_pTables[i];
        const bool wasGrass = grass.count(built[i].hPrefab) != 0;
        ASSERT_EQ(wasGrass, again.hPrefab != nullptr) << "table " << i;
        if (!wasGrass)
            continue;
        ++grassTables;
        ASSERT_EQ(again.hPrefab, built[i].hPrefab) << i;
        ASSERT_EQ(again.dwCount, built[i].dwCount) << i;
        EXPECT_EQ(std::memcmp(again.Matrices, built[i].Matrices, sizeof(vm::Float4x4) * again.dwCount), 0) << i;
    }
    EXPECT_GT(grassTables, 0u);
}

} // namespace
