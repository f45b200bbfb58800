// The camera on foot: mouse look, the eye point that follows the walking
// body with head bob, side lean and a dip in water, and the recorded head
// motion of running.
#include "player/Player.h"

#include "core/app/App.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "render/frame/Camera.h"
#include "ui/Menu.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float PI = 3.14159265f;
constexpr float TWO_PI = 2.0f * PI;

// One sample of the running head motion: an offset and two head angles,
// about the right axis and about the up axis.
struct strHeadMotionSample {
    float offset[3];
    float angle1;
    float angle2;
};

// Sample 24 lies close to sample 0, and UpdateHeadMotion blends from the last back to the first,
// so the loop closes without a jerk.
constexpr int HEAD_MOTION_SAMPLES = 25;
constexpr float HEAD_MOTION_RATE = 30.0f;   // samples a second, a closed loop

const strHeadMotionSample HeadMotionTable[HEAD_MOTION_SAMPLES] = {
    {{1.0786f, -3.4683f, 2.6305f}, -0.0149f, 0.0417f},   {{0.9313f, -2.1975f, 1.9652f}, 0.0036f, 0.0216f},
    {{0.8622f, -0.9031f, 0.9342f}, 0.0185f, 0.0108f},    {{0.9124f, 0.2304f, -0.1742f}, 0.0396f, 0.0155f},
    {{1.0493f, 0.8982f, -0.6807f}, 0.0867f, 0.0503f},    {{0.7611f, 0.7116f, 0.0753f}, 0.1469f, 0.0528f},
    {{0.0647f, 0.219f, 1.1786f}, 0.1771f, 0.0158f},      {{-0.9717f, -0.4301f, 2.3348f}, 0.1718f, -0.0541f},
    {{-1.9182f, -0.7773f, 2.9127f}, 0.1354f, -0.1051f},  {{-2.6195f, -0.6069f, 2.7379f}, 0.0877f, -0.0932f},
    {{-3.1334f, -0.117f, 2.041f}, 0.0302f, -0.0559f},    {{-3.4364f, 0.5887f, 0.951f}, -0.0275f, -0.0108f},
    {{-3.1777f, 1.1925f, 0.0968f}, -0.0225f, 0.0172f},   {{-2.3857f, 1.6845f, -0.6023f}, 0.0013f, 0.0363f},
    {{-1.1625f, 2.0819f, -1.2637f}, 0.0362f, 0.0427f},   {{0.207f, 2.3771f, -1.9746f}, 0.0585f, 0.0152f},
    {{1.0835f, 2.3634f, -2.7012f}, 0.0824f, -0.0068f},   {{1.5734f, 2.1074f, -3.3335f}, 0.1084f, -0.0023f},
    {{1.7312f, 1.6516f, -3.7639f}, 0.1349f, 0.0345f},    {{1.6923f, 0.9882f, -3.58f}, 0.1443f, 0.0721f},
    {{1.6228f, 0.2222f, -2.8201f}, 0.1302f, 0.0853f},    {{1.5426f, -0.6793f, -1.546f}, 0.0988f, 0.0815f},
    {{1.4028f, -1.7282f, 0.127f}, 0.0559f, 0.0682f},     {{1.2031f, -2.8895f, 1.8058f}, 0.0081f, 0.0511f},
    {{1.0844f, -3.5195f, 2.6498f}, -0.0157f, 0.0425f},
};

constexpr float HEAD_MOTION_SCALE = 1.0f / 64.0f;
constexpr float HEAD_MOTION_DELAY = 0.4f;     // seconds of running before the head moves
constexpr float HEAD_MOTION_WEIGHT = 0.2f;
constexpr float HEAD_MOTION_WEIGHT_RATE = 4.0f;
constexpr float HEAD_SETTLE_LENGTH = 0.1f;
constexpr float HEAD_SETTLE_RATE = 16.0f;
constexpr float HEAD_ANGLE_SETTLE_RATE = 6.0f;

// Radians, about 88 degrees. Stopping short of straight up or down keeps the yaw meaningful at the
// end of the pitch range.
constexpr float MAX_FOOT_PITCH = 1.5358897f;
constexpr float MAX_SMOOTHING = 0.99f;

