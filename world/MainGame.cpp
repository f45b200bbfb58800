// The game object's start, world set-up and clean-up, world-start requests,
// the player's look and the scripted camera flight.
#include "world/MainGame.h"

#include "audio/MusicPlaylist.h"
#include "audio/SoundMgr.h"
#include "core/actions/BezierMovers.h"
#include "core/app/App.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/LoadingScreen.h"
#include "core/engine/Settings.h"
#include "core/input/CommandMgr.h"
#include "core/objects/ObjectOps.h"
#include "environment/Dust.h"
#include "environment/FX.h"
#include "environment/Rain.h"
#include "environment/Slady.h"
#include "environment/Windmills.h"
#include "farm/AnimalMgr.h"
#include "farm/FBMgr.h"
#include "farm/RuchAI.h"
#include "farm/SiloMgr.h"
#include "farm/Stations.h"
#include "farm/TreeDefs.h"
#include "multiplayer/Multi.h"
#include "player/Player.h"
#include "render/frame/Camera.h"
#include "ui/Menu.h"
#include "ui/TaskNews.h"
#include "world/Civilians.h"
#include "world/GameAI.h"
#include "world/GameState.h"
#include "world/QuestSystem.h"
#include "world/SaveMgr.h"

#include <cmath>
#include <cstring>

namespace {

// Far below the world, so that nothing is heard before a world starts.
constexpr float LISTENER_PARKED_Y = -100000000.0f;



HOBJECT FindNamed(const char* name) { return Engine.FindObjectByName(name, false, false); }

} // namespace

CMainGame::CMainGame() = default;
CMainGame::~CMainGame() = default;

// Runs in a fixed order: keys and descriptions first, then old script variables are freed before
// the scripts are read. It ends in one of two ways: with StartMenu set it opens the menu, or
// leaves the first frame to a pending join; otherwise it applies the volumes and asks the engine
// for the world in runworld. g_bPendingConnect therefore has to be set before this is called.
void CMainGame::Init()
{
    TraceEngineStep("CCommandMgr::SetDefaults");
    CommandMgr.SetDefaults();
    TraceEngineStep("CCommandMgr::LoadKeys");
    CommandMgr.LoadKeys();
    TraceEngineStep("CWindmillMgr::LoadDescriptions");
    CWindmillMgr::LoadDescriptions();

    m_bInitialised = 1;
    m_StartupFrames = 0;
    TraceEngineStep("GameAI::FreeVariables");
    GameAI::FreeVariables();
    GameAI::DeselectLevel();
    TraceEngineStep("GameAI::ReadScripts");
    GameAI::ReadScripts();
    // The scripts are read now but stay inactive until UpdateWorldStart turns them on at start-up
    // frame 21.
    GameAI::SetActive(false);

    const vm::Float3 parked{0.0f, LISTENER_PARKED_Y, 0.0f};
    TraceEngineStep("CSoundMgr::SetListenerPosition");
    SoundMgr.SetListenerPosition(&parked);

    // While this is 0, UpdateWorldStart draws the loading screen in the early start-up frames; it
    // sets the flag to 1 at frame 21.
    Engine.m_bWorldReady = 0;
    TaskNews::ClearText();
    TraceEngineStep("MusicPlaylist::Scan");
    MusicPlaylist::Clear();
    MusicPlaylist::Scan();
    TraceEngineStep("CMulti::Init");
    Multi.Init();

    if (g_Settings.StartMenu) {
        // A pending join runs from the first frame instead of the menu.
        if (!g_bPendingConnect) {
            TraceEngineStep("EMenu::On");
            Menu.On(0);
        }
        return;
    }

    // The sound manager maps both settings itself (root and fourth root).
    SoundMgr.m_fMusicVolume = g_Settings.MusicVolume;
    // The volume field is set either way, but it is pushed to the music only when a music thread
    // exists.
    if (SoundMgr.m_pMusicThread) {
        TraceEngineStep("CSoundMgr::Music_SetVolume");
        SoundMgr.Music_SetVolume();
    }
    TraceEngineStep("CSoundMgr::SetMasterVolume");
    SoundMgr.SetMasterVolume(g_Settings.SoundVolume);
    TraceEngineStep("EEngine::SetWorldToStart");
    Engine.SetWorldToStart(g_Settings.runworld);
    Engine.m_bWorldReady = 0;
}

