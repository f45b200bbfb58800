// The dashboard panel's life: the rectangles of a world, enabling for a
// vehicle, the render target and its views, and the frame's pass into the
// target.
#include "physics/vehicles/PhysicsPanel.h"

#include "core/console/Console.h"
#include "core/objects/Object.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "render/device/RenderTargets.h"
#include "render/effects/EffectMgr.h"

#include <cstdio>

namespace gpu = plat::gpu;

namespace {

// A line longer than 63 characters is cut by snprintf, not written past the buffer.
void PrintNumber(const char* label, uint32_t value)
{
    char line[64];
    std::snprintf(line, sizeof(line), "%s%u", label, value);
    Console.Print(line);
}

} // namespace

// The one list that pairs each rectangle with its texture. LoadTextures and Release both walk it,
// so a rectangle added here is created and released with the rest.
void EPhysicsPanel::ForEachRect(const std::function<void(ERect&, const char*)>& f)
{
    f(m_BigNeedle, "hud_arrow_big.tga");
    f(m_MediumNeedle, "hud_arrow_medium.tga");
    f(m_Background, "bialy.tga");
    f(m_IconHeaderOn, "hud_lcd_mower.tga");
    f(m_IconLights, "hud_lcd_light.tga");
    f(m_IconOverheating, "hud_lcd_temp.tga");
    f(m_IconPto, "hud_lcd_wom.tga");
    f(m_Icon3P, "hud_lcd_3P.tga");
    f(m_IconHeader, "hud_lcd_heder.tga");
    f(m_BarFill, "hud_lcd_wypelnienie.tga");
    f(m_BarBackground, "hud_lcd_wypelnienie_tlo.tga");
}

// All rectangles start with the same size, place and colour. The flag is only reset here; undoing
// a binding is the work of Disable, which Release runs.
void EPhysicsPanel::LoadTextures()
{
    ForEachRect([](ERect& r, const char* texture) {
        r.Create(texture, 0.0f, 0.0f, PANEL_RECT_SIZE, PANEL_RECT_SIZE, PANEL_NEEDLE_COLOUR);
    });
    m_bEnabled = 0;
}

void EPhysicsPanel::Release()
{
    ForEachRect([](ERect& r, const char*) { r.Release(); });
    // Takes the override off the panel's texture, which would otherwise keep pointing at a
    // released view.
    if (m_bEnabled)
        Disable();
}

// Works on the m_pTexture that Enable has just found. It returns nothing, so Enable judges success
// by m_pShaderResourceView.
void EPhysicsPanel::CreateRenderTexture()
{
    if (!m_pTexture)
        return;
    ReleaseRenderTexture();
    // The target takes the size of the panel's own picture: a 512 x 256 picture gives a 512 x 256
    // target, and one pixel of the picture falls on one of the target.
    m_dwWidth = static_cast<uint32_t>(m_pTexture->width);
    m_dwHeight = static_cast<uint32_t>(m_pTexture->height);
    Console.Print("Creating EPhysicsPanel render textures");
    PrintNumber("Width == ", m_dwWidth);
    PrintNumber("Height == ", m_dwHeight);
    if (!g_pDevice) {
        Console.Print("Failed to create EPhysicsPanel texture: no device");
        return;
    }
    constexpr strTargetLogs LOGS = {"Failed to create EPhysicsPanel texture",
                                    "Failed to create EPhysicsPanel render target view",
                                    "Failed to create EPhysicsPanel shader resource view"};
    if (!CreateTargetWithViews(m_dwWidth, m_dwHeight, gpu::Format::Rgba8, LOGS, &m_pRenderTexture,
                               &m_pRenderTargetView, &m_pShaderResourceView))
        return;
    Console.Print("Textures created");
}

// Any override that points at the view must be cleared first, as Disable does, or meshes would
// sample a released view.
void EPhysicsPanel::ReleaseRenderTexture()
{
    gpu::SafeRelease(m_pRenderTargetView);
    gpu::SafeRelease(m_pShaderResourceView);
    gpu::SafeRelease(m_pRenderTexture);
}

