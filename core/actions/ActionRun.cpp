// Running an object's action: the entry tests, then every part of the record
// in a fixed order, and firing an action by the object's name. Lines marked
// "Debug" below are logged only while the console variable "Debug" is on.
// Main thread only.
#include "core/engine/Engine.h"

#include "audio/SoundMgr.h"
#include "core/actions/Action.h"
#include "core/actions/ActionContext.h"
#include "core/actions/BezierMovers.h"
#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "core/objects/ObjectBlocks.h"
#include "core/objects/ObjectOps.h"
#include "environment/FX.h"
#include "player/Player.h"
#include "render/frame/Camera.h"
#include "world/GameAI.h"
#include "world/GameState.h"
#include "world/MainGame.h"
#include "world/QuestSystem.h"
#include "world/SaveMgr.h"

#include <cmath>
#include <cstdio>

namespace {

// Floor for an action's far distance: a record asking for 50 gets 90, while 0 means the distance
// is left as it is.
constexpr float MIN_ACTION_FAR_Z = 90.0f;
constexpr float MIN_ACTION_TIME_SPEED = 0.01f;
constexpr float PUSH_LIFT = 0.1f;
// Length of the speed ramp that SwitchMoving starts. MoveObjectOnBezier changes the ramp factor by
// step / 2.0, so a 0.05 s step moves it by 0.025 and slowing from 1 to 0 takes 40 such steps.
constexpr double SPEED_RAMP_TIME = 2.0;

bool Debug() { return g_Settings.Debug != 0; }

// The lookup for objects that a record names. It can return null, and a record may name an object
// that no longer exists, so each caller tests the handle before using it.
HOBJECT FindActive(const char* name)
{
    return Engine.FindObjectByName(name, false, false);
}

// The entry tests: false (nothing happens) when the action may not run now.
bool MayRun(HOBJECT object, bool byPlayer)
{
    // The ran byte is set when a run ends, and the object is refused for as long as it stays set.
    if (!object || object->bActionRan)
        return false;
    const strAction* action = object->pAction;
    if (!action || !action->iEnabled)
        return false;
    // Only a use by the player needs the player-can-use field. Hand-overs and path nodes fire with
    // byPlayer false and pass this test.
    if (byPlayer && !action->iPlayerCanUse)
        return false;
    // A once-only action is refused after its first run. RunAction sets bRanOnce near the start of
    // the run, so even a run still in progress counts.
    if (action->iGeneral2[1] && object->bRanOnce)
        return false;
    // Both variable conditions must hold when both are given: the first variable set, the second
    // not set. An empty name means no condition.
    if (action->szIfSet[0] && !GameAI::IsVariableSet(action->szIfSet)) {
        if (Debug())
            LogStr3("Jest ActionIf ", action->szIfSet, " a zmienna nie ustawiona, wychodze!");
        return false;
    }
    if (action->szIfNotSet[0] && GameAI::IsVariableSet(action->szIfNotSet)) {
        if (Debug())
            LogStr3("Jest ActionIfNot ", action->szIfNotSet, " a zmienna ustawiona, wychodze!");
        return false;
    }
    // The wait is counted from the start of the last run, where RunAction puts fActionTime back to
    // 0. With a required 5 s, an object at 3.2 s is refused and one at exactly 5 s passes.
    if (action->fNextRunAfter > 0.0f && action->fNextRunAfter > object->fActionTime) {
        if (Debug()) {
            char text[128];
            std::snprintf(text, sizeof(text), "Czas od ost. uruchomienia: %f; wymagany: %f",
                          static_cast<double>(object->fActionTime), static_cast<double>(action->fNextRunAfter));
            Console.Print(text);
        }
        return false;
    }
    return true;
}

void ApplyPlayerSettings(const strAction& action)
{
    if (action.bMouseInertia)
        Player.m_fCameraSmoothing = action.fMouseInertia;
    // The off switch is applied second, so a record with both switches on ends with no smoothing.
    if (action.bMouseInertiaOff)
        Player.m_fCameraSmoothing = 0.0f;
}

void ApplyPlayerMovement(const strAction& action)
{
    if (action.bMovementRadiusOn)
        Player.SetMovementRadius(action.fMovementRadius);
    // As with the smoothing, each off switch follows its on switch and wins when both are set,
    // here for the radius and below for the bezier walk.
    if (action.bMovementRadiusOff)
        Player.m_bMovementRadius = 0;
    if (action.bBezierWalkOn)
        Player.StartBezierMove(action.szBezierToWalkOn, action.bBezierWalkRunning != 0);
    if (action.bBezierWalkOff)
        Player.StopBezierMove();
}

void ApplyRenderParams(HOBJECT object, strActionContext* context, const strAction& action)
{
    if (action.fFarZ != 0.0f) {
        // The projection matrix is rebuilt straight after the far distance changes, because the
        // far plane is part of it.
        SetFarZ(std::fmax(action.fFarZ, MIN_ACTION_FAR_Z));
        UpdateProjectionMatrix();
    }
    // The four switches in this order: the fourth, third, second, first.
    struct strRenderSwitch {
        int index;
        uint8_t* setting;
        uint8_t value;
        const char* text;
    };
    // Each setting has a switch for off and one for on, and the order puts off first. A record
    // with both the fourth and third switches set writes 0 and then 1 to DrawAmbientLitObjects, so
    // the object kind ends up drawn.
    const strRenderSwitch switches[] = {
        {3, &g_Settings.DrawAmbientLitObjects, 0, " wylacza render obiektow Shadowcasted"},
        {2, &g_Settings.DrawAmbientLitObjects, 1, " wlacza render obiektow Shadowcasted"},
        {1, &g_Settings.DrawSkylightLitObjects, 0, " wylacza render obiektow SkyLight"},
        {0, &g_Settings.DrawSkylightLitObjects, 1, " wlacza render obiektow Skylight"},
    };
    for (const strRenderSwitch& s : switches) {
        if (!action.bRenderStates[s.index])
            continue;
        *s.setting = s.value;
        if (Debug())
            LogStr2(object->szName, s.text);
    }
    // Zero marks an unused entry in either list. Showing comes before hiding, so a sector named in
    // both lists ends hidden.
    for (int32_t sector : action.iShowSectors)
        if (sector)
            SetSectorHidden(false, sector);
    // Asked for even when no sector is listed, since the far distance and the draw switches may
    // have changed too.
    context->bVisibilityRefresh = 1;
    for (int32_t sector : action.iHideSectors)
        if (sector)
            SetSectorHidden(true, sector);
}

void SwitchLightAndBlinking(HOBJECT object, const strAction& action)
{
    // Both fields toggle the present state instead of setting one, so running the action twice
    // brings the light back to where it was.
    if (action.iSwitchLight && object->bLightOrProjector) {
        object->bLightOn = object->bLightOn ? 0 : 1;
    }
    if (action.iSwitchBlinking && object->pBlinking) {
        object->pBlinking->bOn = object->pBlinking->bOn ? 0 : 1;
        // Switching the blinking off copies the second intensity over the first. Switching it on
        // leaves both values alone.
        if (!object->pBlinking->bOn) {
            object->fLightIntensity[0] = object->fLightIntensity[1];
        }
    }
}

void TeleportObjectHere(HOBJECT object, const strAction& action)
{
    if (Debug())
        LogStr2("Chce teleportowac tu obiekt ", action.szTeleportObjectHere);
    HOBJECT target = FindActive(action.szTeleportObjectHere);
    if (!target) {
        if (Debug())
            Console.Print("Nie ma obiektu do teleportacji!");
        return;
    }
    if (Debug())
        Console.Print("Obiekt znaleziony");
    // The path movement is stopped before the object is placed. Otherwise UpdateBezierMovers would
    // write the path's pose over the new position on its next pass.
    if (target->pBezierState)
        target->pBezierState->bMoving = 0;
    SetObjectPosition(&object->vPosition, target, false);
    // Without this field the teleported object keeps the orientation it had.
    if (action.iTeleportWithMyRotation)
        SetObjectOrientation(target, &object->Orientation);
}

void SetAnimationFor(const strAction& action)
{
    // A wrong name or an object of another type is logged whatever the "Debug" variable says, and
    // nothing is played.
    HOBJECT target = FindActive(action.szSetAnimForObject);
    if (!target) {
        LogStr3("SetAnimFor ", action.szSetAnimForObject, " nie ma obiektu!");
        return;
    }
    if (target->ObjectType != OBJECT_SKINMESH) {
        LogStr3("SetAnimFor ", action.szSetAnimForObject, " - obiekt nie jest skinmeshem!");
        return;
    }
    PlayObjectAnimation(target, action.szSetAnimForAnimation, action.bLoopAnimFor ? 1 : 0, 1.0f);
}

void MakeObjectMoveOnBezier(const strAction& action)
{
    HOBJECT target = FindActive(action.szMoveOnBezierObject);
    if (!target) {
        LogStr2("Zmuszenie obiektu do ruchu na bezierze failed - nie ma obiektu!", action.szMoveOnBezierObject);
        return;
    }
    strBezierMovingParameter parameter;
    // An object that already has a path record keeps its other settings, such as the delays. Only
    // the fields written below are replaced.
    if (target->pBezierParameter)
        GetObjectBezierParameter(target, &parameter);
    else
        ResetBezierMovingParameter(&parameter);
    parameter.bEnabled = 1;
    parameter.bStartAtWorldStart = 1;
    std::snprintf(parameter.szStartNode, sizeof(parameter.szStartNode), "%s", action.szMoveOnBezierNode);
    parameter.bPoseAtWorldStart = 1;
    // Zero laps means going round without end, because MoveObjectOnBezier tests the lap count only
    // when iLaps is not 0. Without the loop field the object makes one lap and stops.
    parameter.iLaps = action.iMoveOnBezierLoop ? 0 : 1;
    // The mover reads its start node and laps from the object's own record, so the edited
    // parameter is handed over before the start.
    SetObjectBezierParameter(&parameter, target);
    StartObjectBezier(target);
}

void PushObject(HOBJECT object, const strAction& action)
{
    HOBJECT target = FindActive(action.szPushObject);
    if (!target) {
        LogStr3(action.szPushObject, " nie znalazl obiektu do kopniecia ", object->szName);
        return;
    }
    if (Debug())
        LogStr2("Kopie obiekt ", action.szPushObject);
    // Only plain meshes are pushed. For other types the run goes on without a push.
    if (target->ObjectType != OBJECT_MESH)
        return;
    // The push follows the acting object's forward axis, not the target's. The lift is added after
    // normalising, so a level forward and a force of 100 give 100 along the ground and 10 upwards.
    const vm::Vector forward = vm::Vector3Normalize(vm::LoadFloat3(object->Orientation.vForward));
    vm::Float3 push;
    vm::StoreFloat3(push, vm::VectorScale(vm::VectorAdd(forward, vm::VectorSet(0.0f, PUSH_LIFT, 0.0f, 0.0f)),
                                          action.fPushForce));
    PutForceToObject(target, &push);
}

void SwitchMoving(HOBJECT object, bool byPlayer)
{
    strBezierMovingState* state = object->pBezierState;
    // The ramp is started only by runs the player did not begin, and only for an object that has a
    // bezier state.
    if (byPlayer || !state)
        return;
    state->iRampMode = state->bMoving ? BEZIER_RAMP_SLOWING : BEZIER_RAMP_SPEEDING;
    state->dRampTime = SPEED_RAMP_TIME;
}

void PassingBlockers(const char* name, bool passing)
{
    HOBJECT target = FindActive(name);
    if (!target) {
        if (Debug())
            LogStr3(passing ? "Chce wlaczyc PassingThroughBlockers dla " : "Chce wylaczyc PassingThroughBlockers dla ",
                    name, " ale nie ma obiektu!");
        return;
    }
    if (Debug())
        LogStr2(passing ? "Wlaczam PassingThroughBlockers dla " : "Wylaczam PassingThroughBlockers dla ", name);
    // The state keeps the opposite meaning, so passing true stores 0. A mover already waiting at a
    // blocker is let go at its next step, because MoveObjectOnBezier looks at this flag again
    // while it waits.
    if (target->pBezierState)
        target->pBezierState->bStopsAtBlockers = passing ? 0 : 1;
}

// The yaw of the object's forward axis in the horizontal plane: the angle to
// the depth axis, negative towards -x.
float HorizontalYaw(const strOrientation& orientation)
{
    const vm::Float3& forward = orientation.vForward;
    const float length = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    // A forward axis pointing straight up or down has no heading. Returning 0 avoids a division by
    // zero.
    if (length <= 0.0f)
        return 0.0f;
    // Rounding can push the quotient just past 1, where acos gives no number, hence the clamp. As
    // acos covers only 0 to pi, the sign comes from x: (1, 0, 0) gives pi/2 and (-1, 0, 0) gives
    // -pi/2.
    const float yaw = std::acos(std::fmax(-1.0f, std::fmin(1.0f, forward.z / length)));
    return forward.x < 0.0f ? -yaw : yaw;
}

void TeleportPlayerHere(HOBJECT object, const strAction& action)
{
    if (Debug())
        LogStr2(object->szName, "TeleportPlayerHere ");
    // One copy of the position serves the player, the player's object and the camera, so all three
    // end at the same point.
    const vm::Float3 position = object->vPosition;
    Player.m_vPosition = position;
    if (HOBJECT current = Player.m_hObject)
        SetObjectPosition(&position, current, false);
    Player.TeleportTo(&position);
    // A crouching arrival halves the object's height at once and asks for a number of forced
    // crouch frames. The frames are set even when the player has no object to scale.
    if (action.bCrouchingTeleport) {
        if (HOBJECT current = Player.m_hObject) {
            const vm::Float3 crouched{1.0f, 0.5f, 1.0f};
            SetObjectScale(&crouched, current);
            UpdateObjectMatrix(current);
        }
        Player.m_iForcedCrouchFrames = PLAYER_FORCED_CROUCH_FRAMES;
    }
    Player.m_fHeightValue = 0.0f;
    Player.m_fCameraYaw = HorizontalYaw(object->Orientation);
    // The mouse look carries on from the new heading, level.
    Mouse.m_State.yaw = Player.m_fCameraYaw;
    Mouse.m_State.pitch = 0.0;
    // The view is built from the yaw alone, level and without roll, and goes to both the player's
    // look and the camera, so the first picture after the teleport already faces the new way.
    strOrientation view;
    SetOrientationEuler(&view, Player.m_fCameraYaw, 0.0f, 0.0f);
    CopyOrientation(&Player.m_LookOrientation, &view);
    SetCameraPosition(&position);
    SetCameraTransform(&view);
}

void HandOver(HOBJECT object, const strAction& action)
{
    if (action.fGiveActionDelay != 0.0f) {
        // Kept: a delayed hand-over is only recorded on the object; nothing
        // carries it out later.
        if (Debug()) {
            LogStr2("Mesh wola spauzowane przekazanie akcji na ", action.szGiveActionTo);
            LogFloat("Pauza: ", object->fPauseTimer);
        }
        object->fPauseTimer = 0.0f;
        object->bActionHandOver = 1;
        return;
    }
    if (Debug())
        LogStr2("Mesh wola przekazanie akcji na ", action.szGiveActionTo);
    // The other object's whole run, with any hand-overs of its own, finishes before this call
    // returns. It runs with byPlayer false, so a player's use can start an action the player could
    // not use directly. It works on g_ActionContext, whichever context this run was given.
    Engine.FireAction(action.szGiveActionTo, false);
}

void PositionCamera(HOBJECT object, const strAction& action)
{
    if (g_Settings.Debug > 2)
        LogStr2("bUseCameraPositioning ", object->szName);
    // The camera is forced from the named mesh with the acting object as the second argument. A
    // missing mesh is logged at every debug level and the camera stays as it is.
    HOBJECT from = FindActive(action.szCameraPositionMesh);
    if (from)
        Engine.ForceCameraToLook(from, object);
    else
        LogStr2("No object for camera positioning: ", action.szCameraPositionMesh);
}

} // namespace

