// Vector, quaternion and matrix maths with the conventions the engine's data
// is written in: row vectors (v * M), left-handed coordinates, translation in
// the fourth row, quaternions (x, y, z, w).
//
// Conventions in detail:
// - A point is transformed as the row vector (x, y, z, 1) times the matrix;
//   MatrixMultiply(a, b) is a * b, the transform a followed by b.
// - Rotations are positive clockwise when looking along the axis towards the
//   origin (left-handed): RotationY(+90 degrees) takes +z to +x.
// - QuaternionMultiply(q1, q2) is the rotation q1 followed by q2 (the
//   Hamilton product q2 * q1).
// - Roll-pitch-yaw rotates about z (roll) first, then about x (pitch), then
//   about y (yaw).
// - Projections map view-space depth near..far to 0..1.
//
// The FloatN and Float4x4 types are storage types for records; Vector and
// Matrix are the 16-byte aligned working types. Small routines are inline;
// the larger ones live in VMath.cpp.
#pragma once

#include <cmath>

namespace vm {

struct Float2 { float x, y; };
struct Float3 { float x, y, z; };
struct Float4 { float x, y, z, w; };
struct Float4x4 { float m[4][4]; };

struct alignas(16) Vector { float x, y, z, w; };
struct alignas(16) Matrix { Vector r[4]; };

static_assert(sizeof(Vector) == 16 && sizeof(Matrix) == 64, "packed vector types");
static_assert(sizeof(Float4x4) == 64, "packed matrix storage");

// The identity matrix, as a record's storage.
constexpr Float4x4 IDENTITY_4X4{{{1.0f, 0.0f, 0.0f, 0.0f},
                                 {0.0f, 1.0f, 0.0f, 0.0f},
                                 {0.0f, 0.0f, 1.0f, 0.0f},
                                 {0.0f, 0.0f, 0.0f, 1.0f}}};

constexpr float PI = 3.141592654f;
constexpr float PI_DIV2 = 1.570796327f;
constexpr float TWO_PI = 6.283185307f;

// ---- Scalars ----------------------------------------------------------------

// Arc cosine with the argument clamped to -1..1, so a value a rounding step
// outside the range gives 0 or pi instead of NaN.
inline float ScalarACos(float value)
{
    if (value >= 1.0f)
        return 0.0f;
    if (value <= -1.0f)
        return PI;
    return std::acos(value);
}

inline float ConvertToRadians(float degrees) { return degrees * (PI / 180.0f); }
inline float ConvertToDegrees(float radians) { return radians * (180.0f / PI); }

// ---- Load and store ---------------------------------------------------------

inline Vector VectorSet(float x, float y, float z, float w) { return Vector{x, y, z, w}; }
inline Vector VectorZero() { return Vector{0.0f, 0.0f, 0.0f, 0.0f}; }

inline Vector LoadFloat3(const Float3& f) { return Vector{f.x, f.y, f.z, 0.0f}; }
inline Vector LoadFloat4(const Float4& f) { return Vector{f.x, f.y, f.z, f.w}; }
inline void StoreFloat3(Float3& out, Vector v) { out = Float3{v.x, v.y, v.z}; }
inline void StoreFloat4(Float4& out, Vector v) { out = Float4{v.x, v.y, v.z, v.w}; }

inline Matrix LoadFloat4x4(const Float4x4& f)
{
    Matrix m;
    for (int i = 0; i < 4; ++i)
        m.r[i] = Vector{f.m[i][0], f.m[i][1], f.m[i][2], f.m[i][3]};
    return m;
}

inline void StoreFloat4x4(Float4x4& out, const Matrix& m)
{
    for (int i = 0; i < 4; ++i) {
        out.m[i][0] = m.r[i].x;
        out.m[i][1] = m.r[i].y;
        out.m[i][2] = m.r[i].z;
        out.m[i][3] = m.r[i].w;
    }
}

// ---- Vectors ----------------------------------------------------------------

inline Vector VectorAdd(Vector a, Vector b) { return Vector{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline Vector VectorSubtract(Vector a, Vector b) { return Vector{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline Vector VectorMultiply(Vector a, Vector b) { return Vector{a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
inline Vector VectorScale(Vector v, float s) { return Vector{v.x * s, v.y * s, v.z * s, v.w * s}; }
inline Vector VectorNegate(Vector v) { return Vector{-v.x, -v.y, -v.z, -v.w}; }
// a + (b - a) * t
inline Vector VectorLerp(Vector a, Vector b, float t)
{
    return Vector{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

inline float Vector3Dot(Vector a, Vector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Vector4Dot(Vector a, Vector b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float Vector3LengthSq(Vector v) { return Vector3Dot(v, v); }
inline float Vector3Length(Vector v) { return std::sqrt(Vector3Dot(v, v)); }
inline float Vector4Length(Vector v) { return std::sqrt(Vector4Dot(v, v)); }

// Float3 arithmetic on stored values: sum, difference, scaling, dot and
// cross products, length, the unit vector (a zero vector stays zero) and the
// straight blend from a (t = 0) to b (t = 1).
inline Float3 Add(const Float3& a, const Float3& b) { return Float3{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Float3 Sub(const Float3& a, const Float3& b) { return Float3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Float3 Scale(const Float3& a, float s) { return Float3{a.x * s, a.y * s, a.z * s}; }
inline float Dot(const Float3& a, const Float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Float3 Cross(const Float3& a, const Float3& b)
{
    return Float3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const Float3& a) { return std::sqrt(Dot(a, a)); }
inline Float3 Normalised(const Float3& a)
{
    const float length = Length(a);
    return length > 0.0f ? Scale(a, 1.0f / length) : a;
}
inline Float3 Lerp(const Float3& a, const Float3& b, float t)
{
    return Float3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// Distance between two points, and along the ground (x and z only).
inline float Distance(const Float3& a, const Float3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
inline float HorizontalDistance(const Float3& a, const Float3& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// x = y1 z2 - z1 y2, y = z1 x2 - x1 z2, z = x1 y2 - y1 x2; w = 0.
inline Vector Vector3Cross(Vector a, Vector b)
{
    return Vector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// The xyz part divided by its length; a zero vector stays zero. w is scaled
// along with the rest.
inline Vector Vector3Normalize(Vector v)
{
    float length = Vector3Length(v);
    if (length > 0.0f)
        length = 1.0f / length;
    return VectorScale(v, length);
}

inline Vector Vector4Normalize(Vector v)
{
    float length = Vector4Length(v);
    if (length > 0.0f)
        length = 1.0f / length;
    return VectorScale(v, length);
}

// (x, y, z, w) * M with all four components.
inline Vector Vector4Transform(Vector v, const Matrix& m)
{
    return Vector{
        v.x * m.r[0].x + v.y * m.r[1].x + v.z * m.r[2].x + v.w * m.r[3].x,
        v.x * m.r[0].y + v.y * m.r[1].y + v.z * m.r[2].y + v.w * m.r[3].y,
        v.x * m.r[0].z + v.y * m.r[1].z + v.z * m.r[2].z + v.w * m.r[3].z,
        v.x * m.r[0].w + v.y * m.r[1].w + v.z * m.r[2].w + v.w * m.r[3].w};
}

// (x, y, z, 1) * M, all four components of the result.
inline Vector Vector3Transform(Vector v, const Matrix& m)
{
    return Vector4Transform(Vector{v.x, v.y, v.z, 1.0f}, m);
}

// (x, y, z, 1) * M divided by its w: a transformed point.
inline Vector Vector3TransformCoord(Vector v, const Matrix& m)
{
    const Vector t = Vector3Transform(v, m);
    const float inv = 1.0f / t.w;
    return Vector{t.x * inv, t.y * inv, t.z * inv, 1.0f};
}

// (x, y, z, 0) * M: a transformed direction (no translation).
inline Vector Vector3TransformNormal(Vector v, const Matrix& m)
{
    return Vector4Transform(Vector{v.x, v.y, v.z, 0.0f}, m);
}

// ---- Matrices ---------------------------------------------------------------

inline Matrix MatrixIdentity() { return LoadFloat4x4(IDENTITY_4X4); }

// a * b: the transform a, then b.
inline Matrix MatrixMultiply(const Matrix& a, const Matrix& b)
{
    Matrix out;
    for (int i = 0; i < 4; ++i)
        out.r[i] = Vector4Transform(a.r[i], b);
    return out;
}

inline Matrix MatrixTranspose(const Matrix& m)
{
    return Matrix{{{m.r[0].x, m.r[1].x, m.r[2].x, m.r[3].x},
                   {m.r[0].y, m.r[1].y, m.r[2].y, m.r[3].y},
                   {m.r[0].z, m.r[1].z, m.r[2].z, m.r[3].z},
                   {m.r[0].w, m.r[1].w, m.r[2].w, m.r[3].w}}};
}

float MatrixDeterminant(const Matrix& m);
// The inverse by cofactors; the determinant goes to *determinant when given.
// A singular matrix (determinant 0) gives non-finite values: callers that can
// meet one test the determinant.
Matrix MatrixInverse(const Matrix& m, float* determinant = nullptr);

inline Matrix MatrixTranslation(float x, float y, float z)
{
    Matrix m = MatrixIdentity();
    m.r[3] = Vector{x, y, z, 1.0f};
    return m;
}

inline Matrix MatrixScaling(float x, float y, float z)
{
    return Matrix{{{x, 0.0f, 0.0f, 0.0f},
                   {0.0f, y, 0.0f, 0.0f},
                   {0.0f, 0.0f, z, 0.0f},
                   {0.0f, 0.0f, 0.0f, 1.0f}}};
}

// Rotation about x: +y turns towards +z.
inline Matrix MatrixRotationX(float angle)
{
    const float s = std::sin(angle), c = std::cos(angle);
    return Matrix{{{1.0f, 0.0f, 0.0f, 0.0f},
                   {0.0f, c, s, 0.0f},
                   {0.0f, -s, c, 0.0f},
                   {0.0f, 0.0f, 0.0f, 1.0f}}};
}

// Rotation about y: +z turns towards +x.
inline Matrix MatrixRotationY(float angle)
{
    const float s = std::sin(angle), c = std::cos(angle);
    return Matrix{{{c, 0.0f, -s, 0.0f},
                   {0.0f, 1.0f, 0.0f, 0.0f},
                   {s, 0.0f, c, 0.0f},
                   {0.0f, 0.0f, 0.0f, 1.0f}}};
}

// Rotation about z: +x turns towards +y.
inline Matrix MatrixRotationZ(float angle)
{
    const float s = std::sin(angle), c = std::cos(angle);
    return Matrix{{{c, s, 0.0f, 0.0f},
                   {-s, c, 0.0f, 0.0f},
                   {0.0f, 0.0f, 1.0f, 0.0f},
                   {0.0f, 0.0f, 0.0f, 1.0f}}};
}

// The rotation of a quaternion as a matrix (rows: the turned x, y and z
// axes). The quaternion is taken as it is, not normalised.
inline Matrix MatrixRotationQuaternion(Vector q)
{
    const float xx = q.x * q.x * 2.0f, yy = q.y * q.y * 2.0f, zz = q.z * q.z * 2.0f;
    const float xy = q.x * q.y * 2.0f, xz = q.x * q.z * 2.0f, yz = q.y * q.z * 2.0f;
    const float wx = q.w * q.x * 2.0f, wy = q.w * q.y * 2.0f, wz = q.w * q.z * 2.0f;
    return Matrix{{{1.0f - yy - zz, xy + wz, xz - wy, 0.0f},
                   {xy - wz, 1.0f - xx - zz, yz + wx, 0.0f},
                   {xz + wy, yz - wx, 1.0f - xx - yy, 0.0f},
                   {0.0f, 0.0f, 0.0f, 1.0f}}};
}

// Roll about z, then pitch about x, then yaw about y.
Matrix MatrixRotationRollPitchYaw(float pitch, float yaw, float roll);
// Rotation about an axis (normalised here).
Matrix MatrixRotationAxis(Vector axis, float angle);

// View matrices: the camera at eye looking along direction (or at focus),
// view-space +z forward, +y up.
Matrix MatrixLookToLH(Vector eye, Vector direction, Vector up);
Matrix MatrixLookAtLH(Vector eye, Vector focus, Vector up);
// Projections: view depth near..far maps to 0..1.
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float nearZ, float farZ);
Matrix MatrixOrthographicLH(float width, float height, float nearZ, float farZ);

// ---- Quaternions ------------------------------------------------------------

inline Vector QuaternionIdentity() { return Vector{0.0f, 0.0f, 0.0f, 1.0f}; }
inline Vector QuaternionConjugate(Vector q) { return Vector{-q.x, -q.y, -q.z, q.w}; }
inline Vector QuaternionNormalize(Vector q) { return Vector4Normalize(q); }
inline float QuaternionDot(Vector a, Vector b) { return Vector4Dot(a, b); }

// The rotation q1 followed by q2 (the Hamilton product q2 * q1).
inline Vector QuaternionMultiply(Vector q1, Vector q2)
{
    return Vector{
        q2.w * q1.x + q2.x * q1.w + q2.y * q1.z - q2.z * q1.y,
        q2.w * q1.y - q2.x * q1.z + q2.y * q1.w + q2.z * q1.x,
        q2.w * q1.z + q2.x * q1.y - q2.y * q1.x + q2.z * q1.w,
        q2.w * q1.w - q2.x * q1.x - q2.y * q1.y - q2.z * q1.z};
}

// Rotation about a unit axis.
inline Vector QuaternionRotationNormal(Vector axis, float angle)
{
    const float s = std::sin(angle * 0.5f), c = std::cos(angle * 0.5f);
    return Vector{axis.x * s, axis.y * s, axis.z * s, c};
}

// Rotation about an axis (normalised here).
inline Vector QuaternionRotationAxis(Vector axis, float angle)
{
    return QuaternionRotationNormal(Vector3Normalize(axis), angle);
}

// Roll about z, then pitch about x, then yaw about y.
Vector QuaternionRotationRollPitchYaw(float pitch, float yaw, float roll);
// The quaternion of the rotation part (upper 3x3) of a matrix.
Vector QuaternionRotationMatrix(const Matrix& m);
// Spherical interpolation from q0 (t = 0) to q1 (t = 1) along the shorter
// arc; nearly equal quaternions are blended linearly.
Vector QuaternionSlerp(Vector q0, Vector q1, float t);

} // namespace vm
