// The server browser: entries and row texts built from list answers, the
// address texts, one request at a time, and a LAN request answered by a
// listen server on 127.0.0.1 with a clock the test drives.
#include "core/app/App.h"
#include "multiplayer/Multi.h"
#include "multiplayer/ServerBrowser.h"
#include "platform/online/Online.h"
#include "tests/TestSupport.h"
#include "tests/TextKeysScope.h"
#include "tests/multiplayer/GameServerDetails.h"
#include "tests/multiplayer/OnlineTestSupport.h"
#include "ui/Menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace onlinetest;

namespace {

// The tests share the global ServerBrowser, Menu and Multi, so each one starts and ends with no
// request open and an empty server list. List answers are either made by hand and given to
// Multi.OnServerListEvent, or come from a real client pumped on loopback; the outcome is read back
// from the linked list that Menu holds.
class ServerBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The exact row texts expected below depend on these keys: the MI ones give the words of
        // the row, and the other three the world names shown for maps "0" (Alps), "1" (Europe) and
        // "2" (Fruit).
        m_Keys.Add({">MI08=players", ">MI09=of", ">MI10=at", ">MI11=ping", ">MI12=World", ">MAlps=Alps",
                    ">MEurope=Europe", ">MFruit=Fruit"});
        ServerBrowser.ReleaseRequest(nullptr);
        Menu.DeleteGameServers();
    }
    void TearDown() override
    {
        // A test may end with a request still running, and its client, a local of the test body,
        // is already destroyed by now. So the request is released without naming a layer.
        ServerBrowser.ReleaseRequest(nullptr);
        Menu.DeleteGameServers();
    }
    // Copies the names in list order into strings of their own, so the result stays valid when the
    // list is deleted.
    static std::vector<std::string> ListedNames()
    {
        std::vector<std::string> names;
        for (const strGameServerNode* n = Menu.m_pServers; n; n = n->pNext)
            names.emplace_back(n->pEntry->m_szName);
        return names;
    }
    // A listen server on 127.0.0.1 announcing its details, at most 3 players.
    static std::unique_ptr<plat::OnlineListenServer> StartHost(uint16_t port, const char* name, const char* map,
                                                               uint8_t players)
    {
        // The server answers only while the caller pumps it, so a test decides when its answers
        // leave.
        auto server = plat::OnlineListenServer::Start(Options(port));
        plat::OnlineDetails details;
        details.name = name;
        details.map = map;
        details.maxPlayers = 3;
        details.players = players;
        server->SetDetails(details);
        return server;
    }
    // The entry may be left out for events that carry no server, such as RefreshComplete.
    static plat::OnlineEvent Event(plat::OnlineEventKind kind, uint32_t request, const plat::OnlineServerEntry& e = {})
    {
        plat::OnlineEvent event;
        event.kind = kind;
        event.request = request;
        event.entry = e;
        return event;
    }

    testsupport::CTextKeysScope m_Keys;
};

} // namespace