void EEngine::FireAction(const char* name, bool byPlayer)
{
    // An empty name is a normal case, not an error: OnBezierNodeReached passes its node's field
    // without testing it first.
    if (!name || !name[0])
        return;
    HOBJECT object = FindObjectByName(name, true, false);
    if (!object) {
        if (Debug())
            LogStr2("EEngine chce akcje, ale nie znaleziono obiektu ", name);
        return;
    }
    if (Debug())
        LogStr2("EEngine: Odpalam akcje na ", name);
    RunAction(&g_ActionContext, object, byPlayer);
}

void EEngine::RunAction(strActionContext* context, HOBJECT object, bool byPlayer)
{
    // The tests come before any state is touched, so a refused action leaves the object's timers
    // and flags as they were.
    if (!context || !MayRun(object, byPlayer))
        return;
    // The ran byte is set only when a run ends: without this an action handed
    // back to an object whose run is still going on (itself, or A -> B -> A)
    // would recurse until the stack runs out.
    if (object->bActionRunning) {
        LogStr2("Action already running, hand-over refused: ", object->szName);
        return;
    }
    // From here the function must run through to the end, where the byte is cleared. A return
    // added in between would leave the object marked as running and every later run refused.
    object->bActionRunning = 1;
    // A copy: the run may delete objects or change records, this one's too.
    const strAction action = *object->pAction;

    QuestSystem::HandleUse(object);
    if (Debug())
        LogStr2(object->szName, " w srodku, uruchamiam akcje");
    // The once-only mark and the waiting time are set before the parts run, so the time until the
    // next run counts from the start of this one.
    object->bRanOnce = 1;
    object->fActionTime = 0.0f;
    object->fCameraLogTimer = 0.0f;

    // Variables change before the other parts, so an object handed the action further down is
    // tested against the new values. A name in both fields is set and then unset.
    if (action.szDefaultSet[0])
        GameAI::Set(action.szDefaultSet, object);
    if (action.szDefaultUnset[0])
        GameAI::Unset(action.szDefaultUnset, object);
    if (action.bEndGame && Debug())
        Console.Print("End game");
    ApplyPlayerSettings(action);
    if (action.iDeleteSector != 0)
        DeleteSector(action.iDeleteSector);
    ApplyPlayerMovement(action);
    // Zero or a negative multiplier means the record does not touch the field of view.
    if (action.fFovMultiplier > 0.0f)
        g_Settings.FovMultiplier = action.fFovMultiplier;
    if (action.bCheckpoint) {
        if (Debug())
            Console.Print("Checkpoint");
        SaveMgr.RequestSave();
    }
    // Failing the game does not cut the run short; the parts below are still carried out.
    if (action.bGameFail) {
        if (Debug())
            Console.Print("Game fail");
        LogStr2(object->szName, " odpala GameFailed z akcji");
        g_GameState.GameFailed = 1;
        g_GameState.FailText = 0;
    }
    if (action.szAmbientSound[0]) {
        if (Debug())
            LogStr2("Ambient Sound ", action.szAmbientSound);
        SetAmbientSound(context, action.szAmbientSound);
    }
    // This one field gates the far distance, the draw switches and both sector lists together.
    if (action.bUseRenderParams)
        ApplyRenderParams(object, context, action);
    // Speeds up to and including 0.01 count as not given, so an action cannot stop time by setting
    // 0. The setting and the console variable are both written to keep them equal.
    if (action.fGlobalTimeSpeed > MIN_ACTION_TIME_SPEED) {
        if (Debug())
            LogFloat("Setting GlobalTimeSpeed to ", action.fGlobalTimeSpeed);
        g_Settings.GlobalTimeSpeed = action.fGlobalTimeSpeed;
        Console.SetValue("GlobalTimeSpeed", action.fGlobalTimeSpeed, 0);
    }
    SwitchLightAndBlinking(object, action);
    if (action.szTeleportObjectHere[0])
        TeleportObjectHere(object, action);
    if (action.szMoveCameraToObject[0] && Debug())
        LogStr2("Camera.MoveToObject ", action.szMoveCameraToObject);
    if (action.szCameraLookFromObject[0] && Debug())
        LogStr4("Camera.LookFromObject ", action.szCameraLookFromObject, ", socket ", action.szCameraLookFromSocket);
    // The object is compared first so that a repeated run by the same object neither writes nor
    // logs again.
    if (action.bShakeScreen && context->hShakeScreen != object) {
        if (Debug())
            LogStr2(object->szName, " ustawia shake screen.");
        context->hShakeScreen = object;
    }
    if (action.szTeleportCharacterHere[0] && Debug())
        LogStr2("TeleportCharacterHere ", action.szTeleportCharacterHere);
    // A default animation on an object that is not a skinmesh is passed over without a message,
    // unlike in SetAnimationFor.
    if (action.szDefaultSetAnimation[0] && object->ObjectType == OBJECT_SKINMESH)
        PlayObjectAnimation(object, action.szDefaultSetAnimation, action.iDefaultAnimationLoop ? 1 : 0, 1.0f);
    if (action.szSetAnimForObject[0])
        SetAnimationFor(action);
    // Both names are needed: the object to move and the node where its path starts.
    if (action.szMoveOnBezierObject[0] && action.szMoveOnBezierNode[0])
        MakeObjectMoveOnBezier(action);
    if (action.szConsolePrint[0])
        Console.Print(action.szConsolePrint);
    if (action.szRunScript[0]) {
        if (Debug())
            LogStr2("RunScript ", action.szRunScript);
        Console.ExecFile(action.szRunScript);
    }
    if (action.szPushObject[0])
        PushObject(object, action);
    if (action.szDefaultSetFx[0])
        SetObjectFx(action.szDefaultSetFx, object);
    if (action.szSoundActivate[0])
        SoundMgr.PlaySound3DOnce(action.szSoundActivate, &object->vPosition, action.fSoundRange);
    // Naming the next world does not end the run; the parts below still follow.
    if (action.szStartWorld[0]) {
        if (Debug())
            LogStr2("Dodaje Engine.m_WorldToStart ", action.szStartWorld);
        MainGame.SetWorldToStart(action.szStartWorld);
    }
    if (action.szActivateAIAction[0]) {
        if (Debug())
            LogStr2("ActivateAIAction ", action.szActivateAIAction);
        ActivateAIAction(action.szActivateAIAction);
    }
    if (action.iSwitchMovingOnAction)
        SwitchMoving(object, byPlayer);
    // Allowing comes before forbidding, so an object named in both fields ends up stopping at
    // blockers.
    if (action.szAllowPassingBlockers[0])
        PassingBlockers(action.szAllowPassingBlockers, true);
    if (action.szForbidPassingBlockers[0])
        PassingBlockers(action.szForbidPassingBlockers, false);
    // The player is moved before the hand-over, so the next object's action already finds the
    // player at the new place.
    if (action.iTeleportPlayerHere)
        TeleportPlayerHere(object, action);
    if (action.szGiveActionTo[0])
        HandOver(object, action);
    // The camera parts come after the hand-over has run to its end. Where both actions set the
    // camera, the settings of this object are applied last and replace those of the object it
    // handed over to.
    if (action.iCameraPositionMesh)
        PositionCamera(object, action);
    if (action.CameraPositioning.bOn)
        StartActionCamera(object, context);

    // The running byte only guards against re-entry, and the ran byte takes over from here: MayRun
    // refuses the object until that byte is cleared.
    object->bActionRunning = 0;
    object->bActionRan = 1;
    if (Debug())
        LogStr2(object->szName, " - wychodze z uruchomienia akcji OK.");
}
