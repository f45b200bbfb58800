#include "core/ForcedLook.h"

#include "core/Console.h"
#include "core/Engine.h"
#include "core/Object.h"
#include "core/ObjectOps.h"
#include "core/Settings.h"
#include "core/StandInCalls.h"

#include <cstdio>

strForcedLook g_ForcedLook;

void EndForcedCameraLook()
{
    if (g_Settings.Debug > 2)
        Console.Print("EEngine::ForceCameraToLook");
    // Setting every flag bit restores the saved word whole; the visible byte
    // follows bit 0 and a mesh regaining bit 0x4 gets its matrices rebuilt.
    if (g_ForcedLook.hFrom)
        SetObjectFlags(g_ForcedLook.dwSavedFlags, g_ForcedLook.hFrom, 0xFFFFFFFFu);
    g_ForcedLook.hFrom = nullptr;
    g_ForcedLook.hAt = nullptr;
}

void EEngine::ForceCameraToLook(HOBJECT from, HOBJECT at)
{
    // The text names both objects: "from at".
    char text[2 * OBJECT_NAME + 1];
    std::snprintf(text, sizeof(text), "%s %s", from ? from->szName : "", at ? at->szName : "");
    NoteStandInCall("EEngine::ForceCameraToLook", text);
}

void StartActionCamera(HOBJECT object, strActionContext*)
{
    NoteStandInCall("StartActionCamera", object ? object->szName : "");
}
