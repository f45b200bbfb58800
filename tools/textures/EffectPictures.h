// The procedural pictures of the particle effects ("afx\*.afx"): smoke and
// dust puffs, chaff, hay, grain, tubers, manure, leaves, water drops and
// ripples, an 8 x 8 sheet of flame frames, glows, sparks, markers, a heat
// haze with its distortion normal map, and blood drops.
//
// Sprites drawn blended over the scene are light and nearly neutral (their
// effect's colour keys tint them) with the shape in alpha, see-through at the
// border. Sprites added to the scene (flames, glows, sparks, markers) carry
// their brightness in the colour itself, black at the border.
#pragma once

#include "tools/textures/Pictures.h"

#include <cstdint>

namespace ddsw {

// A soft round puff of smoke with a ragged rim.
Image SmokePuffPicture(uint32_t size, uint32_t seed);
// A grainy cloud of dust, thinner and patchier than smoke.
Image DustPicture(uint32_t size, uint32_t seed);
// Short strands at random angles within a round clump: cut grass or straw
// (`count` strands of up to `length` of the picture's width).
Image StrandsPicture(uint32_t size, uint32_t count, float length, uint32_t seed);
// A cluster of small oval kernels: grain, granules, gravel.
Image KernelsPicture(uint32_t size, uint32_t seed);
// One round lump shaded as a ball with an uneven outline: a potato, a beet,
// a clod of earth.
Image LumpPicture(uint32_t size, uint32_t seed);
// A ragged clump of manure, darker in its folds.
Image ClumpPicture(uint32_t size, uint32_t seed);
// A few small pointed leaves.
Image LeavesPicture(uint32_t size, uint32_t seed);
// A few water droplets with a light glint.
Image DropletsPicture(uint32_t size);
// A thin ring with a fainter inner ring: a ripple on water, seen from above.
Image RipplePicture(uint32_t size);
// 64 frames of a flickering flame, 8 across and 8 down, row by row from the
// top-left; `size` is the whole sheet. The flame loops after the last frame.
Image FlameSheetPicture(uint32_t size);
// A round glow falling off from its centre, white or of the given colour
// (0..255 a channel): lamps use it too.
Image GlowPicture(uint32_t size, float r = 255.0f, float g = 255.0f, float b = 255.0f);
// A small hot spark: a bright point with a short halo.
Image SparkPicture(uint32_t size);
// A glowing ring lying on the ground: a place marker.
Image MarkerRingPicture(uint32_t size);
// A nearly clear shimmer of hot air.
Image HeatHazePicture(uint32_t size);
// The heights of a swirl of hot air, for the haze's distortion normal map.
HeightField HeatSwirlHeights(uint32_t size, uint32_t seed);
// A drop of blood with a few spatters around it.
Image BloodDropPicture(uint32_t size, uint32_t seed);

} // namespace ddsw
