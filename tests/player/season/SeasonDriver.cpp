// The season's driver and walker, and its step pictures.
#include "tests/player/season/Season.h"

#include <filesystem>

namespace season {

void ShootStep(int step, const char* what)
{
    const std::string output = PLAYER_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);
    playtest::Shoot(output + "/season-" + std::to_string(step) + "-" + what + ".png", true, true);
}

bool DriveTo(const vm::Float3&, float, float, bool, int) { return false; }
bool WalkTo(const vm::Float3&, float, int) { return false; }

} // namespace season
