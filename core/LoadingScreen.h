// The loading screen: a picture of the world being loaded and a progress bar,
// drawn by the loading code itself while no frames run.
//
// Stand-in until the loading screen is built (engine core): nothing is drawn.
// The loading-screen unit replaces this one.
#pragma once

// Draws one loading frame (at most one every 0.05 s); presents it when asked.
void DrawLoadingScreen(bool present);
// A world starts: the loading picture of the world file is chosen (nothing
// for a null name).
void StartLoadingScreen(const char* worldFileName);
// One step of the loading progress bar.
void StepLoadingProgress();
// Releases the loading picture and the progress bar.
void ReleaseLoadingScreen();
// The credits roll: marked not built (world entry), advanced while shown.
void ResetCredits();
void UpdateCredits();
