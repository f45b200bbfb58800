// The engine's start-up, frame update and shut-down, driven in-process on the
// global engine: the order of the managers' steps, the frame clock, the
// "UpdateEngine" switch, deferred deletion, the published object counts, the
// worker threads' start and stop, the developer-console key, and the
// visibility of hand-made objects.
#include "core/actions/ActionContext.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/Settings.h"
#include "core/engine/WorkerThreads.h"
#include "core/input/CommandMgr.h"
#include "core/objects/FinalizeObject.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "render/frame/Camera.h"
#include "tests/core/objects/StandInMeshes.h"
#include "tests/TestSupport.h"
#include "ui/Menu.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int64_t NS_PER_SECOND = 1000000000;
// The clock of these tests, in nanoseconds. It moves only when a test adds to it, which makes
// frame times exact however long the real work takes.
int64_t s_Counter = 0;
int64_t FakeCounter() { return s_Counter; }

class EngineFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is removed first, so that lines left by an earlier test can't satisfy a check
        // for a logged message.
        plat::RemoveFile("!console.txt");
        // Seeded from the real counter before the fake one takes over, so that time does not jump
        // backwards at the switch.
        s_Counter = plat::CounterNow();
        plat::SetCounterSource(FakeCounter);
        g_Settings = strEngineSettings{};
        MainGame.m_StartupFrames = 0;
        Menu.m_bOn = 0;
        Console.m_bOpen = 0;
        g_ActionContext = strActionContext{};
        g_Camera = strCameraBlock{};
        Player.m_vPosition = vm::Float3{0.0f, 0.0f, 0.0f};
        // A key left down by another test would otherwise reach the console-key handling on the
        // first frame.
        for (uint8_t& key : CommandMgr.m_KeyStates)
            key = 0;
        Engine.m_bKeyboard = 0;
        Engine.m_bKeyboardDirectMode = 0;
        Engine.m_bConsoleKeyHeld = 0;
        Engine.m_bScriptedCamera = 0;
        Engine.m_FrameNumber = 0;
        Engine.m_RateAccumulator = 0.0f;
        Engine.m_FramesInWindow = 0;
        Engine.m_AverageRate = 0.0f;
    }
    void TearDown() override
    {
        // The trace is detached before the shutdown below, so its steps are not recorded. The
        // shutdown itself is skipped when the test has already done it.
        InstallEngineTrace(nullptr);
        if (Engine.m_bInitialised)
            Engine.Shutdown();
        // The real clock comes back after the shutdown, which still runs on the fake one.
        plat::SetCounterSource(nullptr);
        g_Settings = strEngineSettings{};
        MainGame.m_StartupFrames = 0;
    }

    // One frame as the main loop runs it: the clock moves on, then the update.
    bool RunFrame(double seconds = 0.02)
    {
        // The counter must move before UpdateFrameTime, because a frame with no elapsed time is
        // rejected. The default 0.02 s adds 20,000,000 ticks.
        s_Counter += static_cast<int64_t>(seconds * NS_PER_SECOND);
        EXPECT_TRUE(Engine.UpdateFrameTime());
        return Engine.Update();
    }

    // Adds through the engine itself, so slots, counts and marks are kept as in a real run. For a
    // mesh, lightRange acts as its update distance; for lights and projectors it is their range.
    HOBJECT Add(uint8_t type, vm::Float3 position, uint32_t flags = OBJECT_DEFAULT_FLAGS, uint32_t flags2 = 0,
                float lightRange = 0.0f)
    {
        strObjectParams params;
        params.ObjectType = type;
        params.iFlags = static_cast<int32_t>(flags);
        params.iFlags2 = static_cast<int32_t>(flags2);
        params.vPosition = position;
        params.fLightRange = lightRange;
        std::snprintf(params.szFileName, sizeof(params.szFileName), "models\\box.x");
        HOBJECT object = Engine.AddObject(&params);
        EXPECT_NE(object, nullptr);
        return object;
    }

    static float Value(const char* name)
    {
        const strConsoleVariable* v = Console.FindVariable(name);
        EXPECT_NE(v, nullptr) << name;
        // A missing variable fails the expectation and yields -1, a value no object count can
        // have, so the caller's comparison fails too instead of crashing.
        return v ? v->value : -1.0f;
    }
    static bool Logged(const std::string& line) { return testsupport::Logged(line); }

    EngineTraceList m_Trace;

