// The GPS map's icons: flat squares lying on the ground over the map's
// terrain and meshes (stations, the animal farm's places, other players, the
// player's vehicles, the pointer's target, the player's arrow) and the field
// covers of the tablet view. In the tablet view the icon under the map cursor
// leaves its name as the hover label.
#include "ui/AutoMap.h"

#include "core/actions/ActionContext.h"
#include "core/base/Orientation.h"
#include "core/base/TextCase.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "farm/AnimalMgr.h"
#include "farm/PlantMgr.h"
#include "farm/Stations.h"
#include "multiplayer/Multi.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "platform/gpu/Context.h"
#include "render/Renderer.h"
#include "render/device/D3DMain.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/MeshPassState.h"
#include "ui/Menu.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace gpu = plat::gpu;

namespace {

constexpr char PLAYER_ICON[] = "hud_gps_player.tga";
constexpr char TARGET_ICON[] = "hud_car_target.tga";
constexpr float ICON_LIFT = 2.0f;
// One full pulse takes 6.2831855 / 2, about 3.14 seconds.
constexpr float PULSE_SPEED = 2.0f;   // radians a second
constexpr float PULSE_TURN = 6.2831855f;
constexpr int32_t WORLD_ALPS = 0;

// The key goes through TextMgr.GetText before it is shown. A table entry without an icon also has
// no key, so the icon must be tested before either is used.
struct strMapIconEntry {
    const char* icon;      // null: no icon
    const char* textKey;
};

// By StationKind 0-10.
constexpr strMapIconEntry STATION_ICONS[STATION_KINDS] = {
    {"icon_storehouse.tga", ">SI22"},    {"icon_shop_petrol.tga", ">MS19"},   {"icon_shop_petrol.tga", ">MS20"},
    {"icon_bank.tga", ">MS21"},          {"icon_shop_machines.tga", ">MS22"}, {"icon_shop_general.tga", ">MS23"},
    {"icon_shop_mill.tga", ">SI52"},     {"icon_shop_bale.tga", ">SI49"},     {nullptr, nullptr},
    {"icon_shop_fruit.tga", ">FC005"},   {"icon_shop_train.tga", ">FC008"},
};

// The animal farm's places in drawing order: grass, silage, fertiliser, dung.
struct strPlaceIcon {
    // Points at the manager's own record, so existence and position are read as they are at
    // drawing time.
    const CAnimalMgr::strServicePlace* place;
    strMapIconEntry entry;
};

// The covers by (orchard, owned).
constexpr const char* FIELD_COVERS[2][2] = {
    {"spr_field_cover.tga", "spr_field_cover_player.tga"},
    {"spr_field_orchard_cover.tga", "spr_field_orchard_cover_player.tga"},
};

// The map goes without a missing picture (0) rather than stopping the game.
TextureSlot MapTexture(const char* name)
{
    // The file is looked for before GetTexture is asked for it. The 0 returned here, also without
    // a context, makes DrawIcon and DrawRect do nothing, so callers can pass the result straight
    // on.
    if (!pImmediateContext || !Renderer.TextureFileExists(name))
        return 0;
    const TextureSlot slot = Renderer.GetTexture(name, false);
    const strTexture* entry = Renderer.TextureOfSlot(slot);
    // A slot can exist without a view to bind; it counts as missing too.
    return entry && entry->pView ? slot : 0;
}

// The nearest hit under the tablet's map cursor (the earlier wins a tie).
struct strHover {
    float best = 0.0f;
    bool found = false;

