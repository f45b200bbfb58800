// The DDS reader: parse, describe (with every level and with a size limit),
// convert, and every subresource read where the table says it lies.
#include "tests/fuzz/FuzzTarget.h"

#include "render/textures/DdsReader.h"

#include <cstdint>
#include <vector>

namespace {

// Reads the first and last byte of every subresource, so that a table entry
// reaching past the pixels is caught.
uint32_t TouchSubresources(const strDdsFile& file, const strDdsTexture& texture)
{
    const uint8_t* pixels = DDSPixels(file, texture);
    const uint64_t available =
        texture.converted.empty() ? file.bytes.size() : static_cast<uint64_t>(texture.converted.size());
    uint32_t sum = 0;
    for (const strDdsSubresource& s : texture.subresources) {
        FUZZ_CHECK(s.size > 0);
        FUZZ_CHECK(s.offset + s.size <= available);
        FUZZ_CHECK(s.mip < texture.mipCount && s.item < texture.arraySize);
        sum += pixels[s.offset] + pixels[s.offset + s.size - 1];
    }
    return sum;
}

void CheckDescription(const strDdsTexture& texture)
{
    FUZZ_CHECK(texture.mipCount >= 1 && texture.mipCount <= MAX_DDS_MIPS);
    FUZZ_CHECK(texture.arraySize >= 1 && texture.arraySize <= MAX_DDS_ARRAY_SIZE);
    FUZZ_CHECK(texture.subresources.size() == static_cast<size_t>(texture.arraySize) * texture.mipCount);
    const uint32_t limit = texture.kind == EDdsKind::Tex3D ? MAX_DDS_SIZE_3D : MAX_DDS_SIZE_2D;
    FUZZ_CHECK(texture.width >= 1 && texture.width <= limit);
    FUZZ_CHECK(texture.height >= 1 && texture.height <= limit);
}

} // namespace

FUZZ_TARGET(dds)(const uint8_t* data, size_t size)
{
    for (uint32_t maxSize : {0u, 64u}) {
        strDdsFile file;
        file.name = "fuzz.dds";
        file.bytes.assign(data, data + size);
        if (Failed(DDSParseFile(&file)))
            return;
        FUZZ_CHECK(file.dataOffset <= file.bytes.size());
        FUZZ_CHECK(file.dataOffset + static_cast<uint64_t>(file.dataSize) <= file.bytes.size());

        strDdsTexture texture;
        if (Failed(DDSDescribeTexture(file, maxSize, &texture)))
            continue;
        CheckDescription(texture);
        if (Failed(DDSConvertPixels(file, &texture)))
            continue;
        TouchSubresources(file, texture);
    }
    // The same through the file reader.
    fuzz::WriteGameFile("textures\\fuzz.dds", data, size);
    strDdsFile file;
    strDdsTexture texture;
    if (Succeeded(ReadDDSTexture("textures\\fuzz.dds", &file, &texture))) {
        CheckDescription(texture);
        TouchSubresources(file, texture);
    }
}
