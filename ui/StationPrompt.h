// Stand-in for the HUD's station prompt until the menus and HUD work
// replaces it: the text the HUD shows while the player stands at a station.
// Main thread only.
#pragma once

namespace StationPrompt {

// The prompt of the current station's kind; empty when the player stands at
// none.
const char* Text();

} // namespace StationPrompt
