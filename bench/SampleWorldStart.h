// The game started on the headless device for a benchmark program: the
// window and device of the size, a fixed frame time, the sample farm of the
// start folder run until its world is ready and the game is past its first
// start-up frames.
#pragma once

#include "core/app/App.h"
#include "core/app/Automation.h"
#include "core/app/WinMain.h"
#include "core/engine/Engine.h"
#include "platform/window/Window.h"
#include "render/device/D3DMain.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"

#include <cstdint>
#include <cstdio>

// One frame as the main loop runs it: the window's events (a quit request
// left out), the frame time, the frame.
inline void RunMainLoopFrame()
{
    plat::WindowEvent message{};
    while (plat::PollWindowEvent(&message))
        if (message.kind != plat::WindowEventKind::Quit)
            WndProc(message);
    while (!Engine.UpdateFrameTime()) {
    }
    RunFrame();
}

// Window, device, engine and game made; false (with a line) without a device.
inline bool StartGameHeadless(const char* title, int width, int height, double frameTime)
{
    g_Automation.width = width;
    g_Automation.height = height;
    g_Automation.fixedFrameTime = frameTime;
    InitApplication();
    ProfileMgr.LoadAll();
    if (Failed(InitWindow(title)) || Failed(InitDevice())) {
        std::fprintf(stderr, "no headless device\n");
        return false;
    }
    Engine.Init();
    MainGame.Init();
    return true;
}

// As above, then frames until the world is ready and past `readyFrames`
// start-up frames (at most `maxFrames`); false (with a line) when it did not
// start.
inline bool StartSampleWorld(const char* title, int width, int height, double frameTime, uint32_t readyFrames,
                             int maxFrames = 2000)
{
    if (!StartGameHeadless(title, width, height, frameTime))
        return false;
    for (int i = 0; i < maxFrames && !(Engine.m_bWorldReady && MainGame.m_StartupFrames > readyFrames); ++i) {
        while (!Engine.UpdateFrameTime()) {
        }
        RunFrame();
    }
    if (!Engine.m_bWorldReady)
        std::fprintf(stderr, "the sample world did not start\n");
    return Engine.m_bWorldReady;
}
