// The device's shared samplers and its two small buffer helpers.
#include "render/device/D3DMain.h"

#include "core/console/Console.h"

#include <cfloat>

namespace D3DMain {

namespace {

// A negative bias picks a more detailed mip than the texture footprint asks for: a computed level
// of 2.0 is sampled at 1.3.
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
    // While comparison is false the compare function has no effect; the Comparison case of
    // SharedSamplerDesc overrides both fields.
    desc.comparison = false;
    desc.compareFunc = plat::gpu::CompareFunc::Never;
    return desc;
}

plat::gpu::Sampler* MakeSampler(const plat::gpu::SamplerDesc& desc, const char* failure)
{
    // A missing device takes the same path as a failed creation: the message is printed and null
    // returned, with no call through a null pointer.
    plat::gpu::Sampler* sampler = g_pDevice ? g_pDevice->CreateSampler(desc) : nullptr;
    if (!sampler)
        Console.Print(failure);
    return sampler;
}

} // namespace

plat::gpu::SamplerDesc SharedSamplerDesc(ESharedSampler which)
{
    using plat::gpu::Filter;
    plat::gpu::SamplerDesc desc = WrapSampler();
    switch (which) {
    case ESharedSampler::Point:
        desc.minFilter = desc.magFilter = desc.mipFilter = Filter::Point;
        break;
    case ESharedSampler::Linear:
        desc.minFilter = desc.magFilter = desc.mipFilter = Filter::Linear;
        desc.mipLodBias = SHARPER_MIP_BIAS;
        break;
    case ESharedSampler::Anisotropic:
        desc.anisotropic = true;
        desc.maxAnisotropy = ANISOTROPY;
        desc.mipLodBias = SHARPER_MIP_BIAS;
        break;
    case ESharedSampler::Comparison:
        desc.minFilter = desc.magFilter = Filter::Linear;
        desc.mipFilter = Filter::Point;
        // The sampler returns the filtered results of the depth test instead of depths. With
        // reference 0.5 and equally weighted texels 0.4, 0.6, 0.7 and 0.8, three pass less-equal,
        // so the result is 0.75.
        desc.comparison = true;
        desc.compareFunc = plat::gpu::CompareFunc::LessEqual;
        break;
    }
    return desc;
}

void CreateSamplers()
{
    g_pPointSampler = MakeSampler(SharedSamplerDesc(ESharedSampler::Point), "Failed to create Point Sampler");
    g_pLinearSampler = MakeSampler(SharedSamplerDesc(ESharedSampler::Linear), "Failed to create Linear Sampler");
    g_pAnisotropicSampler =
        MakeSampler(SharedSamplerDesc(ESharedSampler::Anisotropic), "Failed to create Anisotropic Sampler");
    g_pComparisonSampler =
        MakeSampler(SharedSamplerDesc(ESharedSampler::Comparison), "Failed to create Comparison Sampler");
}

GResult CreateVertexBuffer(uint32_t byteWidth, plat::gpu::Usage usage, plat::gpu::Buffer** buffer)
{
    // Only this early return leaves *buffer unwritten; past it, a missing device and a failed
    // creation both store null and give G_FAIL.
    if (!buffer)
        return G_INVALIDARG;
    plat::gpu::BufferDesc desc;
    desc.byteWidth = byteWidth;
    desc.usage = usage;
    desc.bindFlags = plat::gpu::BIND_VERTEX_BUFFER;
    *buffer = g_pDevice ? g_pDevice->CreateBuffer(desc, nullptr) : nullptr;
    return *buffer ? G_OK : G_FAIL;
}

GResult MapDiscard(plat::gpu::Context* context, plat::gpu::Buffer* buffer, void** data)
{
    // On -1 the caller's pointer keeps its old value, whereas a failed map overwrites it with
    // null.
    if (!context || !buffer || !data)
        return -1;
    *data = context->MapDiscard(buffer);
    return *data ? G_OK : G_FAIL;
}

} // namespace D3DMain
