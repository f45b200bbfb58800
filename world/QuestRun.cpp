// Running the quest script: the per-frame update, the executor with each
// command's effect, the polled waits, the event hooks, the status report.
#include "world/QuestSystem.h"

#include "audio/SoundMgr.h"
#include "core/actions/ActionContext.h"
#include "core/actions/BezierMovers.h"
#include "core/base/MathUtil.h"
#include "core/base/TextCase.h"
#include "core/base/TextCopy.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/ObjectOps.h"
#include "environment/Env.h"
#include "farm/PlantMgr.h"
#include "physics/Physics.h"
#include "physics/vehicles/VehicleQueries.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "render/frame/Camera.h"
#include "ui/Menu.h"
#include "ui/TaskNews.h"
#include "world/GameAI.h"
#include "world/GameState.h"
#include "world/MainGame.h"
#include "world/SaveMgr.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t QUEST_FIRST_FRAME = 20;
// Must stay below LOAD_WAIT_FRAMES, because Update tests for this frame only inside that waiting
// period.
constexpr uint32_t LOAD_REPAIR_FRAME = 30;
constexpr uint32_t LOAD_WAIT_FRAMES = 35;
constexpr float FIELD_DONE = 0.85f;
constexpr float GRAIN_FILLED = 0.25f;
constexpr float SPILL_RANGE = 10.0f;
constexpr float AWARD_SECONDS = 5.0f;
constexpr uint32_t HIDDEN_FLAGS = 128;
constexpr uint32_t HIDDEN_FLAGS2 = 0x18111040u;
constexpr uint32_t DETAILED_SHADOW_FLAG = 0x1000000u;
constexpr uint32_t TURN_TO_PLAYER_FLAG2 = 0x80000000u;
constexpr char COMBINE_PREFAB_NAME[] = "tt_combine02a";

// Names are looked up anew at each use, so a command sees the object that exists at that moment.
// Callers must expect null.
HOBJECT FindNamed(const char* name) { return Engine.FindObjectByName(name, false, false); }

float DistanceToPlayer(HOBJECT object)
{
    vm::Float3 p{};
    GetObjectPosition(object, &p);
    return Distance(p, Player.m_vPosition);
}

// The text table is asked for the key with ">" in front: "MP01" is looked up as ">MP01".
std::string KeyText(const char* key) { return TextMgr.GetText((std::string(">") + key).c_str()); }

// The vehicle the player drives, or null.
HOBJECT DrivenVehicle()
{
    // Being in driving mode is not enough: the player's object must also be a vehicle, which
    // hTruck tells.
    const HOBJECT current = Player.m_hObject;
    return Player.m_bJazda && current && current->hTruck ? current : nullptr;
}

// The field's fraction a work command waits for.
float WorkFraction(int32_t command, const FieldState& p)
{
    // Any command without a case gets the treated fraction, which is meant for fertilize. A new
    // work command needs its own case here, or it will wait for the wrong kind of work.
    switch (command) {
    case QC_MOW: case QC_HARVEST_AT_LEAST: return p.fCut;
    case QC_PLOW: case QC_PLOW_AT_LEAST: return p.fPloughed;
    case QC_CULTIVATE: case QC_CULTIVATE_AT_LEAST: return p.fCultivated;
    case QC_SOW: return p.fSown;
    default: return p.fTreated;
    }
}

// The task news of the commands that count fields or bales.
void AddCountNews(const QuestCommand* c)
{
    char text[3 * QUEST_TEXT];
    switch (c->command) {
    case QC_PLOW_AT_LEAST:
    case QC_CULTIVATE_AT_LEAST:
    case QC_HARVEST_AT_LEAST: {
        const char* key = c->command == QC_PLOW_AT_LEAST ? "OT065" : c->command == QC_CULTIVATE_AT_LEAST ? "OT066" : "OT068";
        std::string fields = KeyText("MP01");
        // The word follows a number inside the sentence, so its first letter is lowered. An empty
        // text is left alone, as it has no first character to change.
        if (!fields.empty()) {
            char first[2] = {fields[0], 0};
            ToLowerString(first);
            fields[0] = first[0];
        }
        std::snprintf(text, sizeof(text), "%s %i %s.", KeyText(key).c_str(), c->count, fields.c_str());
        TaskNews::Add(text);
        break;
    }
    case QC_BALE_AT_LEAST:
        std::snprintf(text, sizeof(text), "%s %i.", KeyText("OT069").c_str(), c->count);
        TaskNews::Add(text);
        break;
    case QC_WAIT_FOR_NEXT_YEAR:
        TaskNews::AddKey("NT38");
        break;
    default:
        break;
    }
}