// Puts the state kept between worlds back to its starting values and builds what the new world
// needs. It does not finish the start: with the frame counter at 0, UpdateWorldStart carries out
// the remaining steps over the following frames.
void CMainGame::OnEnterWorld()
{
    // The request has been served. Until this is cleared, Render draws nothing but the fade and
    // UpdatePlayerLook refuses to turn the view.
    m_bWorldStartRequested = 0;
    // Values left by the previous world must not carry over; "credits", for one, would make Render
    // run the credits at once. CurrentFOV is reset below for the same reason, as the frame update
    // copies it to the camera.
    for (const char* name : {"sniper_view", "lornetka", "credits", "mission_failed"})
        GameAI::Unset(name, nullptr);
    g_Settings.CurrentFOV = g_Settings.FOV;

    TraceEngineStep("FBMgr::Reset");
    g_FBMgr.Reset();
    TraceEngineStep("TreeDefs::Read");
    TreeDefs::Read();
    TraceEngineStep("CStations::ClearInfoPoints");
    CStations::ClearInfoPoints();
    ResetCredits();
    TraceEngineStep("CStations::ResetStations");
    CStations::ResetStations();

    TraceEngineStep("CSlady::CreateBuffers");
    Slady.CreateBuffers();
    TraceEngineStep("CMulti::OnEnterWorld");
    Multi.OnEnterWorld();

    TraceEngineStep("SiloMgr::ClearUnloading");
    SiloMgr::ClearUnloading();
    TraceEngineStep("CAnimalMgr::OnEnterWorld");
    CAnimalMgr::OnEnterWorld();

    TraceEngineStep("QuestSystem::OnEnterWorld");
    QuestSystem::OnEnterWorld();

    TraceEngineStep("CSoundMgr::Music_Stop");
    SoundMgr.Music_Stop();
    SoundMgr.Music_Delete();
    // Set after the old music is stopped and deleted, so that the playlist does not go on from its
    // position in the previous world.
    MusicPlaylist::s_Index = MUSIC_LIST_RESTART;

    TraceEngineStep("CCivilians::CreateBodies");
    CCivilians::ResetZones();
    CCivilians::CreateBodies();

    TraceEngineStep("CFX::OnEnterWorld");
    FX.OnEnterWorld();
    TraceEngineStep("GameAI::PreloadSounds");
    GameAI::PreloadSounds();
    TraceEngineStep("CPlayer::OnEnterWorld");
    Player.OnEnterWorld();

    // UpdateWorldStart adds 1 before it tests the counter, so the first frame of the new world is
    // frame 1.
    m_StartupFrames = 0;
    SaveMgr.m_FramesSinceLoad = 0;

    TraceEngineStep("CPanel::LoadTextures");
    Panel.LoadTextures();
    TaskNews::Reset();
    TraceEngineStep("DrawLoadingScreen");
    DrawLoadingScreen(true);

    // Cleared near the end, so the set-up calls above run before the loading flag is dropped here.
    // m_bWorldFromSave is left alone, because UpdateWorldStart reads it at frame 50 to tell a
    // loaded game from a new one.
    SaveMgr.m_bLoading = 0;
    SaveMgr.m_fCountdown = 0.0f;
    SaveMgr.m_bSavePending = 0;
    TraceEngineStep("DrawLoadingScreen");
    DrawLoadingScreen(true);

    CDust::ClearGridReady();
    // A flight from the previous world must not go on in this one. Load restores a saved flight
    // through the same flag, so its value lasts only if Load runs after this point.
    m_bCameraMoveActive = 0;
}

