// The global objects of the game, built in the game's construction order
// after the command line has been read (so their file reads already see the
// start folder), and destroyed in the reverse order.
#include "core/app/Globals.h"

#include "audio/SoundMgr.h"
#include "core/actions/ActionContext.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/engine/Debug.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/LoadTimes.h"
#include "core/engine/Settings.h"
#include "core/input/CommandMgr.h"
#include "core/input/Controllers.h"
#include "core/input/Mouse.h"
#include "environment/Env.h"
#include "environment/FX.h"
#include "environment/GroundMgr.h"
#include "environment/Lamps.h"
#include "environment/Slady.h"
#include "environment/Terrain.h"
#include "farm/FBMgr.h"
#include "farm/PlantGrassMgr.h"
#include "farm/PlantMgr.h"
#include "multiplayer/Multi.h"
#include "physics/Physics.h"
#include "physics/vehicles/PhysicsPanel.h"
#include "player/Player.h"
#include "render/Renderer.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/Camera.h"
#include "render/meshes/MeshMgr.h"
#include "render/post/PostProcess.h"
#include "ui/Menu.h"
#include "world/MainGame.h"
#include "world/ObjectMgr.h"
#include "world/SaveMgr.h"
#include "world/TrafficMgr.h"
#include "world/WorldMgr.h"

#include <cassert>
#include <new>

namespace {

// Room for one T with its size and alignment but no T in it. Being plain bytes, it runs no
// constructor before main and no destructor at exit; both happen when ConstructGlobals and
// DestroyGlobals say so.
template <typename T>
struct GlobalStorage {
    alignas(T) unsigned char bytes[sizeof(T)];
    // Gives the address a type without building anything. The reference may be bound early, but
    // the object must not be used before its constructor has run.
    T& Get() { return *reinterpret_cast<T*>(bytes); }
};

GlobalStorage<strCameraBlock> s_Camera;
GlobalStorage<CCommandMgr> s_CommandMgr;
GlobalStorage<EConsole> s_Console;
GlobalStorage<EDebug> s_Debug;
GlobalStorage<EEffectMgr> s_EffectMgr;
GlobalStorage<EEngine> s_Engine;
GlobalStorage<strActionContext> s_ActionContext;
GlobalStorage<EEnv> s_Env;
GlobalStorage<FBMgr> s_FBMgr;
GlobalStorage<CFX> s_FX;
GlobalStorage<strEngineSettings> s_Settings;
GlobalStorage<strControllers> s_Controllers;
GlobalStorage<CMainGame> s_MainGame;
GlobalStorage<EMenu> s_Menu;
GlobalStorage<EMeshMgr> s_MeshMgr;
GlobalStorage<EMouse> s_Mouse;
GlobalStorage<CMulti> s_Multi;
GlobalStorage<ObjectMgr> s_ObjectMgr;
GlobalStorage<CPanel> s_Panel;
GlobalStorage<PGroundMgr> s_PGroundMgr;
GlobalStorage<EPhysics> s_Physics;
GlobalStorage<EPhysicsPanel> s_PhysicsPanel;
GlobalStorage<EPlantGrassMgr> s_PlantGrassMgr;
GlobalStorage<EPlantMgr> s_PlantMgr;
GlobalStorage<CPlayer> s_Player;
GlobalStorage<EPostProcess> s_PostProcess;
GlobalStorage<strLoadTimes> s_LoadTimes;
GlobalStorage<ERenderer> s_Renderer;
GlobalStorage<CSaveMgr> s_SaveMgr;
GlobalStorage<CSlady> s_Slady;
GlobalStorage<CSoundMgr> s_SoundMgr;
GlobalStorage<ETerrain> s_Terrain;
GlobalStorage<ETextMgr> s_TextMgr;
GlobalStorage<CTrafficMgr> s_TrafficMgr;
GlobalStorage<EWorldMgr> s_WorldMgr;

// Set after the last constructor and cleared after the last destructor, so it still reads true
// while DestroyGlobals is at work.
bool s_Constructed = false;

} // namespace

// The program uses these references as if they were ordinary objects. Each one stays bound to its
// storage for the whole run, even while no object lives there.
strCameraBlock& g_Camera = s_Camera.Get();
CCommandMgr& CommandMgr = s_CommandMgr.Get();
EConsole& Console = s_Console.Get();
EDebug& g_Debug = s_Debug.Get();
EEffectMgr& EffectMgr = s_EffectMgr.Get();
EEngine& Engine = s_Engine.Get();
strActionContext& g_ActionContext = s_ActionContext.Get();
EEnv& Env = s_Env.Get();
FBMgr& g_FBMgr = s_FBMgr.Get();
CFX& FX = s_FX.Get();
strEngineSettings& g_Settings = s_Settings.Get();
strControllers& g_Controllers = s_Controllers.Get();
CMainGame& MainGame = s_MainGame.Get();
EMenu& Menu = s_Menu.Get();
EMeshMgr& MeshMgr = s_MeshMgr.Get();
EMouse& Mouse = s_Mouse.Get();
CMulti& Multi = s_Multi.Get();
ObjectMgr& g_ObjectMgr = s_ObjectMgr.Get();
CPanel& Panel = s_Panel.Get();
PGroundMgr& g_PGroundMgr = s_PGroundMgr.Get();
EPhysics& Physics = s_Physics.Get();
EPhysicsPanel& PhysicsPanel = s_PhysicsPanel.Get();
EPlantGrassMgr& PlantGrassMgr = s_PlantGrassMgr.Get();
EPlantMgr& PlantMgr = s_PlantMgr.Get();
CPlayer& Player = s_Player.Get();
EPostProcess& PostProcess = s_PostProcess.Get();
strLoadTimes& g_LoadTimes = s_LoadTimes.Get();
ERenderer& Renderer = s_Renderer.Get();
CSaveMgr& SaveMgr = s_SaveMgr.Get();
CSlady& Slady = s_Slady.Get();
CSoundMgr& SoundMgr = s_SoundMgr.Get();
ETerrain& Terrain = s_Terrain.Get();
ETextMgr& TextMgr = s_TextMgr.Get();
CTrafficMgr& g_TrafficMgr = s_TrafficMgr.Get();
EWorldMgr& WorldMgr = s_WorldMgr.Get();

