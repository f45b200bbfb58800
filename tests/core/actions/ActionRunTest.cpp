// Object actions at run time, on the global engine: the record's store and
// defaults, CheckObjectAction and the entry tests of EEngine::RunAction, one
// record that sets every run-time field (its calls to the stand-ins in order),
// the far plane, the teleport's camera yaw, hand-overs to itself and round a
// cycle, and the action context's targets and world reset.
#include "core/actions/Action.h"
#include "core/actions/ActionContext.h"
#include "core/actions/BezierMovers.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/engine/StandInCalls.h"
#include "core/input/Mouse.h"
#include "core/objects/ObjectBlocks.h"
#include "core/objects/ObjectOps.h"
#include "physics/Physics.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "render/frame/Camera.h"
#include "tests/core/objects/StandInMeshes.h"
#include "tests/TestSupport.h"
#include "world/GameAI.h"
#include "world/GameState.h"
#include "world/QuestSystem.h"
#include "world/SaveMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs object actions on the global engine and checks their effects on objects, player, camera,
// settings and the action context. A test fills a record, attaches it to a named object and starts
// it, either with RunAction on the handle or with FireAction by name. Entry tests then decide
// whether it runs. A run marks the object, applies the record's fields and may hand over to
// another object found by name. Almost all of this state is global, so SetUp and TearDown reset
// the log, settings, game state, variables, player handle, far plane and mouse around each test.
class Actions : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::RemoveFile("!console.txt");
        g_Settings = strEngineSettings{};
        g_GameState = strGameState{};
        ClearStandInCalls();
        GameAI::FreeVariables();
        // The player is global as well. With the handle at null a test has no player object until
        // it supplies a figure of its own.
        m_SavedPlayer = Player.m_hObject;
        Player.m_hObject = nullptr;
    }
    void TearDown() override
    {
        // Some tests point the player at a figure that is deleted here, so the saved handle is put
        // back after this call.
        Engine.DeleteAllObjects();
        GameAI::FreeVariables();
        g_Settings = strEngineSettings{};
        g_GameState = strGameState{};
        // The far plane is held outside the settings, so resetting those would leave a distance
        // such as 700 in force.
        SetFarZ(CAMERA_START_FAR_Z);
        Player.m_hObject = m_SavedPlayer;
        g_ActionContext = strActionContext{};
        // A teleport writes the new heading into the mouse state, and the next test would start
        // turned.
        Mouse.m_State = strMouseState{};
    }

    // A named mesh with an enabled action the player may use.
    static HOBJECT AddWithAction(const char* name, strAction* action = nullptr)
    {
        strObjectParams params;
        std::snprintf(params.szFileName, sizeof(params.szFileName), "models\\box.x");
        HOBJECT object = Engine.AddObject(&params);
        EXPECT_NE(object, nullptr);
        std::snprintf(object->szName, sizeof(object->szName), "%s", name);
        strAction local;
        InitAction(&local);
        // A record passed in is changed in place: both switches are forced on, whatever the caller
        // has set. A test that wants one off must clear it afterwards in the object's own record.
        strAction& record = action ? *action : local;
        record.iEnabled = 1;
        record.iPlayerCanUse = 1;
        // The record may be the local one above, which is gone after the return, so the object has
        // to keep a copy.
        SetObjectAction(object, &record);
        return object;
    }
    // The enabled switch matters even before a run, because attaching a disabled record frees the
    // object's action.
    static strAction Fresh()
    {
        strAction action;
        InitAction(&action);
        action.iEnabled = 1;
        action.iPlayerCanUse = 1;
        return action;
    }
    static std::string Log() { return testsupport::ReadWholeFile(plat::NativePath("!console.txt")); }
    static bool Logged(const std::string& line) { return testsupport::Logged(line); }
    static std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        for (int i = 0; i < StandInCallCount(); ++i)
            calls.emplace_back(StandInCallName(i));
        return calls;
    }

private:
    ScopedStandInMeshes m_Meshes;
    HOBJECT m_SavedPlayer = nullptr;
};

