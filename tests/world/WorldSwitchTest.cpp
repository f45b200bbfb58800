// Switching worlds again and again in one process, on the real device: the
// farm yard and the test world started in turn, each run through the main
// loop's frames until it is ready and its worker threads run, then the empty
// world "*". Every start leaves and enters in order, the worker threads are
// stopped and started again, the object, effect, texture and physics tables
// do not grow from round to round (the yard with its traffic car,
// townspeople and streamed scenery), nothing of them remains without a
// world, and without a world the game object opens the menu. Each world gets ground decals (added, hidden, moved) and tyre tracks
// of both tyres, drawn for some frames; the next start takes the decals
// away, leaving the test world only its row of 800.
#include "tests/core/engine/WorldStartSteps.h"
#include "tests/render/frame/FrameTestSupport.h"
#include "tests/TestSupport.h"

#include "core/app/Automation.h"
#include "core/base/Random.h"
#include "core/app/WinMain.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/WorkerThreads.h"
#include "environment/GroundMgr.h"
#include "environment/Slady.h"
#include "render/effects/EffectMgr.h"
#include "physics/Physics.h"
#include "render/Renderer.h"
#include "world/Civilians.h"
#include "world/ObjectMgr.h"
#include "world/TrafficMgr.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>
#include <thread>


namespace {

using namespace std::chrono_literals;

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;
constexpr double FRAME_TIME = 0.02;

constexpr const char* LAND = "worlds\\land.w";
constexpr const char* TEST_WORLD = "worlds\\test.w";
constexpr const char* NO_WORLD = "*";
constexpr int ROUNDS = 10;
constexpr uint32_t WORLD_SEED = 4242;
// Hay decals the test world lays at its entry; lying grass (moved by machines).
constexpr uint32_t TEST_WORLD_ROW = 800;
constexpr uint32_t HAY = 0;
constexpr uint32_t GRASS = 5;
// Frames drawn with the decals and tracks laid.
constexpr int FRAMES_WITH_MARKS = 5;
// The tables are compared between this round and the last: the first two
// rounds may still fill caches that live for the whole run (what the yard's
// start view loads).
constexpr int COMPARED_ROUND = 3;

// The game object's start-up frame at which the world becomes ready (or,
// without a world, the menu opens).
constexpr uint32_t READY_FRAME = 21;
// Frames run after a start: the engine update sees the start-up counter of
// the frame before, so from frame WORKER_START_FRAME + 1 on it creates the
// worker mutexes in one frame and starts one thread a frame.
constexpr uint32_t FRAMES_AFTER_START = WORKER_START_FRAME + 1 + MAX_WORKERS;
static_assert(FRAMES_AFTER_START >= READY_FRAME);
// A started thread reaches its loop soon after; this bounds the wait.
constexpr auto WORKER_START_WAIT = 5s;

// The sizes of the tables a world fills.
struct strTableCounts {
    int activeObjects = 0;
    uint32_t totalObjects = 0;
    int32_t effects = 0;
    int textures = 0;       // entries of the renderer's texture list
    int textureSlots = 0;   // slots of the texture table in use
    int physicsBodies = 0;  // collision objects of the physics world

    bool operator==(const strTableCounts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const strTableCounts& c)
{
    return out << "{objects " << c.activeObjects << ", total " << c.totalObjects << ", effects " << c.effects
               << ", textures " << c.textures << ", slots " << c.textureSlots << ", bodies " << c.physicsBodies
               << "}";
}

// The townspeople's own random numbers, started again at every world start:
// the bodies take the same citizen models every round. The game's shared
// generator is seeded as well, but every object created draws from it and
// the last world's worker threads may still draw from it before the start
// stops them, so its position at the bodies' draws depends on the worlds'
// object counts and varies from round to round.
uint32_t g_CitizenRandState = WORLD_SEED;

int CitizenRand()
{
    return GameRandFrom(&g_CitizenRandState);
}

strTableCounts CountTables()
{
    strTableCounts counts;
    for (const strObject& object : Engine.m_hObjects)
        counts.activeObjects += object.bActive ? 1 : 0;
    counts.totalObjects = Engine.m_TotalObjects;
    counts.effects = EffectMgr.Count();
    for (const strTexture* texture = Renderer.m_pTextures; texture; texture = texture->next)
        ++counts.textures;
    for (const strTexture* slot : Renderer.m_pTextureSlots)
        counts.textureSlots += slot ? 1 : 0;
    counts.physicsBodies = Physics.HasWorld() ? Physics.NumCollisionObjects() : 0;
    return counts;
}

class WorldSwitch : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(frametest::CRunningGame::Open("Tillvane world switch test", WIDTH, HEIGHT, FRAME_TIME));
        testsupport::KeepGlDriversLoaded();
        CCivilians::m_pRand = CitizenRand;
    }

