// The engine's share of every frame: the managers' per-frame steps in a fixed
// order, the object pass and the facing pass over the table's live slots, the
// start of the worker threads and the deferred deletions. Each step is named
// to the engine trace as it runs.
#include "core/engine/Engine.h"

#include "audio/SoundMgr.h"
#include "core/actions/ActionContext.h"
#include "core/actions/BezierMovers.h"
#include "core/base/MathUtil.h"
#include "core/console/Console.h"
#include "core/console/DevConsole.h"
#include "core/engine/Debug.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/LoadTimes.h"
#include "core/engine/Settings.h"
#include "core/engine/WorkerThreads.h"
#include "core/input/CommandMgr.h"
#include "core/objects/ObjectBlocks.h"
#include "core/objects/ObjectOps.h"
#include "core/objects/ObjectSlots.h"
#include "environment/Env.h"
#include "environment/FX.h"
#include "environment/GroundMgr.h"
#include "environment/Lamps.h"
#include "environment/PowerLines.h"
#include "environment/Terrain.h"
#include "environment/Water.h"
#include "farm/PlantMgr.h"
#include "physics/Physics.h"
#include "player/Player.h"
#include "render/Renderer.h"
#include "render/frame/Camera.h"
#include "render/frame/PassTimes.h"
#include "render/meshes/MeshMgr.h"
#include "render/post/PostProcess.h"
#include "ui/Menu.h"
#include "world/MainGame.h"
#include "world/ObjectMgr.h"
#include "world/SaveMgr.h"

#include <cstring>

namespace {

// Above this many objects the engine warns once a frame.
constexpr uint32_t LARGE_OBJECT_COUNT = 14580;
// Not-important objects farther than this are ignored for the frame.
constexpr float NOT_IMPORTANT_DISTANCE = 240.0f;
// Hedges rustle while the player drives through them near them.
constexpr float HEDGE_DISTANCE = 20.0f;
constexpr float HEDGE_SPEED = 0.25f;
constexpr float HEDGE_SOUND_RANGE = 40.0f;
// Extra flags that put an object into the per-frame update.
constexpr uint32_t EXTRA_UPDATE_VALUE = 8;
constexpr uint32_t EXTRA_UPDATE_BIT = 0x1000;
constexpr uint32_t FLAGS2_FACE_CAMERA = 0x80000000u;

vm::Float3 Offset(const vm::Float3& p, float dx, float dy, float dz) { return vm::Float3{p.x + dx, p.y + dy, p.z + dz}; }

bool IsModel(const strObject& object)
{
    return object.ObjectType == OBJECT_MESH || object.ObjectType == OBJECT_SKINMESH;
}

bool NeedsUpdate(const strObject& object)
{
    return object.pEffectName || object.pObjectSound || object.pBody || object.pEffect || object.hTruck ||
           HasEnabledAction(&object) || object.dwExtraFlags == EXTRA_UPDATE_VALUE ||
           (object.dwExtraFlags & EXTRA_UPDATE_BIT) || object.ObjectType == OBJECT_SKINMESH;
}

bool IsDynamic(const strObject& object)
{
    return object.ObjectType == OBJECT_SKINMESH || (object.pBody && !object.bStaticBody) ||
           (object.pBody && object.bStaticBody && object.bKinematic) || object.bMoving ||
           object.dwExtraFlags == EXTRA_UPDATE_VALUE || (object.dwFlags & OBJFLAG_SKY_DYNAMIC);
}

} // namespace

