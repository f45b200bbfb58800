// Two games in one process over 127.0.0.1: the host's client starts its
// listen server and joins it, a guest joins by address; both are admitted by
// their tickets, the guest in slot 1; the guest's leave removes it.
#include "core/base/TextMgr.h"
#include "multiplayer/Multi.h"
#include "multiplayer/MultiClient.h"
#include "multiplayer/MultiServer.h"
#include "tests/multiplayer/MultiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace multitest;
using onlinetest::Advance;
using onlinetest::FreePortPair;
using onlinetest::LOOPBACK;
using onlinetest::Options;

namespace {

plat::OnlineStartOptions Persona(uint16_t port, const char* name)
{
    plat::OnlineStartOptions o = Options(port);
    o.settings.persona = name;
    return o;
}

int CountStarting(const std::vector<std::string>& texts, const std::string& start)
{
    int n = 0;
    for (const std::string& t : texts)
        n += t.rfind(start, 0) == 0;
    return n;
}

// A host's game and a guest's, each with its own layer, stepped together
// (through a lossy relay when the test adds one).
struct TwoGames {
    TwoGames()
        : port(FreePortPair()), hostLayer(plat::OnlineClient::Start(Persona(port, "Host"))),
          guestLayer(plat::OnlineClient::Start(Persona(port, "Guest"))), host(hostLayer.get(), Options(port)),
          guest(guestLayer.get(), Options(port))
    {
        Multi.m_bHost = 1;
    }
    ~TwoGames() { Multi.m_bHost = 0; }
    bool StepUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 20000 && !done(); ++i) {
            Advance(5);
            if (proxy)
                proxy->Step();
            host.RunFrame(nullptr, 0.005f);
            guest.RunFrame(nullptr, 0.005f);
        }
        return done();
    }
    bool StartHost()
    {
        host.RequestServerStart();
        return StepUntil([&] { return host.ConnectionState() == CONNECTION_CONNECTED; });
    }

    Scope scope;
    uint16_t port;
    std::unique_ptr<plat::OnlineClient> hostLayer, guestLayer;
    CMultiClient host, guest;
    std::unique_ptr<onlinetest::LossyProxy> proxy;
};

} // namespace

TEST(MultiJoin, HostAndGuestAdmittedByTicketsGuestInSlotOneThenLeaves)
{
    TwoGames g;
    ASSERT_TRUE(g.StartHost());
    ASSERT_NE(g.host.Server(), nullptr);
    EXPECT_EQ(g.host.PlayerSlot(), 0u);
    EXPECT_EQ(g.host.Server()->ServerName(), std::string(TextMgr.GetText(">MI03")) + ": Host");

    g.guest.InitiateServerConnection(LOOPBACK, g.port);
    EXPECT_EQ(g.guest.GameState(), CLIENT_CONNECTING);
    ASSERT_TRUE(g.StepUntil([&] { return CountStarting(g.scope.texts, "Round-trip ping time to server") == 2; }));
    EXPECT_EQ(g.guest.ConnectionState(), CONNECTION_CONNECTED);
    EXPECT_EQ(g.guest.PlayerSlot(), 1u);
    EXPECT_EQ(g.guest.ServerId(), g.host.Server()->ServerId());
    EXPECT_EQ(g.scope.Count("Auth completed for a client\n"), 2);
    char connect[64];
    std::snprintf(connect, sizeof(connect), "+connect 127.0.0.1:%u", static_cast<unsigned>(g.port));
    EXPECT_STREQ(g.guestLayer->RichPresence("connect"), connect);

    // The server goes active 4000 ms after its start; both players follow.
    ASSERT_TRUE(g.StepUntil(
        [&] { return g.guest.GameState() == CLIENT_IN_GAME && g.host.GameState() == CLIENT_IN_GAME; }));
    EXPECT_EQ(g.host.Server()->PlayerCount(), 2u);
    EXPECT_EQ(g.host.Server()->PlayerSlot(1).ulId, g.guestLayer->Identity());

    // The guest goes back to the menu: it leaves and the host removes it.
    g.scope.Clear();
    g.guest.SetGameState(CLIENT_MAIN_MENU);
    ASSERT_TRUE(g.StepUntil([&] { return !g.host.Server()->PlayerSlot(1).bConnected; }));
    EXPECT_TRUE(g.scope.Has("Removing player\n"));
    EXPECT_TRUE(g.host.Server()->PlayerSlot(0).bConnected);
    EXPECT_EQ(g.guest.ConnectionState(), CONNECTION_NONE);
}

// The join's records (attempt, connect info, ticket, acceptance) go reliably:
// through a relay that drops three datagrams in ten each way and holds back
// every fifth, the guest is still admitted.
TEST(MultiJoin, JoinCompletesThroughALossyRelay)
{
    TwoGames g;
    ASSERT_TRUE(g.StartHost());
    g.proxy = std::make_unique<onlinetest::LossyProxy>(g.port, 20261217u, 0.30, 5);
    g.guestLayer->ConnectToServer({LOOPBACK, g.proxy->Port()}, g.host.Server()->ServerId());
    g.guest.ConnectToServerID(g.host.Server()->ServerId());
    ASSERT_TRUE(g.StepUntil([&] { return g.guest.ConnectionState() == CONNECTION_CONNECTED; }));
    EXPECT_EQ(g.guest.PlayerSlot(), 1u);
    EXPECT_EQ(g.scope.Count("Auth completed for a client\n"), 2);
    EXPECT_GT(g.proxy->dropped, 0u);
}
