#include "world/Dialogs.h"

// Plain data, constant-initialised: usable before the global objects are built.
strDialogState g_DialogState;

void ResetLevelDialogues() { g_DialogState = strDialogState{}; }

void UpdateDialogs() {}

void StopDialog()
{
    g_DialogState.bPhaseActive = false;
}
