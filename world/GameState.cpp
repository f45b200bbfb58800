#include "world/GameState.h"

// Plain data: usable before the global objects are built.
strGameState g_GameState;
