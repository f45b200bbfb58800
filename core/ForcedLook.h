// The forced camera look: the camera sits in one object and looks at
// another (an action's "action_camera_position_mesh"); the object the
// camera sits in is hidden while it lasts.
//
// Stand-in until the engine camera is built: only the state and its undo
// exist here; EEngine::ForceCameraToLook and StartActionCamera record their
// calls (core/StandInCalls.h) and start nothing. The engine-camera unit
// replaces this one.
#pragma once

#include "core/ObjectHandle.h"

#include <cstdint>

struct strForcedLook {
    HOBJECT hFrom = nullptr;     // the object the camera sits in
    HOBJECT hAt = nullptr;       // the object it looks at
    uint32_t dwSavedFlags = 0;   // the flags of hFrom before the look
};

extern strForcedLook g_ForcedLook;

struct strActionContext;

// Starts the action camera from the object's action (its camera positioning).
void StartActionCamera(HOBJECT object, strActionContext* context);

// Ends the forced look (world leave): the "from" object gets its saved flags
// back and both objects are forgotten. Logs "EEngine::ForceCameraToLook"
// when "Debug" exceeds 2.
void EndForcedCameraLook();
