// The players' checks of each other over the online layer on 127.0.0.1: the
// tickets travel player to player through a bare listen server (which stamps
// their origin), on the fake clock; the checks' stamps are whole seconds of
// the world time the test sets. Then the host's and a guest's games, where a
// failed check kicks the guest or sends the guest back to the main menu.
#include "core/engine/Engine.h"
#include "multiplayer/Multi.h"
#include "multiplayer/MultiClient.h"
#include "multiplayer/MultiServer.h"
#include "multiplayer/P2PAuth.h"
#include "tests/multiplayer/MultiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace multitest;
using onlinetest::Advance;
using onlinetest::FreePortPair;
using onlinetest::LOOPBACK;
using onlinetest::Options;

namespace {

// A 601 by hand: type, ticket length at 4, the ticket at 8, the sender at 1032.
Bytes Ticket601(const Bytes& ticket, plat::OnlineId sender, uint32_t length)
{
    Bytes b = Record(601, 1040);
    PutU32(b, 4, length);
    std::memcpy(&b[8], ticket.data(), ticket.size() < 1024 ? ticket.size() : 1024);
    std::memcpy(&b[1032], &sender, 8);
    return b;
}
Bytes Ticket601(const Bytes& ticket, plat::OnlineId sender)
{
    return Ticket601(ticket, sender, static_cast<uint32_t>(ticket.size()));
}

// A fresh ticket of the layer.
Bytes LayerTicket(plat::OnlinePeer& layer)
{
    Bytes t(1024);
    uint32_t length = 0;
    layer.GetTicket(t.data(), 1024, &length);
    t.resize(length);
    return t;
}

bool SendTo(plat::OnlinePeer& layer, plat::OnlineId to, const Bytes& b)
{
    return layer.Send(to, b.data(), static_cast<uint32_t>(b.size()), true);
}

// The world time of the checks' stamps, back to 0 at the end.
struct WorldTime {
    ~WorldTime() { Engine.m_WorldClock = 0.0f; }
    void Set(float seconds) { Engine.m_WorldClock = seconds; }
};

// One player: a layer connected to the listen server and its checks; the
// records it receives go to the checks as the client's receive loop hands
// them on.
struct Player {
    Player(uint16_t port, plat::OnlineId server)
        : layer(plat::OnlineClient::Start(Options(port))), group(layer.get(), layer->Identity())
    {
        layer->ConnectToServer({LOOPBACK, port}, server);
    }
    void Receive()
    {
        layer->Pump(
            [](const plat::OnlineEvent& e, void* self) {
                if (e.kind == plat::OnlineEventKind::AuthVerdict)
                    static_cast<CP2PAuthGroup*>(self)->OnAuthVerdict(e.identity, e.code);
            },
            &group);
        uint32_t size = 0;
        while (layer->PacketAvailable(&size)) {
            Bytes b(size);
            plat::OnlineId from = 0;
            layer->ReadPacket(b.data(), size, &size, &from);
            ++read;
            untaken += !HandleMessage(group, GetU32(b, 0), b.data(), b.size(), from) ? 1 : 0;
        }
    }
    bool Send(plat::OnlineId to, const Bytes& b) { return SendTo(*layer, to, b); }
    plat::OnlineId Id() const { return layer->Identity(); }
    const CP2PAuthPlayer* Check(uint32_t slot) const { return group.Player(slot); }