bool EEngine::Update()
{
    if (!m_bInitialised || !g_Settings.UpdateEngine)
        return false;
    if (g_Settings.Debug)
        LogUnsigned("********* Engine Update Klatka: ", m_FrameNumber);
    ++m_FrameNumber;
    if (g_Settings.Debug > 3)
        LogUnsigned("*** Klatka: ", m_FrameNumber);

    if (!m_bKeyboardDirectMode && !Console.m_bOpen && !Menu.m_bOn) {
        Console.Print("Wlaczam keyboard Direct Mode");
        TraceEngineStep("EEngine::KeyboardDirectModeOn");
        KeyboardDirectModeOn();
    }

    TraceEngineStep("LogLoadTimes");
    LogLoadTimes();

    if (g_Settings.RecalculateCamera) {
        TraceEngineStep("ERenderer::ClearDrawStatistics");
        Renderer.ClearDrawStatistics();
    }

    if (!m_bWorldClockRunning) {
        m_bWorldClockRunning = 1;
        m_WorldClock = 0.0f;
    }

    TraceEngineStep("CMainGame::UpdatePlayerLook");
    MainGame.UpdatePlayerLook();

    // A multiplayer game's clock runs at 1.0: the environment uses that as
    // the effective multiplier and keeps the player's own setting.
    Env.m_fWindReserved = 0.0f;
    TraceEngineStep("EEnv::Update");
    Env.Update(0);
    TraceEngineStep("EEnv::UpdateWeather");
    Env.UpdateWeather();

    TraceEngineStep("EMeshMgr::CountRenderedMeshes");
    ActiveMeshMgr().CountRenderedMeshes();
    TraceEngineStep("EWater::Update");
    EWater::Update();
    TraceEngineStep("UpdateLamps");
    UpdateLamps();

    // The developer-console key, read only while the engine reads the
    // keyboard directly: a fresh press opens the console. With
    // "DebugPerformance" this step, the object update and the renderer's
    // update are timed for the frame-share report (and while the benchmark
    // asks for the pass times).
    const bool timed = g_Settings.DebugPerformance != 0 || ERenderPassTimes::Requested();
    if (timed)
        EDebug::StartTimer(TIMER_MOVABLE);
    if (m_bKeyboardDirectMode) {
        const uint8_t held = CommandMgr.IsCommandHeld(CMD_CONSOLE) ? 1 : 0;
        if (held && !m_bConsoleKeyHeld) {
            TraceEngineStep("OpenDeveloperConsole");
            OpenDeveloperConsole();
        }
        m_bConsoleKeyHeld = held;
    }
    if (timed) {
        g_Debug.m_Movable = EDebug::GetTime(TIMER_MOVABLE);
        EDebug::StartTimer(TIMER_ENGINE_OBJECTS);
    }

    TraceEngineStep("ObjectMgr::Update");
    g_ObjectMgr.Update();
    TraceEngineStep("EEngine::UpdateObjects");
    UpdateObjects();
    if (timed) {
        g_Debug.m_EngineObjects = EDebug::GetTime(TIMER_ENGINE_OBJECTS);
        EDebug::StartTimer(TIMER_RENDERER);
    }

    TraceEngineStep("ERenderer::Update");
    Renderer.Update();
    if (timed)
        g_Debug.m_Renderer = EDebug::GetTime(TIMER_RENDERER);
    TraceEngineStep("EPostProcess::UpdateSunScreenPosition");
    PostProcess.UpdateSunScreenPosition();

    TraceEngineStep("EPlantMgr::Update");
    PlantMgr.Update();
    TraceEngineStep("PGroundMgr::Update");
    g_PGroundMgr.Update();
    TraceEngineStep("SlupMgr::Update");
    SlupMgr::Update();

    // One worker thread more a frame once the world has run its first frames.
    TraceEngineStep("SetWorkerWorldFrames");
    SetWorkerWorldFrames(MainGame.m_StartupFrames);
    Terrain.PublishView(g_Camera.vPosition, GetFarZ(), g_Settings.LowSpecMode != 0);
    if (MainGame.m_StartupFrames >= WORKER_START_FRAME) {
        TraceEngineStep("StartUpdateThreads");
        StartUpdateThreads();
    }

    TraceEngineStep("EEngine::DeleteFlaggedObjects");
    DeleteFlaggedObjects();

    Console.SetValue("NumTotalObjects", static_cast<float>(m_TotalObjects), 0);
    if (m_TotalObjects > LARGE_OBJECT_COUNT)
        LogUnsigned("Warning - Large m_TotalObjects == ", m_TotalObjects);

    if (g_Settings.Debug)
        Console.Print("*** exiting  Engine::Update()");
    return true;
}

void EEngine::UpdateObjects()
{
    strActionContext& context = g_ActionContext;
    if (m_bScriptedCamera)
        context.bVisibilityRefresh = 1;

    // The ambient sounds follow the camera once a second.
    context.fAmbientTimer -= m_FrameTime;
    if (context.fAmbientTimer <= 0.0f) {
        context.fAmbientTimer = AMBIENT_TIMER_PERIOD;
        const vm::Float3 left = Offset(g_Camera.vPosition, -80.0f, 0.0f, 0.0f);
        const vm::Float3 right = Offset(g_Camera.vPosition, 60.0f, 0.0f, 24.0f);
        SoundMgr.SetSoundPosition(&left, context.hAmbientSound[0]);
        SoundMgr.SetSoundPosition(&right, context.hAmbientSound[1]);
    }

    if (g_Settings.UpdateObjects)
        ObjectPass();
    TraceEngineStep("UpdateActionCamera");
    UpdateActionCamera();
    if (g_Settings.RecalculateCamera)
        VisibilityPass();
    FacingPass();
}

