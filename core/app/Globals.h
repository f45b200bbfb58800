// The global objects of the game, constructed in one place in the game's
// construction order (Globals.cpp) after the command line has been read, and
// destroyed in the reverse order.
#pragma once

void ConstructGlobals();
void DestroyGlobals();
bool GlobalsConstructed();
