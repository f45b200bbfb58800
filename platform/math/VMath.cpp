// The larger maths routines: inverse, rotations built from angles, view and
// projection matrices, quaternion conversion and interpolation.
#include "platform/math/VMath.h"

namespace vm {

namespace {

// The six 2x2 determinants of rows 0-1 (s) and rows 2-3 (c) that the
// cofactor expansion of a 4x4 matrix shares.
struct MinorPairs {
    // The digit names a column pair: 0 is xy, 1 xz, 2 xw, 3 yz, 4 yw, 5 zw. Pairs whose digits add
    // up to 5 have no column in common.
    float s0, s1, s2, s3, s4, s5;
    float c0, c1, c2, c3, c4, c5;
};

// The s values read rows 0 and 1 alone, the c values rows 2 and 3 alone; the sign rule is the same
// for all twelve, the upper row's left column times the lower row's right column minus the crossed
// product.
MinorPairs ComputeMinors(const Matrix& m)
{
    const Vector& a = m.r[0];
    const Vector& b = m.r[1];
    const Vector& c = m.r[2];
    const Vector& d = m.r[3];
    MinorPairs p;
    p.s0 = a.x * b.y - b.x * a.y;
    p.s1 = a.x * b.z - b.x * a.z;
    p.s2 = a.x * b.w - b.x * a.w;
    p.s3 = a.y * b.z - b.y * a.z;
    p.s4 = a.y * b.w - b.y * a.w;
    p.s5 = a.z * b.w - b.z * a.w;
    p.c5 = c.z * d.w - d.z * c.w;
    p.c4 = c.y * d.w - d.y * c.w;
    p.c3 = c.y * d.z - d.y * c.z;
    p.c2 = c.x * d.w - d.x * c.w;
    p.c1 = c.x * d.z - d.x * c.z;
    p.c0 = c.x * d.y - d.x * c.y;
    return p;
}

// Expansion along the top two rows: each s is multiplied by the c of the other two columns, with
// the sign of that column choice. For a diagonal matrix 2, 4, 5, 1 only s0 = 8 and c5 = 5 are
// non-zero, giving 40.
float DeterminantOf(const MinorPairs& p)
{
    return p.s0 * p.c5 - p.s1 * p.c4 + p.s2 * p.c3 + p.s3 * p.c2 - p.s4 * p.c1 + p.s5 * p.c0;
}

} // namespace

float MatrixDeterminant(const Matrix& m)
{
    return DeterminantOf(ComputeMinors(m));
}

Matrix MatrixInverse(const Matrix& m, float* determinant)
{
    const MinorPairs p = ComputeMinors(m);
    const float det = DeterminantOf(p);
    // Stored before the division, so the caller gets the determinant even when it is 0 and the
    // matrix below is unusable.
    if (determinant)
        *determinant = det;
    const float inv = 1.0f / det;

    const Vector& a = m.r[0];
    const Vector& b = m.r[1];
    const Vector& c = m.r[2];
    const Vector& d = m.r[3];
    Matrix out;
    // Transposed cofactors over the determinant. Columns 0 and 1 of the result combine rows b and
    // a with the c minors, columns 2 and 3 rows d and c with the s minors. For the diagonal 2, 4,
    // 5, 1 the first element is 4 * 5 / 40 = 0.5.
    out.r[0] = Vector{(b.y * p.c5 - b.z * p.c4 + b.w * p.c3) * inv,
                      (-a.y * p.c5 + a.z * p.c4 - a.w * p.c3) * inv,
                      (d.y * p.s5 - d.z * p.s4 + d.w * p.s3) * inv,
                      (-c.y * p.s5 + c.z * p.s4 - c.w * p.s3) * inv};
    out.r[1] = Vector{(-b.x * p.c5 + b.z * p.c2 - b.w * p.c1) * inv,
                      (a.x * p.c5 - a.z * p.c2 + a.w * p.c1) * inv,
                      (-d.x * p.s5 + d.z * p.s2 - d.w * p.s1) * inv,
                      (c.x * p.s5 - c.z * p.s2 + c.w * p.s1) * inv};
    out.r[2] = Vector{(b.x * p.c4 - b.y * p.c2 + b.w * p.c0) * inv,
                      (-a.x * p.c4 + a.y * p.c2 - a.w * p.c0) * inv,
                      (d.x * p.s4 - d.y * p.s2 + d.w * p.s0) * inv,
                      (-c.x * p.s4 + c.y * p.s2 - c.w * p.s0) * inv};
    out.r[3] = Vector{(-b.x * p.c3 + b.y * p.c1 - b.z * p.c0) * inv,
                      (a.x * p.c3 - a.y * p.c1 + a.z * p.c0) * inv,
                      (-d.x * p.s3 + d.y * p.s1 - d.z * p.s0) * inv,
                      (c.x * p.s3 - c.y * p.s1 + c.z * p.s0) * inv};
    return out;
}

Matrix MatrixRotationRollPitchYaw(float pitch, float yaw, float roll)
{
    return MatrixRotationQuaternion(QuaternionRotationRollPitchYaw(pitch, yaw, roll));
}

// A zero axis stays zero when normalised, which leaves only w in the quaternion and so gives the
// identity matrix for any angle.
Matrix MatrixRotationAxis(Vector axis, float angle)
{
    return MatrixRotationQuaternion(QuaternionRotationAxis(axis, angle));
}

// The direction need not be of unit length, but it must be neither zero nor parallel to up: the
// cross product would then be zero and the matrix would flatten space.
Matrix MatrixLookToLH(Vector eye, Vector direction, Vector up)
{
    const Vector zAxis = Vector3Normalize(direction);
    const Vector xAxis = Vector3Normalize(Vector3Cross(up, zAxis));
    // Needs no normalising, since zAxis and xAxis are already perpendicular unit vectors. The
    // order of the operands keeps the system left-handed.
    const Vector yAxis = Vector3Cross(zAxis, xAxis);
    // The axes stand in the columns, the inverse of the camera's rotation, and the last row moves
    // the eye to the origin. With the eye at (0, 0, -5) looking along +z, the world origin lands
    // at view depth 5.
    return Matrix{{{xAxis.x, yAxis.x, zAxis.x, 0.0f},
                   {xAxis.y, yAxis.y, zAxis.y, 0.0f},
                   {xAxis.z, yAxis.z, zAxis.z, 0.0f},
                   {-Vector3Dot(xAxis, eye), -Vector3Dot(yAxis, eye), -Vector3Dot(zAxis, eye), 1.0f}}};
}

// Focus and eye must differ, because their difference is the viewing direction.
Matrix MatrixLookAtLH(Vector eye, Vector focus, Vector up)
{
    return MatrixLookToLH(eye, VectorSubtract(focus, eye), up);
}

Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float nearZ, float farZ)
{
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    // The 1 in the third row copies view depth into w, and the later division by w makes depth
    // non-linear. With near 1 and far 5 the range is 1.25: depth 1 gives 0, depth 2 gives 1.25 / 2
    // = 0.625 and depth 5 gives 1.
    const float range = farZ / (farZ - nearZ);
    return Matrix{{{xScale, 0.0f, 0.0f, 0.0f},
                   {0.0f, yScale, 0.0f, 0.0f},
                   {0.0f, 0.0f, range, 1.0f},
                   {0.0f, 0.0f, -range * nearZ, 0.0f}}};
}

