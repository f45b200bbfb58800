// The game object: the order of a game frame's steps, the world start-up
// landmarks, the game start, world-start requests, scripted camera flights and
// the "self_delete" sweep, driven on the global game object and engine.
#include "core/app/App.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/Settings.h"
#include "farm/FBMgr.h"
#include "multiplayer/Multi.h"
#include "platform/os/Os.h"
#include "render/frame/Camera.h"
#include "tests/core/engine/WorldStartSteps.h"
#include "tests/TestSupport.h"
#include "tests/multiplayer/GameServerDetails.h"
#include "ui/Menu.h"
#include "ui/TaskNews.h"
#include "world/Civilians.h"
#include "world/Dialogs.h"
#include "world/GameAI.h"
#include "world/MainGame.h"
#include "world/SaveMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Seconds per frame, written to the engine by SetUp. At the 50 m/s of the flight test one frame
// moves the camera 50 * 0.02 = 1 m.
constexpr float FRAME_TIME = 0.02f;

// The tests work on the game's global objects, so state passes from one test to the next unless it
// is put back. SetUp builds a running game with a loaded world, and each test changes only what it
// needs.
class MainGameTest : public ::testing::Test {
protected:
    // Table tests also call this by hand before each case, with no TearDown in between. It does
    // not touch placed objects, the GameAI active flag, the factory stocks or g_bConnectListAsked,
    // so a test that depends on one of those must set it itself.
    void SetUp() override
    {
        // Drops the old log, so that a line written by an earlier test or case cannot satisfy a
        // Logged check.
        plat::RemoveFile("!console.txt");
        g_Settings = strEngineSettings{};
        g_Settings.GameActive = 1;
        g_bPendingConnect = false;
        g_pServerToConnect = nullptr;
        Menu.m_bOn = 0;
        g_DialogState.bPhaseActive = false;
        CCivilians::s_bZonesRegistered = true;
        SaveMgr.m_bWorldFromSave = 0;
        SaveMgr.m_FramesSinceLoad = 0;
        Engine.m_bWorldLoaded = 1;
        Engine.m_bWorldReady = 1;
        Engine.m_WorldToStart[0] = 0;
        Engine.m_FrameTime = FRAME_TIME;
        MainGame.m_bInitialised = 1;
        MainGame.m_bWorldStartRequested = 0;
        MainGame.m_bCameraMoveActive = 0;
        MainGame.m_fFade = 0.5f;
        // Lies between the start-up landmarks tested below: a frame run from here reaches 31, past
        // 21 and short of 39.
        MainGame.m_StartupFrames = 30;
        // Hands out a pointer to a member of this fixture, so TearDown has to take it back before
        // the fixture is destroyed.
        InstallEngineTrace(&m_Trace);
    }
    void TearDown() override
    {
        // Comes first so that the clean-up below is not recorded.
        InstallEngineTrace(nullptr);
        Engine.DeleteAllObjects();
        Engine.m_bWorldLoaded = 0;
        Engine.m_bWorldReady = 0;
        Engine.m_WorldToStart[0] = 0;
        Menu.m_bOn = 0;
        g_bPendingConnect = false;
        g_Settings = strEngineSettings{};
        MainGame.m_StartupFrames = 0;
        MainGame.m_bCameraMoveActive = 0;
    }

    // Places a light and writes its name straight into the object afterwards, cut to fit szName.
    // The result can be null, so callers assert on it.
    static HOBJECT AddNamed(const char* name, vm::Float3 position)
    {
        strObjectParams params;
        params.ObjectType = OBJECT_LIGHT;
        params.vPosition = position;
        HOBJECT object = Engine.AddObject(&params);
        if (object)
            std::snprintf(object->szName, sizeof(object->szName), "%s", name);
        return object;
    }
    static bool Logged(const std::string& line) { return testsupport::Logged(line); }
    // Tells only whether a step was recorded, not when or how often. Tests that care about order
    // compare the whole list instead.
    bool Traced(const char* step) const { return std::find(m_Trace.begin(), m_Trace.end(), step) != m_Trace.end(); }

    EngineTraceList m_Trace;
};

// The world's steps up to the hired workers (after the start-up step).
const EngineTraceList WORLD_STEPS = {
    "FBMgr::Update", "CStations::UpdateInfoPoints", "CCivilians::CreateCivilians", "CCivilians::Update",
    "CSlady::EraseNearPoints", "CSlady::FillBuffers", "CStations::Update", "CPanel::ClearMessages",
    "MusicPlaylist::Update", "CWindmillMgr::Update", "SiloMgr::Update", "CAnimalMgr::Update", "CRuchAI::Update"};

