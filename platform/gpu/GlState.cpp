// GL state writes that skip themselves when GL already holds the value: on a
// software rasteriser every call that changes nothing still costs validation.
#include "platform/gpu/ContextState.h"

namespace plat::gpu {

namespace {

// Indexed by the Stage value in GlUseStage, so the entries must stay in the order of that
// enumeration. A swapped pair would install programs in the wrong pipeline stage.
constexpr GLbitfield STAGE_BITS[STAGE_COUNT] = {
    GL_VERTEX_SHADER_BIT, GL_TESS_CONTROL_SHADER_BIT, GL_TESS_EVALUATION_SHADER_BIT, GL_FRAGMENT_SHADER_BIT};

// Sets a capability unconditionally; the callers compare with the tracked state first.
void SetCap(GLenum cap, bool on)
{
    if (on)
        gl::Enable(cap);
    else
        gl::Disable(cap);
}

// Sends all the stencil settings of one face. The write mask is not among them:
// GlApplyDepthStencil sets it for both faces with a call of its own.
void ApplyStencilFace(GLenum face, const strGlStencilFace& want, GLint ref, GLuint readMask)
{
    // GL takes the function, reference and read mask in a single call, so a change to any one of
    // them means sending all three.
    gl::StencilFuncSeparate(face, want.func, ref, readMask);
    // GL's argument order is stencil fail, depth fail, pass, which is also the order of the fields
    // in strGlStencilFace after `func`.
    gl::StencilOpSeparate(face, want.fail, want.depthFail, want.pass);
}

} // namespace

// This and the setters below share one pattern: send the value if it differs from the tracked one,
// then record it. `force` sends it regardless, for when `s` can't be relied on to match GL. Any GL
// call that changes the same state elsewhere has to update `s` too, or a later call here will be
// skipped wrongly.
void GlBindFramebuffer(strGlState& s, GLuint name, bool force)
{
    if (force || s.framebuffer != name) {
        // GL_FRAMEBUFFER binds the name for drawing and reading at once, which is why one tracked
        // value is enough.
        gl::BindFramebuffer(GL_FRAMEBUFFER, name);
        s.framebuffer = name;
    }
}

// The tracked programs carry no pipeline name, so `s.programs` describes a single pipeline.
// Passing a different `pipeline` needs `force`, otherwise stages that match the old one are
// skipped. A `program` of 0 empties the stage.
void GlUseStage(strGlState& s, GLuint pipeline, Stage stage, GLuint program, bool force)
{
    const int i = static_cast<int>(stage);
    if (force || s.programs[i] != program) {
        gl::UseProgramStages(pipeline, STAGE_BITS[i], program);
        s.programs[i] = program;
    }
}

// The element buffer binding and the vertex attributes belong to the vertex array object, so this
// one bind switches them all.
void GlBindVertexArray(strGlState& s, GLuint name, bool force)
{
    if (force || s.vertexArray != name) {
        gl::BindVertexArray(name);
        s.vertexArray = name;
    }
}

// `unit` indexes the tracked array unchecked and must be below MAX_TEXTURE_UNITS.
void GlBindTexture(strGlState& s, int unit, GLuint name, bool force)
{
    if (force || s.textures[unit] != name) {
        // BindTextureUnit takes the unit directly and finds the target from the texture itself, so
        // the active texture unit is left alone. Name 0 unbinds every target of that unit.
        gl::BindTextureUnit(static_cast<GLuint>(unit), name);
        s.textures[unit] = name;
    }
}

// A sampler object bound to a unit overrides the sampling parameters stored in the texture there;
// with name 0 the texture's own parameters apply again.
void GlBindSampler(strGlState& s, int unit, GLuint name, bool force)
{
    if (force || s.samplers[unit] != name) {
        gl::BindSampler(static_cast<GLuint>(unit), name);
        s.samplers[unit] = name;
    }
}

// `binding` must be below UNIFORM_BINDINGS, the range GlWriteAll walks.
void GlBindUniformBuffer(strGlState& s, int binding, GLuint name, bool force)
{
    if (force || s.uniformBuffers[binding] != name) {
        // BindBufferBase binds the whole buffer, so the name alone describes the binding and no
        // offset or size has to be tracked. It also changes the generic GL_UNIFORM_BUFFER binding,
        // which is not recorded here.
        gl::BindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(binding), name);
        s.uniformBuffers[binding] = name;
    }
}

