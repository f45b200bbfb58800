// Test entry for the game-side test programs: runs in a private copy of the
// assembled game folder with private per-user and runtime folders, and with
// the global objects built as the game builds them.
#include "core/app/Globals.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// After every test: a GL driver the test loaded stays loaded (see
// KeepGlDriversLoaded), so the leak check can name its allocations.
class CKeepGlDrivers : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { testsupport::KeepGlDriversLoaded(); }
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CKeepGlDrivers);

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
