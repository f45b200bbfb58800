// Changing worlds: starting a queued world (recognise it, leave the current
// one, clear the caches, read the world's files, enter it), the engine's
// world leave and enter-world steps, the sector switch and WipeOut. Every
// step is named to the engine trace as it runs. Main thread only.
#include "core/engine/Engine.h"

#include "audio/SoundCache.h"
#include "audio/SoundMgr.h"
#include "core/actions/ActionContext.h"
#include "core/actions/BezierMovers.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "core/console/ConsoleTargets.h"
#include "core/console/DevConsole.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/LoadingScreen.h"
#include "core/engine/Settings.h"
#include "core/engine/WorkerThreads.h"
#include "environment/Env.h"
#include "environment/GroundMgr.h"
#include "environment/Lamps.h"
#include "environment/LensFlare.h"
#include "environment/PowerLines.h"
#include "environment/Terrain.h"
#include "environment/Water.h"
#include "farm/PlantGrassMgr.h"
#include "farm/PlantMgr.h"
#include "physics/Physics.h"
#include "physics/vehicles/PhysicsMirror.h"
#include "physics/vehicles/PhysicsPanel.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "render/Renderer.h"
#include "render/frame/Camera.h"
#include "render/frame/SkyProjector.h"
#include "render/meshes/MeshMgr.h"
#include "render/post/PostProcess.h"
#include "ui/AutoMap.h"
#include "ui/Menu.h"
#include "world/Dialogs.h"
#include "world/GameAI.h"
#include "world/MainGame.h"
#include "world/ObjectMgr.h"
#include "world/WorldMgr.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t WORLD_NAME_EXPECTED = 128;   // longer current-world names are logged
constexpr float POWER_LINE_PROFILER_START = 0.0f;
constexpr const char* DAY_LENS_FLARES = "scripts\\lensflares\\lensflare_dzien.txt";
constexpr const char* PALETTE_TEXTURE = "palette_texture.dds";

constexpr int32_t WORLD_ALPS = 0;
constexpr int32_t WORLD_LAND = 1;
constexpr int32_t WORLD_FRUIT = 2;
constexpr int32_t WORLD_UNRECOGNISED = -1;

// Worlds known by a part of their name, tested in this order ("land" before
// "fruit": a name with both is land).
struct strWorldKind {
    const char* part;
    int32_t index;
    const char* log;
};
constexpr strWorldKind WORLD_KINDS[] = {
    {"alps", WORLD_ALPS, "Recognized world: Alps"},
    {"land", WORLD_LAND, "Recognized world: Europe"},
    {"fruit", WORLD_FRUIT, "Recognized world: Fruit"},
};

void RecogniseWorld(const char* name)
{
    int32_t index = WORLD_UNRECOGNISED;
    for (const strWorldKind& kind : WORLD_KINDS)
        if (ContainsNoCase(name, kind.part)) {
            index = kind.index;
            Console.Print(kind.log);
            break;
        }
    if (index == WORLD_UNRECOGNISED)
        Console.Print("World unrecognized.");
    g_Settings.WorldIndex = index;
    // The GPS extent and the fruit mark follow the world being started; a
    // later non-fruit world sets them back instead of keeping the fruit
    // world's values for the rest of the run.
    const bool fruit = index == WORLD_FRUIT;
    TABLET_MAP_EXTENT = fruit ? TABLET_MAP_EXTENT_FRUIT : TABLET_MAP_EXTENT_DEFAULT;
    g_Settings.FruitWorldStarted = fruit ? 1 : 0;
}

void StopAmbientSounds()
{
    for (HSOUND& sound : g_ActionContext.hAmbientSound) {
        if (!sound)
            continue;
        SoundMgr.StopSound(sound);
        SoundMgr.DeleteSound(sound);
        sound = nullptr;
    }
}

float CameraDistance(const strObject& object)
{
    const float dx = object.vPosition.x - g_Camera.vPosition.x;
    const float dy = object.vPosition.y - g_Camera.vPosition.y;
    const float dz = object.vPosition.z - g_Camera.vPosition.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A quit signal (SIGTERM, SIGINT) while the world's files are read ends the
// start before the world is entered: what the files made goes again, as a
// world's leave takes it, no world is current, and the main loop reads the
// quit next and shuts the game down. Nothing is saved on the way.
bool StopForQuit(EEngine* engine)
{
    if (!plat::QuitSignalled())
        return false;
    Console.Print("World start stopped: the game is quitting");
    TraceEngineStep("ObjectMgr::Clear");
    g_ObjectMgr.Clear();
    TraceEngineStep("EEngine::DeleteAllObjects");
    engine->DeleteAllObjects();
    TraceEngineStep("FreeBezierNodes");
    FreeBezierNodes();
    engine->m_CurrentWorld[0] = 0;
    engine->m_bWorldLoading = 0;
    return true;
}

} // namespace

