// The cameras of the driven vehicle: the cab view at the driver's eye (modes 0
// and 1), turned with the mouse, and the chase view behind the vehicle (modes
// 2 near and 3 far) that orbits with the mouse, zooms with the wheel, swings
// with the steering, trails with the speed and is pulled in front of walls.
#include "player/Player.h"
#include "player/PlayerVehicleShared.h"

#include "core/base/MathUtil.h"
#include "core/base/Orientation.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "core/objects/RayTest.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "render/frame/Camera.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace playervehicle;
using namespace playervectors;

constexpr float MOUSE_LOOK_SCALE = 0.003f;
constexpr float CAB_MAX_YAW = 2.9f;
constexpr float CAB_MAX_PITCH = 0.7f;
constexpr float CHASE_MIN_PITCH = -0.9f;
constexpr float CHASE_MAX_PITCH = 0.35f;
constexpr float BASE_HEIGHT = 0.36f;
constexpr float ZOOM_WHEEL_SCALE = 0.01f;
constexpr float MAX_ZOOM = 8.0f;
constexpr float ZOOM_RATE = 4.0f;
constexpr float SWING_STEERING = 0.4f;
constexpr float LAG_RATE = 4.0f;
constexpr float WALL_GAP = 0.25f;
constexpr float GROUND_GAP = 0.25f;
constexpr float CAMERA_RISE = 0.5f;

constexpr char SEAT_SOCKET[] = "kamera";

// value moved towards target by at most step, never past it.
float Approach(float value, float target, float step)
{
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

// Per chase mode: target height along the vehicle's up axis, camera height
// over the player's point, side and back distances.
struct strChaseRig {
    float h, c, b, d;
};

strChaseRig ChaseRig(uint32_t mode, bool large, bool extraLarge)
{
    if (mode == 2)
        return large ? strChaseRig{2.1f, 5.0f, 1.8f, extraLarge ? -10.0f : -8.0f} : strChaseRig{0.8f, 3.0f, 0.8f, -4.0f};
    if (mode == 3)
        return large ? strChaseRig{2.2f, 6.0f, 3.0f, extraLarge ? -14.0f : -12.0f}
                     : strChaseRig{1.6f, 4.0f, 1.6f, -10.0f};
    return {0.0f, 2.0f, 0.0f, 0.0f};
}

const strVehicleDsc* Dsc(HOBJECT object)
{
    return object && object->hTruck ? object->hTruck->pDsc : nullptr;
}

// The combines and the vehicles pulling a long or tall implement get the
// larger chase rig; a header trolley behind gets the largest.
void ClassifyRig(HOBJECT vehicle, bool* large, bool* extraLarge)
{
    *large = false;
    *extraLarge = false;
    const strVehicleDsc* dsc = Dsc(vehicle);
    if (dsc && (dsc->kombajn || dsc->potatoes_harvester))
        *large = true;
    HOBJECT partner = vehicle && vehicle->hTruck ? vehicle->hTruck->hRearPartner : nullptr;
    const strVehicleDsc* rear = Dsc(partner);
    if (!rear)
        return;
    if (rear->potatoes_harvester || partner->hTruck->bale_wrapper || rear->samozbierajaca || rear->bale ||
        (rear->plug && rear->deviate_plough))
        *large = true;
    if (rear->header_trolley)
        *large = *extraLarge = true;
}

// The mouse works the front loader while either button is held on a
// vehicle that has one.
bool LoaderTakesMouse(HOBJECT vehicle)
{
    return vehicle && vehicle->hTruck && vehicle->hTruck->FrontLoaderArm &&
           (Mouse.m_State.buttons[0] || Mouse.m_State.buttons[1]);
}

float Sensitivity() { return g_Settings.MSensitivity; }

} // namespace

void CPlayer::UpdateCabCamera()
{
    if (!m_hObject)
        return;
    if (m_dwCameraMode == 0)
        m_dwCameraMode = 1;
    vm::Float3 eye = m_hObject->vPosition;
    GetObjectSocket(m_hObject, SEAT_SOCKET, &eye, nullptr);
    m_vCameraPosition = eye;

    strOrientation view;
    InitOrientation(&view);
    SetOrientationDirection(&m_vPrevForward, &view);
    if (!LoaderTakesMouse(m_hObject)) {
        const float scale = MOUSE_LOOK_SCALE * Sensitivity();
        m_fCabYaw += static_cast<float>(Mouse.m_State.moveX) * scale;
        m_fCabPitch += static_cast<float>(Mouse.m_State.moveY) * scale;
    }
    m_fCabYaw = std::clamp(m_fCabYaw, -CAB_MAX_YAW, CAB_MAX_YAW);
    m_fCabPitch = std::clamp(m_fCabPitch, -CAB_MAX_PITCH, CAB_MAX_PITCH);
    const vm::Float3 up = view.vUp;
    RotateOrientationAxis(&up, &view, m_fCabYaw);
    const vm::Float3 right = view.vRight;
    RotateOrientationAxis(&right, &view, m_fCabPitch);

    CopyOrientation(&m_CabCameraOrientation, &view);
    SetCameraPosition(&eye);
    SetCameraTransform(&m_CabCameraOrientation);
    UpdateViewMatrix();
}

