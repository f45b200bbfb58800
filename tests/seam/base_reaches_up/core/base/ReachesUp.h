// A file of the engine core's floor that reaches up into the renderer: the
// seam check must refuse it (test PlatformSeamRefusesBaseReachingUp).
#pragma once

#include "core/base/Random.h"
#include "platform/math/VMath.h"
#include "render/frame/Camera.h"
