// Process entry: reads the automation options and the start folder, builds
// the global objects, runs the game, and tears the globals down again.
#include "core/app/Automation.h"
#include "core/app/Globals.h"
#include "core/app/WinMain.h"
#include "core/base/Random.h"
#include "core/console/Console.h"
#include "platform/Log.h"
#include "platform/os/Os.h"

#include <cstdio>
#include <unistd.h>

// Turns the arguments into one run and an exit code: 2 when the options do not parse or the named
// folder does not exist, otherwise what WinMain returned. The start folder and a fixed seed are
// set before ConstructGlobals, so whatever the constructors open or draw already goes by them.
int main(int argc, char** argv)
{
    char dataFolder[1024];
    char commandLine[4096];
    char error[512];
    if (!ParseAutomationOptions(argc, argv, dataFolder, sizeof(dataFolder), commandLine, sizeof(commandLine), error,
                                sizeof(error))) {
        std::fprintf(stderr, "tillvane: %s\n", error);
        std::fprintf(stderr, "usage: tillvane [--data DIR] [--frames N] [--screenshot FILE.png] [--size WxH] "
                             "[--fixed-dt SECONDS] [--seed N] [+connect ADDRESS]\n");
        return 2;
    }
    if (dataFolder[0]) {
        if (access(dataFolder, F_OK) != 0) {
            std::fprintf(stderr, "tillvane: game folder not found: %s\n", dataFolder);
            return 2;
        }
        plat::SetStartFolder(dataFolder);
    } else {
        plat::SetStartFolder(".");
    }

    if (g_Automation.hasSeed)
        FixRandomSeed(g_Automation.seed);

    ConstructGlobals();
    plat::SetPlatformLog([](const char* line) { Console.Print(line); });
    const int result = WinMain(commandLine);
    // The callback prints through Console, so it is installed after ConstructGlobals and taken out
    // before DestroyGlobals; otherwise a platform message during teardown could still call it.
    plat::SetPlatformLog(nullptr);
    DestroyGlobals();
    return result;
}
