// The device's objects as the GL side sees them, the format table and the GL
// state the context tracks. Only platform/gpu .cpp files include this.
#pragma once

#include "platform/gpu/GlFunctions.h"
#include "platform/gpu/GpuTypes.h"

#include <vector>

namespace plat::gpu {

// --- formats ---

struct strFormatInfo {
    GLenum internalFormat;   // 0: not a texture format
    GLenum pixelFormat;      // upload / read-back format (0 for compressed)
    GLenum pixelType;
    uint8_t bytes;           // per texel, or per 4x4 block when compressed
    bool compressed;
    bool depth;
    bool stencil;
    // Vertex attributes: components, component type, normalised, integer.
    uint8_t components;
    GLenum attribType;       // 0: not a vertex format
    bool normalized;
    bool integer;
};

const strFormatInfo& FormatInfo(Format format);
const char* FormatName(Format format);

// --- objects ---

struct Buffer {
    GLuint name = 0;
    BufferDesc desc;
    bool mapped = false;
};

struct Texture {
    GLuint name = 0;
    GLenum target = 0;
    TextureDesc desc;
    int refs = 1;            // the creator's reference plus one per view
    bool external = false;   // the back buffer's: its GL name is not ours
    // A block-compressed texture decoded at upload (TextureDecoding.cpp): the
    // GL storage holds texels of DecodedFormat(desc.format), and `blocks` the
    // blocks of every subresource as uploaded, for read-back.
    bool decoded = false;
    std::vector<uint8_t> blocks;
};

// The format the GL storage of `t` has (its own, or what its blocks decode to).
Format StorageFormat(const Texture& t);
// The GL format a view of `t` in `format` takes; 0 when a decoded texture
// cannot be seen that way (only its own format and its sRGB twin can).
GLenum ViewInternalFormat(const Texture& t, Format format);

// Block-compressed textures decoded at upload (TextureDecoding.cpp).
// Whether textures of `format` made now are decoded.
bool DecodesAtUpload(Format format);
// Decodes and uploads a region of packed blocks (rows of blocks, depth
// slices one after the other) of a decoded texture, and keeps the blocks.
// `z` is the slice (arrays, cubes) or first depth slice (3D).
bool UploadDecoded(Texture& t, uint32_t mip, uint32_t slice, uint32_t x, uint32_t y, uint32_t z, uint32_t w,
                   uint32_t h, uint32_t d, const uint8_t* packed);
// The kept blocks of one mip level of a slice (3D: depth slice).
void ReadDecodedBlocks(const Texture& t, uint32_t mip, uint32_t slice, std::vector<uint8_t>* bytes);
// True when the GL renderer is one of Mesa's software rasterisers.
bool IsSoftwareRenderer();

struct ShaderResourceView {
    Texture* texture = nullptr;
    GLuint name = 0;         // the texture's own name, or a GL texture view
    bool ownsName = false;
    uint32_t firstMip = 0, mipCount = 0, firstSlice = 0, sliceCount = 0;
    bool deviceOwned = false;   // the back buffer's: Release ignores it
};

// A render-target or depth-stencil view: what a framebuffer attaches.
struct strTargetView {
    Texture* texture = nullptr;
    GLuint name = 0;         // attached GL texture (the texture or a view of it)
    bool ownsName = false;
    GLint level = 0;
    GLint layer = -1;        // -1: attach the level as a whole (1D and 2D)
    uint32_t mip = 0, slice = 0;
    bool deviceOwned = false;   // the back buffer's: Release ignores it
    bool readOnly = false;      // a depth view that is only tested
};

struct RenderTargetView {
    strTargetView target;
};

struct DepthStencilView {
    strTargetView target;
};

struct Sampler {
    GLuint name = 0;
};

// The GL values a state object sets, worked out when it is created.
struct strGlBlend {
    bool enable;
    GLenum srcRgb, destRgb, srcAlpha, destAlpha, opRgb, opAlpha;
    uint8_t mask;
    bool operator==(const strGlBlend&) const = default;
};

struct strGlStencilFace {
    GLenum func, fail, depthFail, pass;
    bool operator==(const strGlStencilFace&) const = default;
};

struct strGlDepthStencil {
    bool depthTest, depthWrite;
    GLenum depthFunc;
    bool stencilTest;
    GLuint readMask, writeMask;
    strGlStencilFace front, back;
    bool operator==(const strGlDepthStencil&) const = default;
};

struct strGlRaster {
    GLenum polygonMode;
    bool cull;
    GLenum cullFace;
    bool offset;
    float offsetFactor, offsetUnits, offsetClamp;
    bool depthClamp;
    bool scissor;
    bool operator==(const strGlRaster&) const = default;
};

struct BlendState {
    strGlBlend gl[MAX_RENDER_TARGETS];
};

struct DepthStencilState {
    strGlDepthStencil gl;
};

struct RasterizerState {
    strGlRaster gl;
};

strGlBlend GlBlendOf(const TargetBlendDesc& desc);
strGlDepthStencil GlDepthStencilOf(const DepthStencilDesc& desc);
strGlRaster GlRasterOf(const RasterizerDesc& desc);

struct strVertexBinding {
    GLuint buffer = 0;
    uint32_t offset = 0;
    uint32_t stride = 0;
};

struct InputLayout {
    GLuint vertexArray = 0;
    uint32_t slotMask = 0;                                  // slots its elements read
    strVertexBinding bound[MAX_VERTEX_BUFFER_SLOTS];        // what the GL object holds
    GLuint boundIndexBuffer = 0;
    InputLayout* prev = nullptr;                            // the device's list of layouts
    InputLayout* next = nullptr;
};

struct Shader {
    GLuint program = 0;
    Stage stage = Stage::Vertex;
    SamplerUnit units[MAX_SHADER_SAMPLERS] = {};
    int unitCount = 0;
};

// Drops one reference; deletes the texture with the last.
void ReleaseTextureRef(Texture* texture);
// Deletes a GL texture name of the device, first forgetting every binding and
// framebuffer that uses it.
void DeleteGlTexture(GLuint name);

} // namespace plat::gpu
