// The sample world's road loop "ruch001": its nine bezier nodes as
// "worlds\land.bzr" holds them (start point and both control points, x y z
// in metres), and the geometry the generators share: the terrain flattens
// the road's band to the road's height, the road mesh lies along it and the
// wild grass keeps off its asphalt. A test keeps land.bzr equal to this
// table.
#pragma once

#include "tools/terrain/TerrainWriter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace tgen {

struct RoadNode {
    const char* name;
    int nr;
    Vec3 pos, k1, k2;
};

// A closed loop north of the yard (each node's next is the following one,
// the last one's the first): a rounded rectangle x -125..125, z 110..175,
// corners of 25 m radius but a sharp one of 12 m at the north-west, run from
// the middle of its south side towards the west, so the traffic's lane
// (right of the centre line) is the inner one and a car running wide out of
// a corner runs across the centre line, not away from it. Its heights
// follow the ground smoothly (a least-squares fit of the cubic heights, kept
// smooth through every node, to the hills before the band was flattened).
inline constexpr RoadNode SAMPLE_ROAD[] = {
    {"ruch001", 60, {0.00f, 2.27f, 110.00f}, {-33.33f, 2.52f, 110.00f}, {-66.67f, 1.37f, 110.00f}},
    {"road_south", 61, {-100.00f, 5.18f, 110.00f}, {-113.81f, 6.76f, 110.00f}, {-125.00f, 11.22f, 121.19f}},
    {"road_sw", 62, {-125.00f, 11.83f, 135.00f}, {-125.00f, 12.24f, 144.33f}, {-125.00f, 12.84f, 153.67f}},
    {"road_bend", 63, {-125.00f, 13.89f, 163.00f}, {-125.00f, 14.65f, 169.63f}, {-119.63f, 13.79f, 175.00f}},
    {"road_nw", 64, {-113.00f, 14.00f, 175.00f}, {-42.00f, 16.24f, 175.00f}, {29.00f, 23.23f, 175.00f}},
    {"road_north", 65, {100.00f, 12.78f, 175.00f}, {113.81f, 10.74f, 175.00f}, {125.00f, 12.07f, 163.81f}},
    {"road_ne", 66, {125.00f, 9.66f, 150.00f}, {125.00f, 8.79f, 145.00f}, {125.00f, 8.64f, 140.00f}},
    {"road_east", 67, {125.00f, 8.32f, 135.00f}, {125.00f, 7.44f, 121.19f}, {113.81f, 5.06f, 110.00f}},
    {"road_se_in", 68, {100.00f, 4.01f, 110.00f}, {66.67f, 1.48f, 110.00f}, {33.33f, 2.02f, 110.00f}},
};
inline constexpr size_t SAMPLE_ROAD_NODES = sizeof(SAMPLE_ROAD) / sizeof(SAMPLE_ROAD[0]);

// The band the terrain lies flat across, at the road's height, out to
// ROAD_FLAT_HALF_WIDTH from the centre line; it blends back into the hills
// over ROAD_BLEND beyond. Its whole reach stays under 10 m, so the grid row
// at z = 100 (10 m south of the road's south side) and all the ground south
// of it, the yard's collision strips, keep their heights. The asphalt is
// 2 x ROAD_HALF_WIDTH wide.
inline constexpr float ROAD_FLAT_HALF_WIDTH = 4.5f;
inline constexpr float ROAD_BLEND = 5.4f;
inline constexpr float ROAD_HALF_WIDTH = 3.0f;
// Points a node's curve is sampled at, as the game samples it (i / 199).
inline constexpr int ROAD_POINTS_PER_NODE = 200;

// Point t (0..1) of node n's cubic curve towards the next node.
inline Vec3 RoadCurvePoint(size_t n, float t)
{
    const RoadNode& a = SAMPLE_ROAD[n];
    const Vec3& p3 = SAMPLE_ROAD[(n + 1) % SAMPLE_ROAD_NODES].pos;
    const float u = 1.0f - t;
    const float b0 = u * u * u, b1 = 3.0f * t * u * u, b2 = 3.0f * t * t * u, b3 = t * t * t;
    return {b0 * a.pos.x + b1 * a.k1.x + b2 * a.k2.x + b3 * p3.x, b0 * a.pos.y + b1 * a.k1.y + b2 * a.k2.y + b3 * p3.y,
            b0 * a.pos.z + b1 * a.k1.z + b2 * a.k2.z + b3 * p3.z};
}

// The centre line as a closed polyline: every node's sampled points in path
// order (the loop closes from the last point back to the first).
inline std::vector<Vec3> RoadPolyline()
{
    std::vector<Vec3> points;
    for (size_t n = 0; n < SAMPLE_ROAD_NODES; ++n)
        for (int i = 0; i < ROAD_POINTS_PER_NODE - 1; ++i)   // point 199 is the next node's point 0
            points.push_back(RoadCurvePoint(n, static_cast<float>(i) / static_cast<float>(ROAD_POINTS_PER_NODE - 1)));
    return points;
}

// The point of the centre line nearest to (x, z) in the ground plane: its
// horizontal distance and the road's height there.
struct RoadNearest {
    float distance = 1e30f;
    float height = 0.0f;
};

inline RoadNearest NearestOnRoad(const std::vector<Vec3>& line, float x, float z)
{
    RoadNearest best;
    for (size_t i = 0; i < line.size(); ++i) {
        const Vec3& a = line[i];
        const Vec3& b = line[(i + 1) % line.size()];
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float len2 = dx * dx + dz * dz;
        const float t = len2 > 0.0f ? std::clamp(((x - a.x) * dx + (z - a.z) * dz) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = std::hypot(a.x + t * dx - x, a.z + t * dz - z);
        if (d < best.distance)
            best = {d, a.y + t * (b.y - a.y)};
    }
    return best;
}

// How much of the road's height the ground takes at a distance from the
// centre line: 1 across the flat band, easing to 0 at the blend's end.
inline float RoadBandWeight(float distance)
{
    const float t = std::clamp((distance - ROAD_FLAT_HALF_WIDTH) / ROAD_BLEND, 0.0f, 1.0f);
    return 1.0f - t * t * (3.0f - 2.0f * t);
}

} // namespace tgen
