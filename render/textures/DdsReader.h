// The DDS texture reader: reads a DDS file (with the optional DX10 header),
// describes the texture it holds (kind, size, levels, format) and where each
// subresource (array item or cube face x mip level) lies in the file's bytes,
// converts the few formats GL cannot take as they are, and hands the result
// to the GPU upload. It keeps no state between calls.
//
// Everything the header gives as a size, count or index is checked against
// the file length and the limits below before use; a damaged or unsupported
// file is refused with a failure result, never read past. Nothing is logged
// here: the reason is kept in the file record (and the view) for the caller.
#pragma once

#include "core/base/Result.h"
#include "platform/gpu/GpuTypes.h"
#include "render/textures/DdsFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat::gpu { class Device; }

// ---- File layout --------------------------------------------------------------

constexpr uint32_t DDS_MAGIC = 0x20534444;            // "DDS "
constexpr uint32_t DDS_HEADER_SIZE = 124;
constexpr uint32_t DDS_PIXELFORMAT_SIZE = 32;
constexpr uint32_t DDS_DATA_OFFSET = 128;             // magic + header
constexpr uint32_t DDS_DX10_DATA_OFFSET = 148;        // magic + header + DX10 header

constexpr uint32_t DDS_FLAG_HEIGHT = 0x2;             // header flags
constexpr uint32_t DDS_FLAG_VOLUME = 0x800000;
constexpr uint32_t DDS_PF_ALPHA = 0x2;                // pixel-format flags
constexpr uint32_t DDS_PF_FOURCC = 0x4;
constexpr uint32_t DDS_PF_RGB = 0x40;
constexpr uint32_t DDS_PF_LUMINANCE = 0x20000;
constexpr uint32_t DDS_CAPS2_CUBEMAP = 0x200;
constexpr uint32_t DDS_CAPS2_ALLFACES = 0xFE00;       // cube-map bit and the six face bits
constexpr uint32_t DDS_DIMENSION_1D = 2;              // DX10 resource dimensions
constexpr uint32_t DDS_DIMENSION_2D = 3;
constexpr uint32_t DDS_DIMENSION_3D = 4;
constexpr uint32_t DDS_MISC_TEXTURECUBE = 0x4;

constexpr uint32_t DdsFourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

// ---- Limits -------------------------------------------------------------------

constexpr uint64_t MAX_DDS_FILE_BYTES = 0xFFFFFFFFu;  // larger files (4 GiB or more) are refused
constexpr uint32_t MAX_DDS_MIPS = 15;
constexpr uint32_t MAX_DDS_ARRAY_SIZE = 2048;         // items, six per cube
constexpr uint32_t MAX_DDS_SIZE_2D = 16384;           // 1D width, 2D and cube width and height
constexpr uint32_t MAX_DDS_SIZE_3D = 2048;
// When the device refuses a texture with several levels, the upload is tried
// once more without the levels above these sizes.
constexpr uint32_t DDS_RETRY_SIZE_2D = 8192;
constexpr uint32_t DDS_RETRY_SIZE_3D = 2048;

struct strDdsPixelFormat {
    uint32_t size, flags, fourCC, bitCount, rMask, gMask, bMask, aMask;
};

struct strDdsHeader {
    uint32_t size, flags, height, width, pitchOrLinearSize, depth, mipMapCount;
    uint32_t reserved1[11];
    strDdsPixelFormat pixelFormat;
    uint32_t caps, caps2, caps3, caps4, reserved2;
};

struct strDdsHeaderDx10 {
    uint32_t dxgiFormat, resourceDimension, miscFlag, arraySize, miscFlags2;
};

// A DDS file read whole, its headers decoded field by field.
struct strDdsFile {
    std::string name;                // as given to ReadDDSFile
    std::vector<uint8_t> bytes;      // the whole file
    strDdsHeader header{};
    strDdsHeaderDx10 dx10{};
    bool hasDx10 = false;
    uint32_t dataOffset = 0;         // start of the pixel data in bytes (128 or 148)
    uint32_t dataSize = 0;           // the rest of the file
    // Why the file was refused (the first reason), empty while it is not.
    // Set by steps that otherwise only read the record.
    mutable std::string refusal;
};

// ---- Texture description --------------------------------------------------------

enum class EDdsKind : uint8_t { Tex1D, Tex1DArray, Tex2D, Tex2DArray, Cube, CubeArray, Tex3D };

struct strDdsSubresource {
    uint32_t item = 0;         // array item (each cube face is one, in file order)
    uint32_t mip = 0;          // level among those used, 0 the largest
    uint32_t width = 0, height = 0, depth = 0;
    uint32_t rowPitch = 0;     // bytes of one row (of 4x4 blocks for BC formats)
    uint64_t slicePitch = 0;   // bytes of one depth slice
    uint64_t offset = 0;       // within DDSPixels()
    uint64_t size = 0;         // slicePitch x depth
};

