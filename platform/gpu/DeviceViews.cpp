// Views of textures: what a shader samples (a range of mips and slices, as a
// kind and format of its own) and what a framebuffer attaches (one mip of one
// slice). Views that differ from their texture are GL texture views sharing
// its storage; a view keeps its texture alive.
#include "platform/gpu/ContextState.h"
#include "platform/gpu/Device.h"

#include "platform/Log.h"

#include <algorithm>

namespace plat::gpu {

namespace {

// Makes the views through which shaders sample textures and framebuffers draw to them. A view that
// matches its texture borrows the texture's GL name; one that differs gets a GL texture view of
// its own and remembers that it owns that name. Either way it holds a reference on the texture,
// taken as the last step of creation, so a failed attempt has none to give back. Release unbinds
// the view from the context, deletes the name if owned, then drops the reference.
constexpr GLenum TARGETS[] = {GL_TEXTURE_1D,       GL_TEXTURE_2D,             GL_TEXTURE_2D_ARRAY,
                              GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_3D};

// Slices a view can address at `mip` (3D: depth slices of that level).
uint32_t SlicesAt(const TextureDesc& d, uint32_t mip)
{
    // The depth of a 3D texture halves with each mip, so a depth of 8 has 2 slices at mip 2. Array
    // slices stay the same in number.
    return d.kind == TextureKind::Tex3D ? std::max(1u, d.depth >> mip) : d.arraySize;
}

// A GL texture view of `t`; 0, logged, when GL refuses the combination.
GLuint MakeView(const Texture& t, TextureKind kind, Format format, uint32_t firstMip, uint32_t mips,
                uint32_t firstSlice, uint32_t slices)
{
    const GLenum internal = ViewInternalFormat(t, format);
    if (!internal)
        return 0;
    GLuint name = 0;
    // GenTextures only reserves a name. CreateTextures would already give it a target, and
    // TextureView demands a name that has none.
    gl::GenTextures(1, &name);
    gl::TextureView(name, TARGETS[static_cast<int>(kind)], t.name, internal, firstMip, mips, firstSlice, slices);
    if (!TV_GL_CHECK("texture view")) {
        // No framebuffer or binding has seen this name yet, so it is deleted directly and not
        // through DeleteGlTexture.
        gl::DeleteTextures(1, &name);
        return 0;
    }
    // A view is a texture object with parameters of its own, so the filters set in CreateTexture
    // are set again here.
    gl::TextureParameteri(name, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl::TextureParameteri(name, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (FormatInfo(format).stencil)
        gl::TextureParameteri(name, GL_DEPTH_STENCIL_TEXTURE_MODE, GL_DEPTH_COMPONENT);
    return name;
}

// Fills a target view; false, logged, when the texture cannot be that target.
bool MakeTargetView(Texture* texture, const TargetViewDesc* descIn, uint32_t bindFlag, const char* what,
                    strTargetView* out)
{
    if (!texture || !(texture->desc.bindFlags & bindFlag)) {
        PlatformLog("%s: the texture %s", what, texture ? "was not created for this binding" : "is missing");
        return false;
    }
    const TargetViewDesc desc = descIn ? *descIn : TargetViewDesc{};
    const TextureDesc& d = texture->desc;
    const Format format = desc.format == Format::Unknown ? d.format : desc.format;
    // The mip is tested first, so SlicesAt is asked only about a level that exists.
    if (desc.mip >= d.mipLevels || desc.slice >= SlicesAt(d, desc.mip)) {
        PlatformLog("%s: mip %u slice %u is outside the texture", what, desc.mip, desc.slice);
        return false;
    }
    const bool layered = d.kind != TextureKind::Tex1D && d.kind != TextureKind::Tex2D;
    out->texture = texture;
    // The flag counts only for depth-stencil views; a render target view drops it.
    out->readOnly = desc.readOnly && bindFlag == BIND_DEPTH_STENCIL;
    out->mip = desc.mip;
    out->slice = desc.slice;
    // Attach in Framebuffers.cpp takes -1 to mean the whole level, and any other value as one
    // layer of it.
    out->layer = layered ? static_cast<GLint>(desc.slice) : -1;
    if (format == d.format) {
        out->name = texture->name;
        out->level = static_cast<GLint>(desc.mip);
    } else {
        // Another format over the same storage: a view of this one level with
        // every slice, attached at the slice.
        const uint32_t slices = d.kind == TextureKind::Tex3D ? 1 : d.arraySize;
        out->name = MakeView(*texture, d.kind, format, desc.mip, 1, 0, slices);
        if (!out->name) {
            PlatformLog("%s: %s cannot be seen as %s", what, FormatName(d.format), FormatName(format));
            return false;
        }
        out->ownsName = true;
        // The view begins at the chosen mip, so that mip is its level 0, while slices keep their
        // numbers. Mip 3, slice 2 of an array is attached as level 0, layer 2.
        out->level = 0;
    }
    ++texture->refs;
    return true;
}

void ReleaseTargetView(strTargetView& v)
{
    // A borrowed name belongs to the texture and stays, together with any framebuffers cached for
    // it. An owned one goes with its framebuffers.
    if (v.ownsName)
        DeleteGlTexture(v.name);
    ReleaseTextureRef(v.texture);
}

} // namespace

// Without a description the view has the texture's kind and defaults for the rest. An unknown
// format means the texture's own, and a count of 0 means all that remain from the first one on.
ShaderResourceView* Device::CreateShaderResourceView(Texture* texture, const ShaderResourceViewDesc* descIn)
{
    if (!texture || !(texture->desc.bindFlags & BIND_SHADER_RESOURCE)) {
        PlatformLog("CreateShaderResourceView: the texture %s",
                    texture ? "was not created as a shader resource" : "is missing");
        return nullptr;
    }
    const TextureDesc& d = texture->desc;
    ShaderResourceViewDesc desc;
    if (descIn)
        desc = *descIn;
    else
        desc.kind = d.kind;
    const Format format = desc.format == Format::Unknown ? d.format : desc.format;
    // Shaders see a 3D texture whole, so it counts as one slice whatever its depth.
    const uint32_t slices = d.kind == TextureKind::Tex3D ? 1 : d.arraySize;
    // This has to come before the subtractions below, which are unsigned and would wrap if the
    // first mip or slice lay past the end.
    if (desc.firstMip >= d.mipLevels || desc.firstSlice >= slices) {
        PlatformLog("CreateShaderResourceView: first mip %u or slice %u is outside the texture", desc.firstMip,
                    desc.firstSlice);
        return nullptr;
    }
    // With 10 levels, a first mip of 3 and a count of 0, the view covers 7.
    const uint32_t mips = desc.mipCount ? desc.mipCount : d.mipLevels - desc.firstMip;
    const uint32_t count = desc.sliceCount ? desc.sliceCount : slices - desc.firstSlice;
    if (desc.firstMip + mips > d.mipLevels || desc.firstSlice + count > slices) {
        PlatformLog("CreateShaderResourceView: mips %u+%u or slices %u+%u exceed the texture", desc.firstMip, mips,
                    desc.firstSlice, count);
        return nullptr;
    }

    ShaderResourceView* v = new ShaderResourceView;
    v->texture = texture;
    v->firstMip = desc.firstMip;
    v->mipCount = mips;
    v->firstSlice = desc.firstSlice;
    v->sliceCount = count;
    // The first mip and slice need no test of their own: a full count that passed the range check
    // can only start at 0.
    const bool whole = desc.kind == d.kind && format == d.format && mips == d.mipLevels && count == slices;
    if (whole) {
        v->name = texture->name;
    } else {
        v->name = MakeView(*texture, desc.kind, format, desc.firstMip, mips, desc.firstSlice, count);
        if (!v->name) {
            PlatformLog("CreateShaderResourceView: %s (kind %d) cannot be seen as %s (kind %d) with %u slices",
                        FormatName(d.format), static_cast<int>(d.kind), FormatName(format),
                        static_cast<int>(desc.kind), count);
            // A plain delete is enough, as the texture's count has not been raised yet.
            delete v;
            return nullptr;
        }
        v->ownsName = true;
    }
    ++texture->refs;
    return v;
}

RenderTargetView* Device::CreateRenderTargetView(Texture* texture, const TargetViewDesc* desc)
{
    RenderTargetView* v = new RenderTargetView;
    // On failure MakeTargetView may have filled some fields, but it took no reference, so deleting
    // the object undoes everything.
    if (!MakeTargetView(texture, desc, BIND_RENDER_TARGET, "CreateRenderTargetView", &v->target)) {
        delete v;
        return nullptr;
    }
    return v;
}

DepthStencilView* Device::CreateDepthStencilView(Texture* texture, const TargetViewDesc* desc)
{
    DepthStencilView* v = new DepthStencilView;
    if (!MakeTargetView(texture, desc, BIND_DEPTH_STENCIL, "CreateDepthStencilView", &v->target)) {
        delete v;
        return nullptr;
    }
    return v;
}

void Release(ShaderResourceView* view)
{
    // Views marked as the device's own ignore Release, so passing one here does no harm to it.
    if (!view || view->deviceOwned)
        return;
    // Unbinding comes first because it needs the view intact, and the context must not be left
    // pointing at freed memory.
    if (g_pContextState)
        UnbindView(*g_pContextState, view);
    if (view->ownsName)
        DeleteGlTexture(view->name);
    // This may free the texture if its creator has already released it, so nothing may use the
    // texture afterwards.
    ReleaseTextureRef(view->texture);
    delete view;
}

void Release(RenderTargetView* view)
{
    if (!view || view->target.deviceOwned)
        return;
    if (g_pContextState)
        UnbindTarget(*g_pContextState, view);
    // Deletes the GL name if owned and drops the texture reference, in that order.
    ReleaseTargetView(view->target);
    delete view;
}

void Release(DepthStencilView* view)
{
    if (!view || view->target.deviceOwned)
        return;
    if (g_pContextState)
        UnbindDepthTarget(*g_pContextState, view);
    ReleaseTargetView(view->target);
    delete view;
}

// The pointer is lent without a new reference, so it is good only while something else, such as
// the view, keeps the texture alive.
Texture* ViewTexture(const ShaderResourceView* view)
{
    return view ? view->texture : nullptr;
}

Texture* ViewTexture(const RenderTargetView* view)
{
    return view ? view->target.texture : nullptr;
}

Texture* ViewTexture(const DepthStencilView* view)
{
    return view ? view->target.texture : nullptr;
}

} // namespace plat::gpu
