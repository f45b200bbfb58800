// The pictures of worked field ground that the field drawing blends under a
// field's covering, the detail picture laid over them, and the blades of the
// wild grass tufts. Every picture tiles.
#pragma once

#include "tools/textures/Pictures.h"

#include <cstdint>

namespace ddsw {

// Fallow ground: dry soil with weeds and old straw.
Picture FallowGroundPicture(uint32_t size);
// Ploughed ground: `furrows` ridges along the rows with clods on them; the
// height is the furrow relief (0 trough, 1 ridge top).
Picture PloughedGroundPicture(uint32_t size, uint32_t furrows);
// Cultivated ground: fine crumbly soil with faint tine lines along the rows.
Picture CultivatedGroundPicture(uint32_t size);
// Sown ground: smooth soil with `rows` drill rows of seeds and first shoots.
Picture SownGroundPicture(uint32_t size, uint32_t rows);
// The orchard floor: mown grass worn to soil in patches.
Picture FarmlandPicture(uint32_t size);
// The detail of fields: mid grey (128) with fine crumbs lighter and darker.
Image FieldDetailPicture(uint32_t size);
// Grass blades standing up from the bottom edge, alpha 0 between them.
Image GrassBladesPicture(uint32_t size, uint32_t seed);

// A normal map of `height` that keeps the height itself (0..255) in alpha.
Image NormalMapWithHeight(const HeightField& height, float strength);

} // namespace ddsw
