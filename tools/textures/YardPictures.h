// The procedural pictures of the farm yard's buildings: plaster, clay roof
// tiles, shed boards, fence wood, a window and the yard lamp's light spot.
// Every picture but the window and the light spot tiles.
#pragma once

#include "tools/textures/Pictures.h"

#include <cstdint>

namespace ddsw {

// Cream lime plaster with patches and faint stains.
Picture PlasterPicture(uint32_t size);
// Rows of rounded clay tiles, each row shifted half a tile, `rows` across.
Picture RoofTilesPicture(uint32_t size, int32_t rows);
// Upright dark-stained boards with narrow battens over the joints.
Picture ShedBoardsPicture(uint32_t size);
// Rough grey-brown wood, the grain along the rows.
Picture FenceWoodPicture(uint32_t size);
// The country road's asphalt: dark grey grit with lighter stones and worn
// patches, a white line along each edge (u near 0 and 1) and a dashed
// centre line, the dash filling the first half of the picture along v.
Picture AsphaltPicture(uint32_t size);
// A four-pane window: white frame and bars, dark glass with a sky reflection.
Image WindowPicture(uint32_t size);
// A round spot of light fading to black at the rim, for a lamp's projector.
Image LightSpotPicture(uint32_t size);

} // namespace ddsw
