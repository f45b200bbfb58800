// The HUD panel: its pictures, colours, boxes, LCD text and hint box.
#include "ui/Panel.h"

#include "core/app/App.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextMgr.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/Settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Holds the HUD's shared drawing and state helpers: the colour table, the list of pictures, the
// prompt list and the hint box. LoadTextures and ReleaseTextures walk the same list in
// ForEachPicture, so what one creates the other releases. Prompts live for a frame: ClearMessages
// empties the list, AddPrompt refills it, and it has to be cleared before new lines are added. A
// hint lasts longer: HintBox cuts the text into lines and sets a time, and DrawHintBox runs that
// time down while it draws. The flat boxes share the one rectangle m_Box.
uint32_t PanelColors[PANEL_COLORS] = {PANEL_DEFAULT_COLORS[0], PANEL_DEFAULT_COLORS[1], PANEL_DEFAULT_COLORS[2],
                                      PANEL_DEFAULT_COLORS[3], PANEL_DEFAULT_COLORS[4]};

namespace {

constexpr const char* COLORS_FILE = "scripts\\panel_colors.txt";
constexpr float PICTURE_SIZE = 64.0f;      // the pictures' first edges; drawing places them
constexpr uint32_t PICTURE_COLOUR = 0xFFFFFFFFu;

// The hint box, on the 1024 x 768 screen.
constexpr float HINT_LEFT = 20.0f;
constexpr float HINT_TITLE_TOP = 102.0f;
constexpr float HINT_TOP = 120.0f;
constexpr float HINT_BOTTOM = 200.0f;
constexpr float HINT_WIDTH = 480.0f;
constexpr float HINT_NARROW_WIDTH = 320.0f;
constexpr size_t HINT_NARROW_BELOW = 22;   // one line shorter than this gets the narrow box
constexpr float HINT_TITLE_TEXT_TOP = 104.0f;
constexpr float HINT_LINES_TOP = 122.0f;
constexpr float HINT_LINE_STEP = 16.0f;
constexpr float HINT_LINE_X = 36.0f;
constexpr float HINT_TEXT_SIZE = 12.0f;
constexpr int HINT_KEY_CHARS = 64;         // ">" and the key, at most 63 characters

// The order is the index: ForEachPicture pairs entry i with m_CropIcons[i]. Keep the number of
// names equal to the constant, since a shorter list would leave null names at its end.
const char* const CROP_ICONS[PANEL_CROP_ICONS] = {
    "icon_wheat.tga", "icon_corn.tga",   "icon_barley.tga", "icon_rape.tga",     "icon_pea.tga",         "icon_soy.tga",
    "icon_lupin.tga", "icon_grass.tga", "icon_potato.tga", "icon_beetroot.tga", "icon_corn_silage.tga"};
const char* const FRUIT_ICONS[PANEL_FRUIT_PICTURES] = {"icon_cherry.tga", "icon_plum.tga", "icon_apple.tga",
                                                       "icon_currant.tga", "icon_gooseberry.tga"};
// Same order as EPanelLamp, so entry 3, the mower picture, belongs to LAMP_HEADER.
const char* const LCD_ICONS[PANEL_LCD_LAMPS] = {"hud_lcd_achtung.tga", "hud_lcd_accumulator.tga", "hud_lcd_temp.tga",
                                                "hud_lcd_mower.tga",   "hud_lcd_wom.tga",         "hud_lcd_light.tga"};

// Cuts to size - 1 characters and always ends the text; a null source gives an empty string.
void Copy(char* to, size_t size, const char* from)
{
    std::snprintf(to, size, "%s", from ? from : "");
}

} // namespace

CPanel::CPanel()
{
    m_bWorkNotice = 0;
    m_dwGpsPage = 0;
    m_dwPrompts = 0;
    m_bWideScreen = 0;
    m_fWarningTime = 0.0f;
    m_dwTextColor = 0xFFFBFBA5u;
    m_dwLcdColor = 0xFF142B1Fu;
    // The defaults go in first because ReadColorsFile returns without touching the table when the
    // file does not open.
    std::copy(PANEL_DEFAULT_COLORS, PANEL_DEFAULT_COLORS + PANEL_COLORS, PanelColors);
    ReadColorsFile();
}

CPanel::~CPanel() = default;

void CPanel::ReadColorsFile()
{
    CScriptFile file;
    if (!file.Open(COLORS_FILE))
        return;
    // Five lines, one colour each, as the C library reads an unsigned number
    // in base 0; a line missing at the end reads as empty and gives 0.
    for (uint32_t& colour : PanelColors) {
        char line[SCRIPT_LINE_CHARS + 1] = {};
        file.ReadLineNoKeys(line, SCRIPT_LINE_CHARS);
        // Base 0 lets the prefix choose the notation: "0x10" gives 16, "010" gives 8 and "10"
        // gives 10. Text that does not start with a number gives 0, which is a fully transparent
        // black, not the default colour.
        colour = static_cast<uint32_t>(std::strtoul(line, nullptr, 0));
    }
}

