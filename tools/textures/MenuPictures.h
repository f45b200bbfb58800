// The menu's pictures: the button boxes (normal, hovered, pressed, each a
// clearly different flat colour), check boxes, the slider's bar and fill,
// the squares of the option rows, the mouse cursor, the group highlight, the
// buy label and the page frames. Named with the ".dds" ending the renderer
// looks for.
#pragma once

#include "tools/textures/HudPictures.h"

#include <vector>

namespace ddsw {

std::vector<strHudPicture> MenuPictures();

} // namespace ddsw
