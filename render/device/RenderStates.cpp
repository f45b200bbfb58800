// The shared rasterizer, blend and depth-stencil states and the frame's
// shared constant buffers, made once at start-up by the effect manager.
#include "render/effects/EffectMgr.h"

#include "core/console/Console.h"
#include "platform/gpu/Device.h"
#include "render/device/RenderStates.h"
#include "render/frame/FrameConstants.h"

// All of these are null until the create functions below run, and a creation that fails leaves its
// pointer null.
plat::gpu::RasterizerState* g_pRasterizerCullNone = nullptr;
plat::gpu::RasterizerState* g_pRasterizerCullBack = nullptr;
plat::gpu::BlendState* g_pBlendOpaque = nullptr;
plat::gpu::BlendState* g_pBlendAlpha2D = nullptr;
plat::gpu::BlendState* g_pBlendAlpha = nullptr;
plat::gpu::BlendState* g_pBlendAdditive = nullptr;
plat::gpu::BlendState* g_pBlendMultiply = nullptr;
plat::gpu::BlendState* g_pBlendStamp = nullptr;
plat::gpu::DepthStencilState* g_pDepthDefault = nullptr;
plat::gpu::DepthStencilState* g_pDepthNoWrite = nullptr;
plat::gpu::DepthStencilState* g_pDepthOffLights = nullptr;
plat::gpu::DepthStencilState* g_pDepthInsideLights = nullptr;
plat::gpu::DepthStencilState* g_pDepthOff = nullptr;
plat::gpu::Buffer* g_pCBMatrices = nullptr;
plat::gpu::Buffer* g_pCBMatricesSimple = nullptr;
plat::gpu::Buffer* g_pCBSceneParams = nullptr;
plat::gpu::Buffer* g_pCBMovementParams = nullptr;

namespace {

namespace gpu = plat::gpu;
using gpu::BlendFactor;

// Solid fill, clockwise front faces, no depth bias, depth clipping on, no
// scissor.
gpu::RasterizerDesc Rasterizer(gpu::CullMode cull)
{
    gpu::RasterizerDesc desc;
    desc.fill = gpu::FillMode::Solid;
    desc.cull = cull;
    desc.depthBias = 0;
    desc.depthBiasClamp = 0.0f;
    desc.slopeScaledDepthBias = 0.0f;
    desc.depthClip = true;
    desc.scissor = false;
    return desc;
}

// Render target 0 only, all four channels written.
gpu::BlendDesc Blend(bool enable, BlendFactor src, BlendFactor dest, BlendFactor srcAlpha, BlendFactor destAlpha)
{
    gpu::BlendDesc desc;
    // With independent blending off, target 0's settings apply to every bound render target, so
    // the other entries need no values.
    desc.independentBlend = false;
    gpu::TargetBlendDesc& t = desc.target[0];
    t.enable = enable;
    t.src = src;
    t.dest = dest;
    t.op = gpu::BlendOp::Add;
    t.srcAlpha = srcAlpha;
    t.destAlpha = destAlpha;
    t.opAlpha = gpu::BlendOp::Add;
    t.writeMask = gpu::COLOUR_WRITE_ALL;
    return desc;
}

// The stencil counts depth failures (front faces up, back faces down) in
// every shared depth-stencil state.
gpu::DepthStencilDesc Depth(bool test, bool write, gpu::CompareFunc func)
{
    // The stencil function is Always, so the stencil test rejects no pixel; only the depth result
    // decides which operation runs. With the depth test off nothing can fail it, so such a state
    // leaves the stencil values unchanged although stencil is enabled.
    gpu::DepthStencilDesc desc;
    desc.depthEnable = test;
    desc.depthWrite = write;
    desc.depthFunc = func;
    desc.stencilEnable = true;
    desc.stencilReadMask = 0xFF;
    desc.stencilWriteMask = 0xFF;
    desc.front = {gpu::StencilOp::Keep, gpu::StencilOp::Incr, gpu::StencilOp::Keep, gpu::CompareFunc::Always};
    desc.back = {gpu::StencilOp::Keep, gpu::StencilOp::Decr, gpu::StencilOp::Keep, gpu::CompareFunc::Always};
    return desc;
}

gpu::Buffer* ConstantBuffer(gpu::Device* device, uint32_t bytes, const char* failure)
{
    // Default usage without initial data: the contents are undefined until the first update, so a
    // buffer must be filled before a shader reads it.
    gpu::Buffer* buffer = device->CreateBuffer({bytes, gpu::Usage::Default, gpu::BIND_CONSTANT_BUFFER}, nullptr);
    if (!buffer)
        Console.Print(failure);
    return buffer;
}

} // namespace