// Builds each object in its own storage, from top to bottom. A constructor may rely on the objects
// above it and must not touch those below. A new global needs its storage, its reference, a line
// here and a destructor call at the mirrored place in DestroyGlobals. A second call is allowed
// only after DestroyGlobals.
void ConstructGlobals()
{
    assert(!s_Constructed);
    // Placement new allocates nothing, so these objects are ended by a direct destructor call and
    // never by delete. The empty parentheses also zero the members of a type that has no default
    // constructor written for it.
    new (&g_Camera) strCameraBlock();
    new (&CommandMgr) CCommandMgr();
    new (&Console) EConsole();
    new (&g_Debug) EDebug();
    new (&EffectMgr) EEffectMgr();
    new (&Engine) EEngine();
    new (&g_ActionContext) strActionContext();
    new (&Env) EEnv();
    new (&g_FBMgr) FBMgr();
    new (&FX) CFX();
    new (&g_Settings) strEngineSettings();
    new (&g_Controllers) strControllers();
    // A plain function call among the constructors: it runs when the settings exist but MainGame
    // does not, and it has no counterpart in DestroyGlobals.
    InitLampTables();
    new (&MainGame) CMainGame();
    new (&Menu) EMenu();
    new (&MeshMgr) EMeshMgr();
    new (&Mouse) EMouse();
    new (&Multi) CMulti();
    new (&g_ObjectMgr) ObjectMgr();
    new (&Panel) CPanel();
    new (&g_PGroundMgr) PGroundMgr();
    new (&Physics) EPhysics();
    new (&PhysicsPanel) EPhysicsPanel();
    new (&PlantGrassMgr) EPlantGrassMgr();
    new (&PlantMgr) EPlantMgr();
    new (&Player) CPlayer();
    new (&PostProcess) EPostProcess();
    new (&g_LoadTimes) strLoadTimes();
    new (&Renderer) ERenderer();
    new (&SaveMgr) CSaveMgr();
    new (&Slady) CSlady();
    new (&SoundMgr) CSoundMgr();
    new (&Terrain) ETerrain();
    // Texts come late in the order, so the constructors above cannot ask TextMgr for one.
    new (&TextMgr) ETextMgr();
    new (&g_TrafficMgr) CTrafficMgr();
    new (&WorldMgr) EWorldMgr();
    s_Constructed = true;
}

// Ends the objects in exactly the reverse order, so a destructor can still use whatever was built
// before its own object. Without a finished ConstructGlobals, or when called twice, it does
// nothing.
void DestroyGlobals()
{
    if (!s_Constructed)
        return;
    // The text keys go before the renderer, the physics and the object
    // table; those steps are named to the engine trace for tests.
    WorldMgr.~EWorldMgr();
    g_TrafficMgr.~CTrafficMgr();
    // The step is named before the destructor runs, so the trace shows the order in which these
    // destructors begin.
    TraceEngineStep("~ETextMgr");
    TextMgr.~ETextMgr();
    Terrain.~ETerrain();
    SoundMgr.~CSoundMgr();
    Slady.~CSlady();
    SaveMgr.~CSaveMgr();
    TraceEngineStep("~ERenderer");
    Renderer.~ERenderer();
    g_LoadTimes.~strLoadTimes();
    PostProcess.~EPostProcess();
    Player.~CPlayer();
    PlantMgr.~EPlantMgr();
    PlantGrassMgr.~EPlantGrassMgr();
    PhysicsPanel.~EPhysicsPanel();
    TraceEngineStep("~EPhysics");
    // The ground manager, the object table and the meshes are still alive here and go further
    // down.
    Physics.~EPhysics();
    g_PGroundMgr.~PGroundMgr();
    Panel.~CPanel();
    g_ObjectMgr.~ObjectMgr();
    Multi.~CMulti();
    Mouse.~EMouse();
    MeshMgr.~EMeshMgr();
    Menu.~EMenu();
    MainGame.~CMainGame();
    g_Controllers.~strControllers();
    // Destructors above this line can still read the settings; those below it, from FX to the
    // camera block, must not.
    g_Settings.~strEngineSettings();
    FX.~CFX();
    g_FBMgr.~FBMgr();
    Env.~EEnv();
    g_ActionContext.~strActionContext();
    TraceEngineStep("~EEngine");
    Engine.~EEngine();
    EffectMgr.~EEffectMgr();
    g_Debug.~EDebug();
    // Console was built third, so nearly every destructor can still print. Only the command
    // manager and the camera block end after it.
    Console.~EConsole();
    CommandMgr.~CCommandMgr();
    g_Camera.~strCameraBlock();
    // Allows ConstructGlobals to build everything again in the same storage.
    s_Constructed = false;
}

bool GlobalsConstructed() { return s_Constructed; }
