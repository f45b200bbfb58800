/*
 * Drives one game process as the host or a guest of a multi-process test, by clicking through the
 * menu and running frames until a state is reached. The processes meet through marks in a shared
 * folder: the host writes "host-ready" once its server has admitted its own client, and the guests
 * wait for it before joining. A fatal gtest assertion leaves just the function it stands in, so
 * the steps call each other inside ASSERT_NO_FATAL_FAILURE. OpenGame comes before any page or
 * world step, and main builds the globals around the whole run.
 */
#include "tests/multiplayer/RoleSupport.h"

#include "core/app/App.h"
#include "core/app/Globals.h"
#include "core/base/TextMgr.h"
#include "multiplayer/MultiClient.h"
#include "multiplayer/MultiServer.h"
#include "multiplayer/OnlineClient.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

namespace {

// Roles store lambdas here that capture their locals by reference, so an empty function has to be
// handed in before those locals end.
std::function<void()> s_FrameWatch;

} // namespace

namespace playtest {

// In the menu and through the world's start every frame is drawn (the menu
// acts on the rows it draws, the world takes in its workers' results at
// drawing); in the running world only the pictured frames are.
void Frames(int count)
{
    // The failure check ends the loop early, so a wait that has already failed does not run out
    // its remaining frames.
    for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i) {
        if (Menu.m_bOn || !Engine.m_bWorldLoaded || MainGame.m_StartupFrames <= STARTUP_MULTI_RUNNING)
            DrawFrames(1);
        else
            MainLoopFrame();
        // Called after the frame, so the watch sees its finished state. The test is needed because
        // calling an empty std::function throws.
        if (s_FrameWatch)
            s_FrameWatch();
    }
}

} // namespace playtest

namespace {

// The protocol version the role's layer speaks: the game's own, or another
// one its starter names (TILLVANE_ROLE_PROTOCOL_VERSION), for a game of
// another version.
uint32_t ProtocolVersion()
{
    const char* text = std::getenv("TILLVANE_ROLE_PROTOCOL_VERSION");
    // An unset variable gives the game's own version, but text without leading digits gives 0,
    // since strtoul reports no error here.
    return text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : plat::ONLINE_PROTOCOL_VERSION;
}

} // namespace

namespace roles {

void SetFrameWatch(std::function<void()> watch) { s_FrameWatch = std::move(watch); }

// main refuses to run the tests when the variable is unset, which is why the pointer goes into the
// string unchecked.
std::string Shared() { return std::getenv("TILLVANE_ROLE_SHARED"); }

bool AwaitMark(const char* name, std::string* text)
{
    const std::string shared = Shared();
    // The game keeps running its frames between looks. At 1/30 s a frame, 6000 frames are 200 s of
    // game time.
    return FramesUntil(PEER_LIMIT, [&] { return multitest::ReadMark(shared, name, text); }) >= 0;
}

std::string Point(const vm::Float3& p)
{
    char text[96];
    // Three decimals travel through the mark, so ReadPoint gets 1.235 back for 1.2346.
    std::snprintf(text, sizeof(text), "%.3f %.3f %.3f", p.x, p.y, p.z);
    return text;
}

vm::Float3 ReadPoint(const std::string& text)
{
    vm::Float3 p{};
    // Coordinates that cannot be read stay 0, so an empty text yields the origin.
    std::istringstream(text) >> p.x >> p.y >> p.z;
    return p;
}

// Height is left out: (0, 5, 0) and (3, 0, 4) are 5 apart.
float Horizontal(const vm::Float3& a, const vm::Float3& b) { return std::hypot(a.x - b.x, a.z - b.z); }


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
    // The focus event is queued, and HandleMessages takes it in before the first frame runs.
    sdltest::PushFocus(true);
    HandleMessages();
}

void QuitGame()
{
    frametest::CInputGame::Close();
    OnlineShutdown();
    ReleaseFixedRandomSeed();
}

// Needs the profiles page and ends on the main page. The name is typed as `typed` but its row is
// found as `shown`, which differs in case: "host" is listed as "HOST".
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

void AwaitWorld()
{
    // The exact opposite of the condition under which Frames draws every frame, so the start-up is
    // drawn to its end.
    ASSERT_GE(FramesUntil(WORLD_LIMIT,
                          [] { return Engine.m_bWorldLoaded && MainGame.m_StartupFrames > STARTUP_MULTI_RUNNING; }),
              0);
    DrawUntilFadedIn();
}

// Slot 0 is the host's. Its hObject is null until the host's figure exists in this world, which is
// what the joins wait for.
const strMultiAvatar& HostAvatar() { return Multi.m_Avatars[0]; }