// Takes the full set of targets by array reference, so a caller can't pass fewer than
// MAX_RENDER_TARGETS entries. Each target is compared and updated on its own: if just target 2
// differs, the calls go to draw buffer 2 and no other.
void GlApplyBlend(strGlState& s, const strGlBlend (&blend)[MAX_RENDER_TARGETS], bool force)
{
    for (int i = 0; i < MAX_RENDER_TARGETS; ++i) {
        const strGlBlend& want = blend[i];
        // A reference into the tracked state, so the assignment at the end of the loop body is
        // what records the new values.
        strGlBlend& have = s.blend[i];
        if (!force && have == want)
            continue;
        const GLuint buf = static_cast<GLuint>(i);
        // From here on at least one field differs or the write is forced. Fields are grouped by
        // the GL call that sets them, so a changed mask alone costs one call.
        if (force || have.enable != want.enable) {
            if (want.enable)
                gl::Enablei(GL_BLEND, buf);
            else
                gl::Disablei(GL_BLEND, buf);
        }
        // The four factors travel in one call, so a change in any of them resends all four.
        if (force || have.srcRgb != want.srcRgb || have.destRgb != want.destRgb || have.srcAlpha != want.srcAlpha ||
            have.destAlpha != want.destAlpha)
            gl::BlendFuncSeparatei(buf, want.srcRgb, want.destRgb, want.srcAlpha, want.destAlpha);
        if (force || have.opRgb != want.opRgb || have.opAlpha != want.opAlpha)
            gl::BlendEquationSeparatei(buf, want.opRgb, want.opAlpha);
        // The packed write bits are unpacked into GL's four separate flags. The mask holds for
        // clears of that draw buffer as well as for draws.
        if (force || have.mask != want.mask)
            gl::ColorMaski(buf, (want.mask & COLOUR_WRITE_RED) != 0, (want.mask & COLOUR_WRITE_GREEN) != 0,
                           (want.mask & COLOUR_WRITE_BLUE) != 0, (want.mask & COLOUR_WRITE_ALPHA) != 0);
        // Done after the comparisons above, which need the old values.
        have = want;
    }
}

// `ref` is passed separately because it is not part of the depth-stencil description; the same
// `want` can be applied again with another reference value.
void GlApplyDepthStencil(strGlState& s, const strGlDepthStencil& want, GLint ref, bool force)
{
    strGlDepthStencil& have = s.depthStencil;
    // The reference has to be part of this test, or a draw that changes nothing else would keep
    // the old one.
    if (!force && have == want && s.stencilRef == ref)
        return;
    if (force || have.depthTest != want.depthTest)
        SetCap(GL_DEPTH_TEST, want.depthTest);
    // GL writes no depth while the depth test is disabled, so this flag matters only together with
    // `depthTest`. It also decides whether depth clears take effect.
    if (force || have.depthWrite != want.depthWrite)
        gl::DepthMask(want.depthWrite ? GL_TRUE : GL_FALSE);
    if (force || have.depthFunc != want.depthFunc)
        gl::DepthFunc(want.depthFunc);
    if (force || have.stencilTest != want.stencilTest)
        SetCap(GL_STENCIL_TEST, want.stencilTest);
    // One mask serves both faces. It limits stencil clears as well as draws.
    if (force || have.writeMask != want.writeMask)
        gl::StencilMaskSeparate(GL_FRONT_AND_BACK, want.writeMask);
    // The reference and read mask are shared by both faces but sent per face, so a change in
    // either forces both calls below. It must be worked out before `have` and `s.stencilRef` are
    // overwritten.
    const bool refOrMask = s.stencilRef != ref || have.readMask != want.readMask;
    // With the shared values unchanged, a difference in the front operations alone resends the
    // front face and leaves the back one as it is.
    if (force || refOrMask || !(have.front == want.front))
        ApplyStencilFace(GL_FRONT, want.front, ref, want.readMask);
    if (force || refOrMask || !(have.back == want.back))
        ApplyStencilFace(GL_BACK, want.back, ref, want.readMask);
    have = want;
    s.stencilRef = ref;
}

