// Hired workers on fixture vehicles built from box meshes: the lane plan as
// a pure function for each lane width, the price by the ordering skill, the
// refusals (a worker already on the field, no free worker, no field mesh),
// a failed vehicle still charged, the worker's machines, the end posting
// the whole-field job and leaving Bullet and the object table as they
// were, every job ended at once, and the end while the world is left.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/engine/StandInCalls.h"
#include "environment/Env.h"
#include "farm/PlantMgr.h"
#include "farm/RuchAI.h"
#include "multiplayer/Multi.h"
#include "physics/vehicles/Truck.h"
#include "ui/Menu.h"
#include "world/GameState.h"
#include "tests/ui/HintText.h"
#include "core/base/TextMgr.h"

#include <string>

namespace {

using namespace physicstest;

constexpr int32_t START_MONEY = 20000;

// Socket lines give x, then z (along), then y (up).
const std::string kBodySockets =
    "socket z3p 0 -2.3 0.4\r\nsocket hak 0 -2.2 0.5\r\nsocket lift 0 3 1\r\nsocket kierowca 0.3 -0.5 1.6\r\n";
const std::string kImplementSockets =
    "socket z3p 0 1.5 0.3\r\nsocket heder 0 -0.4 0.5\r\nsocket plow0 -1 -1 0\r\nsocket plow1 1 -1 0\r\n"
    "socket s0 -1.5 -1 0\r\nsocket s1 1.5 -1 0\r\n";
constexpr char kWheels[] = "front_wheel models\\h_wheel.x hak 1\nrear_wheel models\\h_wheel.x hak 1\n";

std::string Vehicles()
{
    std::string s;
    s += std::string("Vehicle Hired tractor\nprefab ") + RUCHAI_TRACTOR_MESH +
         "\ntraktor\nplayer_can_drive\nMass 3000\nhak hak\nzaczep3p z3p\n" + kWheels;
    s += std::string("Vehicle Hired combine\nprefab ") + RUCHAI_COMBINE_MESH +
         "\nkombajn\nkombajn_id 1\nplayer_can_drive\nMass 6000\nhak hak\nrotate_cmd0 0.5\n"
         "attachment models\\h_lift.x lift\n" + kWheels;
    s += std::string("Vehicle Hired header\nprefab ") + RUCHAI_HEADER_MESH + "\nheder\nkombajn_id 1\nMass 900\n";
    s += std::string("Vehicle Hired plough\nprefab ") + RUCHAI_PLOUGH_MESH +
         "\nprzyczepa\nplug\nMass 400\nzaczep3p z3p\n" + kWheels;
    s += std::string("Vehicle Hired cultivator\nprefab ") + RUCHAI_CULTIVATOR_MESH +
         "\nprzyczepa\nkultywator\nMass 400\nzaczep3p z3p\n" + kWheels;
    s += std::string("Vehicle Hired seeder\nprefab ") + RUCHAI_SEEDER_MESH +
         "\nprzyczepa\nsiewnik\nMass 400\nzaczep3p z3p\n" + kWheels;
    return s;
}

class RuchAI : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        Multi.m_bMultiOn = 0;
        ClearStandInCalls();
        Menu.m_bOn = 0;
        ClearHint();
        g_GameState.Money = START_MONEY;
        std::memset(Player.m_fStatistics, 0, sizeof(Player.m_fStatistics));
        ResetSlots();
        for (int i = 0; i < FIELD_JOB_SLOTS; ++i)
            PlantMgr.m_FieldJobs.bPending[i] = 0;
        // No machine can be built until a test loads the fixture machines
        // (the game folder's own descriptions are read with the world).
        Physics.m_dwVehicleDsc = 0;
        meshes().SetBox("models\\h_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        meshes().SetBox("models\\pole.x", {{-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}});
        AddGround(100.0f);
    }
    void TearDown() override
    {
        CRuchAI::FinishAllJobs();
        ResetSlots();
        for (int f = 0; f < MAX_HIRED_JOBS + 1; ++f) {
            PlantMgr.m_FieldState[f].pFieldMesh = nullptr;
            PlantMgr.m_Grass[f] = strField{};
        }
        PlantMgr.m_dwGrass = 0;
        for (int i = 0; i < FIELD_JOB_SLOTS; ++i)
            PlantMgr.m_FieldJobs.bPending[i] = 0;
        PlantMgr.m_dwToolQueue = 0;
        Multi.m_bMultiOn = 0;
        ClearStandInCalls();
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    static void ResetSlots()
    {
        for (strRuchAIJob& job : CRuchAI::m_Jobs)
            job = strRuchAIJob{};
        CRuchAI::m_bLeavingWorld = 0;
    }

    // The hired machines as fixture vehicles, with their sockets.
    void LoadHiredMachines()
    {
        std::vector<std::pair<const char*, const char*>> sockets;
        for (const char* body : {RUCHAI_TRACTOR_MESH, RUCHAI_COMBINE_MESH})
            sockets.emplace_back(body, kBodySockets.c_str());
        for (const char* body : {RUCHAI_HEADER_MESH, RUCHAI_PLOUGH_MESH, RUCHAI_CULTIVATOR_MESH, RUCHAI_SEEDER_MESH})
            sockets.emplace_back(body, kImplementSockets.c_str());
        sockets.emplace_back("models\\h_lift.x", "socket heder 0 0.8 -0.2\r\n");
        LoadSocketFiles("hired", sockets);
        LoadFixtureVehicles("hired.txt", Vehicles());
    }

    // Field f: its defining mesh "poleNN", a square of 40 x 20 from
    // (40 f, 0) in x and z.
    void MakeField(uint32_t f, const char* meshName = nullptr)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "pole%02u", f);
        strField& rec = PlantMgr.m_Grass[f];
        std::snprintf(rec.szMeshes[0], FIELD_NAME_CHARS, "%s", meshName ? meshName : name);
        rec.bBought = 1;
        const float x0 = 60.0f * static_cast<float>(f) - 90.0f;
        HOBJECT mesh = Add("models\\pole.x", {x0 + 20.0f, 0.0f, 10.0f});
        std::snprintf(mesh->szName, sizeof(mesh->szName), "%s", name);
        mesh->vWorldMin = vm::Float3{x0, 0.0f, 0.0f};
        mesh->vWorldMax = vm::Float3{x0 + 40.0f, 0.0f, 20.0f};
        const vm::Matrix world = vm::MatrixMultiply(vm::MatrixScaling(40.0f, 1.0f, 20.0f),
                                                    vm::MatrixTranslation(x0 + 20.0f, 0.0f, 10.0f));
        vm::StoreFloat4x4(mesh->mWorld, world);
        vm::StoreFloat4x4(mesh->mWorldInv, vm::MatrixInverse(world, nullptr));
        PlantMgr.m_FieldState[f].pFieldMesh = mesh;
        if (PlantMgr.m_dwGrass <= f)
            PlantMgr.m_dwGrass = f + 1;
    }

    static int ActiveMeshes()
    {
        int n = 0;
        for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i)
            n += Engine.m_hObjects[i].bActive ? 1 : 0;
        return n;
    }
};

