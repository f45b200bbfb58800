// Shared by the tests that play the game through its own window: events
// pushed into the window's queue are handled as the main loop handles them
// between frames, and the sample yard runs on the game's device with the
// input devices made as the game's start makes them.
#pragma once

#include "tests/render/frame/FrameTestSupport.h"

#include "core/app/WinMain.h"
#include "core/input/Controllers.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace frametest {

// Handles the window's messages as the main loop does between frames, for
// `span` or until `done` holds (true then). `done` is asked after every
// message, so a state that holds for one tick of the input timer is seen
// even when a slow pass meets two ticks in the queue.
template <class Done>
bool HandleMessagesFor(std::chrono::milliseconds span, Done done)
{
    const auto end = std::chrono::steady_clock::now() + span;
    do {
        plat::WindowEvent message{};
        while (plat::PollWindowEvent(&message)) {
            if (message.kind != plat::WindowEventKind::Quit)
                WndProc(message);
            if (done())
                return true;
        }
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// The messages for a while: long enough for the input timer to tick after
// what was pushed.
inline void HandleMessages(std::chrono::milliseconds span = std::chrono::milliseconds(60))
{
    HandleMessagesFor(span, [] { return false; });
}

// The messages until `done` holds, for at most 10 s: on a busy machine the
// input timer may tick much later than usual (the bound costs nothing while
// the state comes).
template <class Done>
bool HandleMessagesUntil(Done done)
{
    return HandleMessagesFor(std::chrono::seconds(10), done);
}

// The game on its window and device with its input devices, a world
// started; every frame takes `frameTime` seconds. Close leaves the world,
// shuts the engine down and sets everything back.
// Call Open as ASSERT_NO_FATAL_FAILURE(CInputGame::Open(...)).
class CInputGame {
public:
    static void Open(const char* title, int width, int height, double frameTime, const char* world)
    {
        s_SavedFrameTime = g_Automation.fixedFrameTime;
        g_Automation.fixedFrameTime = frameTime;
        ASSERT_NO_FATAL_FAILURE(CFrameDevice::Open(title, width, height));
        CreateDirectInput();
        Engine.Init();
        MainGame.Init();
        Menu.m_bOn = 0;
        ASSERT_TRUE(StartWorld(&Engine, world));
    }

    static void Close()
    {
        if (Engine.m_bWorldLoaded)
            StartWorld(&Engine, "*");
        if (Engine.m_bInitialised)
            Engine.Shutdown();
        // The game folder's texture descriptions the engine's start made (in
        // the game they go with the renderer at the process's end).
        Renderer.FreeTextureDescriptions();
        ReleaseDirectInput();
        Menu.m_bOn = 0;
        MainGame.m_bInitialised = 0;
        MainGame.m_StartupFrames = 0;
        Engine.m_bWorldReady = 0;
        Engine.m_WorldToStart[0] = 0;
        Console.m_bOpen = 0;
        CFrameDevice::Close();
        g_Automation.fixedFrameTime = s_SavedFrameTime;
    }

private:
    static inline double s_SavedFrameTime = 0.0;
};

} // namespace frametest
