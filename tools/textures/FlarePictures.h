// The procedural pictures of the sun's lens flares: a glow around the sun, a
// thin ring, a soft disc and a hexagon, each with its shape in alpha.
//
// The glow, the ring and the hexagon lie over the scene by their alpha, so
// their colour is a pale tint throughout; the disc is added to the scene, so
// its colour carries its brightness, black at the border.
#pragma once

#include "tools/textures/Image.h"

#include <cstdint>

namespace ddsw {

// A warm white glow with a bright core and faint rays around it.
Image SunGlowPicture(uint32_t size);
// A thin ring, faintly tinted, with a fainter inner edge.
Image FlareRingPicture(uint32_t size);
// A soft round disc falling off from its centre.
Image FlareDiscPicture(uint32_t size);
// A flat hexagon (an aperture blade's shape) with a brighter rim.
Image FlareHexagonPicture(uint32_t size);

} // namespace ddsw
