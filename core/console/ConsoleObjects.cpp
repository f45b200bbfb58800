/*
 * Runs the console's object commands against the engine's object table. The two listings scan its
 * slots, skip inactive ones and print each match through the console they are given. The two moves
 * look an object up by name and pass a position to the player; an unknown name changes nothing.
 */
#include "core/console/ConsoleObjects.h"

#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "player/Player.h"
#include "render/frame/Camera.h"

#include <cstdio>

namespace {

// Height above the object a teleported player arrives at.
constexpr float TELEPORT_RAISE = 64.0f;

void PrintPair(EConsole& console, const char* first, const char* second)
{
    char line[OBJECT_FILE_NAME + OBJECT_NAME + 8];
    std::snprintf(line, sizeof(line), "%s: %s", first, second);
    console.Print(line);
}

} // namespace

HOBJECT FindConsoleObject(const char* name) { return Engine.FindObjectByName(name, false, false); }

void ConsoleListObjects(EConsole& console, float distance)
{
    const vm::Float3 eye = g_Camera.vPosition;
    // FIRST_LIGHT itself is excluded.
    for (int32_t slot = FIRST_MESH; slot < FIRST_LIGHT; ++slot) {
        const strObject& object = Engine.m_hObjects[slot];
        if (!object.bActive)
            continue;
        const float dx = object.vPosition.x - eye.x;
        const float dy = object.vPosition.y - eye.y;
        const float dz = object.vPosition.z - eye.z;
        // Comparing squares saves the root: at distance 10 an offset of (6, 8, 0) gives 100 and is
        // listed. Squaring loses the sign, so without the second test -10 would act like 10.
        if (dx * dx + dy * dy + dz * dz <= distance * distance && distance >= 0.0f)
            PrintPair(console, object.szFileName, object.szName);
    }
}

void ConsoleListObjectsWithMask(EConsole& console, const char* mask)
{
    // An empty mask lists nothing, because ContainsNoCase is false for an empty part.
    for (const strObject& object : Engine.m_hObjects)
        if (object.bActive && ContainsNoCase(object.szName, mask))
            PrintPair(console, object.szName, object.szFileName);
}

void ConsoleTeleport(const char* objectName)
{
    const HOBJECT object = FindConsoleObject(objectName);
    if (!object)
        return;
    // Only y is raised: an object at (10, 0, 5) gives (10, 64, 5).
    const vm::Float3 target{object->vPosition.x, object->vPosition.y + TELEPORT_RAISE, object->vPosition.z};
    Player.TeleportTo(&target);
}

bool ConsoleGoto(const char* objectName)
{
    const HOBJECT object = FindConsoleObject(objectName);
    if (!object)
        return false;
    // In free flight the camera is the player's point.
    Player.TeleportTo(&object->vPosition);
    return true;
}