    static void TearDownTestSuite()
    {
        InstallEngineTrace(nullptr);
        CCivilians::m_pRand = GameRand;
        ReleaseFixedRandomSeed();
        frametest::CRunningGame::Close();
    }

    // One frame of the main loop, with the fixed frame time: the
    // application's own frame. The frame's steps go to `steps`.
    static void RunFrame(EngineTraceList* steps = nullptr, bool* started = nullptr)
    {
        ASSERT_TRUE(Engine.UpdateFrameTime());
        InstallEngineTrace(steps);
        const bool result = ::RunFrame();
        InstallEngineTrace(nullptr);
        if (started)
            *started = result;
    }

    // Asks for the world as world actions do and runs the frame that starts
    // it; returns the steps of the start.
    static EngineTraceList Start(const char* world)
    {
        MainGame.SetWorldToStart(world);
        EngineTraceList steps;
        bool started = false;
        RunFrame(&steps, &started);
        EXPECT_TRUE(started) << world;
        EXPECT_STREQ(Engine.m_WorldToStart, "");
        return steps;
    }

    static int WaitForWorkers(int wanted)
    {
        const auto end = std::chrono::steady_clock::now() + WORKER_START_WAIT;
        while (RunningWorkerThreads() < wanted && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        return RunningWorkerThreads();
    }

    // Hay and grass decals around the origin, one grass decal hidden and
    // one moved; three track quads of each tyre; then frames that update,
    // upload and draw them.
    static void LayDecalsAndTracks()
    {
        const vm::Float3 up{0.0f, 1.0f, 0.0f}, heading{0.0f, 0.0f, 1.0f};
        const uint32_t hay = g_PGroundMgr.EffectCount(HAY);
        for (int i = 0; i < 3; ++i) {
            const float x = static_cast<float>(i) * 3.0f;
            g_PGroundMgr.AddEffect(heading, vm::Float3{x, 0.0f, 2.0f}, HAY, up);
            g_PGroundMgr.AddEffect(heading, vm::Float3{x, 0.0f, -2.0f}, GRASS, up);
        }
        g_PGroundMgr.RemoveEffect(1, GRASS);
        const vm::Float3 moved{1.0f, 0.0f, -4.0f};
        g_PGroundMgr.MoveStripEffect(&moved, 2);
        EXPECT_EQ(g_PGroundMgr.EffectCount(HAY), hay + 3);
        EXPECT_EQ(g_PGroundMgr.EffectCount(GRASS), 3u);
        for (int i = 0; i < 3; ++i)
            for (uint8_t small : {uint8_t{0}, uint8_t{1}}) {
                const float z = static_cast<float>(i), x = small ? 2.0f : -2.0f;
                Slady.AddTrack({x, 0.01f, z + 1.0f}, {x + 0.5f, 0.01f, z + 1.0f}, small, {x, 0.01f, z},
                               {x + 0.5f, 0.01f, z}, 0.0f, 1.0f, 1.0f);
            }
        for (int frame = 0; frame < FRAMES_WITH_MARKS; ++frame)
            RunFrame();
        EXPECT_GT(Slady.m_dwTriangles, 0u);
        EXPECT_GT(Slady.m_dwTrianglesMaly, 0u);
        // The decal textures have their (flat) normal maps.
        for (const char* texture : {"spr_siano.dds", "spr_trawa_lezy.dds"})
            EXPECT_FALSE(testsupport::Logged(std::string(texture) + " - brak normala!")) << texture;
    }

    // Starts a world, checks the steps of its start, and runs the frames
    // that make it ready and start its workers.
    static void StartAndRunWorld(const char* world)
    {
        const bool loadedBefore = Engine.m_bWorldLoaded != 0;
        // The same random numbers every round: the townspeople's bodies take
        // the same citizen models, so no round loads a model the compared
        // round had not seen.
        FixRandomSeed(WORLD_SEED);
        g_CitizenRandState = WORLD_SEED;
        const EngineTraceList steps = Start(world);
        const EngineTraceList expected = worldsteps::WorldStartSteps(loadedBefore);
        EXPECT_EQ(worldsteps::Filter(steps, expected), expected);
        // The last world's workers were stopped by the leave.
        EXPECT_EQ(RunningWorkerThreads(), 0);
        EXPECT_EQ(Engine.m_bWorldLoaded, 1);
        EXPECT_EQ(Engine.m_bWorldReady, 0);
        EXPECT_STREQ(Engine.m_CurrentWorld, world);

        for (uint32_t frame = 1; frame <= FRAMES_AFTER_START; ++frame) {
            RunFrame();
            EXPECT_EQ(Engine.m_bWorldReady, frame >= READY_FRAME ? 1 : 0) << "frame " << frame;
        }
        EXPECT_EQ(MainGame.m_StartupFrames, FRAMES_AFTER_START);
        EXPECT_EQ(WaitForWorkers(MAX_WORKERS), MAX_WORKERS);
        EXPECT_EQ(Menu.m_bOn, 0);
    }
};

TEST_F(WorldSwitch, WorldsAlternateWithoutGrowthThenNoWorldOpensTheMenu)
{
    ASSERT_NE(g_pDevice, nullptr);
    ASSERT_EQ(Engine.m_bWorldLoaded, 0);

    const char* const worlds[] = {LAND, TEST_WORLD};
    strTableCounts compared[2] = {};
    for (int round = 1; round <= ROUNDS; ++round) {
        for (int w = 0; w < 2; ++w) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", " << worlds[w]);
            StartAndRunWorld(worlds[w]);
            if (HasFailure())
                return;   // one broken start would repeat its failures every round
            // The last world's decals went with it.
            EXPECT_EQ(g_PGroundMgr.EffectCount(HAY), worlds[w] == TEST_WORLD ? TEST_WORLD_ROW : 0u);
            EXPECT_EQ(g_PGroundMgr.EffectCount(GRASS), 0u);
            LayDecalsAndTracks();
            if (worlds[w] == LAND) {
                // The farm yard's living world is up: its car, the
                // townspeople's bodies and the streamed scenery.
                EXPECT_EQ(g_TrafficMgr.m_Cars[0].bUsed, 1);
                EXPECT_NE(CCivilians::s_Bodies[0].pBody, nullptr);
                EXPECT_GT(g_ObjectMgr.m_iNumDefs, 0);
            }
            const strTableCounts counts = CountTables();
            EXPECT_GT(counts.activeObjects, 0);
            EXPECT_GT(counts.physicsBodies, 0);
            EXPECT_GT(counts.effects, 0);
            EXPECT_GT(counts.textures, 0);
            if (round == COMPARED_ROUND) {
                compared[w] = counts;
            } else if (round == ROUNDS) {
                EXPECT_EQ(counts, compared[w]);
            }
        }
    }

    // No world: the current one is left, nothing is read or entered.
    const EngineTraceList steps = Start(NO_WORLD);
    // The start's own steps up to the world reader, then the variables again.
    const auto reader = std::find(worldsteps::START_HEAD.begin(), worldsteps::START_HEAD.end(), "EWorldMgr::LoadWorld");
    EngineTraceList startWithoutWorld(worldsteps::START_HEAD.begin() + 1, reader);
    startWithoutWorld.push_back("EConsole::ReapplyVariables");
    const EngineTraceList expected =
        worldsteps::Concat({worldsteps::LEAVE_HEAD, worldsteps::LEAVE, startWithoutWorld});
    EXPECT_EQ(worldsteps::Filter(steps, expected), expected);
    for (const char* step : {"EWorldMgr::LoadWorld", "EEngine::OnEnterWorld", "StartBezierMovers"})
        EXPECT_EQ(std::count(steps.begin(), steps.end(), step), 0) << step;
    EXPECT_EQ(Engine.m_bWorldLoaded, 0);
    EXPECT_STREQ(Engine.m_CurrentWorld, "");
    EXPECT_EQ(CountTables().activeObjects, 0);
    EXPECT_EQ(Engine.m_TotalObjects, 0u);
    // Nothing of the living world remains: no repeated-object instances, no
    // townsperson's body, no traffic car.
    EXPECT_EQ(g_ObjectMgr.m_iNumDefs, 0);
    for (const ObjectDef& def : g_ObjectMgr.m_Defs)
        EXPECT_EQ(def.pInstances, nullptr);
    for (const strCivilianBody& body : CCivilians::s_Bodies) {
        EXPECT_EQ(body.hObject, nullptr);
        EXPECT_EQ(body.pBody, nullptr);
    }
    for (const strTrafficCar& car : g_TrafficMgr.m_Cars)
        EXPECT_EQ(car.bUsed, 0);

    // The game object's start-up frames run on; the menu opens at the frame
    // where a world would have become ready.
    for (uint32_t frame = 1; frame <= READY_FRAME; ++frame) {
        EXPECT_EQ(Menu.m_bOn, 0) << "frame " << frame;
        RunFrame();
    }
    EXPECT_EQ(Menu.m_bOn, 1);
    EXPECT_EQ(Engine.m_bWorldReady, 1);
    EXPECT_EQ(Engine.m_bWorldLoaded, 0);
    // The menu is drawn from then on.
    RunFrame();
    EXPECT_EQ(Menu.m_bOn, 1);
}

} // namespace