// Covers fill mode, culling, depth bias, depth clamp and the scissor switch. The scissor rectangle
// is set separately by GlApplyScissor.
void GlApplyRaster(strGlState& s, const strGlRaster& want, bool force)
{
    strGlRaster& have = s.raster;
    if (!force && have == want)
        return;
    if (force || have.polygonMode != want.polygonMode)
        gl::PolygonMode(GL_FRONT_AND_BACK, want.polygonMode);
    if (force || have.cull != want.cull)
        SetCap(GL_CULL_FACE, want.cull);
    // Sent even while culling is off, so that GL and the tracked value still agree when it is
    // switched on later.
    if (force || have.cullFace != want.cullFace)
        gl::CullFace(want.cullFace);
    if (force || have.offset != want.offset) {
        // The bias applies to every fill mode, as the original's does.
        SetCap(GL_POLYGON_OFFSET_FILL, want.offset);
        SetCap(GL_POLYGON_OFFSET_LINE, want.offset);
        SetCap(GL_POLYGON_OFFSET_POINT, want.offset);
    }
    // The amounts are tracked apart from the three enable flags, so switching the bias on or off
    // doesn't resend them.
    if (force || have.offsetFactor != want.offsetFactor || have.offsetUnits != want.offsetUnits ||
        have.offsetClamp != want.offsetClamp) {
        // An optional function, null when the driver lacks it. The fallback has no clamp argument,
        // so the bias is then applied unclamped; `offsetClamp` is still recorded below, which
        // keeps an unchanged state from being sent again.
        if (gl::PolygonOffsetClamp)
            gl::PolygonOffsetClamp(want.offsetFactor, want.offsetUnits, want.offsetClamp);
        else
            gl::PolygonOffset(want.offsetFactor, want.offsetUnits);
    }
    if (force || have.depthClamp != want.depthClamp)
        SetCap(GL_DEPTH_CLAMP, want.depthClamp);
    // While this is on, the rectangle limits clears and framebuffer blits too, not only draws.
    if (force || have.scissor != want.scissor)
        SetCap(GL_SCISSOR_TEST, want.scissor);
    have = want;
}

// `rect` is x, y, width, height and `depthRange` is near, far. The two are compared and sent
// independently, so a moved viewport doesn't resend the depth range.
void GlApplyViewport(strGlState& s, const float (&rect)[4], const float (&depthRange)[2], bool force)
{
    if (force || s.viewport[0] != rect[0] || s.viewport[1] != rect[1] || s.viewport[2] != rect[2] ||
        s.viewport[3] != rect[3]) {
        // Sets viewport 0 only, and takes floats, so fractional positions survive. GL may limit
        // the size to what it supports; the tracked values remain the requested ones, which is
        // what the next call is compared with.
        gl::ViewportIndexedf(0, rect[0], rect[1], rect[2], rect[3]);
        for (int i = 0; i < 4; ++i)
            s.viewport[i] = rect[i];
    }
    if (force || s.depthRange[0] != depthRange[0] || s.depthRange[1] != depthRange[1]) {
        // GL clamps both values to 0..1, while the tracked pair keeps what was asked for.
        gl::DepthRangef(depthRange[0], depthRange[1]);
        s.depthRange[0] = depthRange[0];
        s.depthRange[1] = depthRange[1];
    }
}

// `rect` is x, y, width, height in whole pixels, measured from the lower-left corner as GL does.
// It has an effect only while GlApplyRaster has the scissor test enabled.
void GlApplyScissor(strGlState& s, const GLint (&rect)[4], bool force)
{
    if (force || s.scissor[0] != rect[0] || s.scissor[1] != rect[1] || s.scissor[2] != rect[2] ||
        s.scissor[3] != rect[3]) {
        gl::Scissor(rect[0], rect[1], rect[2], rect[3]);
        for (int i = 0; i < 4; ++i)
            s.scissor[i] = rect[i];
    }
}