// An option whose text is empty was not given and is skipped. The options are independent of the
// command's kind, so any command can carry an objective or move the direction pointer.
void ApplyOptions(const QuestCommand* c)
{
    if (c->comment[0])
        LogStr2("QS comment: ", c->comment);
    if (c->objective[0])
        TaskNews::AddKey(c->objective);
    if (c->waypoint[0])
        SetDirectionPointerTarget(&g_ActionContext, c->waypoint);
    if (c->explosiveTarget[0])
        SetExplosiveTarget(&g_ActionContext, c->explosiveTarget);
}

// hide: the object's two flag words are kept and replaced, it is no longer
// drawn and is marked; an object hidden already is left as it is.
void HideFlags(HOBJECT object)
{
    if (object->bQuestDisabled)
        return;
    // The test above keeps a second hide from saving the replaced words over the real ones, after
    // which unhide could not bring the object back.
    object->dwQuestSavedFlags[0] = object->dwFlags;
    object->dwQuestSavedFlags[1] = object->dwFlags2;
    object->dwFlags = HIDDEN_FLAGS;
    object->dwFlags2 = HIDDEN_FLAGS2;
    object->bVisible = 0;
    object->bQuestDisabled = 1;
}

// unhide: both flag words come back (the matrix is rebuilt when the object is
// drawn again) and the mark goes.
void ShowFlags(HOBJECT object)
{
    if (!object->bQuestDisabled)
        return;
    // The mark is cleared last and tells that the saved words are valid; without it an object that
    // was never hidden would be given stale flags.
    object->dwFlags2 = object->dwQuestSavedFlags[1];
    SetObjectFlags(object->dwQuestSavedFlags[0], object, 0xFFFFFFFFu);
    if (object->bVisible)
        UpdateObjectMatrix(object);
    object->bQuestDisabled = 0;
}

// A vehicle's body (its chassis) goes 10 below the object, and every part of
// the vehicle is hidden the same way as the vehicle.
void HideObject(HOBJECT object)
{
    // Null is accepted, so RunEffect can pass on the result of a name lookup directly.
    if (!object || object->bQuestDisabled)
        return;
    HideFlags(object);
    if (object->hTruck) {
        Physics.TeleportBodyBelowObject(object);
        // Each part keeps its own saved flags. A part that was hidden by itself earlier is skipped
        // here and keeps its first ones.
        ForEachVehiclePart(object, HideFlags);
    }
}

void UnhideObject(HOBJECT object)
{
    if (!object || !object->bQuestDisabled)
        return;
    ShowFlags(object);
    if (object->hTruck) {
        Physics.TeleportBodyToObject(object);
        // Shows the parts that carry the hidden mark, including one that was hidden by itself
        // before the vehicle was.
        ForEachVehiclePart(object, ShowFlags);
    }
}

void StartOnBezier(const QuestCommand* c)
{
    const HOBJECT object = FindNamed(c->name);
    if (!object) {
        LogStr2("QS ERROR: not existing object for bezier_move: ", c->name);
        return;
    }
    strBezierMovingParameter parameter;
    // An object that already has bezier settings keeps them, apart from the start node and the
    // enabled mark set below; one without them starts from the reset values.
    if (object->pBezierParameter)
        GetObjectBezierParameter(object, &parameter);
    else
        ResetBezierMovingParameter(&parameter);
    parameter.bEnabled = 1;
    CopyCut(parameter.szStartNode, c->bezier);
    SetObjectBezierParameter(&parameter, object);
    StartObjectBezier(object);
}