using worldsteps::Concat;

// Each case runs one MainGame.Update and compares the entire trace, so an extra, missing or moved
// step fails. The expected lists are joined from the shared pieces below.
TEST_F(MainGameTest, AGameFrameRunsItsStepsInOrder)
{
    const EngineTraceList head = {"CSaveMgr::CountFrameSinceLoad", "CMulti::Update", "CMainGame::UpdateWorldStart"};
    // These follow the world's steps only while the game is active and no camera flight runs.
    const EngineTraceList active = {"QuestSystem::Update", "UpdateProjectionMatrix"};
    const EngineTraceList afterPlayer = {"GameAI::Update", "CFX::Update", "TaskNews::Advance", "COpady::Update",
                                         "CSaveMgr::Update", "CDust::Update"};
    const EngineTraceList tail = {"CPanel::SetFrameTime", "CSoundMgr::Update"};
    // Takes the place of the active, player and tail steps during a flight: neither
    // CPlayer::Update nor the panel and sound steps run.
    const EngineTraceList flight = {"CFX::Update", "TaskNews::Advance", "EPhysics::Update", "QuestSystem::Update",
                                    "CMainGame::UpdateCameraMove"};
    struct Case {
        const char* name;
        // The frame counter before the call. The world's start-up step raises it by one, so 14
        // means that the frame under test is the 15th.
        uint32_t framesBefore;
        bool flight, gameActive, menu, pendingConnect, worldLoaded, dialogue;
        EngineTraceList steps;
    };
    // The early return paths show as short lists: the menu, a pending join and a missing world
    // never reach WORLD_STEPS, and a dialogue phase stops after UpdateDialogs.
    const Case cases[] = {
        {"in game", 16, false, true, false, false, true, false,
         Concat({head, WORLD_STEPS, active, {"CPlayer::Update"}, afterPlayer, tail})},
        {"before the 16th frame", 14, false, true, false, false, true, false,
         // Not ready yet: a loading frame, and one more at the 15th frame.
         Concat({head, {"DrawLoadingScreen", "DrawLoadingScreen"}, WORLD_STEPS, active, afterPlayer, tail})},
        {"game not active", 16, false, false, false, false, true, false, Concat({head, WORLD_STEPS, tail})},
        {"camera flight", 16, true, true, false, false, true, false, Concat({head, WORLD_STEPS, flight})},
        // The menu in a world runs the multiplayer frame itself (once a frame).
        {"menu", 16, false, true, true, false, true, false,
         {"CSaveMgr::CountFrameSinceLoad", "MenuUpdate", "CMulti::Update"}},
        {"menu in the front end", 16, false, true, true, false, false, false,
         {"CSaveMgr::CountFrameSinceLoad", "CMulti::Update", "MenuUpdate"}},
        // The join's first frame asks for the internet list.
        {"join pending", 16, false, true, false, true, false, false,
         {"CSaveMgr::CountFrameSinceLoad", "CMulti::Update", "UpdateConnect", "CMulti::Update",
          "CMulti::CreateInternetServers"}},
        {"no world", 16, false, true, false, false, false, false, head},
        {"dialogue phase", 5, false, true, false, false, true, true,
         Concat({head, {"DrawLoadingScreen", "UpdateDialogs"}})},
    };
    for (const Case& c : cases) {
        // The framework runs SetUp once per test, not per table row, so every row resets the
        // globals that the row before it changed.
        SetUp();
        MainGame.m_StartupFrames = c.framesBefore;
        MainGame.m_bCameraMoveActive = c.flight;
        g_Settings.GameActive = c.gameActive;
        Menu.m_bOn = c.menu;
        g_bPendingConnect = c.pendingConnect;
        // Marks the internet list as not yet requested, which is why the join case expects
        // CMulti::CreateInternetServers at its end.
        g_bConnectListAsked = false;
        Engine.m_bWorldLoaded = c.worldLoaded;
        // Follows from the frame count: 16 gives a ready world, while 14 and 5 do not, and
        // CPlayer::Update is then missing from the trace.
        Engine.m_bWorldReady = c.framesBefore > 15;
        g_DialogState.bPhaseActive = c.dialogue;
        // Cleared last, just before the call, so that only the frame under test is in the list.
        m_Trace.clear();
        MainGame.Update();
        EXPECT_EQ(m_Trace, c.steps) << c.name;
        // SetUp left the counter at 0, so 1 shows that it advances exactly once on every path,
        // even in the menu or with no world.
        EXPECT_EQ(SaveMgr.m_FramesSinceLoad, 1u) << c.name;
    }
    // The join's next frame waits for the list.
    SetUp();
    MainGame.m_StartupFrames = 16;
    Menu.m_bOn = 0;
    g_bPendingConnect = true;
    // With the request already made, the expected trace is the same as in the join case but
    // without CMulti::CreateInternetServers.
    g_bConnectListAsked = true;
    Engine.m_bWorldLoaded = 0;
    g_DialogState.bPhaseActive = false;
    m_Trace.clear();
    MainGame.Update();
    EXPECT_EQ(m_Trace, (EngineTraceList{"CSaveMgr::CountFrameSinceLoad", "CMulti::Update", "UpdateConnect",
                                        "CMulti::Update"}));
}

