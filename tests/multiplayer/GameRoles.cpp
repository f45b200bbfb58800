// The roles of the two-process tests: one game per process, played through
// its own window, input and device as a player plays it, on the game folder,
// per-user and runtime folders its starter made (TILLVANE_ROLE_GAME). Each
// role is a test of its own (Role.Host and Role.Guest, Role.HostQuits and
// Role.ConnectingGuest, Role.HostAdmits and Role.RelayedGuest,
// Role.HostRefuses and Role.OtherVersionGuest); the roles meet through marks
// in the shared folder (TILLVANE_ROLE_SHARED).
#include "tests/multiplayer/RoleSupport.h"

#include "multiplayer/MultiClient.h"
#include "multiplayer/MultiServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace roles;

// A quit guest is removed within 2 s of game time.
constexpr int REMOVE_FRAMES = 60;
// The host quits more than 4 s of game time after the last admission.
constexpr int STAY_FRAMES = 150;
constexpr float WALK = 6.0f;
constexpr float TAG_RAISE = 1.0f;   // a walking player's tag above his place

} // namespace

// The host: with the guest admitted it walks 6 m towards the yard's tractor
// and says where it ended; it sees the guest's quit, then quits.
TEST(Role, Host)
{
    ASSERT_NO_FATAL_FAILURE(HostGame());
    const vm::Float3 start = Player.m_vPosition;
    ASSERT_TRUE(AwaitMark("guest-looking"));

    // The walk: facing the tractor, forward held until 6 m are behind.
    const HOBJECT tractor = Engine.FindObjectByName("tractor01", false, false);
    ASSERT_NE(tractor, nullptr);
    TurnLookTo(tractor->vPosition);
    Frames(2);
    SetKey(sdltest::SC_W, CMD_FORWARD, true);
    const int walked = FramesUntil(WALK_LIMIT, [&] { return Horizontal(Player.m_vPosition, start) >= WALK; });
    SetKey(sdltest::SC_W, CMD_FORWARD, false);
    ASSERT_GE(walked, 0) << "walked " << Horizontal(Player.m_vPosition, start) << " m";
    Frames(15);
    multitest::WriteMark(Shared(), "host-walked", Point(Player.m_vPosition));

    // The guest quits: its player is removed within 2 s of game time.
    ASSERT_TRUE(AwaitMark("guest-quit"));
    EXPECT_GE(FramesUntil(REMOVE_FRAMES, [] { return Multi.m_pServer && Multi.m_pServer->PlayerCount() == 1; }), 0);
    QuitGame();
}

// The guest: page 0, the multiplayer page 160, the LAN list of page 180 once
// the host is ready; its row clicked joins the host's game. Standing aside
// the host's way, it pictures the place the host walks to before and after
// the walk (the host's figure, 6 m back at its start, out of the picture).
TEST(Role, Guest)
{
    const char* colourText = std::getenv("TILLVANE_ROLE_HOST_COLOUR");
    ASSERT_NE(colourText, nullptr);
    const uint32_t hostColour = 0xFF000000u | static_cast<uint32_t>(std::strtoul(colourText, nullptr, 16));
    vm::Float3 hostStart{};
    ASSERT_NO_FATAL_FAILURE(JoinFromLan("Guest", 23, &hostStart));
    std::string text;

    // Where the host will stand: 6 m from its start towards the tractor.
    const HOBJECT tractor = Engine.FindObjectByName("tractor01", false, false);
    ASSERT_NE(tractor, nullptr);
    const float towards = Horizontal(tractor->vPosition, hostStart);
    ASSERT_GT(towards, WALK);
    const vm::Float3 way{(tractor->vPosition.x - hostStart.x) / towards, 0.0f,
                         (tractor->vPosition.z - hostStart.z) / towards};
    vm::Float3 end{hostStart.x + way.x * WALK, 20.0f, hostStart.z + way.z * WALK};
    EPlantMgr::ProjectToGround(&end);
    // 4 m back along the way and 4 m aside: the tractor stands behind the
    // host's figure, his start far out of the picture.
    vm::Float3 stand{end.x - way.x * 4.0f - way.z * 4.0f, 20.0f, end.z - way.z * 4.0f + way.x * 4.0f};
    EPlantMgr::ProjectToGround(&stand);
    StandAndLook(stand, {end.x, end.y + 1.0f, end.z});
    float x = 0.0f, y = 0.0f;
    const bool startShown = worldtest::ScreenPoint(HostAvatar().vPosition, WIDTH, HEIGHT, &x, &y) && x >= 0.0f &&
                            x < WIDTH && y >= 0.0f && y < HEIGHT;
    ASSERT_FALSE(startShown) << "the host's start at " << x << ", " << y;

    // Pixels of the host's colour in a box of the picture, at any brightness
    // from a third up (the small tag's strokes cover their pixels in part).
    const auto tagPixels = [&](const Picture& p, int x0, int y0, int x1, int y1) {
        const float r = float(hostColour >> 16 & 0xFF), g = float(hostColour >> 8 & 0xFF);
        const float b = float(hostColour & 0xFF);
        int n = 0;
        for (int py = std::max(0, y0); py <= std::min(p.h - 1, y1); ++py)
            for (int px = std::max(0, x0); px <= std::min(p.w - 1, x1); ++px) {
                const uint8_t* c = &p.rgba[(size_t(py) * size_t(p.w) + size_t(px)) * 4];
                const float k = float(c[0]) / r;
                n += k > 0.33f && k <= 1.0f && std::abs(c[1] - k * g) < 20.0f && std::abs(c[2] - k * b) < 24.0f ? 1 : 0;
            }
        return n;
    };
    const std::string shared = Shared();
    const Picture before = Shoot(shared + "/guest-before.png");
    const Picture beforeHud = Shoot(shared + "/guest-before-hud.png", false, true);
    EXPECT_EQ(tagPixels(beforeHud, 0, 0, WIDTH - 1, HEIGHT - 1), 0);
    multitest::WriteMark(shared, "guest-looking");

    ASSERT_TRUE(AwaitMark("host-walked", &text));
    const vm::Float3 hostEnd = ReadPoint(text);
    ASSERT_GE(FramesUntil(WALK_LIMIT, [&] { return Horizontal(HostAvatar().vPosition, hostEnd) < 0.3f; }), 0)
        << "the host's figure at " << Point(HostAvatar().vPosition) << ", the host at " << text;
    Frames(5);
    EXPECT_EQ(HostAvatar().dwColor, hostColour);
    const Picture after = Shoot(shared + "/guest-after.png");
    const Picture afterHud = Shoot(shared + "/guest-after-hud.png", false, true);

    // The figure: its box differs from the picture before.
    ScreenBox figure(WIDTH, HEIGHT);
    figure.AddCorners(HostAvatar().hObject);
    ASSERT_GT(figure.Area(), 0u);
    EXPECT_GT(figure.Differing(before, after), figure.Area() / 8) << "the figure's box " << figure.x0 << ", "
                                                                   << figure.y0 << " - " << figure.x1 << ", "
                                                                   << figure.y1;
    // The name tag: the host's colour around its projected place, 1 m above
    // the walking figure's place, and nowhere else.
    const vm::Float3 tag{HostAvatar().vPosition.x, HostAvatar().vPosition.y + TAG_RAISE, HostAvatar().vPosition.z};
    ASSERT_TRUE(worldtest::ScreenPoint(tag, WIDTH, HEIGHT, &x, &y));
    const int near = tagPixels(afterHud, int(x) - 50, int(y) - 16, int(x) + 50, int(y) + 16);
    EXPECT_GT(near, 10) << "the tag at " << x << ", " << y;
    EXPECT_EQ(tagPixels(afterHud, 0, 0, WIDTH - 1, HEIGHT - 1), near);

    QuitGame();
    multitest::WriteMark(shared, "guest-quit");
}

