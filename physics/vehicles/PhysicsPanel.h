// The live dashboard of the driven vehicle. A vehicle whose description
// names a "panel" texture gets, while the player drives it, a render target
// of that texture's size in which every frame the texture's own image is
// drawn over by the needles (revs, speed, engine temperature, fuel), the LCD
// digits (revs, speed, clock), the gear text, six indicator icons and the
// fill and field bars, each at its pixel position from the description. The
// target's view replaces the texture (its override view) wherever the cab's
// meshes draw with it.
//
// One instance for the whole program (PhysicsPanel; its log lines say
// "PhysicsPanel"): the player's getting in enables it, the renderer's frame
// draws it, getting out, the next enable and leaving the world disable it.
// Main thread only.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "render/frame/Rect.h"

#include <cstdint>
#include <functional>

struct strTruck;
struct strVehicleDsc;

// The pixel square the rectangles are made with on entering a world.
constexpr float PANEL_RECT_SIZE = 64.0f;
constexpr uint32_t PANEL_NEEDLE_COLOUR = 0xFFFFFFFFu;
constexpr uint32_t PANEL_UNLIT_COLOUR = 0x60FFFFFFu;         // an icon whose lamp is off
constexpr uint32_t PANEL_GEAR_SHADOW_COLOUR = 0xFF1C2D48u;   // the first gear text
constexpr float PANEL_ICON_SIZE = 32.0f;
constexpr float PANEL_BAR_WIDTH = 64.0f;
constexpr float PANEL_BAR_HEIGHT = 160.0f;

// Where a needle stands: its centre, the half size of its square and its
// angle in radians (growing clockwise on the screen).
struct strPanelNeedle {
    float x, y;
    float halfSize;
    float angle;
};

class EPhysicsPanel {
public:
    // The eleven rectangles constructed empty, every field cleared.
    EPhysicsPanel() = default;
    EPhysicsPanel(const EPhysicsPanel&) = delete;
    EPhysicsPanel& operator=(const EPhysicsPanel&) = delete;

    // Calls f on each of the eleven rectangles with its texture name.
    void ForEachRect(const std::function<void(ERect&, const char*)>& f);
    // World entry: the eleven rectangles made at (0, 0)-(64, 64) in white;
    // enabled cleared.
    void LoadTextures();
    // World leave: the rectangles' buffers released; disabled when enabled.
    void Release();
    // The target of the panel texture's size and its render-target and
    // shader-resource views; nothing without a panel texture. A failed step
    // is logged and leaves the views it did not make null.
    void CreateRenderTexture();
    void ReleaseRenderTexture();
    // Getting into a vehicle: disables first, then binds the panel to the
    // vehicle's description and its "panel" texture when it has one.
    void Enable(HOBJECT vehicle);
    // Back to the panel texture's own image: the override cleared, the
    // texture forgotten, the target released. Getting out, the next enable
    // and leaving the world disable.
    void Disable();
    // Once a frame from the renderer's frame: the panel into its target.
    // Nothing unless enabled.
    void Render();

    // The needles as the driven vehicle's state puts them (angles worked
    // from the revs level, speed, engine temperature and fuel).
    strPanelNeedle RevsNeedle() const;
    strPanelNeedle SpeedNeedle() const;
    strPanelNeedle TemperatureNeedle() const;
    strPanelNeedle FuelNeedle() const;

    strTexture* m_pTexture = nullptr;                        // the panel texture; null while disabled
    plat::gpu::Texture* m_pRenderTexture = nullptr;          // width x height, RGBA8, target and resource
    plat::gpu::RenderTargetView* m_pRenderTargetView = nullptr;
    plat::gpu::ShaderResourceView* m_pShaderResourceView = nullptr;   // the texture's override
    const strVehicleDsc* m_pDsc = nullptr;                   // the driven vehicle's description
    uint32_t m_dwWidth = 0;
    uint32_t m_dwHeight = 0;
    uint8_t m_bEnabled = 0;

    ERect m_BigNeedle;          // "hud_arrow_big.tga": revs and speed
    ERect m_MediumNeedle;       // "hud_arrow_medium.tga": temperature and fuel
    ERect m_Background;         // "bialy.tga": the panel image over the whole target
    ERect m_IconHeaderOn;       // "hud_lcd_mower.tga"
    ERect m_IconLights;         // "hud_lcd_light.tga"
    ERect m_IconOverheating;    // "hud_lcd_temp.tga"
    ERect m_IconPto;            // "hud_lcd_wom.tga"
    ERect m_Icon3P;             // "hud_lcd_3P.tga"
    ERect m_IconHeader;         // "hud_lcd_heder.tga"
    ERect m_BarFill;            // "hud_lcd_wypelnienie.tga"
    ERect m_BarBackground;      // "hud_lcd_wypelnienie_tlo.tga"

private:
    // The elements over the background, in their drawing order
    // (PhysicsPanelGauges.cpp).
    void DrawGauges();
    void DrawIconsAndBars(const strTruck& vehicle);
    void DrawBar(const float position[2], bool filled, float share);
    void DrawTexts();
    void DrawGearText(const strTruck& vehicle);
};

extern EPhysicsPanel& PhysicsPanel;