// Tests the two switches one at a time: the second call restores m_bInitialised, so that only
// UpdateMainGame holds the frame back.
TEST_F(MainGameTest, NothingRunsBeforeInitOrWithUpdateMainGameOff)
{
    MainGame.m_bInitialised = 0;
    MainGame.Update();
    MainGame.m_bInitialised = 1;
    g_Settings.UpdateMainGame = 0;
    MainGame.Update();
    EXPECT_TRUE(m_Trace.empty());
    EXPECT_EQ(SaveMgr.m_FramesSinceLoad, 0u);
}

// Calls UpdateWorldStart alone, once per case, with the counter set one below the landmark. For
// example, 49 is stored to test frame 50.
TEST_F(MainGameTest, WorldStartLandmarks)
{
    struct Case {
        uint32_t frame;        // the start-up frame reached
        bool worldLoaded, silo, fromSave;
        std::vector<const char*> traced, notTraced;
        const char* logLine;   // or null
    };
    // Frame 21 without a world opens the menu instead of running the start action. Frame 50 stocks
    // the silo only in a new game, and logs a line if no silo object is found.
    const Case cases[] = {
        {19, true, false, false, {"StopDialog"}, {"EEngine::RunAction"}, nullptr},
        {21, true, false, false, {"EEngine::RunAction", "COpady::Init"}, {"EMenu::On"}, nullptr},
        {21, false, false, false, {"COpady::Init", "EMenu::On"}, {"EEngine::RunAction"}, nullptr},
        {39, true, false, false, {"ReleaseLoadingScreen"}, {}, nullptr},
        {50, true, true, false, {"SiloMgr::Dokup", "SiloMgr::SetStartingStock"}, {}, nullptr},
        {50, true, false, false, {}, {"SiloMgr::Dokup"}, "NIE ZNALEZIONO silo!"},
        {50, true, true, true, {}, {"SiloMgr::Dokup"}, nullptr},
    };
    for (const Case& c : cases) {
        SetUp();
        // SetUp keeps objects, so without this the silo of one frame 50 case would still stand in
        // the next, which expects none.
        Engine.DeleteAllObjects();
        if (c.silo) {
            ASSERT_NE(AddNamed("Silo", {1.0f, 0.0f, 0.0f}), nullptr);
        }
        Engine.m_bWorldLoaded = c.worldLoaded;
        Engine.m_bWorldReady = 0;
        SaveMgr.m_bWorldFromSave = c.fromSave;
        // The flags start opposite to what the landmarks set, so a change at the wrong frame
        // shows.
        g_DialogState.bPhaseActive = true;
        GameAI::SetActive(false);
        MainGame.m_StartupFrames = c.frame - 1;
        // Non-zero marks that reveal whether the start-up step emptied the factory: 5 and 7 must
        // survive at every frame but 50.
        g_FBMgr.m_FruitInput[0] = 5;
        g_FBMgr.m_ProductStock[0] = 7;
        m_Trace.clear();
        MainGame.UpdateWorldStart();
        const std::string at = "frame " + std::to_string(c.frame);
        EXPECT_EQ(MainGame.m_StartupFrames, c.frame) << at;
        for (const char* step : c.traced)
            EXPECT_TRUE(Traced(step)) << at << " " << step;
        for (const char* step : c.notTraced)
            EXPECT_FALSE(Traced(step)) << at << " " << step;
        if (c.logLine) {
            EXPECT_TRUE(Logged(c.logLine)) << at;
        }
        // Frame 19 ends the dialogue phase; 21 makes the world ready and its scripts run.
        EXPECT_EQ(g_DialogState.bPhaseActive, c.frame != 19) << at;
        EXPECT_EQ(Engine.m_bWorldReady != 0, c.frame == 21) << at;
        EXPECT_EQ(GameAI::s_bActive, c.frame == 21) << at;
        EXPECT_EQ(Panel.m_fFadeTime, 1.2f) << at;
        EXPECT_EQ(Menu.m_bOn != 0, c.frame == 21 && !c.worldLoaded) << at;
        Menu.m_bOn = 0;
        // A new game's factories start without fruit or products; a loaded one keeps its own.
        const bool newGame = c.frame == 50 && !c.fromSave;
        // The missing silo does not matter here: both new-game cases at frame 50 read 0, while the
        // one from a save still reads 5 and 7.
        EXPECT_EQ(g_FBMgr.m_FruitInput[0], newGame ? 0u : 5u) << at;
        EXPECT_EQ(g_FBMgr.m_ProductStock[0], newGame ? 0u : 7u) << at;
        // The fixture does not reset the factories, so the marks are removed here before they
        // reach another test.
        g_FBMgr.m_FruitInput[0] = 0;
        g_FBMgr.m_ProductStock[0] = 0;
    }
}

