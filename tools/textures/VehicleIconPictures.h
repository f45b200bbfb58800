// The vehicle pictures the tablet's vehicle page and the map show for a
// vehicle description's "icon": 64 x 64 side views on clear, one per kind of
// drivable sample vehicle. Named with the ".dds" ending the renderer looks
// for.
#pragma once

#include "tools/textures/HudPictures.h"

#include <vector>

namespace ddsw {

std::vector<strHudPicture> VehicleIconPictures();

} // namespace ddsw
