// The program's entry: start-up, the main loop and the shut-down order.
#pragma once

#include "core/base/Result.h"

namespace plat { struct WindowEvent; }

// Runs the game with its own command line (what follows the automation
// options). Returns 0 when the game ends normally (a second instance included)
// and 1 when it cannot go on: no window, no device, or an exit text (a fatal
// start-up failure such as a required effect that cannot be made).
int WinMain(const char* commandLine);
// The main loop: the window's events, and a frame whenever none is waiting,
// until a Quit event (the window's close, SIGTERM, SIGINT), the engine's
// quit or the automation's frame count.
void MainLoop();
// One frame after its timing (EEngine::UpdateFrameTime): the engine's and
// the game's updates, the render, and the start of a world asked for during
// the frame. False when that world failed to start.
bool RunFrame();
GResult InitWindow(const char* title);
// Reads "video.cfg" and creates the device; on failure tells the player in
// the "Error!" box and releases what was made.
GResult InitDevice();
// The window procedure: every message goes to the device module first (key
// routing, the input polls on the timer), then the window's own handling.
void WndProc(const plat::WindowEvent& message);
