// The in-game HUD: CPanel, the one global object that owns the rectangles of
// every HUD picture, the five HUD colours, the per-frame control prompts, the
// hint box, the timed boxes (field warning, machine warning, work notice,
// result box), the GPS panel's page, the switch that hides the panels and the
// screen fade.
//
// Layout: every HUD position and size is given on a 1024 x 768 screen and
// turned into pixels with UIScaleX (SX) and UIScaleY (SY); text sizes are in
// the same units (DrawScreenText scales them).
//
// The HUD draws only through three calls: CPanel::DrawBox (a flat box with
// the one white rectangle m_Box), the picture rectangles' ERect::Draw, and
// DrawScreenText. Tests record those calls (ERect's draw hook and the screen
// text hook) and compare layouts without a GPU.
//
// Main thread only: constructed before the entry point, textures created at
// every world entry and released at every world exit, drawn from the overlay
// pass, fields written by the game update and the subsystems.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"
#include "render/frame/Rect.h"

#include <cstddef>
#include <cstdint>
#include <functional>

constexpr int PANEL_COLORS = 5;
constexpr int PANEL_PROMPTS = 8;
constexpr int PANEL_PROMPT_CHARS = 256;
constexpr int PANEL_HINT_LINES = 5;            // the fifth stays empty: at most four are cut
constexpr int PANEL_HINT_CHARS = 256;
constexpr int PANEL_HINT_LINE_CHARS = 72;      // the longest hint line
constexpr int PANEL_HINT_TEXT_CHARS = 512;     // the working buffer (511 characters)
constexpr float PANEL_HINT_SECONDS = 5.0f;     // per hint line
constexpr int PANEL_CROP_ICONS = 11;
constexpr int PANEL_FRUIT_ICONS = 11;          // 0-4 have pictures; 5-10 are never created
constexpr int PANEL_FRUIT_PICTURES = 5;
constexpr int PANEL_LCD_LAMPS = 6;
constexpr int PANEL_GPS_PAGES = 3;
constexpr int PANEL_WATCH_SUNS = 5;
constexpr int PANEL_WATCH_MOONS = 2;
constexpr int PANEL_PICTURES = 89;             // the textured rectangles created at every world entry

// The lamps of the dashboards (m_bLcdLamps, in the order of m_LcdIcons).
enum EPanelLamp : int {
    LAMP_ACHTUNG = 0,
    LAMP_ACCUMULATOR = 1,
    LAMP_OVERHEATING = 2,   // nothing sets it yet
    LAMP_HEADER = 3,        // a header's reel or a harvester's parts turned this frame
    LAMP_PTO = 4,           // a power take-off (rotor) turned this frame
    LAMP_LIGHTS = 5,        // the driven vehicle's lights are on
};

// The HUD colours, ARGB: 0 title bars, body texts and frames; 1 a second
// accent; 2 the translucent body of boxes; 3 title texts; 4 the green accent.
extern uint32_t PanelColors[PANEL_COLORS];
constexpr uint32_t PANEL_DEFAULT_COLORS[PANEL_COLORS] = {0xCF252525u, 0xCF3C797Eu, 0x80FFFFFFu, 0xCFE0E0E0u,
                                                         0xCF3CA531u};

class CPanel {
public:
    // Constructs the rectangles (none created), clears the state and reads
    // the colours from "scripts\panel_colors.txt" (defaults when it does not
    // open).
    CPanel();
    virtual ~CPanel();
    CPanel(const CPanel&) = delete;
    CPanel& operator=(const CPanel&) = delete;

