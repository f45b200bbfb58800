// The receive steps of the multiplayer client and of the listen server, one
// datagram per input, handed over as their receive loops hand it: from the
// game server (the client) or an admitted player (the server), then from a
// stranger. Any datagram is handled without harm; the client's slot and
// connection state and the server's player records stay within their rules.
#include "tests/fuzz/FuzzTarget.h"

#include "multiplayer/Multi.h"
#include "multiplayer/MultiClient.h"
#include "multiplayer/MultiClock.h"
#include "multiplayer/MultiServer.h"

#include <unistd.h>

#include <memory>
#include <vector>

namespace {

constexpr plat::OnlineId SERVER_ID = 0x5e5e5e5e5e5e5e5eull;
constexpr plat::OnlineId STRANGER_ID = 0x1234;

uint64_t s_Now = 1000;
uint64_t Now() { return s_Now; }

// The layer on 127.0.0.1, on the first free port pair from a start that
// differs between processes running side by side.
plat::OnlineStartOptions Options(bool listenServer)
{
    plat::OnlineStartOptions o;
    o.clock = Now;
    o.loopback = true;
    o.settings.gamePort = static_cast<uint16_t>(30000 + (getpid() % 10000) * 2);
    if (!listenServer)
        return o;
    for (int i = 0; i < 200; ++i, o.settings.gamePort += 2)
        if (plat::OnlineListenServer::Start(o)->LoggedOn())
            break;
    return o;
}

struct ClientFixture {
    ClientFixture()
    {
        fuzz::EnterFixture();
        SetMultiClock(Now);
        Multi.m_bMultiOn = 1;
        layer = plat::OnlineClient::Start(Options(false));
        client = std::make_unique<CMultiClient>(layer.get(), Options(false));
    }
    std::unique_ptr<plat::OnlineClient> layer;
    std::unique_ptr<CMultiClient> client;
};

struct ServerFixture {
    ServerFixture()
    {
        fuzz::EnterFixture();
        SetMultiClock(Now);
        Multi.m_bMultiOn = 1;
        server = std::make_unique<CMultiServer>(Options(true), nullptr);
    }
    // Slot 0 held by a player the layer has no connection for.
    void Admit()
    {
        if (server->PlayerSlot(0).bConnected)
            return;
        auto owner = plat::OnlineClient::Start(Options(false));
        std::vector<uint8_t> ticket(1024);
        uint32_t length = 0;
        owner->GetTicket(ticket.data(), 1024, &length);
        server->OnClientBeginAuthentication(ticket.data(), length, owner->Identity());
        server->OnAuthCompleted(0, true);
        player = owner->Identity();
    }
    std::unique_ptr<CMultiServer> server;
    plat::OnlineId player = 0;
};

} // namespace

FUZZ_TARGET(multi_client_loop)(const uint8_t* data, size_t size)
{
    static ClientFixture f;
    CMultiClient& client = *f.client;
    // Connecting to the server afresh now and then, so that every state is met.
    if (client.GameState() == CLIENT_FAILED || client.ConnectionState() == CONNECTION_NONE)
        client.ConnectToServerID(SERVER_ID);
    const std::vector<uint8_t> datagram(data, data + size);
    client.HandlePacket(datagram.data(), datagram.size(), SERVER_ID);
    client.HandlePacket(datagram.data(), datagram.size(), STRANGER_ID);
    FUZZ_CHECK(client.PlayerSlot() < MULTI_SLOTS);
    FUZZ_CHECK(client.ConnectionState() <= CONNECTION_CONNECTED);
    s_Now += 7;
}

FUZZ_TARGET(multi_server_loop)(const uint8_t* data, size_t size)
{
    static ServerFixture f;
    f.Admit();
    CMultiServer& server = *f.server;
    const std::vector<uint8_t> datagram(data, data + size);
    server.HandlePacket(datagram.data(), datagram.size(), f.player);
    server.HandlePacket(datagram.data(), datagram.size(), STRANGER_ID);
    for (uint32_t slot = 0; slot < MULTI_SLOTS; ++slot) {
        const strServerPlayerSlot& p = server.PlayerSlot(slot);
        FUZZ_CHECK(IsPlayerStateFinite(server.PlayerState(slot)));
        for (uint32_t other = slot + 1; other < MULTI_SLOTS; ++other)
            FUZZ_CHECK(!p.bConnected || !server.PlayerSlot(other).bConnected || p.ulId != server.PlayerSlot(other).ulId);
        // A stranger never gets a slot.
        FUZZ_CHECK(!p.bConnected || p.ulId != STRANGER_ID);
    }
    s_Now += 7;
}
