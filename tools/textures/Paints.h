// The plain paints of the sample models: each a small solid-colour texture
// that the texture generator writes and the model generator names in the
// materials of painted parts (the mesh shader takes a part's colour from its
// texture alone).
#pragma once

#include <cstdint>

namespace samplepaint {

struct Paint {
    const char* texture;
    uint8_t r, g, b;
};

inline constexpr Paint RED{"paint_red.dds", 176, 32, 28};
inline constexpr Paint DARK{"paint_dark.dds", 60, 60, 62};
inline constexpr Paint BLUE{"paint_blue.dds", 48, 92, 180};
inline constexpr Paint GREEN{"paint_green.dds", 52, 120, 56};
inline constexpr Paint YELLOW{"paint_yellow.dds", 224, 192, 48};
inline constexpr Paint STEEL{"paint_steel.dds", 170, 172, 176};
inline constexpr Paint CONCRETE{"paint_concrete.dds", 166, 166, 158};
inline constexpr Paint SKIN{"paint_skin.dds", 216, 178, 152};
inline constexpr Paint CLOTHES{"paint_clothes.dds", 76, 88, 128};

inline constexpr Paint ALL[] = {RED, DARK, BLUE, GREEN, YELLOW, STEEL, CONCRETE, SKIN, CLOTHES};

} // namespace samplepaint