TEST_F(Actions, RecordsStartWithTheirDefaultsAndADisabledOneIsFreed)
{
    strAction action;
    // Filled with a value that is not a default, so a field that InitAction forgets shows up. On
    // zeroed memory a forgotten zero would pass.
    std::memset(&action, 0x5A, sizeof(action));
    InitAction(&action);
    EXPECT_EQ(action.iEnabled, 0);
    EXPECT_EQ(action.iRespawnCount, 1);
    EXPECT_STREQ(action.szRespawnPhase0, "estimate");
    EXPECT_STREQ(action.szShootWeapon, "ColtM4");
    EXPECT_STREQ(action.szCharacterRunsToAnimation, "idzie");
    EXPECT_FLOAT_EQ(action.fShortShakeParams[6], 640.0f);
    EXPECT_FLOAT_EQ(action.fMouseInertia, 0.3f);
    EXPECT_FLOAT_EQ(action.CameraPositioning.fValues[5], 6.0f);
    EXPECT_EQ(action.szIfSet[0], 0);

    // Reset keeps the camera positioning; everything else goes back.
    action.CameraPositioning.bOn = 1;
    action.fFarZ = 3.0f;
    ResetAction(&action);
    EXPECT_EQ(action.CameraPositioning.bOn, 1);
    EXPECT_FLOAT_EQ(action.fFarZ, 0.0f);

    HOBJECT object = AddWithAction("rec");
    ASSERT_NE(object->pAction, nullptr);
    strAction copy;
    GetObjectAction(object, &copy);
    EXPECT_EQ(copy.iEnabled, 1);
    // Switching a record off and storing it is how an action is removed. Code that keeps pAction
    // across such a call would hold a freed record.
    copy.iEnabled = 0;
    SetObjectAction(object, &copy);
    EXPECT_EQ(object->pAction, nullptr);
    GetObjectAction(object, &copy);   // no record: the defaults
    EXPECT_EQ(copy.iEnabled, 0);
    EXPECT_FLOAT_EQ(copy.fDoor[0], 80.0f);
}

TEST_F(Actions, CheckObjectActionAndTheEntryTests)
{
    struct Case {
        const char* name;
        void (*setUp)(strAction&, strObject&);
        // 1 means the player can use the object now. 2 means that a condition fails for the
        // moment: it has run, it is too soon, or a variable is wrong. 0 means no use is offered,
        // and bHideIconIfInvalid turns a 2 into a 0.
        int32_t check;
        // Whether RunAction starts it when the use does not come from the player. "player may not
        // use" gives 0 above and still runs, because that switch counts for the player's own use.
        bool runsFromAHandOver;
    };
    // The time rows stand on either side of a required gap of 5: 3 is refused and 6 passes. The
    // variable rows rely on "bell_rung" being set and "gate_open" not.
    const Case cases[] = {
        {"usable", [](strAction&, strObject&) {}, 1, true},
        {"player may not use", [](strAction& a, strObject&) { a.iPlayerCanUse = 0; }, 0, true},
        {"once only, ran once", [](strAction& a, strObject& o) { a.iGeneral2[1] = 1; o.bRanOnce = 1; }, 0, false},
        {"ran", [](strAction&, strObject& o) { o.bActionRan = 1; }, 2, false},
        {"ran, icon hidden", [](strAction& a, strObject& o) { a.bHideIconIfInvalid = 1; o.bActionRan = 1; }, 0, false},
        {"too soon", [](strAction& a, strObject& o) { a.fNextRunAfter = 5.0f; o.fActionTime = 3.0f; }, 2, false},
        {"late enough", [](strAction& a, strObject& o) { a.fNextRunAfter = 5.0f; o.fActionTime = 6.0f; }, 1, true},
        {"if-set not set", [](strAction& a, strObject&) { std::strcpy(a.szIfSet, "gate_open"); }, 2, false},
        {"if-set set", [](strAction& a, strObject&) { std::strcpy(a.szIfSet, "bell_rung"); }, 1, true},
        {"if-not-set set", [](strAction& a, strObject&) { std::strcpy(a.szIfNotSet, "bell_rung"); }, 2, false},
    };
    GameAI::Set("bell_rung", nullptr);
    for (const Case& c : cases) {
        strAction action = Fresh();
        HOBJECT object = AddWithAction("case", &action);
        // Applied to the object's own record after it is attached, since AddWithAction would
        // switch iPlayerCanUse on again.
        c.setUp(*object->pAction, *object);
        EXPECT_EQ(CheckObjectAction(object), c.check) << c.name;
        // Two rows start with the flag already at 1, so a run is recognised by a change of the
        // flag and not by its value.
        const uint8_t ranBefore = object->bActionRan;
        Engine.RunAction(&g_ActionContext, object, false);
        EXPECT_EQ(object->bActionRan != ranBefore, c.runsFromAHandOver) << c.name;
        // Deleted in each round, so that there is one object called "case" at a time.
        Engine.DeleteObject(object);
    }
    EXPECT_EQ(CheckObjectAction(nullptr), 0);
}

