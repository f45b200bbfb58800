// Where a world point lands on a screen of the given size, through the
// camera's view and projection.
#pragma once

#include "platform/math/VMath.h"
#include "render/frame/Camera.h"

namespace worldtest {

// Pixels from the top-left corner; false when the point lies behind the
// camera.
inline bool ScreenPoint(const vm::Float3& p, int width, int height, float* x, float* y)
{
    const float in[4] = {p.x, p.y, p.z, 1.0f};
    float view[4] = {}, clip[4] = {};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            view[c] += in[r] * g_Camera.mView.m[r][c];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            clip[c] += view[r] * g_Camera.mProjection.m[r][c];
    if (clip[3] <= 0.01f)
        return false;
    *x = (clip[0] / clip[3] * 0.5f + 0.5f) * static_cast<float>(width);
    *y = (0.5f - clip[1] / clip[3] * 0.5f) * static_cast<float>(height);
    return true;
}

} // namespace worldtest
