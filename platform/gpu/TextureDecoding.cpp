// Block-compressed textures decoded at upload: which textures are, where
// their blocks are kept, and the upload of decoded regions.
#include "platform/gpu/Device.h"
#include "platform/gpu/GpuObjects.h"

#include "platform/Log.h"
#include "platform/gpu/BlockDecode.h"
#include "platform/os/Os.h"

#include <algorithm>
#include <cstring>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace plat::gpu {

namespace {

constexpr char MODE_VARIABLE[] = "TILLVANE_SOFTWARE_TEXTURES";
constexpr uint64_t PARALLEL_DECODE_TEXELS = 512 * 512;
constexpr uint32_t MAX_DECODE_THREADS = 8;

BlockTextures ModeFromEnvironment()
{
    const char* value = GetEnv(MODE_VARIABLE);
    if (!value || !value[0])
        return BlockTextures::ByRenderer;
    if (std::strcmp(value, "1") == 0)
        return BlockTextures::Decoded;
    if (std::strcmp(value, "0") == 0)
        return BlockTextures::Compressed;
    PlatformLog("%s=%s is neither 0 nor 1: the renderer decides how block textures are uploaded", MODE_VARIABLE,
                value);
    return BlockTextures::ByRenderer;
}

BlockTextures& Mode()
{
    static BlockTextures mode = ModeFromEnvironment();
    return mode;
}

// Formats that decode to the same texels: a format and its sRGB twin.
Format Family(Format format)
{
    switch (format) {
    case Format::Bc1Srgb: return Format::Bc1;
    case Format::Bc2Srgb: return Format::Bc2;
    case Format::Bc3Srgb: return Format::Bc3;
    case Format::Bc7Srgb: return Format::Bc7;
    default: return format;
    }
}

uint32_t MipSize(uint32_t size, uint32_t mip)
{
    return std::max(1u, size >> mip);
}

// Bytes of the blocks of level `mip` (every depth slice of a 3D texture).
size_t LevelBytes(const TextureDesc& d, uint32_t mip)
{
    const size_t depth = d.kind == TextureKind::Tex3D ? MipSize(d.depth, mip) : 1;
    return ImageBytes(d.format, MipSize(d.width, mip), MipSize(d.height, mip)) * depth;
}

// Where level `mip` of slice `slice` starts in the kept blocks: slice by
// slice, each with its whole mip chain.
size_t BlocksOffset(const TextureDesc& d, uint32_t mip, uint32_t slice)
{
    size_t chain = 0, before = 0;
    for (uint32_t m = 0; m < d.mipLevels; ++m) {
        if (m == mip)
            before = chain;
        chain += LevelBytes(d, m);
    }
    return slice * chain + before;
}

// Threads that decode parts of large levels beside the caller: started at
// the first large level and kept for the process, so a texture pays no thread
// starts. Run hands out parts 0..parts-1 (the caller decodes too) and returns
// when all are done; one run at a time (the device is used by one thread).
class CDecodeWorkers {
public:
    ~CDecodeWorkers()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_bQuit = true;
        }
        m_Wake.notify_all();
        for (std::thread& t : m_Threads)
            t.join();
    }

    void Run(uint32_t parts, const std::function<void(uint32_t)>& part)
    {
        Start(parts - 1);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_pPart = &part;
            m_Next = 0;
            m_Parts = parts;
            m_Unfinished = parts;
        }
        m_Wake.notify_all();
        Work();
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Done.wait(lock, [this] { return m_Unfinished == 0; });
        m_pPart = nullptr;
    }

