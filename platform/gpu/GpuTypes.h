// The vocabulary of the GPU device layer: formats, object descriptions,
// pipeline stages and the opaque objects the Device makes and the Context
// binds. No GL type appears here; game code includes this freely.
//
// Conventions (the same as the original renderer's): clip depth 0..1,
// clockwise triangles face the viewer, pixel and texture row 0 is the top,
// viewports and scissor rectangles are in pixels from the top-left corner.
#pragma once

#include <cstdint>

namespace plat::gpu {

// Opaque objects. Made by the Device, bound through the Context and freed with
// Release (Device.h); a null pointer means "none" wherever one is bound.
struct Buffer;
struct Texture;
struct ShaderResourceView;
struct RenderTargetView;
struct DepthStencilView;
struct Sampler;
struct BlendState;
struct DepthStencilState;
struct RasterizerState;
struct InputLayout;
struct Shader;

constexpr int MAX_RENDER_TARGETS = 8;
constexpr int MAX_VERTEX_BUFFER_SLOTS = 16;
constexpr int MAX_CONSTANT_BUFFER_SLOTS = 14;
constexpr int MAX_SHADER_RESOURCE_SLOTS = 16;
constexpr int MAX_SAMPLER_SLOTS = 16;
// GL texture units a shader's samplers may use (0..MAX_TEXTURE_UNITS-1).
constexpr int MAX_TEXTURE_UNITS = 32;
// Sampler entries one shader may declare (see SamplerUnit).
constexpr int MAX_SHADER_SAMPLERS = 16;
constexpr int MAX_INPUT_ELEMENTS = 16;
constexpr uint32_t MAX_MIP_LEVELS = 15;

// Pipeline stages. Constant buffer slot b of stage s is GL uniform-block
// binding s * 16 + b (the shader compiler writes the same numbers).
enum class Stage : uint8_t { Vertex = 0, Hull = 1, Domain = 2, Pixel = 3 };
constexpr int STAGE_COUNT = 4;
constexpr int CONSTANT_BINDINGS_PER_STAGE = 16;

enum class Format : uint8_t {
    Unknown,
    Rgba8,        // 8-bit unsigned normalised channels
    Rgba8Srgb,
    Bgra8,        // bytes in memory B, G, R, A; sampled as r, g, b, a
    Bgra8Srgb,
    R8,
    Rg8,
    R16,          // 16-bit unsigned normalised
    R16F,
    Rg16F,
    Rgba16F,
    R32F,
    Rg32F,
    Rgb32F,       // vertex data
    Rgba32F,
    Rgba32U,      // vertex data (unsigned integer, e.g. bone indices)
    D24S8,        // depth 24-bit unsigned normalised, stencil 8-bit
    D32F,
    Bc1,          // 8-byte 4x4 blocks: colour with 1-bit alpha
    Bc1Srgb,
    Bc2,          // 16-byte blocks: colour with explicit 4-bit alpha
    Bc2Srgb,
    Bc3,          // 16-byte blocks: colour with interpolated alpha
    Bc3Srgb,
    Bc4,          // 8-byte blocks: one channel
    Bc5,          // 16-byte blocks: two channels
    Bc7,          // 16-byte blocks
    Bc7Srgb,
    // Texture formats of the game's texture files.
    Rgb565,       // 16-bit texels: red in the top 5 bits, green 6, blue the low 5
    Bgr5A1,       // 16-bit texels: blue in the low 5 bits, green, red, alpha the top bit
    Bgra4,        // 16-bit texels: blue in the low 4 bits, green, red, alpha the top 4
    Rgb10A2,      // 32-bit texels: red in the low 10 bits, green, blue, alpha the top 2
    Rg16,         // 16-bit unsigned normalised channels
    Rgba16,
    Rgba16Snorm,  // 16-bit signed normalised channels
    Bc4Snorm,     // 8-byte blocks: one signed channel
    Bc5Snorm,     // 16-byte blocks: two signed channels
    Bc6hUf,       // 16-byte blocks: unsigned half-float colour
    Bc6hSf,       // 16-byte blocks: signed half-float colour
    R8Snorm,      // 8-bit signed normalised channels (decoded signed BC4 and BC5)
    Rg8Snorm,
    Count
};

// How a buffer or texture may be bound (bits).
constexpr uint32_t BIND_VERTEX_BUFFER = 1u << 0;
constexpr uint32_t BIND_INDEX_BUFFER = 1u << 1;
constexpr uint32_t BIND_CONSTANT_BUFFER = 1u << 2;
constexpr uint32_t BIND_SHADER_RESOURCE = 1u << 3;
constexpr uint32_t BIND_RENDER_TARGET = 1u << 4;
constexpr uint32_t BIND_DEPTH_STENCIL = 1u << 5;

// Default: written with UpdateSubresource. Dynamic: rewritten whole with
// MapDiscard, typically once or more per frame.
enum class Usage : uint8_t { Default, Dynamic };

struct BufferDesc {
    uint32_t byteWidth = 0;
    Usage usage = Usage::Default;
    uint32_t bindFlags = 0;
};

enum class TextureKind : uint8_t { Tex1D, Tex2D, Tex2DArray, Cube, CubeArray, Tex3D };

struct TextureDesc {
    TextureKind kind = TextureKind::Tex2D;
    Format format = Format::Rgba8;
    uint32_t width = 1;
    uint32_t height = 1;      // 1 for 1D textures
    uint32_t depth = 1;       // 3D textures only
    uint32_t arraySize = 1;   // slices; cube faces count one each (6 per cube)
    uint32_t mipLevels = 1;   // 0: the full chain down to 1x1
    uint32_t bindFlags = BIND_SHADER_RESOURCE;
};

// Pixel data of one subresource. rowPitch: bytes from one row to the next (for
// block-compressed formats, from one row of 4x4 blocks to the next); slicePitch:
// bytes from one depth slice to the next (3D only). 0 means tightly packed.
struct SubresourceData {
    const void* data = nullptr;
    uint32_t rowPitch = 0;
    uint32_t slicePitch = 0;
};

// Subresource index of mip level `mip` of array slice (or cube face) `slice`.
constexpr uint32_t SubresourceIndex(uint32_t mip, uint32_t slice, uint32_t mipLevels)
{
    return mip + slice * mipLevels;
}

// A region of one subresource: [left, right) x [top, bottom) x [front, back).
struct Box {
    uint32_t left, top, front, right, bottom, back;
};

// A shader-resource view: part of a texture, possibly seen as another kind
// (one slice of an array or a cube face as Tex2D) or in another format of the
// same size class (Rgba8 <-> Rgba8Srgb). Counts of 0 mean "all the rest".
// Depth formats are sampled as depth (stencil is not readable).
struct ShaderResourceViewDesc {
    TextureKind kind = TextureKind::Tex2D;
    Format format = Format::Unknown;   // Unknown: the texture's format
    uint32_t firstMip = 0;
    uint32_t mipCount = 0;
    uint32_t firstSlice = 0;
    uint32_t sliceCount = 0;
};

// A render-target or depth-stencil view: one mip level of one slice (an array
// slice, a cube face, or a depth slice of a 3D texture).
struct TargetViewDesc {
    Format format = Format::Unknown;   // Unknown: the texture's format
    uint32_t mip = 0;
    uint32_t slice = 0;
    // Depth-stencil views: depth and stencil are tested, never written, while
    // the view is bound, and shaders may read the same texture meanwhile.
    bool readOnly = false;
};

enum class Filter : uint8_t { Point, Linear };
enum class AddressMode : uint8_t { Wrap, Mirror, Clamp, Border, MirrorOnce };
enum class CompareFunc : uint8_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };

