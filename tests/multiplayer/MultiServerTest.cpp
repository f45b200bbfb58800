// The listen server: its receive loop over real connections on 127.0.0.1
// (records forwarded at their exact size from admitted players only, the
// up-and-running record stamped with the sender's slot), and its admission,
// states and time-outs with the clock the test drives.
#include "multiplayer/Multi.h"
#include "multiplayer/MultiServer.h"
#include "tests/multiplayer/MultiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace multitest;
using onlinetest::Advance;
using onlinetest::FakeNow;
using onlinetest::FreePortPair;
using onlinetest::Options;

namespace {

// The sizes of the forwarded records.
struct Relayed {
    uint32_t type;
    size_t size;
};
constexpr Relayed RELAYED[] = {{508, 33}, {509, 32}, {510, 32}, {511, 32}, {512, 21},
                               {513, 9},  {514, 44}, {515, 399}, {517, 72}};

Bytes ValidRelayed(uint32_t type, size_t size)
{
    Bytes b = Record(type, size);
    if (type == 515)
        b[17] = 1;   // one entry
    return b;
}

} // namespace

TEST(MultiServerLoop, AdmitsPlayersInOrderAndRelaysAtExactSizeFromConnectedSlotsOnly)
{
    ServerNet net;
    RawPeer& a = net.AddPeer();
    RawPeer& b = net.AddPeer();
    RawPeer& stranger = net.AddPeer();
    EXPECT_EQ(net.Admit(a), 0u);
    EXPECT_EQ(net.Admit(b), 1u);
    EXPECT_EQ(net.scope.Count("Auth completed for a client\n"), 2);
    // The connect info: type 1, 141 bytes, the server's identity at 4.
    ASSERT_EQ(a.OfType(1).size(), 1u);
    EXPECT_EQ(a.OfType(1)[0].size(), 141u);
    uint64_t id = 0;
    std::memcpy(&id, &a.OfType(1)[0][4], 8);
    EXPECT_EQ(id, net.server.ServerId());
    EXPECT_EQ(net.server.PlayerSlot(0).ulId, a.layer->Identity());

    for (const Relayed& r : RELAYED) {
        SCOPED_TRACE(r.type);
        const Bytes record = ValidRelayed(r.type, r.size);
        net.scope.Clear();
        b.received.clear();
        net.SendAndSettle(a, record);
        ASSERT_EQ(b.OfType(r.type).size(), 1u);
        EXPECT_EQ(b.OfType(r.type)[0], record);
        EXPECT_TRUE(a.OfType(r.type).empty());   // never back to the sender
        EXPECT_TRUE(net.scope.texts.empty());

        // One byte short, one byte over: dropped with the size line.
        for (size_t size : {r.size - 1, r.size + 1}) {
            net.scope.Clear();
            b.received.clear();
            Bytes wrong = ValidRelayed(r.type, size);
            net.SendAndSettle(a, wrong);
            EXPECT_TRUE(b.OfType(r.type).empty());
            char line[64];
            std::snprintf(line, sizeof(line), "Bad message size: type %u, %zu bytes\n", r.type, size);
            EXPECT_EQ(net.scope.texts, std::vector<std::string>{line});
        }

        // From a user without a player slot: dropped without a word.
        net.scope.Clear();
        b.received.clear();
        net.SendAndSettle(stranger, record);
        EXPECT_TRUE(b.OfType(r.type).empty());
        EXPECT_TRUE(a.OfType(r.type).empty());
        EXPECT_EQ(net.scope.texts, std::vector<std::string>{});
    }
}

TEST(MultiServerLoop, StampsTheSendersSlotInto516And506)
{
    ServerNet net;
    RawPeer& a = net.AddPeer();
    RawPeer& b = net.AddPeer();
    ASSERT_EQ(net.Admit(a), 0u);
    ASSERT_EQ(net.Admit(b), 1u);

    // B claims slot 0 and names itself: A gets it as slot 1's.
    Bytes up = Record(516, 41);
    up[4] = 0;
    std::memcpy(&up[5], "Bob", 3);
    PutU32(up, 37, 0xFF112233u);
    net.SendAndSettle(b, up);
    const std::vector<Bytes> ups = a.OfType(516);
    ASSERT_EQ(ups.size(), 1u);
    const Bytes& got = ups[0];
    ASSERT_EQ(got.size(), 41u);
    EXPECT_EQ(got[4], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(&got[5]), "Bob");
    EXPECT_EQ(GetU32(got, 37), 0xFF112233u);
    EXPECT_TRUE(b.OfType(516).empty());
    EXPECT_STREQ(Multi.m_Avatars[1].szName, "Bob");

    // 506 with the vehicle's Pesel at 8: forwarded with the sender's slot.
    Bytes in = Record(506, 20);
    PutU32(in, 8, 1234);
    PutU32(in, 12, 5678);
    PutU32(in, 16, 7);
    net.SendAndSettle(b, in);
    ASSERT_EQ(a.OfType(506).size(), 1u);
    Bytes expected = in;
    PutU32(expected, 4, 1);
    EXPECT_EQ(a.OfType(506)[0], expected);

    // 516 from a user without a slot: nothing.
    RawPeer& stranger = net.AddPeer();
    a.received.clear();
    net.SendAndSettle(stranger, up);
    EXPECT_TRUE(a.OfType(516).empty());
}