TEST_F(Actions, PlayerUseNeedsThePlayerSwitchAndASecondUseDoesNothing)
{
    strAction action = Fresh();
    action.iPlayerCanUse = 0;
    std::strcpy(action.szDefaultSet, "used");
    HOBJECT quiet = AddWithAction("quiet", &action);
    // Cleared again on the object's copy, because AddWithAction has just switched it on.
    quiet->pAction->iPlayerCanUse = 0;
    // The last argument says that the player is using the object. The refusal comes before any
    // effect: neither the ran flag nor the variable changes.
    Engine.RunAction(&g_ActionContext, quiet, true);
    EXPECT_EQ(quiet->bActionRan, 0);
    EXPECT_FALSE(GameAI::IsVariableSet("used"));

    Engine.FireAction("QUIET", false);   // a quest or hand-over, name ignoring case
    EXPECT_EQ(quiet->bActionRan, 1);
    EXPECT_TRUE(GameAI::IsVariableSet("used"));
    // Taken away so that a second run would show by setting it again. The object still counts as
    // run, so the next call changes nothing.
    GameAI::Unset("used", nullptr);
    Engine.FireAction("quiet", false);
    EXPECT_FALSE(GameAI::IsVariableSet("used"));
}

TEST_F(Actions, TheConsoleFiresAnActionByName)
{
    strAction action = Fresh();
    std::strcpy(action.szDefaultSet, "console_ran");
    HOBJECT gate = AddWithAction("gate", &action);
    // Setting this variable carries out the action inside the call, with the value as the object's
    // name, so the result can be checked on the next line.
    Console.SetVariable("Action", "gate", 0);
    EXPECT_EQ(gate->bActionRan, 1);
    EXPECT_TRUE(GameAI::IsVariableSet("console_ran"));
}

TEST_F(Actions, TooSoonIsLoggedWithBothTimes)
{
    g_Settings.Debug = 1;
    strAction action = Fresh();
    // The gap needed is 5 and 3 have passed, so the check gives 2 and a player use is refused as
    // well.
    action.fNextRunAfter = 5.0f;
    HOBJECT object = AddWithAction("slow", &action);
    object->fActionTime = 3.0f;
    EXPECT_EQ(CheckObjectAction(object), 2);
    Engine.RunAction(&g_ActionContext, object, true);
    EXPECT_EQ(object->bActionRan, 0);
    // The Polish line reads "time since the last run" and "required", and both times are written
    // with six decimals.
    EXPECT_TRUE(Logged("Czas od ost. uruchomienia: 3.000000; wymagany: 5.000000")) << Log();
    // An unknown name is no error for the caller: the call returns and leaves a line naming the
    // object that was not found.
    Engine.FireAction("nobody", false);
    EXPECT_TRUE(Logged("EEngine chce akcje, ale nie znaleziono obiektu nobody"));
}

