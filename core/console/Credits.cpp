// The credits roll of the console object.
#include "core/app/App.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/LoadingScreen.h"
#include "core/engine/Settings.h"
#include "render/frame/Rect.h"
#include "ui/Menu.h"
#include "world/MainGame.h"

#include <cstdio>
#include <cstring>

namespace {

// Builds the credits text in the console object and scrolls it up the screen, one step a frame.
// UpdateCredits drives it: it builds the lines if the built flag is clear, draws the shade, then
// draws the text and moves the scroll. The lines, their count, the scroll and the flag all live in
// Console, and ResetCredits clears just the flag, so the next update starts the roll over.
constexpr float CREDITS_START = 768.0f;         // the first line starts at the bottom
constexpr float CREDITS_SPEED = 18.0f;          // layout units a second
constexpr float CREDITS_LINE_STEP = 32.0f;
constexpr float CREDITS_TEXT_SIZE = 26.0f;      // for a 768-pixel-high screen
constexpr uint32_t CREDITS_SHADE = 0x80000000u;
constexpr const char* FIRST_CREDITED = "The Tillvane team";
constexpr const char* SECOND_CREDITED = "Everyone who tried the game early";

void AddLine(const char* text)
{
    EConsole& c = Console;
    // The last row is never filled; further lines are dropped silently.
    if (c.m_CreditsLineCount >= CREDITS_LINES - 1)
        return;
    // Texts from the language files longer than a line are cut to 127 characters.
    std::snprintf(c.m_CreditsLines[c.m_CreditsLineCount], CREDITS_LINE_CHARS, "%s", text);
    ++c.m_CreditsLineCount;
}

// ARGB with the red and blue bytes exchanged.
uint32_t SwapRedBlue(uint32_t argb)
{
    // For example, 0x80112233 becomes 0x80332211: alpha and green stay in place.
    return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

} // namespace

void BuildCredits()
{
    EConsole& c = Console;
    c.m_bCreditsBuilt = 1;
    std::memset(c.m_CreditsLines, 0, sizeof(c.m_CreditsLines));
    c.m_CreditsLineCount = 0;
    c.m_CreditsScroll = CREDITS_START;
    AddLine(TextMgr.GetText(">GameName"));
    AddLine(TextMgr.GetText(">Trans"));
    AddLine("");
    AddLine(TextMgr.GetText(">CR00"));
    AddLine(FIRST_CREDITED);
    AddLine("");
    AddLine(TextMgr.GetText(">CR01"));
    AddLine(SECOND_CREDITED);
    AddLine("");
}

void DrawCredits()
{
    EConsole& c = Console;
    const float sx = g_Settings.UIScaleX;
    const float sy = g_Settings.UIScaleY;
    const uint32_t colour = SwapRedBlue(Menu.m_dwLabelColor);
    for (int i = 0; i < CREDITS_LINES; ++i) {
        const float y = static_cast<float>(i) * CREDITS_LINE_STEP * sy + c.m_CreditsScroll * sy;
        // Empty lines still take up a row, which makes the gaps between the groups.
        if (y < -64.0f || y > 768.0f * sy || !c.m_CreditsLines[i][0])
            continue;
        DrawScreenText(c.m_CreditsLines[i], colour, 510.0f * sx, y, CREDITS_TEXT_SIZE, true, false);
    }
    // Moved after drawing, so the first frame shows the start position.
    c.m_CreditsScroll -= Engine.m_FrameTime * CREDITS_SPEED;
}

void UpdateCredits()
{
    if (!Console.m_bCreditsBuilt)
        BuildCredits();
    if (ERect* shade = CMainGame::OverlayRect()) {
        shade->SetColor(CREDITS_SHADE);
        // Without a created rectangle the text is drawn with no shade behind it.
        if (shade->m_bCreated) {
            shade->SetRect(0.0f, 0.0f, static_cast<float>(g_Settings.ScreenWidth),
                           static_cast<float>(g_Settings.ScreenHeight));
            ERect::BeginDraw();
            shade->Draw(true);
        }
    }
    // The renderer's default states for the text.
    ERect::EndDraw();
    DrawCredits();
}

void ResetCredits() { Console.m_bCreditsBuilt = 0; }
