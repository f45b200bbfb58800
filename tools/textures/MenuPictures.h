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

// A square picture of `size` holding `band` (size wide, 9/16 of it high) in
// its middle rows, black above and below: the menu's background and the
// loading pictures are read that way.
Image SquareWithBand(const Image& band, uint32_t size);

} // namespace ddsw
