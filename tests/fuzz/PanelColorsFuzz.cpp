// The HUD colours' file: "scripts\panel_colors.txt" into the five colours.
// Any text reads without harm, the same text gives the same colours, and a
// text without a digit gives five zeros.
#include "tests/fuzz/FuzzTarget.h"

#include "ui/Panel.h"

#include <algorithm>
#include <cctype>

FUZZ_TARGET(panel_colors_txt)(const uint8_t* data, size_t size)
{
    fuzz::WriteGameFile("scripts\\panel_colors.txt", data, size);
    std::fill(PanelColors, PanelColors + PANEL_COLORS, 0xDEADBEEFu);
    CPanel::ReadColorsFile();
    uint32_t first[PANEL_COLORS];
    std::copy(PanelColors, PanelColors + PANEL_COLORS, first);
    CPanel::ReadColorsFile();
    FUZZ_CHECK(std::equal(first, first + PANEL_COLORS, PanelColors));
    if (std::none_of(data, data + size, [](uint8_t b) { return std::isdigit(b) != 0; }))
        FUZZ_CHECK(std::all_of(PanelColors, PanelColors + PANEL_COLORS, [](uint32_t c) { return c == 0; }));
    std::copy(PANEL_DEFAULT_COLORS, PANEL_DEFAULT_COLORS + PANEL_COLORS, PanelColors);
}