void StartHostGame(const std::function<void()>& beforeReady)
{
    ASSERT_NO_FATAL_FAILURE(OpenGame("Host", 11));
    ASSERT_NO_FATAL_FAILURE(MakeProfile("host", "HOST"));
    ASSERT_NO_FATAL_FAILURE(Click(">MMFree"));
    ExpectPage(PAGE_WORLD_CHOICE);
    // The item is looked up by the blanks and the translated text together, so both must match the
    // menu's label.
    const std::string box = std::string("       ") + TextMgr.GetText(">MI02");
    ASSERT_NO_FATAL_FAILURE(ClickItem(ItemCalled(box.c_str())));
    ExpectPage(PAGE_WORLD_CHOICE);
    // The box must be ticked before the map is clicked, because that click starts the world.
    ASSERT_EQ(Menu.m_bHostGame, 1);
    ASSERT_NO_FATAL_FAILURE(Click(">MEurope"));
    ASSERT_NO_FATAL_FAILURE(AwaitWorld());
    ASSERT_EQ(Multi.m_bHost, 1);
    ASSERT_GE(FramesUntil(WORLD_LIMIT, [] { return Multi.m_pServer && Multi.m_pServer->PlayerCount() == 1; }), 0);
    // Runs before the marks are written, so a guest waiting for "host-ready" joins a world that
    // already has these changes.
    if (beforeReady) {
        ASSERT_NO_FATAL_FAILURE(beforeReady());
    }
    // Written before "host-ready", so a guest that has seen that mark can read the server's
    // identity without another wait.
    multitest::WriteMark(Shared(), "host-server", std::to_string(Multi.m_pServer->ServerId()));
    multitest::WriteMark(Shared(), "host-ready", Point(Player.m_vPosition));
}

void HostGame(uint32_t players)
{
    ASSERT_NO_FATAL_FAILURE(StartHostGame());
    // The count includes the host, so 2 waits for one guest. The match is exact: a higher count
    // does not end the wait.
    ASSERT_GE(FramesUntil(PEER_LIMIT, [&] { return Multi.m_pServer && Multi.m_pServer->PlayerCount() == players; }), 0);
}

void JoinFromLan(const char* title, uint32_t seed, vm::Float3* hostStart)
{
    ASSERT_NO_FATAL_FAILURE(OpenGame(title, seed));
    ASSERT_NO_FATAL_FAILURE(MakeProfile("guest", "GUEST"));
    ASSERT_NO_FATAL_FAILURE(Click(">MI05"));
    ExpectPage(PAGE_MULTIPLAYER);
    std::string text;
    ASSERT_TRUE(AwaitMark("host-ready", &text));
    if (hostStart)
        *hostStart = ReadPoint(text);
    ASSERT_NO_FATAL_FAILURE(Click(">MI06"));
    ExpectPage(PAGE_SERVERS_LAN);
    ASSERT_GE(FramesUntil(LIST_LIMIT, [] { return Menu.m_pServers != nullptr && Menu.m_fPageTimer > 1.5f; }), 0);
    // The click below goes by position and not by name, so a second game in the list could put the
    // wrong one in the first row.
    ASSERT_EQ(Menu.m_iServerCount, 1);

    // The first row clicked.
    const float sx = g_Settings.UIScaleX, sy = g_Settings.UIScaleY;
    // The position is given in unscaled layout units: at a scale of 0.5 the pointer goes to pixel
    // (150, 105).
    ASSERT_NO_FATAL_FAILURE(PointAtPixel(300.0f * sx, 210.0f * sy));
    SetLeftMouseButton(true);
    Frames(2);
    SetLeftMouseButton(false);
    Frames(2);
    ASSERT_EQ(Multi.m_bMultiOn, 1);
    ASSERT_EQ(Multi.m_bHost, 0);
    ASSERT_NO_FATAL_FAILURE(AwaitWorld());
    ASSERT_GE(FramesUntil(PEER_LIMIT, [] { return HostAvatar().hObject != nullptr; }), 0);
}

void StartConnectingGame(const char* title, uint32_t seed, const char* after)
{
    const char* address = std::getenv("TILLVANE_ROLE_CONNECT");
    ASSERT_NE(address, nullptr);
    const std::string shared = Shared();
    bool ready = false;
    // Sleeps instead of running frames, as no game is open yet. 3000 looks 20 ms apart give up
    // after about a minute.
    for (int i = 0; i < LOOKS_BEFORE_START && !ready; ++i) {
        ready = multitest::ReadMark(shared, after);
        if (!ready)
            plat::SleepMs(20);
    }
    ASSERT_TRUE(ready);
    std::snprintf(g_CommandLine, sizeof(g_CommandLine), "+connect %s", address);
    ParseConnectOption(g_CommandLine, &g_pServerToConnect);
    ASSERT_NE(g_pServerToConnect, nullptr);
    // Set before OpenGame, so that the request is in place when the first frame runs. No profile
    // is made and no menu row clicked on this way in.
    g_bPendingConnect = true;
    ASSERT_NO_FATAL_FAILURE(OpenGame(title, seed));
    ASSERT_NO_FATAL_FAILURE(AwaitWorld());
    ASSERT_EQ(Multi.m_bHost, 0);
}

void JoinByConnect(const char* title, uint32_t seed, const char* after)
{
    ASSERT_NO_FATAL_FAILURE(StartConnectingGame(title, seed, after));
    ASSERT_GE(FramesUntil(PEER_LIMIT, [] { return HostAvatar().hObject != nullptr; }), 0);
    ASSERT_GE(FramesUntil(PEER_LIMIT, [] { return Multi.m_pGameClient->GameState() == CLIENT_IN_GAME; }), 0);
    multitest::WriteMark(Shared(), "guest-in-game");
}

} // namespace roles

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const char* game = std::getenv("TILLVANE_ROLE_GAME");
    // Checked before any test runs. The exit code 2 differs from the 0 or 1 of RUN_ALL_TESTS.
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
