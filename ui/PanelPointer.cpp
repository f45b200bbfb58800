// The direction pointer (a marker over the target on the screen, otherwise an
// arrow at the screen's edge towards it) and the other players' name tags,
// both placed by projecting world points onto the screen.
#include "ui/Panel.h"

#include "core/actions/ActionContext.h"
#include "core/app/App.h"
#include "core/base/Orientation.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "multiplayer/Multi.h"
#include "render/frame/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// On the 1024 x 768 screen.
constexpr float SCREEN_CENTRE_X = 512.0f;
constexpr float SCREEN_CENTRE_Y = 384.0f;
constexpr float SCREEN_W = 1024.0f;
constexpr float SCREEN_H = 768.0f;
constexpr float MARKER_HALF = 24.0f;     // SX both ways: the marker is square in pixels
constexpr float MARKER_BORDER = 16.0f;   // the marker shows from 16 to 1008 SX and 16 to 752 SY
constexpr float ARROW_HALF = 36.0f;      // the arrow's half-size and the edge margin, SX and SY
constexpr float EDGE_ZONE = 1.4f;        // times the margin: the band that picks the arrow
constexpr uint32_t ARROW_COLOUR = 0xC0FFFFFFu;
constexpr uint32_t MARKER_COLOUR = 0xFFFFFFFFu;
constexpr float LOOK_AHEAD = 128.0f;     // a target behind is shown through a point this far ahead
constexpr float STEP_LIMIT = 2000.0f;    // pixels the edge walk moves outwards at most
constexpr float TAG_RANGE = 4000.0f;
constexpr float TAG_RAISE_DRIVING = 4.0f;
constexpr float TAG_RAISE_WALKING = 1.0f;
constexpr uint32_t TAG_SHADOW = 0xFF202020u;

// A world point on the screen, in pixels. depth is the projected vector's
// third component, the divisor of the projection: at or below 0 the point
// lies on or behind the projection's plane.
struct strScreenPoint {
    float x = 0.0f, y = 0.0f;
    float depth = 0.0f;
    float clipX = 0.0f, clipY = 0.0f;
    bool finite = false;
};

strScreenPoint Project(const vm::Float3& p)
{
    strScreenPoint s;
    ProjectToScreen(&p, &s.x, &s.y);
    const vm::Vector v = vm::Vector4Transform(vm::VectorSet(p.x, p.y, p.z, 1.0f), CameraViewProj());
    s.depth = v.z;
    s.clipX = v.x;
    s.clipY = v.y;
    s.finite = std::isfinite(s.x) && std::isfinite(s.y);
    return s;
}

// Behind the camera: the point one unit ahead of the camera is farther from
// it than the camera is. A projection that is not finite counts as behind.
bool IsBehind(const vm::Float3& p, const strScreenPoint& s)
{
    const vm::Float3& c = g_Camera.vPosition;
    const vm::Float3& f = g_Camera.vForward;
    const vm::Float3 ahead{c.x + f.x, c.y + f.y, c.z + f.z};
    return vm::Distance(ahead, p) > vm::Distance(c, p) || !s.finite;
}

// Within the marker's (and the name tags') screen area.
bool InMarkerArea(float x, float y, float sx, float sy)
{
    return !(x < MARKER_BORDER * sx || x > (SCREEN_W - MARKER_BORDER) * sx || y < MARKER_BORDER * sy ||
             y > (SCREEN_H - MARKER_BORDER) * sy);
}

// A point 128 m ahead of the camera for a target behind it: the camera's
// look turned part of the way towards the target (by 1 - |F.D| / 2 of the
// turn, slerped).
vm::Float3 LookAheadPoint(const vm::Float3& target)
{
    const vm::Float3& c = g_Camera.vPosition;
    const vm::Float3& f = g_Camera.vForward;
    vm::Float3 d{target.x - c.x, target.y - c.y, target.z - c.z};
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length == 0.0f)
        length = 1.0f;   // a target at the camera: no direction, nothing divides by zero
    d = {d.x / length, d.y / length, d.z / length};

    strOrientation a;
    InitOrientation(&a);
    SetOrientationDirection(&f, &a);
    // B starts as A, so a zero direction (which turns nothing) leaves it
    // looking along the camera.
    strOrientation b = a;
    SetOrientationDirection(&d, &b);
    const float t = 1.0f - std::fabs(f.x * d.x + f.y * d.y + f.z * d.z) * 0.5f;
    strOrientation q = a;
    SlerpOrientation(&b.qRotation, &q, t);
    return {c.x + q.vForward.x * LOOK_AHEAD, c.y + q.vForward.y * LOOK_AHEAD, c.z + q.vForward.z * LOOK_AHEAD};
}

