// Server lists on 127.0.0.1: hand-made queries against a listen server, and
// a client's list requests and pings, with a clock the test drives.
#include "platform/online/Online.h"
#include "tests/multiplayer/OnlineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace plat;
using namespace onlinetest;

namespace {

std::vector<uint8_t> Query(uint64_t token, size_t size = 256, char lastMagic = 'Q')
{
    std::vector<uint8_t> q = {'T', 'V', 'Q', static_cast<uint8_t>(lastMagic), 1, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        q.push_back(static_cast<uint8_t>(token >> (8 * i)));
    q.resize(size, 0);
    return q;
}

uint64_t Le64At(const std::vector<uint8_t>& d, size_t at)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<uint64_t>(d[at + i]) << (8 * i);
    return v;
}

struct Host {
    Host()
    {
        port = FreePortPair();
        server = OnlineListenServer::Start(Options(port));
        OnlineDetails details;
        details.name = "Farm: Anna";
        details.map = "1";
        details.maxPlayers = 3;
        details.players = 2;
        details.playerNames = {"Anna", "Piotr"};
        server->SetDetails(details);
    }
    // Answers received by the socket after the server has pumped.
    std::vector<std::vector<uint8_t>> Answers(const UdpSocket& socket)
    {
        server->Pump(nullptr, nullptr);
        std::vector<std::vector<uint8_t>> answers;
        std::vector<uint8_t> d;
        for (int i = 0; i < 1000 && answers.size() < 200; ++i) {
            while (socket.Receive(&d))
                answers.push_back(d);
            server->Pump(nullptr, nullptr);
            if (i > 50 && socket.Receive(&d) == false)
                break;
        }
        return answers;
    }
    uint16_t port = 0;
    std::unique_ptr<OnlineListenServer> server;
};

} // namespace

TEST(OnlineLists, QueryIsAnsweredWithItsTokenAndTheDetails)
{
    Host host;
    ASSERT_EQ(host.server->QueryPort(), host.port + 1);
    UdpSocket socket;
    socket.SendTo(host.server->QueryPort(), Query(0x0102030405060708ull));
    const auto answers = host.Answers(socket);
    ASSERT_EQ(answers.size(), 1u);
    const std::vector<uint8_t>& a = answers[0];
    ASSERT_EQ(a.size(), 220u);
    EXPECT_EQ(std::string(a.begin(), a.begin() + 4), "TVQA");
    EXPECT_EQ(Le64At(a, 8), 0x0102030405060708ull);
    EXPECT_EQ(Le64At(a, 16), host.server->Identity());
    EXPECT_EQ(a[24], 2);
    EXPECT_EQ(a[25], 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(&a[28]), "Farm: Anna");
    EXPECT_STREQ(reinterpret_cast<const char*>(&a[92]), "1");
    EXPECT_STREQ(reinterpret_cast<const char*>(&a[156]), "Piotr");
}

TEST(OnlineLists, ShortOrForeignQueriesGoUnanswered)
{
    Host host;
    UdpSocket socket;
    socket.SendTo(host.server->QueryPort(), Query(5, 200));
    socket.SendTo(host.server->QueryPort(), Query(6, 255));
    socket.SendTo(host.server->QueryPort(), Query(7, 256, 'X'));
    EXPECT_TRUE(host.Answers(socket).empty());
}

TEST(OnlineLists, TheEleventhQueryOfASecondGoesUnanswered)
{
    Host host;
    UdpSocket socket;
    for (uint64_t t = 1; t <= 11; ++t)
        socket.SendTo(host.server->QueryPort(), Query(t));
    const auto answers = host.Answers(socket);
    ASSERT_EQ(answers.size(), 10u);
    EXPECT_EQ(Le64At(answers[9], 8), 10u);
    Advance(999);
    socket.SendTo(host.server->QueryPort(), Query(12));
    EXPECT_TRUE(host.Answers(socket).empty());
    Advance(1);
    socket.SendTo(host.server->QueryPort(), Query(13));
    EXPECT_EQ(host.Answers(socket).size(), 1u);
}

