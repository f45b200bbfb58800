// From a read DDS file to a texture on the GPU: the format and kind the GPU
// layer gives each described texture, the upload of every subresource, and
// the reader's entry point.
#include "render/textures/DdsReader.h"

#include "platform/gpu/Device.h"

namespace {

namespace gpu = plat::gpu;

struct strGpuFormatRow {
    ETextureFormat format;
    gpu::Format gpuFormat;
};

// Every upload format the GPU layer has a form for. The formats converted on
// the CPU (ETextureUpload::ToRGBA8) arrive here as R8G8B8A8.
constexpr strGpuFormatRow GPU_FORMATS[] = {
    {ETextureFormat::R32G32B32A32_FLOAT, gpu::Format::Rgba32F},
    {ETextureFormat::R32G32B32A32_UINT, gpu::Format::Rgba32U},
    {ETextureFormat::R32G32B32_FLOAT, gpu::Format::Rgb32F},
    {ETextureFormat::R16G16B16A16_FLOAT, gpu::Format::Rgba16F},
    {ETextureFormat::R16G16B16A16_UNORM, gpu::Format::Rgba16},
    {ETextureFormat::R16G16B16A16_SNORM, gpu::Format::Rgba16Snorm},
    {ETextureFormat::R32G32_FLOAT, gpu::Format::Rg32F},
    {ETextureFormat::R10G10B10A2_UNORM, gpu::Format::Rgb10A2},
    {ETextureFormat::R8G8B8A8_UNORM, gpu::Format::Rgba8},
    {ETextureFormat::R8G8B8A8_UNORM_SRGB, gpu::Format::Rgba8Srgb},
    {ETextureFormat::R16G16_FLOAT, gpu::Format::Rg16F},
    {ETextureFormat::R16G16_UNORM, gpu::Format::Rg16},
    {ETextureFormat::R32_FLOAT, gpu::Format::R32F},
    {ETextureFormat::R8G8_UNORM, gpu::Format::Rg8},
    {ETextureFormat::R16_FLOAT, gpu::Format::R16F},
    {ETextureFormat::R16_UNORM, gpu::Format::R16},
    {ETextureFormat::R8_UNORM, gpu::Format::R8},
    {ETextureFormat::BC1_UNORM, gpu::Format::Bc1},
    {ETextureFormat::BC1_UNORM_SRGB, gpu::Format::Bc1Srgb},
    {ETextureFormat::BC2_UNORM, gpu::Format::Bc2},
    {ETextureFormat::BC2_UNORM_SRGB, gpu::Format::Bc2Srgb},
    {ETextureFormat::BC3_UNORM, gpu::Format::Bc3},
    {ETextureFormat::BC3_UNORM_SRGB, gpu::Format::Bc3Srgb},
    {ETextureFormat::BC4_UNORM, gpu::Format::Bc4},
    {ETextureFormat::BC4_SNORM, gpu::Format::Bc4Snorm},
    {ETextureFormat::BC5_UNORM, gpu::Format::Bc5},
    {ETextureFormat::BC5_SNORM, gpu::Format::Bc5Snorm},
    {ETextureFormat::B5G6R5_UNORM, gpu::Format::Rgb565},
    {ETextureFormat::B5G5R5A1_UNORM, gpu::Format::Bgr5A1},
    {ETextureFormat::B8G8R8A8_UNORM, gpu::Format::Bgra8},
    {ETextureFormat::B8G8R8A8_UNORM_SRGB, gpu::Format::Bgra8Srgb},
    {ETextureFormat::BC6H_UF16, gpu::Format::Bc6hUf},
    {ETextureFormat::BC6H_SF16, gpu::Format::Bc6hSf},
    {ETextureFormat::BC7_UNORM, gpu::Format::Bc7},
    {ETextureFormat::BC7_UNORM_SRGB, gpu::Format::Bc7Srgb},
    {ETextureFormat::B4G4R4A4_UNORM, gpu::Format::Bgra4},
};

// The GPU layer's kind of a described texture; false for a 1D array, which
// the layer has no form for.
bool GpuKind(EDdsKind kind, gpu::TextureKind* out)
{
    switch (kind) {
    case EDdsKind::Tex1D: *out = gpu::TextureKind::Tex1D; return true;
    case EDdsKind::Tex2D: *out = gpu::TextureKind::Tex2D; return true;
    case EDdsKind::Tex2DArray: *out = gpu::TextureKind::Tex2DArray; return true;
    case EDdsKind::Cube: *out = gpu::TextureKind::Cube; return true;
    case EDdsKind::CubeArray: *out = gpu::TextureKind::CubeArray; return true;
    case EDdsKind::Tex3D: *out = gpu::TextureKind::Tex3D; return true;
    case EDdsKind::Tex1DArray: break;
    }
    return false;
}

} // namespace

