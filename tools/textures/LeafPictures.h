// The atlas of blowing leaves and litter, "liscie_smieci.dds": 16 x 8 cells,
// four variants of two rows each (variant v in rows 2v and 2v + 1), and in
// each variant's rows 32 animation frames (frame f in row 2v + f / 16,
// column f mod 16), the piece turned a little further and tumbling from
// frame to frame. See-through (alpha 0) around each piece.
#pragma once

#include "tools/textures/Image.h"

#include <cstdint>

namespace ddsw {

constexpr uint32_t LEAF_ATLAS_COLUMNS = 16;
constexpr uint32_t LEAF_ATLAS_ROWS = 8;

// Cells of `cell` x `cell` texels. Variants: 0 a green oval leaf, 1 an
// orange lobed leaf, 2 a scrap of paper, 3 a long dry brown leaf.
Image LeafAtlasPicture(uint32_t cell);

} // namespace ddsw