    std::unique_ptr<plat::OnlineClient> layer;
    CP2PAuthGroup group;
    int read = 0;
    int untaken = 0;
};

// A bare listen server with the host's client, a guest and a third player.
struct Peers {
    Peers()
        : port(FreePortPair()), server(plat::OnlineListenServer::Start(Options(port))),
          host(port, server->Identity()), guest(port, server->Identity()), other(port, server->Identity())
    {
        plat::OnlineSessionState s;
        EXPECT_TRUE(StepUntil([&] {
            return host.layer->GetSessionState(server->Identity(), &s) && s.active &&
                   guest.layer->GetSessionState(server->Identity(), &s) && s.active &&
                   other.layer->GetSessionState(server->Identity(), &s) && s.active;
        }));
        // Every session accepted by the server.
        for (int i = 0; i < 4; ++i)
            Step();
        ids[0] = host.Id();
        ids[1] = guest.Id();
    }
    void Step()
    {
        Advance(5);
        server->Pump(
            [](const plat::OnlineEvent& e, void* self) {
                if (e.kind == plat::OnlineEventKind::SessionRequest)
                    static_cast<plat::OnlineListenServer*>(self)->AcceptSession(e.identity);
            },
            server.get());
        host.Receive();
        guest.Receive();
        other.Receive();
    }
    bool StepUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 4000 && !done(); ++i)
            Step();
        return done();
    }
    bool Answered(const CP2PAuthPlayer* check)
    {
        return StepUntil([&] { return check->AnswerReceived(); });
    }

    Scope scope;
    uint16_t port;
    std::unique_ptr<plat::OnlineListenServer> server;
    Player host, guest, other;
    uint64_t ids[MULTI_SLOTS] = {};
};

} // namespace

// The guest's ticket goes out with its check of the host; the host's check of
// the guest waits for it and answers it. A ticket that comes before its
// check exists waits in the queue and is used when the check starts.
TEST(P2PAuth, GuestSendsFirstHostAnswersEarlyTicketQueuedThenUsed)
{
    for (const bool hostFirst : {true, false}) {
        SCOPED_TRACE(hostFirst ? "host's check first" : "guest's ticket first");
        Peers p;
        if (hostFirst) {
            p.host.group.OnWorldUpdate(p.ids, true);
            ASSERT_NE(p.host.Check(1), nullptr);
            EXPECT_EQ(p.host.Check(0), nullptr);
            for (int i = 0; i < 50; ++i)
                p.Step();
            EXPECT_FALSE(p.host.Check(1)->TicketSent());
            EXPECT_EQ(p.guest.read, 0);
        }
        p.guest.group.OnWorldUpdate(p.ids, false);
        ASSERT_NE(p.guest.Check(0), nullptr);
        EXPECT_EQ(p.guest.Check(1), nullptr);
        EXPECT_TRUE(p.guest.Check(0)->TicketSent());
        if (!hostFirst) {
            ASSERT_TRUE(p.StepUntil([&] { return p.host.group.QueuedTickets() == 1; }));
            EXPECT_EQ(p.guest.read, 0);
            p.host.group.OnWorldUpdate(p.ids, true);
            EXPECT_EQ(p.host.group.QueuedTickets(), 0u);
            EXPECT_TRUE(p.host.Check(1)->TicketReceived());
        }
        ASSERT_TRUE(p.StepUntil([&] { return p.guest.Check(0)->TicketReceived(); }));
        EXPECT_TRUE(p.host.Check(1)->TicketSent());
        ASSERT_TRUE(p.Answered(p.host.Check(1)));
        ASSERT_TRUE(p.Answered(p.guest.Check(0)));
        EXPECT_EQ(p.host.untaken + p.guest.untaken, 0);
        // Both tickets went both ways and were valid: no age fails them.
        WorldTime time;
        time.Set(1000.0f);
        EXPECT_TRUE(p.host.Check(1)->IsAuthOk());
        EXPECT_TRUE(p.guest.Check(0)->IsAuthOk());
    }
}

