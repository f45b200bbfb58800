/*
 * Builds the list of full-screen sizes and picks the one to use. Both public functions pass
 * through the same steps: reset the list and preset the fallback size, add the usable modes, then
 * choose among them. The result lives in DisplayModes, NumDisplayModes and CurrentDisplayMode,
 * while the chosen size goes back through the two pointers, which must not be null.
 */
#include "render/device/DisplayModes.h"

#include "core/console/Console.h"
#include "core/engine/Settings.h"

#include <cstdio>

strDisplayMode DisplayModes[MAX_RESOLUTIONS] = {};
int32_t NumDisplayModes = 0;
int32_t CurrentDisplayMode = 0;
uint32_t VideoModeWidth = 0;
uint32_t VideoModeHeight = 0;

namespace {

bool IsListed(uint32_t width, uint32_t height)
{
    for (int32_t i = 0; i < NumDisplayModes; ++i)
        if (DisplayModes[i].width == width && DisplayModes[i].height == height)
            return true;
    return false;
}

void ClearList(uint32_t* width, uint32_t* height)
{
    *width = FALLBACK_DISPLAY_WIDTH;
    *height = FALLBACK_DISPLAY_HEIGHT;
    // Old entries stay in the array; only the count makes them invalid, so readers must stop at
    // NumDisplayModes.
    NumDisplayModes = 0;
    CurrentDisplayMode = 0;
}

void AddModes(const std::vector<plat::DisplayMode>& modes)
{
    char line[64];
    for (const plat::DisplayMode& mode : modes) {
        // Tested before the filters below, so once the list is full the next mode ends the loop,
        // even a repeated or too small one.
        if (NumDisplayModes >= MAX_RESOLUTIONS) {
            Console.Print("MAX_RESOLUTIONS exceeded!");
            break;
        }
        // Must precede the casts: -1 would become 4294967295 and pass the minimum size test.
        if (mode.width < 0 || mode.height < 0)
            continue;
        const uint32_t w = static_cast<uint32_t>(mode.width);
        const uint32_t h = static_cast<uint32_t>(mode.height);
        // Refresh rates and pixel formats of one size collapse into one entry.
        if (w < MIN_DISPLAY_MODE_WIDTH || h < MIN_DISPLAY_MODE_HEIGHT || IsListed(w, h))
            continue;
        strDisplayMode& entry = DisplayModes[NumDisplayModes++];
        entry.width = w;
        entry.height = h;
        std::snprintf(entry.name, sizeof(entry.name), "%ux%u", w, h);
        std::snprintf(line, sizeof(line), "dodaje do listy %ux%u", w, h);
        Console.Print(line);
    }
}

void ChooseMode(uint32_t* width, uint32_t* height)
{
    // With an empty list the fallback size set by ClearList stands, and index 0 names no valid
    // entry.
    if (NumDisplayModes == 0)
        return;
    // With 1024x768, 1280x720 and 1920x1080 listed, a stored 1280x720 gives index 1, while an
    // unlisted 1600x900 falls through to index 2.
    for (int32_t i = 0; i < NumDisplayModes; ++i) {
        if (DisplayModes[i].width == g_Settings.ScreenWidth && DisplayModes[i].height == g_Settings.ScreenHeight) {
            CurrentDisplayMode = i;
            *width = DisplayModes[i].width;
            *height = DisplayModes[i].height;
            char line[96];
            std::snprintf(line, sizeof(line), "Znalazlem na liscie aktualna rozdzielczosc: %ux%u", *width, *height);
            Console.Print(line);
            return;
        }
    }
    // The list is ascending: the last entry is the largest mode.
    CurrentDisplayMode = NumDisplayModes - 1;
    *width = DisplayModes[CurrentDisplayMode].width;
    *height = DisplayModes[CurrentDisplayMode].height;
}

} // namespace

void FillDisplayModes(const std::vector<plat::DisplayMode>& modes, uint32_t* width, uint32_t* height)
{
    ClearList(width, height);
    AddModes(modes);
    ChooseMode(width, height);
}

void GetDisplayModes(uint32_t* width, uint32_t* height)
{
    // Done before the query so that a failed one still returns the fallback size with an empty
    // list.
    ClearList(width, height);
    std::vector<plat::DisplayMode> modes;
    if (!plat::ListDisplayModes(&modes)) {
        Console.Print("FAILED to CreateDXGIFactory");
        return;
    }
    LogStr2("Adapter: ", plat::GetGlRendererName());
    FillDisplayModes(modes, width, height);
}