void TeleportObject(const QuestCommand* c)
{
    const HOBJECT object = FindNamed(c->name);
    const HOBJECT target = FindNamed(c->secondName);
    if (!object || !target) {
        // With both objects missing, the line names the first one only.
        LogStr2("Object_Teleport can't find object ", object ? c->secondName : c->name);
        return;
    }
    vm::Float3 position{};
    GetObjectPosition(target, &position);
    SetObjectPosition(&position, object, false);
}

void GunMounting(const QuestCommand* c, bool allow)
{
    const char* label = allow ? "QS: GunAllowMounting " : "QS: GunForbidMounting ";
    // No object of this game carries a gun's mount record.
    LogStr3(label, c->name, FindNamed(c->name) ? " NOT a gun!" : " doesn't exist!");
}

void MarkField(const QuestCommand* c, bool marked)
{
    const int field = PlantMgr.FindField(c->name);
    if (field < 0) {
        LogStr2(marked ? "QS cannot find field for QSMarkLines: " : "QS cannot find field for QSUnmarkLines: ", c->name);
        return;
    }
    PlantMgr.m_FieldState[field].bMarked = marked;
}

void SetFov(float value)
{
    strQuestSystem& q = g_QuestSystem;
    // A positive value is applied and also remembered in the quest state; zero or a negative value
    // returns to the player's setting. So a fov command with 50 narrows or widens the view to 50,
    // and one with 0 ends that.
    if (value > 0.0f) {
        g_Settings.CurrentFOV = value;
        q.bFovOverride = true;
        q.fFov = value;
    } else {
        g_Settings.CurrentFOV = g_Settings.FOV;
        q.bFovOverride = false;
    }
}

void FailMission(const char* line)
{
    Console.Print(line);
    // Update returns early once this is set, so the script is no longer polled after a failure.
    g_GameState.GameFailed = 1;
    g_GameState.FailText = 0;
}

