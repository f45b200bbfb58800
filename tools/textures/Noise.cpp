/*
 * Builds repeatable noise from an integer hash. Hash01 turns a lattice point and a seed into a
 * fixed value, TileNoise and TileNoise3 blend the values at the corners of the cell around a
 * sample, and TileFbm adds up layers of TileNoise. Tiling comes from wrapping the lattice indices
 * before they are hashed, so both edges of a picture read the same values. No state is kept, so
 * calls may come in any order.
 */
#include "tools/textures/Noise.h"

#include <cmath>

namespace ddsw {

namespace {

// The slope is 0 at t = 0 and t = 1, so neighbouring cells join without a visible crease.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// C++ keeps the sign of the dividend in %, hence the second step: Wrap(-1, 8) is 7. n must be
// above 0.
int32_t Wrap(int32_t i, int32_t n) { return ((i % n) + n) % n; }

} // namespace

float Hash01(int32_t x, int32_t y, int32_t z, uint32_t seed)
{
    // Unsigned arithmetic wraps by definition, so negative coordinates and overflowing products
    // hash alike everywhere.
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
                 static_cast<uint32_t>(z) * 0xCB1AB31Fu ^ seed * 0x9E3779B9u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // A float holds 24 bits exactly. Dividing all 32 bits could round up to 1.0 and break the
    // half-open range.
    return static_cast<float>(h >> 8) / 16777216.0f;
}

float TileNoise(float u, float v, int32_t cells, uint32_t seed)
{
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const int32_t x0 = static_cast<int32_t>(std::floor(x)), y0 = static_cast<int32_t>(std::floor(y));
    const float fx = Smooth(x - static_cast<float>(x0)), fy = Smooth(y - static_cast<float>(y0));
    // With 4 cells and u = 0.9, x is 3.6: the left corner is 3 and the right one wraps to 0.
    const int32_t xa = Wrap(x0, cells), xb = Wrap(x0 + 1, cells);
    const int32_t ya = Wrap(y0, cells), yb = Wrap(y0 + 1, cells);
    const float top = Lerp(Hash01(xa, ya, 0, seed), Hash01(xb, ya, 0, seed), fx);
    const float bottom = Lerp(Hash01(xa, yb, 0, seed), Hash01(xb, yb, 0, seed), fx);
    return Lerp(top, bottom, fy);
}

float TileNoise3(float u, float v, float w, int32_t cells, uint32_t seed)
{
    const float p[3] = {u * static_cast<float>(cells), v * static_cast<float>(cells), w * static_cast<float>(cells)};
    int32_t lo[3], hi[3];
    float f[3];
    for (int i = 0; i < 3; ++i) {
        const int32_t base = static_cast<int32_t>(std::floor(p[i]));
        f[i] = Smooth(p[i] - static_cast<float>(base));
        lo[i] = Wrap(base, cells);
        hi[i] = Wrap(base + 1, cells);
    }
    float layer[2];
    for (int k = 0; k < 2; ++k) {
        const int32_t z = k ? hi[2] : lo[2];
        const float top = Lerp(Hash01(lo[0], lo[1], z, seed), Hash01(hi[0], lo[1], z, seed), f[0]);
        const float bottom = Lerp(Hash01(lo[0], hi[1], z, seed), Hash01(hi[0], hi[1], z, seed), f[0]);
        layer[k] = Lerp(top, bottom, f[1]);
    }
    return Lerp(layer[0], layer[1], f[2]);
}

float TileFbm(float u, float v, int32_t cells, int octaves, uint32_t seed)
{
    float sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Three octaves weigh 1 + 0.5 + 0.25 = 1.75, the final divisor, so `octaves` must be at
        // least 1. The seed step keeps the layers from repeating one another.
        sum += weight * TileNoise(u, v, cells << o, seed + static_cast<uint32_t>(o) * 101u);
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}

} // namespace ddsw