struct SamplerDesc {
    Filter minFilter = Filter::Linear;
    Filter magFilter = Filter::Linear;
    Filter mipFilter = Filter::Linear;
    bool anisotropic = false;        // overrides the three filters
    uint32_t maxAnisotropy = 1;      // 1..16, used when anisotropic
    bool comparison = false;         // depth comparison against compareFunc
    CompareFunc compareFunc = CompareFunc::Never;
    AddressMode addressU = AddressMode::Clamp;
    AddressMode addressV = AddressMode::Clamp;
    AddressMode addressW = AddressMode::Clamp;
    float mipLodBias = 0.0f;
    float borderColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float minLod = -3.402823466e38f;
    float maxLod = 3.402823466e38f;
};

enum class BlendFactor : uint8_t {
    Zero, One, SrcColour, InvSrcColour, SrcAlpha, InvSrcAlpha,
    DestAlpha, InvDestAlpha, DestColour, InvDestColour, SrcAlphaSat
};
enum class BlendOp : uint8_t { Add, Subtract, RevSubtract, Min, Max };

constexpr uint8_t COLOUR_WRITE_RED = 1;
constexpr uint8_t COLOUR_WRITE_GREEN = 2;
constexpr uint8_t COLOUR_WRITE_BLUE = 4;
constexpr uint8_t COLOUR_WRITE_ALPHA = 8;
constexpr uint8_t COLOUR_WRITE_ALL = 15;

