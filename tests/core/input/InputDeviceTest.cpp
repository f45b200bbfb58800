// The input devices through the game's own window and device on the headless
// driver: events pushed into the window's queue as the system sends them,
// handled by the window procedure and the input timer as the main loop
// handles them, with the farm yard loaded and ready. Also the controllers on
// SDL's virtual joysticks, and the loading screen as drawn on the device.
#include "platform/testing/SdlEvents.h"
#include "tests/render/frame/InputGameSupport.h"

#include "core/app/Automation.h"
#include "core/app/WinMain.h"
#include "core/engine/Debug.h"
#include "core/engine/LoadingScreen.h"
#include "core/input/CommandMgr.h"
#include "core/input/Controllers.h"
#include "core/input/Mouse.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/input/Input.h"
#include "platform/os/Os.h"
#include "render/frame/Rect.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;
constexpr double FRAME_TIME = 0.02;
constexpr uint32_t READY_FRAMES = 25;

using frametest::HandleMessages;
using frametest::HandleMessagesUntil;

void Frame()
{
    HandleMessages(5ms);
    ASSERT_TRUE(Engine.UpdateFrameTime());
    RunFrame();
}

std::string Log()
{
    return testsupport::ReadWholeFile(plat::NativePath("!console.txt"));
}

class InputDevices : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(
            frametest::CInputGame::Open("Tillvane input test", WIDTH, HEIGHT, FRAME_TIME, "worlds\\land.w"));
        for (uint32_t i = 0; i < READY_FRAMES; ++i)
            Frame();
        ASSERT_EQ(Engine.m_bWorldReady, 1);
        // The offscreen window never gets the focus by itself.
        sdltest::PushFocus(true);
        HandleMessages();
    }

    static void TearDownTestSuite() { frametest::CInputGame::Close(); }

    void SetUp() override
    {
        g_Settings.WarzywnikEnable = 0;
        Console.m_bOpen = 0;
    }
};