// A picture missing from this walk is neither created nor released. The name passed to f may sit
// in the local buffer, which the next numbered picture overwrites, so f can rely on it only during
// the call.
void CPanel::ForEachPicture(const std::function<void(ERect&, const char*)>& f)
{
    char name[64];
    f(m_WaypointUp, "hud_waypoint_gora.tga");
    f(m_WaypointRight, "hud_waypoint_prawo.tga");
    f(m_WaypointDown, "hud_waypoint_dol.tga");
    f(m_WaypointLeft, "hud_waypoint_lewo.tga");
    f(m_Waypoint3D, "hud_waypoint3D.tga");
    for (int i = 0; i < PANEL_CROP_ICONS; ++i)
        f(m_CropIcons[i], CROP_ICONS[i]);
    // Only the first five of the eleven fruit rectangles are visited; the others stay uncreated.
    for (int i = 0; i < PANEL_FRUIT_PICTURES; ++i)
        f(m_FruitIcons[i], FRUIT_ICONS[i]);
    f(m_CarTarget, "hud_car_target.tga");
    f(m_GpsCombine, "hud_gps_combine.tga");
    f(m_GpsTractor, "hud_gps_tractor.tga");
    for (int i = 0; i < PANEL_LCD_LAMPS; ++i)
        f(m_LcdIcons[i], LCD_ICONS[i]);
    f(m_GlyphColon, "hud_colon.tga");
    f(m_GlyphDot, "hud_dot.tga");
    f(m_GlyphSlash, "hud_slash.tga");
    f(m_GlyphPercent, "hud_percent.tga");
    for (int i = 0; i < 10; ++i) {
        std::snprintf(name, sizeof(name), "hud_%d.tga", i);
        f(m_GlyphDigits[i], name);
    }
    for (int i = 0; i < 26; ++i) {
        std::snprintf(name, sizeof(name), "hud_%c.tga", 'A' + i);
        f(m_GlyphLetters[i], name);
    }
    for (int page = 0; page < PANEL_GPS_PAGES; ++page)
        for (int state = 0; state < 2; ++state) {
            // File names count pages from 1 while the array counts from 0: page 0 selected is
            // "hud_gps_button_1_1.tga", stored in m_GpsButtons[0][1].
            std::snprintf(name, sizeof(name), "hud_gps_button_%d_%d.tga", page + 1, state);
            f(m_GpsButtons[page][state], name);
        }
    f(m_GpsPlayer, "hud_gps_player.tga");
    f(m_Currency, "hud_currency_euro.tga");
    for (int i = 0; i < PANEL_WATCH_SUNS; ++i) {
        std::snprintf(name, sizeof(name), "hud_watch_sun%d.tga", i);
        f(m_WatchSun[i], name);
    }
    for (int i = 0; i < PANEL_WATCH_MOONS; ++i) {
        std::snprintf(name, sizeof(name), "hud_watch_moon%d.tga", i);
        f(m_WatchMoon[i], name);
    }
    f(m_Gear, "hud_gear.tga");
    f(m_Gas, "hud_gas.tga");
    f(m_Fill, "hud_fill.tga");
    f(m_Box, "bialy.tga");
}

void CPanel::LoadTextures()
{
    m_dwGpsPage = 0;
    m_bPanelsHidden = 0;
    m_fWarningTime = 0.0f;
    m_fFieldWarningTime = 0.0f;
    m_fHintTime = 0.0f;
    ForEachPicture([](ERect& r, const char* name) {
        r.Create(name, 0.0f, 0.0f, PICTURE_SIZE, PICTURE_SIZE, PICTURE_COLOUR);
    });
    std::memset(m_Prompts, 0, sizeof(m_Prompts));
    m_dwPrompts = 0;
}

void CPanel::ReleaseTextures()
{
    ForEachPicture([](ERect& r, const char*) { r.Release(); });
}

void CPanel::ClearMessages()
{
    std::memset(m_Prompts, 0, sizeof(m_Prompts));
    m_dwPrompts = 0;
    std::fill(m_bLcdLamps, m_bLcdLamps + PANEL_LCD_LAMPS, uint8_t{0});
}

void CPanel::AddPrompt(const char* text)
{
    if (!text || !text[0] || m_dwPrompts >= PANEL_PROMPTS)
        return;
    // The text goes through "%s", so a percent sign in a prompt is printed and not read as a
    // format.
    std::snprintf(m_Prompts[m_dwPrompts], PANEL_PROMPT_CHARS, "%s", text);
    ++m_dwPrompts;
}

// Each call overwrites the edges and colour of the shared m_Box, so nothing may count on them
// surviving from an earlier box.
void CPanel::DrawBox(float left, float top, float right, float bottom, uint32_t colour)
{
    if (m_Box.m_bCreated)
        m_Box.SetRect(left, top, right, bottom);
    m_Box.SetColor(colour);
    m_Box.Draw(true);
}

