// What the game binds: shaders with their constant buffers, textures and
// samplers; vertex input; render targets (with the rule that a subresource is
// never a target and a shader resource at once); fixed-function states.
#include "platform/gpu/Context.h"
#include "platform/gpu/ContextState.h"

#include "platform/Log.h"

namespace plat::gpu {

// True when the view reads the target's subresource.
bool Overlaps(const ShaderResourceView* v, const strTargetView& t)
{
    // Views and targets are matched by texture pointer, so two different views of one texture can
    // still overlap.
    if (!v || v->texture != t.texture)
        return false;
    // The view's mips form a half-open range: firstMip 1 with mipCount 2 covers mips 1 and 2, so a
    // target on mip 3 does not overlap.
    if (t.mip < v->firstMip || t.mip >= v->firstMip + v->mipCount)
        return false;
    if (t.texture->desc.kind == TextureKind::Tex3D)
        return true;   // a 3D view covers every depth slice
    return t.slice >= v->firstSlice && t.slice < v->firstSlice + v->sliceCount;
}

bool IsBoundAsTarget(const strContextState& s, const ShaderResourceView* v)
{
    for (const RenderTargetView* rt : s.targets)
        if (rt && Overlaps(v, rt->target))
            return true;
    // A read-only depth target doesn't count, so its texture may be sampled while it is bound for
    // testing. That is sound only because ApplyDepthStencil turns its writes off.
    return s.depthTarget && !s.depthTarget->target.readOnly && Overlaps(v, s.depthTarget->target);
}

namespace {

// The depth-stencil state as GL gets it: while a read-only depth view is
// the target, neither depth nor stencil is written.
void ApplyDepthStencil(strContextState& s)
{
    // This takes a copy, so the masks forced below never reach the state object, and its own
    // values return once a writable depth view is bound.
    strGlDepthStencil gl = (s.depthStencil ? s.depthStencil : &s.defaultDepthStencil)->gl;
    if (s.depthTarget && s.depthTarget->target.readOnly) {
        gl.depthWrite = false;
        gl.writeMask = 0;
    }
    // Only the low 8 bits of the reference count: 0x1FF arrives as 0xFF.
    GlApplyDepthStencil(s.gl, gl, static_cast<GLint>(s.stencilRef & 0xFF));
}

// Empties the slots only. A GL unit may still hold the texture from an earlier draw; BindTargets
// clears those units at the next draw, when the framebuffer is dirty.
void UnbindResourcesOf(strContextState& s, const strTargetView& t)
{
    for (strStageBindings& stage : s.stages)
        for (ShaderResourceView*& v : stage.resources)
            if (Overlaps(v, t)) {
                v = nullptr;
                s.texturesDirty = true;
            }
}

bool ValidRange(const char* what, uint32_t first, uint32_t count, int max)
{
    // Comparing count with max - first avoids the sum first + count, which could wrap: first
    // 4294967295 with count 2 would give 1 and seem valid. The first test keeps max - first from
    // going below zero.
    if (first > static_cast<uint32_t>(max) || count > static_cast<uint32_t>(max) - first) {
        PlatformLog("%s: slots %u..%u are outside 0..%d", what, first, first + count - 1, max - 1);
        return false;
    }
    return true;
}

void ApplyViewport(strContextState& s)
{
    const Viewport& v = s.viewport;
    const float rect[4] = {v.x, v.y, v.width, v.height};
    const float range[2] = {v.minDepth, v.maxDepth};
    GlApplyViewport(s.gl, rect, range);
}

} // namespace

void Context::SetShader(Stage stage, Shader* shader)
{
    strContextState& s = *m_pState;
    // Null skips this check and goes on to unbind the stage. A refused shader leaves the earlier
    // one bound.
    if (shader && shader->stage != stage) {
        PlatformLog("SetShader: a shader of stage %d bound to stage %d", static_cast<int>(shader->stage),
                    static_cast<int>(stage));
        return;
    }
    strStageBindings& b = s.stages[static_cast<int>(stage)];
    if (b.shader == shader)
        return;
    b.shader = shader;
    s.programsDirty = true;
    // The shader's unit table decides which slots feed which texture units, so a new shader needs
    // the units filled again even if no texture or sampler changed.
    s.texturesDirty = true;
}

void Context::SetConstantBuffers(Stage stage, uint32_t firstSlot, uint32_t count, Buffer* const* buffers)
{
    if (!ValidRange("SetConstantBuffers", firstSlot, count, MAX_CONSTANT_BUFFER_SLOTS))
        return;
    strContextState& s = *m_pState;
    strStageBindings& b = s.stages[static_cast<int>(stage)];
    for (uint32_t i = 0; i < count; ++i) {
        // A null array stands for null in every slot of the range; ClearState relies on this to
        // empty whole stages.
        Buffer* buffer = buffers ? buffers[i] : nullptr;
        const uint32_t slot = firstSlot + i;
        b.constants[slot] = buffer;
        // Constant buffers bind straight away: their bindings are per stage.
        GlBindUniformBuffer(s.gl, static_cast<int>(stage) * CONSTANT_BINDINGS_PER_STAGE + static_cast<int>(slot),
                            buffer ? buffer->name : 0);
    }
}

void Context::SetShaderResources(Stage stage, uint32_t firstSlot, uint32_t count, ShaderResourceView* const* views)
{
    if (!ValidRange("SetShaderResources", firstSlot, count, MAX_SHADER_RESOURCE_SLOTS))
        return;
    strContextState& s = *m_pState;
    strStageBindings& b = s.stages[static_cast<int>(stage)];
    for (uint32_t i = 0; i < count; ++i) {
        ShaderResourceView* v = views ? views[i] : nullptr;
        // A current target is not readable: the slot stays empty.
        if (v && IsBoundAsTarget(s, v))
            v = nullptr;
        // The comparison comes after the target check, so a refused view also clears what the slot
        // held before. The refusal is final: unbinding the target later doesn't bring the view
        // back, so the caller must take the target off first and then set the view.
        if (b.resources[firstSlot + i] != v) {
            b.resources[firstSlot + i] = v;
            s.texturesDirty = true;
        }
    }
}

void Context::SetSamplers(Stage stage, uint32_t firstSlot, uint32_t count, Sampler* const* samplers)
{
    if (!ValidRange("SetSamplers", firstSlot, count, MAX_SAMPLER_SLOTS))
        return;
    strContextState& s = *m_pState;
    strStageBindings& b = s.stages[static_cast<int>(stage)];
    for (uint32_t i = 0; i < count; ++i) {
        Sampler* sampler = samplers ? samplers[i] : nullptr;
        // Samplers share the textures' flag because BindTextures writes both for each unit.
        if (b.samplers[firstSlot + i] != sampler) {
            b.samplers[firstSlot + i] = sampler;
            s.texturesDirty = true;
        }
    }
}

void Context::SetInputLayout(InputLayout* layout)
{
    // No dirty flag is needed for vertex input: BindVertexInput runs at every draw and compares
    // the slots with what the layout's vertex array already holds.
    m_pState->layout = layout;
}

void Context::SetVertexBuffers(uint32_t firstSlot, uint32_t count, Buffer* const* buffers, const uint32_t* strides,
                               const uint32_t* offsets)
{
    if (!ValidRange("SetVertexBuffers", firstSlot, count, MAX_VERTEX_BUFFER_SLOTS))
        return;
    for (uint32_t i = 0; i < count; ++i) {
        strVertexSlot& v = m_pState->vertexSlots[firstSlot + i];
        v.buffer = buffers ? buffers[i] : nullptr;
        v.stride = strides ? strides[i] : 0;
        v.offset = offsets ? offsets[i] : 0;
    }
}

void Context::SetIndexBuffer(Buffer* buffer, IndexFormat format, uint32_t offset)
{
    m_pState->indexBuffer = buffer;
    m_pState->indexFormat = format;
    // The draw adds this to the start index in bytes: offset 6 with start index 10 and 16-bit
    // indices reads from byte 6 + 10 * 2 = 26.
    m_pState->indexOffset = offset;
}

void Context::SetTopology(Topology topology)
{
    m_pState->topology = topology;
}

void Context::SetRenderTargets(uint32_t count, RenderTargetView* const* views, DepthStencilView* depth)
{
    if (!ValidRange("SetRenderTargets", 0, count, MAX_RENDER_TARGETS))
        return;
    strContextState& s = *m_pState;
    // The loop runs over all slots, not just count, so a call with count 1 also unbinds targets 1
    // and up.
    for (uint32_t i = 0; i < MAX_RENDER_TARGETS; ++i) {
        RenderTargetView* v = i < count && views ? views[i] : nullptr;
        if (v)
            UnbindResourcesOf(s, v->target);
        if (s.targets[i] != v) {
            s.targets[i] = v;
            s.framebufferDirty = true;
        }
    }
    // A read-only depth view leaves overlapping shader resources bound, matching the exception in
    // IsBoundAsTarget.
    if (depth && !depth->target.readOnly)
        UnbindResourcesOf(s, depth->target);
    if (s.depthTarget != depth) {
        // The new target must be stored before ApplyDepthStencil runs, since that reads readOnly
        // from it. Switching between a writable and a read-only view thus changes the write masks
        // at once.
        s.depthTarget = depth;
        s.framebufferDirty = true;
        ApplyDepthStencil(s);
    }
}

void Context::SetViewport(const Viewport& viewport)
{
    m_pState->viewport = viewport;
    ApplyViewport(*m_pState);
}

void Context::GetRenderTargets(RenderTargetView** views, DepthStencilView** depth) const
{
    // The caller's array needs room for MAX_RENDER_TARGETS entries. Either pointer may be null to
    // skip that part.
    for (uint32_t i = 0; views && i < MAX_RENDER_TARGETS; ++i)
        views[i] = m_pState->targets[i];
    if (depth)
        *depth = m_pState->depthTarget;
}

Viewport Context::GetViewport() const
{
    return m_pState->viewport;
}

void Context::SetScissorRect(const ScissorRect& r)
{
    m_pState->scissor = r;
    // GL takes a size instead of right and bottom edges, and a negative size is an error. Left 10,
    // right 50 gives width 40; left 50, right 10 gives 0.
    const GLint rect[4] = {r.left, r.top, r.right > r.left ? r.right - r.left : 0,
                           r.bottom > r.top ? r.bottom - r.top : 0};
    GlApplyScissor(m_pState->gl, rect);
}

void Context::SetBlendState(BlendState* state)
{
    strContextState& s = *m_pState;
    s.blend = state;
    GlApplyBlend(s.gl, (state ? state : &s.defaultBlend)->gl);
}

void Context::SetDepthStencilState(DepthStencilState* state, uint32_t stencilRef)
{
    strContextState& s = *m_pState;
    s.depthStencil = state;
    // The reference is kept because a later change of depth target applies the state again without
    // the caller.
    s.stencilRef = stencilRef;
    ApplyDepthStencil(s);
}

void Context::SetRasterizerState(RasterizerState* state)
{
    strContextState& s = *m_pState;
    s.rasterizer = state;
    GlApplyRaster(s.gl, (state ? state : &s.defaultRasterizer)->gl);
}

void Context::ClearState()
{
    // Everything goes through the public setters, so the recorded bindings, the dirty flags and
    // the GL state change together.
    strContextState& s = *m_pState;
    for (int i = 0; i < STAGE_COUNT; ++i) {
        const Stage stage = static_cast<Stage>(i);
        SetShader(stage, nullptr);
        SetConstantBuffers(stage, 0, MAX_CONSTANT_BUFFER_SLOTS, nullptr);
        SetShaderResources(stage, 0, MAX_SHADER_RESOURCE_SLOTS, nullptr);
        SetSamplers(stage, 0, MAX_SAMPLER_SLOTS, nullptr);
    }
    SetInputLayout(nullptr);
    SetVertexBuffers(0, MAX_VERTEX_BUFFER_SLOTS, nullptr, nullptr, nullptr);
    SetIndexBuffer(nullptr, IndexFormat::Uint16, 0);
    SetTopology(Topology::TriangleList);
    SetRenderTargets(0, nullptr, nullptr);
    SetViewport(Viewport{});
    SetScissorRect({0, 0, 0, 0});
    SetBlendState(nullptr);
    SetDepthStencilState(nullptr, 0);
    SetRasterizerState(nullptr);
    s.texturesDirty = true;
}

void Context::RestoreGlState()
{
    strContextState& s = *m_pState;
    // This writes the tracked GL values, not the bindings above them; changes still marked dirty
    // wait for the next draw as usual.
    GlWriteAll(s.gl, s.pipeline);
    TV_GL_CHECK("RestoreGlState");
}

// --- releasing bound objects ---

void UnbindBuffer(strContextState& s, Buffer* buffer)
{
    for (strStageBindings& stage : s.stages)
        for (Buffer*& b : stage.constants)
            if (b == buffer)
                b = nullptr;
    // Resetting the whole slot drops stride and offset too; a layout that reads it then gets the
    // zero buffer.
    for (strVertexSlot& v : s.vertexSlots)
        if (v.buffer == buffer)
            v = {};
    if (s.indexBuffer == buffer)
        s.indexBuffer = nullptr;
}

void UnbindView(strContextState& s, const ShaderResourceView* view)
{
    // The unit table needs clearing as well: BindTargets looks through these pointers at later
    // draws and would otherwise read a released view.
    for (const ShaderResourceView*& v : s.unitViews)
        if (v == view)
            v = nullptr;
    for (strStageBindings& stage : s.stages)
        for (ShaderResourceView*& v : stage.resources)
            if (v == view) {
                v = nullptr;
                s.texturesDirty = true;
            }
}

void UnbindTarget(strContextState& s, const RenderTargetView* view)
{
    // The same view may sit in several slots, so the search doesn't stop at the first match.
    for (RenderTargetView*& v : s.targets)
        if (v == view) {
            v = nullptr;
            s.framebufferDirty = true;
        }
}

void UnbindDepthTarget(strContextState& s, const DepthStencilView* view)
{
    if (s.depthTarget == view) {
        // Cleared before the state is applied again, so ApplyDepthStencil doesn't read the
        // released view. If that view was read-only, the bound state's own write masks come back.
        s.depthTarget = nullptr;
        s.framebufferDirty = true;
        ApplyDepthStencil(s);
    }
}

void UnbindSampler(strContextState& s, const Sampler* sampler)
{
    for (strStageBindings& stage : s.stages)
        for (Sampler*& v : stage.samplers)
            if (v == sampler) {
                v = nullptr;
                s.texturesDirty = true;
            }
}

void UnbindLayout(strContextState& s, const InputLayout* layout)
{
    // Later draws fall back to the context's empty layout.
    if (s.layout == layout)
        s.layout = nullptr;
}

void UnbindShader(strContextState& s, const Shader* shader)
{
    for (strStageBindings& stage : s.stages)
        if (stage.shader == shader) {
            // If this was the vertex shader, PrepareDraw refuses draws until another is set.
            stage.shader = nullptr;
            s.programsDirty = true;
            s.texturesDirty = true;
        }
}

void UnbindStates(strContextState& s, const void* state)
{
    // GL keeps the values; a released state simply stops being "bound".
    if (s.blend == state)
        s.blend = nullptr;
    // The pointer must go because ApplyDepthStencil reads through it whenever the depth target
    // changes, not only when a state is set.
    if (s.depthStencil == state)
        s.depthStencil = nullptr;
    if (s.rasterizer == state)
        s.rasterizer = nullptr;
}

} // namespace plat::gpu
