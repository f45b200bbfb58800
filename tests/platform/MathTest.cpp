// The maths header's conventions, checked against values worked out by hand:
// row vectors with the translation in row 3, left-handed rotations, the
// quaternion product order, the roll-pitch-yaw order and 0..1 projection depth.
#include "platform/math/VMath.h"
#include "tests/platform/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vm::Matrix;
using vm::Vector;

constexpr float kHalfPi = vm::PI_DIV2;
const float kRoot2 = std::sqrt(0.5f);

Vector V(float x, float y, float z, float w = 0.0f) { return vm::VectorSet(x, y, z, w); }

// Turns a point by a quaternion through its matrix.
Vector Rotate(Vector q, Vector v) { return vm::Vector3TransformNormal(v, vm::MatrixRotationQuaternion(q)); }

TEST(VectorMath, DotCrossLengthNormalize)
{
    EXPECT_FLOAT_EQ(vm::Vector3Dot(V(1, 2, 3), V(4, -5, 6)), 12.0f);
    ExpectNear4(vm::Vector3Cross(V(1, 0, 0), V(0, 1, 0)), 0, 0, 1, 0);
    ExpectNear4(vm::Vector3Cross(V(1, 2, 3), V(4, 5, 6)), -3, 6, -3, 0);
    EXPECT_FLOAT_EQ(vm::Vector3Length(V(3, 0, 4, 9)), 5.0f);   // w plays no part
    ExpectNear3(vm::Vector3Normalize(V(3, 0, 4)), 0.6f, 0.0f, 0.8f);
    ExpectNear4(vm::Vector3Normalize(V(0, 0, 0)), 0, 0, 0, 0);   // zero stays zero, no NaN
    EXPECT_FLOAT_EQ(vm::ScalarACos(0.0f), kHalfPi);
    EXPECT_FLOAT_EQ(vm::ScalarACos(1.0000001f), 0.0f);   // clamped, not NaN
    EXPECT_FLOAT_EQ(vm::ScalarACos(-1.5f), vm::PI);
}

struct TransformCase {
    const char* name;
    Matrix m;
    Vector in;
    Vector point;    // Vector3TransformCoord
    Vector normal;   // Vector3TransformNormal
};

TEST(MatrixMath, TransformsRowVectors)
{
    const float s = std::sin(0.3f), c = std::cos(0.3f);
    const TransformCase cases[] = {
        {"RotationY(90) takes +z to +x", vm::MatrixRotationY(kHalfPi), V(0, 0, 1), V(1, 0, 0), V(1, 0, 0)},
        {"RotationY(0.3) takes +z to (sin, 0, cos)", vm::MatrixRotationY(0.3f), V(0, 0, 1), V(s, 0, c), V(s, 0, c)},
        {"RotationY(90) takes +x to -z", vm::MatrixRotationY(kHalfPi), V(1, 0, 0), V(0, 0, -1), V(0, 0, -1)},
        {"RotationX(90) takes +y to +z", vm::MatrixRotationX(kHalfPi), V(0, 1, 0), V(0, 0, 1), V(0, 0, 1)},
        {"RotationX(90) takes +z to -y", vm::MatrixRotationX(kHalfPi), V(0, 0, 1), V(0, -1, 0), V(0, -1, 0)},
        {"RotationZ(90) takes +x to +y", vm::MatrixRotationZ(kHalfPi), V(1, 0, 0), V(0, 1, 0), V(0, 1, 0)},
        {"translation moves points, not normals", vm::MatrixTranslation(1, 2, 3), V(1, 1, 1), V(2, 3, 4), V(1, 1, 1)},
        {"scaling", vm::MatrixScaling(2, 3, 4), V(1, 1, 1), V(2, 3, 4), V(2, 3, 4)},
        {"translate then turn", vm::MatrixMultiply(vm::MatrixTranslation(1, 0, 0), vm::MatrixRotationY(kHalfPi)),
         V(0, 0, 0), V(0, 0, -1), V(0, 0, 0)},
        {"turn then translate", vm::MatrixMultiply(vm::MatrixRotationY(kHalfPi), vm::MatrixTranslation(1, 0, 0)),
         V(0, 0, 0), V(1, 0, 0), V(0, 0, 0)},
    };
    for (const TransformCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        ExpectNear3(vm::Vector3TransformCoord(tc.in, tc.m), tc.point.x, tc.point.y, tc.point.z);
        ExpectNear3(vm::Vector3TransformNormal(tc.in, tc.m), tc.normal.x, tc.normal.y, tc.normal.z);
    }
    // The translation sits in row 3.
    const Matrix t = vm::MatrixTranslation(5, 6, 7);
    ExpectNear4(t.r[3], 5, 6, 7, 1);
    vm::Float4x4 stored;
    vm::StoreFloat4x4(stored, t);
    EXPECT_EQ(stored.m[3][0], 5.0f);
    EXPECT_EQ(stored.m[0][3], 0.0f);
}

