// The tablet's building icons: one per building of the buildings page (the
// silo bins use the HUD's crop icons), each a house in the building's colour
// with a white glyph on it, on clear. Named with the ".dds" ending the
// renderer looks for.
#pragma once

#include "tools/textures/HudPictures.h"

#include <vector>

namespace ddsw {

std::vector<strHudPicture> BuildingIconPictures();

} // namespace ddsw