TEST_F(ServerBrowserTest, AnEntryIsBuiltFromItsAnswer)
{
    struct Case {
        uint32_t ip;
        uint16_t port;
        const char* name;
        const char* map;
        const char* entryName;
        const char* row;
    };
    // Addresses hold their first number in the top byte: 10 << 24 | 5 reads 10.0.0.5.
    constexpr uint32_t TEN_0_0_5 = 10u << 24 | 5u;
    // 200 sets the top bit, so an address handled as a signed number would show here.
    constexpr uint32_t HIGH = 200u << 24 | 1u << 16 | 2u << 8 | 3u;
    // Port 65534 is the highest whose query port, one above it, still fits 16 bits. An empty name
    // is replaced by the address text, in the name field as well as in the row.
    const Case cases[] = {
        {TEN_0_0_5, 27015, "", "1", "10.0.0.5:27015",
         "10.0.0.5:27015 (players 2 of 3) at 10.0.0.5:27015, ping 35. World: Europe."},
        {TEN_0_0_5, 27015, "Farm: Anna", "0", "Farm: Anna",
         "Farm: Anna (players 2 of 3) at 10.0.0.5:27015, ping 35. World: Alps."},
        {HIGH, 65534, "Orchard", "2", "Orchard",
         "Orchard (players 2 of 3) at 200.1.2.3:65534, ping 35. World: Fruit."},
        // A map of another world shows its own text.
        {TEN_0_0_5, 27015, "Farm", "7", "Farm", "Farm (players 2 of 3) at 10.0.0.5:27015, ping 35. World: 7."},
        {TEN_0_0_5, 27015, "Farm", "woods", "Farm",
         "Farm (players 2 of 3) at 10.0.0.5:27015, ping 35. World: woods."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const plat::OnlineServerEntry details =
            GameServerDetails(c.ip, c.port, c.map, 2, 3, c.name, 0x0102030405060708ull, 35);
        strGameServerEntry entry;
        BuildGameServerEntry(entry, details);
        EXPECT_STREQ(entry.m_szName, c.entryName);
        EXPECT_STREQ(entry.m_szRowText, c.row);
        EXPECT_STREQ(entry.m_szMap, c.map);
        EXPECT_EQ(entry.m_dwIP, c.ip);
        EXPECT_EQ(entry.m_wConnectionPort, c.port);
        EXPECT_EQ(entry.m_wQueryPort, c.port + 1);
        EXPECT_EQ(entry.m_iPing, 35);
        EXPECT_EQ(entry.m_iPlayers, 2);
        EXPECT_EQ(entry.m_iMaxPlayers, 3);
        EXPECT_EQ(entry.m_iServerVersion, 1);
        // Each byte of the identity differs, so a value cut to 32 bits or with its halves swapped
        // would not match.
        EXPECT_EQ(entry.m_ServerId, 0x0102030405060708ull);
    }
}

TEST_F(ServerBrowserTest, ALongNameIsCutToItsFieldAndTheRowToItsBuffer)
{
    // Both texts replace the short ones from SetUp, to make the row far longer than its buffer.
    m_Keys.Add({">MI08=" + std::string(60, 'p'), ">MI12=" + std::string(60, 'w')});
    const std::string name(80, 'n');
    strGameServerEntry entry;
    BuildGameServerEntry(entry, GameServerDetails(10u << 24 | 5u, 27015, "1", 2, 3, name.c_str()));
    EXPECT_EQ(std::string(entry.m_szName), std::string(63, 'n'));
    EXPECT_EQ(std::strlen(entry.m_szRowText), 127u);
    // 63 + 2 + 60 + 2 = 127 characters: the cut falls right after the player count, so the text of
    // MI12 is never reached.
    EXPECT_EQ(std::string(entry.m_szRowText), std::string(63, 'n') + " (" + std::string(60, 'p') + " 2");
}

TEST_F(ServerBrowserTest, AddressTextsUseFourBuffersInTurn)
{
    const char* texts[5];
    for (int i = 0; i < 5; ++i)
        texts[i] = FormatServerAddress(10u << 24 | static_cast<uint32_t>(i), static_cast<uint16_t>(27015 + i));
    // The second to fourth keep their texts after the fifth call.
    EXPECT_STREQ(texts[1], "10.0.0.1:27016");
    EXPECT_STREQ(texts[2], "10.0.0.2:27017");
    EXPECT_STREQ(texts[3], "10.0.0.3:27018");
    // This compares the pointers, not the characters: the fifth text must lie in the very buffer
    // of the first.
    EXPECT_EQ(texts[4], texts[0]);   // the fifth reuses the first
    EXPECT_STREQ(texts[0], "10.0.0.4:27019");
}

TEST_F(ServerBrowserTest, OneRequestAtATimeListsOnlyItsOwnAnswersOfThisGame)
{
    const uint16_t port = FreePortPair();   // nobody answers there
    auto client = plat::OnlineClient::Start(Options(port));
    ASSERT_TRUE(client->LoggedOn());

    // The log also holds lines from before this point, SetUp's own delete among them, so the
    // counts are taken first and only their growth is checked.
    const int deletes = testsupport::LoggedCount("Delete Game Servers");
    const int internet = testsupport::LoggedCount("RefreshInternetServers");
    ServerBrowser.RefreshLANServers(client.get());
    EXPECT_TRUE(ServerBrowser.Busy());
    const uint32_t request = ServerBrowser.Request();
    ASSERT_NE(request, 0u);
    EXPECT_EQ(testsupport::LoggedCount("Delete Game Servers"), deletes + 1);

    using K = plat::OnlineEventKind;
    // Four answers follow and just "A" may be listed: this one has another protocol version, "B"
    // belongs to another request, and "C" is of the right request but a ping answer, not a list
    // answer.
    auto other = GameServerDetails(10u << 24 | 9u, 27015, "1", 1, 3, "Other game");
    other.version = plat::ONLINE_PROTOCOL_VERSION + 1;
    Multi.OnServerListEvent(Event(K::ServerResponded, request, GameServerDetails(10u << 24 | 5u, 27015, "1", 1, 3, "A")));
    Multi.OnServerListEvent(Event(K::ServerResponded, request, other));
    Multi.OnServerListEvent(Event(K::ServerResponded, request + 1, GameServerDetails(10u << 24, 27015, "1", 1, 3, "B")));
    Multi.OnServerListEvent(Event(K::PingResponded, request, GameServerDetails(10u << 24, 27015, "1", 1, 3, "C")));
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"A"});

    // A second refresh while the first runs does nothing: same request, same list.
    ServerBrowser.RefreshLANServers(client.get());
    // The busy flag covers both kinds of refresh: an internet refresh is turned away while a LAN
    // one runs, before it logs or empties anything.
    ServerBrowser.RefreshInternetServers(client.get(), nullptr);
    EXPECT_EQ(ServerBrowser.Request(), request);
    EXPECT_EQ(testsupport::LoggedCount("Delete Game Servers"), deletes + 1);
    EXPECT_EQ(testsupport::LoggedCount("RefreshInternetServers"), internet);
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"A"});

    // Only its own end clears the busy flag.
    const int completes = testsupport::LoggedCount("RefreshComplete");
    Multi.OnServerListEvent(Event(K::RefreshComplete, request + 1));
    EXPECT_TRUE(ServerBrowser.Busy());
    Multi.OnServerListEvent(Event(K::RefreshComplete, request));
    EXPECT_FALSE(ServerBrowser.Busy());
    EXPECT_EQ(testsupport::LoggedCount("RefreshComplete"), completes + 1);

    ServerBrowser.RefreshInternetServers(client.get(), nullptr);
    EXPECT_TRUE(ServerBrowser.Busy());
    // A new number for each request is what lets late answers to the old one be told apart and
    // dropped.
    EXPECT_NE(ServerBrowser.Request(), request);
    EXPECT_EQ(testsupport::LoggedCount("RefreshInternetServers"), internet + 1);
    EXPECT_TRUE(ListedNames().empty());
}