// Takes down what OnEnterWorld and the start-up frames built, then clears the flags that would
// otherwise decide how the next world starts. The camera flight is stopped first, so no later step
// leaves it active.
void CMainGame::OnLeaveWorld()
{
    m_bCameraMoveActive = 0;
    TraceEngineStep("FBMgr::DeleteConveyors");
    g_FBMgr.DeleteConveyors();

    TraceEngineStep("CRuchAI::KonczRobote");
    // The fields were released before this: the workers' vehicles go, and
    // no job is posted for a field that is no more.
    CRuchAI::m_bLeavingWorld = 1;
    for (int slot = 0; slot < MAX_HIRED_JOBS; ++slot)
        if (CRuchAI::IsJobInUse(slot))
            CRuchAI::KonczRobote(slot);
    // The flag covers just the loop above; left at 1, it would still be in force for the jobs of
    // the next world.
    CRuchAI::m_bLeavingWorld = 0;
    TraceEngineStep("CRuchAI::DeleteAllPlanes");
    CRuchAI::DeleteAllPlanes();

    TraceEngineStep("CStations::ClearInfoPoints");
    CStations::ClearInfoPoints();
    TraceEngineStep("CCivilians::RemoveAll");
    CCivilians::RemoveAll();
    TraceEngineStep("CCivilians::DestroyBodies");
    CCivilians::DestroyBodies();
    TraceEngineStep("CAnimalMgr::OnLeaveWorld");
    CAnimalMgr::OnLeaveWorld();

    TraceEngineStep("CStations::ResetStations");
    CStations::ResetStations();

    TraceEngineStep("CSlady::ReleaseBuffers");
    Slady.ReleaseBuffers();
    TraceEngineStep("SiloMgr::ReleaseAll");
    SiloMgr::ReleaseAll();

    TraceEngineStep("QuestSystem::FreeScript");
    QuestSystem::FreeScript();
    TraceEngineStep("CWindmillMgr::Clear");
    CWindmillMgr::Clear();

    // Cleared before the rectangle is released: while a request stands, Render calls
    // DrawWorldStartFade, which creates a new rectangle when there is none.
    m_bWorldStartRequested = 0;
    ReleaseWorldStartFade();
    TraceEngineStep("CSoundMgr::Music_Stop");
    SoundMgr.Music_Stop();
    SoundMgr.Music_Delete();

    TraceEngineStep("CDust::Release");
    CDust::Release();
    SaveMgr.m_bLoading = 0;

    if (IsBezierCameraOn()) {
        TraceEngineStep("BezierCameraOff");
        BezierCameraOff();
    }

    TraceEngineStep("GameAI::ResetVariables");
    GameAI::ResetVariables();

    // Opady.Init runs at start-up frame 21, so a world left before that may have nothing to
    // release.
    if (Opady.HasBuffers()) {
        TraceEngineStep("COpady::Release");
        Opady.Release();
    }
    TraceEngineStep("CPlayer::OnLeaveWorld");
    Player.OnLeaveWorld();
    TraceEngineStep("CPanel::ReleaseTextures");
    Panel.ReleaseTextures();

    TraceEngineStep("CFX::RemoveAllEffects");
    FX.ReleaseSparkBuffers();
    FX.RemoveAllEffects();
    FX.ReleaseSpriteBuffers();
    FX.ReleaseDistortionNormals();

    TraceEngineStep("CMulti::RemoveAllAvatars");
    Multi.ClearVehicleInfoQueue();
    Multi.RemoveAllAvatars();

    // The next world is single-player, hosted or joined as the menu says anew.
    Multi.m_bMultiOn = 0;
    Multi.m_bHost = 0;
    // If this stayed set, the next world would pass for a loaded game and a new game would not get
    // its silo at frame 50.
    SaveMgr.m_bWorldFromSave = 0;
    m_StartupFrames = 0;

    GameAI::Unset("credits", nullptr);
}

// The flag takes effect at once: Render switches to the fade, which begins at opacity 0, and the
// player's look stops. OnEnterWorld and OnLeaveWorld both clear the flag.
void CMainGame::SetWorldToStart(const char* worldName)
{
    if (!worldName || !worldName[0])
        return;
    m_bWorldStartRequested = 1;
    m_fFade = 0.0f;
    Engine.SetWorldToStart(worldName);
}