TEST(OnlineLists, ThreeTriesAreListedOnceThenRefreshComplete)
{
    Host host;
    auto client = OnlineClient::Start(Options(host.port));
    EventLog events;
    const uint32_t request = client->RequestLanList();
    ASSERT_NE(request, 0u);
    EXPECT_TRUE(client->RequestRunning());
    uint64_t completeAt = 0;
    const uint64_t start = FakeNow();
    for (int i = 0; i < 60 && completeAt == 0; ++i) {
        for (int k = 0; k < 20; ++k) {   // the datagrams cross without the clock moving
            host.server->Pump(nullptr, nullptr);
            client->Pump(EventLog::Record, &events);
        }
        if (events.Count(OnlineEventKind::RefreshComplete))
            completeAt = FakeNow() - start;
        Advance(50);
    }
    EXPECT_EQ(completeAt, 1000u);
    ASSERT_EQ(events.Count(OnlineEventKind::ServerResponded), 1);
    const OnlineServerEntry& e = events.Find(OnlineEventKind::ServerResponded)->entry;
    EXPECT_EQ(events.Find(OnlineEventKind::ServerResponded)->request, request);
    EXPECT_EQ(e.address, (OnlineAddress{LOOPBACK, static_cast<uint16_t>(host.port + 1)}));
    EXPECT_EQ(e.gamePort, host.port);
    EXPECT_EQ(e.identity, host.server->Identity());
    EXPECT_EQ(e.name, "Farm: Anna");
    EXPECT_EQ(e.map, "1");
    EXPECT_EQ(e.players, 2);
    EXPECT_EQ(e.maxPlayers, 3);
    ASSERT_EQ(e.playerNames.size(), 2u);
    EXPECT_EQ(e.playerNames[1], "Piotr");
    EXPECT_FALSE(client->RequestRunning());
    // A late answer is dropped.
    for (int k = 0; k < 50; ++k) {
        host.server->Pump(nullptr, nullptr);
        client->Pump(EventLog::Record, &events);
    }
    EXPECT_EQ(events.Count(OnlineEventKind::ServerResponded), 1);
}

TEST(OnlineLists, AnAnswerToAnEarlierRequestIsDropped)
{
    Host host;
    auto client = OnlineClient::Start(Options(host.port));
    EventLog events;
    const uint32_t first = client->RequestLanList();
    for (int k = 0; k < 20; ++k)
        host.server->Pump(nullptr, nullptr);   // answers the first token
    const uint32_t second = client->RequestLanList();
    ASSERT_NE(first, second);
    for (int k = 0; k < 50; ++k) {
        host.server->Pump(nullptr, nullptr);
        client->Pump(EventLog::Record, &events);
    }
    ASSERT_EQ(events.Count(OnlineEventKind::ServerResponded), 1);
    EXPECT_EQ(events.Find(OnlineEventKind::ServerResponded)->request, second);
}

TEST(OnlineLists, PingAnswersOrFailsAfterASecond)
{
    Host host;
    auto client = OnlineClient::Start(Options(host.port));
    EventLog events;
    const uint32_t ping = client->PingServer({LOOPBACK, host.port});
    for (int k = 0; k < 50 && events.events.empty(); ++k) {
        host.server->Pump(nullptr, nullptr);
        client->Pump(EventLog::Record, &events);
    }
    ASSERT_EQ(events.Count(OnlineEventKind::PingResponded), 1);
    EXPECT_EQ(events.events[0].request, ping);
    EXPECT_EQ(events.events[0].entry.identity, host.server->Identity());

    events.events.clear();
    const uint16_t nobody = FreePortPair();
    client->PingServer({LOOPBACK, nobody});
    Advance(999);
    client->Pump(EventLog::Record, &events);
    EXPECT_TRUE(events.events.empty());
    Advance(1);
    client->Pump(EventLog::Record, &events);
    EXPECT_EQ(events.Count(OnlineEventKind::PingFailed), 1);
}
