// The one rendering device of the process and the device-wide objects made
// with it at start-up (D3DMain::CreateDevice) and released at shut-down
// (D3DMain::Release). Every drawing unit creates its resources through
// g_pDevice and draws through pImmediateContext, on the main thread only.
#pragma once

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/GpuTypes.h"
#include "render/device/SwapChain.h"

extern plat::gpu::Device* g_pDevice;
extern plat::gpu::Context* pImmediateContext;
extern CSwapChain* g_pSwapChain;
// The back buffer's colour target, its depth texture, the depth-stencil view
// of it and a shader view of the same depth (post-processing reads scene depth
// through it). They belong to the device: never Release them.
extern plat::gpu::RenderTargetView* g_pRenderTargetView;
extern plat::gpu::Texture* g_pDepthStencil;
extern plat::gpu::DepthStencilView* g_pDepthStencilView;
extern plat::gpu::ShaderResourceView* g_pSRView;
// A read-only view of the same depth, made at start-up and released with the
// device: the deferred light volumes are depth tested through it while their
// shaders read the depth through g_pSRView. Null when it could not be made.
extern plat::gpu::DepthStencilView* g_pDepthReadOnlyView;

// The shared samplers (D3DMain::CreateSamplers); each stays null when its
// creation failed. All wrap in U, V and W.
extern plat::gpu::Sampler* g_pPointSampler;          // point filtering
extern plat::gpu::Sampler* g_pLinearSampler;         // linear, mip bias -0.7
extern plat::gpu::Sampler* g_pAnisotropicSampler;    // 8x anisotropic, mip bias -0.7
extern plat::gpu::Sampler* g_pComparisonSampler;     // depth compare less-equal, linear
