// The pictures of the sample world's repeated scenery: the pine's needles
// and bark, and the billboard atlas "multiple_objects.dds" whose cells show
// the pine and the bush as the billboards draw them far away.
#pragma once

#include "tools/textures/Pictures.h"

#include <cstdint>

namespace ddsw {

// Rows of short dark-green needle strokes, opaque; tiles.
Picture PineNeedlesPicture(uint32_t size);
// Red-brown bark with vertical furrows and plates; tiles.
Picture PineBarkPicture(uint32_t size);
// The atlas: 4 x 4 cells of size / 4, see-through (alpha 0) but for cell
// (0, 0), the pine, and cell (1, 0), the bush, each drawn as its billboard
// square shows it: the square's side is the larger of the model's width and
// height (the billboard's half size is the larger half extent), centred on
// the model's box, the model upright with its top towards v = 0.
Picture SceneryAtlasPicture(uint32_t size);

} // namespace ddsw
