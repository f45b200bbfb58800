/*
 * Draws up to three views from the bound vehicle's sockets side by side into one texture, which
 * meshes then sample through the override view of a shared texture entry. Update drives it all: it
 * binds the vehicle through Enable, drops it through ClearState, or points the context at the
 * target and runs RenderView for each view. The target must exist before Enable can succeed, and
 * the override must be cleared before Release frees the view behind it. The static members are the
 * shared state, and the back camera's blend carries over from frame to frame.
 */
#include "physics/vehicles/PhysicsMirror.h"

#include "core/base/Log.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "environment/Env.h"
#include "environment/Terrain.h"
#include "environment/Water.h"
#include "farm/PlantGrassMgr.h"
#include "farm/PlantMgr.h"
#include "physics/vehicles/Truck.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "player/Player.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "render/device/RenderTargets.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/Camera.h"
#include "render/frame/FrameConstants.h"
#include "render/frame/Rect.h"
#include "render/frame/SkyProjector.h"

#include <algorithm>

namespace gpu = plat::gpu;

namespace {

// The player's vehicle camera mode that shows only sky, terrain and water.
constexpr uint32_t CAMERA_MODE_FAR_CHASE = 3;
// With the aspect of 1.0 used in RenderView this is the horizontal angle too, about 69 degrees
// both ways.
constexpr float VIEW_FOV_Y = 1.2f;   // radians
constexpr float VIEW_NEAR = 1.0f;
constexpr float VIEW_FAR = 600.0f;
// (0, 100, 0): what a view whose sockets are missing keeps.
constexpr float CLEAR_COLOUR[4] = {0.0f, 0.3921569f, 0.0f, 1.0f};
constexpr char OVERLAY_TEXTURE[] = "bialy.tga";
// Creation values only: DrawMonitorOverlay sets both the rectangle and the texture again before it
// draws.
constexpr float OVERLAY_SIZE = 64.0f;
constexpr uint32_t OVERLAY_COLOUR = 0xFFFFFFFF;
constexpr char MONITOR_COVER[] = "hud_monitor_cover.tga";
constexpr char MONITOR_BACKCAM[] = "hud_monitor_backcam.tga";
constexpr int32_t PICTURE_SLOT = 0;

// Positions are shares of the width, so the regions follow the target if its size changes. The
// height is always the target's whole height.
struct strMirrorView {
    float left;    // share of the target's width
    float width;
    const char* eye;
    const char* aim;   // the back camera aims by the blend instead
};

constexpr strMirrorView VIEW_TABLE[MIRROR_VIEWS] = {
    {0.25f, 0.5f, "Cam1", nullptr},
    {0.0f, 0.25f, "ML", "MLTarget"},
    {0.75f, 0.25f, "MR", "MRTarget"},
};

// The player's current object is a vehicle in reverse.
bool PlayerReversing()
{
    // Reads the player's current object, not m_hVehicle, whose sockets place the views. On foot,
    // or with an object that has no vehicle, the answer is false.
    const HOBJECT object = Player.m_hObject;
    return object && object->hTruck && object->hTruck->bReverse;
}

// A frame matrix block: this view's view x projection, the shadow maps' as
// the main view has them (all stored transposed).
template <typename Block>
void WriteViewMatrices(gpu::Context* ctx, gpu::Buffer* buffer, const vm::Matrix& viewProj)
{
    // Without the buffer nothing is written and the draws go on with whatever is bound.
    if (!buffer)
        return;
    // The block starts unset and is uploaded whole, so a member added to a block type must be
    // filled here as well.
    Block block;
    vm::StoreFloat4x4(block.mViewProj, vm::MatrixTranspose(viewProj));
    vm::StoreFloat4x4(block.mShadowNearProj, vm::MatrixTranspose(vm::LoadFloat4x4(ESkyProjector::s_mNearViewProj)));
    vm::StoreFloat4x4(block.mShadowFarProj, vm::MatrixTranspose(vm::LoadFloat4x4(ESkyProjector::s_mFarViewProj)));
    ctx->UpdateSubresource(buffer, &block);
}

// The sky reads the camera: it stands in for the view while drawn.
void RenderSkyFrom(gpu::Context* ctx, const vm::Float3& eye, const vm::Float4x4& view,
                   const vm::Float4x4& projection)
{
    // Copies, not references: the scene drawn after the mirrors needs the main camera exactly as
    // it was, so no return may come between here and the last assignment.
    const vm::Float3 position = g_Camera.vPosition;
    const vm::Float4x4 mainView = g_Camera.mView, mainProjection = g_Camera.mProjection;
    g_Camera.vPosition = eye;
    g_Camera.mView = view;
    g_Camera.mProjection = projection;
    Env.RenderSky(ctx, 0);
    g_Camera.vPosition = position;
    g_Camera.mView = mainView;
    g_Camera.mProjection = mainProjection;
}

// The back camera's monitor: its cover over the whole view, the reversing
// guides over it in reverse. Rectangles are placed in screen pixels scaled
// to the viewport, so the screen's size covers the view's region.
void DrawMonitorOverlay(gpu::Context* ctx, ERect* rect, bool reverse)
{
    // Without the rectangle the view is left as the bare camera picture.
    if (!rect)
        return;
    ERect::BeginDraw();
    ctx->SetRasterizerState(g_pRasterizerCullNone);
    // On a 1920 x 1080 screen the rectangle is 1920 x 1080, and the viewport shrinks it to the
    // back camera's 512 x 512 region.
    rect->SetRect(0.0f, 0.0f, static_cast<float>(g_Settings.ScreenWidth), static_cast<float>(g_Settings.ScreenHeight));
    Renderer.SetTexture(ctx, Renderer.GetTexture(MONITOR_COVER, false), PICTURE_SLOT);
    rect->Draw(false);
    // Drawn second so that the guides lie over the cover; both pictures use the same slot and the
    // same rectangle.
    if (reverse) {
        Renderer.SetTexture(ctx, Renderer.GetTexture(MONITOR_BACKCAM, false), PICTURE_SLOT);
        rect->Draw(false);
    }
    // Puts back a fixed state, not the one found on entry, so code that draws after this gets
    // back-face culling.
    ctx->SetRasterizerState(g_pRasterizerCullBack);
    ERect::EndDraw();
}

} // namespace

