// The engine's camera step of a frame.
//
// Stand-in until the engine camera and the player are built (engine core,
// player): the camera stands at the world's object named "home", looking
// along its orientation; a world without one leaves the camera where it is.
// The per-object combined matrices come with the engine camera as well.
#include "core/Engine.h"

#include "render/Camera.h"

namespace {
// The object the camera stands at until the player's camera exists.
const char* const CAMERA_HOME_OBJECT = "home";
}

void EEngine::UpdateCamera()
{
    const HOBJECT home = FindObjectByName(CAMERA_HOME_OBJECT, false, false);
    if (!home)
        return;
    SetCameraPosition(&home->vPosition);
    SetCameraTransform(&home->Orientation);
}

void EEngine::UpdateMotionMatrices() {}
