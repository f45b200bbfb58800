// The menu (the HUD panel is ui/Panel.h).
#pragma once

#include "core/base/Orientation.h"
#include "ui/Panel.h"

#include <cstdint>

class ERect;

// Stand-in for the menu system until it is built: it only knows whether it is
// shown, and draws the game's name while it is.
class EMenu {
public:
    EMenu();
    virtual ~EMenu();
    void On(int page);
    // Hides the menu: the mouse and camera as they were at On, the game's
    // input back, the player's menu-key latch set so that the closing key
    // does not open it again. Nothing when the menu is off.
    void Off();
    void Render();
    // Copies the menu's texts into its fixed buffers (engine start; the
    // stand-in has no texts of its own).
    void CacheTexts();
    // Draws the rectangle's picture fitted to 16:9 over the whole screen
    // (the loading picture).
    static void DrawBackground(ERect* picture);
    // A key-down message (virtual-key code) while the menu is shown and the
    // console is closed. Stand-in: Escape in a world closes the menu, Shift
    // is noted (the shift-held flag).
    void OnKey(uint32_t key);
    uint8_t m_bShown = 0;
    uint8_t m_bShiftHeld = 0;   // cleared by the input routing when Shift goes up
    uint32_t m_TextColour = 0xFFF0F0E0u;   // ARGB of the menu's texts (also the credits')
    // A menu state byte the world start clears (its use comes with the menu).
    uint8_t m_bWorldStartByte = 0;
    int32_t m_Page = 0;
    // Set while a tablet page shows the map (the map's terrain draws in its
    // calm colours then); the tablet pages set it.
    uint8_t m_bMapOnPage = 0;
    // The camera orientation when the menu opened (a loaded game returns to it).
    strOrientation m_CameraBackup;
};

// The menu's per-frame update (runs instead of the game update while shown).
void MenuUpdate();

extern EMenu& Menu;