// The full way takes 2 seconds at 0.5 a second. In reverse, a blend of 0.02 and a frame of 0.1 s
// give 0.02 - 0.05 = -0.03, which is clamped to 0.
float EPhysicsMirror::StepBackCamBlend(float blend, float frameTime, bool reverse)
{
    const float step = frameTime * BACK_CAM_BLEND_SPEED;
    return std::clamp(reverse ? blend - step : blend + step, 0.0f, 1.0f);
}

// May be called again: the old rectangle is deleted first, and deleting null does nothing.
void EPhysicsMirror::CreateWhiteRect()
{
    delete m_pOverlayRect;
    m_pOverlayRect = new ERect;
    m_pOverlayRect->Create(OVERLAY_TEXTURE, 0.0f, 0.0f, OVERLAY_SIZE, OVERLAY_SIZE, OVERLAY_COLOUR);
}

void EPhysicsMirror::ReleaseDeviceObject()
{
    delete m_pOverlayRect;
    m_pOverlayRect = nullptr;
}

// Depth is made before colour, and a failure at any step ends the call. What was made up to then
// stays in the members until the next Release.
void EPhysicsMirror::CreateResources()
{
    Release();
    m_dwWidth = MIRROR_TARGET_WIDTH;
    m_dwHeight = MIRROR_TARGET_HEIGHT;
    Console.Print("Creating EPhysicsMirror render textures");
    LogUnsigned("Width == ", m_dwWidth);
    LogUnsigned("Height == ", m_dwHeight);
    if (!g_pDevice)
        return;

    gpu::TextureDesc depth;
    depth.format = gpu::Format::D24S8;
    depth.width = m_dwWidth;
    depth.height = m_dwHeight;
    depth.bindFlags = gpu::BIND_DEPTH_STENCIL;
    m_pRTZ = g_pDevice->CreateTexture(depth, nullptr);
    if (!m_pRTZ) {
        Console.Print("Failed to create EPhysicsMirror m_pRTZ ");
        return;
    }
    m_pZView = g_pDevice->CreateDepthStencilView(m_pRTZ, nullptr);
    if (!m_pZView) {
        Console.Print("Failed to create EPhysicsMirror m_pZView ");
        return;
    }

    constexpr strTargetLogs LOGS = {"Failed to create EPhysicsMirror texture", "Failed to create EPhysicsMirror m_pRTV",
                                    "Failed to create EPhysicsMirror shader resource view"};
    if (!CreateTargetWithViews(m_dwWidth, m_dwHeight, gpu::Format::Rgba8, LOGS, &m_pTexture, &m_pRTV, &m_pSRV))
        return;
    Console.Print("Textures created");
}

