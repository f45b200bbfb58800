// The game object's per-frame update and its frame-counted world start-up.
#include "world/MainGame.h"

#include "audio/MusicPlaylist.h"
#include "audio/SoundMgr.h"
#include "core/actions/ActionContext.h"
#include "core/app/App.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/LoadingScreen.h"
#include "core/engine/Settings.h"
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
#include "multiplayer/Multi.h"
#include "physics/Physics.h"
#include "player/Player.h"
#include "render/frame/Camera.h"
#include "ui/Menu.h"
#include "ui/TaskNews.h"
#include "world/Civilians.h"
#include "world/Dialogs.h"
#include "world/GameAI.h"
#include "world/GameState.h"
#include "world/QuestSystem.h"
#include "world/SaveMgr.h"
#include "world/TrafficMgr.h"

namespace {

// The HUD's black screen while a world starts (above 1 so that it stays
// fully black for a while after it starts to fall).
constexpr float STARTUP_SCREEN_FADE = 1.2f;
constexpr int32_t WORLD_INDEX_FRUIT = 2;

// The new game's silo: bin 0 at upgrade level 0, filled with the starting stock.
void SetUpNewGameSilo()
{
    // A world without a silo gets a console line and no stock, but the factory steps below still
    // run.
    const HOBJECT silo = Engine.FindObjectByName("silo", false, false);
    if (silo) {
        TraceEngineStep("SiloMgr::Dokup");
        // The bin is set up before it is filled, since the starting stock goes into the same bin
        // 0.
        SiloMgr::Dokup(silo, 0, 0);
        TraceEngineStep("SiloMgr::SetStartingStock");
        SiloMgr::SetStartingStock(silo, 0);
    } else {
        Console.Print("NIE ZNALEZIONO silo!");
    }
    // A new game's factories start without products or unprocessed fruit.
    g_FBMgr.ClearProducts();
    if (g_Settings.WorldIndex == WORLD_INDEX_FRUIT) {
        TraceEngineStep("FBMgr::SetUpgradeLevel");
        g_FBMgr.SetUpgradeLevel(FB_KIND_FROZEN_FRUIT, 1);
    }
}

} // namespace

// Each early return gives the frame to one mode: the menu comes before a pending join, and the
// join before the world. Neither of the first two reaches UpdateWorldStart, so the start-up
// counter stands still while they run.
void CMainGame::Update()
{
    if (!m_bInitialised || !g_Settings.UpdateMainGame)
        return;
    const float dt = Engine.m_FrameTime;

    TraceEngineStep("CSaveMgr::CountFrameSinceLoad");
    ++SaveMgr.m_FramesSinceLoad;
    // The menu runs the multiplayer frame itself on its server lists and in
    // a world: once a frame, not twice.
    if (!Menu.RunsMultiplayerFrame()) {
        TraceEngineStep("CMulti::Update");
        Multi.Update(0);
    }

    if (Menu.m_bOn) {
        TraceEngineStep("MenuUpdate");
        MenuUpdate();
        return;
    }
    if (g_bPendingConnect && !Engine.m_bWorldLoaded) {
        TraceEngineStep("UpdateConnect");
        UpdateConnect();
        return;
    }

    TraceEngineStep("CMainGame::UpdateWorldStart");
    UpdateWorldStart();
    // Tested after the start-up steps and not before them, because those steps also run without a
    // world: that is how the menu gets opened at frame 21.
    if (!Engine.m_bWorldLoaded)
        return;

    // A dialogue phase holds back everything below, from the farm to the sounds. The start-up
    // counter above still advances, so the StopDialog call at frame 19 is reached even during a
    // phase.
    if (g_DialogState.bPhaseActive) {
        TraceEngineStep("UpdateDialogs");
        UpdateDialogs();
        return;
    }

    TraceEngineStep("FBMgr::Update");
    g_FBMgr.Update();
    TraceEngineStep("CStations::UpdateInfoPoints");
    CStations::UpdateInfoPoints();

    CCivilians::s_fFrameTime = dt;
    // Zones are registered on the first frame that gets this far, before any townspeople are
    // created; OnEnterWorld resets them for the next world.
    if (!CCivilians::s_bZonesRegistered) {
        TraceEngineStep("CCivilians::RegisterZones");
        CCivilians::RegisterZones();
    }
    TraceEngineStep("CCivilians::CreateCivilians");
    CCivilians::CreateCivilians();
    TraceEngineStep("CCivilians::Update");
    CCivilians::Update();

    Slady.SetFrameTime(dt);
    TraceEngineStep("CSlady::EraseNearPoints");
    Slady.EraseNearPoints();
    TraceEngineStep("CSlady::FillBuffers");
    Slady.FillBuffers();

    TraceEngineStep("CStations::Update");
    CStations::Update();
    TraceEngineStep("CPanel::ClearMessages");
    Panel.ClearMessages();

    TraceEngineStep("MusicPlaylist::Update");
    MusicPlaylist::Update();
    TraceEngineStep("CWindmillMgr::Update");
    CWindmillMgr::Update();
    TraceEngineStep("SiloMgr::Update");
    SiloMgr::Update();
    TraceEngineStep("CAnimalMgr::Update");
    CAnimalMgr::Update();
    TraceEngineStep("CRuchAI::Update");
    CRuchAI::Update();

    if (m_bCameraMoveActive) {
        // During a flight the player, the world scripts, rain, the save
        // countdown, dust, the HUD's frame time and the sounds pause.
        TraceEngineStep("CFX::Update");
        FX.Update();
        TraceEngineStep("TaskNews::Advance");
        TaskNews::Advance(dt);
        TraceEngineStep("EPhysics::Update");
        Physics.Update();
        TraceEngineStep("QuestSystem::Update");
        // Runs before the flight step, so a flight that a quest starts or redirects here already
        // uses its new values in this frame.
        QuestSystem::Update();
        TraceEngineStep("CMainGame::UpdateCameraMove");
        UpdateCameraMove();
        return;
    }

    if (g_Settings.GameActive) {
        TraceEngineStep("QuestSystem::Update");
        QuestSystem::Update();
        // Copied after the quests and on every active frame, so a change they make to CurrentFOV
        // shows at once and the camera returns to this value after a flight.
        g_Camera.fFovFactor = g_Settings.CurrentFOV;
        TraceEngineStep("UpdateProjectionMatrix");
        UpdateProjectionMatrix();
        if (m_StartupFrames > STARTUP_PLAYER_FRAME) {
            TraceEngineStep("CPlayer::Update");
            Player.Update();
        }
        TraceEngineStep("GameAI::Update");
        GameAI::Update();
        TraceEngineStep("CFX::Update");
        FX.Update();
        TraceEngineStep("TaskNews::Advance");
        TaskNews::Advance(dt);
        TraceEngineStep("COpady::Update");
        Opady.Update();
        TraceEngineStep("CSaveMgr::Update");
        SaveMgr.Update();
        TraceEngineStep("CDust::Update");
        CDust::Update();
        // Counts active play alone: frames spent in the menu, a join, a dialogue phase or a camera
        // flight return earlier, and frames without GameActive skip this block.
        g_GameState.PlayTime += dt;
    }

    TraceEngineStep("CPanel::SetFrameTime");
    Panel.m_fFrameTime = dt;
    TraceEngineStep("CSoundMgr::Update");
    SoundMgr.Update();
}

