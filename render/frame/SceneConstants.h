// The frame's scene constants: light, fog, exposure and the camera position
// (CBSceneParams), and the wind (CBMovementParams), built from the
// environment's values, the console values, the settings and the camera.
// ERenderer::UpdateFrameConstants uploads both once a frame.
#pragma once

#include "render/frame/FrameConstants.h"

class ERenderer;

// The exposure base added for the time of day and the rain amount: at night
// (hour below 5 or above 20) 0.15 + rain x 0.05, by day rain x 0.2.
float ExposureAdd(float hour, float rain);

// CBSceneParams of the current environment, camera and settings.
CBSceneParams BuildSceneParams();
// The scene constants the frame uploaded last (zero before the first).
const CBSceneParams& UploadedSceneParams();
// 0.1 x sin of the renderer's four wind phases.
CBMovementParams BuildMovementParams(const ERenderer& renderer);
