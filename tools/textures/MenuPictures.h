// The menu's pictures: the button boxes in three clearly different flat
// colours (normal, hovered, held), check boxes, the slider's bar and fill,
// the host check box's squares (white, tinted by the label colour), the
// cursor, the group highlight, the buy label and the two page frames. Each
// named as the menu asks for it, with the ".dds" ending the renderer looks
// for.
#pragma once

#include "tools/textures/HudPictures.h"

#include <vector>

namespace ddsw {

std::vector<strHudPicture> MenuPictures();

// A square picture of `size` holding `band` (size wide, 9/16 of it high) in
// its middle rows, clear black above and below: the menu's background and
// the loading pictures are read that way.
Image SquareWithBand(const Image& band, uint32_t size);

} // namespace ddsw