Matrix MatrixOrthographicLH(float width, float height, float nearZ, float farZ)
{
    // Here w stays 1, so depth is linear: with near 1 and far 5, depth 3 gives 0.75 - 0.25 = 0.5.
    // Width and height are full extents, so x = width / 2 maps to 1.
    const float range = 1.0f / (farZ - nearZ);
    return Matrix{{{2.0f / width, 0.0f, 0.0f, 0.0f},
                   {0.0f, 2.0f / height, 0.0f, 0.0f},
                   {0.0f, 0.0f, range, 0.0f},
                   {0.0f, 0.0f, -range * nearZ, 1.0f}}};
}

Vector QuaternionRotationRollPitchYaw(float pitch, float yaw, float roll)
{
    // The product yaw * pitch * roll (Hamilton order) written out.
    const float sp = std::sin(pitch * 0.5f), cp = std::cos(pitch * 0.5f);
    // Half angles, because a quaternion acts twice in a rotation: a yaw of 90 degrees alone gives
    // y = w = 0.7071.
    const float sy = std::sin(yaw * 0.5f), cy = std::cos(yaw * 0.5f);
    const float sr = std::sin(roll * 0.5f), cr = std::cos(roll * 0.5f);
    return Vector{cr * sp * cy + sr * cp * sy,
                  cr * cp * sy - sr * sp * cy,
                  sr * cp * cy - cr * sp * sy,
                  cr * cp * cy + sr * sp * sy};
}

