// Draws and clears: before a draw, GL is brought up to what is bound (render
// targets, stage programs, vertex input, texture units); only what changed
// since the last draw costs GL calls.
#include "platform/gpu/Context.h"
#include "platform/gpu/ContextState.h"

#include <algorithm>
#include <cstdint>

namespace plat::gpu {

namespace {

constexpr GLenum MODES[] = {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_PATCHES};

// Mesa's software tessellator grows its output arrays with realloc, patch by
// patch. The sanitizer runtimes' realloc never grows a block in place but
// copies it, so there one draw of many patches takes time quadratic in its
// patch count (the whole terrain: seconds a frame). Sanitizer builds on the
// software rasterisers therefore issue a single-instance patch draw as
// consecutive runs of a few patches: the same primitives in the same order;
// only the patch's primitive ID restarts with each run, and no shader of the
// game reads it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool REALLOC_COPIES = true;
#else
constexpr bool REALLOC_COPIES = false;
#endif
constexpr uint32_t PATCH_RUN_VERTICES = 3 * 32;

// Calls draw(first, count) once for the whole range, or once per run.
template <class DrawRange>
void DrawInRuns(const strContextState& s, uint32_t first, uint32_t count, uint32_t instanceCount, DrawRange draw)
{
    if (!REALLOC_COPIES || s.topology != Topology::PatchList3 || instanceCount != 1 || count <= PATCH_RUN_VERTICES ||
        !IsSoftwareRenderer()) {
        draw(first, count);
        return;
    }
    for (uint32_t done = 0; done < count; done += PATCH_RUN_VERTICES)
        draw(first + done, std::min(PATCH_RUN_VERTICES, count - done));
}

void BindTargets(strContextState& s)
{
    strFramebufferKey key;
    bool any = false;
    for (int i = 0; i < MAX_RENDER_TARGETS; ++i) {
        key.colour[i] = AttachmentOf(s.targets[i] ? &s.targets[i]->target : nullptr);
        any = any || key.colour[i].name;
    }
    if (s.depthTarget) {
        key.depth = AttachmentOf(&s.depthTarget->target);
        key.depthHasStencil = FormatInfo(s.depthTarget->target.texture->desc.format).stencil;
        any = true;
    }
    GlBindFramebuffer(s.gl, any ? FramebufferFor(s, key) : 0);

    // Whatever a texture unit still holds from earlier draws must not be a
    // subresource being written now.
    for (int u = 0; u < MAX_TEXTURE_UNITS; ++u) {
        const ShaderResourceView* v = s.unitViews[u];
        if (!v)
            continue;
        if (IsBoundAsTarget(s, v)) {
            GlBindTexture(s.gl, u, 0);
            s.unitViews[u] = nullptr;
        }
    }
}

void BindTextures(strContextState& s)
{
    const ShaderResourceView* views[MAX_TEXTURE_UNITS] = {};
    const Sampler* samplers[MAX_TEXTURE_UNITS] = {};
    uint32_t used = 0;
    // Later stages win a unit two stages both use.
    for (const strStageBindings& stage : s.stages) {
        if (!stage.shader)
            continue;
        for (int i = 0; i < stage.shader->unitCount; ++i) {
            const SamplerUnit& u = stage.shader->units[i];
            views[u.unit] = stage.resources[u.textureSlot];
            samplers[u.unit] = u.samplerSlot == NO_SAMPLER_SLOT ? nullptr : stage.samplers[u.samplerSlot];
            used |= 1u << u.unit;
        }
    }
    for (int u = 0; u < MAX_TEXTURE_UNITS; ++u) {
        if (!(used & (1u << u)))
            continue;
        GlBindTexture(s.gl, u, views[u] ? views[u]->name : 0);
        GlBindSampler(s.gl, u, samplers[u] ? samplers[u]->name : 0);
        s.unitViews[u] = views[u];
    }
}

void BindVertexInput(strContextState& s, bool indexed)
{
    InputLayout* l = s.layout ? s.layout : &s.emptyLayout;
    GlBindVertexArray(s.gl, l->vertexArray);
    for (uint32_t slot = 0; slot < MAX_VERTEX_BUFFER_SLOTS; ++slot) {
        if (!(l->slotMask & (1u << slot)))
            continue;
        const strVertexSlot& v = s.vertexSlots[slot];
        // No buffer: the attributes read zeros, as on the original.
        const strVertexBinding want = v.buffer ? strVertexBinding{v.buffer->name, v.offset, v.stride}
                                               : strVertexBinding{s.zeroBuffer, 0, 0};
        strVertexBinding& have = l->bound[slot];
        if (have.buffer != want.buffer || have.offset != want.offset || have.stride != want.stride) {
            gl::VertexArrayVertexBuffer(l->vertexArray, slot, want.buffer, want.offset,
                                        static_cast<GLsizei>(want.stride));
            have = want;
        }
    }
    if (indexed && l->boundIndexBuffer != s.indexBuffer->name) {
        gl::VertexArrayElementBuffer(l->vertexArray, s.indexBuffer->name);
        l->boundIndexBuffer = s.indexBuffer->name;
    }
}

} // namespace

bool PrepareDraw(strContextState& s, bool indexed)
{
    const Shader* hull = s.stages[static_cast<int>(Stage::Hull)].shader;
    const Shader* domain = s.stages[static_cast<int>(Stage::Domain)].shader;
    const bool patches = s.topology == Topology::PatchList3;
    if (!s.stages[static_cast<int>(Stage::Vertex)].shader || (hull == nullptr) != (domain == nullptr) ||
        patches != (hull != nullptr) || (indexed && !s.indexBuffer))
        return false;

    if (s.framebufferDirty) {
        BindTargets(s);
        s.framebufferDirty = false;
    }
    if (s.programsDirty) {
        for (int i = 0; i < STAGE_COUNT; ++i) {
            const Shader* shader = s.stages[i].shader;
            GlUseStage(s.gl, s.pipeline, static_cast<Stage>(i), shader ? shader->program : 0);
        }
        s.programsDirty = false;
    }
    if (s.texturesDirty) {
        BindTextures(s);
        s.texturesDirty = false;
    }
    BindVertexInput(s, indexed);
    if (patches)
        GlApplyPatchVertices(s.gl, 3);
    return true;
}

void Context::Flush()
{
    if (gl::Flush && IsSoftwareRenderer())
        gl::Flush();
}

void Context::Draw(uint32_t vertexCount, uint32_t startVertex)
{
    DrawInstanced(vertexCount, 1, startVertex, 0);
}

void Context::DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex)
{
    DrawIndexedInstanced(indexCount, 1, startIndex, baseVertex, 0);
}

