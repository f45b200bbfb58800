#include "core/app/WinMain.h"

#include "core/app/App.h"
#include "core/app/Automation.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/engine/Debug.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/Controllers.h"
#include "multiplayer/OnlineClient.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/gpu/Screenshot.h"
#include "platform/os/Os.h"
#include "platform/window/Window.h"
#include "render/device/D3DMain.h"
#include "render/device/VideoConfig.h"
#include "render/frame/PassTimes.h"
#include "ui/Menu.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kWindowedWidth = 1280;
constexpr int kWindowedHeight = 720;

} // namespace

void WndProc(const plat::WindowEvent& message)
{
    D3DMain::HandleMessage(message);
    switch (message.kind) {
    case plat::WindowEventKind::Close:
        plat::PostQuit();
        break;
    case plat::WindowEventKind::Resized:
        Console.Print("Received OnWMSize");
        break;
    case plat::WindowEventKind::FocusGained:
        // The keyboard is made again for the window that has the focus now;
        // the open developer console reads keys as messages instead.
        if (!Console.m_bOpen) {
            Engine.KeyboardDirectModeOff();
            Engine.KeyboardDirectModeOn();
        }
        Console.Print("Received OnWMSize");
        // Full screen is restored only when the game runs full screen: a
        // windowed game stays windowed when it regains focus.
        if (!g_Settings.Windowed && g_pSwapChain)
            g_pSwapChain->SetFullscreenState(true);
        break;
    default:
        break;
    }
}

namespace {

void SaveAutomationScreenshot()
{
    if (!g_Automation.screenshot[0])
        return;
    if (plat::gpu::SaveScreenshot(g_Automation.screenshot))
        LogStr2("Screenshot saved: ", g_Automation.screenshot);
    else
        LogStr2("Screenshot FAILED: ", g_Automation.screenshot);
}

} // namespace

void MainLoop()
{
    int32_t framesRun = 0;
    bool lastWasQuit = false;
    for (;;) {
        plat::WindowEvent message{};
        if (plat::PollWindowEvent(&message)) {
            lastWasQuit = message.kind == plat::WindowEventKind::Quit;
            if (!lastWasQuit)
                WndProc(message);
        } else {
            if (!Engine.UpdateFrameTime()) {
                if (lastWasQuit)
                    break;
                continue;
            }
            RunFrame();
            ++framesRun;
            // An automated run quits after its frames, as the console's "quit" would.
            if (g_Automation.frames > 0 && framesRun >= g_Automation.frames)
                Engine.Quit(nullptr);
        }
        if (Engine.m_bQuit)
            break;
        if (lastWasQuit)
            break;
    }
}

bool RunFrame()
{
    g_bLoadingDrawn = false;
    Panel.m_bPanelDrawn = 0;
    // With "DebugPerformance" the updates and the render are timed for the
    // frame-share report.
    // So are they while the benchmark asks for the pass times.
    const bool timed = g_Settings.DebugPerformance != 0 || ERenderPassTimes::Requested();
    if (timed)
        EDebug::StartTimer(TIMER_ENGINE);
    Engine.Update();
    if (timed) {
        g_Debug.m_Engine = EDebug::GetTime(TIMER_ENGINE);
        EDebug::StartTimer(TIMER_MAIN_GAME);
    }
    MainGame.Update();
    if (timed) {
        g_Debug.m_MainGame = EDebug::GetTime(TIMER_MAIN_GAME);
        g_Debug.m_Update = g_Debug.m_Engine + g_Debug.m_MainGame;
        EDebug::StartTimer(TIMER_RENDER);
    }
    if (Engine.m_bWorldReady || Menu.m_bOn)
        D3DMain::Render();
    if (timed)
        g_Debug.m_Render = EDebug::GetTime(TIMER_RENDER);
    if (!Engine.m_WorldToStart[0])
        return true;
    if (g_Settings.Debug)
        LogStr2("Starting world ", Engine.m_WorldToStart);
    Panel.m_bLoadingOver = 0;
    return StartWorld(&Engine, Engine.m_WorldToStart);
}

GResult InitWindow(const char* title)
{
    plat::WindowDesc desc{};
    desc.title = title;
    desc.fullscreen = !g_Settings.Windowed;
    desc.width = kWindowedWidth;
    desc.height = kWindowedHeight;
    if (g_Automation.width > 0) {
        // A run given its size runs in a window of that size, whatever the
        // settings say, so the device's back buffer takes the same size.
        desc.width = g_Automation.width;
        desc.height = g_Automation.height;
        desc.fullscreen = false;
        g_Settings.Windowed = 1;
    }
    if (!plat::CreateMainWindow(desc)) {
        Console.Print("!g_hWnd");
        return G_FAIL;
    }
    return G_OK;
}

GResult InitDevice()
{
    LoadVideoConfig();
    const GResult result = D3DMain::CreateDevice();
    if (Failed(result)) {
        plat::ShowMessageBox("Error!", "Failed to init device.\nMake sure your hardware and Windows supports DirectX11.");
        D3DMain::Release();
    }
    return result;
}

int WinMain(const char* commandLine)
{
    // The window title is the game's name; it also names the single-instance lock.
    std::snprintf(g_WindowTitle, sizeof(g_WindowTitle), "%s", TextMgr.GetText(">GameName"));
    if (!plat::AcquireInstanceLock(g_WindowTitle))
        return 0;

    InitApplication();
    ProfileMgr.LoadAll();

    if (Failed(InitWindow(g_WindowTitle))) {
        Console.Print("Init window failed");
        return EXIT_FAILURE;
    }

    OnlineInit();

    if (commandLine) {
        LogStr2("lpCmdLine == ", commandLine);
        Console.Print("Jest lpCmdLine");
        std::snprintf(g_CommandLine, sizeof(g_CommandLine), "%s", commandLine);
        LogInt("len lpCmdLine == ", static_cast<int32_t>(std::strlen(commandLine)));
        LogStr2("cmdLine == ", g_CommandLine);
        if (g_CommandLine[0]) {
            ParseConnectOption(g_CommandLine, &g_pServerToConnect);
            LogStr2("g_pServerToConnect == ", g_pServerToConnect ? g_pServerToConnect : "");
            if (g_pServerToConnect)
                g_bPendingConnect = true;
        }
    } else {
        Console.Print("!lpCmdLine");
    }

    if (Failed(InitDevice())) {
        plat::DestroyMainWindow();
        return EXIT_FAILURE;
    }

    CreateDirectInput();
    BuildJoystickList();

    Engine.Init();
    MainGame.Init();

    MainLoop();
    SaveAutomationScreenshot();

    Engine.Shutdown();
    OnlineShutdown();
    // The menu outlives the device: its pictures go first.
    Menu.ReleasePictures();
    D3DMain::Release();
    ReleaseDirectInput();
    // The game ends with an exit text only when it cannot go on: a failure.
    const bool failed = Engine.m_bExitText != 0;
    if (failed)
        plat::ShowMessageBox("Corvex 7 exit info", Engine.m_ExitText);
    plat::DestroyMainWindow();
    Console.Print(" ");
    Console.Print("Corvex 7 exiting properly, good bye!");
    return failed ? EXIT_FAILURE : EXIT_SUCCESS;
}