    // World entry: clears the GPS page, the hidden switch, the warning,
    // field-warning and hint times, creates the 89 pictures (0, 0, 64, 64,
    // white) and empties the prompt list.
    void LoadTextures();
    // World exit: each created picture loses its vertex buffer and its
    // created flag (the textures stay in the renderer's table).
    void ReleaseTextures();
    // Calls f on each of the 89 pictures with its texture name (m_Box, the
    // last, among them).
    void ForEachPicture(const std::function<void(ERect&, const char*)>& f);
    // The HUD of one frame (the overlay pass, after the scene, before the
    // console).
    void Render();
    // The game update's per-frame clearing: the prompt list (all eight
    // lines and the count) and the six lamps.
    void ClearMessages();

    // A flat box, edges in pixels, ARGB colour, drawn with m_Box. The caller
    // has begun a 2D batch.
    void DrawBox(float left, float top, float right, float bottom, uint32_t colour);
    // Text in LCD glyph pictures: '0'-'9', 'A'-'Z', ':', '.', '/' and '='
    // (the percent glyph); other characters are skipped and the pen stays.
    // x, y: the first glyph's top-left; width x advance apart.
    void DrawLcdText(const char* text, float x, float y, float width, float height, uint32_t colour, float advance);
    // The hint box of the frame (while m_fHintTime is above 0).
    void DrawHintBox();
    // The GPS panel (PanelGps.cpp): the page chosen by m_dwGpsPage (a value
    // past the last page shows page 0 and becomes 0), its box and the three
    // page buttons. Page 0 shows the GPS map's picture (none while it has
    // none), page 1 the field underfoot and the driven machine's load, page 2
    // the farm.
    void DrawGpsPanel();
    // The online layer's delay warning (while CMulti's delay flag is on).
    void DrawDelayWarning();
    // The screen fade from black, in a 2D batch of its own; runs the fade
    // time down by the frame time, at most 0.05 s a frame.
    void DrawFade();
    // The HUD's elements, drawn by the frame in its order; each names itself
    // to the engine trace first. The frame's prompts: the news prompt, then
    // the control prompts.
    void BuildPrompts();
    // The control prompts' builders, called by BuildPrompts in this order,
    // each adding its lines (a key's name and what it does) when it
    // applies: getting into the vehicle ahead, picking up or putting down a
    // bale or crate, using the object ahead, hitching a trailer (the first
    // candidate and the hint candidate) or a header, then the driven
    // machine's, the combine's and the unloading vehicle's keys. The
    // machine prompts also act: a folded or lifted rotary mower is switched
    // off, and a bale wrapper takes its bale while its key is held.
    void BuildGetInPrompt();
    void BuildBalePrompts();
    void BuildUsePrompt();
    void BuildTrailerPrompt(HOBJECT candidate);
    void BuildHeaderPrompt();
    void BuildMachinePrompts();
    void BuildCombinePrompts();
    void BuildUnloadingVehiclePrompts();
    // One line onto the prompt list: a missing or empty text, or a full list
    // (8 lines), adds nothing; the text is cut to 255 characters.
    void AddPrompt(const char* text);
    void DrawNameTags();
    void DrawStatusPanel();
    // The prompt panel: the frame's prompts under the title ">MCTRL", the
    // list's bottom at 606 (18 a line), a translucent strip below it.
    void DrawPromptPanel();
    void DrawDashboard();
    void DrawFieldWarning();
    void DrawWorkNotice();
    void DrawSiloMessage();
    void DrawStationMessage();
    void DrawFieldMessage();
    void DrawCargoIcon();
    void DrawMachineWarning();
    void DrawResultBox();
    void DrawInfoPoint();
    void DrawDirectionPointer();
    void DrawNewsPanel();
    // Reads "scripts\panel_colors.txt" from the data folder into PanelColors:
    // five lines, each one unsigned number (decimal, "0x" hexadecimal, "0"
    // octal); a line missing at the end gives 0; the colours stay as they
    // are when the file does not open. Run by the constructor; the tests
    // and the fuzz target run it again on their own files.
    static void ReadColorsFile();