// A check that sent its ticket at world time 10 and got none fails from 41;
// one that neither sent nor got one, made at 5, fails from 36; a clock behind
// the stamp fails too. Identities 0 and the own one start no check.
TEST(P2PAuth, ChecksAgeInWholeSecondsOfWorldTime)
{
    Peers p;
    WorldTime time;
    time.Set(10.9f);
    p.guest.group.OnWorldUpdate(p.ids, false);
    time.Set(5.5f);
    p.host.group.OnWorldUpdate(p.ids, true);
    const CP2PAuthPlayer* sent = p.guest.Check(0);
    const CP2PAuthPlayer* waiting = p.host.Check(1);
    ASSERT_TRUE(sent && waiting);
    ASSERT_TRUE(sent->TicketSent());
    ASSERT_FALSE(waiting->TicketSent());
    struct Case {
        float now;
        bool sentOk, waitingOk;
    };
    const Case cases[] = {{9.9f, false, true},   {10.0f, true, true},  {35.9f, true, true}, {36.0f, true, false},
                          {40.99f, true, false}, {41.0f, false, false}, {4.9f, false, false}};
    for (const Case& c : cases) {
        time.Set(c.now);
        EXPECT_EQ(sent->IsAuthOk(), c.sentOk) << c.now;
        EXPECT_EQ(waiting->IsAuthOk(), c.waitingOk) << c.now;
    }

    Peers q;
    const uint64_t none[MULTI_SLOTS] = {0, 0, 0};
    const uint64_t own[MULTI_SLOTS] = {q.guest.Id(), q.guest.Id(), q.host.Id()};
    q.guest.group.OnWorldUpdate(none, false);
    q.host.group.OnWorldUpdate(none, true);
    q.guest.group.OnWorldUpdate(own, false);
    q.host.group.StartAuthPlayer(1, false, 0);
    for (uint32_t slot = 0; slot < MULTI_SLOTS; ++slot) {
        EXPECT_EQ(q.guest.Check(slot), nullptr);
        EXPECT_EQ(q.host.Check(slot), nullptr);
    }
    // The host leaves slot 0: the guest's check of it ends with a line.
    q.guest.group.OnWorldUpdate(q.ids, false);
    ASSERT_NE(q.guest.Check(0), nullptr);
    q.guest.group.OnWorldUpdate(none, false);
    EXPECT_EQ(q.guest.Check(0), nullptr);
    EXPECT_TRUE(q.scope.Has("Server player slot 0 has disconnected - but thats the server owner.\n"));
}