TEST(MatrixMath, TransposeAndInverse)
{
    const Matrix m{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
    const Matrix t = vm::MatrixTranspose(m);
    ExpectNear4(t.r[0], 1, 5, 9, 13);
    ExpectNear4(t.r[3], 4, 8, 12, 16);

    float det = 0.0f;
    vm::MatrixInverse(vm::MatrixScaling(2, 3, 4), &det);
    EXPECT_FLOAT_EQ(det, 24.0f);
    ExpectMatrixNear(vm::MatrixInverse(vm::MatrixTranslation(1, 2, 3)), vm::MatrixTranslation(-1, -2, -3));

    const Matrix general{{{2, -1, 0, 3}, {1, 3, 2, -2}, {0, 1, 4, 1}, {5, 0, -1, 2}}};
    const Matrix world = vm::MatrixMultiply(
        vm::MatrixMultiply(vm::MatrixScaling(2, 0.5f, 3), vm::MatrixRotationRollPitchYaw(0.3f, -1.1f, 0.7f)),
        vm::MatrixTranslation(10, -4, 2.5f));
    for (const Matrix& a : {general, world}) {
        const Matrix inv = vm::MatrixInverse(a, &det);
        EXPECT_NE(det, 0.0f);
        ExpectMatrixNear(vm::MatrixMultiply(inv, a), vm::MatrixIdentity(), 1e-4f);
        ExpectMatrixNear(vm::MatrixMultiply(a, inv), vm::MatrixIdentity(), 1e-4f);
    }
    EXPECT_NEAR(vm::MatrixDeterminant(general), -38.0f, 1e-4f);   // by cofactors on paper
}

TEST(QuaternionMath, AxisRotationsMatchMatrices)
{
    const struct {
        Vector axis;
        Matrix expected;
    } cases[] = {
        {V(1, 0, 0), vm::MatrixRotationX(0.8f)},
        {V(0, 1, 0), vm::MatrixRotationY(0.8f)},
        {V(0, 0, 5), vm::MatrixRotationZ(0.8f)},   // the axis is normalised
    };
    for (const auto& tc : cases)
        ExpectMatrixNear(vm::MatrixRotationQuaternion(vm::QuaternionRotationAxis(tc.axis, 0.8f)), tc.expected);
    ExpectMatrixNear(vm::MatrixRotationAxis(V(1, 1, 0), 1.3f),
                     vm::MatrixRotationQuaternion(vm::QuaternionRotationAxis(V(1, 1, 0), 1.3f)));
    ExpectNear4(vm::QuaternionRotationAxis(V(0, 1, 0), kHalfPi), 0, kRoot2, 0, kRoot2);
    ExpectNear4(vm::QuaternionConjugate(V(1, 2, 3, 4)), -1, -2, -3, 4);
}

TEST(QuaternionMath, MultiplyIsFirstThenSecond)
{
    // Hamilton product q2 * q1 worked by hand: w = 8*4 - (5 + 12 + 21),
    // xyz = 8*(1,2,3) + 4*(5,6,7) + (5,6,7) x (1,2,3).
    ExpectNear4(vm::QuaternionMultiply(V(1, 2, 3, 4), V(5, 6, 7, 8)), 32, 32, 56, -6);

    const Vector qx = vm::QuaternionRotationAxis(V(1, 0, 0), kHalfPi);
    const Vector qy = vm::QuaternionRotationAxis(V(0, 1, 0), kHalfPi);
    // About x first: +z goes to -y, which y leaves alone.
    ExpectNear3(Rotate(vm::QuaternionMultiply(qx, qy), V(0, 0, 1)), 0, -1, 0);
    // About y first: +z goes to +x, which x leaves alone.
    ExpectNear3(Rotate(vm::QuaternionMultiply(qy, qx), V(0, 0, 1)), 1, 0, 0);
    // The product's matrix is the product of the matrices in the same order.
    const Vector a = vm::QuaternionRotationAxis(V(1, 2, 3), 0.7f);
    const Vector b = vm::QuaternionRotationAxis(V(-2, 1, 0.5f), 1.9f);
    ExpectMatrixNear(vm::MatrixRotationQuaternion(vm::QuaternionMultiply(a, b)),
                     vm::MatrixMultiply(vm::MatrixRotationQuaternion(a), vm::MatrixRotationQuaternion(b)));
}

TEST(QuaternionMath, RollPitchYawOrder)
{
    // Pitch before yaw: +z pitched down to -y stays there under the yaw.
    ExpectNear3(Rotate(vm::QuaternionRotationRollPitchYaw(kHalfPi, kHalfPi, 0), V(0, 0, 1)), 0, -1, 0);
    // Roll before pitch: +x rolled to +y, then pitched to +z.
    ExpectNear3(Rotate(vm::QuaternionRotationRollPitchYaw(kHalfPi, 0, kHalfPi), V(1, 0, 0)), 0, 0, 1);

    const float pitch = 0.4f, yaw = -1.2f, roll = 2.1f;
    const Vector composed = vm::QuaternionMultiply(
        vm::QuaternionMultiply(vm::QuaternionRotationAxis(V(0, 0, 1), roll), vm::QuaternionRotationAxis(V(1, 0, 0), pitch)),
        vm::QuaternionRotationAxis(V(0, 1, 0), yaw));
    const Vector q = vm::QuaternionRotationRollPitchYaw(pitch, yaw, roll);
    ExpectNear4(q, composed.x, composed.y, composed.z, composed.w);
    const Matrix byMatrices = vm::MatrixMultiply(vm::MatrixMultiply(vm::MatrixRotationZ(roll), vm::MatrixRotationX(pitch)),
                                                 vm::MatrixRotationY(yaw));
    ExpectMatrixNear(vm::MatrixRotationRollPitchYaw(pitch, yaw, roll), byMatrices);
}

TEST(QuaternionMath, FromMatrix)
{
    // One case per branch (x, y, z or w the largest component), then turns
    // of every kind back and forth.
    ExpectNear4(vm::QuaternionRotationMatrix(vm::MatrixRotationX(vm::PI)), 1, 0, 0, 0);
    ExpectNear4(vm::QuaternionRotationMatrix(vm::MatrixRotationY(vm::PI)), 0, 1, 0, 0);
    ExpectNear4(vm::QuaternionRotationMatrix(vm::MatrixRotationZ(vm::PI)), 0, 0, 1, 0);
    ExpectNear4(vm::QuaternionRotationMatrix(vm::MatrixIdentity()), 0, 0, 0, 1);
    ExpectNear4(vm::QuaternionRotationMatrix(vm::MatrixRotationY(kHalfPi)), 0, kRoot2, 0, kRoot2);

    const Vector axes[] = {V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), V(1, 2, 3), V(-3, 1, -0.5f), V(0.2f, -1, 4)};
    for (const Vector& axis : axes) {
        for (float angle = -3.0f; angle <= 3.0f; angle += 0.5f) {
            const Matrix m = vm::MatrixRotationAxis(axis, angle);
            const Vector q = vm::QuaternionRotationMatrix(m);
            EXPECT_NEAR(vm::Vector4Length(q), 1.0f, 1e-5f);
            ExpectMatrixNear(vm::MatrixRotationQuaternion(q), m);
        }
    }
}