void EPhysicsMirror::Release()
{
    gpu::SafeRelease(m_pRTV);
    gpu::SafeRelease(m_pSRV);
    gpu::SafeRelease(m_pTexture);
    gpu::SafeRelease(m_pZView);
    gpu::SafeRelease(m_pRTZ);
}

// The override is undone through the entry pointer, so that pointer may be forgotten only
// afterwards. The blend is left alone, and the next vehicle starts from it.
void EPhysicsMirror::ClearState()
{
    if (m_pMirrorTexture)
        m_pMirrorTexture->pOverrideView = nullptr;
    m_pMirrorTexture = nullptr;
    m_bEnabled = 0;
    m_hVehicle = nullptr;
}

// The members are set only after every check has passed, so a failed call leaves the mirror
// disabled and Update tries again on its next call.
void EPhysicsMirror::Enable(HOBJECT vehicle)
{
    if (m_bEnabled)
        ClearState();
    Console.Print("EPhysicsMirror.Enable");
    if (!vehicle || !vehicle->hTruck || !vehicle->hTruck->pDsc)
        return;
    strTexture* entry = Renderer.TextureOfSlot(Renderer.GetTexture(MIRROR_TEXTURE, false));
    if (!entry) {
        LogStr2("Failed to find mirror texture ", MIRROR_TEXTURE);
        return;
    }
    if (!m_pSRV) {
        Console.Print("!m_pRTV");
        return;
    }
    entry->pOverrideView = m_pSRV;
    m_pMirrorTexture = entry;
    Console.Print("EPhysicsMirror.Enable OK");
    m_bEnabled = 1;
    m_hVehicle = vehicle;
}

// The call that enables draws nothing; the first picture comes with the next call. Once enabled,
// only the option and the vehicle's slot are checked, so the end of driving does not unbind here.
void EPhysicsMirror::Update()
{
    if (!m_bEnabled) {
        if (Player.m_bJazda && g_Settings.MirrorsEnabled)
            Enable(Player.m_hObject);
        return;
    }
    // A vehicle deleted while bound (on the way into its cab, say) is
    // forgotten too: its slot no longer places the views.
    if (!g_Settings.MirrorsEnabled || !m_hVehicle || !m_hVehicle->bActive) {
        ClearState();
        return;
    }
    gpu::Context* ctx = pImmediateContext;
    if (!ctx || !m_pRTV)
        return;
    // The pass runs in the middle of the caller's frame, so its targets and viewport are kept here
    // and put back at the end.
    gpu::RenderTargetView* savedTargets[gpu::MAX_RENDER_TARGETS] = {};
    gpu::DepthStencilView* savedDepth = nullptr;
    ctx->GetRenderTargets(savedTargets, &savedDepth);
    const gpu::Viewport savedViewport = ctx->GetViewport();

    gpu::Viewport whole;
    whole.width = static_cast<float>(m_dwWidth);
    whole.height = static_cast<float>(m_dwHeight);
    ctx->SetViewport(whole);
    ctx->SetRenderTargets(1, &m_pRTV, m_pZView);
    // One clear of colour and depth serves all three views, since their regions do not overlap.
    ctx->ClearRenderTarget(m_pRTV, CLEAR_COLOUR);
    if (m_pZView)
        ctx->ClearDepthStencil(m_pZView, gpu::CLEAR_DEPTH, 1.0f, 0);
    for (uint32_t view = 0; view < MIRROR_VIEWS; ++view)
        RenderView(view);

    ctx->SetRenderTargets(gpu::MAX_RENDER_TARGETS, savedTargets, savedDepth);
    ctx->SetViewport(savedViewport);
}