// Expects a rotation without scale, otherwise the result is not a unit quaternion. As q and -q are
// the same rotation, converting a quaternion to a matrix and back can return it negated.
Vector QuaternionRotationMatrix(const Matrix& m)
{
    // With the rows of MatrixRotationQuaternion:
    //   m01 + m10 = 4xy, m02 + m20 = 4xz, m12 + m21 = 4yz,
    //   m12 - m21 = 4xw, m20 - m02 = 4yw, m01 - m10 = 4zw,
    //   1 - m22 = 2(x^2 + y^2), m11 - m00 = 2(y^2 - x^2), m00 + m11 = 2(w^2 - z^2).
    // Solve for the component of largest magnitude (taken positive), then
    // divide the off-diagonal sums by four times it.
    const float m00 = m.r[0].x, m01 = m.r[0].y, m02 = m.r[0].z;
    const float m10 = m.r[1].x, m11 = m.r[1].y, m12 = m.r[1].z;
    const float m20 = m.r[2].x, m21 = m.r[2].y, m22 = m.r[2].z;
    // The signs of m22 and of the second test pick a component whose fourfold square is at least
    // 1, so none of the four square roots comes near zero and no division blows up.
    if (m22 <= 0.0f) {
        // x^2 + y^2 >= z^2 + w^2
        const float diff10 = m11 - m00;
        const float oneMinus22 = 1.0f - m22;
        if (diff10 <= 0.0f) {
            const float fourXSq = oneMinus22 - diff10;
            // Equals 1 / (4x), as the root is 2x; multiplying fourXSq by it gives x itself. A turn
            // of 90 degrees about x has fourXSq = 2, inv = 0.3536 and x = w = 0.7071.
            const float inv = 0.5f / std::sqrt(fourXSq);
            return Vector{fourXSq * inv, (m01 + m10) * inv, (m02 + m20) * inv, (m12 - m21) * inv};
        }
        // A half turn about y has m00 = m22 = -1 and m11 = 1, so this is 2 + 2 = 4 and y comes out
        // as 1, although w is 0.
        const float fourYSq = oneMinus22 + diff10;
        const float inv = 0.5f / std::sqrt(fourYSq);
        return Vector{(m01 + m10) * inv, fourYSq * inv, (m12 + m21) * inv, (m20 - m02) * inv};
    }
    // z^2 + w^2 > x^2 + y^2
    const float sum10 = m11 + m00;
    const float onePlus22 = 1.0f + m22;
    if (sum10 <= 0.0f) {
        const float fourZSq = onePlus22 - sum10;
        const float inv = 0.5f / std::sqrt(fourZSq);
        return Vector{(m02 + m20) * inv, (m12 + m21) * inv, fourZSq * inv, (m01 - m10) * inv};
    }
    const float fourWSq = onePlus22 + sum10;
    const float inv = 0.5f / std::sqrt(fourWSq);
    return Vector{(m12 - m21) * inv, (m20 - m02) * inv, (m01 - m10) * inv, fourWSq * inv};
}

Vector QuaternionSlerp(Vector q0, Vector q1, float t)
{
    constexpr float kLinearLimit = 1.0f - 0.00001f;
    float cosOmega = QuaternionDot(q0, q1);
    float sign = 1.0f;
    // q1 and -q1 are the same rotation; flipping the one with the negative dot product takes the
    // shorter way. At t = 1 the result is then -q1, not q1.
    if (cosOmega < 0.0f) {
        cosOmega = -cosOmega;
        sign = -1.0f;
    }
    float scale0, scale1;
    // Besides avoiding a division by a sine near 0, the limit sends a dot product that rounding
    // pushed above 1 to the linear branch, where no root of a negative number is taken.
    if (cosOmega < kLinearLimit) {
        const float sinOmega = std::sqrt(1.0f - cosOmega * cosOmega);
        const float omega = std::atan2(sinOmega, cosOmega);
        const float invSin = 1.0f / sinOmega;
        // The weights keep the turning speed constant and unit inputs at unit length. With omega
        // 60 degrees and t = 0.5 both are 0.5 / 0.866 = 0.577.
        scale0 = std::sin((1.0f - t) * omega) * invSin;
        scale1 = std::sin(t * omega) * invSin;
    } else {
        scale0 = 1.0f - t;
        scale1 = t;
    }
    // Applied after either branch, so the linear blend takes the shorter way too.
    scale1 *= sign;
    return VectorAdd(VectorScale(q0, scale0), VectorScale(q1, scale1));
}

} // namespace vm
