// The grass placement file of a sample world ("<world>.pgr"): version 1, a
// 44-byte header (three floats nothing reads, the grid's x and z bounds, its
// columns, rows and entry count, four ignored bytes), then one 12-byte grass
// point per grid point, row by row (column c of row r is entry c + r x
// columns). Grid point (c, r) lies at (minimum x + c x 1.7, minimum z + r x
// 1.7). A grass point: its height (float), prefab number (uint8; 0 and 255
// no grass), direction x, y, z in hundredths (int8 each), offset byte (bits
// 4-6 x in 0.25 m steps, bit 7 x negative, bits 0-2 z, bit 3 z negative),
// height scale (int8, the model's y scaled by |1 + s / 127|), two spare bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace ggen {

constexpr int32_t PGR_VERSION = 1;
constexpr size_t HEADER_BYTES = 44;
constexpr size_t POINT_BYTES = 12;
constexpr float GRID_PITCH = 1.7f;
constexpr uint8_t NO_GRASS = 0;
constexpr uint8_t BARE_GROUND = 255;   // also no grass: gaps in the sward
constexpr float OFFSET_STEP = 0.25f;

// An axis-aligned rectangle of the ground where no grass may stand.
struct Area {
    float minX, maxX, minZ, maxZ;
    bool Contains(float x, float z) const { return x >= minX && x <= maxX && z >= minZ && z <= maxZ; }
};

struct GrassGrid {
    float minX = 0.0f, minZ = 0.0f;
    uint32_t columns = 0, rows = 0;
    float originY = 0.0f;   // the header's second float
};

// The prefab numbers the grass takes, with their shares (any order).
struct Tuft {
    uint8_t prefab;
    float share;
};

using HeightFn = std::function<float(float x, float z)>;
// True where no grass may stand besides the bare areas (a road's asphalt).
using BareFn = std::function<bool(float x, float z)>;

// The x and z offset of an offset byte, in metres.
void OffsetOf(uint8_t offset, float* x, float* z);

// The whole file. Each grid point is moved by its offset; where the moved
// point lies in any `bare` area or `bareAlso` holds there it gets prefab 0,
// else a tuft or (seldom) 255 for a gap, its height the ground's at the moved point less `sink`,
// a direction, offset and height scale that vary from point to point.
std::vector<uint8_t> BuildPgr(const GrassGrid& grid, const std::vector<Area>& bare, const std::vector<Tuft>& tufts,
                              const HeightFn& height, float sink, const BareFn& bareAlso = {});

} // namespace ggen
