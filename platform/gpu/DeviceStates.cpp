// Sampler objects and the blend, depth-stencil and rasterizer states, worked
// out into GL values once, when they are created.
#include "platform/gpu/ContextState.h"
#include "platform/gpu/Device.h"

#include "platform/Log.h"

#include <algorithm>

namespace plat::gpu {

namespace {

// Translates API-neutral state descriptions into GL terms. Table lookups and small conversion
// functions turn each description into plain GL values, which the blend, depth-stencil and
// rasterizer creators store in heap objects without making a GL object. Samplers differ: they
// become real GL sampler objects, so their creation can fail and their release has a GL name to
// delete. The Release overloads detach the object from the current context state, if there is one,
// before freeing it.
constexpr GLenum COMPARE[] = {GL_NEVER, GL_LESS,   GL_EQUAL,  GL_LEQUAL,
                              GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
constexpr GLenum ADDRESS[] = {GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER,
                              GL_MIRROR_CLAMP_TO_EDGE};
constexpr GLenum FACTOR[] = {GL_ZERO,      GL_ONE,           GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                             GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                             GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE};
constexpr GLenum BLEND_OP[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
constexpr GLenum STENCIL_OP[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};

// Mesa's software rasterisers filter anisotropically at a cost of seconds a
// frame; there the samplers filter trilinearly instead.
uint32_t AnisotropyLimit()
{
    // A limit of 1 turns anisotropy off, while CreateSampler still sets the trilinear filters.
    return IsSoftwareRenderer() ? 1u : 16u;
}

// The enum value is the index, so each table must stay in the order of its enum. A value past the
// end falls back to the first entry: 8 looked up in COMPARE gives GL_NEVER, and 11 in FACTOR gives
// GL_ZERO.
template <typename E, size_t N>
GLenum Pick(const GLenum (&table)[N], E value)
{
    const size_t i = static_cast<size_t>(value);
    return i < N ? table[i] : table[0];
}

// GL has one setting for both the filter within a level and the filter between levels. A linear
// min with a point mip, for instance, gives GL_LINEAR_MIPMAP_NEAREST.
GLenum MinFilter(Filter min, Filter mip)
{
    if (min == Filter::Point)
        return mip == Filter::Point ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_LINEAR;
    return mip == Filter::Point ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
}

strGlStencilFace GlStencilFaceOf(const StencilFaceDesc& f)
{
    return {Pick(COMPARE, f.func), Pick(STENCIL_OP, f.failOp), Pick(STENCIL_OP, f.depthFailOp),
            Pick(STENCIL_OP, f.passOp)};
}

} // namespace

// The fields are filled by position, so their order here must match the declaration of strGlBlend.
strGlBlend GlBlendOf(const TargetBlendDesc& d)
{
    return {d.enable,
            Pick(FACTOR, d.src),
            Pick(FACTOR, d.dest),
            Pick(FACTOR, d.srcAlpha),
            Pick(FACTOR, d.destAlpha),
            Pick(BLEND_OP, d.op),
            Pick(BLEND_OP, d.opAlpha),
            static_cast<uint8_t>(d.writeMask & COLOUR_WRITE_ALL)};
}

// Function and operations are worked out per face, but the two stencil masks serve both faces.
strGlDepthStencil GlDepthStencilOf(const DepthStencilDesc& d)
{
    return {d.depthEnable,
            // Writes happen only where the test runs, as on the original.
            d.depthEnable && d.depthWrite,
            Pick(COMPARE, d.depthFunc),
            d.stencilEnable,
            d.stencilReadMask,
            d.stencilWriteMask,
            GlStencilFaceOf(d.front),
            GlStencilFaceOf(d.back)};
}

strGlRaster GlRasterOf(const RasterizerDesc& d)
{
    // Either kind of bias switches polygon offset on. With both at zero the clamp is zeroed too,
    // so a description with only a clamp of 0.5 gives the values 0, 0, 0.
    const bool offset = d.depthBias != 0 || d.slopeScaledDepthBias != 0.0f;
    return {d.fill == FillMode::Wireframe ? static_cast<GLenum>(GL_LINE) : static_cast<GLenum>(GL_FILL),
            d.cull != CullMode::None,
            d.cull == CullMode::Front ? static_cast<GLenum>(GL_FRONT) : static_cast<GLenum>(GL_BACK),
            offset,
            offset ? d.slopeScaledDepthBias : 0.0f,
            offset ? static_cast<float>(d.depthBias) : 0.0f,
            offset ? d.depthBiasClamp : 0.0f,
            !d.depthClip,
            d.scissor};
}

Sampler* Device::CreateSampler(const SamplerDesc& d)
{
    Sampler* s = new Sampler;
    gl::CreateSamplers(1, &s->name);
    const GLuint n = s->name;
    // Anisotropic filtering replaces the description's min, mag and mip filters altogether.
    if (d.anisotropic) {
        gl::SamplerParameteri(n, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        gl::SamplerParameteri(n, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // A request of 0 is raised to 1, the least GL accepts, and 32 is cut to 16, or to 1 on a
        // software renderer.
        gl::SamplerParameterf(n, GL_TEXTURE_MAX_ANISOTROPY,
                              static_cast<float>(std::clamp(d.maxAnisotropy, 1u, AnisotropyLimit())));
    } else {
        gl::SamplerParameteri(n, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(MinFilter(d.minFilter, d.mipFilter)));
        gl::SamplerParameteri(n, GL_TEXTURE_MAG_FILTER, d.magFilter == Filter::Point ? GL_NEAREST : GL_LINEAR);
    }
    gl::SamplerParameteri(n, GL_TEXTURE_WRAP_S, static_cast<GLint>(Pick(ADDRESS, d.addressU)));
    gl::SamplerParameteri(n, GL_TEXTURE_WRAP_T, static_cast<GLint>(Pick(ADDRESS, d.addressV)));
    gl::SamplerParameteri(n, GL_TEXTURE_WRAP_R, static_cast<GLint>(Pick(ADDRESS, d.addressW)));
    gl::SamplerParameterf(n, GL_TEXTURE_LOD_BIAS, d.mipLodBias);
    gl::SamplerParameterf(n, GL_TEXTURE_MIN_LOD, d.minLod);
    gl::SamplerParameterf(n, GL_TEXTURE_MAX_LOD, d.maxLod);
    gl::SamplerParameterfv(n, GL_TEXTURE_BORDER_COLOR, d.borderColour);
    // A new GL sampler has comparison off, so the other case needs no call.
    if (d.comparison) {
        gl::SamplerParameteri(n, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        gl::SamplerParameteri(n, GL_TEXTURE_COMPARE_FUNC, static_cast<GLint>(Pick(COMPARE, d.compareFunc)));
    }
    // The check comes after the whole set of calls, so one refused parameter discards the sampler
    // and the caller gets null.
    if (!TV_GL_CHECK("CreateSampler")) {
        PlatformLog("CreateSampler: the driver refused the sampler");
        gl::DeleteSamplers(1, &s->name);
        delete s;
        return nullptr;
    }
    return s;
}

BlendState* Device::CreateBlendState(const BlendDesc& d)
{
    BlendState* b = new BlendState;
    // Without independent blending, target 0 is copied to every slot, so users of the state can
    // index by target in both cases.
    for (int i = 0; i < MAX_RENDER_TARGETS; ++i)
        b->gl[i] = GlBlendOf(d.target[d.independentBlend ? i : 0]);
    return b;
}

DepthStencilState* Device::CreateDepthStencilState(const DepthStencilDesc& d)
{
    DepthStencilState* s = new DepthStencilState;
    s->gl = GlDepthStencilOf(d);
    return s;
}

RasterizerState* Device::CreateRasterizerState(const RasterizerDesc& d)
{
    // The missing clamp is only reported; the state is still created with its clamp value.
    if (d.depthBiasClamp != 0.0f && !gl::PolygonOffsetClamp)
        PlatformLog("CreateRasterizerState: the driver cannot clamp depth bias; the bias is not clamped");
    RasterizerState* r = new RasterizerState;
    r->gl = GlRasterOf(d);
    return r;
}

void Release(Sampler* sampler)
{
    if (!sampler)
        return;
    // This comes before the deletion because GL may give the freed name to a later sampler, which
    // must not be mistaken for this one.
    if (g_pContextState) {
        UnbindSampler(*g_pContextState, sampler);
        GlForgetSampler(g_pContextState->gl, sampler->name);
    }
    // Without loaded GL functions there is nothing to call, but the object itself is still freed.
    if (gl::FunctionsLoaded())
        gl::DeleteSamplers(1, &sampler->name);
    delete sampler;
}

void Release(BlendState* state)
{
    if (!state)
        return;
    if (g_pContextState)
        UnbindStates(*g_pContextState, state);
    delete state;
}

void Release(DepthStencilState* state)
{
    if (!state)
        return;
    if (g_pContextState)
        UnbindStates(*g_pContextState, state);
    delete state;
}

void Release(RasterizerState* state)
{
    if (!state)
        return;
    if (g_pContextState)
        UnbindStates(*g_pContextState, state);
    delete state;
}

} // namespace plat::gpu