TEST_F(InputDevices, KeysHoldTheirCommands)
{
    ASSERT_TRUE(plat::WindowHasFocus());
    ASSERT_TRUE(plat::InputTimerRunning());
    struct Case {
        const char* name;
        int scancode;
    };
    const Case cases[] = {{"W", sdltest::SC_W}, {"Up", sdltest::SC_UP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto held = [] { return CommandMgr.IsCommandHeld(3); };
        EXPECT_FALSE(held());
        sdltest::PushKey(c.scancode, true);
        EXPECT_TRUE(HandleMessagesUntil(held));
        sdltest::PushKey(c.scancode, false);
        EXPECT_TRUE(HandleMessagesUntil([&] { return !held(); }));
    }

    // A tap whose press and release both come before the next read of the
    // keyboard (a slow frame) holds its command for one read.
    const auto held = [] { return CommandMgr.IsCommandHeld(3); };
    sdltest::PushKey(sdltest::SC_W, true);
    sdltest::PushKey(sdltest::SC_W, false);
    EXPECT_TRUE(HandleMessagesUntil(held));
    EXPECT_TRUE(HandleMessagesUntil([&] { return !held(); }));

    // Losing the focus releases every key for the game.
    sdltest::PushKey(sdltest::SC_W, true);
    EXPECT_TRUE(HandleMessagesUntil([] { return CommandMgr.IsCommandHeld(3); }));
    sdltest::PushFocus(false);
    HandleMessages();
    sdltest::PushFocus(true);
    EXPECT_TRUE(HandleMessagesUntil([] { return !CommandMgr.IsCommandHeld(3); }));
}

TEST_F(InputDevices, MouseMovesTheLookAndPressesButtons)
{
    g_Settings.MSensitivity = 0.5f;
    g_Settings.Difficulty = 0;
    const double yaw = Mouse.m_State.yaw;
    sdltest::PushMouseMotion(40, 0);
    sdltest::PushMouseButton(3, true);   // right: mouse button 1
    // Both reach the game at the input timer's next tick, which a busy
    // machine may delay.
    EXPECT_TRUE(HandleMessagesUntil([] { return CommandMgr.m_KeyStates[257] == 1; }));
    HandleMessages();
    EXPECT_NEAR(Mouse.m_State.yaw - yaw, 40 * 0.5 * 0.01, 1e-9);
    EXPECT_EQ(CommandMgr.m_KeyStates[257], 1);
    const double wheel = Mouse.m_State.wheel;
    sdltest::PushMouseWheel(1);
    sdltest::PushMouseButton(3, false);
    EXPECT_TRUE(HandleMessagesUntil([] { return CommandMgr.m_KeyStates[257] == 0; }));
    HandleMessages();
    EXPECT_NEAR(Mouse.m_State.wheel - wheel, 120 * 0.5 * 0.01, 1e-9);
    EXPECT_EQ(CommandMgr.m_KeyStates[257], 0);
}

TEST_F(InputDevices, ConsoleOpensTakesALineAndCloses)
{
    // Without the setting the key opens nothing.
    sdltest::PushKey(sdltest::SC_GRAVE, true);
    HandleMessages();
    Frame();
    Frame();
    EXPECT_EQ(Console.m_bOpen, 0);
    sdltest::PushKey(sdltest::SC_GRAVE, false);
    HandleMessages();
    Frame();

    g_Settings.WarzywnikEnable = 1;
    g_Settings.DrawHUD = 1;
    sdltest::PushKey(sdltest::SC_GRAVE, true);
    HandleMessages();
    Frame();
    ASSERT_EQ(Console.m_bOpen, 1);
    EXPECT_EQ(Engine.m_bKeyboardDirectMode, 0);
    sdltest::PushKey(sdltest::SC_GRAVE, false);
    sdltest::PushText("drawhud 0");
    HandleMessages();
    EXPECT_STREQ(Console.InputLine(), "drawhud 0");
    sdltest::PushKeyPress(sdltest::SC_RETURN);
    HandleMessages();
    EXPECT_EQ(g_Settings.DrawHUD, 0);
    Frame();

    sdltest::PushKeyPress(sdltest::SC_GRAVE);
    HandleMessages();
    EXPECT_EQ(Console.m_bOpen, 0);
    EXPECT_EQ(Engine.m_bKeyboardDirectMode, 1);
    // The key that closed it does not open it again.
    Frame();
    Frame();
    EXPECT_EQ(Console.m_bOpen, 0);
    g_Settings.DrawHUD = 1;
}

TEST_F(InputDevices, TheOpenConsoleIsDrawnAndListsObjects)
{
    g_Settings.WarzywnikEnable = 1;
    // The world under the console, without the HUD's fade-in over it.
    g_Settings.DrawHUD = 0;
    Frame();
    std::vector<uint8_t> closed, open;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::gpu::ReadBackBuffer(&closed, &w, &h));

    sdltest::PushKey(sdltest::SC_GRAVE, true);
    HandleMessages();
    Frame();
    ASSERT_EQ(Console.m_bOpen, 1);
    sdltest::PushKey(sdltest::SC_GRAVE, false);
    sdltest::PushText("list yard");
    sdltest::PushKeyPress(sdltest::SC_RETURN);
    HandleMessages();
    const std::string log = Log();
    EXPECT_NE(log.find("\nlist yard\n"), std::string::npos);
    EXPECT_NE(log.find("Objects with \"yard\":"), std::string::npos);
    Frame();
    ASSERT_TRUE(plat::gpu::ReadBackBuffer(&open, &w, &h));

    // The console covers the upper part of the screen; the rest is the same
    // world picture.
    auto differing = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = (static_cast<size_t>(y) * w + x) * 4;
                n += std::abs(open[i] - closed[i]) + std::abs(open[i + 1] - closed[i + 1]) +
                             std::abs(open[i + 2] - closed[i + 2]) > 16
                         ? 1
                         : 0;
            }
        return n;
    };
    EXPECT_GT(differing(0, h / 3), w * h / 12);

    sdltest::PushKeyPress(sdltest::SC_GRAVE);
    HandleMessages();
    EXPECT_EQ(Console.m_bOpen, 0);
    g_Settings.DrawHUD = 1;
}

TEST_F(InputDevices, PerformanceReportOnceTheSharesAreMeasured)
{
    g_Debug.m_Update = g_Debug.m_MainGame = g_Debug.m_Engine = g_Debug.m_Render = 0.0;
    plat::RemoveFile("!console.txt");
    g_Settings.DebugPerformance = 1;
    Frame();
    Frame();
    g_Settings.DebugPerformance = 0;
    const std::string log = Log();
    // The first frame's render is not measured yet when the report runs.
    const size_t partial = log.find("Szczatkowe == 0\n");
    const size_t full = log.find("Debug performance\n");
    EXPECT_NE(partial, std::string::npos);
    ASSERT_NE(full, std::string::npos);
    EXPECT_LT(partial, full);
    EXPECT_NE(log.find("\nRender: ", full), std::string::npos);
    EXPECT_NE(log.find("\n    EngineObject: ", full), std::string::npos);
}

