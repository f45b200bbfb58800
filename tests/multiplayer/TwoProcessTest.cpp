// Two games as two processes on one machine: the host starts a game with the
// host box ticked; a guest finds it on the LAN list and joins it, sees the
// host walk with his name tag in the host's colour, and quits, and the host
// removes him; a guest started with "+connect" joins and sees the host quit;
// a guest joins through a relay that loses and holds back datagrams; a game
// of another protocol version is refused on both sides; a friend watches the
// host plough and fills a tank. The roles play in the role program
// (GameRoles.cpp, FarmRoles.cpp, SeasonRoles.cpp); these tests start them
// and read their logs and marks.
#include "tests/multiplayer/GameProcess.h"
#include "tests/multiplayer/OnlineTestSupport.h"
#include "tests/multiplayer/WorldDump.h"
#include "tests/TestSupport.h"

#include "platform/online/Online.h"
#include "platform/os/Os.h"
#include "platform/testing/EnetPeers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The host's tag colour, unlike the sample's: "multi_color.txt" of its folder.
constexpr const char* HOST_COLOUR_FILE = "255\r\n48\r\n208\r\n";
constexpr const char* HOST_COLOUR = "FF30D0";

// The processes run until all have ended: every wait of a role is bounded in
// frames, so each ends by itself (CTest's time-out bounds the whole test).
// Once one has failed, the others are stopped: they would wait for it. One
// not started (yet) counts as ended; `relay` may start it.
// `relay`, when given, moves the datagrams of the relays between them at
// every look.
void RunAll(std::initializer_list<multitest::CGameProcess*> processes, const std::function<void()>& relay = {})
{
    for (;;) {
        bool all = true, failed = false;
        for (multitest::CGameProcess* p : processes) {
            const bool finished = p->Finished();
            all = finished && all;
            failed = failed || (finished && p->Started() && p->ExitCode() != 0);
        }
        if (all)
            break;
        if (failed) {
            for (multitest::CGameProcess* p : processes)
                p->Kill();
            break;
        }
        if (relay)
            relay();
        plat::SleepMs(relay ? 1 : 20);
    }
    for (multitest::CGameProcess* p : processes)
        if (p->Started()) {
            EXPECT_EQ(p->ExitCode(), 0) << p->Output();
        }
}

// A test's folder: each process's folders and the shared one; kept when the
// test fails. The host's and the guest's games, each with its "online.cfg"
// on the test's port pair.
class TwoProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Root = testsupport::MakeTempFolder("twoproc");
        m_Shared = m_Root + "/shared";
        std::filesystem::create_directories(m_Shared);
        m_Port = onlinetest::FreePortPair();
        ASSERT_NE(m_Port, 0);
        m_Host = std::make_unique<multitest::CGameProcess>(m_Root, "host");
        m_Guest = std::make_unique<multitest::CGameProcess>(m_Root, "guest");
        m_Host->WriteOnlineSettings("Host", m_Port);
        m_Guest->WriteOnlineSettings("Guest", m_Port);
    }
    void TearDown() override
    {
        m_Host.reset();
        m_Guest.reset();
        if (!HasFailure())
            testsupport::RemoveTree(m_Root);
    }
    // The two roles played to their ends; the guest's further "NAME=value"
    // entries; `relay` as RunAll's.
    void Play(const char* hostRole, const char* guestRole, const std::vector<std::string>& guestEnv,
              const std::function<void()>& relay = {})
    {
        ASSERT_TRUE(m_Host->Start(hostRole, m_Shared));
        ASSERT_TRUE(m_Guest->Start(guestRole, m_Shared, guestEnv));
        RunAll({m_Host.get(), m_Guest.get()}, relay);
    }
    std::string m_Root, m_Shared;
    uint16_t m_Port = 0;
    std::unique_ptr<multitest::CGameProcess> m_Host, m_Guest;
};

// The guest's "+connect" entry: 127.0.0.1 and the port.
std::string ConnectTo(uint16_t port) { return "TILLVANE_ROLE_CONNECT=127.0.0.1:" + std::to_string(port); }