// A command's effect; true when the run goes on with the next command.
bool RunEffect(const QuestCommand* c)
{
    strQuestSystem& q = g_QuestSystem;
    // False stops Execute with this command as the current one. PollWait, a hook or Next must then
    // move the script on, so a new command that returns false needs one of these.
    switch (c->command) {
    case QC_SET: GameAI::Set(c->name, nullptr); return true;
    case QC_UNSET: GameAI::Unset(c->name, nullptr); return true;
    case QC_ACTIVATE: Engine.FireAction(c->name, false); return true;
    case QC_SET_WARZONE: QuestSystem::SetWarzone(c); return true;
    case QC_UNSET_WARZONE:
        // Several zones may share a name, so the loop goes on after a match.
        for (strWarzone& zone : q.Warzones)
            if (zone.bActive && StrCmpNoCase(zone.szName, c->name) == 0)
                zone.bActive = 0;
        return true;
    case QC_UNSET_ALL_WARZONES:
        for (strWarzone& zone : q.Warzones)
            zone.bActive = 0;
        return true;
    case QC_SET_FAIL_ON_SHOT:
        q.bFailOnShot = true;
        // The value is a time: Update adds up frame time once a shot was taken and fails the
        // mission when the sum passes this limit.
        q.fShotLimit = c->value;
        return true;
    case QC_UNSET_FAIL_ON_SHOT: q.bFailOnShot = false; return true;
    case QC_MISSION_FAILED: FailMission("QS odpala GameFailed"); return true;
    case QC_START_WORLD:
        if (IsWorldNameAccepted(c->name))
            MainGame.SetWorldToStart(c->name);
        // The run stops here whether or not the name was accepted; the commands after a world
        // start are not run by this call.
        return false;
    case QC_QUIT:
        Engine.m_bQuit = 1;
        Engine.m_bExitText = 1;
        return false;
    case QC_CAMERA_MOVE: CameraMove(c->cameraTarget, c->cameraStart, c->cameraDestination, c->value); return true;
    case QC_CAMERA_STOP: MainGame.m_bCameraMoveActive = 0; return true;
    case QC_FOV: SetFov(c->value); return true;
    case QC_FAR_Z:
        SetFarZ(c->value);
        UpdateProjectionMatrix();
        return true;
    case QC_SECTOR_SHOW:
    case QC_SECTOR_HIDE:
        // Sector 0 is not touched, so a command without a sector number has no effect.
        if (c->count != 0)
            SetSectorHidden(c->command == QC_SECTOR_HIDE, c->count);
        return true;
    case QC_HIDE: HideObject(FindNamed(c->name)); return true;
    case QC_UNHIDE: UnhideObject(FindNamed(c->name)); return true;
    case QC_SET_ANIM: PlayObjectAnimation(FindNamed(c->name), c->secondName, c->loop ? 1 : 0, 1.0f); return true;
    case QC_BEZIER_MOVE: StartOnBezier(c); return true;
    case QC_ALLOW_BEZIER_PASS_BLOCKERS:
    case QC_FORBID_BEZIER_PASS_BLOCKERS:
        // An object that has no bezier state yet is left unchanged, so this command belongs after
        // the bezier_move that starts the object.
        if (HOBJECT object = FindNamed(c->name); object && object->pBezierState)
            object->pBezierState->bStopsAtBlockers = c->command == QC_FORBID_BEZIER_PASS_BLOCKERS;
        return true;
    case QC_OBJECT_TELEPORT: TeleportObject(c); return true;
    case QC_SET_DETAILED_SHADOW:
        SetObjectFlags(DETAILED_SHADOW_FLAG, FindNamed(c->name), DETAILED_SHADOW_FLAG);
        return true;
    case QC_SET_ROTATE_TO_PLAYER:
    case QC_UNSET_ROTATE_TO_PLAYER:
        if (HOBJECT object = FindNamed(c->name)) {
            if (c->command == QC_SET_ROTATE_TO_PLAYER)
                object->dwFlags2 |= TURN_TO_PLAYER_FLAG2;
            else
                object->dwFlags2 &= ~TURN_TO_PLAYER_FLAG2;
        }
        return true;
    case QC_SOUND_3D:
        if (HOBJECT object = FindNamed(c->secondName)) {
            vm::Float3 position{};
            GetObjectPosition(object, &position);
            SoundMgr.PlaySound3DOnce(c->name, &position, c->value);
        } else {
            LogStr2("sound_3d can't find object ", c->secondName);
        }
        return true;
    case QC_SOUND: SoundMgr.PlaySound2DOnce(c->name, 1.0f); return true;
    case QC_SOUND_AMBIENT: SetAmbientSound(&g_ActionContext, c->name); return true;
    case QC_MOVEMENT_RADIUS_ON: Player.SetMovementRadius(c->value); return true;
    case QC_MOVEMENT_RADIUS_OFF: Player.m_bMovementRadius = 0; return true;
    case QC_PLAYER_START_MOVING_ON_OBJECT: Player.StartMovingOnObject(c->name, c->secondName); return true;
    case QC_PLAYER_STOP_MOVING_ON_OBJECT: Player.StopMovingOnObject(); return true;
    case QC_WIND_CALM: Env.m_bWind = 0; return true;
    case QC_WIND_NORMAL: Env.m_bWind = 1; return true;
    case QC_GUN_FORBID_MOUNTING: GunMounting(c, false); return true;
    case QC_GUN_ALLOW_MOUNTING: GunMounting(c, true); return true;
    case QC_MARK_FIELD: MarkField(c, true); return true;
    case QC_UNMARK_FIELD: MarkField(c, false); return true;
    case QC_ALLOW_FIELD_WORK: PlantMgr.AllowFieldWork(c->name); return true;
    case QC_FORBID_FIELD_WORK: PlantMgr.ForbidFieldWork(c->name); return true;
    case QC_NEXT_ROUND: Env.NextMonth(); return true;
    case QC_SET_DAY: Env.SetDay(c->day); return true;
    case QC_AWARD: {
        // A script's amount is held to the money's range.
        const int32_t amount = TruncateToInt32(c->value);
        g_GameState.Money = AddClamped(g_GameState.Money, amount);
        Panel.m_fResultTime = AWARD_SECONDS;
        Panel.m_fResultValue = static_cast<float>(amount);
        return true;
    }
    case QC_SET_BOUGHT_COMBINE_NAME: CopyCut(q.szBoughtCombineName, c->name); return true;
    case QC_SET_BOUGHT_TRACTOR_NAME: CopyCut(q.szBoughtTractorName, c->name); return true;
    case QC_CLEAN_STATES:
        // This also puts back the bale counter that bale_at_least compares with its count, so
        // bales made before this command no longer count.
        PlantMgr.FieldStatesBlock = strFieldStatesBlock{};
        return true;
    // The hint stays open while the script waits; PollWait goes on when the panel's hint time has
    // run out.
    case QC_INFO: HintBox(c->name, false); return false;
    // Commands that wait: polled below or moved on by an event hook.
    case QC_WAIT: case QC_GOTO: case QC_USE: case QC_ENTER: case QC_EXIT: case QC_ATTACH: case QC_DETACH:
    case QC_SPILL: case QC_MOW: case QC_PLOW: case QC_CULTIVATE: case QC_SOW: case QC_FERTILIZE: case QC_FILL_GRAIN:
    case QC_PLOW_AT_LEAST: case QC_CULTIVATE_AT_LEAST: case QC_HARVEST_AT_LEAST: case QC_BALE_AT_LEAST:
    case QC_WAIT_FOR_NEXT_YEAR: case QC_ENTER_SHOP: case QC_BALE: case QC_WAIT_OBJECT_DESTROYED:
    case QC_ENEMIES_DEAD: case QC_ENEMY_DEAD: case QC_WAIT_END_HERO_DIALOGUE: case QC_WAIT_END_DIALOGUE:
    case QC_GATHER_HAY:
    // No effect, and no end.
    case QC_SET_FAIL_ON_ENEMY_REACH: case QC_UNSET_FAIL_ON_ENEMY_REACH: case QC_SET_LOOK_AT: case QC_UNSET_LOOK_AT:
        // PollWait has no case for these four, so the script stands here until something outside
        // it, such as Next, moves it on.
        return false;
    default:
        return true;   // the other commands have no effect
    }
}

