// The GPS map's pictures: the station and place icons (round-cornered
// plaques in the station's colour with its letter) and the four field covers
// laid over the fields of the tablet's map (owned fields blue, the others
// grey, orchards with a dotted fill), translucent so the ground shows.
// Named with the ".dds" ending the renderer looks for.
#pragma once

#include "tools/textures/HudPictures.h"

#include <vector>

namespace ddsw {

// The owned field cover's colour (fields and orchards alike) and the other
// fields'; alpha 128.
constexpr Rgba8 FIELD_COVER_OWNED{40, 120, 230, 128};
constexpr Rgba8 FIELD_COVER_OTHER{90, 90, 90, 128};

std::vector<strHudPicture> MapPictures();

} // namespace ddsw
