// Small numeric routines shared across the game: vector and matrix shorthands
// on stored values, direction helpers that feed the orientation block, packed
// colours, gameplay random values and position hashes (values that must be
// the same every time the same place is visited). No state of their own.
#pragma once

#include "platform/math/VMath.h"

#include <cstdint>

struct strOrientation;

// ---- Vectors and matrices -------------------------------------------------------

// |a - b| < epsilon
bool NearlyEqual(float a, float b, float epsilon);
// out = b + (a - b) * t: t = 1 gives a, t = 0 gives b.
void LerpVector(const vm::Float3* a, const vm::Float3* b, vm::Float3* out, float t);
// out = left * right (left's transform, then right's).
void MatrixMultiply(const vm::Float4x4* left, const vm::Float4x4* right, vm::Float4x4* out);
void MatrixTranspose(vm::Float4x4* out, const vm::Float4x4* m);
void MatrixInverse(const vm::Float4x4* m, vm::Float4x4* out);

// out = normalise(a - b); out is left as it was when |a - b| < 0.0001.
void DirectionBetween(const vm::Float3* a, vm::Float3* out, const vm::Float3* b);
// Turns the orientation so that its forward axis points from origin to
// target, with the given up vector, or (0, 1, 0) when up is null. Nothing
// when the points are closer than 0.0001.
void OrientAlongPoints(const vm::Float3* target, const vm::Float3* up, strOrientation* orientation,
                       const vm::Float3* origin);
// True when the point lies at most 90 degrees off the direction as seen from
// position; false when a pointer is null.
bool IsPointAhead(const vm::Float3* direction, const vm::Float3* point, const vm::Float3* position);

// ---- Colours (packed 0xAARRGGBB, float channels 0..1) -------------------------

void ColorToVector3(vm::Float3* out, uint32_t rgb);
// (R, G, B, A) / 255.
void ColorToVector4(vm::Float4* out, uint32_t argb);
// Opaque colour from channels expected in 0..1.
uint32_t ColorFromFloats(float r, float g, float b);
// Every channel b + (a - b) * t, t clamped to 0..1: t = 0 gives b, t = 1 gives a.
uint32_t LerpColorARGB(uint32_t a, uint32_t b, float t);

// ---- Random values and position hashes -------------------------------------------

// A value in [0, range) from the game's generator; 0 when range is 0.
float RandomFloat(float range);
// A hash of the fractional parts of a position; 0 for null.
uint32_t PositionHash(const vm::Float3* position);
// A value in [0, range) that is the same for the same position.
float PositionRandom(const vm::Float3* position, float range);
// A vector with components in -1..1 that is the same for the same position.
void PositionRandomVector(const vm::Float3* position, vm::Float3* out);
// x rounded half up; 0 for x <= 0.
uint32_t RoundPositive(float x);
// A script's number as an int32: truncated toward zero, held to the int32
// range (NaN gives 0); and a sum held to that range.
int32_t TruncateToInt32(float x);
int32_t AddClamped(int32_t a, int32_t b);
// The whole parts of x, y and z packed 8 bits apart (not masked); 0 for null.
int32_t PositionKey(const vm::Float3* position);