struct TargetBlendDesc {
    bool enable = false;
    BlendFactor src = BlendFactor::One;
    BlendFactor dest = BlendFactor::Zero;
    BlendOp op = BlendOp::Add;
    BlendFactor srcAlpha = BlendFactor::One;
    BlendFactor destAlpha = BlendFactor::Zero;
    BlendOp opAlpha = BlendOp::Add;
    uint8_t writeMask = COLOUR_WRITE_ALL;
};

// Without independentBlend every render target uses target[0].
struct BlendDesc {
    bool independentBlend = false;
    TargetBlendDesc target[MAX_RENDER_TARGETS];
};

enum class StencilOp : uint8_t { Keep, Zero, Replace, IncrSat, DecrSat, Invert, Incr, Decr };

struct StencilFaceDesc {
    StencilOp failOp = StencilOp::Keep;
    StencilOp depthFailOp = StencilOp::Keep;
    StencilOp passOp = StencilOp::Keep;
    CompareFunc func = CompareFunc::Always;
};

// The reference value is given when the state is bound.
struct DepthStencilDesc {
    bool depthEnable = true;
    bool depthWrite = true;
    CompareFunc depthFunc = CompareFunc::Less;
    bool stencilEnable = false;
    uint8_t stencilReadMask = 0xFF;
    uint8_t stencilWriteMask = 0xFF;
    StencilFaceDesc front;   // clockwise triangles
    StencilFaceDesc back;
};

enum class FillMode : uint8_t { Solid, Wireframe };
enum class CullMode : uint8_t { None, Front, Back };

// Front faces are the clockwise ones. depthBias is in units of the depth
// format's smallest step; slopeScaledDepthBias multiplies the depth slope;
// depthBiasClamp (0: none) limits the total.
struct RasterizerDesc {
    FillMode fill = FillMode::Solid;
    CullMode cull = CullMode::Back;
    int32_t depthBias = 0;
    float depthBiasClamp = 0.0f;
    float slopeScaledDepthBias = 0.0f;
    bool depthClip = true;
    bool scissor = false;
};

enum class InputRate : uint8_t { PerVertex, PerInstance };

// One vertex attribute: bound to the shader input of the same semantic (see
// Semantics.h), read from vertex-buffer slot `slot` at `offset` bytes into each
// vertex (or instance, advancing every `stepRate` instances). All elements of
// one slot share its rate and step rate.
struct InputElement {
    const char* semantic = nullptr;
    uint32_t semanticIndex = 0;
    Format format = Format::Rgba32F;
    uint32_t slot = 0;
    uint32_t offset = 0;
    InputRate rate = InputRate::PerVertex;
    uint32_t stepRate = 0;   // per-instance elements: 0 counts as 1
};

// A shader's sampler on GL texture unit `unit` reads the texture bound at
// shader-resource slot `textureSlot` of its stage, filtered by the sampler at
// sampler slot `samplerSlot` of its stage (NO_SAMPLER_SLOT: a texture only
// loaded from, never filtered). The shader compiler's reflection lists these
// as its texture-sampler pairs.
struct SamplerUnit {
    uint8_t unit;
    uint8_t textureSlot;
    uint8_t samplerSlot;
};
constexpr uint8_t NO_SAMPLER_SLOT = 0xFF;

enum class Topology : uint8_t { PointList, LineList, LineStrip, TriangleList, TriangleStrip, PatchList3 };
enum class IndexFormat : uint8_t { Uint16, Uint32 };

// Pixels from the top-left corner of the render target; depths 0..1.
struct Viewport {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float minDepth = 0.0f;
    float maxDepth = 1.0f;
};

// Pixels from the top-left corner: [left, right) x [top, bottom).
struct ScissorRect {
    int32_t left, top, right, bottom;
};

constexpr uint32_t CLEAR_DEPTH = 1u << 0;
constexpr uint32_t CLEAR_STENCIL = 1u << 1;

} // namespace plat::gpu
