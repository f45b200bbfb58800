// PNG files.
#pragma once

#include <cstdint>

namespace plat {

// Writes width x height RGBA8 pixels (rows top first, tightly packed) as an
// 8-bit RGBA PNG at a native path, replacing any file there. On failure the
// cause is logged, no partial file is left, and false is returned.
bool WritePng(const char* nativePath, const uint8_t* rgba, int width, int height);

} // namespace plat