// Looks up the texture named in the vehicle's description, makes a target of its size and hangs
// that over the texture. The flag is set last, so Render does nothing after any early return.
void EPhysicsPanel::Enable(HOBJECT vehicle)
{
    if (m_bEnabled)
        Disable();
    Console.Print("PhysicsPanel.Enable");
    const strTruck* truck = vehicle ? vehicle->hTruck : nullptr;
    // An empty panel name means a vehicle without a drawn panel, and nothing is logged for it.
    if (!truck || !truck->pDsc || !truck->pDsc->panel[0])
        return;
    m_pDsc = truck->pDsc;

    const TextureSlot slot = Renderer.GetTexture(m_pDsc->panel, false);
    // The range check keeps a slot number outside the table from being looked up.
    m_pTexture = slot < MAX_TEXTURES ? Renderer.TextureOfSlot(slot) : nullptr;
    if (!m_pTexture) {
        char line[DSC_NAME + 64];
        std::snprintf(line, sizeof(line), "%s%s", "Failed to find panel texture ", m_pDsc->panel);
        Console.Print(line);
        return;
    }
    CreateRenderTexture();
    if (!m_pShaderResourceView)
        return;   // disabled: the texture keeps its own image
    m_pTexture->pOverrideView = m_pShaderResourceView;
    Console.Print("PhysicsPanel.Enable OK");
    m_bEnabled = 1;
}

// The order matters: the override is cleared while m_pTexture is still known, and only then is the
// target released. m_pDsc is kept, so m_bEnabled alone tells whether the panel is live.
void EPhysicsPanel::Disable()
{
    if (m_pTexture)
        m_pTexture->pOverrideView = nullptr;
    m_pTexture = nullptr;
    ReleaseRenderTexture();
    m_bEnabled = 0;
}

void EPhysicsPanel::Render()
{
    if (!m_bEnabled)
        return;
    gpu::Context* ctx = pImmediateContext;
    gpu::RenderTargetView* savedTargets[gpu::MAX_RENDER_TARGETS] = {};
    gpu::DepthStencilView* savedDepth = nullptr;
    gpu::Viewport savedViewport;
    if (ctx) {
        ctx->GetRenderTargets(savedTargets, &savedDepth);
        savedViewport = ctx->GetViewport();
        // No depth view is bound, so the order of drawing decides what is on top: the background
        // first, the gauges after it.
        ctx->SetRenderTargets(1, &m_pRenderTargetView, nullptr);
        // The target's own viewport: under the screen's, a panel larger than
        // the window would keep undefined rows below and right of it.
        gpu::Viewport viewport;
        viewport.width = static_cast<float>(m_dwWidth);
        viewport.height = static_cast<float>(m_dwHeight);
        ctx->SetViewport(viewport);
    }
    {
        // Pixel positions address the target's pixels, whatever the window.
        const EDrawingSurface surface(m_dwWidth, m_dwHeight);
        ERect::BeginDraw();
        // The panel's own image, not its override, covers the whole target.
        if (ctx) {
            // Sampling the override here would mean reading the very target being drawn into.
            gpu::ShaderResourceView* image = m_pTexture ? m_pTexture->pView : nullptr;
            ctx->SetShaderResources(gpu::Stage::Pixel, 0, 1, &image);
            // Opaque, because the target is never cleared here: the background must replace last
            // frame's needles even where its picture is transparent.
            ctx->SetBlendState(g_pBlendOpaque);
        }
        m_Background.SetRect(0.0f, 0.0f, static_cast<float>(m_dwWidth), static_cast<float>(m_dwHeight));
        m_Background.Draw(false);
        if (ctx)
            ctx->SetBlendState(g_pBlendAlpha);
        // Drawn with alpha blending, and inside the block, while the surface still maps positions
        // to the target's pixels.
        DrawGauges();
    }
    if (ctx) {
        // Blend and depth go back to fixed defaults, not to saved states; only the viewport and
        // the targets are the caller's own.
        ctx->SetBlendState(g_pBlendOpaque);
        ctx->SetDepthStencilState(g_pDepthDefault, 1);
        ctx->SetViewport(savedViewport);
        ctx->SetRenderTargets(gpu::MAX_RENDER_TARGETS, savedTargets, savedDepth);
    }
}
