// The console commands that work on the engine's object table: listing
// objects by name or by distance from the camera, and finding an object to
// move the player or his free camera to. Each logs through the console it is
// given. Main thread only.
#pragma once

#include "core/objects/ObjectHandle.h"

class EConsole;

// The object the player is moved to by name: the first active object below
// the sprite slots whose name equals the text ignoring the case of A-Z.
HOBJECT FindConsoleObject(const char* name);
// "%s: %s" with the file name and the name of every active mesh and skinned
// mesh whose position is within the distance of the camera.
void ConsoleListObjects(EConsole& console, float distance);
// The name and the file name, joined by ": ", of every active object of the
// table whose name contains the mask (ContainsNoCase).
void ConsoleListObjectsWithMask(EConsole& console, const char* mask);
// Moves the player to the object's position raised by 64; nothing when no
// object has the name.
void ConsoleTeleport(const char* objectName);
// Puts the player, whose point is the free camera in free flight, at the
// object's position; false when no object has the name.
bool ConsoleGoto(const char* objectName);
