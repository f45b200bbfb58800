// Small colour and coordinate helpers the picture generators share.
#pragma once

#include "tools/textures/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ddsw::paint {

constexpr float PI = 3.14159265358979f;

struct Colour {
    float r, g, b;
};

inline Colour Mix(Colour a, Colour b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline Colour Scale(Colour c, float s) { return {c.r * s, c.g * s, c.b * s}; }

inline uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

inline Rgba8 ToRgba(Colour c, float alpha = 255.0f) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(alpha)}; }

inline float SmoothStep(float lo, float hi, float x)
{
    const float t = std::clamp((x - lo) / (hi - lo), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The texture coordinate of the centre of pixel x of a row of `size`.
inline float U(uint32_t x, uint32_t size) { return (static_cast<float>(x) + 0.5f) / static_cast<float>(size); }

} // namespace ddsw::paint
