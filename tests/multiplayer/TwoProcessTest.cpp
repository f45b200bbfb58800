// Two games as two processes on one machine: the host starts a game with the
// host box ticked, the guest finds it on the LAN list and joins it, sees the
// host walk with his name tag in the host's colour, and quits; the host sees
// the guest admitted and removed. The roles play in the role program
// (GameRoles.cpp); this test starts them and reads their logs.
#include "tests/multiplayer/GameProcess.h"
#include "tests/multiplayer/OnlineTestSupport.h"
#include "tests/TestSupport.h"

#include "platform/os/Os.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

// The whole test's limit (the processes are killed past it); the sanitizer
// builds run several times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int TEST_LIMIT_SECONDS = 600;
#else
constexpr int TEST_LIMIT_SECONDS = 100;
#endif

// The host's tag colour, unlike the sample's: "multi_color.txt" of its folder.
constexpr const char* HOST_COLOUR_FILE = "255\r\n48\r\n208\r\n";
constexpr const char* HOST_COLOUR = "FF30D0";

int Count(const std::string& log, const std::string& text)
{
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(TwoProcesses, AGuestFindsTheHostOnTheLanJoinsSeesHimWalkAndQuits)
{
    const std::string root = testsupport::MakeTempFolder("twoproc");
    const std::string shared = root + "/shared";
    std::filesystem::create_directories(shared);
    const uint16_t port = onlinetest::FreePortPair();
    ASSERT_NE(port, 0);
    {
        multitest::CGameProcess host(root, "host"), guest(root, "guest");
        host.WriteOnlineSettings("Host", port);
        guest.WriteOnlineSettings("Guest", port);
        testsupport::WriteWholeFile(host.GameFolder() + "/scripts/multi_color.txt", HOST_COLOUR_FILE);
        ASSERT_TRUE(host.Start("Host", shared));
        ASSERT_TRUE(guest.Start("Guest", shared, {std::string("TILLVANE_ROLE_HOST_COLOUR=") + HOST_COLOUR}));

        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            const bool hostDone = host.Finished(), guestDone = guest.Finished();
            if (hostDone && guestDone)
                break;
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(TEST_LIMIT_SECONDS)) {
                ADD_FAILURE() << "past the test's limit of " << TEST_LIMIT_SECONDS << " s";
                host.Kill();
                guest.Kill();
                break;
            }
            plat::SleepMs(20);
        }
        EXPECT_EQ(host.ExitCode(), 0) << host.Output();
        EXPECT_EQ(guest.ExitCode(), 0) << guest.Output();

        const std::string hostLog = host.Log(), guestLog = guest.Log();
        EXPECT_EQ(Count(hostLog, "\nAuth completed for a client\n"), 2) << hostLog;
        EXPECT_EQ(Count(hostLog, "\nRemoving player\n"), 1);
        EXPECT_NE(guestLog.find("\nRound-trip ping time to server"), std::string::npos) << guestLog;
        EXPECT_NE(guestLog.find("\nDodaje avatar #0\n"), std::string::npos) << guestLog;
        EXPECT_TRUE(std::filesystem::exists(shared + "/guest-after.png"));
    }
    if (!::testing::Test::HasFailure())
        testsupport::RemoveTree(root);
}
