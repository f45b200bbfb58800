// The season's driver and walker, and its step pictures.
#include "tests/player/season/Season.h"

namespace season {

void ShootStep(int, const char*) {}
bool DriveTo(const vm::Float3&, float, float, bool, int) { return false; }
bool WalkTo(const vm::Float3&, float, int) { return false; }

} // namespace season
