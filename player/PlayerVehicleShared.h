// Small helpers shared by getting in and out and the vehicle cameras
// (player/ only): vector arithmetic on stored values and the segment test.
#pragma once

#include "core/objects/RayTest.h"
#include "platform/math/VMath.h"

#include <cmath>

namespace playervehicle {

inline vm::Float3 Add(const vm::Float3& a, const vm::Float3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline vm::Float3 Sub(const vm::Float3& a, const vm::Float3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline vm::Float3 Scale(const vm::Float3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Length(const vm::Float3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// The horizontal part of the axis made unit; zero when the axis is vertical.
inline vm::Float3 Flat(const vm::Float3& axis)
{
    const float length = std::hypot(axis.x, axis.z);
    return length > 1.0e-6f ? vm::Float3{axis.x / length, 0.0f, axis.z / length} : vm::Float3{0.0f, 0.0f, 0.0f};
}

// The world's segment test from one point to another through the filter,
// the excluded object as its user value; true (and the result filled) on a hit.
inline bool Ray(const vm::Float3& from, const vm::Float3& to, RayFilter filter, HOBJECT excluded,
                strIntersectResult* result)
{
    IntersectSegmentTo(from, to, filter, excluded, result);
    return result->bHit != 0;
}

} // namespace playervehicle