TEST(QuaternionMath, Slerp)
{
    const Vector q0 = vm::QuaternionIdentity();
    const Vector q1 = vm::QuaternionRotationAxis(V(0, 1, 0), kHalfPi);
    const Vector half = vm::QuaternionRotationAxis(V(0, 1, 0), kHalfPi * 0.5f);
    const Vector mid = vm::QuaternionSlerp(q0, q1, 0.5f);
    ExpectNear4(mid, half.x, half.y, half.z, half.w);
    const Vector start = vm::QuaternionSlerp(q0, q1, 0.0f);
    ExpectNear4(start, 0, 0, 0, 1);
    const Vector end = vm::QuaternionSlerp(q0, q1, 1.0f);
    ExpectNear4(end, q1.x, q1.y, q1.z, q1.w);
    // The negated target is the same turn: the shorter way is taken.
    const Vector viaNegated = vm::QuaternionSlerp(q0, vm::VectorNegate(q1), 0.5f);
    ExpectNear4(viaNegated, half.x, half.y, half.z, half.w);
    // Nearly equal quaternions are blended without dividing by a tiny sine.
    const Vector same = vm::QuaternionSlerp(q1, q1, 0.3f);
    ExpectNear4(same, q1.x, q1.y, q1.z, q1.w);
}

