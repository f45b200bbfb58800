// The developer console's opening and its start-up state.
//
// Stand-in until the developer console is built (engine core): opening
// follows the console's rules for when it may open, leaves keyboard direct
// mode and registers the vocabulary; there is no overlay, typing or history
// yet. The developer-console unit replaces this one.
#pragma once

// Engine initialisation: the console's input state is cleared.
void ResetDeveloperConsole();
// Opens the console unless it is open, "WarzywnikEnable" is off or the menu
// is shown.
void OpenDeveloperConsole();
// World leave with the console open: the console's own device object.
void ReleaseDeveloperConsoleObject();