void CPlayer::UpdateVehicleCamera()
{
    HOBJECT vehicle = m_hObject;
    if (!vehicle)
        return;
    if (m_dwCameraMode <= 1) {
        UpdateCabCamera();
        return;
    }
    const float dt = Engine.m_FrameTime;
    const vm::Float3 F = m_vPrevForward;
    const vm::Float3 R = m_vPrevRight;
    const vm::Float3 U = m_vPrevUp;
    const vm::Float3 P = m_vPosition;
    const vm::Float3 B{P.x, P.y + BASE_HEIGHT, P.z};

    const strVehicleDsc* dsc = Dsc(vehicle);
    if (dsc && dsc->no_camera_1 && m_dwCameraMode == 2)
        m_dwCameraMode = 3;
    bool large = false;
    bool extraLarge = false;
    ClassifyRig(vehicle, &large, &extraLarge);
    const strChaseRig rig = ChaseRig(m_dwCameraMode, large, extraLarge);
    const vm::Float3 T = Add(B, Scale(U, rig.h));
    m_vLookAtTarget = T;

    m_fZoomTarget -= static_cast<float>(Mouse.m_State.moveWheel) * ZOOM_WHEEL_SCALE * Sensitivity();
    m_fZoomTarget = std::clamp(m_fZoomTarget, 0.0f, MAX_ZOOM);
    m_fZoom = Approach(m_fZoom, m_fZoomTarget, ZOOM_RATE * dt);
    m_fSwing = Approach(m_fSwing, m_fSteering * SWING_STEERING, (std::fabs(m_fSwing) * 2.0f + 0.1f) * dt);
    const float swing = m_dwCameraMode == 3 ? m_fSwing : m_fSwing * 2.0f;

    vm::Float3 C = Add(Add(Add(T, Scale(F, rig.d - m_fZoom)), Scale(U, rig.b)), Scale(R, swing));

    if (!LoaderTakesMouse(vehicle)) {
        const float scale = MOUSE_LOOK_SCALE * Sensitivity();
        m_fCabPitch -= static_cast<float>(Mouse.m_State.moveY) * scale;
        m_fCabYaw += static_cast<float>(Mouse.m_State.moveX) * scale;
    }
    m_fCabYaw = std::remainder(m_fCabYaw, 2.0f * vm::PI);
    m_fCabPitch = std::clamp(m_fCabPitch, CHASE_MIN_PITCH, CHASE_MAX_PITCH);

    // Orbit: the line from the base to the raw point (at the rig's height)
    // turned by the yaw and the pitch, at its own length.
    const vm::Float3 raised{C.x, P.y + rig.c, C.z};
    const vm::Float3 arm = Sub(raised, B);
    const float armLength = Length(arm);
    if (armLength > 1.0e-4f) {
        strOrientation orbit;
        InitOrientation(&orbit);
        SetOrientationDirection(&arm, &orbit);
        const vm::Float3 worldUp{0.0f, 1.0f, 0.0f};
        RotateOrientationAxis(&worldUp, &orbit, m_fCabYaw);
        const vm::Float3 right = orbit.vRight;
        RotateOrientationAxis(&right, &orbit, m_fCabPitch);
        C = Add(B, Scale(orbit.vForward, armLength));
    }

    const float lagTarget = m_bForward ? std::fabs(m_fSpeed) * (m_dwCameraMode == 2 ? 0.05f : 0.2f) : 0.0f;
    m_fLag = Approach(m_fLag, lagTarget, LAG_RATE * dt);
    vm::Float3 away{0.0f, 0.0f, 0.0f};
    DirectionBetween(&C, &away, &T);
    C = Add(C, Scale(away, m_fLag));

    // Obstacles between the target and the camera pull it in front of them;
    // the ground under it lifts it.
    HOBJECT rear = vehicle->hTruck ? vehicle->hTruck->hRearPartner : nullptr;
    strIntersectResult hit;
    const bool blocked = (rear && rear->hTruck && Physics.IsPointInVehicleBox(&C, rear, false, false)) ||
                         Ray(T, C, RayFilterExceptPlayerRig, vehicle, &hit);
    if (blocked) {
        if (Ray(T, C, RayFilterSolidNoCharacters, vehicle, &hit)) {
            vm::Float3 back{0.0f, 0.0f, 0.0f};
            DirectionBetween(&T, &back, &C);
            C = Add(hit.vPoint, Scale(back, WALL_GAP));
        }
        const vm::Float3 above{C.x, C.y + 2.0f, C.z};
        const vm::Float3 below{C.x, C.y - 4.0f, C.z};
        if (Ray(above, below, RayFilterSolidNoPlayer, nullptr, &hit)) {
            float floor = hit.vPoint.y + GROUND_GAP;
            if (hit.hObject && (hit.hObject->hTruck || hit.hObject->bVehicle))
                floor += GROUND_GAP;
            C.y = std::max(C.y, floor);
        }
    }

    C.y += CAMERA_RISE;
    m_vCameraPosition = C;
    OrientAlongPoints(&T, nullptr, &m_CabCameraOrientation, &C);
    SetCameraPosition(&C);
    SetCameraTransform(&m_CabCameraOrientation);
    UpdateViewMatrix();
}