constexpr float EYE_STANDING = 0.7f;
constexpr float EYE_CROUCHED = 0.3f;
constexpr float BOB_RATE = 11.5f;
constexpr float BOB_RATE_WATER = 5.75f;
constexpr float BOB_UP = 0.02f;
constexpr float BOB_SIDE = 0.032f;
constexpr float BOB_RADIUS = 10.0f;           // a movement radius below this holds the head still
constexpr float LEAN_RATE = 0.25f;
constexpr float LEAN_MAX = 0.04f;
constexpr float LEAN_RETURN = 0.2f;
constexpr float WATER_DIP = 0.25f;
constexpr float WATER_DIP_RATE = 0.5f;
constexpr float HEAD_OFFSET_SHARE = 0.25f;
constexpr float HEAD_OFFSET_WATER = 0.65f;

// Moves the value towards the target by at most `step`.
float Approach(float value, float target, float step)
{
    // The min and max stop the value exactly on the target, so it cannot overshoot and oscillate.
    // The step must not be negative.
    return value < target ? std::min(target, value + step) : std::max(target, value - step);
}

void MoveAlong(vm::Float3* point, const vm::Float3& axis, float amount)
{
    point->x += axis.x * amount;
    point->y += axis.y * amount;
    point->z += axis.z * amount;
}

} // namespace

// Turns the stored look orientation part of the way towards the mouse angles each frame, adds the
// head angles left by UpdateHeadMotion, and hands the result to the camera. While the menu is on,
// a connection is pending or the player drives, the look stays as it was.
void CPlayer::UpdateFootCamera()
{
    if (Menu.m_bOn || g_bPendingConnect || m_bJazda)
        return;
    const float dt = Engine.m_FrameTime;
    const float pitch = std::clamp(static_cast<float>(Mouse.m_State.pitch), -MAX_FOOT_PITCH, MAX_FOOT_PITCH);
    strOrientation target;
    SetOrientationEuler(&target, static_cast<float>(Mouse.m_State.yaw), pitch, 0.0f);

    // Without extra smoothing the mouse setting decides the blend. A setting under 0.01 takes 85%
    // of the way each frame whatever the frame time; 0.5 at 60 frames a second gives 0.51 * PI * 8
    // / 60, about 0.21.
    if (m_fCameraSmoothing <= 0.001f) {
        const float smoothness = g_Settings.MSmoothness;
        const float t = smoothness < 0.01f ? 0.85f : std::min(1.0f, (1.01f - smoothness) * PI * 8.0f * dt);
        SlerpOrientation(&target.qRotation, &m_LookOrientation, t);
    } else {
        const float smoothing = std::min(m_fCameraSmoothing, MAX_SMOOTHING);
        m_fCameraSmoothing = smoothing;
        // The limits guarantee some movement every frame and prevent a jump. With smoothing 0.5
        // and a 1/60 s frame the product is about 0.008, so the floor of 0.024 applies.
        SlerpOrientation(&target.qRotation, &m_LookOrientation, std::clamp((1.0f - smoothing) * dt, 0.024f, 0.4f));
    }

    const vm::Float3& a = m_vHeadAngles;
    if (std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z) > 0.01f) {
        const float w = m_fHeadMotionWeight;
        // The axis is copied because the call changes the orientation that holds it. Each later
        // axis is read after the previous turn, so the order of the three rotations matters.
        vm::Float3 axis = m_LookOrientation.vRight;
        RotateOrientationAxis(&axis, &m_LookOrientation, w * a.x * 0.2f);
        axis = m_LookOrientation.vUp;
        RotateOrientationAxis(&axis, &m_LookOrientation, w * a.y * 0.3f);
        axis = m_LookOrientation.vForward;
        RotateOrientationAxis(&axis, &m_LookOrientation, w * a.z * 0.3f);
    }

    SetCameraTransform(&m_LookOrientation);
    // UpdateGettingIn fills these same three vectors from the vehicle before the first cab view.
    m_vPrevForward = m_LookOrientation.vForward;
    m_vPrevRight = m_LookOrientation.vRight;
    m_vPrevUp = m_LookOrientation.vUp;
}

