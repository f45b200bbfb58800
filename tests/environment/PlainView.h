// The drawing tests' plain views: an orthographic camera straight above the
// origin, and scene constants lit by the ambient light alone, without fog,
// so a texture shows its own colours on the screen.
#pragma once

#include "platform/gpu/Context.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/Camera.h"
#include "render/frame/FrameConstants.h"

namespace tvtest {

// White ambient light from straight above, no fog, the camera at `camera`.
inline void SetPlainScene(plat::gpu::Context* context, const vm::Float3& camera)
{
    CBSceneParams scene{};
    scene.vSkyLightDir = {0.0f, -1.0f, 0.0f};
    scene.vAmbientColour = {1.0f, 1.0f, 1.0f};
    scene.vCameraPos = camera;
    scene.fFogNear = 1000.0f;
    scene.fFogInvRange = 1.0f;
    context->UpdateSubresource(g_pCBSceneParams, &scene);
}

// The camera 10 above the origin looking straight down, +z up the screen,
// `width` x `height` units across, with the plain scene.
inline void LookStraightDown(plat::gpu::Context* context, float width, float height)
{
    vm::StoreFloat4x4(g_Camera.mView,
                      vm::MatrixLookAtLH(vm::Vector{0.0f, 10.0f, 0.0f, 1.0f}, vm::Vector{0.0f, 0.0f, 0.0f, 1.0f},
                                         vm::Vector{0.0f, 0.0f, 1.0f, 0.0f}));
    vm::StoreFloat4x4(g_Camera.mProjection, vm::MatrixOrthographicLH(width, height, 0.1f, 100.0f));
    UpdateFrustumPlanes();
    SetPlainScene(context, {0.0f, 10.0f, 0.0f});
}

} // namespace tvtest