// What the host's check of the guest makes of the tickets that arrive: the
// guest's own is valid; a malformed one and another player's fail; one
// naming another identity than its sender (the host, a third player) or
// longer than 1,024 bytes is dropped.
TEST(P2PAuth, ReceivedTicketsJudgedAndForgedOnesDropped)
{
    Peers p;
    // A refused ticket gets no verdict; a well-formed one gets its verdict at the next pump.
    enum Outcome { VALID, REFUSED, BAD_VERDICT, DROPPED };
    struct Case {
        const char* name;
        std::function<Bytes()> record;
        Player* from;
        Outcome outcome;
        const char* line;
    };
    const Case cases[] = {
        {"own ticket", [&] { return Ticket601(LayerTicket(*p.guest.layer), p.guest.Id()); }, &p.guest, VALID, nullptr},
        {"malformed", [&] { return Ticket601(Bytes{1, 2, 3, 4, 5}, p.guest.Id()); }, &p.guest, REFUSED, nullptr},
        {"empty", [&] { return Ticket601(Bytes{}, p.guest.Id()); }, &p.guest, REFUSED, nullptr},
        {"another's ticket", [&] { return Ticket601(LayerTicket(*p.other.layer), p.guest.Id()); }, &p.guest,
         BAD_VERDICT, nullptr},
        {"naming the host", [&] { return Ticket601(LayerTicket(*p.host.layer), p.host.Id()); }, &p.guest, DROPPED,
         nullptr},
        {"naming the guest", [&] { return Ticket601(LayerTicket(*p.guest.layer), p.guest.Id()); }, &p.other, DROPPED,
         nullptr},
        {"1,025 bytes", [&] { return Ticket601(LayerTicket(*p.guest.layer), p.guest.Id(), 1025); }, &p.guest, DROPPED,
         "Bad message values: type 601\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.host.group.EndPlayer(1);
        p.host.group.StartAuthPlayer(1, false, p.guest.Id());
        const CP2PAuthPlayer* check = p.host.Check(1);
        p.scope.Clear();
        const int before = p.host.read;
        ASSERT_TRUE(c.from->Send(p.host.Id(), c.record()));
        ASSERT_TRUE(p.StepUntil([&] { return p.host.read > before; }));
        EXPECT_EQ(check->TicketReceived(), c.outcome != DROPPED);
        EXPECT_EQ(p.host.group.QueuedTickets(), 0u);
        if (c.outcome == VALID || c.outcome == BAD_VERDICT) {
            ASSERT_TRUE(p.Answered(check));
        }
        EXPECT_EQ(check->IsAuthOk(), c.outcome == VALID || c.outcome == DROPPED);
        EXPECT_EQ(p.scope.texts, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    }
}

// Three early tickets wait; the receive loop writes the fourth as an unknown
// message. A ticket whose sender field is not its sender is not queued.
TEST(P2PAuth, FourthEarlyTicketIsUnknown)
{
    Scope scope;
    auto layer = plat::OnlineClient::Start(Options(FreePortPair()));
    CMultiClient client(layer.get(), Options(FreePortPair()));
    const Bytes ticket(24, 7);
    const Bytes forged = Ticket601(ticket, 0x900);
    client.HandlePacket(forged.data(), forged.size(), 0x901);
    EXPECT_EQ(client.Auth()->QueuedTickets(), 0u);
    const std::vector<std::string> none;
    EXPECT_EQ(scope.texts, none);
    for (plat::OnlineId stranger = 0x901; stranger <= 0x904; ++stranger) {
        const Bytes b = Ticket601(ticket, stranger);
        client.HandlePacket(b.data(), b.size(), stranger);
    }
    EXPECT_EQ(client.Auth()->QueuedTickets(), 3u);
    EXPECT_EQ(scope.texts, std::vector<std::string>{"unknown P2P message 601 \n"});
}

namespace {

// The host's game and a guest's, both in the game.
struct TwoGames {
    TwoGames()
        : port(FreePortPair()), hostLayer(plat::OnlineClient::Start(Options(port))),
          guestLayer(plat::OnlineClient::Start(Options(port))), host(hostLayer.get(), Options(port)),
          guest(guestLayer.get(), Options(port))
    {
        Multi.m_bHost = 1;
        host.RequestServerStart();
        EXPECT_TRUE(StepUntil([&] { return host.ConnectionState() == CONNECTION_CONNECTED; }));
        guest.InitiateServerConnection(LOOPBACK, port);
        EXPECT_TRUE(StepUntil([&] {
            const CP2PAuthPlayer* a = host.Auth()->Player(1);
            const CP2PAuthPlayer* b = guest.Auth()->Player(0);
            return guest.GameState() == CLIENT_IN_GAME && a && b && a->AnswerReceived() && b->AnswerReceived();
        }));
    }
    ~TwoGames() { Multi.m_bHost = 0; }
    bool StepUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 20000 && !done(); ++i) {
            Advance(5);
            host.RunFrame(nullptr, 0.005f);
            guest.RunFrame(nullptr, 0.005f);
        }
        return done();
    }

    Scope scope;
    uint16_t port;
    std::unique_ptr<plat::OnlineClient> hostLayer, guestLayer;
    CMultiClient host, guest;
};

} // namespace

// A guest whose ticket fails the host's check is kicked; a guest whose check
// of the host fails goes back to the main menu.
TEST(P2PAuth, FailedChecksKickTheGuestOrSendItToTheMenu)
{
    {
        TwoGames g;
        ASSERT_TRUE(g.host.Auth()->Player(1)->IsAuthOk());
        g.scope.Clear();
        const Bytes bad = Ticket601(Bytes{1, 2, 3}, g.guestLayer->Identity());
        ASSERT_TRUE(SendTo(*g.guestLayer, g.hostLayer->Identity(), bad));
        ASSERT_TRUE(g.StepUntil([&] { return g.scope.Has("Kicking player\n"); }));
        EXPECT_FALSE(g.host.Server()->PlayerSlot(1).bConnected);
        ASSERT_TRUE(g.StepUntil([&] { return g.guest.GameState() == CLIENT_FAILED; }));
        EXPECT_TRUE(g.scope.Has("Connection failure.\nMultiplayer authentication failed\n"));
    }
    {
        TwoGames g;
        const Bytes bad = Ticket601(Bytes{1, 2, 3}, g.hostLayer->Identity());
        ASSERT_TRUE(SendTo(*g.hostLayer, g.guestLayer->Identity(), bad));
        ASSERT_TRUE(g.StepUntil([&] { return g.guest.GameState() == CLIENT_MAIN_MENU; }));
        EXPECT_FALSE(g.scope.Has("Kicking player\n"));
    }
}