// Builds the eye point in layers: body position plus eye height, the glide, the bob, then the
// recorded head offset and the water dip. The bob uses the axes of m_LookOrientation, which
// UpdateFootCamera turns.
void CPlayer::UpdateFootCameraPosition()
{
    const float dt = m_fFrameTime;
    // The step is dt itself, so the height changes by one unit a second and a full crouch takes
    // 0.4 s.
    m_fEyeHeight = Approach(m_fEyeHeight, m_bCrouched ? EYE_CROUCHED : EYE_STANDING, dt);
    vm::Float3 head{m_vPosition.x, m_vPosition.y + m_fEyeHeight, m_vPosition.z};

    if (m_fCameraGlideTime > 0.0f) {
        m_fCameraGlideTime = std::max(0.0f, m_fCameraGlideTime - dt);
        const vm::Float3 from = g_Camera.vPosition;
        const vm::Float3 d{head.x - from.x, head.y - from.y, head.z - from.z};
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // The glide moves the camera towards the head at one unit a second. Within one step of it
        // k becomes 1, which also avoids dividing by a zero distance.
        const float k = distance > dt ? dt / distance : 1.0f;
        head = vm::Float3{from.x + d.x * k, from.y + d.y * k, from.z + d.z * k};
    }

    // Head bob.
    const float advance = (m_bInWater ? BOB_RATE_WATER : BOB_RATE) * dt;
    // This clears the player's own flags, not local copies, so UpdateHeadMotion also sees a
    // standing player if it runs before they are set again.
    if (m_bMovementRadius && m_fMovementRadius < BOB_RADIUS) {
        m_bRunning = 0;
        m_bMoving = 0;
        m_bOnGround = 1;
    }
    const bool running = !m_bCrouched && m_bRunning && m_bMoving;
    m_fHeadBobRunningTime = running ? m_fHeadBobRunningTime + dt : 0.0f;
    auto bob = [&] {
        MoveAlong(&head, m_LookOrientation.vUp, std::sin(m_fHeadBobPhase) * BOB_UP);
        // The sideways sway runs at half the rate of the vertical bob: one sway to each side for
        // every two rises.
        MoveAlong(&head, m_LookOrientation.vRight, std::sin(m_fHeadBobPhase * 0.5f) * BOB_SIDE);
    };
    if (running && m_fHeadBobRunningTime > HEAD_MOTION_DELAY) {
        // The phase keeps advancing while the bob is not drawn, so walking resumes mid-cycle
        // instead of restarting.
        m_fHeadBobPhase += advance;   // the head motion takes over
    } else if (m_bMoving) {
        bob();
        m_fHeadBobPhase += advance;
    } else if (m_fHeadBobPhase != 0.0f) {
        // Settle at the next whole step.
        const float settle = TWO_PI * std::ceil(m_fHeadBobPhase / TWO_PI);
        // Both sines are zero at a multiple of 2 PI, so clearing the phase there causes no jump.
        // From phase 7 the target is 12.57, reached in about 0.48 s on land.
        bob();
        m_fHeadBobPhase += advance;
        if (m_fHeadBobPhase >= settle)
            m_fHeadBobPhase = 0.0f;
    }
    // The wrap is at 4 PI because the sway uses half the phase; wrapping at 2 PI would flip its
    // side.
    if (m_fHeadBobPhase >= 2.0f * TWO_PI)
        m_fHeadBobPhase -= 2.0f * TWO_PI;

    // Side lean.
    if (m_bStrafingLeft)
        m_fSideLean += LEAN_RATE * dt;
    if (m_bStrafingRight)
        m_fSideLean -= LEAN_RATE * dt;
    // Full lean takes 0.16 s to build and 0.2 s to fade. Holding both keys cancels the two
    // changes.
    if (m_bStrafingLeft || m_bStrafingRight)
        m_fSideLean = std::clamp(m_fSideLean, -LEAN_MAX, LEAN_MAX);
    else
        m_fSideLean = Approach(m_fSideLean, 0.0f, LEAN_RETURN * dt);

    m_fWaterDip = Approach(m_fWaterDip, m_bInWater ? WATER_DIP : 0.0f, WATER_DIP_RATE * dt);
    const float share = HEAD_OFFSET_SHARE * (m_bInWater ? HEAD_OFFSET_WATER : 1.0f);
    const vm::Float3 eye{head.x + m_vHeadOffset.x * share, head.y + m_vHeadOffset.y * share - m_fWaterDip,
                         head.z + m_vHeadOffset.z * share};
    SetCameraPosition(&eye);
}

