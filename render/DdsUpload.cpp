// From a read DDS file to a texture on the GPU: the reader's entry point.
#include "render/DdsReader.h"

GResult DDSCreateResource(const strDdsFile&, const strDdsTexture&, strDdsView*)
{
    // Stand-in: the GPU layer's texture creation goes here (one texture of
    // the described kind, format uploadFormat, mipCount levels and arraySize
    // items, filled from every subresource at DDSPixels() + offset with its
    // row pitch; its view covers every level and item, as a cube or cube
    // array when the texture is one).
    return G_NOTIMPL;
}

GResult DDSCreateView(const strDdsFile& file, strDdsView* view)
{
    strDdsTexture texture;
    GResult result = DDSDescribeTexture(file, 0, &texture);
    if (Succeeded(result))
        result = DDSConvertPixels(file, &texture);
    if (Failed(result))
        return result;
    result = DDSCreateResource(file, texture, view);
    if (Failed(result) && texture.mipCount > 1) {
        // The device may refuse the largest levels: once more without them.
        const uint32_t maxSize = texture.kind == EDdsKind::Tex3D ? DDS_RETRY_SIZE_3D : DDS_RETRY_SIZE_2D;
        strDdsTexture smaller;
        GResult retry = DDSDescribeTexture(file, maxSize, &smaller);
        if (Succeeded(retry))
            retry = DDSConvertPixels(file, &smaller);
        if (Succeeded(retry))
            retry = DDSCreateResource(file, smaller, view);
        result = retry;
    }
    return result;
}

GResult LoadDDSTexture(const char* fileName, strDdsView* view)
{
    if (view)
        *view = {};
    if (!fileName || !view)
        return G_INVALIDARG;
    strDdsFile file;
    const GResult result = ReadDDSFile(fileName, &file);
    if (Failed(result))
        return result;
    return DDSCreateView(file, view);
}
