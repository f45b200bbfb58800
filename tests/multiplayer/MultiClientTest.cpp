// The multiplayer client against a bare listen server of the online layer on
// 127.0.0.1: what it sends is read at the server, what the server sends is
// handed to its receive step as the receive loop would, with the clock the
// test drives.
#include "core/actions/ActionContext.h"
#include "core/engine/Engine.h"
#include "multiplayer/Multi.h"
#include "multiplayer/MultiClient.h"
#include "player/Player.h"
#include "tests/multiplayer/MultiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace multitest;
using onlinetest::Advance;
using onlinetest::FakeNow;
using onlinetest::FreePortPair;
using onlinetest::LOOPBACK;
using onlinetest::Options;

namespace {

// One listen server, one online layer and the client under test, with every record that reaches
// the server gathered in atServer. Traffic is asymmetric: what the client sends crosses the
// loopback sockets and needs steps to arrive, while server records are handed straight to
// HandlePacket and take effect at once.
struct ClientNet {
    ClientNet()
        : port(FreePortPair()), server(plat::OnlineListenServer::Start(Options(port))),
          layer(plat::OnlineClient::Start(Options(port))), client(layer.get(), Options(FreePortPair()))
    {
    }
    // The layer is given the server's address along with its identity first, so the client can
    // then connect by identity alone.
    void Connect()
    {
        layer->ConnectToServer({LOOPBACK, port}, server->Identity());
        client.ConnectToServerID(server->Identity());
    }
    void PumpServer()
    {
        // The lambda captures nothing, so the server reaches it through the void pointer. Session
        // requests have to be accepted here, in the pump; the records are read afterwards, so one
        // call can do both.
        server->Pump(
            [](const plat::OnlineEvent& e, void* self) {
                if (e.kind == plat::OnlineEventKind::SessionRequest)
                    static_cast<plat::OnlineListenServer*>(self)->AcceptSession(e.identity);
            },
            server.get());
        ReadAll(*server, &atServer);
    }
    // The test clock moves 5 ms whatever frameTime is. Frame time only feeds the timers the client
    // counts from its argument, so a test can let traffic arrive without letting those run by
    // passing 0.
    void Step(float frameTime = 0.005f)
    {
        Advance(5);
        PumpServer();
        client.RunFrame(nullptr, frameTime);
    }
    // Gives up after 4000 steps, which is 20 seconds of test clock. The condition is evaluated
    // once more on return, so success on the very last step still counts.
    bool StepUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 4000 && !done(); ++i)
            Step();
        return done();
    }
    // The type is the first four bytes of a record, and shorter records are skipped before it is
    // read. atServer is not emptied between calls, so the count covers the whole life of the
    // fixture.
    size_t AtServer(uint32_t type) const
    {
        size_t n = 0;
        for (const Bytes& b : atServer)
            n += b.size() >= 4 && GetU32(b, 0) == type;
        return n;
    }
    void FromServer(const Bytes& b) { client.HandlePacket(b.data(), b.size(), server->Identity()); }
    // The server's identity goes to bytes 4 to 11 and its name starts at byte 13. Another size
    // yields a record with the same contents but the wrong length; it must be at least 17 to hold
    // the name.
    Bytes ConnectInfo(size_t size = 141) const
    {
        Bytes b = Record(1, size);
        const plat::OnlineId id = server->Identity();
        std::memcpy(&b[4], &id, 8);
        std::memcpy(&b[13], "Farm", 4);
        return b;
    }
    static Bytes Accept(uint32_t slot)
    {
        Bytes b = Record(3, 8);
        PutU32(b, 4, slot);
        return b;
    }
    // Connected in the given slot, the server's records read.
    void Admit(uint32_t slot)
    {
        // The order follows the handshake: the client's 501 must have reached the server before
        // the info record is handed over, and the info record comes before the acceptance. A
        // failing ASSERT here ends only Admit, not the calling test, which carries on.
        Connect();
        ASSERT_TRUE(StepUntil([&] { return AtServer(501) == 1; }));
        FromServer(ConnectInfo());
        FromServer(Accept(slot));
        ASSERT_EQ(client.ConnectionState(), CONNECTION_CONNECTED);
    }

    // Members are built in this order and destroyed in reverse. The port must exist before the
    // server and the layer that use it, and the layer must outlive the client, which holds a plain
    // pointer to it.
    Scope scope;
    uint16_t port;
    std::unique_ptr<plat::OnlineListenServer> server;
    std::unique_ptr<plat::OnlineClient> layer;
    CMultiClient client;
    std::vector<Bytes> atServer;
};

