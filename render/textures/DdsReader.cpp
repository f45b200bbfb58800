// Reading a DDS file whole and decoding its headers field by field.
#include "render/textures/DdsReader.h"

#include "core/base/FileUtil.h"

namespace {

// Turns the raw bytes of a DDS file into a checked record of headers plus the position and length
// of the pixel data. ReadDDSFile loads the bytes and hands them to DDSParseFile, which tests the
// length before each decoding step, because the decoders index the bytes unchecked. Failures
// return a result code and leave their reason in the record's refusal. ReadDDSTexture continues
// from there to the description and pixel conversion, and DDSPixels then picks the buffer that the
// subresource offsets refer to.
uint32_t Read32(const std::vector<uint8_t>& bytes, size_t offset)
{
    // Lowest byte first, whatever the host's byte order: 44 44 53 20 gives 0x20534444. Each byte
    // is widened before its shift, so a high bit never lands in a signed int.
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// The header after the magic (offset 4), 124 bytes; the caller made sure
// they are there.
void DecodeHeader(const std::vector<uint8_t>& bytes, strDdsHeader* h)
{
    size_t at = 4;
    auto next = [&]() {
        const uint32_t v = Read32(bytes, at);
        at += 4;
        return v;
    };
    h->size = next();
    h->flags = next();
    h->height = next();
    h->width = next();
    h->pitchOrLinearSize = next();
    h->depth = next();
    h->mipMapCount = next();
    // The reserved words must be read too, since they move the offset on: 4 + 7 x 4 + 11 x 4 puts
    // the pixel format at byte 76.
    for (uint32_t& r : h->reserved1)
        r = next();
    strDdsPixelFormat& pf = h->pixelFormat;
    pf.size = next();
    pf.flags = next();
    pf.fourCC = next();
    pf.bitCount = next();
    pf.rMask = next();
    pf.gMask = next();
    pf.bMask = next();
    pf.aMask = next();
    h->caps = next();
    h->caps2 = next();
    h->caps3 = next();
    h->caps4 = next();
    h->reserved2 = next();
}

void DecodeDx10Header(const std::vector<uint8_t>& bytes, strDdsHeaderDx10* h)
{
    h->dxgiFormat = Read32(bytes, DDS_DATA_OFFSET);
    h->resourceDimension = Read32(bytes, DDS_DATA_OFFSET + 4);
    h->miscFlag = Read32(bytes, DDS_DATA_OFFSET + 8);
    h->arraySize = Read32(bytes, DDS_DATA_OFFSET + 12);
    h->miscFlags2 = Read32(bytes, DDS_DATA_OFFSET + 16);
}

} // namespace

void DDSRefuse(const strDdsFile& file, const char* reason)
{
    // The first reason stays, so a later, more general failure can't hide the cause.
    if (file.refusal.empty())
        file.refusal = reason;
}

GResult DDSParseFile(strDdsFile* file)
{
    const std::vector<uint8_t>& bytes = file->bytes;
    if (bytes.size() > MAX_DDS_FILE_BYTES) {
        DDSRefuse(*file, "file of 4 GiB or more");
        return G_FAIL;
    }
    if (bytes.size() < DDS_DATA_OFFSET) {
        DDSRefuse(*file, "shorter than a DDS header");
        return G_FAIL;
    }
    if (Read32(bytes, 0) != DDS_MAGIC) {
        DDSRefuse(*file, "not a DDS file (bad magic)");
        return G_FAIL;
    }
    DecodeHeader(bytes, &file->header);
    if (file->header.size != DDS_HEADER_SIZE || file->header.pixelFormat.size != DDS_PIXELFORMAT_SIZE) {
        DDSRefuse(*file, "bad header or pixel-format size");
        return G_FAIL;
    }
    const strDdsPixelFormat& pf = file->header.pixelFormat;
    file->hasDx10 = (pf.flags & DDS_PF_FOURCC) && pf.fourCC == DdsFourCC('D', 'X', '1', '0');
    // Clears values left from an earlier parse into the same record.
    file->dx10 = {};
    if (file->hasDx10) {
        if (bytes.size() < DDS_DX10_DATA_OFFSET) {
            DDSRefuse(*file, "DX10 header announced but missing");
            return G_FAIL;
        }
        DecodeDx10Header(bytes, &file->dx10);
        file->dataOffset = DDS_DX10_DATA_OFFSET;
    } else {
        file->dataOffset = DDS_DATA_OFFSET;
    }
    // Can't wrap, as the length was checked against the chosen offset, and fits 32 bits because of
    // the size limit. A file that ends right after its headers passes with 0.
    file->dataSize = static_cast<uint32_t>(bytes.size() - file->dataOffset);
    return G_OK;
}

GResult ReadDDSFile(const char* fileName, strDdsFile* file)
{
    if (!fileName || !file)
        return G_INVALIDARG;
    file->name = fileName;
    // DDSParseFile doesn't clear the reason, so a reused record would otherwise keep the old one.
    file->refusal.clear();
    const EFileRead read = ReadWholeFile(fileName, MAX_DDS_FILE_BYTES, &file->bytes);
    if (read != EFileRead::Ok) {
        DDSRefuse(*file, read == EFileRead::TooLarge ? "file of 4 GiB or more" : FileReadFailureText(read));
        switch (read) {
        case EFileRead::NotFound: return G_FILE_NOT_FOUND;
        case EFileRead::AccessDenied: return G_ACCESS_DENIED;
        case EFileRead::OutOfMemory: return G_OUTOFMEMORY;
        default: return G_FAIL;
        }
    }
    const GResult result = DDSParseFile(file);
    // A refused file keeps no bytes, though headers already decoded stay in the record.
    if (Failed(result))
        file->bytes = {};
    return result;
}

const uint8_t* DDSPixels(const strDdsFile& file, const strDdsTexture& texture)
{
    // The pointer is borrowed from one of the two arguments and holds only while that vector is
    // unchanged.
    return texture.converted.empty() ? file.bytes.data() : texture.converted.data();
}

GResult ReadDDSTexture(const char* fileName, strDdsFile* file, strDdsTexture* texture)
{
    if (!fileName || !file || !texture)
        return G_INVALIDARG;
    GResult result = ReadDDSFile(fileName, file);
    if (Succeeded(result))
        result = DDSDescribeTexture(*file, 0, texture);
    if (Succeeded(result))
        result = DDSConvertPixels(*file, texture);
    return result;
}
