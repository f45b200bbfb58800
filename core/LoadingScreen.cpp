/*
 * Empty bodies: every call returns at once and ignores its arguments.
 */
#include "core/LoadingScreen.h"

void DrawLoadingScreen(bool) {}

void StartLoadingScreen(const char*) {}
void StepLoadingProgress() {}
void ReleaseLoadingScreen() {}
void ResetCredits() {}
void UpdateCredits() {}