// Expects Update to have bound and cleared the target. Each early return leaves the region as far
// as it was drawn.
void EPhysicsMirror::RenderView(uint32_t view)
{
    gpu::Context* ctx = pImmediateContext;
    if (!m_hVehicle || !ctx || view >= MIRROR_VIEWS)
        return;
    const strMirrorView& table = VIEW_TABLE[view];
    gpu::Viewport viewport;
    viewport.x = static_cast<float>(m_dwWidth) * table.left;
    viewport.width = static_cast<float>(m_dwWidth) * table.width;
    viewport.height = static_cast<float>(m_dwHeight);
    ctx->SetViewport(viewport);

    // Mesh objects through their mesh sockets, animated models through
    // their skinned instance; anything else has no sockets.
    vm::Float3 eye, aim;
    // All sockets are read before the first draw, so a missing one leaves the region untouched.
    if (!GetObjectSocket(m_hVehicle, table.eye, &eye, nullptr))
        return;
    const bool backCamera = view == MIRROR_VIEW_BACK_CAMERA;
    const bool reverse = backCamera && PlayerReversing();
    if (backCamera) {
        vm::Float3 near, far;
        if (!GetObjectSocket(m_hVehicle, "cam1target", &near, nullptr) ||
            !GetObjectSocket(m_hVehicle, "cam2target", &far, nullptr))
            return;
        // Stepped here and not in Update, so drawing this view twice in a frame would move the aim
        // at double speed. With a target socket missing the blend stands still.
        m_fBackCamBlend = StepBackCamBlend(m_fBackCamBlend, Engine.m_FrameTime, reverse);
        const float b = m_fBackCamBlend;
        // Linear between the two targets: with near.z = -2, far.z = -6 and b = 0.25, the aim's z
        // is -3.
        aim = {near.x + (far.x - near.x) * b, near.y + (far.y - near.y) * b, near.z + (far.z - near.z) * b};
    } else if (!GetObjectSocket(m_hVehicle, table.aim, &aim, nullptr)) {
        return;
    }

    const vm::Vector eyeAt = vm::LoadFloat3(eye);
    const vm::Vector direction = vm::VectorSubtract(vm::LoadFloat3(aim), eyeAt);
    // Only the direction to the aim counts, not its distance. Up is the world's Y, so the picture
    // stays level when the vehicle leans.
    const vm::Matrix viewMatrix = vm::MatrixLookToLH(eyeAt, direction, vm::VectorSet(0.0f, 1.0f, 0.0f, 0.0f));
    // The aspect is 1.0 for every view. That fits the back camera's 512 x 512 region, while a side
    // mirror's 256 x 512 region holds its picture squeezed to half width.
    const vm::Matrix projectionMatrix = vm::MatrixPerspectiveFovLH(VIEW_FOV_Y, 1.0f, VIEW_NEAR, VIEW_FAR);
    vm::Float4x4 viewValues, projectionValues;
    vm::StoreFloat4x4(viewValues, viewMatrix);
    vm::StoreFloat4x4(projectionValues, projectionMatrix);
    const vm::Matrix viewProj = vm::MatrixMultiply(viewMatrix, projectionMatrix);
    WriteViewMatrices<CBMatricesSimple>(ctx, g_pCBMatricesSimple, viewProj);
    ctx->SetViewport(viewport);

    RenderSkyFrom(ctx, eye, viewValues, projectionValues);
    Terrain.RenderView(ctx, viewValues, projectionValues);
    EWater::RenderView(ctx);
    // This mode also leaves out the monitor overlay, as the return comes before it.
    if (Player.m_dwCameraMode == CAMERA_MODE_FAR_CHASE)
        return;
    Renderer.RenderMeshesForMirror();
    // The side mirrors end here; grass, skinned meshes, fields and the overlay are for the back
    // camera alone.
    if (!backCamera)
        return;

    // Grass and fields read the frame's own matrices: this view's while they
    // draw, the main view's again after.
    WriteViewMatrices<CBMatrices>(ctx, g_pCBMatrices, viewProj);
    PlantGrassMgr.RenderBackCam();
    Renderer.RenderSkinMeshesForMirror();
    PlantMgr.RenderFieldsBackCam(ctx);
    UpdateFrustumPlanes();

    // Last, so that the cover and the guides lie over the finished picture.
    DrawMonitorOverlay(ctx, m_pOverlayRect, reverse);
}
