// The display modes the machine offers for full screen: the list the video
// options page steps through, the mode in use, and the resolution that
// "video.cfg" stores.
#pragma once

#include "platform/window/Window.h"

#include <cstdint>
#include <vector>

constexpr int MAX_RESOLUTIONS = 128;
constexpr int DISPLAY_MODE_NAME = 32;
// Smallest mode the game offers.
constexpr uint32_t MIN_DISPLAY_MODE_WIDTH = 1024;
constexpr uint32_t MIN_DISPLAY_MODE_HEIGHT = 720;
// The mode used when the machine offers none.
constexpr uint32_t FALLBACK_DISPLAY_WIDTH = 1024;
constexpr uint32_t FALLBACK_DISPLAY_HEIGHT = 768;

struct strDisplayMode {
    uint32_t width;
    uint32_t height;
    char name[DISPLAY_MODE_NAME];   // "%ux%u"
};

extern strDisplayMode DisplayModes[MAX_RESOLUTIONS];
extern int32_t NumDisplayModes;
extern int32_t CurrentDisplayMode;   // index into DisplayModes of the mode in use
// The resolution "video.cfg" stores: the full-screen mode chosen at start-up
// (in a window, the size the file had), or what the options page stepped to.
extern uint32_t VideoModeWidth;
extern uint32_t VideoModeHeight;

// Fills the list from the display's modes and returns the mode to use: the
// entry equal to ScreenWidth x ScreenHeight when listed, else the last
// (largest) one, else 1024 x 768.
void GetDisplayModes(uint32_t* width, uint32_t* height);

// GetDisplayModes over a given mode list (ascending, as ListDisplayModes
// gives it): modes below 1024 x 720 and repeated sizes are left out, at most
// MAX_RESOLUTIONS are kept, and the mode to use is chosen as above.
void FillDisplayModes(const std::vector<plat::DisplayMode>& modes, uint32_t* width, uint32_t* height);
