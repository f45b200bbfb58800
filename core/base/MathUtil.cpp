/*
 * Works on stored vectors, packed colours and plain numbers, mostly by loading into vm types,
 * computing and storing the result. The pointer routines check for null first and then return
 * early or give a neutral value. RandomFloat draws from the shared generator, while the position
 * routines derive their values from the coordinates alone, so they repeat for the same place.
 */
#include "core/base/MathUtil.h"

#include "core/base/Orientation.h"
#include "core/base/Random.h"

#include <cmath>

namespace {

constexpr float kMinPointDistance = 0.0001f;
constexpr float kColorScale = 0.003921569f;   // 1 / 255

// The fractional part with the sign of v.
float Frac(float v) { return v - std::trunc(v); }

vm::Vector Load(const vm::Float3* v) { return vm::LoadFloat3(*v); }

// Divides by the length; a length of 0 counts as 1.
vm::Vector NormalizeOrKeep(vm::Vector v)
{
    float length = vm::Vector3Length(v);
    // Avoids a division by zero; a zero vector stays zero.
    if (length == 0.0f)
        length = 1.0f;
    return vm::VectorScale(v, 1.0f / length);
}

uint32_t ColorChannel(uint32_t color, int shift) { return (color >> shift) & 0xFFu; }

} // namespace

bool NearlyEqual(float a, float b, float epsilon)
{
    return std::fabs(a - b) < epsilon;
}

void LerpVector(const vm::Float3* a, const vm::Float3* b, vm::Float3* out, float t)
{
    if (!a || !b || !out)
        return;
    // Both inputs are loaded before the store, so out may be the same vector as a or b.
    const vm::Vector va = Load(a), vb = Load(b);
    vm::StoreFloat3(*out, vm::VectorAdd(vb, vm::VectorScale(vm::VectorSubtract(va, vb), t)));
}

void MatrixMultiply(const vm::Float4x4* left, const vm::Float4x4* right, vm::Float4x4* out)
{
    if (!left || !right || !out)
        return;
    vm::StoreFloat4x4(*out, vm::MatrixMultiply(vm::LoadFloat4x4(*left), vm::LoadFloat4x4(*right)));
}

void MatrixTranspose(vm::Float4x4* out, const vm::Float4x4* m)
{
    if (!out || !m)
        return;
    vm::StoreFloat4x4(*out, vm::MatrixTranspose(vm::LoadFloat4x4(*m)));
}

void MatrixInverse(const vm::Float4x4* m, vm::Float4x4* out)
{
    if (!m || !out)
        return;
    vm::StoreFloat4x4(*out, vm::MatrixInverse(vm::LoadFloat4x4(*m)));
}

void DirectionBetween(const vm::Float3* a, vm::Float3* out, const vm::Float3* b)
{
    if (!a || !out || !b)
        return;
    const vm::Vector d = vm::VectorSubtract(Load(a), Load(b));
    const float length = vm::Vector3Length(d);
    // Nothing is written here, so the caller must give out a usable value beforehand.
    if (length < kMinPointDistance)
        return;
    vm::StoreFloat3(*out, vm::VectorScale(d, 1.0f / length));
}

void OrientAlongPoints(const vm::Float3* target, const vm::Float3* up, strOrientation* orientation,
                       const vm::Float3* origin)
{
    if (!target || !orientation || !origin)
        return;
    const vm::Vector d = vm::VectorSubtract(Load(target), Load(origin));
    if (vm::Vector3Length(d) < kMinPointDistance)
        return;
    vm::Float3 forward;
    vm::StoreFloat3(forward, d);
    const vm::Float3 worldUp{0.0f, 1.0f, 0.0f};
    SetOrientationLookTo(&forward, up ? up : &worldUp, orientation);
}

bool IsPointAhead(const vm::Float3* direction, const vm::Float3* point, const vm::Float3* position)
{
    if (!direction || !point || !position)
        return false;
    const vm::Vector d = NormalizeOrKeep(Load(direction));
    const vm::Vector toPoint = NormalizeOrKeep(vm::VectorSubtract(Load(point), Load(position)));
    // Only the sign matters. A point exactly at the position gives a zero vector and a dot product
    // of 0, so it counts as ahead.
    return vm::Vector3Dot(d, toPoint) >= 0.0f;
}

void ColorToVector3(vm::Float3* out, uint32_t rgb)
{
    if (!out)
        return;
    out->x = static_cast<float>(ColorChannel(rgb, 16)) * kColorScale;
    out->y = static_cast<float>(ColorChannel(rgb, 8)) * kColorScale;
    out->z = static_cast<float>(ColorChannel(rgb, 0)) * kColorScale;
}

void ColorToVector4(vm::Float4* out, uint32_t argb)
{
    if (!out)
        return;
    out->x = static_cast<float>(ColorChannel(argb, 16)) * kColorScale;
    out->y = static_cast<float>(ColorChannel(argb, 8)) * kColorScale;
    out->z = static_cast<float>(ColorChannel(argb, 0)) * kColorScale;
    out->w = static_cast<float>(ColorChannel(argb, 24)) * kColorScale;
}

