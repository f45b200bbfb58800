// The immediate context: binds the device's objects and draws. Bindings are
// state, as on the original runtime: they stay until changed, and a draw uses
// whatever is bound at that moment. Redundant binds cost nothing; the GL calls
// happen only for what changed.
//
// Texture units: GL has one set of units shared by all stages. A shader's
// samplers name their units (the compiler gives unit = texture register), and
// at each draw every bound stage's sampler units get that stage's texture and
// sampler from the slots the shader's unit table names. Two stages using the
// same unit for different textures conflict: the later stage in the order
// vertex, hull, domain, pixel wins.
//
// Binding a texture as a render target or depth-stencil target unbinds every
// shader-resource view of the same subresources from all stages; binding a
// view of a subresource that is a current target binds nothing in that slot.
// So no draw ever samples the picture it writes.
#pragma once

#include "platform/gpu/GpuTypes.h"

#include <cstdint>
#include <vector>

namespace plat::gpu {

class Device;
struct strContextState;

class Context {
public:
    // --- shaders and their resources ---
    // A shader of another stage is refused (logged). Null unbinds the stage.
    void SetShader(Stage stage, Shader* shader);
    void SetConstantBuffers(Stage stage, uint32_t firstSlot, uint32_t count, Buffer* const* buffers);
    void SetShaderResources(Stage stage, uint32_t firstSlot, uint32_t count, ShaderResourceView* const* views);
    void SetSamplers(Stage stage, uint32_t firstSlot, uint32_t count, Sampler* const* samplers);

    // --- vertex input ---
    // Null: no vertex attributes (shaders that build vertices from their index).
    void SetInputLayout(InputLayout* layout);
    // A slot the layout reads with no buffer bound reads zeros.
    void SetVertexBuffers(uint32_t firstSlot, uint32_t count, Buffer* const* buffers, const uint32_t* strides,
                          const uint32_t* offsets);
    // offset: bytes into the buffer where index 0 is.
    void SetIndexBuffer(Buffer* buffer, IndexFormat format, uint32_t offset);
    void SetTopology(Topology topology);

    // --- output ---
    // Up to MAX_RENDER_TARGETS colour views (null entries allowed) and one
    // depth-stencil view (or null). The viewport is not changed.
    void SetRenderTargets(uint32_t count, RenderTargetView* const* views, DepthStencilView* depth);
    void SetViewport(const Viewport& viewport);
    // What is bound now: MAX_RENDER_TARGETS colour views (null where none) and
    // the depth-stencil view; the viewport. For passes that put them back.
    void GetRenderTargets(RenderTargetView** views, DepthStencilView** depth) const;
    Viewport GetViewport() const;
    void SetScissorRect(const ScissorRect& rect);
    // Null binds the default state of each kind (the defaults of its desc).
    void SetBlendState(BlendState* state);
    void SetDepthStencilState(DepthStencilState* state, uint32_t stencilRef);
    void SetRasterizerState(RasterizerState* state);

    // Clears fill the whole view, whatever the scissor, masks and states are.
    void ClearRenderTarget(RenderTargetView* view, const float rgba[4]);
    // flags: CLEAR_DEPTH and/or CLEAR_STENCIL.
    void ClearDepthStencil(DepthStencilView* view, uint32_t flags, float depth, uint8_t stencil);

    // --- draws ---
    // A draw without a vertex shader, with a hull shader but no domain shader
    // (or the reverse), with patches but no tessellation stages (or the
    // reverse), or indexed without an index buffer, draws nothing.
    void Draw(uint32_t vertexCount, uint32_t startVertex);
    void DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex);
    void DrawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertex,
                       uint32_t startInstance);
    void DrawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndex,
                              int32_t baseVertex, uint32_t startInstance);

    // --- data ---
    // Dynamic buffers only: new storage for the whole buffer (what earlier
    // draws read is kept for them), its bytes undefined. Null, logged, when the
    // buffer is not dynamic or already mapped. Unmap before the next draw.
    void* MapDiscard(Buffer* buffer);
    void Unmap(Buffer* buffer);
    // The whole buffer from `data`.
    void UpdateSubresource(Buffer* buffer, const void* data);
    // Bytes box->left up to box->right of the buffer from `data` (which holds
    // just those bytes); the other box fields are ignored. A range that is
    // empty or not inside the buffer writes nothing (logged).
    void UpdateSubresource(Buffer* buffer, const Box* box, const void* data);
    // One subresource of a texture, or the box of it (null: all of it).
    // rowPitch and slicePitch as in SubresourceData (0: tightly packed); for
    // block-compressed formats the box is in texels, aligned to 4x4 blocks.
    void UpdateSubresource(Texture* texture, uint32_t subresource, const Box* box, const void* data,
                           uint32_t rowPitch, uint32_t slicePitch);

    // Hands the commands recorded so far to the GPU without waiting for them.
    // A software rasteriser's threads start drawing them while the caller
    // records the next ones (they otherwise wait for the render target to
    // change); elsewhere nothing is done. The picture is the same either way.
    void Flush();

    // --- read-back (waits for the GPU) ---
    // One texel of a mip level of a slice (3D: depth slice) as floats: colour
    // formats give r, g, b, a (missing channels 0, alpha 1); depth formats the
    // depth in [0]. Not for block-compressed formats.
    bool ReadTexel(Texture* texture, uint32_t mip, uint32_t slice, uint32_t x, uint32_t y, float rgba[4]);
    // A whole mip level of a slice (3D: depth slice), rows top first, tightly
    // packed in the texture's format (compressed formats as blocks; D24S8 as
    // 32-bit words with the depth in the low 24 bits and the stencil above).
    bool ReadTexture(Texture* texture, uint32_t mip, uint32_t slice, std::vector<uint8_t>* bytes);

    // Unbinds everything and returns every state to its default.
    void ClearState();
    // Writes the context's whole state to GL again: for after platform code
    // outside the device (BindBackBuffer, a foreign GL call) changed it.
    void RestoreGlState();

private:
    friend Device* CreateDevice();
    friend void ReleaseDevice(Device* device);
    Context() = default;
    strContextState* m_pState = nullptr;
};

} // namespace plat::gpu