// The look runs only outside transitions, while the game is active, from the
// 15th start-up frame on, while the mission has not failed, no world start is
// requested and the player is not getting into a vehicle.
void CMainGame::UpdatePlayerLook()
{
    // Zeroed before the checks, so a frame in which the look is refused leaves 0 here and not the
    // movement of an earlier frame.
    Player.m_fLookDeltaX = 0.0f;
    Player.m_fLookDeltaY = 0.0f;
    if (Player.m_bTransition || !g_Settings.GameActive || m_StartupFrames < STARTUP_PLAYER_FRAME ||
        g_GameState.GameFailed || m_bWorldStartRequested || (Player.m_bTransition && Player.m_bTransitionIn))
        return;
    Player.UpdateFootCamera();
}

// A null name or an empty look-at name returns without a log line. The look-at object is not
// searched for here: its name is kept and UpdateCameraMove looks it up on every frame of the
// flight.
void CameraMove(const char* lookAtName, const char* startName, const char* destName, float speed)
{
    if (!lookAtName || !startName || !destName)
        return;
    // strncpy writes no terminator when the name fills the space, so the last byte is set by hand.
    // At most 75 characters are kept, and a longer name is searched for in its cut form.
    std::strncpy(MainGame.m_CameraLookAt, lookAtName, CAMERA_LOOK_AT_NAME - 1);
    MainGame.m_CameraLookAt[CAMERA_LOOK_AT_NAME - 1] = 0;
    if (!MainGame.m_CameraLookAt[0])
        return;

    const HOBJECT start = FindNamed(startName);
    const HOBJECT dest = FindNamed(destName);
    if (!start) {
        LogStr2("Error - CameraMove can't find start object ", startName);
        return;
    }
    if (!dest) {
        LogStr2("Error - CameraMove can't find dest object ", destName);
        return;
    }

    vm::Float3 from{}, to{};
    GetObjectPosition(start, &from);
    GetObjectPosition(dest, &to);
    MainGame.m_vCameraMovePosition = from;
    // The destination gives just the direction, read once: if the object moves later, the path
    // does not change. From (0, 0, 0) to (30, 0, 40) the difference has length 50, so the
    // direction is (0.6, 0, 0.8).
    MainGame.m_vCameraMoveDirection = Normalised(Sub(to, from));
    MainGame.m_fCameraMoveSpeed = speed;
    // Set last, when position, direction and speed are all in place, because Update acts on this
    // flag alone.
    MainGame.m_bCameraMoveActive = 1;
}

// Moves the camera first and aims it afterwards. The target is found by name on each call, so no
// handle is kept that could outlive the object, and a moving target is followed.
void CMainGame::UpdateCameraMove()
{
    const HOBJECT target = FindNamed(m_CameraLookAt);
    if (!target) {
        Console.Print("No camera target - stopping movement.");
        m_bCameraMoveActive = 0;
        return;
    }

    // The flight has no end point: it runs until its target disappears, a
    // quest stops it or the world is left.
    const float step = m_fCameraMoveSpeed * Engine.m_FrameTime;
    // Speed is in units per second, so the path does not depend on the frame rate. At speed 10 and
    // a frame of 0.02 s the step is 0.2, and direction (0.6, 0, 0.8) moves the camera by (0.12, 0,
    // 0.16).
    m_vCameraMovePosition.x += m_vCameraMoveDirection.x * step;
    m_vCameraMovePosition.y += m_vCameraMoveDirection.y * step;
    m_vCameraMovePosition.z += m_vCameraMoveDirection.z * step;

    vm::Float3 targetPosition{};
    GetObjectPosition(target, &targetPosition);
    // Taken from the position after this frame's step, so the view turns towards the target while
    // the line of flight stays fixed.
    const vm::Float3 view = Normalised(Sub(targetPosition, m_vCameraMovePosition));
    strOrientation orientation;
    InitOrientation(&orientation);
    SetOrientationDirection(&view, &orientation);

    SetCameraPosition(&m_vCameraMovePosition);
    SetCameraTransform(&orientation);
    // Update returns after a flight frame without reaching its own field-of-view code, so the same
    // is done here. The factor has to be set before the projection matrix is rebuilt.
    g_Camera.fFovFactor = g_Settings.CurrentFOV;
    UpdateProjectionMatrix();
}