// Plays the head motion table while the player runs and leaves the pose in m_vHeadOffset and
// m_vHeadAngles for the two camera methods. When running stops, it settles the pose and resets the
// playback.
void CPlayer::UpdateHeadMotion()
{
    const float dt = m_fFrameTime;
    const bool running = (m_bOnGround || m_bOnGroundBefore) && m_bRunning && m_bMoving && !m_bCrouched &&
                         Panel.m_bWideScreen == 0;
    if (!running) {
        vm::Float3& o = m_vHeadOffset;
        const float length = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
        if (length > HEAD_SETTLE_LENGTH) {
            // Shortens the offset along its own direction; the max stops it at zero instead of
            // letting it reverse. The length test above keeps the divisor well away from zero.
            const float k = std::max(0.0f, length - HEAD_SETTLE_RATE * dt) / length;
            o = vm::Float3{o.x * k, o.y * k, o.z * k};
            strOrientation angles;
            // The Euler order is yaw, pitch, roll, hence y before x. The angles are blended
            // towards no rotation as one orientation and then read back.
            SetOrientationEuler(&angles, m_vHeadAngles.y, m_vHeadAngles.x, m_vHeadAngles.z);
            const vm::Float4 identity{0.0f, 0.0f, 0.0f, 1.0f};
            SlerpOrientation(&identity, &angles, std::min(1.0f, HEAD_ANGLE_SETTLE_RATE * dt));
            GetOrientationAngle(&angles, &m_vHeadAngles.x, &m_vHeadAngles.y, &m_vHeadAngles.z);
        } else {
            o = vm::Float3{0.0f, 0.0f, 0.0f};
            m_vHeadAngles = vm::Float3{0.0f, 0.0f, 0.0f};
        }
        m_iHeadMotionSample = 0;
        m_fHeadMotionSampleTime = 0.0f;
        // A zero weight stops the head rotation in UpdateFootCamera at once, even if some angle
        // remains.
        m_fHeadMotionWeight = 0.0f;
        m_fHeadMotionRunningTime = 0.0f;
        return;
    }

    m_fHeadMotionRunningTime += dt;
    if (m_fHeadMotionRunningTime < HEAD_MOTION_DELAY)
        return;
    // The double remainder brings even a negative index into 0 to 24: -1 becomes 24.
    const int i = ((m_iHeadMotionSample % HEAD_MOTION_SAMPLES) + HEAD_MOTION_SAMPLES) % HEAD_MOTION_SAMPLES;
    const strHeadMotionSample& a = HeadMotionTable[i];
    const strHeadMotionSample& b = HeadMotionTable[(i + 1) % HEAD_MOTION_SAMPLES];
    // The loop below keeps the sample time under 1/30 s, so u stays within 0 to 1; 1/60 s gives
    // 0.5, halfway between the samples.
    const float u = m_fHeadMotionSampleTime * HEAD_MOTION_RATE;
    auto lerp = [u](float from, float to) { return from + (to - from) * u; };
    m_vHeadOffset = vm::Float3{lerp(a.offset[0], b.offset[0]) * HEAD_MOTION_SCALE,
                               lerp(a.offset[1], b.offset[1]) * HEAD_MOTION_SCALE,
                               lerp(a.offset[2], b.offset[2]) * HEAD_MOTION_SCALE};
    m_vHeadAngles.x = lerp(a.angle1, b.angle1);
    m_vHeadAngles.y = lerp(a.angle2, b.angle2) * 2.0f;

    m_iHeadMotionSample = i;
    // Time advances at half speed, so each sample lasts 1/15 s and the whole loop about 1.67 s.
    m_fHeadMotionSampleTime += 0.5f * dt;
    // A loop, because a long frame can pass several samples: 0.15 s adds 0.075 s, which moves on
    // two samples and carries the rest over.
    while (m_fHeadMotionSampleTime >= 1.0f / HEAD_MOTION_RATE) {
        m_fHeadMotionSampleTime -= 1.0f / HEAD_MOTION_RATE;
        m_iHeadMotionSample = (m_iHeadMotionSample + 1) % HEAD_MOTION_SAMPLES;
    }
    // The weight climbs from 0 to 0.2 in 0.05 s, so the rotation fades in rather than snapping on.
    m_fHeadMotionWeight = std::min(HEAD_MOTION_WEIGHT, m_fHeadMotionWeight + HEAD_MOTION_WEIGHT_RATE * dt);
}