// A worker's lane state on a field from x 0..40 and z 0..width, as hiring
// leaves it: the first target 2 m into the field on the lane 1.6 m in.
strRuchAIJob LaneStart(float maxZ, float width)
{
    strRuchAIJob s;
    s.fMinX = 0.0f;
    s.fMaxX = 40.0f;
    s.fMinZ = 0.0f;
    s.fMaxZ = maxZ;
    s.fLaneWidth = width;
    s.vTarget = vm::Float3{2.0f, 0.0f, 1.6f};
    return s;
}

} // namespace

TEST(RuchAILanes, EachTargetOfTheFirstLanesAndTheTurns)
{
    // x goes 16 m at a time; past an edge the target is the turn point 7 m
    // beyond it, then the field's edge on the next lane, back the other way.
    strRuchAIJob s = LaneStart(20.0f, 3.0f);
    struct Step {
        float x, z, direction;
        bool turning;
    };
    const Step steps[] = {
        {18.0f, 1.6f, 1.0f, false},  {34.0f, 1.6f, 1.0f, false}, {47.0f, 1.6f, 1.0f, true},
        {40.0f, 4.6f, -1.0f, false}, {24.0f, 4.6f, -1.0f, false}, {8.0f, 4.6f, -1.0f, false},
        {-7.0f, 4.6f, -1.0f, true},  {0.0f, 7.6f, 1.0f, false},  {16.0f, 7.6f, 1.0f, false},
        {32.0f, 7.6f, 1.0f, false},  {47.0f, 7.6f, 1.0f, true},  {40.0f, 10.6f, -1.0f, false},
    };
    for (const Step& step : steps) {
        CRuchAI::NextLaneTarget(s);
        EXPECT_FLOAT_EQ(s.vTarget.x, step.x);
        EXPECT_NEAR(s.vTarget.z, step.z, 1e-4f);
        EXPECT_EQ(s.fDirection, step.direction);
        EXPECT_EQ(s.bTurning != 0, step.turning) << step.x;
        EXPECT_EQ(s.bFinished, 0);
    }
}