gpu::Format DDSGpuFormat(ETextureFormat uploadFormat)
{
    for (const strGpuFormatRow& row : GPU_FORMATS)
        if (row.format == uploadFormat)
            return row.gpuFormat;
    return gpu::Format::Unknown;
}

GResult DDSCreateResource(gpu::Device* device, const strDdsFile& file, const strDdsTexture& texture,
                          strDdsView* view)
{
    if (!device || !view)
        return G_INVALIDARG;
    *view = {};
    gpu::TextureDesc desc;
    if (!GpuKind(texture.kind, &desc.kind)) {
        DDSRefuse(file, "1D texture arrays have no GPU form");
        return G_NOT_SUPPORTED;
    }
    desc.format = DDSGpuFormat(texture.uploadFormat);
    if (desc.format == gpu::Format::Unknown) {
        DDSRefuse(file, (std::string("no GPU form for the format ") +
                                  TextureFormatName(texture.uploadFormat)).c_str());
        return G_NOT_SUPPORTED;
    }
    desc.width = texture.width;
    desc.height = texture.height;
    desc.depth = texture.depth;
    desc.arraySize = texture.arraySize;
    desc.mipLevels = texture.mipCount;
    desc.bindFlags = gpu::BIND_SHADER_RESOURCE;

    // The reader lists the subresources item by item with every level of
    // each, the order the device takes them in. A file is below 4 GiB, so
    // every pitch fits 32 bits.
    if (texture.subresources.size() != size_t{texture.arraySize} * texture.mipCount) {
        DDSRefuse(file, "subresource table does not match the texture");
        return G_FAIL;
    }
    const uint8_t* pixels = DDSPixels(file, texture);
    std::vector<gpu::SubresourceData> data;
    data.reserve(texture.subresources.size());
    for (const strDdsSubresource& s : texture.subresources)
        data.push_back({pixels + s.offset, s.rowPitch, static_cast<uint32_t>(s.slicePitch)});

    gpu::Texture* created = device->CreateTexture(desc, data.data());
    if (!created)
        return G_FAIL;
    gpu::ShaderResourceView* shaderView = device->CreateShaderResourceView(created, nullptr);
    // The view keeps the texture alive; the creator's reference goes.
    gpu::Release(created);
    if (!shaderView)
        return G_FAIL;
    view->pView = shaderView;
    view->width = texture.width;
    view->height = texture.height;
    view->cube = texture.cube;
    return G_OK;
}

GResult DDSCreateView(gpu::Device* device, const strDdsFile& file, strDdsView* view)
{
    strDdsTexture texture;
    GResult result = DDSDescribeTexture(file, 0, &texture);
    if (Succeeded(result))
        result = DDSConvertPixels(file, &texture);
    if (Failed(result))
        return result;
    result = DDSCreateResource(device, file, texture, view);
    // A format or kind without a GPU form fails again at any size.
    if (result == G_FAIL && texture.mipCount > 1) {
        // The device may refuse the largest levels: once more without them.
        const uint32_t maxSize = texture.kind == EDdsKind::Tex3D ? DDS_RETRY_SIZE_3D : DDS_RETRY_SIZE_2D;
        strDdsTexture smaller;
        GResult retry = DDSDescribeTexture(file, maxSize, &smaller);
        if (Succeeded(retry))
            retry = DDSConvertPixels(file, &smaller);
        if (Succeeded(retry))
            retry = DDSCreateResource(device, file, smaller, view);
        result = retry;
    }
    return result;
}

GResult LoadDDSTexture(gpu::Device* device, const char* fileName, strDdsView* view)
{
    if (view)
        *view = {};
    if (!device || !fileName || !view)
        return G_INVALIDARG;
    strDdsFile file;
    GResult result = ReadDDSFile(fileName, &file);
    if (Succeeded(result))
        result = DDSCreateView(device, file, view);
    if (Failed(result))
        view->refusal = file.refusal;
    return result;
}
