// The tablet's map pages' shared part: the picture's place, its map-to-world
// rule and the map cursor.
#include "ui/MenuTablet.h"

#include "core/engine/Settings.h"
#include "ui/AutoMap.h"
#include "ui/Menu.h"

namespace {

float SX() { return g_Settings.UIScaleX; }
float SY() { return g_Settings.UIScaleY; }

} // namespace

strScreenRect TabletMapRect()
{
    // The picture within the tablet's reference width W' = 1280 ScaleY, whose
    // left edge lies 640 ScaleY left of the screen's middle column.
    const float sy = SY();
    const float left = 512.0f * SX() - 640.0f * sy;
    const float width = 1280.0f * sy;
    const float top = 64.0f * sy;
    const float height = 640.0f * sy;
    strScreenRect rect;
    rect.left = left + (151.0f / 1024.0f) * width;
    rect.top = top + (3.0f / 32.0f) * height;
    rect.right = left + (615.0f / 1024.0f) * width;
    rect.bottom = top + (245.0f / 256.0f) * height;
    return rect;
}

namespace {

// The world width the picture shows now.
float ShownExtent() { return TABLET_MAP_EXTENT / CPAutoMap::m_fZoom; }

} // namespace

bool TabletMapToWorld(const strScreenRect& rect, float cx, float cy, vm::Float3& world)
{
    if (!(cx > rect.left && cx < rect.right && cy > rect.top && cy < rect.bottom))
        return false;
    const float extent = ShownExtent();
    world.x = (cx - rect.left) / (rect.right - rect.left) * extent - extent * 0.5f + CPAutoMap::m_vCenter.x;
    world.y = 0.0f;
    world.z = -((cy - rect.top) / (rect.bottom - rect.top) * extent - extent * 0.5f) + CPAutoMap::m_vCenter.z;
    return true;
}

void WorldToTabletMap(const strScreenRect& rect, const vm::Float3& world, float& cx, float& cy)
{
    const float extent = ShownExtent();
    cx = rect.left + (world.x - CPAutoMap::m_vCenter.x + extent * 0.5f) / extent * (rect.right - rect.left);
    cy = rect.top + (extent * 0.5f - (world.z - CPAutoMap::m_vCenter.z)) / extent * (rect.bottom - rect.top);
}

void DrawTabletMapStart(EMenu& menu)
{
    // Stand-in until the map pages draw their picture: the frame, the cursor's
    // area and the picture's place.
    DrawTabletFrame(menu);
    SetTabletArea(menu);
    menu.m_MapRect = TabletMapRect();
}

// Stand-in until the map cursor is built: nothing under the cursor.
void EMenu::UpdateTabletMapCursor() {}
