// The height of a terrain grid at a point, on the triangles the ground's
// collision mesh uses, so a point placed there lies where a ray finds the
// ground. Used by the generators that place things on the sample terrain.
#pragma once

#include "tools/terrain/TerrainWriter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace tgen {

// Heights of the terrain grid: vertex (r, c) at r x width + c; each grid
// square split along its diagonal from (r, c) to (r + 1, c + 1).
class GroundHeight {
public:
    explicit GroundHeight(Grid grid) : m_Grid(std::move(grid)) {}

    float operator()(float x, float z) const
    {
        const Vec3& origin = m_Grid.positions.front();
        const float spacing = m_Grid.positions[1].x - origin.x;
        const float fc = (x - origin.x) / spacing, fr = (z - origin.z) / spacing;
        const int64_t c = std::clamp<int64_t>(static_cast<int64_t>(std::floor(fc)), 0, m_Grid.width - 2);
        const int64_t r = std::clamp<int64_t>(static_cast<int64_t>(std::floor(fr)), 0, m_Grid.height - 2);
        const float tx = fc - static_cast<float>(c), tz = fr - static_cast<float>(r);
        const float h00 = At(r, c), h10 = At(r, c + 1), h01 = At(r + 1, c), h11 = At(r + 1, c + 1);
        if (tz >= tx)
            return h00 + tx * (h11 - h01) + tz * (h01 - h00);
        return h00 + tx * (h10 - h00) + tz * (h11 - h10);
    }

private:
    float At(int64_t r, int64_t c) const { return m_Grid.positions[static_cast<size_t>(r * m_Grid.width + c)].y; }
    Grid m_Grid;
};

} // namespace tgen
