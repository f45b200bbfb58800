// The light and object inspection overlay of the debug statistics: what the
// camera looks at (its object's details, the grass under it) and a label on
// every light and projector ahead of the camera.
#include "core/engine/Debug.h"

#include "core/app/App.h"
#include "core/base/MathUtil.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/ObjectBlocks.h"
#include "core/objects/RayTest.h"
#include "environment/FX.h"
#include "farm/PlantGrassMgr.h"
#include "physics/Physics.h"
#include "render/frame/Camera.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float PROBE_LENGTH = 40000.0f;
constexpr float AHEAD_DOT = 0.3f;
constexpr uint32_t INFO_COLOUR = 0xFFD0FFFFu;
constexpr uint32_t GRASS_COLOUR = 0xFFFFFFD0u;
constexpr uint32_t DETAIL_COLOUR = 0xFFFFFFFFu;
constexpr uint32_t LABEL_COLOUR = 0xFF60FFFFu;

// No part of the game links light records to an object: every object has
// none, and the per-light lines are never drawn.
constexpr int32_t LINKED_LIGHTS = 0;

void DrawGrassUnder(const vm::Float3& point, float sx, float sy)
{
    const strGrassGridCell* cell = PlantGrassMgr.GetGridCell(point);
    if (!cell || !cell->szMesh)
        return;
    vm::Float3 r{cell->Rotation[0] * 0.01f, std::fabs(cell->Rotation[1] * 0.01f), cell->Rotation[2] * 0.01f};
    const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    if (length > 0.0f)
        r = {r.x / length, r.y / length, r.z / length};
    const float scale = std::fabs(static_cast<float>(cell->Scale) / 127.0f + 1.0f);
    char line[256];
    std::snprintf(line, sizeof(line), "Closest grass mesh: %s, rotation: %.2f, %.2f, %.2f, scale: %.2f", cell->szMesh,
                  static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(r.z),
                  static_cast<double>(scale));
    DrawScreenText(line, GRASS_COLOUR, 520.0f * sx, 280.0f * sy, 10.0f, false, false);
}

void DrawObjectDetails(const strObject& object, float sx, float sy)
{
    const float x = 220.0f * sx;
    float y = 300.0f * sy;
    char line[256];
    auto draw = [&](const char* text) {
        DrawScreenText(text, DETAIL_COLOUR, x, y, 12.0f, false, false);
        y += 20.0f * sy;
    };
    std::snprintf(line, sizeof(line), "Name: %s (radius == %i)", object.szName, static_cast<int>(object.fRadius));
    draw(line);
    draw(object.szFileName);
    if (object.pLightControl && object.pLightControl->bForceLightControl)
        std::snprintf(line, sizeof(line), "Lights: %i (bForceLightControl)", LINKED_LIGHTS);
    else
        std::snprintf(line, sizeof(line), "Lights: %i", LINKED_LIGHTS);
    draw(line);
    draw(object.bSectorHidden ? "Sector disabled!" : "Sector enabled!");
    draw((object.dwFlags & 1) ? "FLAG_VISIBLE on!" : "FLAG_VISIBLE off!");
}

// What the camera looks at: the first object along its forward axis.
void ProbeAhead(float sx, float sy)
{
    const vm::Float3 from = g_Camera.vPosition;
    const vm::Float3& f = g_Camera.vForward;
    const vm::Float3 to{from.x + f.x * PROBE_LENGTH, from.y + f.y * PROBE_LENGTH, from.z + f.z * PROBE_LENGTH};
    strIntersectResult result;
    if (!IntersectSegmentTo(from, to, RayFilterAny, nullptr, &result))
        return;
    const strObject& object = *result.hObject;
    if (object.ObjectType != OBJECT_MESH && object.ObjectType != OBJECT_SKINMESH)
        return;
    DrawGrassUnder(result.vPoint, sx, sy);
    DrawObjectDetails(object, sx, sy);
}

const char* LabelFormat(const strObject& light)
{
    if (light.ObjectType == OBJECT_PROJECTOR)
        return "Projector %s";
    return light.fLightIntensity[0] < 0.0f ? "Minus Light %s" : "Light %s";
}

} // namespace

void EDebug::DrawLightDebug()
{
    const float sx = g_Settings.UIScaleX;
    const float sy = g_Settings.UIScaleY;
    char line[96];
    std::snprintf(line, sizeof(line), "Total FX rendered: %u", FX.m_dwDrawn);
    DrawScreenText(line, INFO_COLOUR, 520.0f * sx, 260.0f * sy, 10.0f, false, false);
    ProbeAhead(sx, sy);

    const vm::Float3& eye = g_Camera.vPosition;
    const vm::Float3& forward = g_Camera.vForward;
    for (int32_t slot = FIRST_LIGHT; slot < FIRST_SPRITE; ++slot) {
        const strObject& light = Engine.m_hObjects[slot];
        if (!light.bActive || !light.bVisible)
            continue;
        vm::Float3 d{light.vPosition.x - eye.x, light.vPosition.y - eye.y, light.vPosition.z - eye.z};
        float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (length == 0.0f)
            length = 1.0f;
        if ((d.x * forward.x + d.y * forward.y + d.z * forward.z) / length < AHEAD_DOT)
            continue;
        float x = 0.0f, y = 0.0f;
        ProjectToScreen(&light.vPosition, &x, &y);
        char label[OBJECT_NAME + 16];
        std::snprintf(label, sizeof(label), LabelFormat(light), light.szName);
        DrawScreenText(label, LABEL_COLOUR, x, y, 18.0f, false, false);
        // No light of the game has a depth buffer of its own: the "HAS depth
        // buffer" line is never drawn.
    }
}