bool StartWorld(EEngine* engine, const char* name)
{
    if (!name)
        name = "";
    if (g_Settings.Debug)
        LogStr2("StartWorld ", name);
    engine->m_bWorldReady = 0;
    engine->m_bWorldLoading = 1;
    RecogniseWorld(name);
    TraceEngineStep("ResetAntialiasingVariable");
    ResetAntialiasingVariable();

    // "*..." leaves the current world and loads none. The name may be
    // m_WorldToStart itself, which is cleared next: only the copy is used.
    char world[sizeof(engine->m_CurrentWorld)];
    std::snprintf(world, sizeof(world), "%s", name[0] == '*' ? "" : name);
    engine->m_WorldToStart[0] = 0;

    if (engine->m_bWorldLoaded) {
        TraceEngineStep("EEngine::LeaveWorld");
        engine->LeaveWorld();
    }
    engine->m_bWorldLoaded = 0;
    TraceEngineStep("EMeshMgr::ReleaseAll");
    ActiveMeshMgr().ReleaseAll();
    TraceEngineStep("ERenderer::ReleaseTextures");
    Renderer.ReleaseTextures();
    Renderer.m_Counters[0] = 0;
    Menu.m_bTexturesLoaded = 0;
    TraceEngineStep("CSoundCache::Clear");
    CSoundCache::Clear();

    std::snprintf(engine->m_CurrentWorld, sizeof(engine->m_CurrentWorld), "%s", world);
    if (std::strlen(world) > WORLD_NAME_EXPECTED)
        Console.Print("!!! 1");
    engine->m_SecondWorld[0] = 0;
    engine->m_bWorldClockRunning = 0;
    // The terrain the world file names, if any ("WorldTerrain").
    Terrain.ClearName();
    Renderer.SetTerrainName("");
    MainGame.m_StartupFrames = 0;

    TraceEngineStep("GameAI::SelectLevel");
    GameAI::SelectLevel();
    TraceEngineStep("StartLoadingScreen");
    StartLoadingScreen(world);
    TraceEngineStep("ResetDialogs");
    ResetDialogs();

    const bool loadsWorld = world[0] != 0;
    if (loadsWorld) {
        TraceEngineStep("EWorldMgr::LoadWorld");
        const bool read = WorldMgr.LoadWorld(world);
        if (StopForQuit(engine))
            return false;
        if (!read) {
            Console.Print("WorldMgr.LoadWorld returning false");
            engine->m_bWorldLoading = 0;
            return false;
        }
        TraceEngineStep("ObjectMgr::LoadOm");
        g_ObjectMgr.LoadOm(world);
        if (StopForQuit(engine))
            return false;
    }

    g_Settings.GameActive = 1;
    engine->m_bWorldReady = 0;
    // Without a world nothing is entered: entering would create the world's
    // physics and render resources, and with the world-loaded flag clear the
    // next start would not leave (release) them before creating them again.
    if (loadsWorld) {
        engine->m_bWorldLoaded = 1;
        TraceEngineStep("EEngine::OnEnterWorld");
        engine->OnEnterWorld();
    }
    TraceEngineStep("EConsole::ReapplyVariables");
    Console.ReapplyVariables();
    if (loadsWorld) {
        TraceEngineStep("StartBezierMovers");
        StartBezierMovers();
    }
    engine->m_bWorldLoading = 0;
    return true;
}

