// The program's entry: start-up, the main loop and the shut-down order.
#pragma once

#include "core/Result.h"

// Runs the game with its own command line (what follows the automation
// options). Returns 0 on every path, as the game does.
int WinMain(const char* commandLine);
GResult InitWindow(const char* title);
// Reads "video.cfg" and creates the device; on failure tells the player in
// the "Error!" box and releases what was made.
GResult InitDevice();