// The host of a "+connect" join: it admits the guest and, once the guest
// plays in its world, plays on more than 4 s and quits, then says so.
TEST(Role, HostQuits)
{
    ASSERT_NO_FATAL_FAILURE(HostGame());
    ASSERT_TRUE(AwaitMark("guest-in-game"));
    Frames(STAY_FRAMES);
    QuitGame();
    multitest::WriteMark(Shared(), "host-quit");
}

// A guest started with "+connect 127.0.0.1:<game port>" once the host is
// ready: it joins from the first frame; when the host has quit, its game
// server is gone (the client's state 10).
TEST(Role, ConnectingGuest)
{
    ASSERT_NO_FATAL_FAILURE(JoinByConnect("Connecting guest", 29));
    ASSERT_TRUE(AwaitMark("host-quit"));
    EXPECT_GE(FramesUntil(PEER_LIMIT, [] { return Multi.m_pGameClient->GameState() == CLIENT_FAILED; }), 0);
    QuitGame();
}

// The host of a join through a relay: it admits the guest and quits once the
// guest plays in its world (a quit's goodbye may be lost on the way, so
// neither waits for the other's).
TEST(Role, HostAdmits)
{
    ASSERT_NO_FATAL_FAILURE(HostGame());
    ASSERT_TRUE(AwaitMark("guest-in-game"));
    QuitGame();
}

// A guest whose "+connect" names a relay in front of the host's ports: it
// joins, plays in the host's world and quits.
TEST(Role, RelayedGuest)
{
    ASSERT_NO_FATAL_FAILURE(JoinByConnect("Relayed guest", 31));
    QuitGame();
}

// The host of a game another protocol version asks to join: its server
// refuses the guest and keeps its one player; it quits when the guest has
// been refused.
TEST(Role, HostRefuses)
{
    ASSERT_NO_FATAL_FAILURE(StartHostGame());
    ASSERT_TRUE(AwaitMark("guest-refused"));
    Frames(15);
    EXPECT_EQ(Multi.m_pServer->PlayerCount(), 1u);
    QuitGame();
}

// A game of another protocol version (TILLVANE_ROLE_PROTOCOL_VERSION) started
// with "+connect": the host is listed, its world starts, but the connection
// fails at the hello and the guest is never admitted.
static bool s_bConnectionFailed = false;

TEST(Role, OtherVersionGuest)
{
    SetMultiConsoleHook([](const char* text) {
        s_bConnectionFailed = s_bConnectionFailed || std::strstr(text, "Failed to make P2P connection") == text;
    });
    ASSERT_NO_FATAL_FAILURE(StartConnectingGame("Guest of another version", 37));
    ASSERT_GE(FramesUntil(PEER_LIMIT, [] { return s_bConnectionFailed; }), 0);
    Frames(15);
    EXPECT_NE(Multi.m_pGameClient->ConnectionState(), CONNECTION_CONNECTED);
    EXPECT_NE(Multi.m_pGameClient->GameState(), CLIENT_IN_GAME);
    EXPECT_EQ(HostAvatar().hObject, nullptr);
    SetMultiConsoleHook(nullptr);
    multitest::WriteMark(Shared(), "guest-refused");
    QuitGame();
}