// The number of vertices per patch; GL uses it only for draws of GL_PATCHES.
void GlApplyPatchVertices(strGlState& s, GLint count, bool force)
{
    if (force || s.patchVertices != count) {
        gl::PatchParameteri(GL_PATCH_VERTICES, count);
        s.patchVertices = count;
    }
}

// Sends the whole tracked state to GL, whatever GL holds at the moment, and so makes the two agree
// again. Every setter is called with `force`, because the comparisons they normally make would
// find `s` equal to itself and skip everything.
void GlWriteAll(strGlState& s, GLuint pipeline)
{
    // The setters write into `s` as they go, so the values to send come from a copy rather than
    // from the struct being updated.
    const strGlState want = s;
    // A program made current with UseProgram takes precedence over a bound pipeline, so it has to
    // be removed for the pipeline's stages to be used.
    gl::UseProgram(0);
    // The pipeline binding itself is not tracked by any setter here, so it is written directly.
    gl::BindProgramPipeline(pipeline);
    GlBindFramebuffer(s, want.framebuffer, true);
    for (int i = 0; i < STAGE_COUNT; ++i)   // a forgotten program (~0) is no program
        GlUseStage(s, pipeline, static_cast<Stage>(i), want.programs[i] == ~0u ? 0 : want.programs[i], true);
    GlBindVertexArray(s, want.vertexArray, true);
    // Textures and samplers share the unit numbers, so one loop restores both.
    for (int i = 0; i < MAX_TEXTURE_UNITS; ++i) {
        GlBindTexture(s, i, want.textures[i], true);
        GlBindSampler(s, i, want.samplers[i], true);
    }
    for (int i = 0; i < UNIFORM_BINDINGS; ++i)
        GlBindUniformBuffer(s, i, want.uniformBuffers[i], true);
    // The remaining groups are independent of one another in GL; the depth-stencil call also needs
    // the saved reference, and the viewport call the saved depth range.
    GlApplyBlend(s, want.blend, true);
    GlApplyDepthStencil(s, want.depthStencil, want.stencilRef, true);
    GlApplyRaster(s, want.raster, true);
    GlApplyViewport(s, want.viewport, want.depthRange, true);
    GlApplyScissor(s, want.scissor, true);
    GlApplyPatchVertices(s, want.patchVertices, true);
}

// For use when a texture name is deleted. GL resets the units of the current context that held it
// to 0, and this mirrors that. Without it, a new texture that is given the same number would look
// already bound and GlBindTexture would skip it.
void GlForgetTexture(strGlState& s, GLuint name)
{
    for (GLuint& t : s.textures)
        if (t == name)
            t = 0;
}

// Deleting a buffer likewise resets its bindings in the current context to 0. The loop checks
// every binding, since one buffer can be bound at several.
void GlForgetBuffer(strGlState& s, GLuint name)
{
    for (GLuint& b : s.uniformBuffers)
        if (b == name)
            b = 0;
}

// One sampler is often bound to several units, so the search doesn't stop at the first match.
void GlForgetSampler(strGlState& s, GLuint name)
{
    for (GLuint& b : s.samplers)
        if (b == name)
            b = 0;
}

// The mark is ~0 rather than 0 because GL does not empty the stage on deletion: with 0 recorded, a
// later request for no program would be skipped and the deleted one would stay installed.
// GlWriteAll turns the mark back into 0 before sending it.
void GlForgetProgram(strGlState& s, GLuint name)
{
    // A deleted program stays in the pipeline until replaced; it is replaced
    // at the next draw because the tracked value no longer matches anything.
    for (GLuint& p : s.programs)
        if (p == name)
            p = ~0u;
}

// GL falls back to vertex array 0 when the bound one is deleted, so 0 is the true value
// afterwards.
void GlForgetVertexArray(strGlState& s, GLuint name)
{
    if (s.vertexArray == name)
        s.vertexArray = 0;
}

// Deleting the bound framebuffer makes GL bind 0, the default framebuffer, in its place.
void GlForgetFramebuffer(strGlState& s, GLuint name)
{
    if (s.framebuffer == name)
        s.framebuffer = 0;
}

} // namespace plat::gpu