TEST_F(InputDevices, VirtualJoysticksListEightAndButtonsHoldCommands)
{
    ReleaseDirectInput();
    std::vector<int> attached;
    for (int i = 0; i < 9; ++i)
        attached.push_back(sdltest::AttachVirtualJoystick(6, 16));
    ASSERT_EQ(attached.back(), 8);
    CreateDirectInput();
    ASSERT_TRUE(DirectInputCreated());
    EXPECT_EQ(g_Controllers.deviceCount, 8);

    BuildJoystickList();
    EXPECT_EQ(g_JoystickCount, 9);
    g_Settings.SelectedJoystick = 1;
    BuildJoystickList();
    ASSERT_NE(SelectedJoystick(), nullptr);
    EXPECT_EQ(g_Controllers.selected, 0);

    CommandMgr.m_Bindings[40][0] = FIRST_JOYSTICK_KEY + 5;
    ASSERT_TRUE(sdltest::SetVirtualButton(0, 5, true));
    HandleMessages();
    EXPECT_EQ(g_Controllers.buttons[5], 1);
    EXPECT_TRUE(CommandMgr.IsCommandHeld(40));
    ASSERT_TRUE(sdltest::SetVirtualButton(0, 5, false));
    HandleMessages();
    EXPECT_FALSE(CommandMgr.IsCommandHeld(40));
    CommandMgr.m_Bindings[40][0] = 0;

    g_Settings.SelectedJoystick = 0;
    ReleaseDirectInput();
    sdltest::DetachVirtualJoysticks();
    CreateDirectInput();
}

TEST_F(InputDevices, LoadingScreenShowsTheClearColourAndTheBar)
{
    // No loading picture: only the bar over the clear colour, 321 of 400
    // steps done, the start-up counter past the short bar.
    Console.m_pLoadingPicture = std::make_unique<ERect>();
    Console.m_pProgressBar->Create("hud_progress_bar.tga", 0.0f, 0.0f, 64.0f, 64.0f, 0xFFFFFFFFu);
    ASSERT_EQ(Console.m_pProgressBar->m_bCreated, 1);
    Console.m_LoadingStepTotal = 400;
    Console.m_LoadingStepCount = 321;
    const uint32_t savedFrames = MainGame.m_StartupFrames;
    MainGame.m_StartupFrames = 19;
    Panel.m_bLoadingOver = 0;
    Console.m_LastLoadingDraw = -1.0;
    // The ">Loading" text lies over the bar: it is left out here.
    SetScreenTextHook([](const char*, uint32_t, float, float, float, bool, bool) {});
    DrawLoadingScreen(false);
    SetScreenTextHook(nullptr);
    MainGame.m_StartupFrames = savedFrames;
    ReleaseLoadingScreen();

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::gpu::ReadBackBuffer(&rgba, &w, &h));
    auto pixel = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * w + x) * 4;
        return std::vector<int>{rgba[i], rgba[i + 1], rgba[i + 2]};
    };
    const float sx = g_Settings.UIScaleX, sy = g_Settings.UIScaleY;
    const float left = 412.0f * sx, width = 200.0f * sx;
    const int mid = static_cast<int>((722.0f + 748.0f) * 0.5f * sy);
    const float fill = std::pow(321.0f / 400.0f, 4.0f) * width;

    EXPECT_EQ(pixel(4, 4), (std::vector<int>{0, 100, 0}));   // the clear colour
    const std::vector<int> inside = pixel(static_cast<int>(left + fill * 0.5f), mid);
    const std::vector<int> beyond = pixel(static_cast<int>(left + fill + (width - fill) * 0.5f), mid);
    EXPECT_GT(inside[0], 200);
    // The frame's colour (0x60, 0x6A, 0x60) shaded by the bar texture.
    EXPECT_LT(beyond[0], 0x68);
    EXPECT_GT(beyond[0], 0x40);
    EXPECT_GT(beyond[1], beyond[0]);
    // The fill ends where (321/400)^4 of the width does.
    int lastBright = -1;
    for (int x = static_cast<int>(left); x < static_cast<int>(left + width); ++x)
        if (pixel(x, mid)[0] > 200)
            lastBright = x;
    EXPECT_NEAR(lastBright + 1 - left, fill, 1.0f);
}

} // namespace
