#include "core/base/Orientation.h"

namespace {

// Below this squared length a right axis (up x forward) is taken as zero:
// the forward direction runs along the up vector.
constexpr float kParallelLimitSq = 1e-12f;

// Divides by the length; a length of 0 counts as 1.
vm::Vector NormalizeAxis(vm::Vector v)
{
    float length = vm::Vector3Length(v);
    if (length == 0.0f)
        length = 1.0f;
    return vm::Vector{v.x / length, v.y / length, v.z / length, 0.0f};
}

vm::Float4 AxisWithZeroW(const vm::Float3& v)
{
    return vm::Float4{v.x, v.y, v.z, 0.0f};
}

// The right, up and forward axes of a block whose forward axis points along
// `direction`, turned about it so that its up axis leans towards `up`
// (right = up x forward, up' = forward x right). When the direction runs along
// the up vector (or the up vector is zero) the cross product gives no right
// axis: the block then keeps its own right axis (or, should that run along the
// direction too, its own up axis) as the reference, so it turns the shortest
// way instead of collapsing. Returns false for a zero direction.
bool BuildBasis(const strOrientation& o, vm::Vector direction, vm::Vector up, vm::Matrix* basis)
{
    if (vm::Vector3LengthSq(direction) == 0.0f)
        return false;
    const vm::Vector forward = NormalizeAxis(direction);
    vm::Vector side = vm::Vector3Cross(vm::Vector3Normalize(up), forward);
    if (vm::Vector3LengthSq(side) < kParallelLimitSq) {
        const vm::Vector ownRight = vm::LoadFloat3(o.vRight);
        vm::Vector reference = vm::Vector3Cross(forward, ownRight);
        if (vm::Vector3LengthSq(reference) < kParallelLimitSq)
            reference = vm::LoadFloat3(o.vUp);
        side = vm::Vector3Cross(vm::Vector3Normalize(reference), forward);
    }
    const vm::Vector right = NormalizeAxis(side);
    const vm::Vector upAxis = NormalizeAxis(vm::Vector3Cross(forward, right));
    basis->r[0] = right;
    basis->r[1] = upAxis;
    basis->r[2] = forward;
    basis->r[3] = vm::VectorZero();   // only the 3x3 part is used
    return true;
}

void SetQuaternionFromMatrix(strOrientation* o, const vm::Matrix& m)
{
    vm::StoreFloat4(o->qRotation, vm::QuaternionRotationMatrix(m));
    UpdateOrientation(o);
}

} // namespace

void InitOrientation(strOrientation* o)
{
    if (!o)
        return;
    vm::StoreFloat4(o->qRotation, vm::QuaternionIdentity());
    UpdateOrientation(o);
}

void UpdateOrientation(strOrientation* o)
{
    if (!o)
        return;
    const vm::Matrix m = vm::MatrixRotationQuaternion(vm::LoadFloat4(o->qRotation));
    vm::StoreFloat4x4(o->mRotation, m);
    o->mRotationCopy = o->mRotation;
    vm::StoreFloat3(o->vRight, NormalizeAxis(m.r[0]));
    vm::StoreFloat3(o->vUp, NormalizeAxis(m.r[1]));
    vm::StoreFloat3(o->vForward, NormalizeAxis(m.r[2]));
    o->vRight4 = AxisWithZeroW(o->vRight);
    o->vUp4 = AxisWithZeroW(o->vUp);
    o->vForward4 = AxisWithZeroW(o->vForward);
    o->qLastRotation = o->qRotation;
}

void CopyOrientation(strOrientation* destination, const strOrientation* source)
{
    if (!destination || !source)
        return;
    *destination = *source;
}

void SetOrientationEuler(strOrientation* o, float yaw, float pitch, float roll)
{
    if (!o)
        return;
    vm::StoreFloat4(o->qRotation, vm::QuaternionRotationRollPitchYaw(pitch, yaw, roll));
    UpdateOrientation(o);
}

void SetOrientationDirection(const vm::Float3* direction, strOrientation* o)
{
    if (!direction || !o)
        return;
    vm::Matrix basis;
    if (!BuildBasis(*o, vm::LoadFloat3(*direction), vm::VectorSet(0.0f, 1.0f, 0.0f, 0.0f), &basis))
        return;
    SetQuaternionFromMatrix(o, basis);
}

void SetOrientationLookTo(const vm::Float3* forward, const vm::Float3* up, strOrientation* o)
{
    if (!forward || !up || !o)
        return;
    vm::Matrix basis;
    if (!BuildBasis(*o, vm::LoadFloat3(*forward), vm::LoadFloat3(*up), &basis))
        return;
    vm::StoreFloat3(o->vRight, basis.r[0]);
    vm::StoreFloat3(o->vUp, basis.r[1]);
    vm::StoreFloat3(o->vForward, basis.r[2]);
    vm::StoreFloat4x4(o->mRotationCopy, basis);
    OrientationAxesToMatrix(o);
    SetQuaternionFromMatrix(o, vm::LoadFloat4x4(o->mRotation));
}

void OrientationAxesToMatrix(strOrientation* o)
{
    if (!o)
        return;
    o->vForward4 = AxisWithZeroW(o->vForward);
    o->vRight4 = AxisWithZeroW(o->vRight);
    o->vUp4 = AxisWithZeroW(o->vUp);
    o->mRotation = o->mRotationCopy;
}

void RotateOrientation(const vm::Float4* rotation, strOrientation* o)
{
    if (!rotation || !o)
        return;
    const vm::Vector q = vm::QuaternionMultiply(vm::LoadFloat4(o->qRotation), vm::LoadFloat4(*rotation));
    vm::StoreFloat4(o->qRotation, q);
    UpdateOrientation(o);
}

void RotateOrientationAxis(const vm::Float3* axis, strOrientation* o, float angle)
{
    if (!axis || !o)
        return;
    const vm::Vector turn = vm::QuaternionRotationAxis(vm::LoadFloat3(*axis), angle);
    vm::StoreFloat4(o->qRotation, vm::QuaternionMultiply(vm::LoadFloat4(o->qRotation), turn));
    UpdateOrientation(o);
}

void SlerpOrientation(const vm::Float4* target, strOrientation* o, float t)
{
    if (!target || !o)
        return;
    const vm::Vector q = vm::QuaternionSlerp(vm::LoadFloat4(o->qRotation), vm::LoadFloat4(*target), t);
    vm::StoreFloat4(o->qRotation, q);
    UpdateOrientation(o);
}

void GetOrientationAngle(const strOrientation* o, float* angle1, float* angle2, float* angle3)
{
    if (!o || !angle1 || !angle2 || !angle3)
        return;
    // The same whole rotation angle in all three, as the callers expect.
    const float angle = 2.0f * vm::ScalarACos(o->qRotation.w);
    *angle1 = angle;
    *angle2 = angle;
    *angle3 = angle;
}