TEST(ViewMatrices, LookToAndLookAt)
{
    const Matrix view = vm::MatrixLookToLH(V(0, 0, -5, 1), V(0, 0, 3), V(0, 1, 0));
    ExpectNear3(vm::Vector3TransformCoord(V(0, 0, 0), view), 0, 0, 5);
    ExpectNear3(vm::Vector3TransformCoord(V(1, 2, 0), view), 1, 2, 5);

    // From +x looking at the origin, +z is on the viewer's right.
    const Matrix at = vm::MatrixLookAtLH(V(5, 0, 0, 1), V(0, 0, 0, 1), V(0, 1, 0));
    ExpectNear3(vm::Vector3TransformCoord(V(0, 0, 0), at), 0, 0, 5);
    ExpectNear3(vm::Vector3TransformCoord(V(0, 0, 1), at), 1, 0, 5);
    ExpectNear3(vm::Vector3TransformCoord(V(0, 3, 0), at), 0, 3, 5);
}

TEST(ViewMatrices, ProjectionsMapDepthToZeroOne)
{
    const Matrix p = vm::MatrixPerspectiveFovLH(kHalfPi, 2.0f, 1.0f, 100.0f);
    ExpectNear3(vm::Vector3TransformCoord(V(0, 0, 1), p), 0, 0, 0);
    ExpectNear3(vm::Vector3TransformCoord(V(0, 0, 100), p), 0, 0, 1);
    // tan(45) = 1: the corner of the view at depth 10 is (20, 10); its depth
    // is (10 - 1) / 10 * 100 / 99.
    ExpectNear3(vm::Vector3TransformCoord(V(20, 10, 10), p), 1, 1, 0.9090909f);
    EXPECT_FLOAT_EQ(vm::Vector3Transform(V(0, 0, 7), p).w, 7.0f);

    const Matrix o = vm::MatrixOrthographicLH(20.0f, 10.0f, 1.0f, 11.0f);
    ExpectNear3(vm::Vector3TransformCoord(V(10, 5, 1), o), 1, 1, 0);
    ExpectNear3(vm::Vector3TransformCoord(V(-10, -5, 11), o), -1, -1, 1);
}

} // namespace
