// The role program of the multi-process tests: one game per process, played
// through its own window, input and device as a player plays it, on the game
// folder, per-user and runtime folders its starter made (TILLVANE_ROLE_GAME).
// Each role is a test of its own (Role.Host and Role.Guest, Role.HostQuits
// and Role.ConnectingGuest, Role.HostAdmits and Role.RelayedGuest,
// Role.HostRefuses and Role.OtherVersionGuest); the roles meet through marks
// in the shared folder (TILLVANE_ROLE_SHARED). Every wait is counted in
// frames, each with its limit.
#include "tests/player/PlayTestSupport.h"
#include "tests/player/MenuPointer.h"
#include "tests/multiplayer/GameProcess.h"

#include "core/app/App.h"
#include "core/app/Globals.h"
#include "core/base/TextMgr.h"
#include "multiplayer/Multi.h"
#include "multiplayer/MultiClient.h"
#include "multiplayer/MultiServer.h"
#include "multiplayer/OnlineClient.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace playtest {

// In the menu and through the world's start every frame is drawn (the menu
// acts on the rows it draws, the world takes in its workers' results at
// drawing); in the running world only the pictured frames are.
void Frames(int count)
{
    for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i) {
        if (Menu.m_bOn || !Engine.m_bWorldLoaded || MainGame.m_StartupFrames <= STARTUP_MULTI_RUNNING)
            DrawFrames(1);
        else
            MainLoopFrame();
    }
}

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr int CMD_FORWARD = 3;

// Limits of the waits, in frames (each frame also waits for the window's
// messages): generous for a loaded machine.
constexpr int LIST_LIMIT = 120;   // the LAN list's answer and the page's age for a click
constexpr int WORLD_LIMIT = 300;
constexpr int PEER_LIMIT = 2400;   // for the other process
constexpr int WALK_LIMIT = 600;
// A quit guest is removed within 2 s of game time.
constexpr int REMOVE_FRAMES = 60;
// The host quits more than 4 s of game time after the last admission.
constexpr int STAY_FRAMES = 150;
// A bounded wait for a mark before the game runs (20 ms a look).
constexpr int LOOKS_BEFORE_START = 3000;

constexpr float WALK = 6.0f;
constexpr float TAG_RAISE = 1.0f;   // a walking player's tag above his place

std::string Shared() { return std::getenv("TILLVANE_ROLE_SHARED"); }

// Frames until the other process's mark is there; its text in `text`.
bool AwaitMark(const char* name, std::string* text = nullptr)
{
    const std::string shared = Shared();
    return FramesUntil(PEER_LIMIT, [&] { return multitest::ReadMark(shared, name, text); }) >= 0;
}

std::string Point(const vm::Float3& p)
{
    char text[96];
    std::snprintf(text, sizeof(text), "%.3f %.3f %.3f", p.x, p.y, p.z);
    return text;
}

vm::Float3 ReadPoint(const std::string& text)
{
    vm::Float3 p{};
    std::istringstream(text) >> p.x >> p.y >> p.z;
    return p;
}

