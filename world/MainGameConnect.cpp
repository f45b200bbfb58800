// The "+connect" join: waits for the server list, finds the server named on
// the command line and starts its map as a multiplayer game.
#include "world/MainGame.h"

#include "core/app/App.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/Settings.h"
#include "multiplayer/Multi.h"
#include "multiplayer/ServerBrowser.h"
#include "ui/Menu.h"
#include "ui/TaskNews.h"
#include "world/GameAI.h"
#include "world/GameState.h"
#include "world/SaveMgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

float g_fConnectTimer = 0.0f;
bool g_bConnectListAsked = false;

namespace {

// The internet server list is asked again after this long without a join.
constexpr float CONNECT_LIST_RETRY = 30.0f;

// The server sends its map as text. "2" gives the fruit world, while a number outside 0 to 2, such
// as "7", falls back to the world in the settings. atoi returns 0 for text that does not start
// with a number, so such text selects the same world as "0".
const char* WorldOfMap(const char* mapNumber)
{
    switch (std::atoi(mapNumber)) {
    case 0: return "worlds\\alps.w";
    case 1: return "worlds\\land.w";
    case 2: return "worlds\\fruit.w";
    default: return g_Settings.runworld;
    }
}

// A new multiplayer game on the server's map.
void JoinServer(const strGameServerEntry& server)
{
    ResetGameStateForNewGame();
    // With this cleared, Update no longer stops at UpdateConnect and goes on to the world
    // start-up.
    g_bPendingConnect = false;

    TraceEngineStep("EEngine::SetWorldToStart");
    Engine.SetWorldToStart(WorldOfMap(server.m_szMap));
    Engine.m_bWorldReady = 0;

    Multi.SetServerToJoin(server.m_szName, server.m_ServerId);
}

} // namespace

void ResetGameStateForNewGame()
{
    g_GameState.GameFailed = 0;
    g_Settings.Difficulty = 0;
    SaveMgr.m_bLoading = 0;
    // Makes UpdateWorldStart treat the coming world as a new game at frame 50.
    SaveMgr.m_bWorldFromSave = 0;
    g_GameState.Cvt = 0;
    g_GameState.CvtValue = 0;
    g_GameState.CvtSwitch2 = 0;
    g_GameState.Byte36 = 0;
    g_GameState.WeatherStationOwned = 0;
    g_GameState.Money = 20000;
    g_GameState.Loan = 0;
    GameAI::ResetVariables();
    MainGame.m_StartupFrames = 0;
    TaskNews::ClearText();
}

// Runs in place of the rest of the game update, which returns straight after it. It may take many
// frames: each call returns early until the server list has entries and one of them matches.
void UpdateConnect()
{
    TraceEngineStep("CMulti::Update");
    Multi.Update(1);
    char text[64];
    std::snprintf(text, sizeof(text), "%u", Engine.m_FrameNumber);
    LogStr2("UpdateConnect() ", text);

    // The list is asked on the join's first frame, then again after every
    // 30 s without a join.
    g_fConnectTimer += Engine.m_FrameTime;
    // The flag makes the first call ask at once, without waiting for the timer; after that the
    // timer has to pass 30 s, and each request sets it back to 0.
    if (!g_bConnectListAsked || g_fConnectTimer > CONNECT_LIST_RETRY) {
        g_bConnectListAsked = true;
        Console.Print("Request liste internetow!");
        TraceEngineStep("CMulti::CreateInternetServers");
        Multi.CreateInternetServers();
        g_fConnectTimer = 0.0f;
    }
    if (!Menu.m_pServers)
        return;

    uint32_t wantedAddress = 0;
    int32_t wantedPort = 0;
    const bool haveAddress = ReadServerAddress(g_pServerToConnect, &wantedAddress, &wantedPort);
    if (haveAddress) {
        // The address is held with its first part in the top byte, hence the shifts by 24, 16 and
        // 8.
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u", wantedAddress >> 24, (wantedAddress >> 16) & 0xFFu,
                      (wantedAddress >> 8) & 0xFFu, wantedAddress & 0xFFu);
        LogStr2("Szukam kandydata z adresem ", text);
    }

    const strGameServerEntry* candidate = nullptr;
    // The loop goes on after a match so that every server is logged; the test on candidate keeps
    // the first match. Without a readable address nothing can match, and the join goes on waiting.
    for (const strGameServerNode* node = Menu.m_pServers; node; node = node->pNext) {
        const strGameServerEntry& server = *node->pEntry;
        LogStr2("  Sprawdzam ", server.m_szName);
        if (!candidate && haveAddress && server.m_dwIP == wantedAddress && server.m_wConnectionPort == wantedPort) {
            candidate = &server;
            LogStr2("Jest! ", server.m_szName);
        }
    }
    if (!candidate)
        return;
    // A server with 7 of 8 players is joined; at 8 of 8 the program quits with a message and does
    // not try again.
    if (candidate->m_iPlayers < candidate->m_iMaxPlayers)
        JoinServer(*candidate);
    else
        Engine.Quit("Server you were trying to connect to is FULL.");
}