uint32_t ColorFromFloats(float r, float g, float b)
{
    // Channels are truncated, not rounded: 0.5 gives 127. They are not masked either, so a value
    // above 1 spills into the next channel: g = 2 gives 510, whose ninth bit lands in red.
    const uint32_t ri = static_cast<uint32_t>(static_cast<int32_t>(r * 255.0f));
    const uint32_t gi = static_cast<uint32_t>(static_cast<int32_t>(g * 255.0f));
    const uint32_t bi = static_cast<uint32_t>(static_cast<int32_t>(b * 255.0f));
    return 0xFF000000u | ri << 16 | gi << 8 | bi;
}

uint32_t LerpColorARGB(uint32_t a, uint32_t b, float t)
{
    if (t < 0.0f)
        t = 0.0f;
    if (t > 1.0f)
        t = 1.0f;
    uint32_t out = 0;
    // Goes byte by byte from blue up to alpha. With t clamped, each result stays between its two
    // inputs and fits its 8 bits; 255 and 0 at t = 0.5 give 127.
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = static_cast<float>(ColorChannel(a, shift));
        const float cb = static_cast<float>(ColorChannel(b, shift));
        out |= static_cast<uint32_t>(cb + (ca - cb) * t) << shift;
    }
    return out;
}

float RandomFloat(float range)
{
    if (range == 0.0f)
        return 0.0f;
    // Uses 15 random bits, so the factor ends at 32767 / 32768 and the range itself is not
    // reached; 16384 with range 10 gives 5.
    return static_cast<float>(GameRand() & 0x7FFF) / 32768.0f * range;
}

uint32_t PositionHash(const vm::Float3* position)
{
    if (!position)
        return 0;
    // Whole parts drop out, so (1.5, 2.25, 0) and (3.5, 4.25, 0) hash alike: 7500 + 1250 = 8750,
    // and 41517 after the offset. x and z weigh the same, so swapping them changes nothing.
    const float sum = Frac(position->x) * 15000.0f + Frac(position->y) * 5000.0f + Frac(position->z) * 15000.0f;
    return static_cast<uint32_t>(std::fabs(sum)) + 0x7FFFu;
}

float PositionRandom(const vm::Float3* position, float range)
{
    if (range == 0.0f)
        return 0.0f;
    // Keeps the low 15 bits of the hash: 41517 becomes 8749, about 0.267 of the range.
    return static_cast<float>(PositionHash(position) & 0x7FFFu) / 32768.0f * range;
}

void PositionRandomVector(const vm::Float3* position, vm::Float3* out)
{
    if (!position || !out)
        return;
    const float fx = Frac(position->x), fy = Frac(position->y), fz = Frac(position->z);
    // Each component weighs its own axis with 5000 and the other two with 15000. The weights add
    // up to 35000, which holds the magnitude to 1.
    float x = std::fabs(15000.0f * fz + 15000.0f * fy + 5000.0f * fx) / 35000.0f;
    float y = std::fabs(5000.0f * fy + 15000.0f * fx + 15000.0f * fz) / 35000.0f;
    float z = std::fabs(15000.0f * (fy + fx) + 5000.0f * fz) / 35000.0f;
    // Fractions keep the coordinate's sign, so a negative coordinate never flips its component.
    // With fractions (0.75, 0, 0), x is 3750 / 35000, about 0.107, and becomes -0.107.
    if (fx > 0.5f)
        x = -x;
    if (fy > 0.5f)
        y = -y;
    if (fz > 0.5f)
        z = -z;
    *out = vm::Float3{x, y, z};
}

uint32_t RoundPositive(float x)
{
    if (x <= 0.0f)
        return 0;
    const uint32_t whole = static_cast<uint32_t>(x);
    // Comparing the remainder avoids adding 0.5 first, which could itself round up in float:
    // 0.49999997 would become 1. Here 2.5 gives 3 and 2.4 gives 2.
    return x - static_cast<float>(whole) >= 0.5f ? whole + 1 : whole;
}

int32_t PositionKey(const vm::Float3* position)
{
    if (!position)
        return 0;
    // Joined in unsigned arithmetic (the same bits as signed shifts); the
    // parts are not masked, so a negative part sets the higher bits too.
    const uint32_t x = static_cast<uint32_t>(static_cast<int32_t>(position->x));
    const uint32_t y = static_cast<uint32_t>(static_cast<int32_t>(position->y));
    const uint32_t z = static_cast<uint32_t>(static_cast<int32_t>(position->z));
    // (1, 2, 3) gives 0x010203. Keys are distinct only while the parts stay within 0..255: (0,
    // 256, 0) and (1, 0, 0) share one.
    return static_cast<int32_t>(((x << 8 | y) << 8) | z);
}

int32_t TruncateToInt32(float x)
{
    // Only NaN differs from itself. It would fail both range tests below and reach the cast, which
    // is undefined for it.
    if (!(x == x))
        return 0;
    // The limit is 2^31 because INT32_MAX has no exact float value.
    if (x >= 2147483648.0f)
        return INT32_MAX;
    if (x <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(x);
}

int32_t AddClamped(int32_t a, int32_t b)
{
    // The sum of two int32 values fits 64 bits, so it is clamped after adding: INT32_MAX + 1 stays
    // INT32_MAX.
    const int64_t sum = static_cast<int64_t>(a) + b;
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}