TEST_F(Actions, OneRecordSettingEveryRunTimeField)
{
    // The helpers exist before the action runs, since the record refers to them by name alone.
    HOBJECT pushed = AddWithAction("pushed");
    HOBJECT moved = AddWithAction("moved");
    HOBJECT camera = AddWithAction("camera_post");
    HOBJECT victim = AddWithAction("victim");
    // The same number as iDeleteSector below, which makes this the object to be switched off with
    // its sector.
    victim->bSector = 7;
    HOBJECT figure = AddWithAction("figure");
    Player.m_hObject = figure;
    strBezierMovingParameter parameter;
    InitBezierMovingParameter(&parameter);
    SetObjectBezierParameter(&parameter, moved);
    // Set in motion by hand, so that the teleport has a movement to end.
    moved->pBezierState->bMoving = 1;
    moved->pBezierState->bStopsAtBlockers = 1;

    strAction a = Fresh();
    std::strcpy(a.szDefaultSet, "var_set");
    std::strcpy(a.szDefaultUnset, "var_unset");
    // Set beforehand, or its absence after the run would prove nothing.
    GameAI::Set("var_unset", nullptr);
    a.bMouseInertia = 1;
    a.fMouseInertia = 0.7f;
    a.iDeleteSector = 7;
    a.bMovementRadiusOn = 1;
    a.fMovementRadius = 12.0f;
    a.bBezierWalkOn = 1;
    std::strcpy(a.szBezierToWalkOn, "walk_path");
    a.bBezierWalkOff = 1;
    a.fFovMultiplier = 1.25f;
    a.bCheckpoint = 1;
    a.bGameFail = 1;
    a.bUseRenderParams = 1;
    a.fFarZ = 700.0f;
    a.bRenderStates[3] = 1;   // ambient-lit off
    a.bRenderStates[1] = 1;   // sky-lit off
    a.fGlobalTimeSpeed = 2.0f;
    std::strcpy(a.szTeleportObjectHere, "moved");
    // The moved object also takes over the door's orientation and not just its place.
    a.iTeleportWithMyRotation = 1;
    a.bShakeScreen = 1;
    std::strcpy(a.szConsolePrint, "Hello from the barn");
    std::strcpy(a.szPushObject, "pushed");
    a.fPushForce = 2.0f;
    std::strcpy(a.szActivateAIAction, "ai_step");
    std::strcpy(a.szForbidPassingBlockers, "moved");
    a.iTeleportPlayerHere = 1;
    a.iCameraPositionMesh = 1;
    std::strcpy(a.szCameraPositionMesh, "camera_post");
    a.CameraPositioning.bOn = 1;
    // Attached after the record is complete, because the object works on a copy and would miss
    // later changes to this one.
    HOBJECT object = AddWithAction("barn_door", &a);
    const vm::Float3 place{4.0f, 0.0f, 9.0f};
    // The door stands away from the origin and is turned, so an object brought to it can be told
    // from one left where it was made.
    SetObjectPosition(&place, object, false);
    SetOrientationEuler(&object->Orientation, 0.5f, 0.0f, 0.0f);
    SetObjectOrientation(object, &object->Orientation);

    // A quest waiting for the door to be used.
    QuestSystem::FreeScript();
    QuestSystem::ParseLine("use barn_door", 1);
    QuestSystem::ParseLine("set quest_moved_on", 2);
    // Puts the quest at its first step. It waits there for the use of the door and then sets the
    // variable, which shows that the run was reported to the quest system.
    g_QuestSystem.pCurrent = g_QuestSystem.pHead;

    // The pushed object has no body yet and gets one during the run, so the physics must exist by
    // then.
    Physics.Create();
    Engine.RunAction(&g_ActionContext, object, true);

    // Every player move the record asks for is the player's own now.
    EXPECT_TRUE(Calls().empty());
    // The walk along a path that the world lacks is refused, and then stopped.
    EXPECT_TRUE(Logged("Player Bezier walk_path too short or not existing!"));
    EXPECT_EQ(Player.m_bPathMove, 0);
    // The camera sits in "camera_post" looking at the door, and the action
    // camera runs.
    EXPECT_EQ(Engine.m_hForcedLookFrom, camera);
    EXPECT_EQ(Engine.m_hForcedLookAt, object);
    EXPECT_EQ(g_ActionContext.bCameraActive, 1);
    // The quest heard of the use first.
    EXPECT_TRUE(GameAI::IsVariableSet("quest_moved_on"));
    // Freed here, as the quest script is global and TearDown does not clear it.
    QuestSystem::FreeScript();
    // The checkpoint asked for a save (before the mission failed).
    EXPECT_EQ(SaveMgr.m_bSavePending, 1);
    EXPECT_FLOAT_EQ(SaveMgr.m_fCountdown, 5.0f);
    EXPECT_EQ(object->bActionRan, 1);
    EXPECT_EQ(object->bRanOnce, 1);
    EXPECT_TRUE(GameAI::IsVariableSet("var_set"));
    EXPECT_FALSE(GameAI::IsVariableSet("var_unset"));
    EXPECT_FLOAT_EQ(Player.m_fCameraSmoothing, 0.7f);
    EXPECT_EQ(Player.m_bMovementRadius, 1);
    EXPECT_FLOAT_EQ(Player.m_fMovementRadius, 12.0f);
    EXPECT_EQ(victim->bActive, 0);                       // its sector was deleted
    EXPECT_FLOAT_EQ(g_Settings.FovMultiplier, 1.25f);
    EXPECT_EQ(g_GameState.GameFailed, 1);
    // 700 is above the lower limit of the far plane and arrives unchanged.
    EXPECT_FLOAT_EQ(GetFarZ(), 700.0f);
    EXPECT_EQ(g_Settings.DrawAmbientLitObjects, 0);
    EXPECT_EQ(g_Settings.DrawSkylightLitObjects, 0);
    EXPECT_EQ(g_ActionContext.bVisibilityRefresh, 1);
    EXPECT_FLOAT_EQ(g_Settings.GlobalTimeSpeed, 2.0f);
    // The time speed has an entry in the console as well as a field in the settings, so the
    // console shows the value in force.
    ASSERT_NE(Console.FindVariable("GlobalTimeSpeed"), nullptr);
    EXPECT_EQ(moved->pBezierState->bMoving, 0);          // teleported: its path ends
    EXPECT_FLOAT_EQ(moved->vPosition.x, 4.0f);
    // A turn about the vertical axis alone puts the whole rotation into y and w, so comparing y is
    // enough to see that the heading was taken over.
    EXPECT_FLOAT_EQ(moved->Orientation.qRotation.y, object->Orientation.qRotation.y);
    EXPECT_EQ(moved->pBezierState->bStopsAtBlockers, 1);
    EXPECT_EQ(g_ActionContext.hShakeScreen, object);
    EXPECT_TRUE(Logged("Hello from the barn"));
    // The player's object and the player's own position are stored separately, and a teleport has
    // to move both to the door at (4, 0, 9).
    EXPECT_FLOAT_EQ(figure->vPosition.z, 9.0f);          // the player's object came along
    EXPECT_FLOAT_EQ(Player.m_vPosition.x, 4.0f);
    EXPECT_EQ(camera->bActive, 1);
    strBodyInfo body;                                    // the push made its body first
    EXPECT_TRUE(GetBodyInfo(pushed->pBody, &body));
    EXPECT_FLOAT_EQ(body.fMass, 8.0f);
    // Kept until here, because the mass is read from a body that belongs to this physics world.
    Physics.Delete();
}

