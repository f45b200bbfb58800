// The global objects of the game, built in the game's construction order
// after the command line has been read (so their file reads already see the
// start folder), and destroyed in the reverse order.
#include "core/Globals.h"

#include "core/Console.h"
#include "core/Engine.h"
#include "core/Settings.h"
#include "core/TextMgr.h"
#include "audio/SoundMgr.h"
#include "environment/FX.h"
#include "farm/FBMgr.h"
#include "multiplayer/Multi.h"
#include "physics/Physics.h"
#include "player/Player.h"
#include "render/MeshMgr.h"
#include "ui/Menu.h"
#include "world/MainGame.h"

#include <cassert>
#include <new>

namespace {

template <typename T>
struct GlobalStorage {
    alignas(T) unsigned char bytes[sizeof(T)];
    T& Get() { return *reinterpret_cast<T*>(bytes); }
};

GlobalStorage<EConsole> s_Console;
GlobalStorage<EEngine> s_Engine;
GlobalStorage<FBMgr> s_FBMgr;
GlobalStorage<CFX> s_FX;
GlobalStorage<strEngineSettings> s_Settings;
GlobalStorage<CMainGame> s_MainGame;
GlobalStorage<EMenu> s_Menu;
GlobalStorage<EMeshMgr> s_MeshMgr;
GlobalStorage<CMulti> s_Multi;
GlobalStorage<CPanel> s_Panel;
GlobalStorage<EPhysics> s_Physics;
GlobalStorage<CPlayer> s_Player;
GlobalStorage<CSoundMgr> s_SoundMgr;
GlobalStorage<ETextMgr> s_TextMgr;

bool s_Constructed = false;

} // namespace

EConsole& Console = s_Console.Get();
EEngine& Engine = s_Engine.Get();
FBMgr& g_FBMgr = s_FBMgr.Get();
CFX& FX = s_FX.Get();
strEngineSettings& g_Settings = s_Settings.Get();
CMainGame& MainGame = s_MainGame.Get();
EMenu& Menu = s_Menu.Get();
EMeshMgr& MeshMgr = s_MeshMgr.Get();
CMulti& Multi = s_Multi.Get();
CPanel& Panel = s_Panel.Get();
EPhysics& Physics = s_Physics.Get();
CPlayer& Player = s_Player.Get();
CSoundMgr& SoundMgr = s_SoundMgr.Get();
ETextMgr& TextMgr = s_TextMgr.Get();

void ConstructGlobals()
{
    assert(!s_Constructed);
    new (&Console) EConsole();
    new (&Engine) EEngine();
    new (&g_FBMgr) FBMgr();
    new (&FX) CFX();
    new (&g_Settings) strEngineSettings();
    new (&MainGame) CMainGame();
    new (&Menu) EMenu();
    new (&MeshMgr) EMeshMgr();
    new (&Multi) CMulti();
    new (&Panel) CPanel();
    new (&Physics) EPhysics();
    new (&Player) CPlayer();
    new (&SoundMgr) CSoundMgr();
    new (&TextMgr) ETextMgr();
    s_Constructed = true;
}

void DestroyGlobals()
{
    if (!s_Constructed)
        return;
    TextMgr.~ETextMgr();
    SoundMgr.~CSoundMgr();
    Player.~CPlayer();
    Physics.~EPhysics();
    Panel.~CPanel();
    Multi.~CMulti();
    MeshMgr.~EMeshMgr();
    Menu.~EMenu();
    MainGame.~CMainGame();
    g_Settings.~strEngineSettings();
    FX.~CFX();
    g_FBMgr.~FBMgr();
    Engine.~EEngine();
    Console.~EConsole();
    s_Constructed = false;
}

bool GlobalsConstructed() { return s_Constructed; }
