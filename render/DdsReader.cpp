// Reading a DDS file whole and decoding its headers field by field.
#include "render/DdsReader.h"

#include "core/Console.h"
#include "platform/os/Os.h"

#include <cerrno>
#include <cstdio>
#include <new>

namespace {

// Puts the value together from the lowest byte up, whatever the machine's byte order or the
// offset's alignment: 01 02 00 00 gives 513. The index is unchecked, so the caller makes sure four
// bytes are there.
uint32_t Read32(const std::vector<uint8_t>& bytes, size_t offset)
{
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// The header after the magic (offset 4), 124 bytes; the caller made sure
// they are there.
void DecodeHeader(const std::vector<uint8_t>& bytes, strDdsHeader* h)
{
    size_t at = 4;
    // Each call moves on four bytes, so the order of the assignments below is the file's layout;
    // swapping or dropping one shifts every field after it. The 31 values take 124 bytes and end
    // at offset 128.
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

// Reads five values, 20 bytes, straight after the main header; DDSParseFile checks the length
// first.
void DecodeDx10Header(const std::vector<uint8_t>& bytes, strDdsHeaderDx10* h)
{
    h->dxgiFormat = Read32(bytes, DDS_DATA_OFFSET);
    h->resourceDimension = Read32(bytes, DDS_DATA_OFFSET + 4);
    h->miscFlag = Read32(bytes, DDS_DATA_OFFSET + 8);
    h->arraySize = Read32(bytes, DDS_DATA_OFFSET + 12);
    h->miscFlags2 = Read32(bytes, DDS_DATA_OFFSET + 16);
}

// ENOTDIR means that a part of the path is not a directory, so the file cannot exist there and
// counts as not found.
GResult OpenFailure(int error)
{
    if (error == ENOENT || error == ENOTDIR)
        return G_FILE_NOT_FOUND;
    if (error == EACCES)
        return G_ACCESS_DENIED;
    return G_FAIL;
}

} // namespace

void DDSLogRefusal(const std::string& fileName, const char* reason)
{
    LogStr4("DDS ", fileName.c_str(), ": ", reason);
}

// Works on the bytes and name already in the file record. The length tests come before any Read32,
// which does not check bounds itself. A refusal leaves the bytes in place; ReadDDSFile is the one
// that empties them.
GResult DDSParseFile(strDdsFile* file)
{
    const std::vector<uint8_t>& bytes = file->bytes;
    if (bytes.size() > MAX_DDS_FILE_BYTES) {
        DDSLogRefusal(file->name, "file of 4 GiB or more");
        return G_FAIL;
    }
    if (bytes.size() < DDS_DATA_OFFSET) {
        DDSLogRefusal(file->name, "shorter than a DDS header");
        return G_FAIL;
    }
    if (Read32(bytes, 0) != DDS_MAGIC) {
        DDSLogRefusal(file->name, "not a DDS file (bad magic)");
        return G_FAIL;
    }
    DecodeHeader(bytes, &file->header);
    if (file->header.size != DDS_HEADER_SIZE || file->header.pixelFormat.size != DDS_PIXELFORMAT_SIZE) {
        DDSLogRefusal(file->name, "bad header or pixel-format size");
        return G_FAIL;
    }
    const strDdsPixelFormat& pf = file->header.pixelFormat;
    // The code counts only when the flag says the field holds one. The extra header is zeroed
    // first, so a record used again does not keep values from the previous file.
    file->hasDx10 = (pf.flags & DDS_PF_FOURCC) && pf.fourCC == DdsFourCC('D', 'X', '1', '0');
    file->dx10 = {};
    if (file->hasDx10) {
        if (bytes.size() < DDS_DX10_DATA_OFFSET) {
            DDSLogRefusal(file->name, "DX10 header announced but missing");
            return G_FAIL;
        }
        DecodeDx10Header(bytes, &file->dx10);
        file->dataOffset = DDS_DX10_DATA_OFFSET;
    } else {
        file->dataOffset = DDS_DATA_OFFSET;
    }
    // The length tests above keep the subtraction from wrapping, and the size limit lets the
    // result fit 32 bits. A 1000-byte file has 872 bytes of data, or 852 with the DX10 header; a
    // file of headers alone gives 0.
    file->dataSize = static_cast<uint32_t>(bytes.size() - file->dataOffset);
    return G_OK;
}

GResult ReadDDSFile(const char* fileName, strDdsFile* file)
{
    if (!fileName || !file)
        return G_INVALIDARG;
    // The name is set before anything can fail, because every refusal logs it.
    file->name = fileName;
    file->bytes.clear();

    FILE* f = plat::OpenFile(fileName, "rb");
    if (!f) {
        // errno is read before the logging, which may itself change it.
        const GResult result = OpenFailure(errno);
        DDSLogRefusal(file->name, "cannot open the file");
        return result;
    }
    GResult result = G_OK;
    // Stays -1 if the seek fails, so the one test below covers a failed seek and a failed ftello.
    off_t size = -1;
    if (fseeko(f, 0, SEEK_END) == 0)
        size = ftello(f);
    if (size < 0 || fseeko(f, 0, SEEK_SET) != 0) {
        DDSLogRefusal(file->name, "cannot take the file size");
        result = G_FAIL;
    } else if (static_cast<uint64_t>(size) > MAX_DDS_FILE_BYTES) {
        DDSLogRefusal(file->name, "file of 4 GiB or more");
        result = G_FAIL;
    } else if (static_cast<uint64_t>(size) < DDS_DATA_OFFSET) {
        DDSLogRefusal(file->name, "shorter than a DDS header");
        result = G_FAIL;
    } else {
        // The size has passed both limits before memory is asked for. The exception is turned into
        // a result here, so control still reaches fclose, and the read is skipped when there is no
        // room for it.
        try {
            file->bytes.resize(static_cast<size_t>(size));
        } catch (const std::bad_alloc&) {
            DDSLogRefusal(file->name, "out of memory for the file");
            result = G_OUTOFMEMORY;
        }
        if (Succeeded(result) && std::fread(file->bytes.data(), 1, file->bytes.size(), f) != file->bytes.size()) {
            DDSLogRefusal(file->name, "short read");
            result = G_FAIL;
        }
    }
    std::fclose(f);
    if (Succeeded(result))
        result = DDSParseFile(file);
    // After any failure the bytes are empty, never half a file. The header fields may already be
    // filled, so the result tells whether they count.
    if (Failed(result))
        file->bytes = {};
    return result;
}

// Without converted pixels this is the start of the whole file, headers included, not the start of
// the pixel data. The pointer belongs to one of the two arguments and holds only until that vector
// changes or goes away.
const uint8_t* DDSPixels(const strDdsFile& file, const strDdsTexture& texture)
{
    return texture.converted.empty() ? file.bytes.data() : texture.converted.data();
}

GResult ReadDDSTexture(const char* fileName, strDdsFile* file, strDdsTexture* texture)
{
    if (!fileName || !file || !texture)
        return G_INVALIDARG;
    // Each step needs what the one before it filled in, so the first failure skips the rest and
    // its code is returned.
    GResult result = ReadDDSFile(fileName, file);
    if (Succeeded(result))
        result = DDSDescribeTexture(*file, 0, texture);
    if (Succeeded(result))
        result = DDSConvertPixels(*file, texture);
    return result;
}