TEST_F(Actions, FarPlaneIsAtLeastNinety)
{
    strAction a = Fresh();
    a.bUseRenderParams = 1;
    // Below the limit, so the run sets 90 in its place.
    a.fFarZ = 50.0f;
    HOBJECT object = AddWithAction("fog_gate", &a);
    Engine.RunAction(&g_ActionContext, object, false);
    EXPECT_FLOAT_EQ(GetFarZ(), 90.0f);
}

TEST_F(Actions, TeleportTurnsTheCameraToTheObjectsHeading)
{
    struct Case {
        float yaw;       // the object's heading (radians)
        bool crouch;
    };
    // The second heading is more than a quarter turn to the left: its sine is -0.909 and its
    // cosine -0.416. A heading worked out from the sine alone would come out as -1.14 and not -2.
    for (const Case c : {Case{0.6f, false}, Case{-2.0f, true}}) {
        strAction a = Fresh();
        a.iTeleportPlayerHere = 1;
        a.bCrouchingTeleport = c.crouch ? 1 : 0;
        HOBJECT object = AddWithAction("spot", &a);
        HOBJECT figure = AddWithAction("figure");
        // The teleport acts on the player's object, so the figure has to be in place before the
        // run.
        Player.m_hObject = figure;
        // The player is not reset between rounds or by the fixture, and the round without
        // crouching expects 0.
        Player.m_iForcedCrouchFrames = 0;
        strOrientation heading;
        SetOrientationEuler(&heading, c.yaw, 0.0f, 0.0f);
        SetObjectOrientation(object, &heading);
        Engine.RunAction(&g_ActionContext, object, false);
        EXPECT_NEAR(Player.m_fCameraYaw, c.yaw, 1e-4f);
        EXPECT_NEAR(Mouse.m_State.yaw, c.yaw, 1e-4);   // the mouse look goes on from there
        EXPECT_EQ(Mouse.m_State.pitch, 0.0);
        // Heading 0 looks along +z, so the forward vector is the sine on x and the cosine on z.
        // For 0.6 that is about 0.565 and 0.825.
        EXPECT_NEAR(g_Camera.vForward.x, std::sin(c.yaw), 1e-4f);
        EXPECT_NEAR(g_Camera.vForward.z, std::cos(c.yaw), 1e-4f);
        EXPECT_EQ(Player.m_iForcedCrouchFrames, c.crouch ? PLAYER_FORCED_CROUCH_FRAMES : 0);
        // A crouching teleport halves the figure's height at once and starts a count of frames
        // during which the crouch is forced.
        EXPECT_FLOAT_EQ(figure->vScale.y, c.crouch ? 0.5f : 1.0f);
        // Both names are used again in the next round, so the old objects must go first.
        Engine.DeleteAllObjects();
    }
}