int Count(const std::string& log, const std::string& text)
{
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(TwoProcesses, AGuestFindsTheHostOnTheLanJoinsSeesHimWalkAndQuits)
{
    testsupport::WriteWholeFile(m_Host->GameFolder() + "/scripts/multi_color.txt", HOST_COLOUR_FILE);
    ASSERT_NO_FATAL_FAILURE(Play("Host", "Guest", {std::string("TILLVANE_ROLE_HOST_COLOUR=") + HOST_COLOUR}));

    const std::string hostLog = m_Host->Log(), guestLog = m_Guest->Log();
    EXPECT_EQ(Count(hostLog, "\nAuth completed for a client\n"), 2) << hostLog;
    EXPECT_EQ(Count(hostLog, "\nRemoving player\n"), 1);
    EXPECT_NE(guestLog.find("\nRound-trip ping time to server"), std::string::npos) << guestLog;
    EXPECT_NE(guestLog.find("\nDodaje avatar #0\n"), std::string::npos) << guestLog;
    EXPECT_TRUE(std::filesystem::exists(m_Shared + "/guest-after-hud.png"));
}

TEST_F(TwoProcesses, AGuestJoinsByConnectAndSeesTheHostQuit)
{
    ASSERT_NO_FATAL_FAILURE(Play("HostQuits", "ConnectingGuest", {ConnectTo(m_Port)}));

    const std::string hostLog = m_Host->Log(), guestLog = m_Guest->Log();
    EXPECT_EQ(Count(hostLog, "\nAuth completed for a client\n"), 2) << hostLog;
    EXPECT_NE(guestLog.find("\nRound-trip ping time to server"), std::string::npos) << guestLog;
    EXPECT_EQ(Count(guestLog, "\nGame server has exited.\n"), 1) << guestLog;
}

// The guest's "+connect" names a relay: the host's game port behind one that
// drops three datagrams in ten each way and holds back every fifth, its
// query port behind one that passes all (the list's own tries are the
// layer's tests). The join's records still arrive: the guest is admitted.
TEST_F(TwoProcesses, AGuestJoinsThroughALossyRelay)
{
    // A pair of its own, apart from the host's (the host binds its pair later).
    uint16_t relayPort = 0;
    for (int i = 0; i < 10 && (relayPort == 0 || (relayPort <= m_Port + 1 && relayPort + 1 >= m_Port)); ++i)
        relayPort = onlinetest::FreePortPair();
    ASSERT_NE(relayPort, 0);
    onlinetest::LossyProxy game(m_Port, 20261218u, 0.30, 5, relayPort);
    onlinetest::LossyProxy queries(static_cast<uint16_t>(m_Port + 1), 1u, 0.0, 0,
                                   static_cast<uint16_t>(relayPort + 1));
    ASSERT_EQ(game.Port(), relayPort);
    ASSERT_EQ(queries.Port(), relayPort + 1);
    ASSERT_NO_FATAL_FAILURE(Play("HostAdmits", "RelayedGuest", {ConnectTo(relayPort)}, [&] {
        game.Step();
        queries.Step();
    }));

    const std::string hostLog = m_Host->Log(), guestLog = m_Guest->Log();
    EXPECT_EQ(Count(hostLog, "\nAuth completed for a client\n"), 2) << hostLog;
    // (The one ping on admission and its answer go unreliably: either may be
    // lost on the way, so the guest's ping line is not asked for.)
    EXPECT_NE(guestLog.find("\nDodaje avatar #0\n"), std::string::npos) << guestLog;
    EXPECT_GT(game.dropped, 0u);
    EXPECT_GT(game.held, 0u);
}

// A guest whose game speaks the next protocol version joins by "+connect":
// each side's layer refuses the other's hello with its line, the host keeps
// its one player and the guest is never admitted.
TEST_F(TwoProcesses, AGameOfAnotherProtocolVersionIsRefusedOnBothSides)
{
    const uint32_t ours = plat::ONLINE_PROTOCOL_VERSION, other = ours + 1;
    ASSERT_NO_FATAL_FAILURE(Play("HostRefuses", "OtherVersionGuest",
                                 {ConnectTo(m_Port), "TILLVANE_ROLE_PROTOCOL_VERSION=" + std::to_string(other)}));

    char hostLine[80], guestLine[80];
    std::snprintf(hostLine, sizeof(hostLine), "\nRefused: protocol version %u, this game speaks %u\n", other, ours);
    std::snprintf(guestLine, sizeof(guestLine), "\nRefused: protocol version %u, this game speaks %u\n", ours, other);
    const std::string hostOutput = m_Host->Output(), guestOutput = m_Guest->Output();
    EXPECT_NE(hostOutput.find(hostLine), std::string::npos) << hostOutput;
    EXPECT_NE(guestOutput.find(guestLine), std::string::npos) << guestOutput;
    const std::string hostLog = m_Host->Log(), guestLog = m_Guest->Log();
    EXPECT_EQ(Count(hostLog, "\nAuth completed for a client\n"), 1) << hostLog;
    EXPECT_EQ(Count(guestLog, "\nRound-trip ping time to server"), 0) << guestLog;
    EXPECT_NE(guestLog.find("\nFailed to make P2P connection, quiting server\n"), std::string::npos) << guestLog;
}

// Three players farm together: the host buys a tractor, tows "trailer01" and
// buys "field02"; guest A (from the LAN page) works 20 m of "field01" with the
// bought tractor and "cultivator01"; guest B ("+connect") quits and a new
// process rejoins into its slot. After ten quiet seconds the worlds agree:
// each vehicle once, the same partners, lift, work and tipping states, poses
// within 0.5 m and 5 degrees, the same field flags and cells (the rejoined
// guest got field01's work by the stream), no traffic car; each player's
// money is his own; each game sent one machine action per press of its own.
TEST_F(TwoProcesses, ThreePlayersFarmTogetherAndTheirWorldsAgree)
{
    multitest::CGameProcess guestB(m_Root, "guestB"), rejoiner(m_Root, "rejoiner");
    guestB.WriteOnlineSettings("GuestB", m_Port);
    rejoiner.WriteOnlineSettings("GuestB", m_Port);
    ASSERT_TRUE(m_Host->Start("FarmHost", m_Shared));
    ASSERT_TRUE(m_Guest->Start("FarmGuestA", m_Shared));
    ASSERT_TRUE(guestB.Start("FarmGuestB", m_Shared, {ConnectTo(m_Port)}));
    bool rejoined = false;
    // Guest B's process ended well: the new one starts.
    RunAll({m_Host.get(), m_Guest.get(), &guestB, &rejoiner}, [&] {
        if (!rejoined && guestB.Finished() && guestB.ExitCode() == 0)
            rejoined = rejoiner.Start("FarmRejoiner", m_Shared, {ConnectTo(m_Port)});
    });
    ASSERT_TRUE(rejoined);

    multitest::WorldDump dumps[3];
    const char* roles[3] = {"host", "guestA", "rejoiner"};
    for (int i = 0; i < 3; ++i) {
        std::string text;
        ASSERT_TRUE(multitest::ReadMark(m_Shared, (std::string("dump-") + roles[i]).c_str(), &text)) << roles[i];
        ASSERT_TRUE(multitest::ReadWorldDump(text, &dumps[i])) << roles[i];
    }
    EXPECT_GE(dumps[0].vehicles.size(), 8u);
    // field01 was worked (the rejoined guest got the work by the stream) and
    // field02 bought, in every world.
    std::string text;
    ASSERT_TRUE(multitest::ReadMark(m_Shared, "field01-before", &text));
    size_t field01 = 0;
    uint64_t before = 0;
    std::istringstream(text) >> field01 >> before;
    ASSERT_TRUE(multitest::ReadMark(m_Shared, "field02-bought", &text));
    const size_t field02 = std::stoul(text);
    for (int i = 0; i < 3; ++i) {
        ASSERT_LT(std::max(field01, field02), dumps[i].fields.size()) << roles[i];
        EXPECT_NE(dumps[i].fields[field01].cells, before) << roles[i];
        EXPECT_EQ(dumps[i].fields[field02].bought, 1) << roles[i];
    }
    for (int i = 1; i < 3; ++i) {
        for (const std::string& fault : multitest::CompareWorldDumps(dumps[0], dumps[i]))
            ADD_FAILURE() << roles[i] << ": " << fault;
        EXPECT_EQ(dumps[i].money, 20000) << roles[i];
    }
    // Each game sent one machine action (512) per press of a machine-action
    // key, none for what it received: guest A pressed R three times (lower,
    // raise, set down), the others none.
    const struct {
        const char* role;
        uint64_t presses;
    } pressed[] = {{"host", 0}, {"guestA", 3}, {"guestB", 0}, {"rejoiner", 0}};
    for (const auto& p : pressed) {
        std::string text;
        ASSERT_TRUE(multitest::ReadMark(m_Shared, (std::string("presses-") + p.role).c_str(), &text)) << p.role;
        uint64_t presses = 0, sent = 0;
        std::istringstream(text) >> presses >> sent;
        EXPECT_EQ(presses, p.presses) << p.role;
        EXPECT_EQ(sent, presses) << p.role << " sent " << sent << " machine actions";
    }
    for (multitest::CGameProcess* p : {m_Host.get(), m_Guest.get(), &guestB, &rejoiner}) {
        const std::string log = p->Log();
        EXPECT_EQ(Count(log, "nie moge znalezc"), 0) << log;
        EXPECT_EQ(Count(log, "Bad message size"), 0) << log;
    }
    // Machine values come only from the world a machine works in: the host
    // gets none for its tractor and trailer but guest A's tractor's, guest A
    // none for its tractor and cultivator but the host's tractor's.
    ASSERT_TRUE(multitest::ReadMark(m_Shared, "tractor-bought", &text));
    const std::string bought = "Update TruckSynchroMulti " + text + ":";
    const std::string hostLog = m_Host->Log(), guestLog = m_Guest->Log();
    EXPECT_EQ(Count(hostLog, "Update TruckSynchroMulti tractor01:"), 0);
    EXPECT_EQ(Count(hostLog, "Update TruckSynchroMulti trailer01:"), 0);
    EXPECT_GT(Count(hostLog, bought), 0);
    EXPECT_EQ(Count(guestLog, bought), 0);
    EXPECT_EQ(Count(guestLog, "Update TruckSynchroMulti cultivator01:"), 0);
    EXPECT_GT(Count(guestLog, "Update TruckSynchroMulti tractor01:"), 0);
}

namespace {

// A vehicle's pose as a role writes it: "x y z fx fy fz".
struct Pose {
    double x = 0, y = 0, z = 0, fx = 0, fy = 0, fz = 1;
    double Yaw() const { return std::atan2(fx, fz); }
};

std::istream& operator>>(std::istream& in, Pose& p) { return in >> p.x >> p.y >> p.z >> p.fx >> p.fy >> p.fz; }

std::vector<Pose> ReadPoses(const std::string& text)
{
    std::vector<Pose> poses;
    std::istringstream in(text);
    for (Pose p; in >> p;)
        poses.push_back(p);
    return poses;
}

double Apart(const Pose& a, const Pose& b) { return std::hypot(a.x - b.x, a.z - b.z); }

double DegreesApart(const Pose& a, const Pose& b)
{
    double d = std::fabs(a.Yaw() - b.Yaw()) * 180.0 / M_PI;
    return d > 180.0 ? 360.0 - d : d;
}

// The remote vehicle's smoothing: each frame the friend's world puts the
// host's vehicle no farther than 1.2 m from the place last reported, then
// halfway there, facing the reported way; the reports are the host's poses
// at the ends of its frames. So at the end of any frame the friend's pose is
// within 0.6 m of a pose the host had, and turned as it was, but for what
// the friend's own physics step does to the placed body in that frame.
constexpr double SMOOTHING_REACH = 0.6;
constexpr double PHYSICS_SLACK = 0.05;        // metres
constexpr double HEADING_SLACK = 1.0;         // degrees, at rest
// A frame of the friend's own physics may turn the placed body a few degrees
// (3.6 seen as the host backed onto the plough).
constexpr double TURN_SLACK = 5.0;            // degrees
// Thirty halvings after the last report the friend's vehicle stands where the host's does.
constexpr double AT_REST = 0.05;
// The services fill a tank at 4 a litre, the charge cut to a whole number.
constexpr double FUEL_PRICE = 4.0;
// A vehicle's running values go to the others when one differs by more than 0.01.
constexpr double SYNC_STEP = 0.01;

} // namespace

// The season's first steps with a friend: while the host walks to the
// tractor, backs onto the plough, hitches it, drives out to field01 and
// ploughs a pass, all by keys, a friend joined by "+connect" walks to the
// front-loader tractor, climbs in and, with the tablet's services, fills its
// tank. In the friend's world field01's cells change while the host ploughs
// and end as the host's after a quiet second; the host's tractor is within
// the smoothing's reach of a pose the host had at every frame and stands
// where the host's stands at the end. The fuel costs the friend its price;
// the game shares the loader's fuel, not the money: the host sees the tank
// run down and fill again, and his money does not move.
TEST_F(TwoProcesses, AFriendSeesTheHostPloughAndFillsATankWithHisOwnMoney)
{
    ASSERT_NO_FATAL_FAILURE(Play("SeasonHost", "SeasonFriend", {ConnectTo(m_Port)}));

    std::string text;
    ASSERT_TRUE(multitest::ReadMark(m_Shared, "farm-shared", &text));
    int field = -1;
    uint64_t cellsBefore = 0;
    int32_t hostMoneyBefore = 0;
    std::istringstream(text) >> field >> cellsBefore >> hostMoneyBefore;
    struct End {
        int32_t money = 0;
        uint64_t cells = 0;
        int cellChanges = 0;
        Pose tractor;
        float loaderLeast = 0.0f, loaderFuel = 0.0f;
    } host, friendEnd;
    ASSERT_TRUE(multitest::ReadMark(m_Shared, "host-done", &text));
    std::istringstream(text) >> host.money >> host.cells >> host.cellChanges >> host.tractor >> host.loaderLeast >>
        host.loaderFuel;
    ASSERT_TRUE(multitest::ReadMark(m_Shared, "friend-done", &text));
    std::istringstream(text) >> friendEnd.money >> friendEnd.cells >> friendEnd.cellChanges >> friendEnd.tractor >>
        friendEnd.loaderFuel;

    // The cells: ploughed at the host, changing at the friend while the host
    // ploughed, alike after the quiet second.
    EXPECT_NE(host.cells, cellsBefore);
    EXPECT_GE(host.cellChanges, 3);
    EXPECT_GE(friendEnd.cellChanges, 3);
    EXPECT_EQ(friendEnd.cells, host.cells);

    // The host's tractor as the friend saw it.
    ASSERT_TRUE(multitest::ReadMark(m_Shared, "host-path", &text));
    const std::vector<Pose> hostPath = ReadPoses(text);
    ASSERT_TRUE(multitest::ReadMark(m_Shared, "friend-path", &text));
    const std::vector<Pose> seen = ReadPoses(text);
    ASSERT_FALSE(hostPath.empty());
    ASSERT_FALSE(seen.empty());
    double farthest = 0.0, worst = 0.0;
    int outside = 0;
    for (const Pose& s : seen) {
        farthest = std::max(farthest, Apart(s, seen.front()));
        double nearest = 1e9;
        for (const Pose& h : hostPath)
            if (DegreesApart(s, h) <= TURN_SLACK)
                nearest = std::min(nearest, Apart(s, h));
        worst = std::max(worst, nearest);
        outside += nearest > SMOOTHING_REACH + PHYSICS_SLACK ? 1 : 0;
    }
    EXPECT_GT(farthest, 30.0);
    EXPECT_EQ(outside, 0) << "of " << seen.size() << " poses; the worst " << worst << " m from the host's way";
    EXPECT_LT(Apart(friendEnd.tractor, host.tractor), AT_REST);
    EXPECT_LT(DegreesApart(friendEnd.tractor, host.tractor), HEADING_SLACK);

    // The purchase: the friend pays for the litres his tank lacked; the
    // host's world shows that tank run down and filled, his money as it was.
    ASSERT_TRUE(multitest::ReadMark(m_Shared, "friend-bought", &text));
    int32_t before = 0, after = 0;
    double deficit = 0.0, tank = 0.0;
    std::istringstream(text) >> before >> after >> deficit >> tank;
    EXPECT_GE(before - after, 1);
    EXPECT_NEAR(before - after, deficit * FUEL_PRICE, 1.0);
    EXPECT_EQ(friendEnd.money, after);
    EXPECT_LT(host.loaderLeast, tank - 0.25 + SYNC_STEP);
    EXPECT_GT(friendEnd.loaderFuel, tank - 0.1);
    EXPECT_NEAR(host.loaderFuel, friendEnd.loaderFuel, SYNC_STEP);
    EXPECT_EQ(host.money, hostMoneyBefore);

    for (multitest::CGameProcess* p : {m_Host.get(), m_Guest.get()}) {
        const std::string log = p->Log();
        EXPECT_EQ(Count(log, "nie moge znalezc"), 0) << log;
        EXPECT_EQ(Count(log, "Bad message size"), 0) << log;
    }
}

namespace {

using Bytes = std::vector<uint8_t>;

// Every record type and its size.
struct Kind {
    uint32_t type;
    uint32_t size;
};
constexpr Kind KINDS[] = {{1, 141},   {2, 4},     {3, 8},     {4, 1012},  {5, 4},    {6, 4},    {7, 236},
                          {8, 4},     {9, 324},   {10, 948},  {11, 1016}, {12, 984}, {501, 4},  {502, 1040},
                          {503, 332}, {505, 4},   {506, 20},  {507, 20},  {508, 33}, {509, 32}, {510, 32},
                          {511, 32},  {512, 21},  {513, 9},   {514, 44},  {515, 399}, {516, 41}, {517, 72},
                          {601, 1040}};

Bytes Filled(uint32_t type, uint32_t size, const void* pattern, size_t patternSize)
{
    Bytes b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = static_cast<const uint8_t*>(pattern)[i % patternSize];
    std::memcpy(b.data(), &type, std::min<size_t>(4, size));
    return b;
}

void Put(Bytes& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

// What the fake peers send: every type at sizes around its own and at its
// own size filled with all ones (slots above 2, unknown Pesels, counts over
// capacity, unterminated names), with NaNs and with "..\..\x.x"; a purchase
// of field 200, field work and working effects on field 200 with 127
// entries, and a peer ticket naming the host.
std::vector<Bytes> HostileRecords(plat::OnlineId host)
{
    std::vector<Bytes> out;
    const uint8_t ones = 0xFF;
    const float nan = std::nanf("");
    const char dots[] = "..\\..\\x.x";
    for (const Kind& k : KINDS) {
        for (uint32_t size : {1u, 3u, k.size - 1, k.size + 1})
            if (size >= 1 && size <= plat::ONLINE_MAX_PAYLOAD)
                out.push_back(Filled(k.type, size, &ones, 1));
        out.push_back(Filled(k.type, k.size, &ones, 1));
        out.push_back(Filled(k.type, k.size, &nan, sizeof(nan)));
        out.push_back(Filled(k.type, k.size, dots, sizeof(dots)));
    }
    Bytes buy = Filled(513, 9, "\0", 1);
    Put(buy, 4, 200);
    out.push_back(buy);
    Bytes work = Filled(514, 44, &nan, sizeof(nan));
    work[4] = 200;
    out.push_back(work);
    Bytes effects = Filled(515, 399, &ones, 1);
    Put(effects, 4, 200);
    effects[17] = 127;
    out.push_back(effects);
    Bytes ticket = Filled(601, 1040, "\0", 1);
    Put(ticket, 4, 64);
    std::memcpy(&ticket[1032], &host, sizeof(host));
    out.push_back(ticket);
    return out;
}

// The fake peers of the test process: one admitted by the host's server
// (its connection attempt, ticket and verdict), one connected but never
// admitted, and a bare ENet peer; once the host and the guest have dumped
// their worlds, all send every hostile record, then say "hostile-done".
class HostilePeers {
public:
    HostilePeers(const std::string& shared, uint16_t port) : m_Shared(shared), m_Port(port) {}
    void Step()
    {
        if (m_Stage == 0) {
            std::string id;
            if (!multitest::ReadMark(m_Shared, "host-server", &id) || !multitest::ReadMark(m_Shared, "host-ready"))
                return;
            m_Host = std::stoull(id);
            for (auto* layer : {&m_Admitted, &m_Stranger}) {
                plat::OnlineStartOptions o;
                o.settings.gamePort = static_cast<uint16_t>(m_Port + 10);
                o.loopback = true;
                *layer = plat::OnlineClient::Start(o);
                (*layer)->ConnectToServer({onlinetest::LOOPBACK, m_Port}, m_Host);
            }
            m_Raw = std::make_unique<plat::enettest::RawEnetPeer>(m_Port);
            const Bytes attempt = Filled(501, 4, "\0", 1);
            m_Admitted->Send(m_Host, attempt.data(), 4, true);
            m_Stage = 1;
        }
        Pump();
        if (m_Stage == 1 && Has(1)) {
            Bytes ticket = Filled(502, 1040, "\0", 1);
            uint32_t length = 0;
            m_Admitted->GetTicket(&ticket[8], 1024, &length);
            Put(ticket, 4, length);
            m_Admitted->Send(m_Host, ticket.data(), 1040, true);
            m_Stage = 2;
        }
        if (m_Stage == 2 && Has(3))
            m_Stage = 3;
        if (m_Stage == 3 && multitest::ReadMark(m_Shared, "host-before") &&
            multitest::ReadMark(m_Shared, "guest-before")) {
            for (const Bytes& b : HostileRecords(m_Host)) {
                for (auto* layer : {m_Admitted.get(), m_Stranger.get()})
                    layer->Send(m_Host, b.data(), static_cast<uint32_t>(b.size()), true);
                m_Raw->SendLayer(b.data(), b.size());
            }
            const Bytes huge(64 * 1024, 0xAB);
            m_Raw->SendLayer(huge.data(), huge.size());
            m_Stage = 4;
        }
        if (m_Stage >= 4 && ++m_Flushes == 500)
            multitest::WriteMark(m_Shared, "hostile-done");
    }
    bool Admitted() const { return m_Stage >= 3; }

private:
    void Pump()
    {
        for (auto* layer : {m_Admitted.get(), m_Stranger.get()}) {
            layer->Pump([](const plat::OnlineEvent&, void*) {}, nullptr);
            uint8_t buffer[plat::ONLINE_MAX_PAYLOAD];
            uint32_t size = 0;
            plat::OnlineId from = 0;
            while (layer->ReadPacket(buffer, sizeof(buffer), &size, &from))
                if (layer == m_Admitted.get() && size >= 4)
                    m_Types.push_back(buffer[0] | buffer[1] << 8);
        }
        m_Raw->Service();
    }
    bool Has(uint32_t type) const { return std::find(m_Types.begin(), m_Types.end(), type) != m_Types.end(); }

    std::string m_Shared;
    uint16_t m_Port;
    plat::OnlineId m_Host = 0;
    std::unique_ptr<plat::OnlineClient> m_Admitted, m_Stranger;
    std::unique_ptr<plat::enettest::RawEnetPeer> m_Raw;
    std::vector<uint32_t> m_Types;
    int m_Stage = 0;
    int m_Flushes = 0;
};

} // namespace

// Fake peers, one admitted and one not, and a bare ENet peer send a host and
// (through the host's forwarding) its guest every record wrong: the wrong
// sizes, 64 KB, slots above 2, unterminated names, "..\..\x.x", counts over
// capacity, field 200, NaNs, unknown Pesels, a peer ticket naming the host.
// Both games play on, and ten quiet seconds later their worlds are as before.
TEST_F(TwoProcesses, HostilePeersChangeNothing)
{
    HostilePeers peers(m_Shared, m_Port);
    ASSERT_TRUE(m_Host->Start("WatchfulHost", m_Shared));
    ASSERT_TRUE(m_Guest->Start("WatchfulGuest", m_Shared, {ConnectTo(m_Port)}));
    RunAll({m_Host.get(), m_Guest.get()}, [&] { peers.Step(); });
    EXPECT_TRUE(peers.Admitted());
    // The wrong sizes reached the host's server and were refused there.
    EXPECT_GT(Count(m_Host->Log(), "Bad message size: type 508, 32 bytes"), 0) << m_Host->Log();
    for (const char* role : {"host", "guest"}) {
        multitest::WorldDump before, after;
        std::string text;
        ASSERT_TRUE(multitest::ReadMark(m_Shared, (std::string(role) + "-before").c_str(), &text)) << role;
        ASSERT_TRUE(multitest::ReadWorldDump(text, &before));
        ASSERT_TRUE(multitest::ReadMark(m_Shared, (std::string(role) + "-after").c_str(), &text)) << role;
        ASSERT_TRUE(multitest::ReadWorldDump(text, &after));
        EXPECT_GE(before.vehicles.size(), 8u) << role;
        for (const std::string& fault : multitest::CompareWorldDumps(before, after))
            ADD_FAILURE() << role << ": " << fault;
        EXPECT_EQ(before.money, after.money) << role;
    }
}
