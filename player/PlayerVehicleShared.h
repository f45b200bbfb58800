// Small helpers shared by getting in and out and the vehicle cameras
// (player/ only): the segment test; the vector routines are PlayerVectors.h's.
#pragma once

#include "core/objects/RayTest.h"
#include "platform/math/VMath.h"
#include "player/PlayerVectors.h"

namespace playervehicle {

// The world's segment test from one point to another through the filter,
// the excluded object as its user value; true (and the result filled) on a hit.
inline bool Ray(const vm::Float3& from, const vm::Float3& to, RayFilter filter, HOBJECT excluded,
                strIntersectResult* result)
{
    IntersectSegmentTo(from, to, filter, excluded, result);
    return result->bHit != 0;
}

} // namespace playervehicle