TEST_F(Actions, HandOversToItselfOrRoundACycleEnd)
{
    strAction self = Fresh();
    // The object hands over to itself. It still counts as running at that moment, so the hand-over
    // is refused with a log line. Without that the run would call itself without end.
    std::strcpy(self.szGiveActionTo, "loop");
    HOBJECT loop = AddWithAction("loop", &self);
    Engine.RunAction(&g_ActionContext, loop, false);
    EXPECT_EQ(loop->bActionRan, 1);
    EXPECT_TRUE(Logged("Action already running, hand-over refused: loop")) << Log();

    // The first object names "cycle_b" before that object exists. This works because the name is
    // looked up at the time of the hand-over.
    strAction toB = Fresh();
    std::strcpy(toB.szGiveActionTo, "cycle_b");
    std::strcpy(toB.szDefaultSet, "a_ran");
    strAction toA = Fresh();
    std::strcpy(toA.szGiveActionTo, "cycle_a");
    std::strcpy(toA.szDefaultSet, "b_ran");
    HOBJECT a = AddWithAction("cycle_a", &toB);
    HOBJECT b = AddWithAction("cycle_b", &toA);
    // The first object runs and hands over to the second, which runs and hands back. The first has
    // not finished yet, so the chain stops there and the log names "cycle_a". Each has run once.
    Engine.FireAction("cycle_a", false);
    EXPECT_EQ(a->bActionRan, 1);
    EXPECT_EQ(b->bActionRan, 1);
    EXPECT_TRUE(GameAI::IsVariableSet("a_ran"));
    EXPECT_TRUE(GameAI::IsVariableSet("b_ran"));
    EXPECT_TRUE(Logged("Action already running, hand-over refused: cycle_a"));

    // A delayed hand-over is only recorded.
    strAction delayed = Fresh();
    std::strcpy(delayed.szGiveActionTo, "later");
    delayed.fGiveActionDelay = 3.0f;
    HOBJECT giver = AddWithAction("giver", &delayed);
    HOBJECT later = AddWithAction("later");
    // A leftover value, so that the reset to 0 shows. The delay has to be timed from this run and
    // not from an earlier one.
    giver->fPauseTimer = 1.0f;
    Engine.RunAction(&g_ActionContext, giver, false);
    EXPECT_EQ(giver->bActionHandOver, 1);
    EXPECT_FLOAT_EQ(giver->fPauseTimer, 0.0f);
    EXPECT_EQ(later->bActionRan, 0);
}

