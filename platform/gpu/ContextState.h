// Inside the immediate context: what the game has bound, and what GL holds
// now, so that every GL call that would change nothing is skipped. Only
// platform/gpu .cpp files include this.
#pragma once

#include "platform/gpu/GpuObjects.h"

namespace plat::gpu {

class Context;

constexpr int UNIFORM_BINDINGS = STAGE_COUNT * CONSTANT_BINDINGS_PER_STAGE;
// Cached framebuffers (one per combination of targets); the least recently
// used one is deleted when a new combination needs its place.
constexpr int MAX_FRAMEBUFFERS = 64;

// The GL state of the context as last written.
struct strGlState {
    GLuint framebuffer = 0;
    GLuint programs[STAGE_COUNT] = {};
    GLuint vertexArray = 0;
    GLuint textures[MAX_TEXTURE_UNITS] = {};
    GLuint samplers[MAX_TEXTURE_UNITS] = {};
    GLuint uniformBuffers[UNIFORM_BINDINGS] = {};
    strGlBlend blend[MAX_RENDER_TARGETS] = {};
    strGlDepthStencil depthStencil = {};
    GLint stencilRef = 0;
    strGlRaster raster = {};
    float viewport[4] = {};
    float depthRange[2] = {0.0f, 1.0f};
    GLint scissor[4] = {};
    GLint patchVertices = 3;
};

// Attachments of one framebuffer: colour 0..7, then depth-stencil.
struct strAttachment {
    GLuint name = 0;
    GLint level = 0;
    GLint layer = -1;
    bool operator==(const strAttachment&) const = default;
};

struct strFramebufferKey {
    strAttachment colour[MAX_RENDER_TARGETS];
    strAttachment depth;
    bool depthHasStencil = false;
    bool operator==(const strFramebufferKey&) const = default;
};

struct strFramebuffer {
    GLuint name = 0;
    strFramebufferKey key;
    uint64_t lastUse = 0;
};

struct strVertexSlot {
    Buffer* buffer = nullptr;
    uint32_t stride = 0;
    uint32_t offset = 0;
};

struct strStageBindings {
    Shader* shader = nullptr;
    Buffer* constants[MAX_CONSTANT_BUFFER_SLOTS] = {};
    ShaderResourceView* resources[MAX_SHADER_RESOURCE_SLOTS] = {};
    Sampler* samplers[MAX_SAMPLER_SLOTS] = {};
};

struct strContextState {
    Context* context = nullptr;

    // What the game bound.
    strStageBindings stages[STAGE_COUNT];
    InputLayout* layout = nullptr;
    strVertexSlot vertexSlots[MAX_VERTEX_BUFFER_SLOTS];
    Buffer* indexBuffer = nullptr;
    IndexFormat indexFormat = IndexFormat::Uint16;
    uint32_t indexOffset = 0;
    Topology topology = Topology::TriangleList;
    RenderTargetView* targets[MAX_RENDER_TARGETS] = {};
    DepthStencilView* depthTarget = nullptr;
    BlendState* blend = nullptr;
    DepthStencilState* depthStencil = nullptr;
    uint32_t stencilRef = 0;
    RasterizerState* rasterizer = nullptr;
    Viewport viewport;
    ScissorRect scissor = {0, 0, 0, 0};

    // Work left for the next draw.
    bool framebufferDirty = true;
    bool programsDirty = true;
    bool texturesDirty = true;

    // GL objects of the context itself.
    GLuint pipeline = 0;
    InputLayout emptyLayout;       // draws without an input layout
    GLuint zeroBuffer = 0;         // read by layout slots with no buffer bound
    // The view whose texture each GL unit holds (to unbind targets from).
    const ShaderResourceView* unitViews[MAX_TEXTURE_UNITS] = {};

    InputLayout* layouts = nullptr;   // every layout, for buffers that go away
    int maxVertexAttribs = 16;        // the driver's vertex-input locations (llvmpipe: 16)

    strGlState gl;
    strFramebuffer framebuffers[MAX_FRAMEBUFFERS];
    uint64_t framebufferClock = 0;

    // Default states (what a null state object stands for).
    BlendState defaultBlend;
    DepthStencilState defaultDepthStencil;
    RasterizerState defaultRasterizer;
};

// The device's context, null without a device.
extern strContextState* g_pContextState;

// GlState.cpp: GL calls that skip themselves when GL already holds the value.
// `force` writes regardless (after foreign code changed GL).
void GlBindFramebuffer(strGlState& gl, GLuint name, bool force = false);
void GlUseStage(strGlState& gl, GLuint pipeline, Stage stage, GLuint program, bool force = false);
void GlBindVertexArray(strGlState& gl, GLuint name, bool force = false);
void GlBindTexture(strGlState& gl, int unit, GLuint name, bool force = false);
void GlBindSampler(strGlState& gl, int unit, GLuint name, bool force = false);
void GlBindUniformBuffer(strGlState& gl, int binding, GLuint name, bool force = false);
void GlApplyBlend(strGlState& gl, const strGlBlend (&blend)[MAX_RENDER_TARGETS], bool force = false);
void GlApplyDepthStencil(strGlState& gl, const strGlDepthStencil& ds, GLint ref, bool force = false);
void GlApplyRaster(strGlState& gl, const strGlRaster& raster, bool force = false);
void GlApplyViewport(strGlState& gl, const float (&rect)[4], const float (&depthRange)[2], bool force = false);
void GlApplyScissor(strGlState& gl, const GLint (&rect)[4], bool force = false);
void GlApplyPatchVertices(strGlState& gl, GLint count, bool force = false);
// Writes every tracked value to GL.
void GlWriteAll(strGlState& gl, GLuint pipeline);
// Forgets a deleted GL object wherever the tracked state holds it (GL itself
// unbinds deleted objects from the current context).
void GlForgetTexture(strGlState& gl, GLuint name);
void GlForgetBuffer(strGlState& gl, GLuint name);
void GlForgetSampler(strGlState& gl, GLuint name);
void GlForgetProgram(strGlState& gl, GLuint name);
void GlForgetVertexArray(strGlState& gl, GLuint name);
void GlForgetFramebuffer(strGlState& gl, GLuint name);

// Framebuffers.cpp
GLuint FramebufferFor(strContextState& s, const strFramebufferKey& key);
void DeleteFramebuffersOf(strContextState& s, GLuint textureName);
void DeleteAllFramebuffers(strContextState& s);
strAttachment AttachmentOf(const strTargetView* view);

// ContextBindings.cpp
bool Overlaps(const ShaderResourceView* view, const strTargetView& target);
// True when the view reads a subresource that is bound as a target to be
// written (a read-only depth target is only read).
bool IsBoundAsTarget(const strContextState& s, const ShaderResourceView* view);
// Bindings to drop when an object is released.
void UnbindBuffer(strContextState& s, Buffer* buffer);
void UnbindView(strContextState& s, const ShaderResourceView* view);
void UnbindTarget(strContextState& s, const RenderTargetView* view);
void UnbindDepthTarget(strContextState& s, const DepthStencilView* view);
void UnbindSampler(strContextState& s, const Sampler* sampler);
void UnbindLayout(strContextState& s, const InputLayout* layout);
void UnbindShader(strContextState& s, const Shader* shader);
void UnbindStates(strContextState& s, const void* state);

// ContextDraw.cpp: brings GL up to the bound state; false when the draw must
// be skipped.
bool PrepareDraw(strContextState& s, bool indexed);

} // namespace plat::gpu
