// The sun's place on the screen (for the light shafts) and the focus
// distances of the depth of field, which follow what the camera looks at.
#include "render/post/PostProcess.h"

#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/RayTest.h"
#include "environment/Env.h"
#include "physics/Physics.h"
#include "player/Player.h"
#include "render/frame/Camera.h"

#include <algorithm>
#include <cmath>

namespace {

// Projects a point beside the camera, shifted against the light direction, to place the sun in
// screen coordinates where 0 to 1 spans the picture. Separately, it keeps a near and a far focus
// distance: a ray along the view picks their targets about every third of a second, and between
// rays the current values go on easing towards them. FocusTargetsForHit turns the ray's result
// into targets and touches no class state. While driving, or with DrawBlooms off, fixed distances
// replace the ray.
constexpr float SUN_BEHIND = 10.0f;
constexpr float FOCUS_PERIOD = 0.35f;
constexpr float FOCUS_NEAR_OFF = 10.0f;
constexpr float FOCUS_FAR_OFF = 8800.0f;
constexpr float FOCUS_FAR_DRIVING = 3800.0f;
constexpr float NEAR_SPEED = 3200.0f;
constexpr float NEAR_FAST_GAP = 4200.0f;
constexpr float FAR_MIN_SPEED = 2600.0f;

} // namespace

void EPostProcess::UpdateSunScreenPosition()
{
    const vm::Float3& camera = g_Camera.vPosition;
    const vm::Float3& light = Env.m_vSkyLightDir;
    const vm::Float3 sun{camera.x - light.x, camera.y - light.y, camera.z - light.z};
    const vm::Matrix viewProj = CameraViewProj();
    vm::Float4 p;
    vm::StoreFloat4(p, vm::Vector4Transform(vm::VectorSet(sun.x, sun.y, sun.z, 1.0f), viewProj));
    m_vSunScreen = {0.5f + 0.5f * p.x / p.z, 0.5f - 0.5f * p.y / p.z, 0.0f};
    const vm::Float3 ahead{camera.x + g_Camera.vForward.x, camera.y + g_Camera.vForward.y,
                           camera.z + g_Camera.vForward.z};
    // This compares distances instead of angles: with unit vectors, a step forward stops bringing
    // the camera nearer to the sun once the two directions are more than 60 degrees apart. Such a
    // sun is put at 10, 10, far outside the picture.
    if (Distance(ahead, sun) > Distance(camera, sun))
        m_vSunScreen = {SUN_BEHIND, SUN_BEHIND, 0.0f};
}

void FocusTargetsForHit(bool hit, float distance, float farClip, float* nearTarget, float* farTarget, bool* close)
{
    *close = false;
    if (!hit) {
        *nearTarget = 5.5f;
        *farTarget = farClip * 3.5f;
        return;
    }
    if (distance >= 90.0f) {
        *nearTarget = 5.0f;
        *farTarget = farClip * 2.5f;
        return;
    }
    *nearTarget = distance;
    float far;
    // The factor jumps at each limit: a distance of 3 gives 9.6, 10 gives 302 and 30 gives 1386.
    // The floor of 6 matters only below 1.875.
    if (distance < 4.0f) {
        far = distance * 3.2f;
        *close = distance < 2.0f;
    } else if (distance < 20.0f) {
        far = distance * 30.2f;
    } else {
        far = distance * 46.2f;
    }
    *farTarget = std::max(far, 6.0f);
}

void EPostProcess::UpdateFocus()
{
    if (!m_bResourcesCreated)
        return;
    const float dt = Engine.m_FrameTime;
    m_fFocusTimer -= dt;
    // Values and targets are set together, so nothing eases here. The timer keeps running, so
    // after more than 0.35 seconds in this state the first frame out of it casts a new ray.
    if (!g_Settings.DrawBlooms || Player.m_bJazda) {
        m_fFocusNear = m_fFocusNearTarget = FOCUS_NEAR_OFF;
        m_fFocusFar = m_fFocusFarTarget = g_Settings.DrawBlooms ? FOCUS_FAR_DRIVING : FOCUS_FAR_OFF;
        return;
    }
    if (m_fFocusTimer < 0.0f) {
        m_bCloseFocus = 0;
        const float farClip = GetFarZ();
        const vm::Float3& from = g_Camera.vPosition;
        const vm::Float3 to{from.x + g_Camera.vForward.x * farClip * 10.0f,
                            from.y + g_Camera.vForward.y * farClip * 10.0f,
                            from.z + g_Camera.vForward.z * farClip * 10.0f};
        strIntersectQuery query;
        InitIntersectQuery(&query);
        query.pFrom = &from;
        query.pTo = &to;
        query.pFilter = RayFilterSolidModels;
        query.pUser = Player.m_hObject;
        strIntersectResult result;
        InitIntersectResult(&result);
        const bool hit = Physics.IntersectSegment(&query, &result) && result.bHit;
        bool close = false;
        // On a miss the distance is passed too, but the function does not read it.
        FocusTargetsForHit(hit, result.fDistance, farClip, &m_fFocusNearTarget, &m_fFocusFarTarget, &close);
        m_bCloseFocus = close ? 1 : 0;
        m_fFocusTimer = FOCUS_PERIOD;
    }
    // Near moves at a fixed speed, or at 0.6 of the gap per second when the
    // gap is large; far rises slowly and falls fast.
    const float nearGap = std::fabs(m_fFocusNearTarget - m_fFocusNear);
    const float nearSpeed = nearGap >= NEAR_FAST_GAP ? 0.6f * nearGap : NEAR_SPEED;
    const float nearStep = nearSpeed * dt;
    m_fFocusNear = m_fFocusNear < m_fFocusNearTarget ? std::min(m_fFocusNear + nearStep, m_fFocusNearTarget)
                                                     : std::max(m_fFocusNear - nearStep, m_fFocusNearTarget);
    // A gap of 5000 gives 8000, which means 992 per second upwards or 6592 downwards; below a gap
    // of 1625 the minimum applies. The min and max stop the value at its target, so it cannot
    // overshoot.
    const float farSpeed = std::max(FAR_MIN_SPEED, 1.6f * std::fabs(m_fFocusFarTarget - m_fFocusFar));
    m_fFocusFar = m_fFocusFar < m_fFocusFarTarget ? std::min(m_fFocusFar + farSpeed * 0.124f * dt, m_fFocusFarTarget)
                                                  : std::max(m_fFocusFar - farSpeed * 0.824f * dt, m_fFocusFarTarget);
}
