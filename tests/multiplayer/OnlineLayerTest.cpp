// The online layer's links on 127.0.0.1 with a clock the test drives: records
// through a lossy relay, hellos, relays, limits and tickets.
#include "platform/online/Online.h"
#include "platform/online/OnlineWire.h"
#include "platform/testing/EnetPeers.h"
#include "tests/multiplayer/OnlineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <functional>
#include <memory>

using namespace plat;
using namespace onlinetest;

namespace {

// A listen server and the endpoints the test adds, pumped together. The
// server accepts every session request, as the game's listen server does.
struct Net {
    explicit Net(plat::OnlineStartOptions serverOptions = Options(FreePortPair()))
    {
        port = serverOptions.settings.gamePort;
        server = OnlineListenServer::Start(serverOptions);
    }
    OnlineClient* AddClient(OnlineId identity = 0, uint16_t viaPort = 0, OnlineStartOptions options = {})
    {
        if (options.clock == nullptr)
            options = Options(port, identity);
        clients.push_back(OnlineClient::Start(options));
        events.emplace_back();
        clients.back()->ConnectToServer({LOOPBACK, viaPort ? viaPort : port}, server->Identity());
        return clients.back().get();
    }
    void Step(uint64_t ms = 5)
    {
        Advance(ms);
        if (proxy)
            proxy->Step();
        if (server && serverPumps) {
            server->Pump(EventLog::Record, &serverEvents);
            for (; accepted < serverEvents.events.size(); ++accepted)
                if (serverEvents.events[accepted].kind == OnlineEventKind::SessionRequest)
                    server->AcceptSession(serverEvents.events[accepted].identity);
        }
        for (size_t i = 0; i < clients.size(); ++i)
            if (clients[i])
                clients[i]->Pump(EventLog::Record, &events[i]);
        if (extra)
            extra();
    }
    bool StepUntil(const std::function<bool()>& done, int maxSteps = 20000, uint64_t ms = 5)
    {
        for (int i = 0; i < maxSteps; ++i) {
            if (done())
                return true;
            Step(ms);
        }
        return done();
    }
    bool Active(size_t i)
    {
        OnlineSessionState state;
        return clients[i]->GetSessionState(server->Identity(), &state) && state.active &&
               serverEvents.Count(OnlineEventKind::SessionRequest) > static_cast<int>(i);
    }

    uint16_t port = 0;
    std::unique_ptr<OnlineListenServer> server;
    std::vector<std::unique_ptr<OnlineClient>> clients;
    std::vector<EventLog> events;
    EventLog serverEvents;
    size_t accepted = 0;
    bool serverPumps = true;
    std::unique_ptr<LossyProxy> proxy;
    std::function<void()> extra;
};

// A peer on bare ENet that says what the test wants: a hello of its own.
struct RawPeer : plat::enettest::RawEnetPeer {
    using RawEnetPeer::RawEnetPeer;
    void Hello(OnlineId identity)
    {
        uint8_t hello[ONLINE_HELLO_SIZE];
        SendLayer(hello, WriteHello(hello, {ONLINE_HELLO_MAGIC, ONLINE_PROTOCOL_VERSION, identity}));
    }
};

std::vector<uint8_t> Record(uint32_t index, size_t size = 8)
{
    std::vector<uint8_t> r(size, 0xAB);
    std::memcpy(r.data(), &index, 4);
    return r;
}

} // namespace