void EEngine::ObjectPass()
{
    if (g_Settings.UpdateBezier) {
        TraceEngineStep("UpdateBezierMovers");
        UpdateBezierMovers();
    }
    const vm::Float3 camera = g_Camera.vPosition;
    const vm::Float3 second = Player.m_vPosition;

    strActionContext& context = g_ActionContext;
    context.fFrameTime = m_FrameTime;
    context.fActionTimer -= m_FrameTime;
    if (context.fActionTimer < 0.0f)
        context.fActionTimer = ACTION_TIMER_PERIOD;

    if (!g_Settings.UpdateObjectsLoop)
        return;
    uint32_t active = 0, updated = 0, tooFar = 0;
    WalkLiveSlots(*this, true, [&](strObject& object) {
        if (!object.bActive)
            return true;
        if (object.bSectorHidden || object.bQuestDisabled) {
            object.bVisible = 0;
            return true;
        }
        if (object.dwFlags & OBJFLAG_NO_UPDATE)
            return true;

        ++active;
        ++object.iUpdateCounter;
        object.fActionTime += m_FrameTime;
        object.bTooFar = 0;

        const vm::Float3 reference = object.ObjectType == OBJECT_MESH ? object.vBoundingCentre : object.vPosition;
        object.fCameraDistance = Distance(reference, camera);
        object.fSecondDistance = Distance(reference, second);

        // Beyond its light range an object is hidden, but still updated.
        if (object.iLightRange > 1 && object.fCameraDistance > static_cast<float>(object.iLightRange)) {
            object.bTooFar = 1;
            object.bVisible = 0;
            ++tooFar;
        }
        if (object.bHedge && object.fSecondDistance < HEDGE_DISTANCE)
            HedgeRustle(&object);

        if ((object.dwFlags & OBJFLAG_NOT_IMPORTANT) && object.fCameraDistance > NOT_IMPORTANT_DISTANCE) {
            object.bVisible = 0;
            object.bIgnore = 1;
            return true;
        }
        object.bIgnore = 0;

        if (!object.bUpdateStateComputed) {
            object.bNeedsUpdate = NeedsUpdate(object) ? 1 : 0;
            object.bUpdateStateComputed = 1;
        }
        if (IsModel(object))
            object.bDynamic = IsDynamic(object) ? 1 : 0;
        object.bDrawn = (object.dwFlags & OBJFLAG_DRAWABLE) ? 1 : 0;
        object.vLastUpdatePosition = reference;

        if (!object.bNeedsUpdate)
            return true;
        ++updated;
        if (object.pEffectName && !object.pEffect && m_bWorldReady) {
            SetObjectFx(object.pEffectName, &object);
            if (!object.pEffect && !SaveMgr.m_bWriting && !SaveMgr.m_bLoading)
                LogStr3(object.pEffectName, " - proba stworzenia FX nie powiodla sie: ", object.szName);
        }
        if (MainGame.m_StartupFrames >= WORKER_START_FRAME)
            UpdateObjectSound(&object);
        return true;
    });
    Console.SetValue("NumTotalActiveObjects", static_cast<float>(active), 0);
    Console.SetValue("NumTotalUpdatedObjects", static_cast<float>(updated), 0);
    Console.SetValue("NumTotalTooFarObjects", static_cast<float>(tooFar), 0);
}

// A hedge or bush rustles while the player drives through it: a leaf effect
// now and then, and a rustle sound at most every two to three seconds.
void EEngine::HedgeRustle(HOBJECT object)
{
    if (!Player.m_bJazda || (Player.m_fSpeed >= -HEDGE_SPEED && Player.m_fSpeed <= HEDGE_SPEED))
        return;
    object->fHedgeTimer[0] -= m_FrameTime;
    object->fHedgeTimer[1] -= m_FrameTime;
    if (object->fHedgeTimer[0] > 0.0f)
        return;
    object->fHedgeTimer[0] = 0.3f + RandomFloat(0.4f);

    const vm::Float3 point = Offset(object->vPosition, 0.0f, 1.0f, 0.0f);
    if (Distance(g_Camera.vPosition, point) < 2.0f ||
        !Physics.IsPointInVehicleBox(&point, Player.m_hObject, false, false))
        return;
    const float along = RandomFloat(2.0f) - RandomFloat(2.0f);
    const vm::Float3& forward = object->Orientation.vForward;
    const vm::Float3 leaves = Offset(point, forward.x * along, forward.y * along, forward.z * along);
    FX.CreateEffect("afx_hedge", &leaves);
    if (object->fHedgeTimer[1] <= 0.0f) {
        SoundMgr.PlaySound3DOnce("sounds\\steps\\krzak.wav", &point, HEDGE_SOUND_RANGE);
        object->fHedgeTimer[1] = 2.0f + RandomFloat(1.0f);
    }
}

// Objects marked to face the camera are turned towards it every frame.
void EEngine::FacingPass()
{
    const float farZ = GetFarZ();
    const vm::Float3 camera = g_Camera.vPosition;
    WalkLiveSlots(*this, true, [&](strObject& object) {
        if (!object.bActive || !(object.dwFlags2 & FLAGS2_FACE_CAMERA) || !(object.fCameraDistance < farZ))
            return true;
        const vm::Float3 direction{camera.x - object.vPosition.x, camera.y - object.vPosition.y,
                                   camera.z - object.vPosition.z};
        strOrientation orientation;
        SetOrientationDirection(&direction, &orientation);
        SetObjectOrientation(&object, &orientation);
        return true;
    });
}
