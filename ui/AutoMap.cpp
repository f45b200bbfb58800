/*
 * Draws the world from above into one off-screen picture, through either a camera that follows the
 * player or a north-up camera over the tablet's map. Render settles the zoom and the player's
 * pose, may keep the former GPS picture, and otherwise writes the camera into a shared matrix
 * buffer, draws the world and then the icons, and puts the previous targets and viewport back. The
 * icon methods read the view, pose and zoom from static members that Render sets first, so they
 * depend on being called from it. Init creates the targets Render fills, and Release frees them.
 */
#include "ui/AutoMap.h"

#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "environment/Terrain.h"
#include "environment/Water.h"
#include "farm/PlantMgr.h"
#include "multiplayer/Multi.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "player/Player.h"
#include "render/Renderer.h"
#include "render/device/D3DMain.h"
#include "render/device/DeviceGlobals.h"
#include "render/device/RenderTargets.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/FrameConstants.h"
#include "render/frame/SkyProjector.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "world/MainGame.h"

#include <algorithm>
#include <cmath>

float TABLET_MAP_EXTENT = TABLET_MAP_EXTENT_DEFAULT;

namespace gpu = plat::gpu;

namespace {

constexpr float ZOOM_FACTORS[AUTOMAP_ZOOM_LEVELS] = {1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f};
constexpr float NO_LAST = 9999.0f;

// The GPS view keeps its picture from this world frame on while the player
// stands still.
constexpr uint32_t GPS_STEADY_FRAMES = 40;
constexpr float GPS_MOVE_LIMIT = 0.1f;
// Compared with the distance between two unit headings, which for small angles is the angle in
// radians: 0.04 is about 2.3 degrees.
constexpr float GPS_TURN_LIMIT = 0.04f;

// The GPS camera: aimed 40 ahead of the player, from 65 behind that and 100 up.
constexpr float GPS_AIM_AHEAD = 40.0f;
constexpr float GPS_EYE_BACK = 65.0f;
constexpr float GPS_EYE_UP = 100.0f;
constexpr float GPS_FOV_Y = 1.6f;
constexpr float GPS_NEAR = 1.0f;
constexpr float GPS_FAR = 880.0f;
// The tablet camera: 400 above the centre, looking down, north at the top.
constexpr float TABLET_EYE_UP = 400.0f;
constexpr float TABLET_NEAR = 1.0f;
// With the centre at height 0 the eye is at 400, so near 1 and far 980 cover heights from 399 down
// to -580.
constexpr float TABLET_FAR = 980.0f;

constexpr float CLEAR_COLOUR[4] = {AUTOMAP_CLEAR_RGB[0] / 255.0f, AUTOMAP_CLEAR_RGB[1] / 255.0f,
                                   AUTOMAP_CLEAR_RGB[2] / 255.0f, 1.0f};

// The icon buffer's first content: the unit square in the ground plane.
void FillUnitSquare(void* data)
{
    // Top left, bottom left, bottom right, then top left, bottom right, top right, with +z as the
    // top: the corner order DrawIcon builds and AUTOMAP_ICON_UV is matched to.
    constexpr float QUAD[AUTOMAP_VERTICES][3] = {{-1, 0, 1}, {-1, 0, -1}, {1, 0, -1},
                                                 {-1, 0, 1}, {1, 0, -1},  {1, 0, 1}};
    WriteAutoMapVertices(data, QUAD, AUTOMAP_ICON_UV);
}

// The secondary views' matrices: this camera's view x projection, the
// shadow maps' as the main view has them (all stored transposed).
void WriteViewConstants(gpu::Context* ctx, const vm::Matrix& viewProj)
{
    // DrawQuad binds this same buffer, so the icons land in the camera written here; it has to be
    // filled before they are drawn.
    if (!g_pCBMatricesSimple)
        return;
    CBMatricesSimple block;
    vm::StoreFloat4x4(block.mViewProj, vm::MatrixTranspose(viewProj));
    vm::StoreFloat4x4(block.mShadowNearProj, vm::MatrixTranspose(vm::LoadFloat4x4(ESkyProjector::s_mNearViewProj)));
    vm::StoreFloat4x4(block.mShadowFarProj, vm::MatrixTranspose(vm::LoadFloat4x4(ESkyProjector::s_mFarViewProj)));
    ctx->UpdateSubresource(g_pCBMatricesSimple, &block);
}

// The player's heading in the ground plane, of length 1 (or 0).
vm::Float3 GroundHeading(const vm::Float3& forward)
{
    const float length = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    // Dividing by 1 keeps a vertical or zero forward vector from dividing by zero; the result is
    // then (0, 0, 0). A forward of (0.6, 0.8, 0) has ground length 0.6 and gives (1, 0, 0).
    const float divide = length > 0.0f ? length : 1.0f;
    return {forward.x / divide, 0.0f, forward.z / divide};
}

} // namespace

