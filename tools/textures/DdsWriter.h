// A small DDS file writer: the 128-byte header, the optional DX10 header and
// the pixel data the caller lays out (each array item or cube face with its
// levels from the largest). Used by make_textures and by tests that need
// DDS files of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ddsw {

// DXGI format numbers the tools write.
enum Format : uint32_t {
    FMT_R16G16B16A16_FLOAT = 10,
    FMT_R8G8B8A8_UNORM = 28,
    FMT_R8_UNORM = 61,
    FMT_A8_UNORM = 65,
    FMT_R8G8_B8G8_UNORM = 68,
    FMT_G8R8_G8B8_UNORM = 69,
    FMT_BC1_UNORM = 71,
    FMT_BC3_UNORM = 77,
    FMT_BC5_UNORM = 83,
    FMT_B5G6R5_UNORM = 85,
    FMT_B8G8R8A8_UNORM = 87,
    FMT_BC7_UNORM = 98,
};

constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

// The pixel-format block of a header without the DX10 extension.
struct PixelFormat {
    uint32_t flags = 0;      // 0x4 code, 0x40 RGB, 0x20000 luminance, 0x2 alpha, 0x1 alpha pixels
    uint32_t fourCC = 0;
    uint32_t bitCount = 0;
    uint32_t rMask = 0, gMask = 0, bMask = 0, aMask = 0;
};

// The usual legacy pixel format of a format ("DXT1", the BGRA masks, ...);
// false when the format has none (BC7, float formats): write a DX10 header.
bool LegacyPixelFormat(Format format, PixelFormat* out);

enum class Dimension : uint32_t { Tex1D = 2, Tex2D = 3, Tex3D = 4 };

struct Desc {
    Format format = FMT_R8G8B8A8_UNORM;
    bool dx10 = false;            // write the DX10 header (format from `format`)
    PixelFormat legacy;           // the pixel format when dx10 is false
    Dimension dimension = Dimension::Tex2D;
    uint32_t width = 1, height = 1, depth = 1;  // depth > 1 only for 3D
    uint32_t arraySize = 1;       // items; for cubes the number of cubes
    bool cube = false;
    uint32_t mipCount = 1;
};

// Bytes of one level (one depth slice) of a format, rows padded to whole
// bytes; 4x4 blocks for the BC formats.
uint64_t LevelBytes(Format format, uint32_t width, uint32_t height);
uint32_t RowBytes(Format format, uint32_t width);
// Bytes of all pixel data the description needs.
uint64_t PixelDataBytes(const Desc& desc);

// The file: magic, header (with the DX10 header when asked) and the pixels.
// The pixel data is appended as given; its size is the caller's business
// (tests write short files on purpose).
std::vector<uint8_t> BuildFile(const Desc& desc, const std::vector<uint8_t>& pixels);
// The legacy description of a format from LegacyPixelFormat, or DX10 when it has none.
Desc MakeDesc(Format format, uint32_t width, uint32_t height, uint32_t mipCount);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace ddsw
