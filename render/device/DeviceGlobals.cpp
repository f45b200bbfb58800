/*
 * Defines the process-wide device pointers. They start as null constants, so code that tests one
 * before start-up has filled it, as the sampler and buffer helpers do with g_pDevice, sees null.
 */
#include "render/device/DeviceGlobals.h"

plat::gpu::Device* g_pDevice = nullptr;
plat::gpu::Context* pImmediateContext = nullptr;
CSwapChain* g_pSwapChain = nullptr;
plat::gpu::RenderTargetView* g_pRenderTargetView = nullptr;
plat::gpu::Texture* g_pDepthStencil = nullptr;
plat::gpu::DepthStencilView* g_pDepthStencilView = nullptr;
plat::gpu::DepthStencilView* g_pDepthReadOnlyView = nullptr;
plat::gpu::ShaderResourceView* g_pSRView = nullptr;

plat::gpu::Sampler* g_pPointSampler = nullptr;
plat::gpu::Sampler* g_pLinearSampler = nullptr;
plat::gpu::Sampler* g_pAnisotropicSampler = nullptr;
plat::gpu::Sampler* g_pComparisonSampler = nullptr;
