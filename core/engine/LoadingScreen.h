// The loading screen: while a world loads the main loop runs no frames, so
// the loading code itself draws now and then a picture of the world being
// loaded and a progress bar that fills as objects are made. The step total
// is estimated from the world file's "mesh" lines before loading starts.
// The credits roll lives beside it in the console object (Credits.cpp).
// Main thread only.
#pragma once

#include <cstdint>

// Loading frames are at least this far apart.
constexpr double LOADING_DRAW_INTERVAL = 0.05;
// Steps of a world besides its "mesh" lines.
constexpr int32_t LOADING_BASE_STEPS = 321;

// A world starts (before its file is read): the steps are counted from the
// file, the world's picture and the bar are made and one frame is drawn.
// Nothing for a null name; a file that cannot be opened leaves the screen
// inactive.
void StartLoadingScreen(const char* worldFileName);
// One loading step (each object the engine adds, the game's render); a frame
// is drawn when the progress enters a new eighth.
void StepLoadingProgress();
// Draws one loading frame when 0.05 s have passed since the last (never in
// the menu or once the HUD has taken over); presents it when asked.
void DrawLoadingScreen(bool present);
// The progress-bar part of a loading frame.
void DrawLoadingBar();
// The world's start-up frame 39: the pictures are released and the loading
// screen is inactive.
void ReleaseLoadingScreen();

// The credits roll: built once from the language texts, drawn scrolling up
// over a darkened screen while the world-script variable "credits" is set.
void BuildCredits();
void DrawCredits();
// Each frame of the game's render while "credits" is set (the caller tests it).
void UpdateCredits();
// World entry: the roll is built again the next time it is shown.
void ResetCredits();
