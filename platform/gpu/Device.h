// The GPU device: makes buffers, textures, views, samplers, states, input
// layouts and shaders over the window's OpenGL 4.5 core context, and owns the
// one immediate Context that draws with them. One device per process, used on
// the main thread only.
//
// Creation functions return null, having logged the cause, when the
// description is invalid or the driver refuses; nothing is thrown.
#pragma once

#include "platform/gpu/GpuTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::gpu {

class Context;
struct strDeviceState;

class Device {
public:
    // initialData: byteWidth bytes, or null.
    Buffer* CreateBuffer(const BufferDesc& desc, const void* initialData);
    // initialData: one entry per subresource (SubresourceIndex order: all mips
    // of slice 0, then slice 1, ...), or null to leave the contents undefined.
    Texture* CreateTexture(const TextureDesc& desc, const SubresourceData* initialData);

    // desc null: the whole texture, as its own kind and format.
    ShaderResourceView* CreateShaderResourceView(Texture* texture, const ShaderResourceViewDesc* desc);
    // desc null: mip 0 of slice 0 in the texture's format.
    RenderTargetView* CreateRenderTargetView(Texture* texture, const TargetViewDesc* desc);
    DepthStencilView* CreateDepthStencilView(Texture* texture, const TargetViewDesc* desc);

    Sampler* CreateSampler(const SamplerDesc& desc);
    BlendState* CreateBlendState(const BlendDesc& desc);
    DepthStencilState* CreateDepthStencilState(const DepthStencilDesc& desc);
    RasterizerState* CreateRasterizerState(const RasterizerDesc& desc);

    // Elements bind to vertex-shader inputs by semantic (Semantics.h), so one
    // layout serves every vertex shader reading those semantics.
    InputLayout* CreateInputLayout(const InputElement* elements, int count);

    // GLSL 450 source of one stage, as the shader compiler emits it (input and
    // varying locations from Semantics.h, uniform blocks at binding
    // stage * 16 + register, samplers with layout(binding = unit)). Each stage
    // is its own separable program. `units` says which texture and sampler
    // slots feed each sampler unit: the compiler's texture-sampler pairs
    // {unit, texture register, sampler register (-1: NO_SAMPLER_SLOT)}. With
    // none (units null) every sampler of the shader reads texture slot =
    // sampler slot = its unit.
    Shader* CreateShader(Stage stage, const char* glslSource, const SamplerUnit* units, int unitCount);

    // Program binaries, where the driver offers them: the linked program of a
    // shader in the driver's own form, and a shader made again from one. A
    // binary is only good for the driver named by DriverName() (vendor,
    // renderer and version) and in a format the driver takes.
    const char* DriverName();
    // False when the driver offers no program binaries or not this format.
    bool TakesProgramBinaryFormat(uint32_t format);
    // The shader's program binary and its format; false (nothing kept) when
    // the driver offers no binaries or gives none for this program.
    bool GetShaderBinary(const Shader* shader, uint32_t* format, std::vector<uint8_t>* binary);
    // A shader of `stage` from a program binary, with the same sampler units
    // as CreateShader; null, logging nothing, when the driver refuses the
    // binary (one of another driver or version, or damaged): the caller
    // compiles the source instead.
    Shader* CreateShaderFromBinary(Stage stage, uint32_t format, const void* binary, size_t size,
                                   const SamplerUnit* units, int unitCount);

    Context* ImmediateContext();

    // The back buffer (BackBuffer.h) as views the game binds: its colour
    // target, its depth-stencil target and the depth as a shader resource.
    // Owned by the device: never Release them.
    RenderTargetView* BackBufferTarget();
    DepthStencilView* BackBufferDepth();
    ShaderResourceView* BackBufferDepthResource();
    Texture* BackBufferTexture();
    Texture* BackBufferDepthTexture();

private:
    friend Device* CreateDevice();
    friend void ReleaseDevice(Device* device);
    Device() = default;
    strDeviceState* m_pState = nullptr;
};

// Creates the device over the window's context; the back buffer must exist
// (CreateMainWindow, CreateBackBuffer) and is not recreated while the device
// lives. Null, logged, without a context or when a device already exists.
Device* CreateDevice();
// Releases the context, the device and the back-buffer views. Objects the game
// still holds must be released before the window's context goes.
void ReleaseDevice(Device* device);

// Frees an object (null is ignored). A texture lives on while views of it
// exist. Releasing an object that is bound unbinds it from the context.
void Release(Buffer* buffer);
void Release(Texture* texture);
void Release(ShaderResourceView* view);
void Release(RenderTargetView* view);
void Release(DepthStencilView* view);
void Release(Sampler* sampler);
void Release(BlendState* state);
void Release(DepthStencilState* state);
void Release(RasterizerState* state);
void Release(InputLayout* layout);
void Release(Shader* shader);

// Releases *object and sets it to null.
template <typename T>
void SafeRelease(T*& object)
{
    Release(object);
    object = nullptr;
}

const BufferDesc& GetDesc(const Buffer* buffer);
// Buffers made and not yet released (what a release leaves behind).
uint32_t LiveBufferCount();
const TextureDesc& GetDesc(const Texture* texture);
// The texture a view looks at.
Texture* ViewTexture(const ShaderResourceView* view);
Texture* ViewTexture(const RenderTargetView* view);
Texture* ViewTexture(const DepthStencilView* view);
Stage ShaderStage(const Shader* shader);

// How block-compressed textures (BC1-BC7) reach the GPU. Mesa's software
// rasterisers (llvmpipe, softpipe, swrast) decode a block at every sample, at
// several times the cost of plain texels, so there the layer decodes them once
// at upload (BlockDecode.h says to what) and keeps the blocks for ReadTexture;
// other drivers get them compressed. Either way a texture keeps its own format
// and size for everything above the layer. The variable
// TILLVANE_SOFTWARE_TEXTURES (read once) forces decoding with "1" and
// compressed upload with "0"; tests and benchmarks may change the mode, which
// applies to textures made afterwards.
enum class BlockTextures : uint8_t { ByRenderer, Compressed, Decoded };
BlockTextures GetBlockTextures();
void SetBlockTextures(BlockTextures mode);

// What the game starts with on one of Mesa's software rasterisers, where the
// frame costs several times what it does on a GPU: a newly written
// "video.cfg" has LowSpecMode on (the player may switch it off), and the C
// heap keeps freed memory instead of returning it at every free
// (TuneHeapForRenderer, once, when the GL context is made; not under the
// sanitizers, whose allocator replaces the C library's). Real GPUs keep the
// usual defaults, as does any run before a GL context exists. Tests may force
// the answer either way.
enum class SoftwareDefaults : uint8_t { ByRenderer, Off, On };
void SetSoftwareDefaults(SoftwareDefaults mode);
bool UsesSoftwareDefaults();
void TuneHeapForRenderer();

// Bytes of one row (of blocks, for compressed formats) and of one 2D image of
// a w x h level in `format`, tightly packed.
uint32_t RowBytes(Format format, uint32_t width);
uint32_t ImageBytes(Format format, uint32_t width, uint32_t height);

} // namespace plat::gpu