// The first failure ends the method and keeps what was made so far, with the later pointers still
// null; Render and the icon drawers test for that. The pointers are overwritten without freeing,
// so a second call needs a Release before it.
void CPAutoMap::CreateTargets()
{
    if (!g_pDevice)
        return;
    gpu::TextureDesc depth;
    depth.format = gpu::Format::D24S8;
    // The same size as the colour picture, because Render binds the two together.
    depth.width = AUTOMAP_SIZE;
    depth.height = AUTOMAP_SIZE;
    depth.bindFlags = gpu::BIND_DEPTH_STENCIL;
    m_pRTZ = g_pDevice->CreateTexture(depth, nullptr);
    if (!m_pRTZ) {
        Console.Print("Failed to create CPAutoMap m_pRTZ ");
        return;
    }
    m_pZView = g_pDevice->CreateDepthStencilView(m_pRTZ, nullptr);
    if (!m_pZView) {
        Console.Print("Failed to create CPAutoMap m_pZView ");
        return;
    }
    constexpr strTargetLogs LOGS = {"Failed to create CPAutoMap m_pMapTex ", "Failed to create CPAutoMap m_pMapRTV ",
                                    "Failed to create CPAutoMap m_pMapSRV "};
    if (!CreateTargetWithViews(AUTOMAP_SIZE, AUTOMAP_SIZE, gpu::Format::Rgba8, LOGS, &m_pMapTex, &m_pMapRTV,
                               &m_pMapSRV))
        return;
    if (D3DMain::CreateVertexBuffer(AUTOMAP_VB_BYTES, gpu::Usage::Dynamic, &m_pVB) != G_OK) {
        // Null is what DrawIcon and DrawRect test to skip drawing.
        m_pVB = nullptr;
        return;
    }
    void* data = nullptr;
    // The buffer is kept if this lock fails, since DrawQuad rewrites all six vertices before a
    // draw.
    if (D3DMain::MapDiscard(pImmediateContext, m_pVB, &data) != G_OK || !data) {
        Console.Print("Failed to lock PAutoMap m_pVB!");
        return;
    }
    FillUnitSquare(data);
    pImmediateContext->Unmap(m_pVB);
    Console.Print("PAutoMap m_pVB created and set up.");
}

void CPAutoMap::Init()
{
    CreateTargets();
    m_hMarker = Engine.AddObjectFromFile(OBJECT_MESH, AUTOMAP_MARKER_FILE, AUTOMAP_MARKER_FLAGS, 0, nullptr, nullptr,
                                         nullptr);
    m_fZoom = 1.0f;
    m_iZoomLevel = 0;
    m_vCenter = {0.0f, 0.0f, 0.0f};
    // GroundHeading returns a length of 1 at most, so the distance to this heading is far above
    // GPS_TURN_LIMIT and KeepsGpsPicture refuses, wherever the player stands.
    m_vLastPos = m_vLastDir = {NO_LAST, NO_LAST, NO_LAST};
    m_fPulse = 0.0f;
    m_bDrawnForTablet = 0;
}

void CPAutoMap::Release()
{
    // Views go before the textures they look into.
    gpu::SafeRelease(m_pVB);
    gpu::SafeRelease(m_pMapSRV);
    gpu::SafeRelease(m_pMapRTV);
    gpu::SafeRelease(m_pMapTex);
    gpu::SafeRelease(m_pZView);
    gpu::SafeRelease(m_pRTZ);
}

void CPAutoMap::ClampCenter()
{
    if (m_iZoomLevel == 0) {
        m_vCenter = {0.0f, 0.0f, 0.0f};
        return;
    }
    const float e = TABLET_MAP_EXTENT;
    // Half of the width that is not shown. At extent 3800 and zoom 2 the view is 1900 wide and the
    // limit is 950, so the view's edge stops at 950 + 950 = 1900, the world's edge. The zoom must
    // match the level and be at least 1, or the clamp's bounds would be reversed.
    const float limit = (e - e / m_fZoom) * 0.5f;
    m_vCenter.x = std::clamp(m_vCenter.x, -limit, limit);
    m_vCenter.z = std::clamp(m_vCenter.z, -limit, limit);
}

bool CPAutoMap::KeepsGpsPicture(const vm::Float3& pos, const vm::Float3& dir)
{
    // The comparison is with the last drawn pose, not the last frame's, so slow movement adds up:
    // at 0.04 a frame the third frame reaches 0.12 and draws again.
    return MainGame.m_StartupFrames > GPS_STEADY_FRAMES && vm::Distance(pos, m_vLastPos) < GPS_MOVE_LIMIT &&
           vm::Distance(dir, m_vLastDir) < GPS_TURN_LIMIT && !Multi.m_bMultiOn;
}

