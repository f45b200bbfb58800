// The roles of the multiplayer soak (bench/MultiSoakBench.cpp): the farm
// test's play looped for TILLVANE_SOAK_FRAMES frames of play (default ten
// minutes at 1/30 s), then a quiet minute, then each world dumped.
//  - Role.SoakHost starts the game with the host box, admits guest A (LAN
//    page) and guest B ("+connect"), buys a tractor, tows "trailer01" with
//    "tractor01" and buys "field02" as the farm test's host does; then, until
//    its frames have passed, gets into "tractor01", unhitches or hitches the
//    trailer with Q and gets out again.
//  - Role.SoakGuestA works strips of "field01" with the bought tractor and
//    "cultivator01" as the farm test's guest A does, each strip 5 m east of
//    the one before (six strips, then from the first again), until its
//    frames have passed.
//  - Role.SoakGuestB joins by "+connect" and watches.
// Each says "records-begin-<role>" with the records its layers sent and read
// so far once the play begins ("tractor-bought"), and "played-<role>" when
// its play is over. Once every role's play is over, a quiet minute; then each
// says "presses-<role>" and "records-<role>"; once all have, ten seconds
// later "records-after-<role>" and "dump-<role>", and it quits once all have
// dumped.
#include "tests/multiplayer/FarmSteps.h"
#include "tests/multiplayer/WorldDump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace roles;

constexpr int DEFAULT_PLAY_FRAMES = 10 * 60 * SECOND;
constexpr int QUIET_MINUTE = 60 * SECOND;
constexpr int DELIVERY_FRAMES = 10 * SECOND;
constexpr float STRIP_STEP = 5.0f;   // metres east between guest A's strips
constexpr int STRIPS = 6;

int PlayFrames()
{
    const char* text = std::getenv("TILLVANE_SOAK_FRAMES");
    const int frames = text ? std::atoi(text) : 0;
    return frames > 0 ? frames : DEFAULT_PLAY_FRAMES;
}

// The frames since `from`.
int FramesSince(uint32_t from) { return static_cast<int>(Engine.m_FrameNumber - from); }

// Once every role's play is over: a quiet minute, then what this process
// says, its dump, and the quit.
void QuietAndDump(const char* self)
{
    multitest::WriteMark(Shared(), (std::string("played-") + self).c_str(), std::to_string(Engine.m_FrameNumber));
    // The others may play on for up to their whole play.
    for (const char* role : {"played-host", "played-guestA"}) {
        const std::string shared = Shared();
        ASSERT_GE(FramesUntil(PlayFrames() + PEER_LIMIT, [&] { return multitest::ReadMark(shared, role); }), 0)
            << role;
    }
    Frames(QUIET_MINUTE);
    WritePresses(self);
    WriteRecords(self);
    // Once every role has counted, a while for what is on its way (the
    // players' names go on being sent reliably), and the counts again.
    for (const char* role : {"records-host", "records-guestA", "records-guestB"})
        ASSERT_TRUE(AwaitMark(role)) << role;
    Frames(DELIVERY_FRAMES);
    WriteRecords((std::string("after-") + self).c_str());
    DumpAndQuit(self, {"host", "guestA", "guestB"});
}

} // namespace

TEST(Role, SoakHost)
{
    ASSERT_NO_FATAL_FAILURE(StartHostGame(SetUpYard));
    ASSERT_NO_FATAL_FAILURE(AwaitTwoGuests());
    ASSERT_TRUE(BuyTractor());
    WriteRecords("begin-host");
    const uint32_t from = Engine.m_FrameNumber;
    ASSERT_NO_FATAL_FAILURE(TowTrailer());
    ASSERT_NO_FATAL_FAILURE(BuyField("field02"));
    while (FramesSince(from) < PlayFrames())
        ASSERT_NO_FATAL_FAILURE(HitchOrUnhitchTrailer());
    QuietAndDump("host");
}

TEST(Role, SoakGuestA)
{
    HOBJECT tractor = nullptr, cultivator = nullptr;
    ASSERT_NO_FATAL_FAILURE(JoinAsGuestA(&tractor, &cultivator));
    WriteRecords("begin-guestA");
    const uint32_t from = Engine.m_FrameNumber;
    for (int strip = 0; FramesSince(from) < PlayFrames(); ++strip) {
        vm::Float3 start = WORK_START;
        start.x += STRIP_STEP * static_cast<float>(strip % STRIPS);
        ASSERT_NO_FATAL_FAILURE(WorkStrip(tractor, cultivator, start, false));
    }
    QuietAndDump("guestA");
}

TEST(Role, SoakGuestB)
{
    ASSERT_NO_FATAL_FAILURE(JoinAsGuestB());
    WriteRecords("begin-guestB");
    QuietAndDump("guestB");
}
