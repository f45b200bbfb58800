// The tablet's map pages' shared part: the picture's place, its map-to-world
// rule, the picture itself and the map cursor (hover label, direction
// pointer, the remote order from the seed shop).
#include "ui/MenuTablet.h"

#include "core/actions/ActionContext.h"
#include "core/app/App.h"
#include "core/base/Log.h"
#include "core/base/TextMgr.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "environment/Env.h"
#include "farm/Stations.h"
#include "physics/Physics.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "ui/AutoMap.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "world/GameState.h"
#include "ui/UiScale.h"

#include <cstdio>

namespace {

constexpr float CENTRE_X = 512.0f;         // ScaleX units
constexpr float TITLE_Y = 64.0f + 0.925f * 640.0f;   // ScaleY units
constexpr float TEXT_SIZE = 12.0f;
constexpr float HOVER_ABOVE = 24.0f;
constexpr float ORDER_X = 156.0f;          // right of the centre
constexpr float ORDER_Y = 638.0f;
constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr int32_t SEED_SHOP = 5;           // StationKind of the agricultural shop
constexpr float SHOP_REACH = 40.0f;
constexpr float PROBE_HEIGHT = 200.0f;
constexpr float POINTER_LIFT = 2.0f;
constexpr float REMOTE_PRICE_LEVEL = 1.5f;
constexpr int LINE_CHARS = 256;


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
    DrawTabletFrame(menu);
    SetTabletArea(menu);
    menu.m_MapRect = TabletMapRect();
    const strScreenRect& r = menu.m_MapRect;
    plat::gpu::Context* ctx = pImmediateContext;
    if (ctx)
        EffectMgr.Apply(g_iCinematicRectEffect, ctx);
    ERect& picture = menu.m_Darken;
    if (picture.m_bCreated) {
        picture.SetRect(r.left, r.top, r.right, r.bottom);
        picture.SetColor(WHITE);
        // The GPS map's picture (none before the map's targets exist).
        plat::gpu::ShaderResourceView* view = CPAutoMap::m_pMapSRV;
        if (ctx)
            ctx->SetShaderResources(plat::gpu::Stage::Pixel, 0, 1, &view);
        picture.Draw(false);
    }
    if (ctx)
        EffectMgr.Apply(g_iRectEffect, ctx);
    ERect::EndDraw();
    const char* title = TextMgr.GetText(">MO05");
    if (title[0])
        DrawScreenText(title, Panel.m_dwTextColor, TabletTextX(), TITLE_Y * SY(), TEXT_SIZE, false, false);
    ERect::BeginDraw();
}

bool TabletClickedThisFrame(const EMenu& menu) { return menu.m_bButtonDown && !menu.m_bButtonWasDown; }

int32_t FindStationNear(int32_t kind, const vm::Float3& point, float reach)
{
    int32_t found = -1;
    float best = reach * reach;
    for (uint32_t i = 0; i < CStations::m_dwStations && i < MAX_STATIONS; ++i) {
        const strStation& station = CStations::m_Stations[i];
        if (station.kind != kind)
            continue;
        const float dx = station.vPosition.x - point.x, dz = station.vPosition.z - point.z;
        const float d = dx * dx + dz * dz;
        if (d < best) {
            best = d;
            found = static_cast<int32_t>(i);
        }
    }
    return found;
}

namespace {

// A right click over the map: removes the direction pointer, or places it
// on the ground under the point (free play only).
void ToggleDirectionPointer(const vm::Float3& point)
{
    strActionContext& context = g_ActionContext;
    if (context.bDirectionPointerActive) {
        LogLine("Usuwam IngameDirectionPointer");
        context.bDirectionPointerActive = 0;
        return;
    }
    LogLine("Chce ustawic IngameDirectionPointer");
    const vm::Float3 above{point.x, PROBE_HEIGHT, point.z};
    vm::Float3 ground{};
    if (!Physics.ProbeGround(&above, &ground))
        return;
    LogLine("Jest promien do ziemi, ustawiam!");
    if (g_GameState.FreePlayFlag != 1)
        return;
    context.vDirectionPointer = vm::Float3{ground.x, ground.y + POINTER_LIFT, ground.z};
    context.szDirectionPointer[0] = '\0';
    context.hDirectionPointer = nullptr;
    context.bDirectionPointerActive = 1;
}

} // namespace

void EMenu::UpdateTabletMapCursor()
{
    const float sy = SY();
    if (CPAutoMap::m_szHoverLabel[0]) {
        ERect::EndDraw();
        DrawScreenText(CPAutoMap::m_szHoverLabel, Panel.m_dwTextColor, m_fCursorX, m_fCursorY - HOVER_ABOVE * sy,
                       TEXT_SIZE, true, false);
        ERect::BeginDraw();
    }
    vm::Float3 point{};
    if (!TabletMapToWorld(m_MapRect, m_fCursorX, m_fCursorY, point))
        return;
    m_vMapCursor = point;
    const int32_t shop = FindStationNear(SEED_SHOP, point, SHOP_REACH);
    if (Mouse.m_State.buttons[1]) {
        if (!m_bRightLatch)
            ToggleDirectionPointer(point);
        m_bRightLatch = 1;
    } else {
        m_bRightLatch = 0;
    }
    if (shop < 0 || (Env.m_dwYear == 0 && g_GameState.FreePlayFlag == 0))
        return;
    char line[LINE_CHARS];
    std::snprintf(line, sizeof(line), "%s: %s.", TextMgr.GetText(">CMDMButton0"), TextMgr.GetText(">MS23"));
    ERect::EndDraw();
    DrawScreenText(line, PanelColors[0], CENTRE_X * SX() + ORDER_X * sy, ORDER_Y * sy, TEXT_SIZE, false, false);
    ERect::BeginDraw();
    if (TabletClickedThisFrame(*this)) {
        PriceLevel = REMOTE_PRICE_LEVEL;
        ShowPageNow(*this, PAGE_SHOP_SEEDS);
    }
}