TEST_F(MainGameTest, InitOpensTheMenuOrStartsTheWorldButNotWhileAJoinIsPending)
{
    struct Case {
        bool startMenu, pendingConnect, menu;
        const char* worldToStart;
    };
    // A pending join wins over StartMenu: the first case opens no menu and requests no world.
    // Without either, Init asks for the test world.
    const Case cases[] = {
        {true, true, false, ""},
        {true, false, true, ""},
        {false, false, false, "worlds\\test.w"},
    };
    for (const Case& c : cases) {
        SetUp();
        MainGame.m_bInitialised = 0;
        g_Settings.StartMenu = c.startMenu;
        g_bPendingConnect = c.pendingConnect;
        MainGame.Init();
        EXPECT_EQ(MainGame.m_bInitialised, 1);
        EXPECT_EQ(Menu.m_bOn != 0, c.menu) << c.startMenu << c.pendingConnect;
        EXPECT_STREQ(Engine.m_WorldToStart, c.worldToStart);
        // SetUp had set this to 1, so 0 shows that Init itself cleared it.
        EXPECT_EQ(Engine.m_bWorldReady, 0);
        Menu.m_bOn = 0;
    }
    // The join runs from the first frame.
    SetUp();
    g_bPendingConnect = true;
    // SetUp marks a world as loaded, but a join starts from a game without one.
    Engine.m_bWorldLoaded = 0;
    MainGame.Update();
    EXPECT_TRUE(Traced("UpdateConnect"));
}

// Covers the two ways into a new game, Init and UpdateConnect, each with fresh text in place so
// that neither can pass on the other's clearing.
TEST_F(MainGameTest, GameStartAndAJoinClearTheTaskText)
{
    std::snprintf(TaskNews::s_TaskText, sizeof(TaskNews::s_TaskText), "%s", "Plough the north field");
    g_Settings.StartMenu = 1;
    MainGame.Init();
    Menu.m_bOn = 0;
    EXPECT_STREQ(TaskNews::s_TaskText, "");

    // "+connect 10.0.0.7:27015" finds its server in the list and joins it.
    const plat::OnlineServerEntry server = GameServerDetails(10u << 24 | 7u, 27015, "1", 0, 3);
    Menu.AddGameServer(&server);
    std::snprintf(TaskNews::s_TaskText, sizeof(TaskNews::s_TaskText), "%s", "Sell the wheat");
    g_pServerToConnect = "10.0.0.7:27015";
    g_bPendingConnect = true;
    UpdateConnect();
    // The server list and the multiplayer switch are not part of the fixture's reset, so they are
    // put back here.
    Menu.DeleteGameServers();
    Multi.m_bMultiOn = 0;
    EXPECT_FALSE(g_bPendingConnect);
    EXPECT_STREQ(Engine.m_WorldToStart, "worlds\\land.w");
    EXPECT_STREQ(TaskNews::s_TaskText, "");
}

