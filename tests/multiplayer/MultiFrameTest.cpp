// The multiplayer frame: the delay warning's limits and countdown, the
// eight-line console and its engine-console mirror, starting a hosted or
// joined game, and the status panel's layout (recorded, no GPU).
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "multiplayer/Multi.h"
#include "multiplayer/MultiClient.h"
#include "multiplayer/MultiServer.h"
#include "tests/multiplayer/MultiTestSupport.h"
#include "tests/ui/HudRecorder.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace multitest;
using onlinetest::Advance;
using onlinetest::FreePortPair;
using onlinetest::Options;

namespace {

void ClearDelay()
{
    Multi.m_bDelay = Multi.m_bReadDelay = Multi.m_bWaitDelay = 0;
    Multi.m_fWarningTime = 0.0f;
}

void ClearConsole() { std::memset(Multi.m_szConsole, 0, sizeof(Multi.m_szConsole)); }

} // namespace

TEST(MultiFrame, DelayLimitsDependOnTheWorldAndTheSlowCall)
{
    struct Case {
        double step, read, wait;
        bool world;
        bool slow;
    };
    const Case cases[] = {
        {0.15, 0.0, 0.0, false, true},      // no world: 0.1 s
        {0.15, 0.0, 0.0, true, false},      // in a world: 0.24 s when neither call is slow
        {0.22, 0.15, 0.15, true, true},     // both slow: 0.2 s
        {0.22, 0.05, 0.15, true, false},    // a quick read: 0.24 s
        {0.24, 0.05, 0.15, true, true},
        {0.0999, 0.0, 0.0, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSlowNetworkStep(c.step, c.read, c.wait, c.world), c.slow)
            << c.step << " " << c.read << " " << c.wait << " " << c.world;
}

TEST(MultiFrame, WarningStaysTwoSecondsThenAllThreeGoOffTogether)
{
    ClearDelay();
    Multi.UpdateDelayWarning(0.22, 0.15, 0.15, true, 0.5f);
    EXPECT_TRUE(Multi.m_bDelay && Multi.m_bReadDelay && Multi.m_bWaitDelay);
    Multi.UpdateDelayWarning(0.01, 0.0, 0.0, true, 1.5f);   // 2 s after the slow step
    EXPECT_TRUE(Multi.m_bDelay && Multi.m_bReadDelay && Multi.m_bWaitDelay);
    Multi.UpdateDelayWarning(0.01, 0.0, 0.0, true, 0.01f);
    EXPECT_FALSE(Multi.m_bDelay || Multi.m_bReadDelay || Multi.m_bWaitDelay);

    // A slow wait alone names the wait.
    Multi.UpdateDelayWarning(0.15, 0.0, 0.12, false, 0.0f);
    EXPECT_TRUE(Multi.m_bDelay && Multi.m_bWaitDelay);
    EXPECT_FALSE(Multi.m_bReadDelay);
    ClearDelay();
}

TEST(MultiFrame, ConsoleKeepsEightLinesNewestFirstAndMirrorsThem)
{
    ClearConsole();
    for (int i = 1; i <= 9; ++i) {
        char text[16];
        std::snprintf(text, sizeof(text), "line %d\n", i);
        MultiConsole(text);
    }
    EXPECT_STREQ(Multi.m_szConsole[0], "line 9\n");
    EXPECT_STREQ(Multi.m_szConsole[7], "line 2\n");
    EXPECT_STREQ(Console.RingLine(CONSOLE_RING_LINES - 1), "line 9");

    // 200 characters: the console keeps them, the engine console gets
    // 79-character lines.
    std::string longText;
    for (int i = 0; i < 200; ++i)
        longText += static_cast<char>('a' + i % 26);
    MultiConsole(longText.c_str());
    EXPECT_EQ(std::string(Multi.m_szConsole[0]), longText);
    EXPECT_EQ(std::string(Console.RingLine(CONSOLE_RING_LINES - 3)), longText.substr(0, 79));
    EXPECT_EQ(std::string(Console.RingLine(CONSOLE_RING_LINES - 2)), longText.substr(79, 79));
    EXPECT_EQ(std::string(Console.RingLine(CONSOLE_RING_LINES - 1)), longText.substr(158));

    // 300 characters: the console line keeps 255.
    MultiConsole(std::string(300, 'x').c_str());
    EXPECT_EQ(std::strlen(Multi.m_szConsole[0]), 255u);
    ClearConsole();
}

TEST(MultiFrame, HostStartsItsServerAndGuestConnectsOnEnteringAWorld)
{
    Scope scope;
    const uint16_t port = FreePortPair();
    auto layer = plat::OnlineClient::Start(Options(port));
    Multi.m_pGameClient = std::make_unique<CMultiClient>(layer.get(), Options(port));
    CMultiClient& client = *Multi.m_pGameClient;
    const float frameTime = Engine.m_FrameTime;
    Engine.m_FrameTime = 0.005f;

    // Off and not forced: the frame does nothing.
    Multi.m_bMultiOn = 0;
    Multi.Update(0);
    EXPECT_EQ(client.GameState(), CLIENT_MAIN_MENU);
    EXPECT_STREQ(layer->RichPresence("status"), "");
    Multi.Update(1);
    EXPECT_STREQ(layer->RichPresence("status"), "Main menu");

    Multi.StartServer("Farm");
    EXPECT_TRUE(Multi.m_bMultiOn && Multi.m_bHost);
    EXPECT_STREQ(Multi.m_szServerName, "Farm");
    Multi.OnEnterWorld();
    EXPECT_EQ(client.GameState(), CLIENT_START_SERVER);
    for (int i = 0; i < 4000 && client.ConnectionState() != CONNECTION_CONNECTED; ++i) {
        Advance(5);
        Multi.Update(0);
    }
    EXPECT_EQ(client.ConnectionState(), CONNECTION_CONNECTED);
    EXPECT_EQ(scope.Count("Auth completed for a client\n"), 1);
    EXPECT_TRUE(Multi.HasListenServer());
    EXPECT_EQ(Multi.m_pServer, client.Server());

    // The status panel of the host (1280 x 720: SX 1.25, SY 0.9375).
    {
        CHudRecorder hud;
        ClearConsole();
        MultiConsole("hello\n");
        std::snprintf(Multi.m_Avatars[0].szName, sizeof(Multi.m_Avatars[0].szName), "%s", "Anna");
        Multi.DrawStatus();
        const float k = CHudRecorder::SY, w = CHudRecorder::SX;
        const float right = 1008.0f * w, left = right - 380.0f * k, line = 12.0f * k;
        const auto& calls = hud.Calls();
        ASSERT_EQ(calls.size(), 6u);
        EXPECT_EQ(calls[0].kind, EHudCall::Box);
        EXPECT_FLOAT_EQ(calls[0].left, left);
        EXPECT_FLOAT_EQ(calls[0].top, 12.0f * k);
        EXPECT_FLOAT_EQ(calls[0].right, right);
        EXPECT_FLOAT_EQ(calls[0].bottom, 24.0f * k);
        EXPECT_FLOAT_EQ(calls[1].bottom, 24.0f * k + 10.0f * line);
        EXPECT_EQ(calls[2].name, std::string(TextMgr.GetText(">MI04")) + " Anna");
        EXPECT_FLOAT_EQ(calls[2].left, left + 22.0f * w);
        EXPECT_FLOAT_EQ(calls[2].size, 10.0f * k);
        EXPECT_EQ(calls[3].name, "Game mode: Server (ingame). Clients connected: 1.");
        EXPECT_FLOAT_EQ(calls[3].left, left + 2.0f * w);
        EXPECT_FLOAT_EQ(calls[3].top, 24.0f * k);
        EXPECT_FLOAT_EQ(calls[3].size, 10.0f);
        EXPECT_EQ(calls[4].name, "Server is up - connected to the online layer. Awaiting players.");
        EXPECT_FLOAT_EQ(calls[4].top, 24.0f * k + line);
        EXPECT_EQ(calls[5].name, "hello\n");
        EXPECT_FLOAT_EQ(calls[5].top, 24.0f * k + 2.0f * line);
        EXPECT_FLOAT_EQ(calls[5].size, 10.0f * k);
        // Hidden status: nothing.
        hud.Clear();
        Multi.m_bShowStatus = 0;
        Multi.DrawStatus();
        EXPECT_TRUE(hud.Calls().empty());
        Multi.m_bShowStatus = 1;
        Multi.m_Avatars[0].szName[0] = 0;
        ClearConsole();
    }

    // Back to the menu: the server goes; a guest then connects to the
    // chosen server on entering a world.
    client.SetGameState(CLIENT_MAIN_MENU);
    Multi.Update(0);
    EXPECT_EQ(client.Server(), nullptr);
    Multi.m_bHost = 0;
    Multi.m_ServerToJoin = 0x1234;
    Multi.OnEnterWorld();
    EXPECT_EQ(client.GameState(), CLIENT_CONNECTING);
    EXPECT_EQ(client.ServerId(), 0x1234u);
    {
        CHudRecorder hud;
        Multi.DrawStatus();
        ASSERT_GE(hud.Calls().size(), 4u);
        EXPECT_EQ(hud.Calls()[3].name, "Connecting to: Farm.");
    }

    Multi.m_pGameClient.reset();
    Multi.m_pServer = nullptr;
    Multi.m_ServerToJoin = 0;
    Multi.m_szServerName[0] = 0;
    Engine.m_FrameTime = frameTime;
}

TEST(MultiFrame, TheConnectJoinAsksForTheInternetListOnItsFirstFrame)
{
    auto asked = [] {
        int n = 0;
        for (int i = 0; i < CONSOLE_RING_LINES; ++i)
            n += std::strcmp(Console.RingLine(i), "Request liste internetow!") == 0;
        return n;
    };
    const float frameTime = Engine.m_FrameTime;
    Engine.m_FrameTime = 0.02f;
    g_bConnectListAsked = false;
    g_fConnectTimer = 0.0f;
    const int before = asked();
    UpdateConnect();
    EXPECT_EQ(asked(), before + 1);
    UpdateConnect();
    EXPECT_EQ(asked(), before + 1);
    Engine.m_FrameTime = frameTime;
    g_fConnectTimer = 0.0f;
    Multi.m_bMultiOn = 0;
}

// Leaving a world ends the multiplayer game: the next world is single-player
// unless the menu hosts or joins again (a host flag left set would make a
// later guest start a listen server of its own).
TEST(MultiFrame, LeavingAWorldClearsMultiplayerAndHost)
{
    Multi.m_bMultiOn = 1;
    Multi.m_bHost = 1;
    MainGame.OnLeaveWorld();
    EXPECT_EQ(Multi.m_bMultiOn, 0);
    EXPECT_EQ(Multi.m_bHost, 0);
}