Bytes WorldUpdate(uint32_t serverState)
{
    Bytes b = Record(4, 1012);
    PutU32(b, 4, serverState);
    return b;
}

} // namespace

TEST(MultiClient, ConnectInfoOnlyAtItsExactSizeStartsTheTicket)
{
    ClientNet net;
    EXPECT_EQ(net.client.GameState(), CLIENT_MAIN_MENU);   // logged on from the start
    net.Connect();
    EXPECT_EQ(net.client.GameState(), CLIENT_CONNECTING);
    ASSERT_TRUE(net.StepUntil([&] { return net.AtServer(501) == 1; }));
    // The wrong sizes come first, one byte to either side of 141, while there is still no
    // connection. The refusal leaves the state untouched, so the correct record after the loop can
    // still start authentication.
    for (size_t size : {140u, 142u}) {
        net.scope.Clear();
        net.FromServer(net.ConnectInfo(size));
        EXPECT_EQ(net.scope.texts, std::vector<std::string>{"Bad server info msg\n"});
        EXPECT_EQ(net.client.ConnectionState(), CONNECTION_NONE);
    }
    net.FromServer(net.ConnectInfo());
    EXPECT_EQ(net.client.ConnectionState(), CONNECTION_AUTHENTICATING);
    ASSERT_TRUE(net.StepUntil([&] { return net.AtServer(502) == 1; }));
    for (const Bytes& b : net.atServer) {
        if (GetU32(b, 0) != 502)
            continue;
        EXPECT_EQ(b.size(), 1040u);
        // The ticket length at offset 4 varies from 1 to 1024, but the record itself keeps its
        // fixed size of 1040 bytes.
        EXPECT_GT(GetU32(b, 4), 0u);
        EXPECT_LE(GetU32(b, 4), 1024u);
    }
}

TEST(MultiClient, AcceptancePingsOnceRefusesSlotThreeAndPublishesTheAddress)
{
    ClientNet net;
    net.Admit(1);
    EXPECT_EQ(net.client.PlayerSlot(), 1u);
    char connect[64];
    std::snprintf(connect, sizeof(connect), "+connect 127.0.0.1:%u", static_cast<unsigned>(net.port));
    EXPECT_STREQ(net.layer->RichPresence("connect"), connect);

    net.FromServer(ClientNet::Accept(1));   // the same slot again: no second ping
    net.scope.Clear();
    net.FromServer(ClientNet::Accept(3));
    EXPECT_EQ(net.scope.texts, std::vector<std::string>{"Bad accept connection msg\n"});
    EXPECT_EQ(net.client.PlayerSlot(), 1u);
    // These 40 steps carry the ping to the server and would also deliver a second one. They add
    // 200 ms to the clock as well, and with the 37 ms below that makes the 237 ms expected at the
    // end, so changing the count changes that text.
    for (int i = 0; i < 40; ++i)
        net.Step();
    EXPECT_EQ(net.AtServer(505), 1u);

    net.scope.Clear();
    Advance(37);   // after 40 steps of 5 ms since the ping
    net.FromServer(Record(6, 4));
    EXPECT_EQ(net.scope.texts, std::vector<std::string>{"Round-trip ping time to server 237 ms\n"});
}