void EEngine::LeaveWorld()
{
    TraceEngineStep("ClearLampDefs");
    ClearLampDefs();
    TraceEngineStep("RemoveAllLamps");
    RemoveAllLamps();
    TraceEngineStep("ResetLampUpdateState");
    ResetLampUpdateState();

    // The workers' passes read what is released below.
    TraceEngineStep("CloseUpdateThreads");
    CloseUpdateThreads();
    // With its worker closed the terrain goes: a next world without one
    // neither draws nor builds this world's grid.
    TraceEngineStep("ETerrain::Release");
    Terrain.Release();

    TraceEngineStep("LensFlare::Release");
    LensFlare::Release();
    LensFlare::SwitchOff();
    TraceEngineStep("EPostProcess::Release");
    PostProcess.Release();
    Player.m_pPaletteTexture = nullptr;
    PostProcess.m_pPaletteTexture = nullptr;

    TraceEngineStep("ObjectMgr::ClearCounters");
    g_ObjectMgr.ClearCounters();
    TraceEngineStep("ObjectMgr::ReleaseBuffers");
    g_ObjectMgr.ReleaseBuffers();
    TraceEngineStep("ObjectMgr::Clear");
    g_ObjectMgr.Clear();

    TraceEngineStep("EPhysicsPanel::Release");
    PhysicsPanel.Release();
    TraceEngineStep("EPhysicsMirror::ClearState");
    EPhysicsMirror::ClearState();
    TraceEngineStep("EPhysicsMirror::Release");
    EPhysicsMirror::Release();
    TraceEngineStep("EPhysicsMirror::ReleaseDeviceObject");
    EPhysicsMirror::ReleaseDeviceObject();

    TraceEngineStep("SlupMgr::Clear");
    SlupMgr::Clear();
    TraceEngineStep("EPlantMgr::ReleaseAll");
    PlantMgr.ReleaseAll();
    TraceEngineStep("EPlantGrassMgr::ReleaseAll");
    PlantGrassMgr.ReleaseAll();
    TraceEngineStep("PGroundMgr::Reset");
    g_PGroundMgr.Reset();
    TraceEngineStep("ClearBezierWorldByte");
    ClearBezierWorldByte();

    TraceEngineStep("EEngine::KeyboardDirectModeOff");
    KeyboardDirectModeOff();

    TraceEngineStep("EEnv::ClearHourRecords");
    Env.ClearHourRecords();
    TraceEngineStep("EEngine::DeleteObject");
    Env.ReleaseSky();

    TraceEngineStep("EEngine::ForceCameraToLook");
    ForceCameraToLook(nullptr, nullptr);

    m_bScriptedCamera = 0;
    TraceEngineStep("CMainGame::OnLeaveWorld");
    MainGame.OnLeaveWorld();

    TraceEngineStep("EEngine::DeleteAllObjects");
    DeleteAllObjects();
    TraceEngineStep("FreeBezierNodes");
    FreeBezierNodes();
    StopAmbientSounds();

    if (Console.m_bOpen) {
        Console.m_bOpen = 0;
        KeyboardDirectModeOn();
        ReleaseDeveloperConsoleObject();
    }

    TraceEngineStep("ERenderer::ReleaseTempCB");
    Renderer.ReleaseTempCB();
    TraceEngineStep("ESkyProjector::Release");
    ESkyProjector::Release();
    // The default textures are made again by ERenderer::Create at entry.
    Renderer.m_pWhiteTexture = nullptr;
    Renderer.m_hAmbient = nullptr;
    Renderer.m_pDirtTexture = nullptr;

    TraceEngineStep("EWater::Release");
    EWater::Release();
    TraceEngineStep("CSoundMgr::DeleteAllSounds");
    SoundMgr.DeleteAllSounds();
    TraceEngineStep("CSoundCache::Clear");
    CSoundCache::Clear();
    TraceEngineStep("CPAutoMap::Release");
    CPAutoMap::Release();

    TraceEngineStep("EPhysics::Delete");
    Physics.Delete();
    TraceEngineStep("ReleasePlantDscPrefabs");
    ReleasePlantDscPrefabs();
}