// The field-count commands: owned fields done, against the command's count.
bool FieldsDone(const QuestCommand* c)
{
    int done = 0;
    // The stored number is limited to the array's size. A field and its state share one index, so
    // both arrays are walked together.
    const uint32_t count = std::min<uint32_t>(PlantMgr.m_dwGrass, MAX_GRASS);
    for (uint32_t i = 0; i < count; ++i)
        if (PlantMgr.m_Grass[i].bBought && WorkFraction(c->command, PlantMgr.m_FieldState[i]) >= FIELD_DONE)
            ++done;
    return done >= c->count;
}

// A work command on a named field; a missing field counts as done.
bool FieldWorkDone(const QuestCommand* c)
{
    const int field = PlantMgr.FindField(c->name);
    // Reporting a missing field as done keeps a wrong name from blocking the script for good. The
    // line is logged for four of the commands; sow passes silently.
    if (field < 0) {
        const char* line = nullptr;
        switch (c->command) {
        case QC_MOW: line = "QuestSystem: Field to QSMow NOT FOUND: "; break;
        case QC_PLOW: line = "QuestSystem: Field to QSPlow NOT FOUND: "; break;
        case QC_CULTIVATE: line = "QuestSystem: Field to QSCultivate NOT FOUND: "; break;
        case QC_FERTILIZE: line = "QuestSystem: Field to QSFertilize NOT FOUND: "; break;
        default: break;
        }
        if (line)
            LogStr2(line, c->name);
        return true;
    }
    const float fraction = WorkFraction(c->command, PlantMgr.m_FieldState[field]);
    if (c->command == QC_MOW) {
        char line[QUEST_TEXT + 64];
        std::snprintf(line, sizeof(line), "quest znalazl pole %s, stan skoszenia: %.3f", c->name, fraction);
        Console.Print(line);
    }
    // Here the fraction must exceed 0.85, while the field-count commands accept 0.85 itself.
    return fraction > FIELD_DONE;
}

