// The roles of the three-process farm test: a host and two guests play the
// sample farm together, then each writes what its world holds (a farm dump)
// for the test to compare.
//  - Role.FarmHost starts the game with the host box, admits guest A (LAN
//    page) and guest B ("+connect"), buys a tractor (delivered into the
//    yard), drives "tractor01", hitches "trailer01" with Q and tows it, and
//    buys "field02".
//  - Role.FarmGuestA drives the bought tractor (E), hitches "cultivator01"
//    (Q), lowers it (R), works 20 m of "field01", raises it, sets it down
//    and unhitches it.
//  - Role.FarmGuestB joins and quits once guest A is done; Role.FarmRejoiner,
//    a new process, joins into the freed slot and gets the farm anew.
// Ten quiet seconds after the rejoin every world is dumped; each process
// says how often it pressed the machine-action keys and how many machine
// actions its game sent.
#include "tests/multiplayer/FarmSteps.h"
#include "tests/multiplayer/WorldDump.h"

#include "multiplayer/MultiClient.h"
#include "multiplayer/MultiServer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace roles;

constexpr int DETAILS_FRAMES = 11 * SECOND;

void DumpPressesAndQuit(const char* self)
{
    WritePresses(self);
    roles::DumpAndQuit(self, {"host", "guestA", "rejoiner"});
}

} // namespace

TEST(Role, FarmHost)
{
    ASSERT_NO_FATAL_FAILURE(StartHostGame(SetUpYard));
    ASSERT_NO_FATAL_FAILURE(AwaitTwoGuests());
    ASSERT_TRUE(BuyTractor());
    ASSERT_NO_FATAL_FAILURE(TowTrailer());
    ASSERT_NO_FATAL_FAILURE(BuyField("field02"));

    // Guest B quits once guest A is done: its player removed, the new one may come.
    ASSERT_TRUE(AwaitMark("guestB-quit"));
    ASSERT_GE(FramesUntil(PEER_LIMIT, [] { return Multi.m_pServer->PlayerCount() == 2; }), 0);
    // The server lists itself with two players at its next details (every 10 s).
    Frames(DETAILS_FRAMES);
    multitest::WriteMark(Shared(), "guestB-gone");

    // The rejoined guest plays; ten quiet seconds.
    ASSERT_TRUE(AwaitMark("rejoiner-in-game"));
    Frames(QUIET_FRAMES);
    DumpPressesAndQuit("host");
}

TEST(Role, FarmGuestA)
{
    HOBJECT tractor = nullptr, cultivator = nullptr;
    ASSERT_NO_FATAL_FAILURE(JoinAsGuestA(&tractor, &cultivator));
    ASSERT_NO_FATAL_FAILURE(WorkStrip(tractor, cultivator, WORK_START, true));
    multitest::WriteMark(Shared(), "guestA-done");

    ASSERT_TRUE(AwaitMark("rejoiner-in-game"));
    Frames(QUIET_FRAMES);
    DumpPressesAndQuit("guestA");
}

TEST(Role, FarmGuestB)
{
    ASSERT_NO_FATAL_FAILURE(JoinAsGuestB());
    ASSERT_TRUE(AwaitMark("guestA-done"));
    WritePresses("guestB");
    QuitGame();
    multitest::WriteMark(Shared(), "guestB-quit");
}

TEST(Role, FarmRejoiner)
{
    ASSERT_NO_FATAL_FAILURE(StartConnectingGame("Guest B again", 31, "guestB-gone"));
    ASSERT_GE(FramesUntil(PEER_LIMIT, [] { return Multi.m_pGameClient->GameState() == CLIENT_IN_GAME; }), 0);
    EXPECT_EQ(Multi.OwnSlot(), 2u);
    multitest::WriteMark(Shared(), "rejoiner-in-game");
    Frames(QUIET_FRAMES);
    DumpPressesAndQuit("rejoiner");
}

// The roles of the hostile-peers test: a host and a guest that play nothing
// themselves. Each dumps its world once the guest has the farm, again ten
// quiet seconds after the test's fake peers have sent every record wrong.
namespace {

void DumpBeforeAndAfter(const char* self)
{
    const std::string me(self);
    Frames(QUIET_FRAMES);
    multitest::WriteMark(Shared(), (me + "-before").c_str(), multitest::WriteWorldDump(multitest::TakeWorldDump()));
    ASSERT_TRUE(AwaitMark("hostile-done"));
    Frames(QUIET_FRAMES);
    multitest::WriteMark(Shared(), (me + "-after").c_str(), multitest::WriteWorldDump(multitest::TakeWorldDump()));
    for (const char* role : {"host-after", "guest-after"})
        ASSERT_TRUE(AwaitMark(role)) << role;
    QuitGame();
}

} // namespace

TEST(Role, WatchfulHost)
{
    ASSERT_NO_FATAL_FAILURE(StartHostGame());
    ASSERT_TRUE(AwaitMark("guest-in-game"));
    DumpBeforeAndAfter("host");
}

TEST(Role, WatchfulGuest)
{
    ASSERT_NO_FATAL_FAILURE(JoinByConnect("Watchful guest", 41));
    DumpBeforeAndAfter("guest");
}