void CPanel::DrawLcdText(const char* text, float x, float y, float width, float height, uint32_t colour,
                         float advance)
{
    if (!text)
        return;
    for (const char* c = text; *c; ++c) {
        ERect* glyph = nullptr;
        if (*c >= '0' && *c <= '9')
            glyph = &m_GlyphDigits[*c - '0'];
        else if (*c >= 'A' && *c <= 'Z')
            glyph = &m_GlyphLetters[*c - 'A'];
        else if (*c == ':')
            glyph = &m_GlyphColon;
        else if (*c == '.')
            glyph = &m_GlyphDot;
        else if (*c == '/')
            glyph = &m_GlyphSlash;
        else if (*c == '=')
            glyph = &m_GlyphPercent;
        // A blank has no glyph either, so "A B" is drawn as close together as "AB".
        if (!glyph)
            continue;   // no glyph: the pen stays
        glyph->SetColor(colour);
        if (glyph->m_bCreated)
            glyph->SetRect(x, y, x + width, y + height);
        // Drawn inside the loop because a repeated character reuses its rectangle: "11" places
        // m_GlyphDigits[1] twice.
        glyph->Draw(true);
        // With width 10 and advance 0.8 the next glyph starts 8 pixels further on and overlaps
        // this one by 2.
        x += width * advance;
    }
}

void HintBox(const char* text, bool literal)
{
    CPanel& p = Panel;
    // Zeroed before the text is tested, so an empty text hides the hint at once; the time is set
    // again only after the lines are ready.
    p.m_fHintTime = 0.0f;
    if (!text || !text[0])
        return;   // the box disappears

    char full[PANEL_HINT_TEXT_CHARS];
    if (literal) {
        Copy(full, sizeof(full), text);
    } else {
        char key[HINT_KEY_CHARS];
        std::snprintf(key, sizeof(key), ">%s", text);
        Copy(full, sizeof(full), TextMgr.GetText(key));
    }

    std::memset(p.m_Hint, 0, sizeof(p.m_Hint));
    p.m_dwHintLines = 0;
    const char* rest = full;
    // At most four lines are cut, and text left after the fourth is dropped. An 80-character text
    // whose last blank within reach is at index 70 gives a line of 70 characters and one of 9,
    // shown for 10 seconds.
    for (int cut = 0; cut < PANEL_HINT_LINES - 1; ++cut) {
        char* line = p.m_Hint[p.m_dwHintLines++];
        const size_t left = std::strlen(rest);
        if (left <= PANEL_HINT_LINE_CHARS) {
            std::memcpy(line, rest, left);
            line[left] = 0;
            break;
        }
        // Back from the 73rd character to the second for a blank; a line
        // without one stays empty and the text moves on by one character.
        size_t blank = PANEL_HINT_LINE_CHARS;
        // More than 72 characters are left here, so index 72 is inside the text. Stopping at 0
        // keeps the unsigned index from wrapping.
        while (blank >= 1 && rest[blank] != ' ')
            --blank;
        if (blank >= 1) {
            std::memcpy(line, rest, blank);
            line[blank] = 0;
            // Steps over the blank too, so the next line does not begin with it.
            rest += blank + 1;
        } else {
            line[0] = 0;
            rest += 1;
        }
    }
    p.m_fHintTime = static_cast<float>(p.m_dwHintLines) * PANEL_HINT_SECONDS;
}

void CPanel::DrawHintBox()
{
    TraceEngineStep("CPanel::DrawHintBox");
    // The time runs only in frames that draw the box, so a hint waits while the HUD is not drawn.
    m_fHintTime -= m_fFrameTime;
    const float sx = g_Settings.UIScaleX, sy = g_Settings.UIScaleY;
    const float left = HINT_LEFT * sx;
    // A single line of 21 characters gets the 320 box, one of 22 the 480 box.
    const bool narrow = m_dwHintLines == 1 && std::strlen(m_Hint[0]) < HINT_NARROW_BELOW;
    const float width = (narrow ? HINT_NARROW_WIDTH : HINT_WIDTH) * sx;
    DrawBox(left, HINT_TOP * sy, left + width, HINT_BOTTOM * sy, PanelColors[2]);
    DrawBox(left, HINT_TITLE_TOP * sy, left + width, HINT_TOP * sy, PanelColors[0]);
    DrawScreenText(TextMgr.GetText(">MINFO"), PanelColors[3], left + width * 0.5f, HINT_TITLE_TEXT_TOP * sy,
                   HINT_TEXT_SIZE, true, false);
    // The lines sit in the middle of the box: 24, 16, 8 or 0 lower for one
    // to four lines.
    const uint32_t lines = std::min<uint32_t>(m_dwHintLines, PANEL_HINT_LINES - 1);
    // One line starts at 122 + 3 * 8 = 146, four lines at 122. Zero lines would give 154, so that
    // case is put back to 122 below.
    float y = (HINT_LINES_TOP + static_cast<float>(PANEL_HINT_LINES - 1 - lines) * 8.0f) * sy;
    if (lines == 0)
        y = HINT_LINES_TOP * sy;
    // The step down is in the loop header, so an empty line draws nothing but keeps its place.
    for (uint32_t i = 0; i < lines; ++i, y += HINT_LINE_STEP * sy)
        if (m_Hint[i][0])
            DrawScreenText(m_Hint[i], PanelColors[0], HINT_LINE_X * sx, y, HINT_TEXT_SIZE, false, false);
}