// The edge arrow for a world point: a point on the line from the screen's
// centre towards the target's projection, just inside the edge margin, with
// the arrow for the edge it lies at.
void DrawEdgeArrow(CPanel& panel, const vm::Float3& target, bool behind)
{
    const float sx = g_Settings.UIScaleX, sy = g_Settings.UIScaleY;
    const strScreenPoint s = Project(behind ? LookAheadPoint(target) : target);

    const float cx = SCREEN_CENTRE_X * sx, cy = SCREEN_CENTRE_Y * sy;
    const float mx = ARROW_HALF * sx, my = ARROW_HALF * sy;
    const float width = SCREEN_W * sx, height = SCREEN_H * sy;

    // The point's offset from the centre and its distance. A look-ahead
    // point on or behind the projection's plane projects mirrored through
    // the centre (or to no finite point): it is taken far out in the
    // direction it lies in, so the arrow points to the target's side.
    double ox = static_cast<double>(s.x) - cx, oy = static_cast<double>(s.y) - cy;
    if (s.depth <= 0.0f || !s.finite) {
        ox = static_cast<double>(s.clipX) * SCREEN_CENTRE_X * sx;
        oy = -static_cast<double>(s.clipY) * SCREEN_CENTRE_Y * sy;
        const double length = std::sqrt(ox * ox + oy * oy);
        const double farOut = 2.0 * (static_cast<double>(width) + height);
        if (length > 0.0 && std::isfinite(length))
            ox *= farOut / length, oy *= farOut / length;
        else
            ox = oy = 0.0;
    }
    const double distance = std::sqrt(ox * ox + oy * oy);
    if (!std::isfinite(distance))
        return;
    const double n = std::floor(distance);

    // The edge walk along the line from the centre, in whole pixels: outwards
    // while inside (at most 2000), then inwards at least once and while not
    // strictly inside (at most n), computed from where the line leaves the
    // inner area (mx < x < width - mx, my < y < height - my).
    double along = distance;
    if (distance > 0.0) {
        const double ux = ox / distance, uy = oy / distance;
        double leave = HUGE_VAL;
        if (ux > 0.0)
            leave = std::min(leave, (width - mx - cx) / ux);
        else if (ux < 0.0)
            leave = std::min(leave, (mx - cx) / ux);
        if (uy > 0.0)
            leave = std::min(leave, (height - my - cy) / uy);
        else if (uy < 0.0)
            leave = std::min(leave, (my - cy) / uy);
        if (along < leave)
            along += std::min(std::max(std::ceil(leave - along), 1.0), static_cast<double>(STEP_LIMIT));
        if (n > 0.0)
            along -= std::min(std::max(std::floor(along - leave) + 1.0, 1.0), n);
        ox = ux * along, oy = uy * along;
    }
    const float x = static_cast<float>(cx + ox), y = static_cast<float>(cy + oy);

    // Up first, then right, down and left.
    ERect* arrow = &panel.m_WaypointLeft;
    if (y < EDGE_ZONE * my)
        arrow = &panel.m_WaypointUp;
    else if (x > width - EDGE_ZONE * mx)
        arrow = &panel.m_WaypointRight;
    else if (y > height - EDGE_ZONE * my)
        arrow = &panel.m_WaypointDown;
    if (!arrow->m_bCreated)
        return;
    arrow->SetRect(x - mx, y - my, x + mx, y + my);
    arrow->SetColor(ARROW_COLOUR);
    arrow->Draw(true);
}

} // namespace

void CPanel::DrawDirectionPointer()
{
    TraceEngineStep("CPanel::DrawDirectionPointer");
    m_bTargetValid = 0;
    const strActionContext& context = g_ActionContext;
    if (!context.bWorldStarted || !context.bDirectionPointerActive)
        return;
    const vm::Float3 target = context.hDirectionPointer ? context.hDirectionPointer->vPosition
                                                        : context.vDirectionPointer;
    m_vTarget = target;
    m_bTargetValid = 1;

    const strScreenPoint s = Project(target);
    if (IsBehind(target, s)) {
        DrawEdgeArrow(*this, target, true);
        return;
    }
    const float sx = g_Settings.UIScaleX, sy = g_Settings.UIScaleY;
    if (!InMarkerArea(s.x, s.y, sx, sy)) {
        DrawEdgeArrow(*this, target, false);
        return;
    }
    if (!m_Waypoint3D.m_bCreated)
        return;
    const float half = MARKER_HALF * sx;
    m_Waypoint3D.SetRect(s.x - half, s.y - half, s.x + half, s.y + half);
    m_Waypoint3D.SetColor(MARKER_COLOUR);
    // Twice over: the second draw makes it more opaque.
    m_Waypoint3D.Draw(true);
    m_Waypoint3D.Draw(true);
}

void CPanel::DrawNameTags()
{
    TraceEngineStep("CPanel::DrawNameTags");
    const float sx = g_Settings.UIScaleX, sy = g_Settings.UIScaleY;
    for (int i = 0; i < MULTI_AVATARS; ++i) {
        const strMultiAvatar& avatar = Multi.m_Avatars[i];
        if (i == Multi.m_iLocalPlayer || !avatar.bActive || !avatar.hObject)
            continue;
        const float raise = avatar.bInVehicle ? TAG_RAISE_DRIVING : TAG_RAISE_WALKING;
        const vm::Float3 tag{avatar.vPosition.x, avatar.vPosition.y + raise, avatar.vPosition.z};
        const float distance = vm::Distance(g_Camera.vPosition, tag);
        if (!(distance <= TAG_RANGE))
            continue;
        const float size = distance < 40.0f ? 12.0f : distance < 120.0f ? 10.0f : distance < 400.0f ? 8.0f : 7.0f;
        const strScreenPoint s = Project(tag);
        if (IsBehind(tag, s) || !InMarkerArea(s.x, s.y, sx, sy))
            continue;
        // The name as received: at most its field, terminated.
        char name[AVATAR_NAME_CHARS + 1];
        std::snprintf(name, sizeof(name), "%.*s", AVATAR_NAME_CHARS, avatar.szName);
        DrawScreenText(name, TAG_SHADOW, s.x + 1.0f, s.y + 1.0f, size, true, false);
        DrawScreenText(name, avatar.dwColor, s.x, s.y, size, true, false);
    }
}