TEST(MultiServerLoop, ConsumedRecordsHandledOrDroppedWithTheirLines)
{
    ServerNet net;
    RawPeer& a = net.AddPeer();
    RawPeer& stranger = net.AddPeer();
    ASSERT_EQ(net.Admit(a), 0u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    Bytes update = Record(503, 332);
    PutF32(update, 8, 12.5f);   // the position's x
    Bytes nanUpdate = update;
    PutF32(nanUpdate, 8 + 48, nan);   // the forward vector's x
    Bytes infUpdate = update;
    PutF32(infUpdate, 8 + 100, inf);   // the first wheel's x

    struct Case {
        const char* what;
        RawPeer* from;
        Bytes record;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"too short", &a, Bytes{1, 2, 0}, {"Got garbage on server socket, too short\n"}},
        {"unknown type", &a, Record(0x999, 8), {"Invalid message 999\n"}},
        {"a server's type", &a, Record(4, 1012), {"Invalid message 4\n"}},
        {"ticket 1039", &a, Record(502, 1039), {"Bad connection attempt msg\n"}},
        {"ticket 1041", &a, Record(502, 1041), {"Bad connection attempt msg\n"}},
        {"update 331", &a, Record(503, 331), {"Bad client update msg\n"}},
        {"update NaN", &a, nanUpdate, {"Bad client update msg\n"}},
        {"update infinity", &a, infUpdate, {"Bad client update msg\n"}},
        {"update from a stranger", &stranger, update,
         {"Got a client data update, but couldn't find a matching client\n"}},
        {"update", &a, update, {}},
        {"506 from a stranger", &stranger, Record(506, 20),
         {"Got a client data update, but couldn't find a matching client\n"}},
        {"leaving 5 bytes", &a, Record(504, 5), {"Bad leaving server msg\n"}},
        {"leaving from a stranger", &stranger, Record(504, 4),
         {"Got a client leaving server msg, but couldn't find a matching client\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net.scope.Clear();
        net.SendAndSettle(*c.from, c.record);
        EXPECT_EQ(net.scope.texts, c.texts);
    }
    // Only the finite update was stored.
    EXPECT_EQ(net.server.PlayerState(0).vPosition.x, 12.5f);
    EXPECT_EQ(net.server.PlayerState(0).vForward.x, 0.0f);

    // The world update carries it at offset 12 of slot 0, the identity at 988.
    a.received.clear();
    for (int i = 0; i < 20; ++i)
        net.Step();
    const std::vector<Bytes> worlds = a.OfType(4);
    ASSERT_FALSE(worlds.empty());
    const Bytes& world = worlds.back();
    ASSERT_EQ(world.size(), 1012u);
    float x = 0.0f;
    std::memcpy(&x, &world[12], 4);
    EXPECT_EQ(x, 12.5f);
    EXPECT_EQ(world[8], 1);
    EXPECT_EQ(world[9], 0);
    uint64_t id = 0;
    std::memcpy(&id, &world[988], 8);
    EXPECT_EQ(id, a.layer->Identity());

    // A leaving player is removed with the removal text alone.
    net.scope.Clear();
    a.Send(Record(504, 4));
    net.StepUntil([&] { return !net.server.PlayerSlot(0).bConnected; });
    EXPECT_EQ(net.scope.texts, std::vector<std::string>{"Removing player\n"});
}

// ---- Admission, states and time-outs, called directly ---------------------------------

namespace {

// Tickets of players with fixed identities (well-formed; their check's
// verdict is never waited for here).
struct Tickets {
    explicit Tickets(uint16_t port)
    {
        for (plat::OnlineId id = 101; id <= 105; ++id) {
            auto layer = plat::OnlineClient::Start(Options(port, id));
            Bytes t(1024);
            uint32_t length = 0;
            layer->GetTicket(t.data(), 1024, &length);
            t.resize(length);
            tickets.push_back(t);
        }
    }
    void Begin(CMultiServer& server, plat::OnlineId id)
    {
        const Bytes& t = tickets[id - 101];
        server.OnClientBeginAuthentication(t.data(), static_cast<uint32_t>(t.size()), id);
    }
    std::vector<Bytes> tickets;
};

} // namespace

TEST(MultiServerAdmission, FullServerRefusesAFourthUserAndIgnoresASecondTicket)
{
    Scope scope;
    const uint16_t port = FreePortPair();
    CMultiServer server(Options(port), nullptr);
    Tickets tickets(port);

    tickets.Begin(server, 101);
    server.OnAuthCompleted(0, true);
    tickets.Begin(server, 102);
    server.OnAuthCompleted(0, true);
    tickets.Begin(server, 103);   // pending
    ASSERT_TRUE(server.PendingSlot(0).bInUse);
    EXPECT_EQ(server.PlayerSlot(0).ulId, 101u);
    EXPECT_EQ(server.PlayerSlot(1).ulId, 102u);

    scope.Clear();
    tickets.Begin(server, 104);
    EXPECT_FALSE(server.PendingSlot(1).bInUse);
    EXPECT_FALSE(server.PendingSlot(2).bInUse);
    // The refusal goes to a user the layer cannot reach here.
    EXPECT_EQ(scope.texts, std::vector<std::string>{"Failed sending data to a client\n"});

    scope.Clear();
    tickets.Begin(server, 101);   // already playing
    EXPECT_FALSE(server.PendingSlot(1).bInUse);
    EXPECT_TRUE(scope.texts.empty());

    struct Case {
        std::function<void()> call;
        const char* text;
    };
    const Case cases[] = {
        {[&] { server.OnAuthCompleted(2, true); }, "Got auth completed callback for client who is not pending\n"},
        {[&] { server.RemovePlayerFromServer(3); }, "Trying to remove player at invalid position\n"},
        {[&] { server.OnValidateAuthTicketResponse(103, plat::ONLINE_AUTH_REPLAYED); }, "Auth failed for a client\n"},
    };
    for (const Case& c : cases) {
        scope.Clear();
        c.call();
        ASSERT_FALSE(scope.texts.empty());
        EXPECT_EQ(scope.texts.front(), c.text);
    }
    EXPECT_FALSE(server.PendingSlot(0).bInUse);
}

TEST(MultiServerAdmission, StatesFollowTheClockAndSilentPlayersTimeOut)
{
    Scope scope;
    const uint16_t port = FreePortPair();
    const uint64_t start = FakeNow();
    CMultiServer server(Options(port), nullptr);
    Tickets tickets(port);
    EXPECT_EQ(server.ServerName(), std::string("Tillvane2016"));

    // Waiting without players stays waiting.
    Advance(5000);
    server.RunFrame(0.0f);
    EXPECT_EQ(server.State(), SERVER_STATE_WAITING);

    // The host alone: active 4000 ms after the state time. (The state time
    // is the start; a player arriving later changes nothing of it.)
    tickets.Begin(server, 101);
    server.OnAuthCompleted(0, true);
    const uint64_t hostIn = FakeNow();
    scope.Clear();
    server.RunFrame(0.0f);
    EXPECT_EQ(server.State(), SERVER_STATE_ACTIVE);
    EXPECT_TRUE(scope.Has("Server going active after waiting for players\n"));
    (void)start;

    // A guest admitted while active: state 2 for 4000 ms.
    Advance(10);
    tickets.Begin(server, 102);
    server.OnAuthCompleted(0, true);
    const uint64_t guestIn = FakeNow();
    EXPECT_EQ(server.State(), SERVER_STATE_JOINED);
    Advance(3999);
    server.RunFrame(0.0f);
    EXPECT_EQ(server.State(), SERVER_STATE_JOINED);
    Advance(1);
    server.RunFrame(0.0f);
    EXPECT_EQ(server.State(), SERVER_STATE_ACTIVE);
    EXPECT_EQ(server.PlayerCount(), 2u);

    // Silent for 180,000 ms stays; 180,001 ms goes.
    // (World updates to these players, who have no connection, are refused.)
    Advance(hostIn + 180000 - FakeNow());
    scope.Clear();
    server.RunFrame(0.0f);
    EXPECT_TRUE(server.PlayerSlot(0).bConnected);
    EXPECT_FALSE(scope.Has("Timing out player connection\n"));
    Advance(1);
    scope.Clear();
    server.RunFrame(0.0f);
    std::erase(scope.texts, std::string("Failed sending data to a client\n"));
    EXPECT_FALSE(server.PlayerSlot(0).bConnected);
    EXPECT_TRUE(server.PlayerSlot(1).bConnected);
    EXPECT_EQ(server.PlayerCount(), 1u);
    EXPECT_EQ(scope.texts, (std::vector<std::string>{"Timing out player connection\n", "Removing player\n"}));
    (void)guestIn;
}

TEST(MultiServerAdmission, MapNumberFromTheWorldName)
{
    struct Case {
        const char* world;
        const char* map;
    };
    const Case cases[] = {{"worlds\\Alps.w", "0"}, {"worlds\\ALPINE.w", "0"}, {"worlds\\land.w", "1"},
                          {"worlds\\Holland.w", "1"}, {"worlds\\fruit.w", "2"}, {"", "2"}};
    for (const Case& c : cases)
        EXPECT_STREQ(ServerMapName(c.world), c.map) << c.world;
}