private:
    // A member, so it outlives TearDown and the shutdown made there.
    ScopedStandInMeshes m_Meshes;
};

// Walks the engine through its whole life under one trace. The lists are compared whole, so
// adding, dropping or moving a traced step means changing them here as well.
TEST_F(EngineFrame, InitUpdateAndShutdownRunTheirStepsInOrder)
{
    const EngineTraceList init = {
        "ReadPlantDscs", "EPlantGrassMgr::ReadCrops", "EPlantMgr::LogRecordSizes", "UpdateProjectionMatrix",
        "EEngine::UpdateFrameTime", "EMouse::Create", "CCommandMgr::CreateKeyboard", "CCommandMgr::LoadKeys",
        "CreateScreenFont", "LoadAnimationDescriptions", "ERenderer::ScanTextureFolder",
        "ERenderer::ReadTextureScripts", "ERenderer::ShareTextureDescriptions", "EMeshMgr::LoadCreationParams",
        "EMeshMgr::LoadMeshLods", "MeshSocketsMgr::LoadAll", "ResetDeveloperConsole", "EEffectMgr::Init",
        "DrawLoadingScreen", "CSoundMgr::Init", "EMenu::CacheTexts", "PGroundMgr::Clear", "PGroundMgr::Init",
        "SetWorkerPass",
    };
    InstallEngineTrace(&m_Trace);
    Engine.Init();
    EXPECT_EQ(m_Trace, init);
    // The fake clock stands still during Init, which runs a clock update among its steps, and the
    // frame time is 0 afterwards.
    EXPECT_EQ(Engine.m_FrameTime, 0.0f);
    EXPECT_FLOAT_EQ(GetFarZ(), 1024.0f);
    EXPECT_TRUE(Logged("sizeof(MsgServerSyncField_t) == 1016"));

    // The frame's steps: the optional ones (keyboard, statistics, bezier
    // movers, worker start) appear only under their conditions.
    const EngineTraceList head = {"LogLoadTimes", "ERenderer::ClearDrawStatistics", "CMainGame::UpdatePlayerLook",
                                  "EEnv::Update", "EEnv::UpdateWeather", "EMeshMgr::CountRenderedMeshes",
                                  "EWater::Update", "UpdateLamps", "ObjectMgr::Update", "EEngine::UpdateObjects"};
    const EngineTraceList tail = {"ERenderer::Update", "EPostProcess::UpdateSunScreenPosition", "EPlantMgr::Update",
                                  "PGroundMgr::Update", "SlupMgr::Update", "SetWorkerWorldFrames"};
    struct Case {
        const char* name;
        uint32_t startupFrames;
        bool keyboardLost;
        bool recalculateCamera;
        bool updateObjects;
    };
    // Start-up frames 5 and 25 lie on either side of 20, from which the worker start joins the
    // frame. Each other switch is turned at least once.
    const Case cases[] = {
        {"first frames", 5, false, true, true},
        {"keyboard lost", 5, true, true, true},
        {"workers start", 25, false, true, true},
        {"no camera, no object pass", 25, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainGame.m_StartupFrames = c.startupFrames;
        // A cleared direct-mode flag stands for a lost keyboard. The frame must switch the mode on
        // again before its other steps and log it.
        Engine.m_bKeyboardDirectMode = c.keyboardLost ? 0 : 1;
        g_Settings.RecalculateCamera = c.recalculateCamera ? 1 : 0;
        g_Settings.UpdateObjects = c.updateObjects ? 1 : 0;

        EngineTraceList expected;
        if (c.keyboardLost)
            expected.push_back("EEngine::KeyboardDirectModeOn");
        for (const std::string& step : head)
            if (c.recalculateCamera || step != "ERenderer::ClearDrawStatistics")
                expected.push_back(step);
        if (c.updateObjects)
            expected.push_back("UpdateBezierMovers");
        expected.push_back("UpdateActionCamera");
        expected.insert(expected.end(), tail.begin(), tail.end());
        if (c.startupFrames >= 20)
            expected.push_back("StartUpdateThreads");
        // The sweep of flagged objects ends the frame, after every step that may still use them.
        expected.push_back("EEngine::DeleteFlaggedObjects");

        m_Trace.clear();
        // The log is emptied for each case, so the keyboard message can only come from this frame.
        plat::RemoveFile("!console.txt");
        ASSERT_TRUE(RunFrame());
        EXPECT_EQ(m_Trace, expected);
        EXPECT_EQ(Logged("Wlaczam keyboard Direct Mode"), c.keyboardLost);
        EXPECT_EQ(Engine.m_bKeyboardDirectMode, 1);
    }

    // The worker threads are closed before the first release step, so none of them is running
    // while the managers give up their data.
    const EngineTraceList shutdown = {
        "CloseUpdateThreads",     "PGroundMgr::Release", "EMouse::Release",     "ClearAnimationDescriptions",
        "EEngine::DeleteObject",  "EEffectMgr::Release", "EMeshMgr::ReleaseAll", "ERenderer::ReleaseTextures",
        "CSoundMgr::DeleteAllSounds", "CSoundCache::Clear", "CSoundMgr::Release", "ReleaseScreenFont",
    };
    m_Trace.clear();
    Engine.Shutdown();
    EXPECT_EQ(m_Trace, shutdown);
    EXPECT_FALSE(Engine.m_bInitialised);
    // After the shutdown an update does nothing more than report failure.
    EXPECT_FALSE(Engine.Update());
}

// Covers the two stages of the frame clock: elapsed time is first limited to half a second, then
// multiplied by GlobalTimeSpeed.
TEST_F(EngineFrame, FrameTimeIsClampedThenScaledByGlobalTimeSpeed)
{
    Engine.Init();
    struct Case {
        double elapsed;
        float globalTimeSpeed;
        float frameTime;
    };
    // The second case fixes the order: 2 s is cut to 0.5 and tripled to 1.5. Scaling first would
    // give 6 s, cut to 0.5.
    const Case cases[] = {
        {2.0, 1.0f, 0.5f},     // a stall counts as half a second
        {2.0, 3.0f, 1.5f},     // clamped first, then scaled
        {0.02, 2.0f, 0.04f},
        {2.0, 0.0f, 0.0f},     // a frozen game
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        g_Settings.GlobalTimeSpeed = c.globalTimeSpeed;
        s_Counter += static_cast<int64_t>(c.elapsed * NS_PER_SECOND);
        ASSERT_TRUE(Engine.UpdateFrameTime());
        EXPECT_NEAR(Engine.m_FrameTime, c.frameTime, 1e-6f);
    }

    // With the game frozen the frame rate goes on: it is measured on the
    // clamped, unscaled time, and only every 0.1 s of it.
    g_Settings.GlobalTimeSpeed = 0.0f;
    // Three steps of 0.03 s make 0.09 s, just short of the 0.1 s window, so all three frames are
    // still being counted. The long frames above closed their windows, so the count starts from 0.
    for (int i = 0; i < 3; ++i) {
        s_Counter += NS_PER_SECOND * 3 / 100;
        ASSERT_TRUE(Engine.UpdateFrameTime());
    }
    const float before = Engine.m_AverageRate;
    EXPECT_EQ(Engine.m_FramesInWindow, 3u);
    // The fourth step brings the window to 0.12 s, which closes it: the rate is worked out anew
    // and the frame count returns to 0.
    s_Counter += NS_PER_SECOND * 3 / 100;
    ASSERT_TRUE(Engine.UpdateFrameTime());
    EXPECT_EQ(Engine.m_FramesInWindow, 0u);
    EXPECT_NE(Engine.m_AverageRate, before);
    EXPECT_EQ(Engine.m_FrameTime, 0.0f);

    // No time at all: the frame is rejected.
    EXPECT_FALSE(Engine.UpdateFrameTime());
    EXPECT_TRUE(Logged("Empty frame rejected - time == 0.000000"));
}

TEST_F(EngineFrame, UpdateEngineOffFreezesTheEngineUpdate)
{
    Engine.Init();
    HOBJECT object = Add(OBJECT_MESH, {0.0f, 0.0f, 10.0f});
    // A flagged object serves as a witness: it stays as long as the frame's closing sweep does not
    // run.
    object->bDeleteMe = 1;
    g_Settings.UpdateEngine = 0;
    InstallEngineTrace(&m_Trace);
    // RunFrame still moves the clock and UpdateFrameTime still succeeds; it is Update that returns
    // false without a traced step or a new frame number.
    EXPECT_FALSE(RunFrame());
    EXPECT_FALSE(RunFrame());
    EXPECT_TRUE(m_Trace.empty());
    EXPECT_EQ(Engine.m_FrameNumber, 0u);
    EXPECT_TRUE(object->bActive);

    g_Settings.UpdateEngine = 1;
    EXPECT_TRUE(RunFrame());
    EXPECT_EQ(Engine.m_FrameNumber, 1u);
    // The flag has waited through the frozen frames, and the first full frame carries it out.
    EXPECT_FALSE(object->bActive);
}

TEST_F(EngineFrame, FlaggedObjectsGoAtTheEndOfTheFrameBelowTheLightMarkOnly)
{
    Engine.Init();
    struct Case {
        uint8_t type;
        bool deleted;
    };
    // One object of each kind, as each kind lives in its own slot range and the sweep has to cover
    // all four.
    const Case cases[] = {
        {OBJECT_MESH, true}, {OBJECT_SKINMESH, true}, {OBJECT_LIGHT, true}, {OBJECT_PROJECTOR, true}};
    std::vector<HOBJECT> objects;
    for (const Case& c : cases) {
        objects.push_back(Add(c.type, {0.0f, 0.0f, 5.0f}));
        objects.back()->bDeleteMe = 1;
    }
    Add(OBJECT_MESH, {0.0f, 0.0f, 6.0f});   // not flagged
    ASSERT_EQ(Engine.m_TotalObjects, 5u);

    ASSERT_TRUE(RunFrame());
    for (size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(static_cast<int>(cases[i].type));
        // The handles are still read after the sweep: a deleted object shows as a record with
        // bActive at 0.
        EXPECT_EQ(objects[i]->bActive == 0, cases[i].deleted);
    }
    EXPECT_EQ(Engine.m_TotalObjects, 1u);
    // The published total already leaves out the objects deleted in this same frame: 5 minus 4 is
    // 1.
    EXPECT_FLOAT_EQ(Value("NumTotalObjects"), 1.0f);
}

// Six objects, each made to fall under different counts, so that a rule applied to the wrong
// object shifts a number.
TEST_F(EngineFrame, PerFrameCountsArePublishedAsConsoleValues)
{
    Engine.Init();
    g_Camera.vPosition = {0.0f, 0.0f, 0.0f};
    Add(OBJECT_MESH, {0.0f, 0.0f, 10.0f});                                  // active
    Add(OBJECT_MESH, {0.0f, 0.0f, 10.0f}, OBJECT_DEFAULT_FLAGS | OBJFLAG_NO_UPDATE);   // left out
    HOBJECT moving = Add(OBJECT_MESH, {0.0f, 0.0f, 20.0f});                 // dynamic, near: detailed shadow
    moving->bMoving = 1;
    HOBJECT far = Add(OBJECT_MESH, {0.0f, 0.0f, 300.0f});                   // beyond its update distance
    // The mesh stands 300 m away with an update distance of 200, so it counts as too far.
    far->iLightRange = 200;
    Add(OBJECT_SKINMESH, {0.0f, 0.0f, 10.0f});                              // always updated
    Add(OBJECT_LIGHT, {0.0f, 0.0f, 500.0f});                                // beyond its 80 m range

    ASSERT_TRUE(RunFrame());
    struct Expected {
        const char* name;
        float value;
    };
    // Six objects less the one with OBJFLAG_NO_UPDATE leave 5 active. Too far are the mesh at 300
    // and the light at 500; they still count as active. The moving mesh and the skinned one give
    // one detailed shadow each.
    const Expected values[] = {
        {"NumTotalObjects", 6.0f},        {"NumTotalActiveObjects", 5.0f},
        {"NumTotalUpdatedObjects", 1.0f}, {"NumTotalTooFarObjects", 2.0f},
        {"NumDetailedSkyShadowMeshes", 1.0f}, {"NumDetailedSkyShadowSkinmeshes", 1.0f},
    };
    for (const Expected& e : values)
        EXPECT_FLOAT_EQ(Value(e.name), e.value) << e.name;
    EXPECT_TRUE(moving->bDetailedSkyShadow);

    // Sky shadows off: nothing is counted.
    g_Settings.DrawShadows = 0;
    ASSERT_TRUE(RunFrame(0.31));
    EXPECT_FLOAT_EQ(Value("NumDetailedSkyShadowSkinmeshes"), 0.0f);
}

// Fixes the edge of the warning: 14580 objects are still accepted silently, and one more is
// reported.
TEST_F(EngineFrame, ALargeObjectCountIsReportedEveryFrame)
{
    Engine.Init();
    for (int i = 0; i < 14580; ++i)
        Add(OBJECT_MESH, {0.0f, -100.0f, static_cast<float>(i)});
    ASSERT_TRUE(RunFrame());
    EXPECT_FALSE(Logged("Warning - Large m_TotalObjects == 14580"));
    Add(OBJECT_MESH, {0.0f, -100.0f, 0.0f});
    ASSERT_TRUE(RunFrame());
    EXPECT_TRUE(Logged("Warning - Large m_TotalObjects == 14581"));
}

TEST_F(EngineFrame, WorkersStartOneAFrameFromFrame20AndShutdownJoinsThem)
{
    Engine.Init();
    struct Step {
        uint32_t startupFrames;
        bool mutexes, terrain, plants, grass;
    };
    // Frame 20 creates the mutexes, and frames 21, 22 and 23 start terrain, plants and grass in
    // turn. Frames 18 and 19 show that nothing starts early, and 24 that the state holds.
    const Step steps[] = {
        {18, false, false, false, false}, {19, false, false, false, false}, {20, true, false, false, false},
        {21, true, true, false, false},   {22, true, true, true, false},    {23, true, true, true, true},
        {24, true, true, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.startupFrames);
        MainGame.m_StartupFrames = s.startupFrames;
        ASSERT_TRUE(RunFrame());
        EXPECT_EQ(WorkerThreadStarted(EWorker::Terrain), s.terrain);
        EXPECT_EQ(WorkerThreadStarted(EWorker::Plants), s.plants);
        EXPECT_EQ(WorkerThreadStarted(EWorker::Grass), s.grass);
        // A lock attempt without waiting serves as a probe for whether the mutexes exist. It is
        // released at once, so that the grass worker and the next probe can take it.
        const bool locked = TryLockWorker(EWorker::Grass, 0ms);
        EXPECT_EQ(locked, s.mutexes);
        if (locked)
            UnlockWorker(EWorker::Grass);
    }
    // A started thread needs a moment before it counts as running, so the test polls, for at most
    // 3 s so that a thread that never runs fails the test instead of hanging it.
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (RunningWorkerThreads() < 3 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(RunningWorkerThreads(), 3);

    Engine.Shutdown();
    // There is no polling here: Shutdown has to return with the threads already finished. The lock
    // attempt below then fails, as it did before frame 20.
    EXPECT_EQ(RunningWorkerThreads(), 0);
    EXPECT_FALSE(WorkerThreadStarted(EWorker::Terrain));
    EXPECT_FALSE(TryLockWorker(EWorker::Terrain, 0ms));
}

// The console reacts to the key going down, not to its being down. Otherwise closing it with the
// key still held would open it again on the next frame.
TEST_F(EngineFrame, HoldingTheConsoleKeyOpensTheConsoleOnce)
{
    g_Settings.WarzywnikEnable = 1;
    Engine.Init();
    InstallEngineTrace(&m_Trace);
    // Counts the openings since the last call and empties the trace, so each check covers only the
    // frames run after the previous one.
    auto opened = [this] {
        int n = 0;
        for (const std::string& step : m_Trace)
            n += step == "OpenDeveloperConsole";
        m_Trace.clear();
        return n;
    };
    CommandMgr.m_KeyStates[KEY_GRAVE] = 1;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(RunFrame());
    EXPECT_EQ(opened(), 1);
    EXPECT_TRUE(Console.m_bOpen);

    Console.m_bOpen = 0;   // closed while the key is still down
    ASSERT_TRUE(RunFrame());
    EXPECT_EQ(opened(), 0);
    EXPECT_FALSE(Console.m_bOpen);

    CommandMgr.m_KeyStates[KEY_GRAVE] = 0;
    // A frame has to see the key up before the next press counts as new.
    ASSERT_TRUE(RunFrame());
    CommandMgr.m_KeyStates[KEY_GRAVE] = 1;
    ASSERT_TRUE(RunFrame());
    EXPECT_EQ(opened(), 1);
    EXPECT_TRUE(Console.m_bOpen);
}

TEST_F(EngineFrame, VisibilityOfHandMadeObjects)
{
    Engine.Init();
    // The camera at the origin looks along +z.
    struct Case {
        const char* name;
        uint8_t type;
        vm::Float3 position;
        uint32_t flags;
        uint32_t flags2;
        float lightRange;
        bool visible;
        bool ignored;
    };
    constexpr uint32_t F = OBJECT_DEFAULT_FLAGS;
    // Most rules come in pairs around a limit. Behind the camera a mesh is kept at 10 m and
    // dropped at 50, a skinned one kept at 50 and dropped at 100. The far plane is 1024, so 1100
    // lies beyond it. A light is seen at 50 and not at 100, and a less important mesh at 200 but
    // not at 300, where it is also marked as ignored.
    const Case cases[] = {
        {"mesh ahead", OBJECT_MESH, {0, 0, 50}, F, 0, 0, true, false},
        {"may not be drawn", OBJECT_MESH, {0, 0, 50}, F & ~OBJFLAG_DRAWABLE, 0, 0, false, false},
        {"behind", OBJECT_MESH, {0, 0, -50}, F, 0, 0, false, false},
        {"near, behind", OBJECT_MESH, {0, 0, -10}, F, 0, 0, true, false},
        {"beyond the far plane", OBJECT_MESH, {0, 0, 1100}, F, 0, 0, false, false},
        {"always visible, behind", OBJECT_MESH, {0, 0, -500}, F, 0x20, 0, true, false},
        {"not important, near", OBJECT_MESH, {0, 0, 200}, F | OBJFLAG_NOT_IMPORTANT, 0, 0, true, false},
        {"not important, beyond 240", OBJECT_MESH, {0, 0, 300}, F | OBJFLAG_NOT_IMPORTANT, 0, 0, false, true},
        {"beyond its update distance", OBJECT_MESH, {0, 0, 150}, F, 0, 100, false, false},
        {"skinned, behind, near", OBJECT_SKINMESH, {0, 0, -50}, F, 0, 0, true, false},
        {"skinned, behind, far", OBJECT_SKINMESH, {0, 0, -100}, F, 0, 0, false, false},
        {"light in range", OBJECT_LIGHT, {0, 0, 50}, F, 0, 0, true, false},
        {"light beyond its range", OBJECT_LIGHT, {0, 0, 100}, F, 0, 0, false, false},
        {"light that may not be drawn", OBJECT_LIGHT, {0, 0, 50}, F & ~OBJFLAG_DRAWABLE, 0, 0, false, false},
        {"projector in range", OBJECT_PROJECTOR, {0, 0, 40}, F, 0, 60, true, false},
    };
    // Finished, as the world start leaves every object it reads.
    std::vector<HOBJECT> objects;
    for (const Case& c : cases) {
        objects.push_back(Add(c.type, c.position, c.flags, c.flags2, c.lightRange));
        FinalizeObject(objects.back());
    }

    ASSERT_TRUE(RunFrame());
    for (size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(objects[i]->bVisible != 0, cases[i].visible);
        EXPECT_EQ(objects[i]->bIgnore != 0, cases[i].ignored);
    }

    // Between refreshes visibility holds; the next refresh follows the camera.
    strOrientation back;
    const vm::Float3 direction{0.0f, 0.0f, -1.0f};
    // Turns the camera round to face -z, which swaps what lies ahead and behind for the two meshes
    // at +50 and -50.
    SetOrientationDirection(&direction, &back);
    SetCameraTransform(&back);
    ASSERT_NEAR(g_Camera.vForward.z, -1.0f, 1e-5f);
    // A frame of 0.02 s falls between refreshes, so the old result must stand although the camera
    // has already turned.
    ASSERT_TRUE(RunFrame());
    EXPECT_TRUE(objects[0]->bVisible);
    EXPECT_FALSE(objects[2]->bVisible);
    // A step of 0.3 s reaches the next refresh: the mesh at +50 is now behind and goes, and the
    // one at -50 comes into view.
    ASSERT_TRUE(RunFrame(0.3));
    EXPECT_FALSE(objects[0]->bVisible);
    EXPECT_TRUE(objects[2]->bVisible);
}

// The object pass, the facing pass and the end-of-frame sweep walk each slot
// range only up to its high-water mark. On a table with gaps, freed tails and
// objects flagged for deletion at the top of their range they leave every
// record, count and deletion as the walk over the whole table leaves them
// (the same table with its marks raised to the ranges' ends).
TEST_F(EngineFrame, ObjectPassesOverLiveSlotsMatchTheWholeTableWalk)
{
    Engine.Init();
    g_Camera.vPosition = {0.0f, 2.0f, 0.0f};
    Player.m_vPosition = {1.0f, 0.0f, 1.0f};
    // Set in iFlags2 on every third object, so the facing pass has some to turn and others to
    // leave alone.
    constexpr uint32_t FACE_CAMERA = 0x80000000u;
    constexpr int PER_KIND = 12;

    // Every kind: twelve objects of varied flags and places; the fourth and
    // fifth deleted (a gap), the last three deleted (a freed tail) and the
    // new last one flagged, with one more flagged in the middle.
    auto build = [&] {
        for (uint8_t type : {OBJECT_MESH, OBJECT_SKINMESH, OBJECT_LIGHT, OBJECT_PROJECTOR}) {
            std::vector<HOBJECT> made;
            for (int i = 0; i < PER_KIND; ++i) {
                // The remainders are taken by 5, 7, 3 and 4, so the flags, facing bit and range
                // fall on differently mixed objects, while z runs from 0 to 330 m in steps of 30.
                uint32_t flags = OBJECT_DEFAULT_FLAGS;
                if (i % 5 == 1)
                    flags |= OBJFLAG_NOT_IMPORTANT;
                if (i % 7 == 2)
                    flags |= OBJFLAG_NO_UPDATE;
                const float z = 30.0f * static_cast<float>(i);
                made.push_back(Add(type, {static_cast<float>(i), 0.0f, z}, flags, i % 3 == 0 ? FACE_CAMERA : 0,
                                   i % 4 == 3 ? 50.0f : 0.0f));
                made.back()->bSectorHidden = i == 6 ? 1 : 0;
            }
            // Indices 3 and 4 leave a gap inside the range. Then 11, 10 and 9 are deleted from the
            // top down, which must pull the mark back to just above index 8.
            for (int i : {3, 4, PER_KIND - 1, PER_KIND - 2, PER_KIND - 3})
                Engine.DeleteObject(made[i]);
            // Index 8 is now the highest live object, so the frame's sweep deletes at the very top
            // of the range and has to lower the mark; index 5 is deleted below it.
            made[PER_KIND - 4]->bDeleteMe = 1;
            made[5]->bDeleteMe = 1;
        }
    };
    struct strRecord {
        int32_t slot;
        uint8_t active, tooFar, visible, ignore, needsUpdate, dynamic, drawn;
        int32_t updates;
        float actionTime, cameraDistance, secondDistance;
        vm::Float3 forward;
        // Floats are compared exactly: both runs do the same arithmetic on the same input, so even
        // a tiny difference means that a pass behaved differently.
        bool operator==(const strRecord& o) const
        {
            return slot == o.slot && active == o.active && tooFar == o.tooFar && visible == o.visible &&
                   ignore == o.ignore && needsUpdate == o.needsUpdate && dynamic == o.dynamic && drawn == o.drawn &&
                   updates == o.updates && actionTime == o.actionTime && cameraDistance == o.cameraDistance &&
                   secondDistance == o.secondDistance && forward.x == o.forward.x && forward.y == o.forward.y &&
                   forward.z == o.forward.z;
        }
    };
    auto snapshot = [] {
        std::vector<strRecord> records;
        for (int32_t slot = 0; slot < MAX_OBJECTS; ++slot) {
            const strObject& o = Engine.m_hObjects[slot];
            // Inactive slots with a nonzero update counter are kept too, so objects deleted during
            // the run are compared along with the live ones.
            if (o.bActive || o.iUpdateCounter)
                records.push_back({slot, o.bActive, o.bTooFar, o.bVisible, o.bIgnore, o.bNeedsUpdate, o.bDynamic,
                                   o.bDrawn, o.iUpdateCounter, o.fActionTime, o.fCameraDistance, o.fSecondDistance,
                                   o.Orientation.vForward});
        }
        return records;
    };
    const char* counts[] = {"NumTotalObjects", "NumTotalActiveObjects", "NumTotalUpdatedObjects",
                            "NumTotalTooFarObjects"};

    // Both runs start from the same timers.
    g_ActionContext = strActionContext{};
    build();
    // The marks stop below the freed tails.
    EXPECT_EQ(Engine.m_MeshMark, FIRST_MESH + PER_KIND - 3);
    EXPECT_EQ(Engine.m_SkinMeshMark, FIRST_SKINMESH + PER_KIND - 3);
    EXPECT_EQ(Engine.m_LightMark, FIRST_LIGHT + PER_KIND - 3);
    EXPECT_EQ(Engine.m_ProjectorMark, FIRST_PROJECTOR + PER_KIND - 3);
    ASSERT_TRUE(RunFrame());
    ASSERT_TRUE(RunFrame());
    const std::vector<strRecord> live = snapshot();
    std::vector<float> liveCounts;
    for (const char* name : counts)
        liveCounts.push_back(Value(name));
    // Of twelve per kind, five were deleted by hand and two by the sweep, which leaves 5 of each
    // and 20 in all.
    EXPECT_EQ(Engine.m_TotalObjects, 4u * (PER_KIND - 7));
    EXPECT_EQ(Engine.m_MeshMark, FIRST_MESH + PER_KIND - 4);   // the flagged top went
    // Makes sure some objects were active, so that the comparison below is not between two runs
    // that did nothing.
    EXPECT_GT(liveCounts[1], 0.0f);
    // The table is emptied so that the second build gets the same slots, which the records are
    // compared by.
    Engine.DeleteAllObjects();

    g_ActionContext = strActionContext{};
    build();
    // Raised after the build, since adding and deleting objects moves the marks. Each range ends
    // where the next kind's begins, so the passes now also walk the empty slots above the live
    // ones.
    Engine.m_MeshMark = END_MESHES;
    Engine.m_SkinMeshMark = FIRST_LIGHT;
    Engine.m_LightMark = FIRST_PROJECTOR;
    Engine.m_ProjectorMark = FIRST_SPRITE;
    ASSERT_TRUE(RunFrame());
    ASSERT_TRUE(RunFrame());
    const std::vector<strRecord> whole = snapshot();
    // Stops the test on different sizes, because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(live.size(), whole.size());
    for (size_t i = 0; i < live.size(); ++i)
        EXPECT_TRUE(live[i] == whole[i]) << "slot " << live[i].slot << " / " << whole[i].slot;
    for (size_t i = 0; i < std::size(counts); ++i)
        EXPECT_FLOAT_EQ(Value(counts[i]), liveCounts[i]) << counts[i];
    Engine.DeleteAllObjects();
}

} // namespace
