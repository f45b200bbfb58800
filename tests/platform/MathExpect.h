// Near-equality checks for vectors, quaternions, matrices and orientation
// blocks in tests.
#pragma once

#include "core/base/Orientation.h"
#include "platform/math/VMath.h"

#include <gtest/gtest.h>

// Compares maths values component by component with EXPECT_NEAR, so one mismatch is reported and
// the rest are still checked. The overloads funnel into one another: each converts its arguments
// to the form another overload takes, matrices go row by row through ExpectNear4, and the
// orientation check is built from these. The tolerance is passed down through each level. It is
// absolute: 1e-5 suits values near 1, while at 200 neighbouring floats already lie about 1.5e-5
// apart.
constexpr float VECTOR_TOLERANCE = 1e-5f;

inline void ExpectNear3(const vm::Float3& v, float x, float y, float z, float tol = VECTOR_TOLERANCE)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

inline void ExpectNear3(const vm::Vector& v, float x, float y, float z, float tol = VECTOR_TOLERANCE)
{
    // The w component is dropped here, so vectors that differ only in w pass; use ExpectNear4 when
    // w matters.
    ExpectNear3(vm::Float3{v.x, v.y, v.z}, x, y, z, tol);
}

inline void ExpectNear4(const vm::Vector& v, float x, float y, float z, float w, float tol = VECTOR_TOLERANCE)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
    EXPECT_NEAR(v.w, w, tol);
}

inline void ExpectNear4(const vm::Float4& v, float x, float y, float z, float w, float tol = VECTOR_TOLERANCE)
{
    ExpectNear4(vm::LoadFloat4(v), x, y, z, w, tol);
}

inline void ExpectMatrixNear(const vm::Matrix& a, const vm::Matrix& b, float tol = VECTOR_TOLERANCE)
{
    for (int i = 0; i < 4; ++i) {
        // Failures are reported at the shared lines in ExpectNear4, so the trace has to say which
        // row was being compared.
        SCOPED_TRACE(::testing::Message() << "row " << i);
        ExpectNear4(a.r[i], b.r[i].x, b.r[i].y, b.r[i].z, b.r[i].w, tol);
    }
}

inline void ExpectMatrixNear(const vm::Float4x4& a, const vm::Float4x4& b, float tol = VECTOR_TOLERANCE)
{
    ExpectMatrixNear(vm::LoadFloat4x4(a), vm::LoadFloat4x4(b), tol);
}

// Every field of two blocks, within a tolerance (0: bit for bit equal values).
inline void ExpectOrientationNear(const strOrientation& a, const strOrientation& b, float tol = 0.0f)
{
    // With a tolerance of 0, EXPECT_NEAR needs a difference of exactly zero, so a NaN fails even
    // against another NaN.
    ExpectNear4(a.qRotation, b.qRotation.x, b.qRotation.y, b.qRotation.z, b.qRotation.w, tol);
    ExpectNear4(a.qLastRotation, b.qLastRotation.x, b.qLastRotation.y, b.qLastRotation.z, b.qLastRotation.w, tol);
    ExpectNear4(a.vForward4, b.vForward4.x, b.vForward4.y, b.vForward4.z, b.vForward4.w, tol);
    ExpectNear4(a.vRight4, b.vRight4.x, b.vRight4.y, b.vRight4.z, b.vRight4.w, tol);
    ExpectNear4(a.vUp4, b.vUp4.x, b.vUp4.y, b.vUp4.z, b.vUp4.w, tol);
    ExpectMatrixNear(a.mRotation, b.mRotation, tol);
    ExpectMatrixNear(a.mRotationCopy, b.mRotationCopy, tol);
    ExpectNear3(a.vForward, b.vForward.x, b.vForward.y, b.vForward.z, tol);
    ExpectNear3(a.vRight, b.vRight.x, b.vRight.y, b.vRight.z, tol);
    ExpectNear3(a.vUp, b.vUp.x, b.vUp.y, b.vUp.z, tol);
}
