// The engine's start-up and shut-down, and the keyboard's direct mode.
// Each manager is brought up and released in a fixed order; the steps are
// named to the engine trace as they run.
#include "core/engine/Engine.h"

#include "audio/SoundCache.h"
#include "audio/SoundMgr.h"
#include "core/app/App.h"
#include "core/console/Console.h"
#include "core/console/DevConsole.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/LoadingScreen.h"
#include "core/engine/Settings.h"
#include "core/engine/WorkerThreads.h"
#include "core/input/CommandMgr.h"
#include "core/input/Mouse.h"
#include "environment/GroundMgr.h"
#include "environment/Terrain.h"
#include "farm/PlantGrassMgr.h"
#include "farm/PlantMgr.h"
#include "platform/os/Os.h"
#include "render/Renderer.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/Camera.h"
#include "render/meshes/MeshMgr.h"
#include "render/meshes/MeshSockets.h"
#include "render/skin/SkinModel.h"
#include "ui/Menu.h"
#include "world/MainGame.h"

namespace {

constexpr float START_FAR_Z = 1024.0f;
// The loading screen is drawn while the game object's start-up counter is below this.
constexpr uint32_t LOADING_FRAMES = 49;
// Size of the server's field-sync message, logged for the multiplayer protocol.
constexpr int32_t FIELD_SYNC_MESSAGE_SIZE = 1016;

// The three background passes, run by the worker threads under their mutexes.
void TerrainPass() { Terrain.Update(); }
void PlantPass() { PlantMgr.MTUpdate(); }
void GrassPass() { PlantGrassMgr.MTUpdate(); }

} // namespace

void EEngine::Init()
{
    m_bInitialised = 1;

    TraceEngineStep("ReadPlantDscs");
    ReadPlantDscs();
    TraceEngineStep("EPlantGrassMgr::ReadCrops");
    PlantGrassMgr.ReadCrops();
    TraceEngineStep("EPlantMgr::LogRecordSizes");
    PlantMgr.LogRecordSizes();

    SetFarZ(START_FAR_Z);
    TraceEngineStep("UpdateProjectionMatrix");
    UpdateProjectionMatrix();

    // The platform has one main window, so there is no handle to keep.
    TraceEngineStep("EEngine::UpdateFrameTime");
    UpdateFrameTime();
    m_FrameTime = 0.0f;

    TraceEngineStep("EMouse::Create");
    Mouse.Create();
    TraceEngineStep("CCommandMgr::CreateKeyboard");
    CommandMgr.CreateKeyboard();
    TraceEngineStep("CCommandMgr::LoadKeys");
    CommandMgr.LoadKeys();

    TraceEngineStep("CreateScreenFont");
    if (!CreateScreenFont())
        Console.Print("FAILED to create Font Wrapper!");

    TraceEngineStep("LoadAnimationDescriptions");
    LoadAnimationDescriptions();

    TraceEngineStep("ERenderer::ScanTextureFolder");
    Renderer.ScanTextureFolder(".");
    TraceEngineStep("ERenderer::ReadTextureScripts");
    Renderer.ReadTextureScripts();
    TraceEngineStep("ERenderer::ShareTextureDescriptions");
    Renderer.ShareTextureDescriptions();

    EMeshMgr& meshes = ActiveMeshMgr();
    TraceEngineStep("EMeshMgr::LoadCreationParams");
    meshes.LoadCreationParams();
    TraceEngineStep("EMeshMgr::LoadMeshLods");
    meshes.LoadMeshLods();
    TraceEngineStep("MeshSocketsMgr::LoadAll");
    MeshSocketsMgr::LoadAll();

    TraceEngineStep("ResetDeveloperConsole");
    ResetDeveloperConsole();
    TraceEngineStep("EEffectMgr::Init");
    EffectMgr.Init();

    // One loading frame. (A loop on the counter would never end: nothing
    // advances the game object's counter during the engine's start-up.)
    if (MainGame.m_StartupFrames < LOADING_FRAMES) {
        TraceEngineStep("DrawLoadingScreen");
        DrawLoadingScreen(true);
    }

    TraceEngineStep("CSoundMgr::Init");
    SoundMgr.Init();
    TraceEngineStep("EMenu::CacheTexts");
    Menu.CacheTexts();

    TraceEngineStep("PGroundMgr::Clear");
    g_PGroundMgr.Clear();
    TraceEngineStep("PGroundMgr::Init");
    g_PGroundMgr.Init();

    LogInt("sizeof(MsgServerSyncField_t) == ", FIELD_SYNC_MESSAGE_SIZE);

    g_Settings.FruitWorldPresent = plat::FileExists("worlds\\fruit.w") ? 1 : 0;

    // The worker threads run these passes once the engine update starts them.
    TraceEngineStep("SetWorkerPass");
    SetWorkerPass(EWorker::Terrain, TerrainPass);
    SetWorkerPass(EWorker::Plants, PlantPass);
    SetWorkerPass(EWorker::Grass, GrassPass);
}

void EEngine::KeyboardDirectModeOn()
{
    if (m_bKeyboard)
        return;
    m_bKeyboard = 1;
    CommandMgr.CreateKeyboard();
}

void EEngine::KeyboardDirectModeOff()
{
    if (!m_bKeyboard)
        return;
    m_bKeyboard = 0;
    m_bKeyboardDirectMode = 0;
    CommandMgr.ReleaseKeyboard();
}

void EEngine::Shutdown()
{
    // The workers' passes use the managers released below: stop them first.
    TraceEngineStep("CloseUpdateThreads");
    CloseUpdateThreads();

    TraceEngineStep("PGroundMgr::Release");
    g_PGroundMgr.Release();
    TraceEngineStep("EMouse::Release");
    Mouse.Release();
    TraceEngineStep("ClearAnimationDescriptions");
    ClearAnimationDescriptions();

    TraceEngineStep("EEngine::DeleteObject");
    for (int32_t i = 0; i < MAX_OBJECTS; ++i)
        DeleteObject(&m_hObjects[i]);
    m_bInitialised = 0;

    TraceEngineStep("EEffectMgr::Release");
    EffectMgr.Release();
    TraceEngineStep("EMeshMgr::ReleaseAll");
    ActiveMeshMgr().ReleaseAll();
    TraceEngineStep("ERenderer::ReleaseTextures");
    Renderer.ReleaseTextures();
    Renderer.ClearCounters();

    TraceEngineStep("CSoundMgr::DeleteAllSounds");
    SoundMgr.DeleteAllSounds();
    TraceEngineStep("CSoundCache::Clear");
    CSoundCache::Clear();
    TraceEngineStep("CSoundMgr::Release");
    SoundMgr.Shutdown();

    TraceEngineStep("ReleaseScreenFont");
    ReleaseScreenFont();
}
