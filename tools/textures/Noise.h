// Tileable value noise for the procedural pictures: the same inputs give the
// same picture on every machine (integer hashing, no library generator).
#pragma once

#include <cstdint>

namespace ddsw {

// A value in [0, 1) for a lattice point.
float Hash01(int32_t x, int32_t y, int32_t z, uint32_t seed);

// Smooth noise in [0, 1) at (u, v) in [0, 1) x [0, 1), `cells` lattice cells
// across, wrapping at the edges so the picture tiles.
float TileNoise(float u, float v, int32_t cells, uint32_t seed);
// The same in three dimensions (u, v, w in [0, 1)).
float TileNoise3(float u, float v, float w, int32_t cells, uint32_t seed);

// Sum of `octaves` noises, each twice as fine and half as strong as the last,
// scaled back to [0, 1).
float TileFbm(float u, float v, int32_t cells, int octaves, uint32_t seed);

} // namespace ddsw