TEST_F(Actions, DirectionPointerAndExplosiveTargets)
{
    // This must be the global context and not a local one, since DeleteObject and
    // ResetActionContextForWorld reach it without being given it.
    strActionContext& context = g_ActionContext;
    HOBJECT silo = AddWithAction("silo");
    SetDirectionPointerTarget(&context, "silo");
    EXPECT_EQ(context.hDirectionPointer, silo);
    EXPECT_STREQ(context.szDirectionPointer, "silo");
    EXPECT_EQ(context.bDirectionPointerActive, 1);
    // An asterisk keeps the present target, so a record can leave the pointer as it is.
    SetDirectionPointerTarget(&context, "*");
    EXPECT_EQ(context.hDirectionPointer, silo);
    EXPECT_EQ(context.bDirectionPointerActive, 1);
    SetDirectionPointerTarget(&context, "nowhere");   // the name stays, the pointer goes
    EXPECT_EQ(context.hDirectionPointer, nullptr);
    EXPECT_STREQ(context.szDirectionPointer, "silo");
    EXPECT_EQ(context.bDirectionPointerActive, 0);
    // The failed lookup has cleared the handle, so the target is set again. The deletion below
    // then has two handles to clear.
    SetDirectionPointerTarget(&context, "silo");
    SetExplosiveTarget(&context, "silo");
    EXPECT_EQ(context.hExplosiveTarget, silo);

    // Deleting an object clears the context entries that refer to it, names included. Otherwise
    // the pointer would go on using a handle to a deleted object.
    Engine.DeleteObject(silo);
    EXPECT_EQ(context.hDirectionPointer, nullptr);
    EXPECT_EQ(context.szDirectionPointer[0], 0);
    EXPECT_EQ(context.bDirectionPointerActive, 0);
    EXPECT_EQ(context.hExplosiveTarget, nullptr);
    EXPECT_EQ(context.szExplosiveTarget[0], 0);

    // World entry clears the per-world part of the context.
    HOBJECT well = AddWithAction("well");
    SetDirectionPointerTarget(&context, "well");
    // With the target set above, each field checked below now differs from its cleared value, so
    // one that the reset forgets will show.
    context.hShakeScreen = well;
    context.bCameraActive = 1;
    context.iMovingBodies = 4;
    context.fActionTimer = 0.3f;
    context.vDirectionPointer = {1.0f, 2.0f, 3.0f};
    ResetActionContextForWorld();
    EXPECT_EQ(context.bDirectionPointerActive, 0);
    EXPECT_FLOAT_EQ(context.vDirectionPointer.y, 0.0f);
    EXPECT_EQ(context.hDirectionPointer, nullptr);
    EXPECT_EQ(context.szDirectionPointer[0], 0);
    EXPECT_EQ(context.hShakeScreen, nullptr);
    EXPECT_EQ(context.bCameraActive, 0);
    EXPECT_EQ(context.iMovingBodies, 0);
    EXPECT_FLOAT_EQ(context.fActionTimer, 0.0f);
}

TEST_F(Actions, SavedDirectionPointerNameIsBoundedByItsField)
{
    HOBJECT well = AddWithAction("well");
    const std::string path = plat::NativePath("pointer.bin");
    // Writes what the loader expects: a 4-byte length in the machine's own byte order, then the
    // characters without a terminator. The length is passed separately, so it can contradict the
    // text.
    auto load = [&](int32_t length, const std::string& characters) {
        std::string bytes(reinterpret_cast<const char*>(&length), 4);
        testsupport::WriteWholeFile(path, bytes + characters);
        FILE* file = plat::OpenFile("pointer.bin", "rb");
        const bool ok = LoadDirectionPointerTarget(file);
        std::fclose(file);
        return ok;
    };
    // Loading a pointer also has to drop the shake target, so there must be one to drop.
    g_ActionContext.hShakeScreen = well;
    EXPECT_TRUE(load(4, "well"));
    EXPECT_EQ(g_ActionContext.hDirectionPointer, well);
    EXPECT_EQ(g_ActionContext.bDirectionPointerActive, 1);
    EXPECT_EQ(g_ActionContext.hShakeScreen, nullptr);
    // 63 characters are the longest name that fits beside its terminator. The load succeeds, but
    // no object has that name, so the pointer stays off.
    EXPECT_TRUE(load(63, std::string(63, 'x')));
    EXPECT_EQ(g_ActionContext.hDirectionPointer, nullptr);
    EXPECT_EQ(g_ActionContext.bDirectionPointerActive, 0);
    // 64 would leave no place for the terminator, and -1 would be a huge count if taken as
    // unsigned. The file holds 80 characters, so 64 is refused for its size and not because the
    // text runs out.
    for (int32_t bad : {64, 1000, -1}) {
        EXPECT_FALSE(load(bad, std::string(80, 'y'))) << bad;
        // A refused length must leave neither part of a name nor an old target behind.
        EXPECT_EQ(g_ActionContext.szDirectionPointer[0], 0);
        EXPECT_EQ(g_ActionContext.hDirectionPointer, nullptr);
    }
    plat::RemoveFile("pointer.bin");
}

} // namespace
