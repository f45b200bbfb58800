#include "player/Player.h"

#include "core/Engine.h"
#include "render/Camera.h"

void CPlayer::UpdateFootCamera()
{
    // Until the walking camera is in, the camera stands at the world's
    // object named "home", looking along its orientation.
    const HOBJECT home = Engine.FindObjectByName("home", false, false);
    if (!home)
        return;
    SetCameraPosition(&home->vPosition);
    SetCameraTransform(&home->Orientation);
}

void CPlayer::UpdateFootCameraPosition() {}

void CPlayer::UpdateHeadMotion() {}
