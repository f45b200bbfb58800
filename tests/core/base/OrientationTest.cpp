// The orientation block: identity, the invariant of the cached fields, the
// directions and angles it is set from, rotation order and interpolation.
#include "core/base/Orientation.h"
#include "tests/platform/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const float kH = std::sqrt(0.5f);
constexpr float kHalfPi = vm::PI_DIV2;

// Every cached field follows from the quaternion.
void ExpectInvariant(const strOrientation& o)
{
    const vm::Vector q = vm::LoadFloat4(o.qRotation);
    EXPECT_NEAR(vm::Vector4Length(q), 1.0f, 1e-5f);
    ExpectNear4(o.qLastRotation, q.x, q.y, q.z, q.w, 0.0f);
    const vm::Matrix m = vm::MatrixRotationQuaternion(q);
    ExpectMatrixNear(vm::LoadFloat4x4(o.mRotation), m);
    ExpectMatrixNear(o.mRotationCopy, o.mRotation, 0.0f);
    ExpectNear3(o.vRight, m.r[0].x, m.r[0].y, m.r[0].z);
    ExpectNear3(o.vUp, m.r[1].x, m.r[1].y, m.r[1].z);
    ExpectNear3(o.vForward, m.r[2].x, m.r[2].y, m.r[2].z);
    ExpectNear4(o.vRight4, o.vRight.x, o.vRight.y, o.vRight.z, 0.0f, 0.0f);
    ExpectNear4(o.vUp4, o.vUp.x, o.vUp.y, o.vUp.z, 0.0f, 0.0f);
    ExpectNear4(o.vForward4, o.vForward.x, o.vForward.y, o.vForward.z, 0.0f, 0.0f);
}

void ExpectAxes(const strOrientation& o, vm::Float3 forward, vm::Float3 right, vm::Float3 up)
{
    ExpectNear3(o.vForward, forward.x, forward.y, forward.z);
    ExpectNear3(o.vRight, right.x, right.y, right.z);
    ExpectNear3(o.vUp, up.x, up.y, up.z);
}

TEST(Orientation, NewBlockIsTheIdentityOfInitOrientation)
{
    strOrientation fresh;
    strOrientation init;
    SetOrientationEuler(&init, 1.0f, 2.0f, 3.0f);
    InitOrientation(&init);
    ExpectOrientationNear(fresh, init);
    ExpectAxes(fresh, {0, 0, 1}, {1, 0, 0}, {0, 1, 0});
    ExpectInvariant(fresh);
}

