// Test entry for the game-side test programs: runs in a private copy of the
// assembled game folder with private per-user and runtime folders, and with
// the global objects built as the game builds them.
#include "core/Globals.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    const std::string root = testsupport::MakeTempFolder("tests");
    const std::string game = root + "/game";
    testsupport::CopyGameFolder(game);
    setenv("XDG_DATA_HOME", (root + "/userdata").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    // Headless unless told otherwise (CTest hands a test only the first
    // variable of its environment list).
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    std::filesystem::create_directories(root + "/userdata");
    std::filesystem::create_directories(root + "/runtime");
    plat::SetStartFolder(game.c_str());

    ConstructGlobals();
    const int result = RUN_ALL_TESTS();
    DestroyGlobals();

    testsupport::RemoveTree(root);
    return result;
}
