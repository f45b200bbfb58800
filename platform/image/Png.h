// PNG files.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

// Writes width x height RGBA8 pixels (rows top first, tightly packed) as an
// 8-bit RGBA PNG at a native path, replacing any file there. On failure the
// cause is logged, no partial file is left, and false is returned.
bool WritePng(const char* nativePath, const uint8_t* rgba, int width, int height);

// Reads a PNG at a native path as RGBA8 pixels (rows top first, tightly
// packed) with its size; false when it cannot be read.
bool ReadPng(const char* nativePath, std::vector<uint8_t>* rgba, int* width, int* height);

} // namespace plat