private:
    void Start(uint32_t wanted)
    {
        // A thread that cannot start leaves its parts to the others.
        while (m_Threads.size() < wanted) {
            try {
                m_Threads.emplace_back([this] { Loop(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    void Loop()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;) {
            m_Wake.wait(lock, [this] { return m_bQuit || m_Next < m_Parts; });
            if (m_bQuit)
                return;
            lock.unlock();
            Work();
            lock.lock();
        }
    }

    // Decodes parts until none is left.
    void Work()
    {
        for (;;) {
            uint32_t i;
            const std::function<void(uint32_t)>* part;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                if (m_Next >= m_Parts)
                    return;
                i = m_Next++;
                part = m_pPart;
            }
            (*part)(i);
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (--m_Unfinished == 0)
                m_Done.notify_all();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake, m_Done;
    std::vector<std::thread> m_Threads;
    const std::function<void(uint32_t)>* m_pPart = nullptr;
    uint32_t m_Next = 0, m_Parts = 0, m_Unfinished = 0;
    bool m_bQuit = false;
};

// Decodes a region; large ones (a 512 x 512 level and up) are split by rows
// of blocks over the machine's cores.
void DecodeRegion(Format format, const uint8_t* blocks, size_t rowPitch, uint32_t w, uint32_t h, uint8_t* texels,
                  size_t texelRow)
{
    const uint32_t blockRows = (h + 3) / 4;
    const uint32_t parts =
        std::min({std::max(1u, std::thread::hardware_concurrency()), MAX_DECODE_THREADS, blockRows});
    if (static_cast<uint64_t>(w) * h < PARALLEL_DECODE_TEXELS || parts < 2) {
        DecodeBlockImage(format, blocks, rowPitch, w, h, texels, texelRow);
        return;
    }
    static CDecodeWorkers s_Workers;
    s_Workers.Run(parts, [&](uint32_t i) {
        const uint32_t first = blockRows * i / parts, end = blockRows * (i + 1) / parts;
        DecodeBlockImage(format, blocks + first * rowPitch, rowPitch, w, std::min(h, end * 4) - first * 4,
                         texels + static_cast<size_t>(first) * 4 * texelRow, texelRow);
    });
}

} // namespace

BlockTextures GetBlockTextures()
{
    return Mode();
}

void SetBlockTextures(BlockTextures mode)
{
    Mode() = mode;
}

bool IsSoftwareRenderer()
{
    static const bool software = [] {
        const GLubyte* name = gl::GetString(GL_RENDERER);
        const char* text = name ? reinterpret_cast<const char*>(name) : "";
        return std::strstr(text, "llvmpipe") || std::strstr(text, "softpipe") || std::strstr(text, "swrast");
    }();
    return software;
}

bool DecodesAtUpload(Format format)
{
    if (DecodedFormat(format) == Format::Unknown)
        return false;
    switch (Mode()) {
    case BlockTextures::Decoded: return true;
    case BlockTextures::Compressed: return false;
    case BlockTextures::ByRenderer: break;
    }
    return IsSoftwareRenderer();
}

Format StorageFormat(const Texture& t)
{
    return t.decoded ? DecodedFormat(t.desc.format) : t.desc.format;
}

GLenum ViewInternalFormat(const Texture& t, Format format)
{
    if (!t.decoded)
        return FormatInfo(format).internalFormat;
    if (Family(format) != Family(t.desc.format))
        return 0;
    return FormatInfo(DecodedFormat(format)).internalFormat;
}

bool UploadDecoded(Texture& t, uint32_t mip, uint32_t slice, uint32_t x, uint32_t y, uint32_t z, uint32_t w,
                   uint32_t h, uint32_t d, const uint8_t* packed)
{
    const TextureDesc& desc = t.desc;
    const Format format = desc.format;
    const bool volume = desc.kind == TextureKind::Tex3D;
    if (t.blocks.empty())
        t.blocks.assign(BlocksOffset(desc, 0, desc.arraySize), 0);

    // Keep the blocks: the region's rows of blocks into the level's.
    const size_t regionRow = RowBytes(format, w), regionRows = (h + 3) / 4;
    const size_t levelRow = RowBytes(format, MipSize(desc.width, mip));
    const size_t levelImage = ImageBytes(format, MipSize(desc.width, mip), MipSize(desc.height, mip));
    const size_t xBytes = RowBytes(format, x), yRows = y / 4;
    uint8_t* level = t.blocks.data() + BlocksOffset(desc, mip, volume ? 0 : slice);
    for (uint32_t k = 0; k < d; ++k)
        for (size_t row = 0; row < regionRows; ++row)
            std::memcpy(level + (volume ? z + k : 0) * levelImage + (yRows + row) * levelRow + xBytes,
                        packed + (k * regionRows + row) * regionRow, regionRow);

    // Decode into one buffer, kept for the next upload (a software
    // rasteriser's textures live in system memory anyway) and grown without
    // clearing.
    static std::unique_ptr<uint8_t[]> s_Texels;
    static size_t s_Capacity = 0;
    const uint32_t texelBytes = DecodedTexelBytes(format);
    const size_t texelRow = static_cast<size_t>(w) * texelBytes, texelImage = texelRow * h;
    if (texelImage * d > s_Capacity) {
        s_Capacity = texelImage * d;
        s_Texels.reset(new uint8_t[s_Capacity]);
    }
    for (uint32_t k = 0; k < d; ++k)
        DecodeRegion(format, packed + k * regionRows * regionRow, regionRow, w, h, s_Texels.get() + k * texelImage,
                     texelRow);

    const strFormatInfo& f = FormatInfo(DecodedFormat(format));
    const GLint level0 = static_cast<GLint>(mip);
    if (t.target == GL_TEXTURE_2D)
        gl::TextureSubImage2D(t.name, level0, static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(w),
                              static_cast<GLsizei>(h), f.pixelFormat, f.pixelType, s_Texels.get());
    else
        gl::TextureSubImage3D(t.name, level0, static_cast<GLint>(x), static_cast<GLint>(y),
                              static_cast<GLint>(volume ? z : slice), static_cast<GLsizei>(w), static_cast<GLsizei>(h),
                              static_cast<GLsizei>(d), f.pixelFormat, f.pixelType, s_Texels.get());
    return TV_GL_CHECK("decoded texture upload");
}

void ReadDecodedBlocks(const Texture& t, uint32_t mip, uint32_t slice, std::vector<uint8_t>* bytes)
{
    const TextureDesc& d = t.desc;
    const size_t image = ImageBytes(d.format, MipSize(d.width, mip), MipSize(d.height, mip));
    if (t.blocks.empty()) {
        bytes->assign(image, 0);   // never uploaded: undefined, as GL's would be
        return;
    }
    const bool volume = d.kind == TextureKind::Tex3D;
    const uint8_t* at = t.blocks.data() + BlocksOffset(d, mip, volume ? 0 : slice) + (volume ? slice * image : 0);
    bytes->assign(at, at + image);
}

} // namespace plat::gpu