TEST(OnlineLayer, ReliableRecordsArriveOnceInOrderThroughALossyRelay)
{
    Net net;
    ASSERT_TRUE(net.server->LoggedOn());
    net.proxy = std::make_unique<LossyProxy>(net.port, 20260601u, 0.10, 5);
    OnlineClient* client = net.AddClient(0, net.proxy->Port());
    ASSERT_TRUE(net.StepUntil([&] { return net.Active(0); }));
    for (uint32_t i = 0; i < 1000; ++i)
        ASSERT_TRUE(client->Send(net.server->Identity(), Record(i).data(), 8, true));
    std::vector<uint32_t> got;
    ASSERT_TRUE(net.StepUntil([&] {
        uint8_t buffer[16];
        uint32_t size = 0;
        OnlineId from = 0;
        while (net.server->ReadPacket(buffer, sizeof(buffer), &size, &from)) {
            EXPECT_EQ(size, 8u);
            EXPECT_EQ(from, client->Identity());
            uint32_t index = 0;
            std::memcpy(&index, buffer, 4);
            got.push_back(index);
        }
        return got.size() >= 1000;
    }, 200000));
    net.StepUntil([] { return false; }, 200);
    uint8_t buffer[16];
    uint32_t size = 0;
    EXPECT_FALSE(net.server->ReadPacket(buffer, sizeof(buffer), &size, nullptr));
    ASSERT_EQ(got.size(), 1000u);
    for (uint32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(got[i], i);
    EXPECT_GT(net.proxy->dropped, 0u);
    EXPECT_GT(net.proxy->held, 0u);
}

// Each side counts the records it sent and read by peer, type and
// reliability: through a relay losing one datagram in ten, what one side
// sent reliably the other read as often; refused records are not counted,
// a relayed record counts at its two ends only, a record under four bytes
// is of type 0.
TEST(OnlineLayer, TalliesCountEachSidesRecordsByPeerTypeAndReliability)
{
    Net net;
    net.proxy = std::make_unique<LossyProxy>(net.port, 20261218u, 0.10, 0);
    OnlineClient* a = net.AddClient(0, net.proxy->Port());
    OnlineClient* b = net.AddClient();
    ASSERT_TRUE(net.StepUntil([&] { return net.Active(0) && net.Active(1); }));
    const OnlineId server = net.server->Identity();
    struct Sent {
        uint32_t type;
        uint32_t size;
        bool reliable;
        int count;
    } sent[] = {{512, 21, true, 300}, {517, 72, true, 100}, {503, 332, false, 50}};
    for (const Sent& s : sent)
        for (int i = 0; i < s.count; ++i)
            ASSERT_TRUE(a->Send(server, Record(s.type, s.size).data(), s.size, s.reliable));
    ASSERT_TRUE(a->Send(server, "xy", 2, true));
    ASSERT_FALSE(a->Send(server, std::vector<uint8_t>(1201).data(), 1201, true));
    ASSERT_TRUE(a->Send(b->Identity(), Record(601, 1040).data(), 1040, true));

    int read = 0, fromB = 0;
    ASSERT_TRUE(net.StepUntil([&] {
        uint8_t buffer[1200];
        uint32_t size = 0;
        while (net.server->ReadPacket(buffer, sizeof(buffer), &size, nullptr))
            ++read;
        while (b->ReadPacket(buffer, sizeof(buffer), &size, nullptr))
            ++fromB;
        return read >= 401 && fromB == 1;
    }, 200000));
    net.StepUntil([] { return false; }, 200);
    uint8_t buffer[1200];
    uint32_t size = 0;
    while (net.server->ReadPacket(buffer, sizeof(buffer), &size, nullptr))
        ++read;
    EXPECT_GT(net.proxy->dropped, 0u);

    using Tallies = OnlineRecordTallies;
    const Tallies& sentByA = a->SentTallies();
    const Tallies& readByServer = net.server->ReadTallies();
    struct Expected {
        OnlineRecordKey key;
        uint64_t records, bytes;
    } expected[] = {
        {{server, 512, true}, 300, 6300},
        {{server, 517, true}, 100, 7200},
        {{server, 503, false}, 50, 16600},
        {{server, 0, true}, 1, 2},
        {{b->Identity(), 601, true}, 1, 1040},
    };
    EXPECT_EQ(sentByA.size(), std::size(expected));
    for (const Expected& e : expected) {
        const auto it = sentByA.find(e.key);
        ASSERT_NE(it, sentByA.end()) << e.key.type;
        EXPECT_EQ(it->second.records, e.records) << e.key.type;
        EXPECT_EQ(it->second.bytes, e.bytes) << e.key.type;
        if (e.key.peer != server)
            continue;
        const auto got = readByServer.find({a->Identity(), e.key.type, e.key.reliable});
        ASSERT_NE(got, readByServer.end()) << e.key.type;
        if (e.key.reliable) {
            EXPECT_EQ(got->second.records, e.records) << e.key.type;
            EXPECT_EQ(got->second.bytes, e.bytes) << e.key.type;
        } else {
            EXPECT_LE(got->second.records, e.records);
        }
    }
    // The relayed ticket: read once by b from a, not by the server.
    EXPECT_EQ(readByServer.count({a->Identity(), 601, true}), 0u);
    const auto ticket = b->ReadTallies().find({a->Identity(), 601, true});
    ASSERT_NE(ticket, b->ReadTallies().end());
    EXPECT_EQ(ticket->second.records, 1u);
    EXPECT_EQ(ticket->second.bytes, 1040u);
    EXPECT_TRUE(net.server->SentTallies().empty());
}

TEST(OnlineLayer, ConnectionEndsOnceThePeerIsSilentOrShutsDown)
{
    Net net;
    net.AddClient();
    ASSERT_TRUE(net.StepUntil([&] { return net.Active(0); }));
    net.serverPumps = false;
    const uint64_t silentFrom = FakeNow();
    ASSERT_TRUE(net.StepUntil([&] { return net.events[0].Count(OnlineEventKind::SessionFailed) == 1; }, 10000, 50));
    const uint64_t after = FakeNow() - silentFrom;
    EXPECT_GE(after, 15000u);
    EXPECT_LE(after, 61000u);
    EXPECT_EQ(net.events[0].Find(OnlineEventKind::SessionFailed)->identity, net.server->Identity());

    // A listen server that shuts down tells its peers at once.
    Net second;
    second.AddClient();
    ASSERT_TRUE(second.StepUntil([&] { return second.Active(0); }));
    second.server.reset();
    ASSERT_TRUE(second.StepUntil([&] { return second.events[0].Count(OnlineEventKind::SessionFailed) == 1; }, 50));
}

TEST(OnlineLayer, ASecondClaimToABoundIdentityIsClosed)
{
    LogCapture log;
    Net net;
    net.AddClient(0x1234);
    ASSERT_TRUE(net.StepUntil([&] { return net.Active(0); }));
    net.AddClient(0x1234);
    ASSERT_TRUE(net.StepUntil([&] { return net.events[1].Count(OnlineEventKind::SessionFailed) == 1; }));
    EXPECT_EQ(net.serverEvents.Count(OnlineEventKind::SessionRequest), 1);
    EXPECT_EQ(log.Count("its identity is taken"), 1);
    // The first keeps its connection.
    EXPECT_TRUE(net.clients[0]->Send(net.server->Identity(), "x", 1, true));
    EXPECT_EQ(net.events[0].Count(OnlineEventKind::SessionFailed), 0);
}

TEST(OnlineLayer, RelayStampsTheOriginAndDropsForgedOnes)
{
    LogCapture log;
    Net net;
    OnlineClient* a = net.AddClient();
    OnlineClient* b = net.AddClient();
    ASSERT_TRUE(net.StepUntil([&] { return net.Active(0) && net.Active(1); }));
    std::vector<uint8_t> ticket(1201, 0);
    ticket[0] = 0x59;
    ticket[1] = 0x02;   // 601
    ASSERT_FALSE(a->Send(b->Identity(), ticket.data(), 1201, true)) << "over the payload limit";
    ASSERT_TRUE(a->Send(b->Identity(), ticket.data(), 1040, true));
    OnlineId from = 0;
    uint32_t size = 0;
    std::vector<uint8_t> buffer(1200);
    ASSERT_TRUE(net.StepUntil([&] { return b->ReadPacket(buffer.data(), 1200, &size, &from); }));
    EXPECT_EQ(from, a->Identity());
    EXPECT_EQ(size, 1040u);

    RawPeer raw(net.port);
    net.extra = [&] { raw.Service(); };
    ASSERT_TRUE(net.StepUntil([&] { return raw.Connected(); }));
    raw.Hello(0x777);
    ASSERT_TRUE(net.StepUntil([&] { return net.serverEvents.Count(OnlineEventKind::SessionRequest) == 3; }));
    uint8_t relay[ONLINE_RELAY_HEADER + 4];
    const uint8_t record[4] = {0x59, 0x02, 0, 0};
    raw.SendLayer(relay, WriteRelay(relay, ONLINE_MSG_RELAY, a->Identity(), b->Identity(), record, 4));
    raw.SendLayer(relay, WriteRelay(relay, ONLINE_MSG_RELAY, 0x777, b->Identity(), record, 4));
    ASSERT_TRUE(net.StepUntil([&] { return b->ReadPacket(buffer.data(), 1200, &size, &from); }));
    EXPECT_EQ(from, 0x777u) << "the forged one came first and must have been dropped";
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(log.Count("forged origin"), 1);
}

TEST(OnlineLayer, AnotherMagicOrVersionIsRefusedOnBothSides)
{
    struct Case {
        uint32_t magic;
        uint32_t version;
        const char* serverLine;
        const char* clientLine;
    } cases[] = {
        {0, 2, "Refused: protocol version 2, this game speaks 1", "Refused: protocol version 1, this game speaks 2"},
        {0x12345678, 1, "Refused: protocol version 1, this game speaks 1",
         "Refused: protocol version 1, this game speaks 1"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Net net;
        OnlineStartOptions options = Options(net.port);
        options.helloMagic = c.magic;
        options.protocolVersion = c.version;
        net.AddClient(0, 0, options);
        ASSERT_TRUE(net.StepUntil([&] { return net.events[0].Count(OnlineEventKind::SessionFailed) == 1; }));
        net.StepUntil([] { return false; }, 100);
        EXPECT_TRUE(log.Has(c.serverLine)) << c.version;
        EXPECT_TRUE(log.Has(c.clientLine)) << c.version;
        EXPECT_EQ(log.Count("Refused: protocol version"), 2);
        EXPECT_EQ(net.serverEvents.Count(OnlineEventKind::SessionRequest), 0);
    }
}

TEST(OnlineLayer, NoHelloIn2SecondsCloses)
{
    LogCapture log;
    Net net;
    RawPeer raw(net.port);
    net.extra = [&] { raw.Service(); };
    ASSERT_TRUE(net.StepUntil([&] { return raw.Connected(); }, 2000, 1));
    net.StepUntil([] { return false; }, 18, 100);   // 1.8 s
    EXPECT_EQ(log.Count("no hello in 2 s"), 0);
    EXPECT_FALSE(raw.Disconnected());
    net.StepUntil([] { return false; }, 5, 100);
    EXPECT_EQ(log.Count("no hello in 2 s"), 1);
    ASSERT_TRUE(net.StepUntil([&] { return raw.Disconnected(); }));
    EXPECT_EQ(net.serverEvents.Count(OnlineEventKind::SessionRequest), 0);
}

TEST(OnlineLayer, EventsComeOnlyFromPumps)
{
    Net net;
    OnlineClient* client = net.AddClient();
    net.serverPumps = false;
    // The server's reads run the network but hold the events back.
    for (int i = 0; i < 400; ++i) {
        net.Step();
        net.server->PacketAvailable(nullptr);
    }
    OnlineSessionState state;
    ASSERT_TRUE(client->GetSessionState(net.server->Identity(), &state));
    ASSERT_TRUE(state.active);
    EXPECT_TRUE(net.serverEvents.events.empty());
    net.server->Pump(EventLog::Record, &net.serverEvents);
    EXPECT_EQ(net.serverEvents.Count(OnlineEventKind::SessionRequest), 1);
}

TEST(OnlineLayer, RecordsOver1200BytesAreRefused)
{
    Net net;
    OnlineClient* client = net.AddClient();
    ASSERT_TRUE(net.StepUntil([&] { return net.Active(0); }));
    std::vector<uint8_t> record(1201, 7);
    EXPECT_FALSE(client->Send(net.server->Identity(), record.data(), 1201, true));
    EXPECT_FALSE(client->Send(net.server->Identity(), record.data(), 0, true));
    ASSERT_TRUE(client->Send(net.server->Identity(), record.data(), 1200, false));
    uint32_t size = 0;
    ASSERT_TRUE(net.StepUntil([&] { return net.server->ReadPacket(record.data(), 1201, &size, nullptr); }));
    EXPECT_EQ(size, 1200u);
    // From the listen server too.
    EXPECT_FALSE(net.server->Send(client->Identity(), record.data(), 1201, true));
}

TEST(OnlineLayer, AFloodIsCutOffAt4096WaitingRecords)
{
    LogCapture log;
    Net net;
    OnlineClient* client = net.AddClient();
    ASSERT_TRUE(net.StepUntil([&] { return net.Active(0); }));
    for (uint32_t i = 0; i < 5000; ++i)
        ASSERT_TRUE(client->Send(net.server->Identity(), Record(i).data(), 8, true));
    ASSERT_TRUE(net.StepUntil([&] { return net.events[0].Count(OnlineEventKind::SessionFailed) == 1; }, 100000));
    EXPECT_EQ(log.Count("too many records waiting"), 1);
    uint32_t read = 0, size = 0;
    uint8_t buffer[16];
    while (net.server->ReadPacket(buffer, sizeof(buffer), &size, nullptr)) {
        uint32_t index = 0;
        std::memcpy(&index, buffer, 4);
        ASSERT_EQ(index, read);
        ++read;
    }
    EXPECT_EQ(read, 4096u);
}

TEST(OnlineLayer, LoopbackRefusesOtherAddresses)
{
    LogCapture log;
    OnlineStartOptions options = Options(FreePortPair());
    options.settings.lan = {{0xFFFFFFFFu, 27016}};
    options.settings.servers = {{0x0A000005u, 27015}};
    auto client = OnlineClient::Start(options);
    EXPECT_FALSE(client->ConnectToServer({0x0A000005u, 27015}, 0));
    EXPECT_EQ(client->PingServer({0x0A000005u, 27015}), 0u);
    client->RequestLanList();
    client->RequestInternetList(nullptr);
    EXPECT_TRUE(log.Has("Online layer: loopback only, 255.255.255.255 refused"));
    EXPECT_EQ(log.Count("Online layer: loopback only, 10.0.0.5 refused"), 3);
}

TEST(OnlineLayer, TicketsAreCheckedAtTheNextPump)
{
    Net net;
    OnlineClient* a = net.AddClient();
    OnlineClient* b = net.AddClient();
    ASSERT_TRUE(net.StepUntil([&] { return net.Active(0) && net.Active(1); }));
    const OnlineId idA = a->Identity();

    auto verdict = [&](const std::vector<uint8_t>& ticket, OnlineId sender) -> int64_t {
        net.serverEvents.events.clear();
        net.accepted = 0;
        if (net.server->BeginAuth(ticket.data(), static_cast<uint32_t>(ticket.size()), sender) != 0)
            return -1;
        EXPECT_EQ(net.serverEvents.Count(OnlineEventKind::AuthVerdict), 0);
        net.Step();
        const OnlineEvent* e = net.serverEvents.Find(OnlineEventKind::AuthVerdict);
        EXPECT_TRUE(e);
        EXPECT_EQ(e ? e->identity : 0, sender);
        return e ? e->code : -2;
    };
    std::vector<uint8_t> ticketA(1024);
    uint32_t length = 0;
    ASSERT_NE(a->GetTicket(ticketA.data(), 1024, &length), 0u);
    ASSERT_EQ(length, 24u);
    ticketA.resize(length);

    EXPECT_EQ(verdict(ticketA, idA), ONLINE_AUTH_OK);
    EXPECT_EQ(verdict(ticketA, idA), ONLINE_AUTH_OK) << "shown again on its own connection";
    EXPECT_EQ(verdict(ticketA, b->Identity()), ONLINE_AUTH_OTHER_IDENTITY);
    EXPECT_EQ(verdict({}, idA), -1);
    EXPECT_EQ(verdict(std::vector<uint8_t>(1025, 1), idA), -1);

    std::vector<uint8_t> cancelled(1024);
    const uint32_t handle = a->GetTicket(cancelled.data(), 1024, &length);
    cancelled.resize(length);
    a->CancelTicket(handle);
    net.StepUntil([] { return false; }, 100);
    EXPECT_EQ(verdict(cancelled, idA), ONLINE_AUTH_CANCELLED);

    // A guest checks another player's ticket alike (it came through the listen server).
    auto peerVerdict = [&](const std::vector<uint8_t>& ticket, OnlineId sender) -> int64_t {
        net.events[1].events.clear();
        if (b->BeginAuth(ticket.data(), static_cast<uint32_t>(ticket.size()), sender) != 0)
            return -1;
        net.Step();
        const OnlineEvent* e = net.events[1].Find(OnlineEventKind::AuthVerdict);
        return e ? e->code : -2;
    };
    EXPECT_EQ(peerVerdict(ticketA, idA), ONLINE_AUTH_OK);
    EXPECT_EQ(peerVerdict(cancelled, idA), ONLINE_AUTH_CANCELLED);
    EXPECT_EQ(peerVerdict(ticketA, net.server->Identity()), ONLINE_AUTH_OTHER_IDENTITY);

    // A's ticket shown by a new connection under A's identity after A left.
    net.clients[0].reset();
    ASSERT_TRUE(net.StepUntil([&] { return net.serverEvents.Count(OnlineEventKind::SessionFailed) == 1; }, 200));
    net.AddClient(idA);
    ASSERT_TRUE(net.StepUntil([&] {
        OnlineSessionState s;
        return net.clients[2]->GetSessionState(net.server->Identity(), &s) && s.active &&
               net.serverEvents.Count(OnlineEventKind::SessionRequest) == 1;
    }));
    EXPECT_EQ(verdict(ticketA, idA), ONLINE_AUTH_REPLAYED);
}