TEST_F(MainGameTest, SetWorldToStartWithAnEmptyNameChangesNothing)
{
    // The cast is needed because a braced list must have one element type, and a bare nullptr
    // would not agree with the string literal.
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        MainGame.SetWorldToStart(name);
        EXPECT_EQ(MainGame.m_bWorldStartRequested, 0);
        // SetUp's 0.5 serves as a mark, since a real request sets the fade to 0, as the last part
        // of the test shows.
        EXPECT_EQ(MainGame.m_fFade, 0.5f);
        EXPECT_STREQ(Engine.m_WorldToStart, "");
        EXPECT_EQ(Engine.m_bWorldReady, 1);
    }
    MainGame.SetWorldToStart("worlds\\land.w");
    EXPECT_EQ(MainGame.m_bWorldStartRequested, 1);
    EXPECT_EQ(MainGame.m_fFade, 0.0f);
    EXPECT_STREQ(Engine.m_WorldToStart, "worlds\\land.w");
    EXPECT_EQ(Engine.m_bWorldReady, 0);
}

TEST_F(MainGameTest, CameraMoveWithAMissingObjectLogsAndDoesNotStart)
{
    ASSERT_NE(AddNamed("cam_a", {0.0f, 0.0f, 0.0f}), nullptr);
    struct Case {
        const char* start;
        const char* dest;
        const char* line;
    };
    const Case cases[] = {
        {"nowhere", "cam_a", "Error - CameraMove can't find start object nowhere"},
        {"cam_a", "elsewhere", "Error - CameraMove can't find dest object elsewhere"},
    };
    for (const Case& c : cases) {
        // The camera target exists in both cases, so the start or destination name alone stops the
        // flight.
        CameraMove("cam_a", c.start, c.dest, 5.0f);
        EXPECT_EQ(MainGame.m_bCameraMoveActive, 0) << c.line;
        EXPECT_TRUE(Logged(c.line)) << c.line;
    }
    // Here both ends exist and only the target name is empty, which also prevents the flight.
    CameraMove("", "cam_a", "cam_a", 5.0f);
    EXPECT_EQ(MainGame.m_bCameraMoveActive, 0);
}

TEST_F(MainGameTest, AFlightFollowsItsLineUntilTheTargetIsDeleted)
{
    ASSERT_NE(AddNamed("from", {0.0f, 10.0f, 0.0f}), nullptr);
    // The line runs 8 m along z at a constant height, so its direction is (0, 0, 1). The target
    // stands 6 m to the side, which keeps the view direction distinct from the flight direction.
    ASSERT_NE(AddNamed("to", {0.0f, 10.0f, 8.0f}), nullptr);
    HOBJECT target = AddNamed("Barn", {6.0f, 10.0f, 4.0f});
    ASSERT_NE(target, nullptr);

    // The spelling differs from the placed names on purpose: "barn" has to find "Barn" and "FROM"
    // has to find "from".
    CameraMove("barn", "FROM", "to", 50.0f);
    ASSERT_EQ(MainGame.m_bCameraMoveActive, 1);
    EXPECT_FLOAT_EQ(MainGame.m_vCameraMoveDirection.z, 1.0f);

    MainGame.UpdateCameraMove();
    EXPECT_FLOAT_EQ(MainGame.m_vCameraMovePosition.z, 50.0f * FRAME_TIME);
    // From (0, 10, 1) the target lies at an offset of (6, 0, 3), so the forward x is about 6 /
    // 6.71 = 0.89, well over the 0.5 asked for below.
    EXPECT_FLOAT_EQ(g_Camera.vPosition.z, 50.0f * FRAME_TIME);
    EXPECT_FLOAT_EQ(g_Camera.vPosition.y, 10.0f);
    // The camera looks at the target.
    EXPECT_GT(g_Camera.vForward.x, 0.5f);

    // The camera has covered only 1 of 8 m, so the stop comes from the lost target and not from
    // reaching the end.
    Engine.DeleteObject(target);
    MainGame.UpdateCameraMove();
    EXPECT_EQ(MainGame.m_bCameraMoveActive, 0);
    EXPECT_TRUE(Logged("No camera target - stopping movement."));
}

TEST_F(MainGameTest, TheSelfDeleteSweepDeletesEverySuchObject)
{
    // Repeats and mixed case, with "keep" in between, check that one sweep goes on after a
    // deletion and ignores case.
    for (const char* name : {"self_delete", "SELF_DELETE", "keep", "self_delete", "Self_Delete"})
        ASSERT_NE(AddNamed(name, {0.0f, 0.0f, 0.0f}), nullptr);
    MainGame.DeleteSelfDeleteObjects();
    EXPECT_EQ(Engine.FindObjectByName("self_delete", false, false), nullptr);
    EXPECT_NE(Engine.FindObjectByName("keep", false, false), nullptr);
}

} // namespace