TEST(MultiClient, WorldUpdatesMapTheServerState)
{
    struct Case {
        uint32_t before, serverState, after;
    };
    const Case cases[] = {{CLIENT_MAIN_MENU, 0, CLIENT_MAIN_MENU},
                          {CLIENT_WAITING, 4, CLIENT_MAIN_MENU},
                          {CLIENT_CONNECTING, 0, CLIENT_WAITING},
                          {CLIENT_CONNECTING, 1, CLIENT_IN_GAME},
                          {CLIENT_CONNECTING, 2, CLIENT_SERVER_JOINED},
                          {CLIENT_CONNECTING, 3, CLIENT_SERVER_STATE3},
                          {CLIENT_CONNECTING, 5, CLIENT_CONNECTING}};
    ClientNet net;
    net.Admit(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serverState);
        // One connection serves all rows, so the state is set by hand before each update. From
        // CLIENT_CONNECTING, server states 0 to 3 each lead to their own client state and 5
        // changes nothing; a client in the main menu stays there on state 0.
        net.client.SetGameState(c.before);
        net.FromServer(WorldUpdate(c.serverState));
        EXPECT_EQ(net.client.GameState(), c.after);
    }
    // A non-finite position is refused whole.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        net.client.SetGameState(CLIENT_CONNECTING);
        // Server state 1 would take a connecting client into the game, as in the fourth row above.
        // The unchanged state therefore shows that nothing of the refused update was applied.
        Bytes update = WorldUpdate(1);
        PutF32(update, 336, bad);   // slot 1's position x
        net.scope.Clear();
        net.FromServer(update);
        EXPECT_EQ(net.scope.texts, std::vector<std::string>{"Bad server world update msg\n"});
        EXPECT_EQ(net.client.GameState(), CLIENT_CONNECTING);
    }
}

