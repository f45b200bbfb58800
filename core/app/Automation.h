// Options for tests and screenshots, read from the command line before the
// global objects are built.
#pragma once

#include <cstdint>

struct strAutomation {
    int32_t frames = 0;            // quit after this many frames (0: run until asked)
    char screenshot[512] = {};     // native path of a PNG of the last presented frame
    int32_t width = 0;             // window size (0: as the settings say)
    int32_t height = 0;
    double fixedFrameTime = 0.0;   // every frame takes this long (0: the clock decides)
    bool hasSeed = false;
    uint32_t seed = 0;
};

extern strAutomation g_Automation;

// Reads the automation options ("--data DIR", "--frames N", "--screenshot FILE",
// "--size WxH", "--fixed-dt SECONDS", "--seed N") out of argv. Everything else
// is joined with blanks into `gameCommandLine` (what the game sees as its
// command line). Returns false with a message in `error` on a bad option.
bool ParseAutomationOptions(int argc, char** argv, char* dataFolder, int dataFolderSize,
                            char* gameCommandLine, int gameCommandLineSize, char* error, int errorSize);