// Spreads the start of a world over numbered frames. Most steps test for one exact frame, so they
// happen once per world, and they rely on the counter rising by exactly 1 per call. Setting the
// counter back to 0 makes the whole sequence run again.
void CMainGame::UpdateWorldStart()
{
    // Tests the counter before it is raised. The call that reaches frame 21 still draws, because
    // the world is marked ready further down in that same call; the next call finds the flag set
    // and draws nothing here.
    if (!Engine.m_bWorldReady && m_StartupFrames < STARTUP_LOADING_FRAMES) {
        TraceEngineStep("DrawLoadingScreen");
        DrawLoadingScreen(true);
    }
    ++m_StartupFrames;
    const uint32_t frame = m_StartupFrames;

    if (frame == STARTUP_PLAYER_FRAME) {
        TraceEngineStep("DrawLoadingScreen");
        DrawLoadingScreen(true);
    }
    if (frame == STARTUP_DIALOGUE_STOP) {
        g_DialogState.bHold = false;
        TraceEngineStep("StopDialog");
        StopDialog();
    }
    if (frame == STARTUP_LOADING_RELEASE) {
        TraceEngineStep("ReleaseLoadingScreen");
        ReleaseLoadingScreen();
    }
    // Rewritten on every frame up to 39, which keeps the screen black; from frame 40 the value is
    // left alone and can fall.
    if (frame < STARTUP_FADE_HOLD)
        Panel.m_fFadeTime = STARTUP_SCREEN_FADE;

    if (frame == STARTUP_WORLD_READY) {
        // Ends the inactive state set by Init, and does so before the "level_start" action runs.
        GameAI::SetActive(true);
        if (Engine.m_bWorldLoaded) {
            // A world without a "level_start" object runs the action with none.
            TraceEngineStep("EEngine::RunAction");
            Engine.RunAction(&g_ActionContext, Engine.FindObjectByName("level_start", false, false), false);
        }
        TraceEngineStep("COpady::Init");
        Opady.Init();
        g_ActionContext.bWorldStarted = 1;
        Engine.m_bWorldReady = 1;
        // With no world and no join on the way there is nothing to play, so the menu opens. From
        // the next frame Update stops at the menu while it is on, and the counter rests at 21.
        if (!Engine.m_bWorldLoaded && !g_bPendingConnect) {
            TraceEngineStep("EMenu::On");
            Menu.On(0);
        }
    }

    // A range and not a single frame: from frame 23 on this is tried until the cars exist. In a
    // multiplayer game the traffic is not started here.
    if (frame > STARTUP_TRAFFIC_AFTER && !Multi.m_bMultiOn && !g_TrafficMgr.AreCarsCreated()) {
        TraceEngineStep("CTrafficMgr::Start");
        g_TrafficMgr.Start();
    }
    // Sent once, seven frames after the world was marked ready.
    if (frame == STARTUP_MULTI_RUNNING && Engine.m_bWorldLoaded) {
        TraceEngineStep("CMulti::SendUpAndRunning");
        Multi.SendUpAndRunning();
    }
    // A loaded game keeps the silo and factory state of its save; setting them up again would
    // replace it with the starting stock.
    if (frame == STARTUP_NEW_GAME && !SaveMgr.m_bWorldFromSave)
        SetUpNewGameSilo();
}
