// make_plain_textures <game folder> <copy folder>: copies a game folder and
// rewrites every block-compressed DDS texture in the copy as plain texels of
// the same size, kind, items and levels (BC1-BC3 and BC7 as RGBA8, their sRGB
// forms as sRGB RGBA8, BC4 as R8, BC5 as RG8, BC6H as half floats). The copy
// is what a game folder without block compression would ship: the frame
// benchmark (tools/bench_yard_frames.sh) times the game on both.
#include "core/app/Globals.h"
#include "platform/gpu/BlockDecode.h"
#include "platform/os/Os.h"
#include "render/textures/DdsReader.h"
#include "tools/textures/DdsWriter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace gpu = plat::gpu;

namespace {

// The DXGI number of a decoded format; 0 for one the game's reader cannot
// read back (the signed 8-bit formats).
uint32_t DxgiOf(gpu::Format decoded)
{
    switch (decoded) {
    case gpu::Format::Rgba8: return 28;
    case gpu::Format::Rgba8Srgb: return 29;
    case gpu::Format::R8: return 61;
    case gpu::Format::Rg8: return 49;
    case gpu::Format::Rgba16F: return 10;
    default: return 0;
    }
}

// Rewrites one file; false when it was left as it is (not block-compressed,
// or not readable), with the reason on stderr for the latter.
bool MakePlain(const fs::path& path)
{
    strDdsFile file;
    strDdsTexture texture;
    if (!Succeeded(ReadDDSTexture(path.string().c_str(), &file, &texture))) {
        std::fprintf(stderr, "make_plain_textures: %s is not readable, left as it is\n", path.c_str());
        return false;
    }
    const gpu::Format format = DDSGpuFormat(texture.uploadFormat);
    const gpu::Format decoded = gpu::DecodedFormat(format);
    const uint32_t dxgi = DxgiOf(decoded);
    if (decoded == gpu::Format::Unknown)
        return false;
    if (!dxgi) {
        std::fprintf(stderr, "make_plain_textures: %s has signed blocks, left compressed\n", path.c_str());
        return false;
    }
    const uint32_t texelBytes = gpu::DecodedTexelBytes(format);
    std::vector<uint8_t> pixels;
    for (const strDdsSubresource& s : texture.subresources)
        for (uint32_t z = 0; z < s.depth; ++z) {
            const size_t at = pixels.size();
            pixels.resize(at + size_t{s.width} * s.height * texelBytes);
            gpu::DecodeBlockImage(format, DDSPixels(file, texture) + s.offset + z * s.slicePitch, s.rowPitch, s.width,
                                  s.height, pixels.data() + at, size_t{s.width} * texelBytes);
        }
    ddsw::Desc desc;
    desc.format = static_cast<ddsw::Format>(dxgi);
    desc.dx10 = true;
    desc.dimension = texture.kind == EDdsKind::Tex3D ? ddsw::Dimension::Tex3D : ddsw::Dimension::Tex2D;
    desc.width = texture.width;
    desc.height = texture.height;
    desc.depth = texture.depth;
    desc.cube = texture.cube;
    desc.arraySize = texture.cube ? texture.arraySize / 6 : texture.arraySize;
    desc.mipCount = texture.mipCount;
    if (!ddsw::WriteFile(path.string(), ddsw::BuildFile(desc, pixels))) {
        std::fprintf(stderr, "make_plain_textures: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_plain_textures <game folder> <copy folder>\n");
        return 2;
    }
    const fs::path source = argv[1], copy = argv[2];
    std::error_code ec;
    fs::remove_all(copy, ec);
    fs::copy(source, copy, fs::copy_options::recursive, ec);
    if (ec) {
        std::fprintf(stderr, "make_plain_textures: cannot copy %s to %s: %s\n", argv[1], argv[2],
                     ec.message().c_str());
        return 1;
    }
    // The reader's log lines go to the copy's console file.
    plat::SetStartFolder(copy.string().c_str());
    ConstructGlobals();
    int rewritten = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(copy))
        if (e.is_regular_file() && (e.path().extension() == ".dds" || e.path().extension() == ".DDS"))
            rewritten += MakePlain(e.path()) ? 1 : 0;
    DestroyGlobals();
    std::printf("make_plain_textures: %d textures rewritten as plain texels in %s\n", rewritten, argv[2]);
    return 0;
}
