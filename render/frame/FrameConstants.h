// The C++ side of the shared constant buffers the effects read (declared in
// "shaders\common.hlsli"). Each struct is the byte image uploaded with
// UpdateSubresource, laid out so that std140 (what the GL side of the shaders
// uses) and the HLSL packing agree: every float3 starts a 16-byte row and a
// lone float may share its row. Matrices are stored transposed.
#pragma once

#include "platform/math/VMath.h"

#include <cstddef>
#include <cstdint>

// Register b0: the camera's and the two sky-light shadow maps' view x
// projection of the frame.
struct CBMatrices {
    vm::Float4x4 mViewProj;
    vm::Float4x4 mShadowNearProj;
    vm::Float4x4 mShadowFarProj;
};
static_assert(sizeof(CBMatrices) == 192, "CBMatrices size");
static_assert(offsetof(CBMatrices, mShadowNearProj) == 64 && offsetof(CBMatrices, mShadowFarProj) == 128,
              "CBMatrices layout");

// Register b0 of the mini-map and mirror views: the same layout.
struct CBMatricesSimple {
    vm::Float4x4 mViewProj;
    vm::Float4x4 mShadowNearProj;
    vm::Float4x4 mShadowFarProj;
};
static_assert(sizeof(CBMatricesSimple) == 192, "CBMatricesSimple size");

// Register b1: light, fog and exposure of the frame.
struct CBSceneParams {
    vm::Float3 vSkyLightDir;       // normalised
    float fPad0;
    vm::Float3 vSkyLightColour;    // colour x intensity
    float fPad1;
    vm::Float3 vAmbientColour;
    float fPad2;
    vm::Float3 vFogColour;
    float fPad3;
    vm::Float3 vCameraPos;
    float fPad4;
    float fFogNear;
    float fFogInvRange;            // 1 / (far - near); 1 when far equals near
    float fFogMax;
    float fFogCone;
    float fTreeNormalAdjustment;
    float fExposure;
    float fBloomPower;
    float fBloomCone;
    float fShadowMapSize;          // 4096 or 2048
    float fPad5[3];
};
static_assert(sizeof(CBSceneParams) == 128, "CBSceneParams size");
static_assert(offsetof(CBSceneParams, vSkyLightColour) == 16 && offsetof(CBSceneParams, vAmbientColour) == 32 &&
                  offsetof(CBSceneParams, vFogColour) == 48 && offsetof(CBSceneParams, vCameraPos) == 64 &&
                  offsetof(CBSceneParams, fFogNear) == 80 && offsetof(CBSceneParams, fFogInvRange) == 84 &&
                  offsetof(CBSceneParams, fFogMax) == 88 && offsetof(CBSceneParams, fFogCone) == 92 &&
                  offsetof(CBSceneParams, fTreeNormalAdjustment) == 96 &&
                  offsetof(CBSceneParams, fExposure) == 100 && offsetof(CBSceneParams, fBloomPower) == 104 &&
                  offsetof(CBSceneParams, fBloomCone) == 108 && offsetof(CBSceneParams, fShadowMapSize) == 112,
              "CBSceneParams layout");

// Register b2: one texture's material parameters (32 bytes).
struct CBTextureParams {
    float fSpecular;               // 1 when specular, else 0
    float fSpecularPower;          // 1 when not specular
    float fDetailDensity;
    float fPad0;                   // always 0
    int32_t iHasEnvironment;
    int32_t iHasDetail;
    int32_t iDetailAsNormal;
    float fNormalDensity;
};
static_assert(sizeof(CBTextureParams) == 32, "CBTextureParams size");
static_assert(offsetof(CBTextureParams, iHasEnvironment) == 16 && offsetof(CBTextureParams, fNormalDensity) == 28,
              "CBTextureParams layout");

// Register b3 (vertex stage): 0.1 x sin of the wind phases of the frame.
struct CBMovementParams {
    float fWindMain0;
    float fWindSecond0;
    float fWindMain1;
    float fWindSecond1;
};
static_assert(sizeof(CBMovementParams) == 16, "CBMovementParams size");
