// The player's small vector routines on stored values (player/ only): the
// horizontal unit of an axis (the sums, products and lengths are the maths
// header's). Getting in and out, the cameras, walking and driving all use
// these. Also the random 0..1 that the player code draws from the game
// generator.
#pragma once

#include "core/base/Random.h"
#include "platform/math/VMath.h"

#include <cmath>

namespace playervectors {

// The horizontal part of the axis made unit; zero when the axis is vertical
// (a horizontal length of 1.0e-6 or less).
inline vm::Float3 HorizontalUnit(const vm::Float3& axis)
{
    const float length = std::sqrt(axis.x * axis.x + axis.z * axis.z);
    return length > 1.0e-6f ? vm::Float3{axis.x / length, 0.0f, axis.z / length} : vm::Float3{0.0f, 0.0f, 0.0f};
}

// The game generator's next value as 0..1 (0..GAME_RAND_MAX over GAME_RAND_MAX).
inline float RandomUnit() { return static_cast<float>(GameRand()) / static_cast<float>(GAME_RAND_MAX); }

} // namespace playervectors