TEST(Orientation, SetFromDirection)
{
    const struct {
        const char* name;
        vm::Float3 direction;
        vm::Float3 forward, right, up;
    } cases[] = {
        {"along +z keeps the identity", {0, 0, 5}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"along +x", {1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {"along -z", {0, 0, -2}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {"rising diagonal", {3, 3, 0}, {kH, kH, 0}, {0, 0, -1}, {-kH, kH, 0}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        strOrientation o;
        SetOrientationEuler(&o, 0.4f, 0.2f, -0.3f);   // the result does not depend on the start
        SetOrientationDirection(&tc.direction, &o);
        ExpectAxes(o, tc.forward, tc.right, tc.up);
        ExpectInvariant(o);
    }
}

TEST(Orientation, LookToWithOwnUpVector)
{
    // Looking straight down with +z as up: a quarter pitch.
    strOrientation o;
    const vm::Float3 forward{0, -3, 0}, up{0, 0, 1};
    SetOrientationLookTo(&forward, &up, &o);
    ExpectAxes(o, {0, -1, 0}, {1, 0, 0}, {0, 0, 1});
    ExpectNear4(o.qRotation, kH, 0, 0, kH);
    ExpectInvariant(o);
}

TEST(Orientation, DirectionAlongUpKeepsTheBlocksOwnAxes)
{
    // Straight up with world up: no right axis from the cross product, so the
    // block's own right axis is kept (a pure pitch from the identity).
    strOrientation o;
    const vm::Float3 upward{0, 2, 0};
    SetOrientationDirection(&upward, &o);
    ExpectAxes(o, {0, 1, 0}, {1, 0, 0}, {0, 0, -1});
    ExpectInvariant(o);

    // Zero up vector and a direction along the block's own right axis: its
    // own up axis serves instead.
    strOrientation p;
    const vm::Float3 alongRight{4, 0, 0}, zero{0, 0, 0};
    SetOrientationLookTo(&alongRight, &zero, &p);
    ExpectAxes(p, {1, 0, 0}, {0, 0, -1}, {0, 1, 0});
    ExpectInvariant(p);

    // A zero direction leaves the block as it was.
    strOrientation q;
    SetOrientationEuler(&q, 0.5f, 0.0f, 0.0f);
    const strOrientation before = q;
    SetOrientationDirection(&zero, &q);
    ExpectOrientationNear(q, before);
}

TEST(Orientation, EulerArgumentsAreYawPitchRoll)
{
    const struct {
        const char* name;
        float yaw, pitch, roll;
        vm::Float3 forward, right, up;
    } cases[] = {
        {"yaw turns forward to +x", kHalfPi, 0, 0, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {"pitch turns forward down", 0, kHalfPi, 0, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {"roll turns right to +y", 0, 0, kHalfPi, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        {"pitch before yaw", kHalfPi, kHalfPi, 0, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        strOrientation o;
        SetOrientationEuler(&o, tc.yaw, tc.pitch, tc.roll);
        ExpectAxes(o, tc.forward, tc.right, tc.up);
        ExpectInvariant(o);
    }
}

TEST(Orientation, RotationsApplyAfterTheCurrentOne)
{
    // Yaw a quarter turn, then a quarter turn about the world x axis.
    strOrientation o;
    SetOrientationEuler(&o, kHalfPi, 0, 0);
    const vm::Float4 aboutX{kH, 0, 0, kH};
    RotateOrientation(&aboutX, &o);
    ExpectAxes(o, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    ExpectInvariant(o);

    strOrientation p;
    SetOrientationEuler(&p, kHalfPi, 0, 0);
    const vm::Float3 axisX{3, 0, 0};   // normalised by the routine
    RotateOrientationAxis(&axisX, &p, kHalfPi);
    ExpectOrientationNear(p, o, 1e-5f);
}

TEST(Orientation, SlerpTowardsATarget)
{
    strOrientation target;
    SetOrientationEuler(&target, kHalfPi, 0, 0);
    const struct {
        float t;
        vm::Float3 forward;
    } cases[] = {{0.0f, {0, 0, 1}}, {0.5f, {kH, 0, kH}}, {1.0f, {1, 0, 0}}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.t);
        strOrientation o;
        SlerpOrientation(&target.qRotation, &o, tc.t);
        ExpectNear3(o.vForward, tc.forward.x, tc.forward.y, tc.forward.z);
        ExpectInvariant(o);
    }
}

TEST(Orientation, AngleCopyAndAxesToMatrix)
{
    strOrientation o;
    SetOrientationEuler(&o, kHalfPi, 0, 0);
    float a = -1, b = -1, c = -1;
    GetOrientationAngle(&o, &a, &b, &c);
    EXPECT_NEAR(a, kHalfPi, 1e-5f);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    float d = -1, e = -1;
    GetOrientationAngle(&o, &d, &e, nullptr);   // all three or nothing
    EXPECT_EQ(d, -1.0f);

    strOrientation copy;
    CopyOrientation(&copy, &o);
    ExpectOrientationNear(copy, o);

    // The 3-vector axes and the matrix copy go to the 4-component axes and
    // the rotation matrix; the quaternion stays.
    strOrientation m;
    m.vForward = {0, 0, -1};
    m.mRotationCopy.m[2][2] = -1.0f;
    OrientationAxesToMatrix(&m);
    ExpectNear4(m.vForward4, 0, 0, -1, 0, 0.0f);
    EXPECT_EQ(m.mRotation.m[2][2], -1.0f);
    ExpectNear4(m.qRotation, 0, 0, 0, 1, 0.0f);
}

TEST(Orientation, NullPointersDoNothing)
{
    strOrientation o;
    SetOrientationEuler(&o, 0.3f, 0.0f, 0.0f);
    const strOrientation before = o;
    const vm::Float3 v{1, 0, 0};
    const vm::Float4 q{0, 0, 0, 1};
    InitOrientation(nullptr);
    UpdateOrientation(nullptr);
    CopyOrientation(&o, nullptr);
    CopyOrientation(nullptr, &o);
    SetOrientationEuler(nullptr, 1, 2, 3);
    SetOrientationDirection(nullptr, &o);
    SetOrientationDirection(&v, nullptr);
    SetOrientationLookTo(&v, nullptr, &o);
    RotateOrientation(nullptr, &o);
    RotateOrientation(&q, nullptr);
    RotateOrientationAxis(nullptr, &o, 1.0f);
    SlerpOrientation(nullptr, &o, 0.5f);
    GetOrientationAngle(nullptr, nullptr, nullptr, nullptr);
    ExpectOrientationNear(o, before);
}

} // namespace