    ERect m_WaypointUp, m_WaypointRight, m_WaypointDown, m_WaypointLeft;
    ERect m_Waypoint3D;
    ERect m_CropIcons[PANEL_CROP_ICONS];
    ERect m_FruitIcons[PANEL_FRUIT_ICONS];
    ERect m_CarTarget, m_GpsCombine, m_GpsTractor;
    ERect m_LcdIcons[PANEL_LCD_LAMPS];
    // The result box: seconds left and the amount (the quest system).
    float m_fResultTime = 0.0f;
    float m_fResultValue = 0.0f;
    // Lamp states (EPanelLamp) for the dashboards; the game update clears
    // them every frame.
    uint8_t m_bLcdLamps[PANEL_LCD_LAMPS] = {};
    // The field-not-owned warning: seconds left (the plough passes set 5).
    float m_fFieldWarningTime = 0.0f;
    ERect m_GlyphColon, m_GlyphDot, m_GlyphSlash, m_GlyphPercent;
    ERect m_GlyphDigits[10];
    ERect m_GlyphLetters[26];
    // The control prompts of this frame (at most 8 lines of 255 characters).
    char m_Prompts[PANEL_PROMPTS][PANEL_PROMPT_CHARS] = {};
    uint32_t m_dwPrompts = 0;
    ERect m_GpsButtons[PANEL_GPS_PAGES][2];   // by page, then 0 not selected / 1 selected
    ERect m_GpsPlayer;
    // The frame time the game update stores every frame; the hint, warning,
    // work-notice and result countdowns subtract it.
    float m_fFrameTime = 0.0f;
    ERect m_Currency;
    ERect m_WatchSun[PANEL_WATCH_SUNS];
    ERect m_WatchMoon[PANEL_WATCH_MOONS];
    ERect m_Gear, m_Gas, m_Fill;
    // The direction pointer's target of this frame.
    uint8_t m_bTargetValid = 0;
    vm::Float3 m_vTarget{};
    // The hint box: up to four lines (the fifth stays empty), their count
    // and the seconds left.
    char m_Hint[PANEL_HINT_LINES][PANEL_HINT_CHARS] = {};
    uint32_t m_dwHintLines = 0;
    float m_fHintTime = 0.0f;
    // The machine warning box: seconds left and its number.
    float m_fWarningTime = 0.0f;
    uint32_t m_dwWarning = 0;
    // The work notice: shown flag, seconds left, index 0-10.
    uint8_t m_bWorkNotice = 0;
    float m_fWorkNoticeTime = 0.0f;
    uint32_t m_dwWorkNotice = 0;
    uint32_t m_dwTextColor = 0xFFFBFBA5u;   // highlight texts of info and menu pages
    uint32_t m_dwLcdColor = 0xFF142B1Fu;    // the dashboards' LCD text
    uint32_t m_dwGpsPage = 0;               // 0-2, F1-F3
    uint8_t m_bPanelsHidden = 0;            // F4: status, prompt and GPS panels and the dashboard hidden
    // The console variable "WideScreen": the forced-look camera's cut-scene
    // flag (camera, load, save, sound and player read or write it).
    uint8_t m_bWideScreen = 0;
    ERect m_Box;                            // "bialy.tga": every flat box
    // Seconds left of the screen fade from black (held at 1.2 while a world
    // starts).
    float m_fFadeTime = 0.0f;

    // A frame was drawn without a loading frame: the loading screen is over
    // until the main loop clears this before the next world start.
    uint8_t m_bLoadingOver = 0;
    uint8_t m_bPanelDrawn = 0;
};

// The online layer's delay warning while the multiplayer object reports
// update delays: the line centred at y (pixels), and below it at detailY the
// line naming where the delay was seen, when known. The HUD and the
// server-list pages draw it.
void DrawDelayLines(float y, float detailY, float size);

// Shows a hint for 5 s a line: with literal the text itself, otherwise the
// text of the key ">" + text. An empty text hides the hint.
void HintBox(const char* text, bool literal);

extern CPanel& Panel;