// Needs m_pDevice set, as it is used without a test. The pointers are overwritten without
// releasing what they held, so a repeated call must come after ReleaseStates. A failure does not
// stop the function; the remaining states are still made.
void EEffectMgr::CreateStates()
{
    g_pRasterizerCullNone = m_pDevice->CreateRasterizerState(Rasterizer(gpu::CullMode::None));
    if (!g_pRasterizerCullNone)
        Console.Print("Failed to create rasterizer state for culling off!");
    g_pRasterizerCullBack = m_pDevice->CreateRasterizerState(Rasterizer(gpu::CullMode::Back));
    if (!g_pRasterizerCullBack)
        Console.Print("Failed to create rasterizer state for culling on!");

    // Blend and depth-stencil failures leave the state null, unreported.
    g_pBlendOpaque = m_pDevice->CreateBlendState(
        Blend(false, BlendFactor::One, BlendFactor::Zero, BlendFactor::One, BlendFactor::Zero));
    // Colour is mixed by source alpha: source 0.8 at alpha 0.25 over 0.4 gives 0.2 + 0.3 = 0.5.
    // The alpha channel is summed instead, so alpha 0.25 over 0.5 stores 0.75.
    const gpu::BlendDesc alpha =
        Blend(true, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, BlendFactor::One, BlendFactor::One);
    // The two alpha states share one description but come from separate create calls, so
    // ReleaseStates releases each pointer.
    g_pBlendAlpha2D = m_pDevice->CreateBlendState(alpha);
    g_pBlendAlpha = m_pDevice->CreateBlendState(alpha);
    // The source is multiplied by itself before it is added, which weakens dark colours more than
    // bright ones: 0.5 over 0.4 gives 0.25 + 0.4 = 0.65. Both alpha factors are zero, so the
    // target's alpha becomes 0.
    g_pBlendAdditive = m_pDevice->CreateBlendState(
        Blend(true, BlendFactor::SrcColour, BlendFactor::One, BlendFactor::Zero, BlendFactor::Zero));
    // The target is scaled by the source colour: source 0.5 over 0.4 gives 0.2, and white leaves
    // the colour unchanged. Alpha is written as 0 here too.
    g_pBlendMultiply = m_pDevice->CreateBlendState(
        Blend(true, BlendFactor::Zero, BlendFactor::SrcColour, BlendFactor::Zero, BlendFactor::Zero));
    // Mixes colour like the alpha states but keeps the alpha already in the target, since the
    // source alpha counts zero times and the target's once.
    g_pBlendStamp = m_pDevice->CreateBlendState(
        Blend(true, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, BlendFactor::Zero, BlendFactor::One));

    // Less rejects equal depth, so geometry drawn again at exactly the same depth does not pass.
    g_pDepthDefault = m_pDevice->CreateDepthStencilState(Depth(true, true, gpu::CompareFunc::Less));
    g_pDepthNoWrite = m_pDevice->CreateDepthStencilState(Depth(true, false, gpu::CompareFunc::Less));
    // The compare function has no effect here because the depth test is off.
    g_pDepthOffLights = m_pDevice->CreateDepthStencilState(Depth(false, false, gpu::CompareFunc::Greater));
    // The test is reversed: a pixel passes where the drawn surface lies at or behind the stored
    // depth. Over a stored 0.6, a face at 0.8 passes and one at 0.5 fails. Depth writes stay off,
    // so the scene depth is kept for later draws.
    g_pDepthInsideLights = m_pDevice->CreateDepthStencilState(Depth(true, false, gpu::CompareFunc::GreaterEqual));
    g_pDepthOff = m_pDevice->CreateDepthStencilState(Depth(false, false, gpu::CompareFunc::Always));
}

// Each size comes from the C++ struct, so a change to a struct resizes its buffer; the shaders'
// matching declaration must change with it. Like CreateStates, this overwrites the old pointers,
// so release them before calling it again.
void EEffectMgr::CreateConstantBuffers()
{
    g_pCBMatrices = ConstantBuffer(m_pDevice, sizeof(CBMatrices), "FAILED to create CBMatrices");
    g_pCBMatricesSimple = ConstantBuffer(m_pDevice, sizeof(CBMatricesSimple), "FAILED to create CBMatricesSimple");
    g_pCBSceneParams = ConstantBuffer(m_pDevice, sizeof(CBSceneParams), "FAILED to create CBSceneParams");
    g_pCBMovementParams = ConstantBuffer(m_pDevice, sizeof(CBMovementParams), "FAILED to create CBMovementParams");
}

// Mirrors CreateConstantBuffers: a buffer added there needs its release here. The states are not
// touched, as ReleaseStates handles them separately.
void EEffectMgr::ReleaseConstantBuffers()
{
    gpu::SafeRelease(g_pCBMatrices);
    gpu::SafeRelease(g_pCBMatricesSimple);
    gpu::SafeRelease(g_pCBSceneParams);
    gpu::SafeRelease(g_pCBMovementParams);
}

// Covers the thirteen states CreateStates makes: two rasterizer, six blend and five depth-stencil.
// A state added there must be added here as well, or it outlives this call.
void EEffectMgr::ReleaseStates()
{
    gpu::SafeRelease(g_pRasterizerCullNone);
    gpu::SafeRelease(g_pRasterizerCullBack);
    gpu::SafeRelease(g_pBlendOpaque);
    gpu::SafeRelease(g_pBlendAlpha2D);
    gpu::SafeRelease(g_pBlendAlpha);
    gpu::SafeRelease(g_pBlendAdditive);
    gpu::SafeRelease(g_pBlendMultiply);
    gpu::SafeRelease(g_pBlendStamp);
    gpu::SafeRelease(g_pDepthDefault);
    gpu::SafeRelease(g_pDepthNoWrite);
    gpu::SafeRelease(g_pDepthOffLights);
    gpu::SafeRelease(g_pDepthInsideLights);
    gpu::SafeRelease(g_pDepthOff);
}