// The repair of a state loaded from a saved game, at its 30th frame.
void RepairLoadedState()
{
    strQuestSystem& q = g_QuestSystem;
    QuestCommand* c = q.pCurrent;
    if (!c)
        return;
    // The script's name stands for any combine here, so the pointer goes to the first active
    // harvester in slot order, whatever that object is called.
    if (c->command == QC_ENTER && StrCmpNoCase(c->name, COMBINE_PREFAB_NAME) == 0) {
        for (int slot = 0; slot < END_MESHES; ++slot) {
            const strObject& object = Engine.m_hObjects[slot];
            if (object.bActive && object.hTruck && IsCombineHarvester(&Engine.m_hObjects[slot])) {
                SetDirectionPointerTarget(&g_ActionContext, object.szName);
                break;
            }
        }
    }
    // clean_states does not wait, so PollWait could never move on from it. The state steps back to
    // the nearest wait_for_next_year before it; without one the current command stays. The test
    // below then sees the command chosen here.
    if (c->command == QC_CLEAN_STATES) {
        for (QuestCommand* before = c->previous; before; before = before->previous)
            if (before->command == QC_WAIT_FOR_NEXT_YEAR) {
                q.pCurrent = c = before;
                break;
            }
    }
    if (c->command == QC_WAIT_FOR_NEXT_YEAR) {
        const std::string nextYear = KeyText("NT38");
        HintBox((KeyText("MP45") + " " + nextYear).c_str(), true);
        // The news is added only if the panel does not show this text already, so loading does not
        // repeat it.
        if (nextYear != TaskNews::s_TaskText)
            TaskNews::AddKey("NT38");
    }
}

} // namespace

// Runs commands in list order until one has to wait, and leaves that one in pCurrent. Hooks and
// PollWait continue by calling this again with the next command. After the last command they pass
// null, which skips the loop and goes straight to the closing report.
void QuestSystem::Execute(QuestCommand* first)
{
    strQuestSystem& q = g_QuestSystem;
    for (QuestCommand* c = first; c; c = c->next) {
        // Set before the command takes effect, because the test after RunEffect compares against
        // it, and because a waiting command must already be the current one on return.
        q.pCurrent = c;
        AddCountNews(c);
        ApplyOptions(c);
        // The timer is armed before RunEffect returns false for these commands; PollWait only
        // counts it down.
        if (c->command == QC_ENEMIES_DEAD || c->command == QC_ENEMY_DEAD)
            q.fWaitTimer = 1.0f;
        else if (c->command == QC_WAIT)
            q.fWaitTimer = c->value;
        if (!RunEffect(c))
            return;
        // A command may have freed the script (a world start); the run ends then.
        if (q.pCurrent != c)
            return;
    }
    Console.Print("Koniec QS");
    // The frequency is zero if it was never set, and the time is then reported as 0 instead of
    // dividing by zero.
    const double seconds =
        q.iCounterFrequency ? static_cast<double>(plat::CounterNow() - q.iStartTime) / q.iCounterFrequency : 0.0;
    char line[96];
    std::snprintf(line, sizeof(line), "QuestSystem was active for %.2f seconds.", seconds);
    Console.Print(line);
    // bActive is left set, which keeps Update from starting the finished script again.
    q.pCurrent = nullptr;
}

void QuestSystem::Update()
{
    strQuestSystem& q = g_QuestSystem;
    if (!q.pHead || MainGame.m_StartupFrames < QUEST_FIRST_FRAME || g_GameState.GameFailed ||
        g_GameState.FreePlayFlag != 0)
        return;
    // After loading a saved game the script is held for 35 frames, and the repair runs once on the
    // way, at frame 30. A hook can still move the script on during that time, since hooks do not
    // pass through here.
    if (SaveMgr.m_bWorldFromSave && SaveMgr.m_FramesSinceLoad < LOAD_WAIT_FRAMES) {
        if (SaveMgr.m_FramesSinceLoad == LOAD_REPAIR_FRAME)
            RepairLoadedState();
        return;
    }
    // Copied first, as the wait timers in PollWait and the shot timer below count with this value.
    q.fFrameTime = Engine.m_FrameTime;
    // True only before the first run. A state loaded with a current command skips this and goes on
    // with polling that command.
    if (!q.pCurrent && !q.bActive) {
        q.bActive = true;
        q.iCounterFrequency = plat::CounterFrequency();
        q.iStartTime = plat::CounterNow();
        Execute(q.pHead);
    }
    // Also reached in the frame that started the script, so the first wait is already charged with
    // that frame's time.
    if (q.pCurrent)
        PollWait();
    if (AnyWarzoneActive())
        UpdateWarzones();
    if (q.bFailOnShot && q.bShotTaken) {
        // The timer does not begin before a shot is taken. With a limit of 2 and frames of 0.5
        // seconds, the fourth frame reaches 2.0 and passes; the fifth, at 2.5, fails the mission.
        q.fShotTimer += q.fFrameTime;
        if (q.fShotTimer > q.fShotLimit)
            FailMission("FailOnShot odpala GameFailed");
    }
}

