// The menu (the HUD panel is ui/Panel.h).
#pragma once

#include "core/base/Orientation.h"
#include "ui/Panel.h"

#include <cstdint>

class ERect;

constexpr int MENU_HELP_TOPICS = 14;
constexpr int HELP_TITLE_CHARS = 64;      // 63 characters and the zero
constexpr int HELP_TOPIC_LINES = 36;
constexpr int HELP_LINE_CHARS = 90;       // 89 characters and the zero
constexpr int HELP_READ_CHARS = 511;      // characters of a line of the help file
constexpr int MENU_TEXT_CHARS = 64;       // a cached text: 63 characters and the zero
constexpr int MENU_GOODS = 11;            // ten goods, then the product text at index 10
constexpr int MENU_ORCHARD_TEXTS = 5;

// One topic of the tablet's help page, read from "scripts\help.txt".
struct strHelpTopic {
    char m_szTitle[HELP_TITLE_CHARS];
    char m_szLines[HELP_TOPIC_LINES][HELP_LINE_CHARS];   // zero-filled
    uint32_t m_dwLines;                                  // 0..36
    uint8_t m_bFruitCompany;                             // a topic of the fruit-processing company
};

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
    // Copies the good, crop and orchard texts into their buffers (each cut to
    // 63 characters), then reads the help topics (engine start, after the
    // language texts).
    void CacheTexts();
    // Reads the help topics from "scripts\\help.txt"; a missing file changes
    // nothing.
    void ReadHelp();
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

    // Help topics (ui/MenuHelp.cpp).
    strHelpTopic m_HelpTopics[MENU_HELP_TOPICS] = {};
    int32_t m_iHelpTopicCount = 0;
    int32_t m_iHelpTopicShown = 0;
    // Cached texts: the goods' names with ">PT10" at index 10, their crop
    // names with ">PT11" at index 10, and the orchard texts.
    char m_szGoodNames[MENU_GOODS][MENU_TEXT_CHARS] = {};
    char m_szCropNames[MENU_GOODS][MENU_TEXT_CHARS] = {};
    char m_szOrchardTexts[MENU_ORCHARD_TEXTS][MENU_TEXT_CHARS] = {};

private:
    void WrapHelpParagraph(strHelpTopic& topic, const char* text);
};

// The menu's per-frame update (runs instead of the game update while shown).
void MenuUpdate();

extern EMenu& Menu;