TEST_F(ServerBrowserTest, AListenServerOnLoopbackIsListedOnceThenTheRequestEnds)
{
    const uint16_t port = FreePortPair();
    auto server = StartHost(port, "Farm: Anna", "1", 1);
    ASSERT_TRUE(server->LoggedOn());

    struct Case {
        const char* name;
        bool lan;
    };
    for (const Case& c : {Case{"LAN", true}, Case{"internet, the +connect address", false}}) {
        SCOPED_TRACE(c.name);
        // The client's own port pair: its LAN target is the server's query port.
        plat::OnlineStartOptions options = Options(FreePortPair());
        // A LAN request goes to query ports, so the target is one above the server's game port;
        // the internet case below is given the game port itself.
        options.settings.lan = {{LOOPBACK, static_cast<uint16_t>(port + 1)}};
        auto client = plat::OnlineClient::Start(options);
        const plat::OnlineAddress game{LOOPBACK, port};
        if (c.lan)
            ServerBrowser.RefreshLANServers(client.get());
        else
            ServerBrowser.RefreshInternetServers(client.get(), &game);
        const uint64_t start = FakeNow();
        uint64_t endedAt = 0;
        // At most 60 steps of 50 ms, so a request that never ends fails the check after 3 s of
        // fake time instead of hanging the test.
        for (int i = 0; i < 60 && !endedAt; ++i) {
            for (int k = 0; k < 20; ++k) {   // the datagrams cross without the clock moving
                // The server is pumped before the client, so a question sent in one round is
                // answered in a later one; twenty rounds leave room for that at a single clock
                // value.
                server->Pump(nullptr, nullptr);
                client->Pump([](const plat::OnlineEvent& e, void*) { Multi.OnServerListEvent(e); }, nullptr);
            }
            // Checked before the clock advances, so step i sees i * 50 ms and an end at 1 s is
            // read as exactly 1000, at step 20.
            if (!ServerBrowser.Busy())
                endedAt = FakeNow() - start;
            Advance(50);
        }
        EXPECT_EQ(endedAt, 1000u);   // three tries 250 ms apart, the end after 1 s
        // One row, however many of the tries the server answered. The assertion also guards the
        // use of the list's head below.
        ASSERT_EQ(ListedNames(), std::vector<std::string>{"Farm: Anna"});
        const strGameServerEntry& e = *Menu.m_pServers->pEntry;
        EXPECT_EQ(e.m_dwIP, LOOPBACK);
        EXPECT_EQ(e.m_wConnectionPort, port);
        EXPECT_EQ(e.m_ServerId, server->Identity());
        EXPECT_EQ(e.m_iPlayers, 1);
        EXPECT_EQ(e.m_iMaxPlayers, 3);
        EXPECT_STREQ(e.m_szMap, "1");
        // The request is released while its client still lives, as the client is destroyed at the
        // end of this pass; the server serves both cases.
        ServerBrowser.ReleaseRequest(client.get());
        Menu.DeleteGameServers();
    }
}

