// The loading screen: a picture of the world being loaded and a progress bar,
// drawn by the loading code itself while no frames run.
//
// Stand-in until the loading screen is built (engine core): nothing is drawn.
// The loading-screen unit replaces this one.
#pragma once

// Draws one loading frame (at most one every 0.05 s); presents it when asked.
void DrawLoadingScreen(bool present);