float Horizontal(const vm::Float3& a, const vm::Float3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The protocol version the role's layer speaks: the game's own, or another
// one its starter names (TILLVANE_ROLE_PROTOCOL_VERSION), for a game of
// another version.
uint32_t ProtocolVersion()
{
    const char* text = std::getenv("TILLVANE_ROLE_PROTOCOL_VERSION");
    return text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : plat::ONLINE_PROTOCOL_VERSION;
}

// The game started as its entry point starts it, on the front end: the
// per-user folder named, the online layer started from its "online.cfg".
void OpenGame(const char* title, uint32_t seed)
{
    ASSERT_NO_FATAL_FAILURE(frametest::CFrameDevice::Open(title, WIDTH, HEIGHT));
    g_Automation.fixedFrameTime = FRAME_TIME;
    InitApplication();
    FixRandomSeed(seed);
    ProfileMgr.LoadAll();
    ASSERT_TRUE(OnlineInit(ProtocolVersion()));
    CreateDirectInput();
    Engine.Init();
    MainGame.Init();
    // The fields' lowest detail: the software rasteriser tessellates on one thread.
    g_Settings.FieldDetailLevel = 0;
    g_Settings.GameActive = 1;
    sdltest::PushFocus(true);
    HandleMessages();
}

// The game quits as its entry point ends it: the world left, the engine shut
// down, then the online layer (which says goodbye to its peers).
void QuitGame()
{
    frametest::CInputGame::Close();
    OnlineShutdown();
    ReleaseFixedRandomSeed();
}

// A new profile of the name made and chosen: the main menu shows.
void MakeProfile(const char* typed, const char* shown)
{
    ExpectPage(PAGE_PROFILES);
    ASSERT_NO_FATAL_FAILURE(Click(">M08"));
    sdltest::PushText(typed);
    Frames(2);
    sdltest::PushKeyPress(sdltest::SC_RETURN);
    Frames(2);
    ASSERT_NO_FATAL_FAILURE(Click(shown));
    ASSERT_NO_FATAL_FAILURE(Click(">M07"));
    ExpectPage(PAGE_MAIN);
}

// Frames until the world runs past its start-up frames, then drawn frames
// until its fade-in lets the keys act.
void AwaitWorld()
{
    ASSERT_GE(FramesUntil(WORLD_LIMIT,
                          [] { return Engine.m_bWorldLoaded && MainGame.m_StartupFrames > STARTUP_MULTI_RUNNING; }),
              0);
    DrawUntilFadedIn();
}

const strMultiAvatar& HostAvatar() { return Multi.m_Avatars[0]; }

// The host's start: a free game on ">MEurope" with the host box ticked; once
// its listen server runs (its own client admitted) it says "ready" with
// where it stands.
void StartHostGame()
{
    ASSERT_NO_FATAL_FAILURE(OpenGame("Host", 11));
    ASSERT_NO_FATAL_FAILURE(MakeProfile("host", "HOST"));
    ASSERT_NO_FATAL_FAILURE(Click(">MMFree"));
    ExpectPage(PAGE_WORLD_CHOICE);
    const std::string box = std::string("       ") + TextMgr.GetText(">MI02");
    ASSERT_NO_FATAL_FAILURE(ClickItem(ItemCalled(box.c_str())));
    ExpectPage(PAGE_WORLD_CHOICE);
    ASSERT_EQ(Menu.m_bHostGame, 1);
    ASSERT_NO_FATAL_FAILURE(Click(">MEurope"));
    ASSERT_NO_FATAL_FAILURE(AwaitWorld());
    ASSERT_EQ(Multi.m_bHost, 1);
    ASSERT_GE(FramesUntil(WORLD_LIMIT, [] { return Multi.m_pServer && Multi.m_pServer->PlayerCount() == 1; }), 0);
    multitest::WriteMark(Shared(), "host-ready", Point(Player.m_vPosition));
}

// The host's start, then the guest admitted: two players.
void HostGame()
{
    ASSERT_NO_FATAL_FAILURE(StartHostGame());
    ASSERT_GE(FramesUntil(PEER_LIMIT, [] { return Multi.m_pServer && Multi.m_pServer->PlayerCount() == 2; }), 0);
}

// A guest started with "+connect <TILLVANE_ROLE_CONNECT>" once the host is
// ready: it asks for the internet list on its first frame and starts the
// world of the game found at that address.
void StartConnectingGame(const char* title, uint32_t seed)
{
    const char* address = std::getenv("TILLVANE_ROLE_CONNECT");
    ASSERT_NE(address, nullptr);
    const std::string shared = Shared();
    bool ready = false;
    for (int i = 0; i < LOOKS_BEFORE_START && !ready; ++i) {
        ready = multitest::ReadMark(shared, "host-ready");
        if (!ready)
            plat::SleepMs(20);
    }
    ASSERT_TRUE(ready);
    std::snprintf(g_CommandLine, sizeof(g_CommandLine), "+connect %s", address);
    ParseConnectOption(g_CommandLine, &g_pServerToConnect);
    ASSERT_NE(g_pServerToConnect, nullptr);
    g_bPendingConnect = true;
    ASSERT_NO_FATAL_FAILURE(OpenGame(title, seed));
    ASSERT_NO_FATAL_FAILURE(AwaitWorld());
    ASSERT_EQ(Multi.m_bHost, 0);
}

// The "+connect" guest admitted: the host's figure there, the game played;
// it says "in game".
void JoinByConnect(const char* title, uint32_t seed)
{
    ASSERT_NO_FATAL_FAILURE(StartConnectingGame(title, seed));
    ASSERT_GE(FramesUntil(PEER_LIMIT, [] { return HostAvatar().hObject != nullptr; }), 0);
    ASSERT_GE(FramesUntil(PEER_LIMIT, [] { return Multi.m_pGameClient->GameState() == CLIENT_IN_GAME; }), 0);
    multitest::WriteMark(Shared(), "guest-in-game");
}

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
    ASSERT_NO_FATAL_FAILURE(OpenGame("Guest", 23));
    ASSERT_NO_FATAL_FAILURE(MakeProfile("guest", "GUEST"));
    ASSERT_NO_FATAL_FAILURE(Click(">MI05"));
    ExpectPage(PAGE_MULTIPLAYER);
    std::string text;
    ASSERT_TRUE(AwaitMark("host-ready", &text));
    const vm::Float3 hostStart = ReadPoint(text);
    ASSERT_NO_FATAL_FAILURE(Click(">MI06"));
    ExpectPage(PAGE_SERVERS_LAN);
    ASSERT_GE(FramesUntil(LIST_LIMIT, [] { return Menu.m_pServers != nullptr && Menu.m_fPageTimer > 1.5f; }), 0);
    ASSERT_EQ(Menu.m_iServerCount, 1);

    // The first row clicked.
    const float sx = g_Settings.UIScaleX, sy = g_Settings.UIScaleY;
    ASSERT_NO_FATAL_FAILURE(PointAtPixel(300.0f * sx, 210.0f * sy));
    SetLeftMouseButton(true);
    Frames(2);
    SetLeftMouseButton(false);
    Frames(2);
    ASSERT_EQ(Multi.m_bMultiOn, 1);
    ASSERT_EQ(Multi.m_bHost, 0);
    ASSERT_NO_FATAL_FAILURE(AwaitWorld());
    ASSERT_GE(FramesUntil(PEER_LIMIT, [] { return HostAvatar().hObject != nullptr; }), 0);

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

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const char* game = std::getenv("TILLVANE_ROLE_GAME");
    if (!game || !std::getenv("TILLVANE_ROLE_SHARED")) {
        std::fprintf(stderr, "TILLVANE_ROLE_GAME and TILLVANE_ROLE_SHARED name the game and shared folders\n");
        return 2;
    }
    plat::SetStartFolder(game);
    ConstructGlobals();
    const int result = RUN_ALL_TESTS();
    DestroyGlobals();
    return result;
}