void Context::DrawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertex,
                            uint32_t startInstance)
{
    strContextState& s = *m_pState;
    if (!vertexCountPerInstance || !instanceCount || !PrepareDraw(s, false))
        return;
    DrawInRuns(s, startVertex, vertexCountPerInstance, instanceCount, [&](uint32_t first, uint32_t count) {
        gl::DrawArraysInstancedBaseInstance(MODES[static_cast<int>(s.topology)], static_cast<GLint>(first),
                                            static_cast<GLsizei>(count), static_cast<GLsizei>(instanceCount),
                                            startInstance);
    });
    TV_GL_CHECK("Draw");
}

void Context::DrawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndex,
                                   int32_t baseVertex, uint32_t startInstance)
{
    strContextState& s = *m_pState;
    if (!indexCountPerInstance || !instanceCount || !PrepareDraw(s, true))
        return;
    const bool wide = s.indexFormat == IndexFormat::Uint32;
    DrawInRuns(s, startIndex, indexCountPerInstance, instanceCount, [&](uint32_t first, uint32_t count) {
        const uintptr_t offset = s.indexOffset + static_cast<uintptr_t>(first) * (wide ? 4u : 2u);
        gl::DrawElementsInstancedBaseVertexBaseInstance(
            MODES[static_cast<int>(s.topology)], static_cast<GLsizei>(count), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
            reinterpret_cast<const void*>(offset), static_cast<GLsizei>(instanceCount), baseVertex, startInstance);
    });
    TV_GL_CHECK("DrawIndexed");
}

void Context::ClearRenderTarget(RenderTargetView* view, const float rgba[4])
{
    if (!view || !rgba)
        return;
    strContextState& s = *m_pState;
    strFramebufferKey key;
    key.colour[0] = AttachmentOf(&view->target);
    const GLuint fbo = FramebufferFor(s, key);
    // A clear fills the whole view: lift the scissor and the write mask.
    const bool scissor = s.gl.raster.scissor;
    const uint8_t mask = s.gl.blend[0].mask;
    if (scissor)
        gl::Disable(GL_SCISSOR_TEST);
    if (mask != COLOUR_WRITE_ALL)
        gl::ColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::ClearNamedFramebufferfv(fbo, GL_COLOR, 0, rgba);
    if (mask != COLOUR_WRITE_ALL)
        gl::ColorMaski(0, (mask & COLOUR_WRITE_RED) != 0, (mask & COLOUR_WRITE_GREEN) != 0,
                       (mask & COLOUR_WRITE_BLUE) != 0, (mask & COLOUR_WRITE_ALPHA) != 0);
    if (scissor)
        gl::Enable(GL_SCISSOR_TEST);
    TV_GL_CHECK("ClearRenderTarget");
}

void Context::ClearDepthStencil(DepthStencilView* view, uint32_t flags, float depth, uint8_t stencil)
{
    if (!view || !(flags & (CLEAR_DEPTH | CLEAR_STENCIL)))
        return;
    strContextState& s = *m_pState;
    const bool hasStencil = FormatInfo(view->target.texture->desc.format).stencil;
    const bool clearDepth = (flags & CLEAR_DEPTH) != 0;
    const bool clearStencil = (flags & CLEAR_STENCIL) != 0 && hasStencil;
    if (!clearDepth && !clearStencil)
        return;
    strFramebufferKey key;
    key.depth = AttachmentOf(&view->target);
    key.depthHasStencil = hasStencil;
    const GLuint fbo = FramebufferFor(s, key);

    const strGlDepthStencil& ds = s.gl.depthStencil;
    const bool scissor = s.gl.raster.scissor;
    if (scissor)
        gl::Disable(GL_SCISSOR_TEST);
    if (clearDepth && !ds.depthWrite)
        gl::DepthMask(GL_TRUE);
    if (clearStencil && ds.writeMask != 0xFF)
        gl::StencilMaskSeparate(GL_FRONT_AND_BACK, 0xFF);

    const GLint stencilValue = stencil;
    if (clearDepth && clearStencil)
        gl::ClearNamedFramebufferfi(fbo, GL_DEPTH_STENCIL, 0, depth, stencilValue);
    else if (clearDepth)
        gl::ClearNamedFramebufferfv(fbo, GL_DEPTH, 0, &depth);
    else
        gl::ClearNamedFramebufferiv(fbo, GL_STENCIL, 0, &stencilValue);

    if (clearStencil && ds.writeMask != 0xFF)
        gl::StencilMaskSeparate(GL_FRONT_AND_BACK, ds.writeMask);
    if (clearDepth && !ds.depthWrite)
        gl::DepthMask(GL_FALSE);
    if (scissor)
        gl::Enable(GL_SCISSOR_TEST);
    TV_GL_CHECK("ClearDepthStencil");
}

} // namespace plat::gpu
