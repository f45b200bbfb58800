// The menu and the HUD panel.
#pragma once

#include <cstdint>

// Stand-in for the menu system until it is built: it only knows whether it is
// shown, and draws the game's name while it is.
class EMenu {
public:
    EMenu();
    virtual ~EMenu();
    void On(int page);
    void Render();
    // Copies the menu's texts into its fixed buffers (engine start; the
    // stand-in has no texts of its own).
    void CacheTexts();
    uint8_t m_bShown = 0;
    int32_t m_Page = 0;
};

// Stand-in for the HUD panel: only its per-frame panel-drawn flag.
class CPanel {
public:
    uint8_t m_bPanelDrawn = 0;
};

// The menu's per-frame update (runs instead of the game update while shown).
void MenuUpdate();

extern EMenu& Menu;
extern CPanel& Panel;