TEST(ServerBrowserConnect, ThePendingConnectAddressIsAskedOnlyWhenUsable)
{
    struct Case {
        const char* name;
        bool pending;
        const char* text;
        bool usable;
        uint32_t ip;
        uint16_t port;
    };
    // The two overflowing texts are chosen to wrap onto a real address: 126 << 24 plus 256 << 16
    // equals 127 << 24, and 92551 - 65536 = 27015. A parser that only adds up the parts would
    // accept both.
    const Case cases[] = {
        {"pending", true, "10.0.0.5:27015", true, 10u << 24 | 5u, 27015},
        {"a first byte of 128 or more", true, "200.1.2.3:27015", true, 200u << 24 | 1u << 16 | 2u << 8 | 3u, 27015},
        {"no join pending", false, "10.0.0.5:27015", false, 0, 0},
        {"no text", true, nullptr, false, 0, 0},
        {"not an address", true, "farm", false, 0, 0},
        // Read without bounds, these two would name 127.0.0.1:27015.
        {"a number above 255", true, "126.256.0.1:27015", false, 0, 0},
        {"a port above 65535", true, "127.0.0.1:92551", false, 0, 0},
        {"port 65535 has no query port", true, "127.0.0.1:65535", false, 0, 0},
        {"port 0", true, "127.0.0.1:0", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_bPendingConnect = c.pending;
        g_pServerToConnect = c.text;
        plat::OnlineAddress address{};
        ASSERT_EQ(PendingConnectAddress(&address), c.usable);
        // The address is compared only for usable texts; what a refused call leaves in it is not
        // part of the check.
        if (c.usable) {
            EXPECT_EQ(address, (plat::OnlineAddress{c.ip, c.port}));
        }
    }
    g_bPendingConnect = false;
    g_pServerToConnect = nullptr;
}
