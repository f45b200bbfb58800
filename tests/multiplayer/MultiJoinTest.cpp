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

} // namespace

TEST(MultiJoin, HostAndGuestAdmittedByTicketsGuestInSlotOneThenLeaves)
{
    Scope scope;
    Multi.m_bHost = 1;
    const uint16_t port = FreePortPair();
    auto hostLayer = plat::OnlineClient::Start(Persona(port, "Host"));
    auto guestLayer = plat::OnlineClient::Start(Persona(port, "Guest"));
    CMultiClient host(hostLayer.get(), Options(port));
    CMultiClient guest(guestLayer.get(), Options(port));
    auto stepUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 4000 && !done(); ++i) {
            Advance(5);
            host.RunFrame(nullptr, 0.005f);
            guest.RunFrame(nullptr, 0.005f);
        }
        return done();
    };

    host.RequestServerStart();
    ASSERT_TRUE(stepUntil([&] { return host.ConnectionState() == CONNECTION_CONNECTED; }));
    ASSERT_NE(host.Server(), nullptr);
    EXPECT_EQ(host.PlayerSlot(), 0u);
    EXPECT_EQ(host.Server()->ServerName(), std::string(TextMgr.GetText(">MI03")) + ": Host");

    guest.InitiateServerConnection(LOOPBACK, port);
    EXPECT_EQ(guest.GameState(), CLIENT_CONNECTING);
    ASSERT_TRUE(stepUntil([&] { return CountStarting(scope.texts, "Round-trip ping time to server") == 2; }));
    EXPECT_EQ(guest.ConnectionState(), CONNECTION_CONNECTED);
    EXPECT_EQ(guest.PlayerSlot(), 1u);
    EXPECT_EQ(guest.ServerId(), host.Server()->ServerId());
    EXPECT_EQ(scope.Count("Auth completed for a client\n"), 2);
    char connect[64];
    std::snprintf(connect, sizeof(connect), "+connect 127.0.0.1:%u", static_cast<unsigned>(port));
    EXPECT_STREQ(guestLayer->RichPresence("connect"), connect);

    // The server goes active 4000 ms after its start; both players follow.
    ASSERT_TRUE(stepUntil([&] { return guest.GameState() == CLIENT_IN_GAME && host.GameState() == CLIENT_IN_GAME; }));
    EXPECT_EQ(host.Server()->PlayerCount(), 2u);
    EXPECT_EQ(host.Server()->PlayerSlot(1).ulId, guestLayer->Identity());

    // The guest goes back to the menu: it leaves and the host removes it.
    scope.Clear();
    guest.SetGameState(CLIENT_MAIN_MENU);
    ASSERT_TRUE(stepUntil([&] { return !host.Server()->PlayerSlot(1).bConnected; }));
    EXPECT_TRUE(scope.Has("Removing player\n"));
    EXPECT_TRUE(host.Server()->PlayerSlot(0).bConnected);
    EXPECT_EQ(guest.ConnectionState(), CONNECTION_NONE);
    Multi.m_bHost = 0;
}

// The join's records (attempt, connect info, ticket, acceptance) go reliably:
// through a relay that drops three datagrams in ten each way and holds back
// every fifth, the guest is still admitted.
TEST(MultiJoin, JoinCompletesThroughALossyRelay)
{
    Scope scope;
    Multi.m_bHost = 1;
    const uint16_t port = FreePortPair();
    auto hostLayer = plat::OnlineClient::Start(Persona(port, "Host"));
    auto guestLayer = plat::OnlineClient::Start(Persona(port, "Guest"));
    CMultiClient host(hostLayer.get(), Options(port));
    CMultiClient guest(guestLayer.get(), Options(port));
    onlinetest::LossyProxy proxy(port, 20261217u, 0.30, 5);
    auto stepUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 20000 && !done(); ++i) {
            Advance(5);
            proxy.Step();
            host.RunFrame(nullptr, 0.005f);
            guest.RunFrame(nullptr, 0.005f);
        }
        return done();
    };
    host.RequestServerStart();
    ASSERT_TRUE(stepUntil([&] { return host.ConnectionState() == CONNECTION_CONNECTED; }));

    guestLayer->ConnectToServer({LOOPBACK, proxy.Port()}, host.Server()->ServerId());
    guest.ConnectToServerID(host.Server()->ServerId());
    ASSERT_TRUE(stepUntil([&] { return guest.ConnectionState() == CONNECTION_CONNECTED; }));
    EXPECT_EQ(guest.PlayerSlot(), 1u);
    EXPECT_EQ(scope.Count("Auth completed for a client\n"), 2);
    EXPECT_GT(proxy.dropped, 0u);
    Multi.m_bHost = 0;
}
