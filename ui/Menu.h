// The menu and the HUD panel.
#pragma once

#include "core/base/Orientation.h"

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

constexpr int PANEL_MESSAGE_BYTES = 2048;

// Stand-in for the HUD panel: its per-frame flags and values; it loads and
// draws nothing yet.
class CPanel {
public:
    void LoadTextures();
    void ReleaseTextures();
    void Render();
    // The per-frame message table and its count, cleared every game frame.
    void ClearMessages();

    uint8_t m_bPanelDrawn = 0;
    // A frame was drawn without a loading frame: the loading screen is over
    // until the main loop clears this before the next world start.
    uint8_t m_bLoadingOver = 0;
    char m_Messages[PANEL_MESSAGE_BYTES] = {};
    int32_t m_MessageCount = 0;
    float m_fScreenFade = 0.0f;   // opacity of the HUD's black screen (held at 1.2 while a world starts)
    float m_fFrameTime = 0.0f;
    // The hint box: its text and the seconds it stays up (the stand-in keeps
    // the text and shows nothing, so no hint is up).
    char m_szHint[256] = {};
    float m_fHintTime = 0.0f;
    // The award display: seconds left and the amount shown.
    float m_fAwardTime = 0.0f;
    int32_t m_iAwardValue = 0;
    // The HUD layout (0-2) the F1-F3 keys choose, and F4's hidden switch.
    int32_t m_iLayout = 0;
    uint8_t m_bHidden = 0;
    // Driving flags and notices set by the player's driving (shown once the
    // HUD is built): the vehicle just entered (its first 2 s), lights on,
    // the combine hint, the work notice (5 s, skill index) and a message
    // number with its seconds.
    uint8_t m_bVehicleJustEntered = 0;
    uint8_t m_bLightsIndicator = 0;
    uint8_t m_bCombineHint = 0;
    uint8_t m_bWorkNotice = 0;
    float m_fWorkNoticeTime = 0.0f;
    uint32_t m_dwWorkNotice = 0;
    int32_t m_iMessage = 0;
    float m_fMessageTime = 0.0f;
    // The HUD's warning: its number (also the field work's warnings 1-4) and
    // the seconds it stays up.
    uint32_t m_dwWarning = 0;
    float m_fWarningTime = 0.0f;
    // The field-not-owned notice: seconds it stays up.
    float m_fFieldWarningTime = 0.0f;
    // Set while a header's reel or rotating parts, or a baler's or bush
    // harvester's rotor, turned this frame; cleared with the messages at
    // the start of every game frame.
    uint8_t PanelHeaderWorking = 0;
    uint8_t PanelRotorWorking = 0;
    // The key hint offered this frame: its text key and the input command
    // whose key it shows (KeyHint; -1 none). A stand-in until the HUD draws
    // it: only kept, cleared with the messages.
    char m_szKeyHint[16] = {};
    int32_t m_iKeyHintCommand = -1;
};

// The HUD hint box shows the text of a key (or a text); the flag asks for a
// long display.
void HintBox(const char* keyOrText, bool longDisplay);
// The HUD offers the key of the input command with the text key's text
// (the stand-in keeps both in the panel, to be drawn by the HUD).
void KeyHint(const char* textKey, int32_t command);

// The menu's per-frame update (runs instead of the game update while shown).
void MenuUpdate();

extern EMenu& Menu;
extern CPanel& Panel;
