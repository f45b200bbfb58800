// Shared numeric helpers: rounding, position hashes and keys, packed colours,
// direction helpers and the stored-matrix shorthands.
#include "core/base/MathUtil.h"
#include "core/base/Orientation.h"
#include "tests/platform/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MathUtil, NearlyEqualAndRoundPositive)
{
    // The difference must be below the tolerance: 0.0005 is under 0.001, while 0.002 is over it.
    EXPECT_TRUE(NearlyEqual(1.0f, 1.0005f, 0.001f));
    EXPECT_FALSE(NearlyEqual(1.0f, 1.002f, 0.001f));
    EXPECT_FALSE(NearlyEqual(0.0f, 0.5f, 0.5f));   // strictly less

    // Halves go up, so 2.5 gives 3 and 2.49 gives 2. A negative input gives 0, since the result is
    // unsigned and has no value for it.
    const struct {
        float x;
        uint32_t expected;
    } cases[] = {{2.5f, 3}, {2.49f, 2}, {-1.0f, 0}, {0.0f, 0}, {0.5f, 1}, {7.0f, 7}, {0.3f, 0}};
    for (const auto& tc : cases)
        EXPECT_EQ(RoundPositive(tc.x), tc.expected) << tc.x;
}

// Scripts' numbers as int32 values: truncated, held to the range, NaN 0.
TEST(MathUtil, ScriptNumbersHeldToInt32)
{
    // Converting a float outside the int32 range, or NaN, is undefined in C++, so these inputs
    // need a defined answer before the cast: 3e9 lies above 2147483647 and stops there.
    const struct {
        float x;
        int32_t expected;
    } cases[] = {{2.9f, 2}, {-2.9f, -2}, {3e9f, INT32_MAX}, {-3e9f, INT32_MIN}, {NAN, 0}, {INFINITY, INT32_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(TruncateToInt32(c.x), c.expected) << c.x;
    // Adding 5 to INT32_MAX - 1 would overflow a 32-bit signed sum; the result stops at the end of
    // the range instead of wrapping round to a negative number.
    EXPECT_EQ(AddClamped(INT32_MAX - 1, 5), INT32_MAX);
    EXPECT_EQ(AddClamped(INT32_MIN + 1, -5), INT32_MIN);
    EXPECT_EQ(AddClamped(20000, 500), 20500);
}

TEST(MathUtil, PositionHashAndRandom)
{
    // With all fractions zero, just the constant 0x7FFF remains. A real position at the origin
    // therefore differs from a null pointer, which gives 0.
    const vm::Float3 origin{0, 0, 0};
    EXPECT_EQ(PositionHash(&origin), 0x7FFFu);
    EXPECT_EQ(PositionHash(nullptr), 0u);
    // frac: 0.5, 0.25, -0.75 -> |7500 + 1250 - 11250| = 2500.
    const vm::Float3 p{1.5f, 2.25f, -3.75f};
    // The weights are 15000 for x, 5000 for y and 15000 for z, and the absolute value is taken
    // before 0x7FFF is added.
    EXPECT_EQ(PositionHash(&p), 2500u + 0x7FFFu);
    // The hash is 2500 + 32767 = 35267. Taken modulo 32768 it leaves 2499, which is scaled to a
    // fraction of 10, about 0.76.
    EXPECT_FLOAT_EQ(PositionRandom(&p, 10.0f), 2499.0f / 32768.0f * 10.0f);
    EXPECT_EQ(PositionRandom(&p, 0.0f), 0.0f);
    // Whole numbers do not change the hash: only the fractional parts count.
    const vm::Float3 moved{101.5f, -7.75f, 3.25f};   // frac 0.5, -0.75, 0.25
    EXPECT_EQ(PositionHash(&moved), static_cast<uint32_t>(7500 - 3750 + 3750) + 0x7FFFu);
}

TEST(MathUtil, PositionRandomVector)
{
    // fx 0.25, fy 0.75, fz 0.5: (20000, 15000, 17500) / 35000, y negated
    // (its fraction exceeds 0.5), z not (0.5 does not exceed 0.5).
    const vm::Float3 p{3.25f, 0.75f, 10.5f};
    vm::Float3 out{};
    PositionRandomVector(&p, &out);
    ExpectNear3(out, 20000.0f / 35000.0f, -15000.0f / 35000.0f, 0.5f);
    // Nines cannot come from a real result here, so they show that a null position leaves the
    // output unwritten.
    vm::Float3 untouched{9, 9, 9};
    PositionRandomVector(nullptr, &untouched);
    ExpectNear3(untouched, 9, 9, 9, 0.0f);
}

TEST(MathUtil, PositionKey)
{
    // Each coordinate is truncated, then x is shifted by 16 bits and y by 8: 1.9, 2.2 and 3.7
    // become 1, 2 and 3, giving 0x010203. A z of -1 sets every bit, where a masked part would give
    // 0xFF.
    const struct {
        vm::Float3 p;
        int32_t expected;
    } cases[] = {
        {{1.9f, 2.2f, 3.7f}, 0x010203},
        {{0.0f, 0.0f, -1.0f}, -1},          // parts are not masked
        {{300.0f, 0.0f, 0.0f}, 300 << 16},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(PositionKey(&tc.p), tc.expected);
    EXPECT_EQ(PositionKey(nullptr), 0);
}

TEST(MathUtil, Colours)
{
    vm::Float4 c4{};
    // The packed order is alpha, red, green, blue, but alpha goes last in the vector: 0x80 becomes
    // w = 128 / 255, about 0.502.
    ColorToVector4(&c4, 0x80FF0000u);
    ExpectNear4(c4, 1.0f, 0.0f, 0.0f, 0.502f, 0.001f);
    vm::Float3 c3{};
    ColorToVector3(&c3, 0x00123456u);
    ExpectNear3(c3, 0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f);

    // Channels are truncated, not rounded: 0.5 * 255 = 127.5 becomes 127, or 0x7F. Alpha is set to
    // full.
    EXPECT_EQ(ColorFromFloats(1.0f, 0.5f, 0.0f), 0xFFFF7F00u);
    EXPECT_EQ(ColorFromFloats(0.0f, 0.0f, 0.0f), 0xFF000000u);

    // The factor weighs the first colour, so 1 returns a and 0 returns b, the reverse of the usual
    // lerp. Halfway between 0xFF and 0 is 127.5, cut to 0x7F.
    const struct {
        uint32_t a, b;
        float t;
        uint32_t expected;
    } lerps[] = {
        {0xFFFFFFFFu, 0xFF000000u, 0.5f, 0xFF7F7F7Fu},
        {0xFFFFFFFFu, 0xFF000000u, 0.0f, 0xFF000000u},
        {0xFFFFFFFFu, 0xFF000000u, 1.0f, 0xFFFFFFFFu},
        {0x10203040u, 0x90A0B0C0u, 2.0f, 0x10203040u},    // t clamped to 1
        {0x10203040u, 0x90A0B0C0u, -1.0f, 0x90A0B0C0u},   // t clamped to 0
        {0x00000000u, 0xFF00FF00u, 0.5f, 0x7F007F00u},    // every channel, alpha too
    };
    for (const auto& tc : lerps)
        EXPECT_EQ(LerpColorARGB(tc.a, tc.b, tc.t), tc.expected) << std::hex << tc.a << " " << tc.b << " " << tc.t;
}

TEST(MathUtil, IsPointAhead)
{
    // The forward vector has length 2 on purpose: the sign of the dot product decides, so it needs
    // no normalising.
    const vm::Float3 forward{0, 0, 2};
    const vm::Float3 position{1, 0, 1};
    // The offset from the position is what counts. Sideways is (5, 0, 0), whose dot product with
    // forward is 0 and still counts as ahead; at z 0.999 it is about -0.002, which is behind.
    const struct {
        const char* name;
        vm::Float3 point;
        bool ahead;
    } cases[] = {
        {"straight ahead", {1, 0, 9}, true},
        {"exactly sideways", {6, 0, 1}, true},
        {"slightly behind", {6, 0, 0.999f}, false},
        {"behind", {1, 3, -4}, false},
        {"at the position", {1, 0, 1}, true},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(IsPointAhead(&forward, &tc.point, &position), tc.ahead) << tc.name;
    EXPECT_FALSE(IsPointAhead(nullptr, &position, &position));
}

TEST(MathUtil, DirectionBetween)
{
    const vm::Float3 a{4, 4, 0}, b{1, 0, 0};
    vm::Float3 out{9, 9, 9};
    // The output sits between the two points, and the direction runs from the last argument to the
    // first: (4,4,0) - (1,0,0) = (3,4,0), length 5, hence 0.6 and 0.8.
    DirectionBetween(&a, &out, &b);
    ExpectNear3(out, 0.6f, 0.8f, 0.0f);

    // Equal points, or points 0.00005 apart, give no usable length to divide by, so the output
    // keeps its nines.
    const vm::Float3 nearA{4.00005f, 4, 0};
    for (const vm::Float3* other : {&a, &nearA}) {
        vm::Float3 kept{9, 9, 9};
        DirectionBetween(&a, &kept, other);
        ExpectNear3(kept, 9, 9, 9, 0.0f);
    }
}

TEST(MathUtil, OrientAlongPoints)
{
    const vm::Float3 origin{1, 1, 1};
    const vm::Float3 east{5, 1, 1};
    strOrientation o;
    // Forward runs from the last argument to the first, here +x. Right is up cross forward:
    // (0,1,0) x (1,0,0) = (0,0,-1).
    OrientAlongPoints(&east, nullptr, &o, &origin);   // world up
    ExpectNear3(o.vForward, 1, 0, 0);
    ExpectNear3(o.vRight, 0, 0, -1);
    ExpectNear3(o.vUp, 0, 1, 0);

    // The target lies straight below, parallel to world up, so that cross product would be zero;
    // an up vector along z gives a defined right axis.
    const vm::Float3 below{1, -2, 1}, upZ{0, 0, 1};
    OrientAlongPoints(&below, &upZ, &o, &origin);
    ExpectNear3(o.vForward, 0, -1, 0);
    ExpectNear3(o.vUp, 0, 0, 1);

    // At 0.00005 the points are too close for a direction, and the block keeps the orientation set
    // just before, compared with no tolerance.
    const vm::Float3 tooClose{1.00005f, 1, 1};
    const vm::Float3 forwardBefore = o.vForward;
    OrientAlongPoints(&tooClose, nullptr, &o, &origin);
    ExpectNear3(o.vForward, forwardBefore.x, forwardBefore.y, forwardBefore.z, 0.0f);
}

TEST(MathUtil, LerpVector)
{
    // As with the colours, the factor weighs the first vector: at 0.25, x is 0.25 * 10 + 0.75 * 2
    // = 4.
    const vm::Float3 a{10, 20, 30}, b{2, 4, 6};
    const struct {
        float t;
        vm::Float3 expected;
    } cases[] = {{1.0f, a}, {0.0f, b}, {0.25f, {4, 8, 12}}};
    for (const auto& tc : cases) {
        vm::Float3 out{};
        LerpVector(&a, &b, &out, tc.t);
        ExpectNear3(out, tc.expected.x, tc.expected.y, tc.expected.z);
    }
}

TEST(MathUtil, StoredMatrixShorthands)
{
    vm::Float4x4 translate, scale, product, back;
    vm::StoreFloat4x4(translate, vm::MatrixTranslation(1, 2, 3));
    vm::StoreFloat4x4(scale, vm::MatrixScaling(2, 2, 2));

    // Vectors are rows, so the translation sits in row 3 and the left matrix applies first.
    // Scaling afterwards doubles (1,2,3) to (2,4,6); the opposite order would leave it at (1,2,3).
    MatrixMultiply(&translate, &scale, &product);   // translate, then scale
    EXPECT_EQ(product.m[3][0], 2.0f);
    EXPECT_EQ(product.m[3][1], 4.0f);
    EXPECT_EQ(product.m[3][2], 6.0f);

    MatrixInverse(&translate, &back);
    vm::Float4x4 expected;
    vm::StoreFloat4x4(expected, vm::MatrixTranslation(-1, -2, -3));
    ExpectMatrixNear(back, expected);

    // The output comes first here, unlike in MatrixInverse above, so this overwrites the inverse
    // in back. Row 3 of translate moves into column 3.
    MatrixTranspose(&back, &translate);
    EXPECT_EQ(back.m[0][3], 1.0f);
    EXPECT_EQ(back.m[2][3], 3.0f);
    EXPECT_EQ(back.m[3][0], 0.0f);
}

} // namespace
