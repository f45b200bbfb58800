// The pictures of the rain: the thin drop streak of a rain line and the
// faint sheet of streaks the large rain quads show. Both are white with the
// shape in alpha (the rain's vertex colour and the scene light tint them),
// the top of the picture at the top of the quad.
#pragma once

#include "tools/textures/Image.h"

#include <cstdint>

namespace ddsw {

// One bright streak down the middle: see-through at the sides, fading in
// from the top and brightest just above the bottom, where the drop is.
Image RainStreakPicture(uint32_t width, uint32_t height);
// Many faint thin streaks of random lengths over a clear ground; tiles
// across, so neighbouring sheets join without a seam, and fades out towards
// the top and the bottom, so a sheet shows no edge there.
Image RainSheetPicture(uint32_t width, uint32_t height, uint32_t seed);

} // namespace ddsw