    // Takes the place as the new best and returns true only if it is within range and nearer than
    // the best so far. With range 40, offers at 30, 30 and 20 give true, false, true. The range is
    // a circle of half the icon's side, so the square's corners, about 56.6 from the centre at
    // half size 40, do not react.
    bool Offer(const vm::Float3& at, float range)
    {
        const float distance = vm::HorizontalDistance(at, Menu.m_vMapCursor);
        // Written as negated "less than" tests so that a distance that is not a number is refused
        // as well.
        if (!(distance < range) || (found && !(distance < best)))
            return false;
        best = distance;
        found = true;
        return true;
    }
};

// Null gives an empty label, and longer text is cut to 255 characters. Only station and place
// names come through here; players' names are written directly and keep their first letter's case.
void SetHoverLabel(const char* text)
{
    std::snprintf(CPAutoMap::m_szHoverLabel, sizeof(CPAutoMap::m_szHoverLabel), "%s", text ? text : "");
    CPAutoMap::m_szHoverLabel[0] = ToUpperChar(CPAutoMap::m_szHoverLabel[0]);
}

// The orientation of the player's heading this render.
strOrientation HeadingOrientation()
{
    strOrientation o;
    SetOrientationDirection(&CPAutoMap::m_vDir, &o);
    UpdateOrientation(&o);
    return o;
}

// The icon states: alpha blending, no depth test or write, no face culling
// (an icon's corners run counter-clockwise seen from above, which the
// back-face culling of the scene would drop); the buffer's six vertices
// drawn with the unlit textured mesh effect. Back-face culling and opaque
// blending are restored after.
void DrawQuad(gpu::Context* ctx, const float (*corners)[3], const float (*uv)[2], uint32_t texture)
{
    void* data = nullptr;
    if (D3DMain::MapDiscard(ctx, CPAutoMap::m_pVB, &data) != G_OK || !data) {
        Console.Print("Failed to lock PAutoMap m_pVB!");
    } else {
        WriteAutoMapVertices(data, corners, uv);
        ctx->Unmap(CPAutoMap::m_pVB);
    }
    ctx->SetInputLayout(g_pArVertexLayout);
    EffectMgr.Apply(g_iMeshSimplestEffect, ctx);
    meshpass::SetPassSamplers(ctx, gpu::Stage::Pixel);
    // Holds the camera WriteViewConstants stored for this render.
    meshpass::BindFrameBuffers(ctx, g_pCBMatricesSimple);
    Renderer.SetTexture(ctx, texture, 0);
    ctx->SetBlendState(g_pBlendAlpha);
    ctx->SetDepthStencilState(g_pDepthOff, meshpass::STENCIL_REF);
    ctx->SetRasterizerState(g_pRasterizerCullNone);
    // 14 floats of 4 bytes make the 56-byte stride; it has to match what WriteAutoMapVertices
    // steps by.
    const uint32_t stride = AUTOMAP_VERTEX_FLOATS * sizeof(float), offset = 0;
    ctx->SetVertexBuffers(0, 1, &CPAutoMap::m_pVB, &stride, &offset);
    ctx->SetTopology(gpu::Topology::TriangleList);
    ctx->Draw(AUTOMAP_VERTICES, 0);
    // Just the blend and rasterizer states go back; g_pDepthOff is still bound on return.
    ctx->SetBlendState(g_pBlendOpaque);
    ctx->SetRasterizerState(g_pRasterizerCullBack);
}

} // namespace

// The target needs room for 6 x 56 = 336 bytes. It is only written, never read, which suits memory
// mapped for discard.
void WriteAutoMapVertices(void* data, const float (*corners)[3], const float (*uv)[2])
{
    float* v = static_cast<float*>(data);
    for (uint32_t i = 0; i < AUTOMAP_VERTICES; ++i, v += AUTOMAP_VERTEX_FLOATS) {
        // Clearing the whole vertex first lets the lines below set just the values that are not 0.
        std::memset(v, 0, AUTOMAP_VERTEX_FLOATS * sizeof(float));
        v[0] = corners[i][0], v[1] = corners[i][1], v[2] = corners[i][2];
        v[4] = 1.0f;   // normal y
        v[8] = 1.0f;   // second axis z
        v[12] = uv[i][0], v[13] = uv[i][1];
    }
}

// Gives the size before zooming. Pass it to DrawIcon as it is, since DrawIcon applies
// DrawnHalfSize itself; a hover range has to go through DrawnHalfSize separately.
float CPAutoMap::IconSize(EMapIcon icon)
{
    if (!m_bTabletView)
        return icon == EMapIcon::Place ? 10.0f : 8.0f;
    switch (icon) {
    case EMapIcon::PlayerArrow:
        // Swings between 50 and 70 as the pulse runs through a turn.
        return 60.0f + 10.0f * std::sin(m_fPulse);
    case EMapIcon::Target:
        return g_Settings.FruitWorldStarted ? 40.0f : 64.0f;
    case EMapIcon::Place:
        return g_Settings.WorldIndex == WORLD_ALPS ? 52.0f : 40.0f;
    case EMapIcon::Vehicle:
        // Leaves the switch for the common 52 below.
        break;
    }
    return 52.0f;
}

// The tablet view shows extent / zoom units, so dividing the icon by the zoom too keeps its size
// in the picture constant. At extent 3800 a half size of 52 covers 104 / 3800 x 1024, about 28
// pixels; at zoom 4 it is 26 / 950 of the picture, again 28 pixels.
float CPAutoMap::DrawnHalfSize(float halfSize) { return m_bTabletView ? halfSize / m_fZoom : halfSize; }