struct strDdsTexture {
    EDdsKind kind = EDdsKind::Tex2D;
    ETextureFormat format = ETextureFormat::UNKNOWN;        // as stored in the file
    ETextureFormat uploadFormat = ETextureFormat::UNKNOWN;  // what DDSPixels() holds
    uint32_t width = 0, height = 0, depth = 0;  // of the first level used
    uint32_t arraySize = 0;                    // items; six per cube
    uint32_t mipCount = 0;                     // levels used per item
    uint32_t skippedMips = 0;                  // levels left out above a maximum size
    bool cube = false;
    std::vector<strDdsSubresource> subresources;  // item by item, mipCount levels each
    std::vector<uint8_t> converted;               // converted pixels; empty: the file's own
};

// The bytes the subresource offsets count from: the converted pixels when the
// format was converted, else the file's bytes.
const uint8_t* DDSPixels(const strDdsFile& file, const strDdsTexture& texture);

// ---- Reading ----------------------------------------------------------------------

// Notes why the file is refused, when no earlier reason was noted.
void DDSRefuse(const strDdsFile& file, const char* reason);

// Reads the whole file and checks the magic, the header sizes and the DX10
// header's presence; fills the headers and where the pixel data lies.
GResult ReadDDSFile(const char* fileName, strDdsFile* file);
// The same checks on bytes already in file->bytes.
GResult DDSParseFile(strDdsFile* file);

// Format of a header without the DX10 extension; UNKNOWN when unsupported.
ETextureFormat DDSPixelFormatToDXGI(const strDdsPixelFormat& pixelFormat);

// Bytes of one level slice, bytes of one row and the number of rows (of blocks).
void DDSSurfaceSize(uint32_t width, uint32_t height, ETextureFormat format, uint64_t* numBytes,
                    uint64_t* rowBytes, uint64_t* numRows);

// From the headers: kind, size, levels, items, format, limits; then the
// subresource table (DDSCollectSubresources). maxSize 0: every level.
GResult DDSDescribeTexture(const strDdsFile& file, uint32_t maxSize, strDdsTexture* texture);

// Lays the levels of every item over the file's pixel data in file order,
// leaving out levels larger than maxSize in any dimension (0: none left out,
// nor when the file has one level). In: the texture's width, height, depth,
// mipCount (as in the file), arraySize and format. Out: the subresources, the
// size of the first level used, mipCount and skippedMips.
GResult DDSCollectSubresources(const strDdsFile& file, uint32_t maxSize, strDdsTexture* texture);

// Formats GL has no form for (ETextureUpload::ToRGBA8: A8_UNORM, R8G8_B8G8,
// G8R8_G8B8, B8G8R8X8) become R8G8B8A8_UNORM (B8G8R8X8_UNORM_SRGB:
// R8G8B8A8_UNORM_SRGB) in texture->converted; others stay as they are. Sets
// uploadFormat.
GResult DDSConvertPixels(const strDdsFile& file, strDdsTexture* texture);

// ReadDDSFile, DDSDescribeTexture with every level, DDSConvertPixels.
GResult ReadDDSTexture(const char* fileName, strDdsFile* file, strDdsTexture* texture);

// ---- Upload -----------------------------------------------------------------------

// What the upload gives the caller: the texture's shader view (the only
// reference the caller gets; the texture lives as long as the view) and the
// size of its first level.
struct strDdsView {
    plat::gpu::ShaderResourceView* pView = nullptr;
    uint32_t width = 0, height = 0;
    bool cube = false;
    std::string refusal;   // why LoadDDSTexture refused the file, empty on success
};

// The GPU layer's format for a reader's upload format; Unknown when the layer
// has none (the integer formats, the signed 8-bit formats, R11G11B10_FLOAT and
// R9G9B9E5_SHAREDEXP), which refuses the file.
plat::gpu::Format DDSGpuFormat(ETextureFormat uploadFormat);

// Creates the texture of a described texture on the device (its kind, the
// upload format, mipCount levels and arraySize items, filled from every
// subresource at DDSPixels() + offset with its pitches) and one shader view of
// all of it (a cube or cube array when the texture is one). G_INVALIDARG for a
// null device or view; G_NOT_SUPPORTED for a format or kind the GPU
// layer has no form for (1D arrays among them); G_FAIL when the device
// refuses (the GPU layer logs why).
GResult DDSCreateResource(plat::gpu::Device* device, const strDdsFile& file, const strDdsTexture& texture,
                          strDdsView* view);

// Describes, converts and uploads; when the device refuses a texture with more
// than one level, tries once more without the levels above DDS_RETRY_SIZE_2D
// (DDS_RETRY_SIZE_3D for volume textures).
GResult DDSCreateView(plat::gpu::Device* device, const strDdsFile& file, strDdsView* view);

// The reader's entry point: clears the view, G_INVALIDARG for a null device,
// name or view, then ReadDDSFile and DDSCreateView.
GResult LoadDDSTexture(plat::gpu::Device* device, const char* fileName, strDdsView* view);
