// The "+connect" join: waits for the server list, finds the server named on
// the command line and starts its map as a multiplayer game.
#include "world/MainGame.h"

#include "core/app/App.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/Settings.h"
#include "multiplayer/Multi.h"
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
void JoinServer(const strServerEntry& server)
{
    ResetGameStateForNewGame();
    g_bPendingConnect = false;

    TraceEngineStep("EEngine::SetWorldToStart");
    Engine.SetWorldToStart(WorldOfMap(server.Map));
    Engine.m_bWorldReady = 0;

    Multi.m_JoinId[0] = server.Id[0];
    Multi.m_JoinId[1] = server.Id[1];
    std::snprintf(Multi.m_JoinName, sizeof(Multi.m_JoinName), "%s", server.Name);
    Multi.m_bMultiOn = 1;
}

} // namespace

void ResetGameStateForNewGame()
{
    g_GameState.GameFailed = 0;
    g_Settings.Difficulty = 0;
    SaveMgr.m_bLoading = 0;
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
    if (!g_bConnectListAsked || g_fConnectTimer > CONNECT_LIST_RETRY) {
        g_bConnectListAsked = true;
        Console.Print("Request liste internetow!");
        TraceEngineStep("CMulti::CreateInternetServers");
        Multi.CreateInternetServers();
        g_fConnectTimer = 0.0f;
    }
    if (!Multi.m_pServers)
        return;

    bool haveAddress = false;
    uint32_t wantedAddress = 0;
    int wantedPort = 0;
    int a = 0, b = 0, c = 0, d = 0;
    if (g_pServerToConnect &&
        std::sscanf(g_pServerToConnect, "%d.%d.%d.%d:%d", &a, &b, &c, &d, &wantedPort) == 5) {
        std::snprintf(text, sizeof(text), "%d.%d.%d.%d", a, b, c, d);
        LogStr2("Szukam kandydata z adresem ", text);
        // Unsigned arithmetic: a first number of 128 or more must not overflow.
        wantedAddress = static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 |
                        static_cast<uint32_t>(c) << 8 | static_cast<uint32_t>(d);
        haveAddress = true;
    }

    const strServerEntry* candidate = nullptr;
    for (const strServerEntry* server = Multi.m_pServers; server; server = server->pNext) {
        LogStr2("  Sprawdzam ", server->Name);
        if (!candidate && haveAddress && server->Address == wantedAddress && server->Port == wantedPort) {
            candidate = server;
            LogStr2("Jest! ", server->Name);
        }
    }
    if (!candidate)
        return;
    if (candidate->Players < candidate->MaxPlayers)
        JoinServer(*candidate);
    else
        Engine.Quit("Server you were trying to connect to is FULL.");
}
