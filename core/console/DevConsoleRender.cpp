// The developer console on screen: the open console over the upper half,
// and the newest log lines in the corner while it is closed.
#include "core/app/App.h"
#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "platform/window/Window.h"
#include "render/frame/Rect.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int SHOWN_RING_LINES = 25;
constexpr uint32_t CONSOLE_TEXT_COLOUR = 0xFF80FF80u;
constexpr uint32_t BACKGROUND_COLOUR = 0x8090FF90u;
constexpr uint32_t VERSION_COLOUR = 0x80408040u;
constexpr uint32_t RECENT_COLOUR = 0xFFA0FFC0u;
constexpr uint32_t SHADOW_COLOUR = 0xFF000000u;
// Text sizes are for a 768-pixel-high screen (DrawScreenText scales them).
constexpr float CONSOLE_TEXT_SIZE = 10.0f;
constexpr const char* VERSION_TEXT = "ver 2.18, 2015 06 20";

} // namespace

void EConsole::Render()
{
    const float sx = g_Settings.UIScaleX;
    const float sy = g_Settings.UIScaleY;
    ERect::BeginDraw();
    if (m_pBackground->m_bCreated) {
        m_pBackground->SetRect(-100.0f * sx, -100.0f * sy, 1124.0f * sx, 404.0f * sy);
        m_pBackground->SetColor(BACKGROUND_COLOUR);
        m_pBackground->Draw(true);
    }
    // The renderer's default states again for the text.
    ERect::EndDraw();

    const float lineStep = std::trunc(sy * 14.0f);
    for (int i = 0; i < SHOWN_RING_LINES; ++i) {
        const char* line = m_Ring[CONSOLE_RING_LINES - SHOWN_RING_LINES + i];
        if (line[0])
            DrawScreenText(line, CONSOLE_TEXT_COLOUR, sx * 14.0f, lineStep * static_cast<float>(i) + 8.0f,
                           CONSOLE_TEXT_SIZE, false, false);
    }

    char input[CONSOLE_LINE_CHARS + 1];
    const size_t length = std::strlen(m_InputLine);
    const size_t cursor = m_Cursor <= length ? m_Cursor : length;
    std::memcpy(input, m_InputLine, cursor);
    input[cursor] = '|';
    std::memcpy(input + cursor + 1, m_InputLine + cursor, length - cursor + 1);
    const float inputY = lineStep * static_cast<float>(SHOWN_RING_LINES) + 8.0f + sy * 8.0f;
    DrawScreenText(">", CONSOLE_TEXT_COLOUR, sx * 14.0f, inputY, CONSOLE_TEXT_SIZE, false, false);
    DrawScreenText(input, CONSOLE_TEXT_COLOUR, sx * 22.0f, inputY, CONSOLE_TEXT_SIZE, false, false);

    // The renderer this build draws with, in place of the original's API name.
    char version[192];
    const char* renderer = plat::GetGlRendererName();
    std::snprintf(version, sizeof(version), "%s, Corvex 7, OpenGL%s%s", VERSION_TEXT, renderer[0] ? ", " : "",
                  renderer);
    DrawScreenText(version, VERSION_COLOUR, sx * 980.0f,
                   static_cast<float>(g_Settings.ScreenHeight) * 0.5f - sy * 16.0f, CONSOLE_TEXT_SIZE, false, true);
}

void EConsole::RenderRecentLines()
{
    // The count is a console variable: it is held to the ring's lines.
    int32_t n = numconsolelines;
    if (n < 0)
        n = 0;
    if (n > CONSOLE_RING_LINES)
        n = CONSOLE_RING_LINES;
    const float sy = g_Settings.UIScaleY;
    for (int32_t i = 0; i < n; ++i) {
        const char* line = m_Ring[CONSOLE_RING_LINES - n + i];
        if (!line[0])
            continue;
        const float y = sy * 14.0f * static_cast<float>(i);
        if (n == 1)
            DrawScreenText(line, SHADOW_COLOUR, 3.0f, y + 1.0f, CONSOLE_TEXT_SIZE, false, false);
        DrawScreenText(line, RECENT_COLOUR, 2.0f, y, CONSOLE_TEXT_SIZE, false, false);
    }
}
