// Test entry for the game-side test programs: runs in a private copy of the
// assembled game folder with private per-user and runtime folders, and with
// the global objects built as the game builds them.
#include "core/Globals.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    const std::string root = testsupport::EnterPrivateGameFolder("tests");
    // Headless unless told otherwise.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);

    ConstructGlobals();
    const int result = RUN_ALL_TESTS();
    DestroyGlobals();

    testsupport::RemoveTree(root);
    return result;
}
