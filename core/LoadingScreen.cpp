#include "core/LoadingScreen.h"

void DrawLoadingScreen(bool) {}