TEST(MultiClient, ServerGoneAndRefusals)
{
    struct Case {
        const char* what;
        uint32_t state;
        Bytes record;
        std::vector<std::string> texts;
        uint32_t stateAfter, connectionAfter;
    };
    // The server's exit is ignored without a word while waiting, but in a game it ends the
    // connection, and a wrong size there is logged without stopping that. The last three rows only
    // log a line: state and connection survive.
    const std::vector<Case> cases = {
        {"exiting while waiting", CLIENT_WAITING, Record(5, 4), {}, CLIENT_WAITING, CONNECTION_CONNECTED},
        {"exiting of 8 bytes in a game", CLIENT_IN_GAME, Record(5, 8),
         {"Bad server exiting msg\n", "Game server has exited.", "OFFLINE - Game server has exited."}, CLIENT_FAILED,
         CONNECTION_NONE},
        {"auth failed of 9 bytes", CLIENT_IN_GAME, Record(2, 9),
         {"Connection failure.\nMultiplayer authentication failed\n"}, CLIENT_FAILED, CONNECTION_NONE},
        {"unhandled type", CLIENT_IN_GAME, Record(13, 4), {"Unhandled message from server\n"}, CLIENT_IN_GAME,
         CONNECTION_CONNECTED},
        {"too short", CLIENT_IN_GAME, Bytes{4, 0}, {"Got garbage on client socket, too short\n"}, CLIENT_IN_GAME,
         CONNECTION_CONNECTED},
        {"a relayed record one byte short", CLIENT_IN_GAME, Record(508, 32), {"Bad message size: type 508, 32 bytes\n"},
         CLIENT_IN_GAME, CONNECTION_CONNECTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new pair for each row, because some records drop the connection and the next row needs
        // an admitted client again.
        ClientNet net;
        net.Admit(0);
        net.client.SetGameState(c.state);
        net.scope.Clear();
        net.FromServer(c.record);
        EXPECT_EQ(net.scope.texts, c.texts);
        EXPECT_EQ(net.client.GameState(), c.stateAfter);
        EXPECT_EQ(net.client.ConnectionState(), c.connectionAfter);
    }
}

TEST(MultiClient, OtherSendersAndAClientNotConnecting)
{
    ClientNet net;
    net.Admit(0);
    const plat::OnlineId stranger = 0x777;
    struct Case {
        Bytes record;
        std::vector<std::string> texts;
    };
    // The sender's identity is not the server's, so these take the path for other players. The
    // world update would be valid from the server; here it must neither log nor change the state,
    // which the check after the loop confirms.
    const Case cases[] = {{WorldUpdate(4), {}},
                          {Record(7, 236), {"unknown P2P message 7 \n"}},
                          {Record(601, 1040), {}},
                          {Bytes{1}, {}}};
    for (const Case& c : cases) {
        net.scope.Clear();
        net.client.HandlePacket(c.record.data(), c.record.size(), stranger);
        EXPECT_EQ(net.scope.texts, c.texts);
    }
    EXPECT_EQ(net.client.GameState(), CLIENT_CONNECTING);

    // Without a connection and not connecting: dropped without a word.
    ClientNet idle;
    idle.Connect();
    // Connect leaves the client connecting, where a 140-byte info record would log a complaint. In
    // CLIENT_FAILED the same record is dropped silently, and so is the world update.
    idle.client.SetGameState(CLIENT_FAILED);
    idle.FromServer(idle.ConnectInfo(140));
    idle.FromServer(WorldUpdate(1));
    EXPECT_TRUE(idle.scope.texts.empty());
    EXPECT_EQ(idle.client.GameState(), CLIENT_FAILED);
}

TEST(MultiClient, ConnectingTimesOutAfter300001Ms)
{
    ClientNet net;
    net.Connect();
    const uint64_t since = net.client.StateTime();
    // Moves the clock to exactly 300000 ms after the state was entered, which is still within the
    // limit; one more millisecond passes it. RunFrame is called directly because Step would add 5
    // ms of its own.
    Advance(since + 300000 - FakeNow());
    net.client.RunFrame(nullptr, 0.0f);
    EXPECT_EQ(net.client.GameState(), CLIENT_CONNECTING);
    EXPECT_FALSE(net.scope.Has("Timed out connecting to game server"));
    Advance(1);
    net.client.RunFrame(nullptr, 0.0f);
    EXPECT_EQ(net.client.GameState(), CLIENT_FAILED);
    EXPECT_TRUE(net.scope.Has("Timed out connecting to game server"));
}

TEST(MultiClient, JoinStringsAndStatusPresence)
{
    struct Case {
        const char* text;
        const char* address;   // null: none
        uint32_t state, stateNextFrame;
        const char* line;
    };
    // In the lobby row the address comes back too, as the text following "+connect_", yet the
    // state becomes CLIENT_JOIN_LOBBY and not CLIENT_CONNECTING. The next frame then fails the
    // join. A bare "+connect" gives no address and leaves the client in the main menu.
    const Case cases[] = {
        {"+connect 10.0.0.5:27015", "10.0.0.5:27015", CLIENT_CONNECTING, CLIENT_CONNECTING, nullptr},
        {"-x +connect_lobby 76561197960287930", "lobby 76561197960287930", CLIENT_JOIN_LOBBY, CLIENT_FAILED,
         "Failed to enter lobby"},
        {"+connect", nullptr, CLIENT_MAIN_MENU, CLIENT_MAIN_MENU, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ClientNet net;
        net.client.RunFrame(nullptr, 0.0f);
        EXPECT_STREQ(net.layer->RichPresence("status"), "Main menu");
        const char* address = nullptr;
        const char* lobby = nullptr;
        ParseConnectCommand(c.text, &address, &lobby);
        if (c.address)
            EXPECT_STREQ(address, c.address);
        else
            EXPECT_EQ(address, nullptr);
        net.client.ExecConnectCommand(address, lobby);
        EXPECT_EQ(net.client.GameState(), c.state);
        net.scope.Clear();
        net.client.RunFrame(nullptr, 0.0f);
        EXPECT_EQ(net.client.GameState(), c.stateNextFrame);
        // Rows without a line look for "-" and expect not to find it, so one comparison covers
        // both kinds.
        EXPECT_EQ(net.scope.Has(c.line ? c.line : "-"), c.line != nullptr);
    }

    ClientNet net;
    const std::pair<uint32_t, const char*> statuses[] = {
        {CLIENT_FIND_LAN, "Finding a LAN game"}, {CLIENT_FIND_INTERNET, "Finding an internet game"},
        {CLIENT_IN_GAME, "In match"}, {CLIENT_FAILED, "In match"}};
    for (const auto& [state, status] : statuses) {
        net.client.SetGameState(state);
        net.client.RunFrame(nullptr, 0.0f);
        EXPECT_STREQ(net.layer->RichPresence("status"), status) << state;
    }
}

TEST(MultiClient, NoStateReportWithoutAWorld)
{
    ClientNet net;
    net.Admit(0);
    // The frames add up to 2.5 seconds, far more than the 30 ms between reports, so the missing
    // world is what holds the report back.
    for (int i = 0; i < 50; ++i)
        net.Step(0.05f);
    EXPECT_EQ(net.AtServer(503), 0u);
}

TEST(MultiClient, StateReportEvery30MsInAWorldNotWhileGettingIn)
{
    ClientNet net;
    net.Admit(0);
    Engine.m_bWorldLoaded = 1;
    g_ActionContext.bWorldStarted = 1;
    // The player, the engine and the action context are globals that outlive this test, so the
    // hero object is kept here and put back at the end, along with the world flags.
    const HOBJECT object = Player.m_hObject;
    Player.m_hObject = nullptr;   // on foot, no hero object: the player's own place
    Player.m_vPosition = {1.5f, 2.5f, -3.5f};
    Player.m_vPrevForward = {0.0f, 0.0f, 1.0f};
    Player.m_bMoving = 1;

    net.client.SendLocalUpdate(0.02f);
    net.client.SendLocalUpdate(0.02f);   // 0.04 s: one report
    Player.m_bTransition = 1;
    // 0.04 s alone would be enough for another report; the transition flag is what prevents it.
    net.client.SendLocalUpdate(0.04f);   // getting in: none
    Player.m_bTransition = 0;
    ASSERT_TRUE(net.StepUntil([&] { return net.AtServer(503) >= 1; }));
    // Zero frame time lets a second report that was already sent arrive without making a new one
    // fall due.
    for (int i = 0; i < 20; ++i)
        net.Step(0.0f);
    EXPECT_EQ(net.AtServer(503), 1u);
    for (const Bytes& b : net.atServer) {
        if (GetU32(b, 0) != 503)
            continue;
        ASSERT_EQ(b.size(), 332u);
        float x = 0.0f, z = 0.0f, forwardZ = 0.0f;
        // The player's state begins at offset 8: position at its start, the forward vector's z 56
        // bytes in, the moving and driving flags at 96 and 97. The forward vector sent is
        // m_vPrevForward. The bytes are copied out because a byte buffer need not be aligned for
        // float.
        std::memcpy(&x, &b[8], 4);
        std::memcpy(&z, &b[16], 4);
        std::memcpy(&forwardZ, &b[8 + 56], 4);
        EXPECT_EQ(x, 1.5f);
        EXPECT_EQ(z, -3.5f);
        EXPECT_EQ(forwardZ, 1.0f);
        EXPECT_EQ(b[8 + 96], 1);   // moving
        EXPECT_EQ(b[8 + 97], 0);   // not driving
    }
    Player.m_bMoving = 0;
    Player.m_hObject = object;
    Engine.m_bWorldLoaded = 0;
    g_ActionContext.bWorldStarted = 0;
}