void QuestSystem::PollWait()
{
    // Tests the current command once and continues at most once per call. Several waits in a row
    // that are already met therefore take one frame each.
    strQuestSystem& q = g_QuestSystem;
    QuestCommand* c = q.pCurrent;
    if (!c)
        return;
    bool done = false;
    switch (c->command) {
    case QC_WAIT:
        q.fWaitTimer -= q.fFrameTime;
        // The timer has to fall below zero: 0.5 seconds at 0.25 per frame goes 0.25, 0, -0.25 and
        // ends on the third poll.
        done = q.fWaitTimer < 0.0f;
        break;
    case QC_ENEMIES_DEAD:
    case QC_ENEMY_DEAD:
        // No enemies are counted: the wait lasts the one second that Execute put in the timer and
        // ends when it reaches zero.
        q.fWaitTimer -= q.fFrameTime;
        done = q.fWaitTimer <= 0.0f;
        break;
    case QC_PLOW_AT_LEAST:
    case QC_CULTIVATE_AT_LEAST:
    case QC_HARVEST_AT_LEAST:
        done = FieldsDone(c);
        if (done)
            HintBox("MP45", false);
        break;
    case QC_BALE_AT_LEAST:
        done = PlantMgr.FieldStatesBlock.iCounters[FIELD_STATE_BALES] >= c->count;
        if (done)
            HintBox("MP45", false);
        break;
    case QC_INFO:
        done = !(Panel.m_fHintTime > 0.0f);
        break;
    case QC_DETACH: {
        const HOBJECT vehicle = DrivenVehicle();
        // The player must be driving; on foot the wait goes on. Names are not compared, so driving
        // a vehicle with nothing attached is enough, even if nothing was attached when the command
        // began.
        done = vehicle && !GetAttachedObject(vehicle);
        break;
    }
    case QC_ATTACH: {
        const HOBJECT vehicle = DrivenVehicle();
        const HOBJECT attached = vehicle ? GetAttachedObject(vehicle) : nullptr;
        if (!attached)
            break;
        done = StrCmpNoCase(attached->szName, c->name) == 0;
        if (!done) {
            // Printed at every poll while something with another name is attached.
            const std::string line = std::string("Czekam na przylaczenie \"") + c->name + "\", a mam przyczepiony \"" +
                                     attached->szName + "\".";
            Console.Print(line.c_str());
        }
        break;
    }
    case QC_EXIT:
        // A player who is already on foot when the command is reached passes at the first poll.
        done = !Player.m_bJazda;
        break;
    case QC_ENTER: {
        const HOBJECT current = Player.m_hObject;
        // HandleEnter compares names only, so a harvester with another name is accepted through
        // this poll, not through the hook.
        if (current && current->hTruck)
            done = StrCmpNoCase(current->szName, c->name) == 0 ||
                   (StrCmpNoCase(c->name, COMBINE_PREFAB_NAME) == 0 && IsCombineHarvester(current));
        break;
    }
    case QC_FILL_GRAIN: {
        const HOBJECT object = FindNamed(c->name);
        if (!object)
            LogStr2("QSFillGrain CANNOT FIND ", c->name);
        else if (!object->hTruck)
            LogStr2("QSFillGrain object NOT hTruck ", c->name);
        // A missing object or one that is no vehicle can never be filled and ends the wait;
        // otherwise the fill must be above 0.25.
        done = !object || !object->hTruck || GetGrainFill(object) > GRAIN_FILLED;
        break;
    }
    case QC_MOW: case QC_PLOW: case QC_CULTIVATE: case QC_SOW: case QC_FERTILIZE:
        done = FieldWorkDone(c);
        break;
    case QC_WAIT_END_HERO_DIALOGUE:
    case QC_WAIT_END_DIALOGUE:
        // Dialogue waits hold the script only until their first poll.
        done = true;
        break;
    case QC_GOTO: {
        const HOBJECT object = FindNamed(c->name);
        if (!object)
            LogStr3("QS: Goto target ", c->name, " NOT found!");
        // A missing target counts as reached, so the script goes on. Otherwise the player must be
        // nearer than the command's distance; at 10, exactly 10 away is still too far.
        done = !object || DistanceToPlayer(object) < c->distance;
        break;
    }
    case QC_USE: {
        const HOBJECT object = FindNamed(c->name);
        // The object remembers an earlier run, so one used before this command was reached ends
        // the wait at once.
        done = !object || object->bRanOnce;
        break;
    }
    case QC_WAIT_OBJECT_DESTROYED:
        // Destroyed means that the name is no longer found; a name that never existed therefore
        // passes as well.
        done = !FindNamed(c->name);
        break;
    // Spill, bale, gather_hay, enter_shop and wait_for_next_year end up here: polling does not
    // finish them, so a hook or Next has to.
    default:
        break;
    }
    if (done)
        Execute(c->next);
}

