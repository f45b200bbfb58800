/*
 * Owns the offscreen framebuffer that frames are drawn into, and carries its picture to the window
 * or to client memory. All state sits in g_back, where a framebuffer name of 0 means there is no
 * back buffer and makes the drawing, clearing, presenting and reading calls return early.
 * CreateBackBuffer has to succeed first; it replaces any earlier buffer and leaves the new one
 * bound. The clears, Present and ReadBackBuffer put back the GL state they change, so callers can
 * use them between draws.
 */
#include "platform/gpu/BackBuffer.h"
#include "platform/gpu/BackBufferGl.h"

#include "platform/Log.h"
#include "platform/gpu/GlFunctions.h"
#include "platform/window/WindowGl.h"

#include <cstddef>

namespace plat::gpu {

namespace {

// Width and height stay 0 until the framebuffer has proved complete.
struct strBackBuffer {
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depthStencil = 0;
    int width = 0;
    int height = 0;
};

strBackBuffer g_back;

GLuint CreateTexture(GLenum format, int w, int h, GLint filter)
{
    GLuint texture = 0;
    gl::CreateTextures(GL_TEXTURE_2D, 1, &texture);
    // The storage is immutable with a single level, so another size needs a new texture.
    gl::TextureStorage2D(texture, 1, format, w, h);
    gl::TextureParameteri(texture, GL_TEXTURE_MIN_FILTER, filter);
    gl::TextureParameteri(texture, GL_TEXTURE_MAG_FILTER, filter);
    gl::TextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

} // namespace

bool CreateBackBuffer(int w, int h)
{
    if (!gl::FunctionsLoaded()) {
        PlatformLog("CreateBackBuffer: there is no GL context");
        return false;
    }
    GLint maxSize = 0;
    gl::GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // A refused size leaves the current back buffer as it was, because the release comes only
    // after this test.
    if (w <= 0 || h <= 0 || w > maxSize || h > maxSize) {
        PlatformLog("CreateBackBuffer: size %d x %d is outside 1..%d", w, h, maxSize);
        return false;
    }
    ReleaseBackBuffer();
    // Looks for errors left by earlier calls here, so that they do not count against the creation
    // below.
    TV_GL_CHECK("before CreateBackBuffer");

    // Direct3D's conventions for the whole context: clip y = +1 is memory row
    // 0, depth runs 0..1, clockwise triangles face the viewer.
    gl::ClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    gl::FrontFace(GL_CW);

    g_back.colour = CreateTexture(GL_RGBA8, w, h, GL_LINEAR);
    g_back.depthStencil = CreateTexture(GL_DEPTH24_STENCIL8, w, h, GL_NEAREST);
    // Shaders sampling the combined texture get its depth, not its stencil.
    gl::TextureParameteri(g_back.depthStencil, GL_DEPTH_STENCIL_TEXTURE_MODE, GL_DEPTH_COMPONENT);
    gl::CreateFramebuffers(1, &g_back.framebuffer);
    gl::NamedFramebufferTexture(g_back.framebuffer, GL_COLOR_ATTACHMENT0, g_back.colour, 0);
    gl::NamedFramebufferTexture(g_back.framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, g_back.depthStencil, 0);
    const GLenum status = gl::CheckNamedFramebufferStatus(g_back.framebuffer, GL_FRAMEBUFFER);
    const bool ok = TV_GL_CHECK("CreateBackBuffer");
    if (status != GL_FRAMEBUFFER_COMPLETE || !ok) {
        PlatformLog("CreateBackBuffer: framebuffer %d x %d is not complete (0x%04X)", w, h, status);
        ReleaseBackBuffer();
        return false;
    }
    // The size has to be stored before BindBackBuffer, which takes the viewport from it.
    g_back.width = w;
    g_back.height = h;
    BindBackBuffer();
    return true;
}

// Without loaded GL functions the names are merely forgotten. If the framebuffer is bound when
// deleted, GL falls back to framebuffer 0, so something must be bound again before drawing
// offscreen.
void ReleaseBackBuffer()
{
    if (g_back.framebuffer && gl::FunctionsLoaded()) {
        gl::DeleteFramebuffers(1, &g_back.framebuffer);
        gl::DeleteTextures(1, &g_back.colour);
        gl::DeleteTextures(1, &g_back.depthStencil);
    }
    // Also zeroes the size and texture names that the getters return.
    g_back = strBackBuffer{};
}

void BindBackBuffer()
{
    if (!g_back.framebuffer)
        return;
    gl::BindFramebuffer(GL_FRAMEBUFFER, g_back.framebuffer);
    gl::Viewport(0, 0, g_back.width, g_back.height);
}

void ClearBackBuffer(float r, float g, float b, float a)
{
    if (!g_back.framebuffer)
        return;
    // GL clears obey the scissor and the write mask; the back buffer's clear
    // fills it all, so both are lifted for the clear and put back.
    const GLboolean scissor = gl::IsEnabled(GL_SCISSOR_TEST);
    GLboolean mask[4];
    // Colour masks are kept per draw buffer; only buffer 0 matters, as the back buffer has one
    // colour attachment.
    gl::GetBooleani_v(GL_COLOR_WRITEMASK, 0, mask);
    gl::Disable(GL_SCISSOR_TEST);
    gl::ColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    const GLfloat colour[4] = {r, g, b, a};
    // Clears by name, so whichever framebuffer is bound stays bound.
    gl::ClearNamedFramebufferfv(g_back.framebuffer, GL_COLOR, 0, colour);

    gl::ColorMaski(0, mask[0], mask[1], mask[2], mask[3]);
    if (scissor)
        gl::Enable(GL_SCISSOR_TEST);
    TV_GL_CHECK("ClearBackBuffer");
}

// Lifts the scissor and both write masks for the clear, then restores them. GL clears use the
// front stencil mask, so the back one needs no saving; 0xFF covers all 8 stencil bits.
void ClearDepthStencil(float depth, uint8_t stencil)
{
    if (!g_back.framebuffer)
        return;
    const GLboolean scissor = gl::IsEnabled(GL_SCISSOR_TEST);
    GLboolean depthMask = GL_TRUE;
    GLint stencilMask = 0;
    gl::GetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    gl::GetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    gl::Disable(GL_SCISSOR_TEST);
    gl::DepthMask(GL_TRUE);
    gl::StencilMaskSeparate(GL_FRONT, 0xFF);

    gl::ClearNamedFramebufferfi(g_back.framebuffer, GL_DEPTH_STENCIL, 0, depth, stencil);

    gl::StencilMaskSeparate(GL_FRONT, static_cast<GLuint>(stencilMask));
    gl::DepthMask(depthMask);
    if (scissor)
        gl::Enable(GL_SCISSOR_TEST);
    TV_GL_CHECK("ClearDepthStencil");
}

void Present()
{
    if (!g_back.framebuffer)
        return;
    int dw = 0, dh = 0;
    GetMainDrawableSize(&dw, &dh);
    // A window with no drawable area skips the copy but still swaps.
    if (dw > 0 && dh > 0) {
        // Blits obey the scissor and sRGB writing; neither belongs to the copy.
        const GLboolean scissor = gl::IsEnabled(GL_SCISSOR_TEST);
        const GLboolean srgb = gl::IsEnabled(GL_FRAMEBUFFER_SRGB);
        gl::Disable(GL_SCISSOR_TEST);
        gl::Disable(GL_FRAMEBUFFER_SRGB);

        // Row 0 of the back buffer is the picture's top; the window's row 0
        // is its bottom: the one vertical flip.
        const bool sameSize = dw == g_back.width && dh == g_back.height;
        // The destination's rows are given from dh down to 0: in a window 720 high, source row 0
        // lands on row 719, the top. Equal sizes copy texels exactly; others are smoothed by the
        // linear filter.
        gl::BlitNamedFramebuffer(g_back.framebuffer, 0, 0, 0, g_back.width, g_back.height,
                                 0, dh, dw, 0, GL_COLOR_BUFFER_BIT,
                                 sameSize ? GL_NEAREST : GL_LINEAR);

        if (srgb)
            gl::Enable(GL_FRAMEBUFFER_SRGB);
        if (scissor)
            gl::Enable(GL_SCISSOR_TEST);
    }
    SwapMainWindow();
    TV_GL_CHECK("Present");
}

// Reads the colour texture directly, so the bound framebuffer does not matter. On a GL error the
// vector is emptied and w and h are left unwritten; either may be null.
bool ReadBackBuffer(std::vector<uint8_t>* rgba, int* w, int* h)
{
    if (!g_back.framebuffer || !rgba)
        return false;
    // Tightly packed rows into client memory, whatever the pack state was.
    GLint packBuffer = 0, alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0;
    gl::GetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    gl::GetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    gl::GetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    gl::GetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
    gl::GetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
    // With a pack buffer bound, GL would take the vector's address as an offset into that buffer.
    gl::BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::PixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl::PixelStorei(GL_PACK_SKIP_ROWS, 0);
    gl::PixelStorei(GL_PACK_SKIP_PIXELS, 0);

    // Four bytes a pixel, widened before multiplying so that the product is not computed in int:
    // 1280 x 720 gives 3686400.
    const std::size_t size = static_cast<std::size_t>(g_back.width) * static_cast<std::size_t>(g_back.height) * 4;
    rgba->resize(size);
    // Texture row 0 is already the top of the picture.
    gl::GetTextureImage(g_back.colour, 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(size),
                        rgba->data());

    gl::PixelStorei(GL_PACK_ALIGNMENT, alignment);
    gl::PixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    gl::PixelStorei(GL_PACK_SKIP_ROWS, skipRows);
    gl::PixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);
    // The caller's pack state is restored before the error check, so it is back on the failure
    // path too.
    gl::BindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    if (!TV_GL_CHECK("ReadBackBuffer")) {
        rgba->clear();
        return false;
    }
    if (w) *w = g_back.width;
    if (h) *h = g_back.height;
    return true;
}

// The name holds only until the next CreateBackBuffer or ReleaseBackBuffer deletes the texture;
// whoever wraps it must fetch it again afterwards.
uint32_t BackBufferColourTextureName()
{
    return g_back.colour;
}

uint32_t BackBufferDepthTextureName()
{
    return g_back.depthStencil;
}

int BackBufferWidth()
{
    return g_back.width;
}

int BackBufferHeight()
{
    return g_back.height;
}

} // namespace plat::gpu
