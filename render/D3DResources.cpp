// The device's shared samplers and its two small buffer helpers.
#include "render/D3DMain.h"

#include "core/console/Console.h"

#include <cfloat>

namespace D3DMain {

namespace {

// Negative, so a finer mip level is chosen: a computed level of 2.0 is sampled at 1.3.
constexpr float SHARPER_MIP_BIAS = -0.7f;
constexpr uint32_t ANISOTROPY = 8;

// What every shared sampler has in common: wrap addressing, the whole mip
// range, a transparent black border.
plat::gpu::SamplerDesc WrapSampler()
{
    plat::gpu::SamplerDesc desc;
    desc.addressU = desc.addressV = desc.addressW = plat::gpu::AddressMode::Wrap;
    desc.minLod = 0.0f;
    desc.maxLod = FLT_MAX;
    for (float& channel : desc.borderColour)
        channel = 0.0f;
    // Comparison is off by default; CreateSamplers switches it on, with its own function, for the
    // one sampler that needs it.
    desc.comparison = false;
    desc.compareFunc = plat::gpu::CompareFunc::Never;
    return desc;
}

// A missing device and a failed creation end alike, with a console line and null. CreateSamplers
// returns nothing, so CreateDevice still succeeds and the sampler's global stays null.
plat::gpu::Sampler* MakeSampler(const plat::gpu::SamplerDesc& desc, const char* failure)
{
    plat::gpu::Sampler* sampler = g_pDevice ? g_pDevice->CreateSampler(desc) : nullptr;
    if (!sampler)
        Console.Print(failure);
    return sampler;
}

} // namespace

// Needs g_pDevice, so CreateDevice calls it after the device exists. The globals are overwritten
// without a release; D3DMain::Release has to come before another call.
void CreateSamplers()
{
    using plat::gpu::Filter;

    plat::gpu::SamplerDesc point = WrapSampler();
    point.minFilter = point.magFilter = point.mipFilter = Filter::Point;
    g_pPointSampler = MakeSampler(point, "Failed to create Point Sampler");

    plat::gpu::SamplerDesc linear = WrapSampler();
    linear.minFilter = linear.magFilter = linear.mipFilter = Filter::Linear;
    linear.mipLodBias = SHARPER_MIP_BIAS;
    g_pLinearSampler = MakeSampler(linear, "Failed to create Linear Sampler");

    plat::gpu::SamplerDesc anisotropic = WrapSampler();
    anisotropic.anisotropic = true;
    anisotropic.maxAnisotropy = ANISOTROPY;
    anisotropic.mipLodBias = SHARPER_MIP_BIAS;
    g_pAnisotropicSampler = MakeSampler(anisotropic, "Failed to create Anisotropic Sampler");

    // A lookup passes where the reference is less than or equal to the stored value: 0.40 against
    // 0.50 passes, 0.60 does not. Linear minification and magnification blend the results of
    // neighbouring texels, which softens the edge.
    plat::gpu::SamplerDesc comparison = WrapSampler();
    comparison.minFilter = comparison.magFilter = Filter::Linear;
    comparison.mipFilter = Filter::Point;
    comparison.comparison = true;
    comparison.compareFunc = plat::gpu::CompareFunc::LessEqual;
    g_pComparisonSampler = MakeSampler(comparison, "Failed to create Comparison Sampler");
}

GResult CreateVertexBuffer(uint32_t byteWidth, plat::gpu::Usage usage, plat::gpu::Buffer** buffer)
{
    if (!buffer)
        return G_INVALIDARG;
    // No initial data is given, so the contents have to be written before the buffer is drawn
    // from. On failure the caller's pointer becomes null, except when the pointer's own address
    // was null.
    plat::gpu::BufferDesc desc;
    desc.byteWidth = byteWidth;
    desc.usage = usage;
    desc.bindFlags = plat::gpu::BIND_VERTEX_BUFFER;
    *buffer = g_pDevice ? g_pDevice->CreateBuffer(desc, nullptr) : nullptr;
    return *buffer ? G_OK : G_FAIL;
}

// Discarding gives up the buffer's old contents, so the caller writes everything it will draw, not
// just what changed.
GResult MapDiscard(plat::gpu::Context* context, plat::gpu::Buffer* buffer, void** data)
{
    if (!context || !buffer || !data)
        return -1;
    *data = context->MapDiscard(buffer);
    return *data ? G_OK : G_FAIL;
}

} // namespace D3DMain
