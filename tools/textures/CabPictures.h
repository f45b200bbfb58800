// The cab's pictures: the tractor's dashboard panel with its dials, the
// panel's needles and bars, the mirrors' own picture and the back camera
// monitor's overlays. Named with the ".dds" ending the renderer looks for.
#pragma once

#include "tools/textures/HudPictures.h"

#include <vector>

namespace ddsw {

std::vector<strHudPicture> CabPictures();

} // namespace ddsw
