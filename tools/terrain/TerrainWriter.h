// Terrain files ("scripts\terrain\<name>.bin"): a height grid written in the
// game's layout, field by field, little-endian. Used by the sample-data
// generator and by the tests, the benchmark and the fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tgen {

struct Vec3 {
    float x, y, z;
};

// W x H vertices, row-major (column c of row r at r x W + c), x growing with
// the column and z with the row. Width 0 writes a file without a grid.
struct Grid {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<uint32_t> colors0;   // 0xAARRGGBB: a layer 3, r 0, g 1, b 2
    std::vector<uint32_t> colors1;   // a darkening, r layer 4, g 5, b 6
};

// The file: the 1,100-byte header (its defaults), W, and with a grid H,
// positions, colours 0, a skipped word per vertex; the patch-record count
// and one present flag per entry of `patches` (each non-zero flag followed
// by a record of 163,508 zero bytes); with a grid colours 1, a skipped word
// and the normals.
std::vector<uint8_t> FileBytes(const Grid& grid, const std::vector<uint32_t>& patches = {});

// A flat grid at height `y` of `spacing` cells from (x0, z0), grass all over,
// normals up.
Grid FlatGrid(uint32_t width, uint32_t height, float spacing, float x0, float z0, float y = 0.0f);
// Normals from the heights' central differences.
void ComputeNormals(Grid& grid);

// The sample world's terrain: 2,000 m square at 5 m spacing centred on the
// farm yard, which lies flat at height 0; hills around; a river valley south
// of the yard.
Grid LandGrid();

bool SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace tgen
