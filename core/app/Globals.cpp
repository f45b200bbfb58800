// The global objects of the game, built in the game's construction order
// after the command line has been read (so their file reads already see the
// start folder), and destroyed in the reverse order.
#include "core/Globals.h"

#include "core/Console.h"
#include "core/Engine.h"
#include "core/Settings.h"
#include "core/TextMgr.h"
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
GlobalStorage<strEngineSettings> s_Settings;
GlobalStorage<CMainGame> s_MainGame;
GlobalStorage<EMenu> s_Menu;
GlobalStorage<CPanel> s_Panel;
GlobalStorage<ETextMgr> s_TextMgr;

bool s_Constructed = false;

} // namespace

EConsole& Console = s_Console.Get();
EEngine& Engine = s_Engine.Get();
strEngineSettings& g_Settings = s_Settings.Get();
CMainGame& MainGame = s_MainGame.Get();
EMenu& Menu = s_Menu.Get();
CPanel& Panel = s_Panel.Get();
ETextMgr& TextMgr = s_TextMgr.Get();

void ConstructGlobals()
{
    assert(!s_Constructed);
    new (&Console) EConsole();
    new (&Engine) EEngine();
    new (&g_Settings) strEngineSettings();
    new (&MainGame) CMainGame();
    new (&Menu) EMenu();
    new (&Panel) CPanel();
    new (&TextMgr) ETextMgr();
    s_Constructed = true;
}

void DestroyGlobals()
{
    if (!s_Constructed)
        return;
    TextMgr.~ETextMgr();
    Panel.~CPanel();
    Menu.~EMenu();
    MainGame.~CMainGame();
    g_Settings.~strEngineSettings();
    Engine.~EEngine();
    Console.~EConsole();
    s_Constructed = false;
}

bool GlobalsConstructed() { return s_Constructed; }
