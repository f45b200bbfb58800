// The developer console's entry points for the engine: the console itself
// (typing, history, completion, commands, drawing) is EConsole's, in
// DevConsole.cpp and DevConsoleRender.cpp.
#pragma once

// Engine initialisation: a fresh input line, cursor and history position.
void ResetDeveloperConsole();
// A fresh press of the console command: opens the console unless it is open,
// a level dialogue runs, "WarzywnikEnable" is off or the menu is shown; keys
// then arrive as window messages, and the vocabulary is registered again
// with its current values. The hour change reopens the console through it.
void OpenDeveloperConsole();
// World leave with the console open: the background's device buffer.
void ReleaseDeveloperConsoleObject();