void CPAutoMap::DrawIcon(const vm::Float3& q, float halfSize, const strOrientation* orientation, uint32_t texture)
{
    gpu::Context* ctx = pImmediateContext;
    if (!m_pVB || !ctx || !texture)
        return;
    const vm::Float3 f = orientation ? orientation->vForward : vm::Float3{0.0f, 0.0f, 1.0f};
    const vm::Float3 r = orientation ? orientation->vRight : vm::Float3{1.0f, 0.0f, 0.0f};
    const float s = DrawnHalfSize(halfSize);
    // Goes fs half sides forward and rs half sides right from the centre. With q = (100, 5, 200),
    // s = 10 and no orientation, the first corner (1, -1) becomes (90, 5, 210), the top left.
    const auto at = [&](float fs, float rs, float* out) {
        out[0] = q.x + s * (fs * f.x + rs * r.x);
        out[1] = q.y + s * (fs * f.y + rs * r.y);
        out[2] = q.z + s * (fs * f.z + rs * r.z);
    };
    float corners[AUTOMAP_VERTICES][3];
    at(1, -1, corners[0]);
    at(-1, -1, corners[1]);
    at(-1, 1, corners[2]);
    at(1, -1, corners[3]);
    at(-1, 1, corners[4]);
    at(1, 1, corners[5]);
    DrawQuad(ctx, corners, AUTOMAP_ICON_UV, texture);
}

// Unlike an icon, the rectangle is in true world units and is not divided by the zoom, so it grows
// with the map. The height of b is ignored.
void CPAutoMap::DrawRect(const vm::Float3& a, const vm::Float3& b, uint32_t texture)
{
    gpu::Context* ctx = pImmediateContext;
    if (!m_pVB || !ctx || !texture)
        return;
    const float y = a.y;
    const float corners[AUTOMAP_VERTICES][3] = {{a.x, y, a.z}, {b.x, y, b.z}, {a.x, y, b.z},
                                                {a.x, y, a.z}, {b.x, y, a.z}, {b.x, y, b.z}};
    // u grows with x and v with z, so the texture's top edge lies along the low z side.
    constexpr float UV[AUTOMAP_VERTICES][2] = {{0, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}};
    DrawQuad(ctx, corners, UV, texture);
}

void CPAutoMap::DrawPlayerArrow()
{
    if (m_bTabletView) {
        // Advanced before the context test, so the pulse keeps running when nothing can be drawn.
        m_fPulse += PULSE_SPEED * Engine.m_FrameTime;
        // Taking off a whole turn leaves the sine unchanged and keeps the angle small.
        if (m_fPulse > PULSE_TURN)
            m_fPulse -= PULSE_TURN;
    }
    if (!pImmediateContext)
        return;
    const TextureSlot texture = MapTexture(PLAYER_ICON);
    if (!texture) {
        Console.Print("Failed to find player icon hud_gps_player.dds");
        return;
    }
    const strOrientation o = HeadingOrientation();
    const vm::Float3 at = {m_vPlayer.x, m_vPlayer.y + ICON_LIFT, m_vPlayer.z};
    DrawIcon(at, IconSize(EMapIcon::PlayerArrow), &o, texture);
}

void CPAutoMap::DrawTarget()
{
    // The target shows only while the pointer is active, as the HUD's does.
    const strActionContext& context = g_ActionContext;
    if (!context.bDirectionPointerActive)
        return;
    vm::Float3 at = context.vDirectionPointer;
    // A pointer tied to an object follows that object's present position, raised by ICON_LIFT;
    // otherwise the stored point is used without a lift.
    if (const HOBJECT target = context.hDirectionPointer)
        at = {target->vPosition.x, target->vPosition.y + ICON_LIFT, target->vPosition.z};
    const strOrientation o = HeadingOrientation();
    DrawIcon(at, IconSize(EMapIcon::Target), &o, MapTexture(TARGET_ICON));
}

void CPAutoMap::DrawOtherPlayers()
{
    const float size = IconSize(EMapIcon::Place);
    const TextureSlot texture = MapTexture(PLAYER_ICON);
    strHover hover;
    for (int i = 0; i < MULTI_AVATARS; ++i) {
        const strMultiAvatar& avatar = Multi.m_Avatars[i];
        if (i == Multi.m_iLocalPlayer || !avatar.bActive)
            continue;
        DrawIcon(avatar.vPosition, size, nullptr, texture);
        // Offer accepts only nearer places, so the last name written belongs to the nearest
        // player.
        if (m_bTabletView && hover.Offer(avatar.vPosition, DrawnHalfSize(size))) {
            char name[AVATAR_NAME_CHARS + 1];
            // The precision stops the read after AVATAR_NAME_CHARS characters, so a name that
            // fills its field without a terminating zero is still copied within bounds.
            std::snprintf(name, sizeof(name), "%.*s", AVATAR_NAME_CHARS, avatar.szName);
            std::snprintf(m_szHoverLabel, sizeof(m_szHoverLabel), "%s", name);
        }
    }
}

