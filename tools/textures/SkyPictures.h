// The sky's pictures: the hour skies of the dome, the cloudy skies by day and
// by night, the stars, the translucent cloud layer and the water's wave
// normals. The dome's texture coordinates run u round the horizon and v from
// the zenith (0) through the horizon (0.5) to straight down (1).
#pragma once

#include "tools/textures/Image.h"

#include <cstdint>

namespace ddsw {

// One hour's sky: a gradient from the zenith colour to the horizon colour,
// with a glow of the third colour low on one side (u around glowU) for the
// sunrise and sunset skies (glowStrength 0: none), and a hazy band below.
struct SkyLook {
    uint8_t zenith[3], horizon[3], glow[3];
    float glowU, glowStrength;
};
Image HourSkyPicture(uint32_t width, uint32_t height, const SkyLook& look);
// An overcast sky: layered grey clouds brighter by day, dark blue-grey by night.
Image CloudySkyPicture(uint32_t width, uint32_t height, bool night, uint32_t seed);
// Black with scattered stars of a few sizes and brightnesses (opaque).
Image StarsPicture(uint32_t size, uint32_t seed);
// Loose white clouds; alpha is how much cloud covers the sky there.
Image CloudLayerPicture(uint32_t size, uint32_t seed);
// The wave normals of the rivers (tangent space, tileable).
Image WaterNormalPicture(uint32_t size, uint32_t seed);

} // namespace ddsw