void EEngine::OnEnterWorld()
{
    Console.Print("EEngine::OnEnterWorld");
    m_bWorldClockRunning = 0;

    TraceEngineStep("CreatePlantDscPrefabs");
    CreatePlantDscPrefabs();
    TraceEngineStep("LoadLampDefs");
    LoadLampDefs();
    TraceEngineStep("ResetLampUpdateState");
    ResetLampUpdateState();

    TraceEngineStep("EPostProcess::CreateResources");
    PostProcess.CreateResources();
    TraceEngineStep("ERenderer::LoadTexture");
    Player.m_pPaletteTexture = Renderer.LoadTexture(PALETTE_TEXTURE, false, false);
    PostProcess.m_pPaletteTexture = Player.m_pPaletteTexture;
    TraceEngineStep("EPhysicsPanel::LoadTextures");
    PhysicsPanel.LoadTextures();

    TraceEngineStep("EPhysicsMirror::CreateWhiteRect");
    EPhysicsMirror::CreateWhiteRect();
    TraceEngineStep("EPhysicsMirror::CreateResources");
    EPhysicsMirror::CreateResources();
    EPhysicsMirror::m_fBackCamBlend = 1.0f;

    TraceEngineStep("EPhysics::Create");
    Physics.Create();

    TraceEngineStep("EWater::CreateBuffers");
    EWater::CreateBuffers();
    TraceEngineStep("EWater::BuildSurface");
    EWater::BuildSurface();
    TraceEngineStep("EWater::CreateReflectionTarget");
    EWater::CreateReflectionTarget();
    TraceEngineStep("EWater::CreatePhysics");
    EWater::CreatePhysics();

    TraceEngineStep("ObjectMgr::OnEnterWorld");
    g_ObjectMgr.OnEnterWorld();

    TraceEngineStep("SlupMgr::ResetLimits");
    SlupMgr::ResetLimits();
    TraceEngineStep("SlupMgr::LoadForWorld");
    const char* powerLines = SlupMgr::LoadForWorld();
    TraceEngineStep("SlupMgr::ReadScript");
    SlupMgr::ReadScript(powerLines);
    TraceEngineStep("SlupMgr::ClearCounters");
    SlupMgr::ClearCounters();
    ConsoleSetTarget(EConsoleTarget::Profiler, POWER_LINE_PROFILER_START);

    if (Terrain.m_bToLoad && Terrain.m_szName[0]) {
        TraceEngineStep("ETerrain::Load");
        Terrain.Load();
    }
    if (Terrain.HasGrid()) {
        TraceEngineStep("ETerrain::CreateBuffers");
        Terrain.CreateBuffers();
    }

    TraceEngineStep("EEngine::ResolvePendingTies");
    ResolvePendingTies();

    TraceEngineStep("CPAutoMap::Init");
    CPAutoMap::Init();
    TraceEngineStep("ClearBezierEnterValues");
    ClearBezierEnterValues();
    TraceEngineStep("ERenderer::Create");
    Renderer.Create();

    TraceEngineStep("ResetActionContextForWorld");
    ResetActionContextForWorld();

    TraceEngineStep("PGroundMgr::LoadTextures");
    g_PGroundMgr.LoadTextures();
    TraceEngineStep("EPlantMgr::CreateResources");
    PlantMgr.CreateResources();
    TraceEngineStep("EPlantGrassMgr::CreateAll");
    PlantGrassMgr.CreateAll();

    m_WorldClock = 0.0f;
    m_FrameNumber = 0;

    TraceEngineStep("EEnv::OnEnterWorld");
    Env.OnEnterWorld();
    TraceEngineStep("CMainGame::OnEnterWorld");
    MainGame.OnEnterWorld();

    TraceEngineStep("EEngine::KeyboardDirectModeOn");
    KeyboardDirectModeOn();

    TraceEngineStep("LensFlare::ClearValues");
    LensFlare::ClearValues();
    TraceEngineStep("LensFlare::Load");
    LensFlare::Load(DAY_LENS_FLARES);
    TraceEngineStep("LensFlare::ResetSpriteHeights");
    LensFlare::ResetSpriteHeights();

    if (!g_Settings.DrawNotImportant) {
        TraceEngineStep("DeleteNotImportant");
        for (strObject& object : m_hObjects)
            if (object.bActive && (object.dwFlags & OBJFLAG_NOT_IMPORTANT))
                DeleteObject(&object);
    }

    LogUnsigned("Sizeof(m_hObjects): ", static_cast<uint32_t>(sizeof(m_hObjects)));
}

void SetSectorHidden(bool hidden, int32_t sector)
{
    for (strObject& object : Engine.m_hObjects)
        if (object.bActive && object.bSector == sector)
            object.bSectorHidden = hidden ? 1 : 0;
}

void WipeOut(EEngine* engine, float distance)
{
    for (strObject& object : engine->m_hObjects) {
        if (!object.bActive)
            continue;
        const float d = std::trunc(CameraDistance(object));
        // An object around the camera counts as at distance 0, so that
        // "WipeOut 0" deletes every object as the command promises.
        const float beyond = std::fmax(d - object.fRadius, 0.0f);
        if (!(beyond < distance))
            engine->DeleteObject(&object);
    }
    LogFloat("WipeOut complete for ", distance);
}