// Moves on from the current command without testing whether its condition is met. It does nothing
// when no command is current, and ends the script when the current one is the last.
void QuestSystem::Next()
{
    const QuestCommand* c = g_QuestSystem.pCurrent;
    if (c)
        Execute(c->next);
}

void QuestSystem::PrintStatus()
{
    const strQuestSystem& q = g_QuestSystem;
    if (!q.pHead) {
        Console.Print("No QS");
        return;
    }
    if (!q.pCurrent) {
        Console.Print("No active QS");
        return;
    }
    // The number is a position in the name table, so the enum and the table must keep the same
    // order.
    LogStr4("Active QS: ", QUEST_COMMAND_NAMES[q.pCurrent->command], " ", q.pCurrent->name);
}

namespace {

// The hooks: the current command of the kind moves on when the object matches.
void MoveOnFor(int32_t command, HOBJECT object)
{
    QuestCommand* c = g_QuestSystem.pCurrent;
    // The kind must match, so an event that belongs to another command is ignored. Once the script
    // has moved on, a repeat of the event does nothing unless the new command waits for the same
    // kind and name.
    if (!object || !object->bActive || !c || c->command != command)
        return;
    if (StrCmpNoCase(object->szName, c->name) == 0)
        QuestSystem::Execute(c->next);
}

} // namespace

// The wait can end through this hook or through PollWait, whichever comes first; the one that
// comes later finds another current command.
void QuestSystem::HandleUse(HOBJECT object) { MoveOnFor(QC_USE, object); }
void QuestSystem::HandleEnter(HOBJECT vehicle) { MoveOnFor(QC_ENTER, vehicle); }
void QuestSystem::HandleAttach(HOBJECT object) { MoveOnFor(QC_ATTACH, object); }
void QuestSystem::HandleDetach(HOBJECT object) { MoveOnFor(QC_DETACH, object); }

void QuestSystem::HandleExit(HOBJECT vehicle)
{
    QuestCommand* c = g_QuestSystem.pCurrent;
    if (!vehicle || !vehicle->bActive || !c)
        return;
    LogStr2("Handle exit ", vehicle->szName);
    // Leaving any active vehicle is enough, as the exit command's name is not compared.
    if (c->command == QC_EXIT) {
        Console.Print("Jest QSExit, odpalam nastepny.");
        Execute(c->next);
    }
}

void QuestSystem::HandleSpill(const vm::Float3* position)
{
    QuestCommand* c = g_QuestSystem.pCurrent;
    // Spill has no case in PollWait, so this hook is what tests it, once per reported spill.
    if (!position || !c || c->command != QC_SPILL)
        return;
    const HOBJECT object = FindNamed(c->name);
    if (!object) {
        LogStr2("QS HandleSpill can't find object ", c->name);
        // A missing target cannot be hit, so the script goes on instead of waiting forever.
        Execute(c->next);
        return;
    }
    vm::Float3 p{};
    GetObjectPosition(object, &p);
    // The spilled position counts, not the player's. A spill 10 or more away leaves the command
    // waiting for another one.
    if (Distance(p, *position) < SPILL_RANGE)
        Execute(c->next);
}