void CPAutoMap::Render()
{
    // Cleared before the early returns, so a call that draws nothing leaves it 0.
    m_bDrawnForTablet = 0;
    const bool tablet = Menu.m_bMapOnPage != 0;
    if (!tablet && Panel.m_bPanelsHidden)
        return;
    // The level indexes ZOOM_FACTORS, so it is brought into 0..6 first.
    m_iZoomLevel = std::clamp(m_iZoomLevel, 0, AUTOMAP_ZOOM_LEVELS - 1);
    m_fZoom = ZOOM_FACTORS[m_iZoomLevel];

    const vm::Float3 p = Player.m_vPosition;
    const vm::Float3 d = GroundHeading(Player.m_vPrevForward);
    if (tablet) {
        // The icon drawers write the label only on a hit, so an old name would stay without this.
        m_szHoverLabel[0] = 0;
        // Both views share one picture; forgetting the last pose makes the next GPS call draw over
        // the tablet's image.
        m_vLastPos = m_vLastDir = {NO_LAST, NO_LAST, NO_LAST};
    } else {
        if (KeepsGpsPicture(p, d))
            return;
        m_vLastPos = p;
        m_vLastDir = d;
    }
    // Needs the level and factor set above.
    ClampCenter();
    // IconSize and DrawnHalfSize read this, so it is set before any icon is drawn.
    m_bTabletView = tablet ? 1 : 0;
    m_vPlayer = p;
    m_vDir = d;

    vm::Matrix view, projection;
    vm::Float3 eye;
    if (tablet) {
        const vm::Float3 c = m_vCenter;
        eye = {c.x, c.y + TABLET_EYE_UP, c.z};
        // The camera looks straight down, where an up vector of +y would be parallel to the view
        // direction; +z also puts north at the top.
        view = vm::MatrixLookAtLH(vm::LoadFloat3(eye), vm::LoadFloat3(c), vm::VectorSet(0.0f, 0.0f, 1.0f, 0.0f));
        const float shown = TABLET_MAP_EXTENT / m_fZoom;
        projection = vm::MatrixOrthographicLH(shown, shown, TABLET_NEAR, TABLET_FAR);
    } else {
        const vm::Float3 aim = {p.x + GPS_AIM_AHEAD * d.x, p.y, p.z + GPS_AIM_AHEAD * d.z};
        // The eye ends up 65 - 40 = 25 behind the player. For a player at (0, 10, 0) heading +z
        // the aim is (0, 10, 40) and the eye (0, 110, -25).
        eye = {aim.x - GPS_EYE_BACK * d.x, aim.y + GPS_EYE_UP, aim.z - GPS_EYE_BACK * d.z};
        view = vm::MatrixLookAtLH(vm::LoadFloat3(eye), vm::LoadFloat3(aim), vm::VectorSet(0.0f, 1.0f, 0.0f, 0.0f));
        projection = vm::MatrixPerspectiveFovLH(GPS_FOV_Y, 1.0f, GPS_NEAR, GPS_FAR);
    }

    // Without a device the icon drawers still find the hover label.
    gpu::Context* ctx = pImmediateContext;
    gpu::RenderTargetView* savedTargets[gpu::MAX_RENDER_TARGETS] = {};
    gpu::DepthStencilView* savedDepth = nullptr;
    gpu::Viewport savedViewport;
    if (ctx) {
        WriteViewConstants(ctx, vm::MatrixMultiply(view, projection));
        ctx->GetRenderTargets(savedTargets, &savedDepth);
        savedViewport = ctx->GetViewport();

        gpu::Viewport whole;
        whole.width = static_cast<float>(AUTOMAP_SIZE);
        whole.height = static_cast<float>(AUTOMAP_SIZE);
        ctx->SetViewport(whole);
        ctx->SetRenderTargets(1, &m_pMapRTV, m_pZView);
        if (m_pZView)
            ctx->ClearDepthStencil(m_pZView, gpu::CLEAR_DEPTH, 1.0f, 0);
        if (m_pMapRTV)
            ctx->ClearRenderTarget(m_pMapRTV, CLEAR_COLOUR);

        vm::Float4x4 viewValues, projectionValues;
        vm::StoreFloat4x4(viewValues, view);
        vm::StoreFloat4x4(projectionValues, projection);
        Terrain.RenderView(ctx, viewValues, projectionValues);
        Renderer.RenderMeshesForMap();
        // The field covers and icons ignore depth, so they come after the terrain, meshes and
        // water or those would paint over them.
        EWater::RenderView(ctx);
        if (tablet) {
            DrawFieldCovers();
        } else {
            PlantMgr.RenderFieldsAutoMap(&eye);
            PlantMgr.EndRenderFieldsAutoMap();
        }
    }

    // Later icons cover earlier ones, which leaves the player's arrow on top. The hover label
    // follows the same order: a player under the cursor replaces a station's name, even if the
    // station is nearer.
    DrawStationIcons();
    if (Multi.m_bMultiOn)
        DrawOtherPlayers();
    if (tablet && Menu.m_iPage == PAGE_TABLET_VEHICLES)
        DrawVehicleIcons();
    DrawTarget();
    DrawPlayerArrow();

    if (ctx) {
        // All slots are put back, not just the one used here, as binding the map's target replaced
        // the whole set.
        ctx->SetRenderTargets(gpu::MAX_RENDER_TARGETS, savedTargets, savedDepth);
        ctx->SetViewport(savedViewport);
    }
    if (tablet)
        m_bDrawnForTablet = 1;
}
