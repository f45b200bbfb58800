// The context's framebuffers: one GL framebuffer per combination of attached
// texture levels, made when a combination is first bound or cleared and kept.
#include "platform/gpu/ContextState.h"

#include "platform/Log.h"

namespace plat::gpu {

namespace {

// Keeps a fixed-size cache of GL framebuffers, keyed by what is attached to them. A lookup returns
// the matching entry or builds one, evicting the least recently used when the cache is full. Since
// keys hold texture names, entries must be dropped before a texture's name is deleted, which
// DeleteGlTexture sees to.
void Attach(GLuint fbo, GLenum point, const strAttachment& a)
{
    if (!a.name)
        return;
    if (a.layer < 0)
        gl::NamedFramebufferTexture(fbo, point, a.name, a.level);
    else
        gl::NamedFramebufferTextureLayer(fbo, point, a.name, a.level, a.layer);
}

// A name of 0 would match unused attachments, but DeleteGlTexture turns 0 away beforehand.
bool Uses(const strFramebufferKey& key, GLuint textureName)
{
    for (const strAttachment& a : key.colour)
        if (a.name == textureName)
            return true;
    return key.depth.name == textureName;
}

void Delete(strContextState& s, strFramebuffer& f)
{
    GlForgetFramebuffer(s.gl, f.name);
    gl::DeleteFramebuffers(1, &f.name);
    // Resetting the entry marks it free. The dirty flag is needed because the deleted framebuffer
    // may be the one in use.
    f = strFramebuffer{};
    s.framebufferDirty = true;
}

} // namespace

strAttachment AttachmentOf(const strTargetView* view)
{
    if (!view)
        return {};
    return {view->name, view->level, view->layer};
}

// The clock ticks once per call and stamps the entry used, so the smallest stamp is the oldest.
GLuint FramebufferFor(strContextState& s, const strFramebufferKey& key)
{
    ++s.framebufferClock;
    strFramebuffer* slot = &s.framebuffers[0];
    for (strFramebuffer& f : s.framebuffers) {
        if (f.name && f.key == key) {
            f.lastUse = s.framebufferClock;
            return f.name;
        }
        // An empty entry, else the least recently used one.
        if (slot->name && (!f.name || f.lastUse < slot->lastUse))
            slot = &f;
    }
    if (slot->name)
        Delete(s, *slot);

    GLuint fbo = 0;
    gl::CreateFramebuffers(1, &fbo);
    GLenum drawBuffers[MAX_RENDER_TARGETS];
    GLenum readBuffer = GL_NONE;
    for (int i = 0; i < MAX_RENDER_TARGETS; ++i) {
        const GLenum point = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i);
        Attach(fbo, point, key.colour[i]);
        // Unused slots become GL_NONE, which keeps shader output numbers in step with target
        // slots: with just slot 1 filled, output 1 still reaches it.
        drawBuffers[i] = key.colour[i].name ? point : static_cast<GLenum>(GL_NONE);
        if (key.colour[i].name && readBuffer == GL_NONE)
            readBuffer = point;
    }
    // The attachment point must suit the format, so the key records whether the depth texture
    // carries stencil.
    Attach(fbo, key.depthHasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, key.depth);
    gl::NamedFramebufferDrawBuffers(fbo, MAX_RENDER_TARGETS, drawBuffers);
    gl::NamedFramebufferReadBuffer(fbo, readBuffer);
    const GLenum status = gl::CheckNamedFramebufferStatus(fbo, GL_FRAMEBUFFER);
    // An incomplete framebuffer is still cached and returned, so the message appears when it is
    // built, not at each bind.
    if (status != GL_FRAMEBUFFER_COMPLETE)
        PlatformLog("Render targets: the combination is not drawable (framebuffer status 0x%04X)", status);
    TV_GL_CHECK("framebuffer");

    slot->name = fbo;
    slot->key = key;
    slot->lastUse = s.framebufferClock;
    return fbo;
}

void DeleteFramebuffersOf(strContextState& s, GLuint textureName)
{
    // One texture can be in several combinations, so the search goes on after a match.
    for (strFramebuffer& f : s.framebuffers)
        if (f.name && Uses(f.key, textureName))
            Delete(s, f);
}

void DeleteAllFramebuffers(strContextState& s)
{
    for (strFramebuffer& f : s.framebuffers)
        if (f.name)
            Delete(s, f);
}

} // namespace plat::gpu