void CPAutoMap::DrawStationIcons()
{
    const float size = IconSize(EMapIcon::Place);
    const float range = DrawnHalfSize(size);
    strHover hover;
    const char* label = nullptr;
    // The hover offer does not depend on the drawing, so a place whose picture is missing still
    // gives its name. Only the key is kept, and the text is looked up once after the last offer.
    const auto offer = [&](const vm::Float3& at, const strMapIconEntry& entry) {
        DrawIcon(at, size, nullptr, MapTexture(entry.icon));
        if (m_bTabletView && hover.Offer(at, range))
            label = entry.textKey;
    };
    for (const strStation& station : CStations::m_Stations) {
        // The kind's range is tested before it indexes the table; the order of these tests
        // matters.
        if (!station.hObject || station.kind < 0 || station.kind >= STATION_KINDS || !STATION_ICONS[station.kind].icon)
            continue;
        offer(station.vPosition, STATION_ICONS[station.kind]);
    }
    const strPlaceIcon places[] = {
        {&CAnimalMgr::m_GrassPlace, {"icon_drop_grass.tga", ">SI40"}},
        {&CAnimalMgr::m_SilagePlace, {"icon_corn_silage.tga", ">SI37"}},
        {&CAnimalMgr::m_ManurePlace, {"icon_fertilizer.tga", ">SI34"}},
        {&CAnimalMgr::m_DungPlace, {"icon_dung.tga", ">SI43"}},
    };
    // Offered after the stations with the same hover record, so a place must be strictly nearer to
    // take the label from a station.
    for (const strPlaceIcon& place : places)
        if (place.place->bExists)
            offer(place.place->vPosition, place.entry);
    // With no hit the label stays as Render left it.
    if (label)
        SetHoverLabel(TextMgr.GetText(label));
}

void CPAutoMap::DrawVehicleIcons()
{
    const float size = IconSize(EMapIcon::Vehicle);
    for (uint32_t i = 0; i < Physics.m_dwTrucks; ++i) {
        const HOBJECT object = Physics.m_hTrucks[i];
        // Each test guards the next reads: the object before its members, hTruck before its
        // description. Vehicles driven by the AI are left out, and no hover label is set for any
        // vehicle.
        if (!object || !object->bActive || !object->hTruck || object->bAIVehicle)
            continue;
        const strVehicleDsc* dsc = object->hTruck->pDsc;
        if (!dsc || !dsc->player_can_drive || !dsc->icon[0])
            continue;
        DrawIcon(object->vPosition, size, nullptr, MapTexture(dsc->icon));
    }
}

void CPAutoMap::DrawFieldCovers()
{
    // Looked up once for all fields. If one of the four covers is missing, none is drawn, so the
    // map does not show only some kinds of field.
    TextureSlot covers[2][2] = {};
    for (int orchard = 0; orchard < 2; ++orchard)
        for (int owned = 0; owned < 2; ++owned)
            if (!(covers[orchard][owned] = MapTexture(FIELD_COVERS[orchard][owned])))
                return;
    for (int field = 0; field < MAX_GRASS; ++field) {
        // Loaded once into a local, so the null test and the reads below use the same pointer.
        const HOBJECT mesh = PlantMgr.m_FieldState[field].pFieldMesh.load();
        if (!mesh || !mesh->bActive)
            continue;
        // The same field number indexes the state, orchard and grass arrays, so the three must
        // stay in step.
        const int orchard = PlantMgr.m_Orchards[field].bIsOrchard ? 1 : 0;
        const int owned = PlantMgr.m_Grass[field].bBought ? 1 : 0;
        // DrawRect takes its height from the first corner, so this corner is given the mesh's top.
        // A mesh from (0, 1, 0) to (50, 4, 80) gets a 50 x 80 cover at height 4.
        const vm::Float3 low = {mesh->vWorldMin.x, mesh->vWorldMax.y, mesh->vWorldMin.z};
        DrawRect(low, mesh->vWorldMax, covers[orchard][owned]);
    }
}