TEST(RuchAILanes, TheJobIsDoneWhenALanePassesTheFarEdgeByOneWidth)
{
    // The lane at z = 1.6 + w k ends the job the first time it exceeds
    // maxZ + w; every lane takes four targets (the first lane from x = 2 as
    // well), and an odd count of lanes ends at the far edge heading -x.
    struct Case {
        const char* what;
        float maxZ, width;
        int lanes;          // lane steps until done
        float lastZ;
        float lastX, direction;
    };
    const Case cases[] = {
        {"plough, 2 m: 23.6 > 22 (21.6 is not)", 20.0f, 2.0f, 11, 23.6f, 40.0f, -1.0f},
        {"cultivator or seeder, 3 m: 25.6 > 23 (22.6 is not)", 20.0f, 3.0f, 8, 25.6f, 0.0f, 1.0f},
        {"combine, 8 m: 33.6 > 28 (25.6 is not)", 20.0f, 8.0f, 4, 33.6f, 0.0f, 1.0f},
        {"a field 100 m wide with a plough: 103.6 > 102 (101.6 is not)", 100.0f, 2.0f, 51, 103.6f, 40.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        strRuchAIJob s = LaneStart(c.maxZ, c.width);
        int calls = 0;
        while (!s.bFinished && calls < 10000) {
            CRuchAI::NextLaneTarget(s);
            ++calls;
            if (calls == 4 * (c.lanes - 1)) {
                EXPECT_EQ(s.bFinished, 0) << "the lane before";
                EXPECT_NEAR(s.vTarget.z, c.lastZ - c.width, 1e-3f);
            }
        }
        EXPECT_EQ(calls, 4 * c.lanes);
        EXPECT_NEAR(s.vTarget.z, c.lastZ, 1e-3f);
        EXPECT_FLOAT_EQ(s.vTarget.x, c.lastX);
        EXPECT_EQ(s.fDirection, c.direction);
        EXPECT_EQ(s.bTurning, 0);
    }
}

TEST_F(RuchAI, ThePriceFollowsTheOrderingSkill)
{
    // (1 - skill / 100 x 0.5) x price, rounded down; the skill then grows by
    // max(1 - skill / 100, 0.05) and stays at 100.
    struct Case {
        float skill;
        int32_t cost;
        float after;
    };
    const Case cases[] = {{0.0f, 1000, 1.0f}, {50.0f, 750, 50.5f}, {100.0f, 500, 100.0f}, {-5.0f, 1000, -4.0f}};
    MakeField(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        g_GameState.Money = START_MONEY;
        Player.m_fStatistics[10] = c.skill;
        CRuchAI::Zlecam(0, FJ_PLOUGH, 1000.0f);
        ASSERT_TRUE(CRuchAI::IsJobInUse(0));
        EXPECT_EQ(g_GameState.Money, START_MONEY - c.cost);
        EXPECT_FLOAT_EQ(Player.m_fStatistics[10], c.after);
        EXPECT_TRUE(Logged("CRuchAI::Zlecam pole 0"));
        CRuchAI::FinishAllJobs();
    }
    // The tablet hires while its menu is open: the skill grows all the same.
    Menu.m_bOn = 1;
    Player.m_fStatistics[10] = 0.0f;
    CRuchAI::Zlecam(0, FJ_PLOUGH, 1000.0f);
    Menu.m_bOn = 0;
    EXPECT_FLOAT_EQ(Player.m_fStatistics[10], 1.0f);
}

TEST_F(RuchAI, RefusalsAndWhatTheyCost)
{
    for (uint32_t f = 0; f < 5; ++f)
        MakeField(f, f == 4 ? "nowhere" : nullptr);
    // Every order at skill 0: each costs its whole price.
    auto hire = [](int32_t field, int32_t job) {
        Player.m_fStatistics[10] = 0.0f;
        CRuchAI::Zlecam(field, job, 1000.0f);
    };
    // No machines can be built: every worker's vehicle fails, yet it was sent.
    for (int32_t f = 0; f < 3; ++f)
        hire(f, FJ_CULTIVATE);
    EXPECT_EQ(g_GameState.Money, START_MONEY - 3000) << "a failed vehicle is charged";
    EXPECT_TRUE(Logged("NO hTruck for AI car 0"));
    EXPECT_TRUE(CRuchAI::IsJobInUse(2));

    // A second worker for field 1.
    hire(1, FJ_PLOUGH);
    EXPECT_EQ(HintText(), TextMgr.GetText(">MP114"));
    EXPECT_FALSE(CRuchAI::IsJobInUse(3));
    EXPECT_EQ(g_GameState.Money, START_MONEY - 3000);

    // A field whose mesh is missing costs nothing and leaves the slot free.
    hire(4, FJ_PLOUGH);
    EXPECT_EQ(HintText(), "Cannot find field defining mesh nowhere");
    EXPECT_FALSE(CRuchAI::IsJobInUse(3));
    EXPECT_EQ(g_GameState.Money, START_MONEY - 3000);

    // The fourth worker, then a fifth.
    hire(3, FJ_CULTIVATE);
    EXPECT_TRUE(CRuchAI::IsJobInUse(3));
    ClearHint();
    hire(4, FJ_CULTIVATE);
    EXPECT_EQ(HintText(), TextMgr.GetText(">MP115"));
    EXPECT_EQ(g_GameState.Money, START_MONEY - 4000);

    // A field index outside the fields hires no worker.
    CRuchAI::FinishAllJobs();
    hire(5, FJ_PLOUGH);
    hire(-1, FJ_PLOUGH);
    for (int slot = 0; slot < MAX_HIRED_JOBS; ++slot)
        EXPECT_FALSE(CRuchAI::IsJobInUse(slot));
    EXPECT_EQ(g_GameState.Money, START_MONEY - 4000);

    // A worker without a vehicle waits for a global end.
    hire(0, FJ_CULTIVATE);
    CRuchAI::Update();
    EXPECT_TRUE(Logged("NO s->h->hTruck for RuchAI 0"));
    EXPECT_TRUE(CRuchAI::IsJobInUse(0));
}

TEST_F(RuchAI, EachJobsMachinesBesideTheField)
{
    LoadHiredMachines();
    MakeField(0);
    struct Case {
        int32_t job;
        const char* implement;
        float width;
    };
    const Case cases[] = {{FJ_PLOUGH, RUCHAI_PLOUGH_MESH, 2.0f},
                          {FJ_CULTIVATE, RUCHAI_CULTIVATOR_MESH, 3.0f},
                          {FJ_SOW_FIRST + 3, RUCHAI_SEEDER_MESH, 3.0f},
                          {FJ_HARVEST, RUCHAI_HEADER_MESH, 8.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.implement);
        CRuchAI::Zlecam(0, c.job, 1000.0f);
        const strRuchAIJob& s = CRuchAI::m_Jobs[0];
        ASSERT_TRUE(s.bActive);
        EXPECT_TRUE(Logged("Znaleziono marker pola pole00"));
        ASSERT_TRUE(s.hVehicle && s.hVehicle->hTruck);
        ASSERT_TRUE(s.hImplement && s.hImplement->hTruck);
        EXPECT_STREQ(s.hVehicle->szName, "worker00");
        EXPECT_STREQ(s.hVehicle->szFileName, c.job == FJ_HARVEST ? RUCHAI_COMBINE_MESH : RUCHAI_TRACTOR_MESH);
        EXPECT_STREQ(s.hImplement->szFileName, c.implement);
        EXPECT_TRUE(CRuchAI::IsHiredMachine(s.hVehicle));
        EXPECT_FALSE(CRuchAI::IsHiredMachine(s.hImplement));
        EXPECT_TRUE(s.hVehicle->hTruck->hDriver) << "a driver figure";
        EXPECT_EQ(s.hVehicle->hTruck->bParked, 0);
        EXPECT_EQ(s.hVehicle->hTruck->bDriven, 1);
        EXPECT_GE(s.hVehicle->fDirt, 0.1f);
        EXPECT_LE(s.hVehicle->fDirt, 0.2f);
        EXPECT_EQ(s.hImplement->fDirt, s.hVehicle->fDirt);
        EXPECT_EQ(s.fLaneWidth, c.width);
        EXPECT_EQ(s.fDirection, 1.0f);
        // The field's box, the spawn 6 m before its corner and the first target.
        EXPECT_EQ(s.fMinX, -90.0f);
        EXPECT_EQ(s.fMaxX, -50.0f);
        EXPECT_EQ(s.fMinZ, 0.0f);
        EXPECT_EQ(s.fMaxZ, 20.0f);
        EXPECT_NEAR(s.hVehicle->vPosition.x, -96.0f, 1e-3f);
        EXPECT_NEAR(s.hVehicle->vPosition.z, 1.6f, 1e-3f);
        EXPECT_NEAR(s.hVehicle->Orientation.vForward.x, 1.0f, 1e-4f);
        ExpectNear3(s.vTarget, {-88.0f, 0.0f, 1.6f}, "first target");
        if (c.job == FJ_HARVEST) {
            EXPECT_EQ(s.hVehicle->hTruck->hFrontPartner, s.hImplement);
            EXPECT_EQ(s.hVehicle->hTruck->CmdWorkOn, 1) << "switched on";
            EXPECT_NEAR(s.hImplement->vPosition.x, -91.0f, 1e-3f);
        } else {
            EXPECT_EQ(s.hVehicle->hTruck->hRearPartner, s.hImplement);
            EXPECT_NEAR(s.hImplement->vPosition.x, -99.5f, 1e-3f);
        }
        CRuchAI::FinishAllJobs();
    }
}

TEST_F(RuchAI, TheEndPostsTheWholeFieldJobAndTheVehiclesGo)
{
    LoadHiredMachines();
    MakeField(0);
    MakeField(1);
    const int meshes = ActiveMeshes();
    const int bodies = Physics.NumCollisionObjects();
    const int joints = Physics.NumConstraints();
    CRuchAI::Zlecam(1, FJ_SOW_FIRST + 2, 1000.0f);
    CRuchAI::Zlecam(0, FJ_HARVEST, 1000.0f);
    ASSERT_TRUE(CRuchAI::IsJobInUse(0) && CRuchAI::IsJobInUse(1));
    EXPECT_GT(ActiveMeshes(), meshes);
    EXPECT_GT(Physics.NumConstraints(), joints);

    CRuchAI::KonczRobote(1);
    EXPECT_TRUE(Logged("CRuchAI::KonczRobote 1"));
    EXPECT_TRUE(Logged("exit CRuchAI::KonczRobote 1"));
    EXPECT_FALSE(CRuchAI::IsJobInUse(1));
    EXPECT_EQ(CRuchAI::m_Jobs[1].hVehicle, nullptr);
    EXPECT_EQ(CRuchAI::m_Jobs[1].hImplement, nullptr);
    EXPECT_EQ(PlantMgr.m_FieldJobs.bPending[1].load(), 1);
    EXPECT_EQ(PlantMgr.m_FieldJobs.iField[1], 0);
    EXPECT_EQ(PlantMgr.m_FieldJobs.iJob[1], FJ_HARVEST);
    EXPECT_EQ(PlantMgr.m_FieldJobs.bPending[0].load(), 0);

    // Every job at once: the other worker too.
    CRuchAI::FinishAllJobs();
    EXPECT_FALSE(CRuchAI::IsJobInUse(0));
    EXPECT_EQ(PlantMgr.m_FieldJobs.bPending[0].load(), 1);
    EXPECT_EQ(PlantMgr.m_FieldJobs.iField[0], 1);
    EXPECT_EQ(PlantMgr.m_FieldJobs.iJob[0], FJ_SOW_FIRST + 2);
    EXPECT_EQ(ActiveMeshes(), meshes);
    EXPECT_EQ(Physics.NumCollisionObjects(), bodies);
    EXPECT_EQ(Physics.NumConstraints(), joints);
    EXPECT_FALSE(Engine.FindObjectByName("worker00", false, false));
}

TEST_F(RuchAI, LeavingTheWorldPostsNothing)
{
    LoadHiredMachines();
    MakeField(0);
    const int meshes = ActiveMeshes();
    CRuchAI::Zlecam(0, FJ_PLOUGH, 1000.0f);
    ASSERT_TRUE(CRuchAI::IsJobInUse(0));
    CRuchAI::m_bLeavingWorld = 1;
    CRuchAI::KonczRobote(0);
    CRuchAI::m_bLeavingWorld = 0;
    EXPECT_FALSE(CRuchAI::IsJobInUse(0));
    EXPECT_EQ(PlantMgr.m_FieldJobs.bPending[0].load(), 0);
    EXPECT_EQ(ActiveMeshes(), meshes);
    EXPECT_TRUE(Logged("exit CRuchAI::KonczRobote 0"));
}

TEST_F(RuchAI, AWorkerLowersOverTheFieldAndQueuesItsWork)
{
    LoadHiredMachines();
    MakeField(0);
    CRuchAI::Zlecam(0, FJ_PLOUGH, 1000.0f);
    strRuchAIJob& s = CRuchAI::m_Jobs[0];
    ASSERT_TRUE(s.hVehicle && s.hVehicle->hTruck);
    Engine.m_FrameTime = 0.01f;
    Env.m_fRain = 0.0f;
    PlantMgr.m_dwToolQueue = 0;
    // The first 5 s the machines settle: nothing is queued, nothing lowered.
    for (int i = 0; i < 490; ++i) {
        CRuchAI::Update();
        Physics.Update();
    }
    EXPECT_EQ(s.bLowered, 0);
    EXPECT_EQ(PlantMgr.m_dwToolQueue, 0u);
    // 6 m ahead of the tractor is the field's edge: the plough goes down and
    // every 0.2 s a plough item of the field goes to the plant worker.
    for (int i = 0; i < 100; ++i) {
        CRuchAI::Update();
        Physics.Update();
    }
    EXPECT_EQ(s.bLowered, 1);
    ASSERT_GE(PlantMgr.m_dwToolQueue, 4u);
    EXPECT_LE(PlantMgr.m_dwToolQueue, 5u);
    const ToolWorkItem& item = PlantMgr.m_ToolQueue[0];
    EXPECT_EQ(item.WorkKind, WK_PLOUGH);
    EXPECT_EQ(item.byField, 0);
    EXPECT_EQ(item.bNotify, 0);
    EXPECT_GT(s.hVehicle->vPosition.x, -96.0f) << "it drives towards the field";

    // The worker's own step alone, 1 s: dry weather adds 0.0002 of dirt to
    // both machines, rain of 0.7 or more washes 0.005 off.
    Engine.m_FrameTime = 1.0f;
    const float dirt = s.hVehicle->fDirt;
    CRuchAI::Update();
    EXPECT_NEAR(s.hVehicle->fDirt, dirt + 0.0002f, 1e-6f);
    ASSERT_TRUE(s.hImplement);
    EXPECT_FLOAT_EQ(s.hImplement->fDirt, s.hVehicle->fDirt);
    Env.m_fRain = 0.7f;
    CRuchAI::Update();
    Env.m_fRain = 0.0f;
    EXPECT_NEAR(s.hVehicle->fDirt, dirt + 0.0002f - 0.005f, 1e-6f);
    Engine.m_FrameTime = 0.01f;
}
