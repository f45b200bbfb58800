/*
 * Draws single lines of UTF-16 text as alpha-blended textured quads. DrawText saves the GL state,
 * asks CachedLine for the line's coverage texture, sets the uniforms, draws four vertices and puts
 * the state back. CachedLine rasterises through the Font and uploads only on a miss. All of it
 * shares g_text, which InitTextDrawing fills and ReleaseTextDrawing empties; until its program
 * exists, DrawText returns at once. The target size is kept apart from g_text, so a release leaves
 * it as it was.
 */
#include "platform/text/TextDraw.h"

#include "platform/Log.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/gpu/GlFunctions.h"
#include "platform/text/Font.h"

#include <cmath>
#include <string>
#include <string_view>

namespace plat::gpu {

namespace {

// A quad from gl_VertexID (a four-vertex strip) covering uRect in target
// pixels, top-left origin. The context's upper-left clip origin puts clip
// y = +1 at the top row, so pixel y maps to 1 - 2y/h with no flip anywhere;
// texture row 0 (the bitmap's top row) is at v = 0.
constexpr const char* VERTEX_SHADER = R"(#version 450 core
layout(location = 0) uniform vec4 uRect;
layout(location = 1) uniform vec2 uTargetSize;
layout(location = 0) out vec2 vUv;
void main()
{
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vec2 pixel = mix(uRect.xy, uRect.zw, corner);
    vUv = corner;
    gl_Position = vec4(pixel.x / uTargetSize.x * 2.0 - 1.0, 1.0 - pixel.y / uTargetSize.y * 2.0, 0.0, 1.0);
}
)";

// Coverage scales the alpha alone and the colour is not premultiplied, which is what DrawText's
// GL_SRC_ALPHA blend factor expects. Colour alpha 0.5 at a texel of 128 (about 0.502) gives about
// 0.251.
constexpr const char* FRAGMENT_SHADER = R"(#version 450 core
layout(binding = 0) uniform sampler2D uCoverage;
layout(location = 3) uniform vec4 uColour;
layout(location = 0) in vec2 vUv;
layout(location = 0) out vec4 oColour;
void main()
{
    oColour = vec4(uColour.rgb, uColour.a * texture(uCoverage, vUv).r);
}
)";

// Lines drawn lately, kept rasterised on textures of their own: the console
// and the read-outs draw the same lines frame after frame, which then cost a
// draw each and neither FreeType nor an upload. The least recently drawn line
// gives way when all slots are taken.
constexpr int LINE_CACHE_SLOTS = 128;

// The text and pixelSize are the key, and the rest belongs to the texture made for them. The sizes
// are compared exactly, so a slightly different pixelSize takes a slot of its own.
struct strCachedLine {
    std::u16string text;
    float pixelSize = 0.0f;
    GLuint texture = 0;
    int width = 0;
    int height = 0;
    uint64_t lastDrawn = 0;   // 0: the slot is free
};

// A non-zero program marks the whole set as ready, because a failed InitTextDrawing releases
// everything again.
struct strTextDrawing {
    Font font;
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint sampler = 0;
    strCachedLine lines[LINE_CACHE_SLOTS];
    // The clock of the line cache. It is raised before it is used, so the first stamp is 1 and
    // never the 0 that marks a free slot.
    uint64_t draws = 0;
    uint64_t rasterised = 0;
};

strTextDrawing g_text;
// Counts only when both sides are positive: 640 x 0 still means the back buffer's size.
int g_TargetWidth = 0;    // 0: the back buffer's size
int g_TargetHeight = 0;

// The state DrawText changes, captured before and put back after.
struct strSavedState {
    GLint program, vertexArray, activeTexture, texture, sampler;
    GLint viewport[4];
    GLboolean blend, cull, depthTest, stencilTest;
    GLint blendSrcRgb, blendDstRgb, blendSrcAlpha, blendDstAlpha, blendEqRgb, blendEqAlpha;
    GLboolean colourMask[4];
    GLint polygonMode[2];
    GLint unpackBuffer, unpackAlignment, unpackRowLength, unpackSkipRows, unpackSkipPixels;
};

// Leaves texture unit 0 active, which DrawText and RestoreState rely on. Blending and the colour
// mask are read for draw buffer 0 only, since DrawText changes no other.
void SaveState(strSavedState* s)
{
    gl::GetIntegerv(GL_CURRENT_PROGRAM, &s->program);
    gl::GetIntegerv(GL_VERTEX_ARRAY_BINDING, &s->vertexArray);
    gl::GetIntegerv(GL_ACTIVE_TEXTURE, &s->activeTexture);
    // The caller's unit has been read by now. The texture and sampler binding queries below answer
    // for the active unit, so the switch has to come before them.
    gl::ActiveTexture(GL_TEXTURE0);
    gl::GetIntegerv(GL_TEXTURE_BINDING_2D, &s->texture);
    gl::GetIntegerv(GL_SAMPLER_BINDING, &s->sampler);
    gl::GetIntegerv(GL_VIEWPORT, s->viewport);
    s->blend = gl::IsEnabledi(GL_BLEND, 0);
    s->cull = gl::IsEnabled(GL_CULL_FACE);
    s->depthTest = gl::IsEnabled(GL_DEPTH_TEST);
    s->stencilTest = gl::IsEnabled(GL_STENCIL_TEST);
    gl::GetIntegeri_v(GL_BLEND_SRC_RGB, 0, &s->blendSrcRgb);
    gl::GetIntegeri_v(GL_BLEND_DST_RGB, 0, &s->blendDstRgb);
    gl::GetIntegeri_v(GL_BLEND_SRC_ALPHA, 0, &s->blendSrcAlpha);
    gl::GetIntegeri_v(GL_BLEND_DST_ALPHA, 0, &s->blendDstAlpha);
    gl::GetIntegeri_v(GL_BLEND_EQUATION_RGB, 0, &s->blendEqRgb);
    gl::GetIntegeri_v(GL_BLEND_EQUATION_ALPHA, 0, &s->blendEqAlpha);
    gl::GetBooleani_v(GL_COLOR_WRITEMASK, 0, s->colourMask);
    gl::GetIntegerv(GL_POLYGON_MODE, s->polygonMode);
    // The unpack state matters only when CachedLine uploads, but whether it will is not known yet,
    // so it is saved for every draw.
    gl::GetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &s->unpackBuffer);
    gl::GetIntegerv(GL_UNPACK_ALIGNMENT, &s->unpackAlignment);
    gl::GetIntegerv(GL_UNPACK_ROW_LENGTH, &s->unpackRowLength);
    gl::GetIntegerv(GL_UNPACK_SKIP_ROWS, &s->unpackSkipRows);
    gl::GetIntegerv(GL_UNPACK_SKIP_PIXELS, &s->unpackSkipPixels);
}

void SetEnabled(GLenum cap, GLboolean on)
{
    if (on)
        gl::Enable(cap);
    else
        gl::Disable(cap);
}

void RestoreState(const strSavedState& s)
{
    gl::UseProgram(static_cast<GLuint>(s.program));
    gl::BindVertexArray(static_cast<GLuint>(s.vertexArray));
    gl::BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.texture));   // unit 0 is active here
    gl::BindSampler(0, static_cast<GLuint>(s.sampler));
    // Comes after BindTexture, which acts on the active unit; done earlier, the saved texture
    // would land on the caller's unit instead of unit 0.
    gl::ActiveTexture(static_cast<GLenum>(s.activeTexture));
    gl::Viewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    // The indexed calls leave the blend switch of the other draw buffers alone, where plain
    // glEnable would set them all.
    if (s.blend)
        gl::Enablei(GL_BLEND, 0);
    else
        gl::Disablei(GL_BLEND, 0);
    SetEnabled(GL_CULL_FACE, s.cull);
    SetEnabled(GL_DEPTH_TEST, s.depthTest);
    SetEnabled(GL_STENCIL_TEST, s.stencilTest);
    gl::BlendFuncSeparatei(0, static_cast<GLenum>(s.blendSrcRgb), static_cast<GLenum>(s.blendDstRgb),
                           static_cast<GLenum>(s.blendSrcAlpha), static_cast<GLenum>(s.blendDstAlpha));
    gl::BlendEquationSeparatei(0, static_cast<GLenum>(s.blendEqRgb), static_cast<GLenum>(s.blendEqAlpha));
    gl::ColorMaski(0, s.colourMask[0], s.colourMask[1], s.colourMask[2], s.colourMask[3]);
    gl::PolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(s.polygonMode[0]));
    gl::BindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(s.unpackBuffer));
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, s.unpackAlignment);
    gl::PixelStorei(GL_UNPACK_ROW_LENGTH, s.unpackRowLength);
    gl::PixelStorei(GL_UNPACK_SKIP_ROWS, s.unpackSkipRows);
    gl::PixelStorei(GL_UNPACK_SKIP_PIXELS, s.unpackSkipPixels);
}

// Returns 0 after logging when the source does not compile; otherwise the caller has to delete the
// shader.
GLuint CompileShader(GLenum stage, const char* source)
{
    const GLuint shader = gl::CreateShader(stage);
    gl::ShaderSource(shader, 1, &source, nullptr);
    gl::CompileShader(shader);
    GLint ok = GL_FALSE;
    gl::GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl::GetShaderInfoLog(shader, sizeof(log), nullptr, log);
        PlatformLog("Text drawing: shader does not compile: %s", log);
        gl::DeleteShader(shader);
        return 0;
    }
    return shader;
}

// Both stages are compiled before either is checked, so one run logs the errors of both.
GLuint LinkProgram()
{
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, VERTEX_SHADER);
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, FRAGMENT_SHADER);
    GLuint program = 0;
    if (vertex && fragment) {
        program = gl::CreateProgram();
        gl::AttachShader(program, vertex);
        gl::AttachShader(program, fragment);
        gl::LinkProgram(program);
        // A shader still attached to a program is only marked for deletion; detached, it goes as
        // soon as it is deleted below.
        gl::DetachShader(program, vertex);
        gl::DetachShader(program, fragment);
        GLint ok = GL_FALSE;
        gl::GetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            gl::GetProgramInfoLog(program, sizeof(log), nullptr, log);
            PlatformLog("Text drawing: shaders do not link: %s", log);
            gl::DeleteProgram(program);
            program = 0;
        }
    }
    // Runs on failure too: when one stage did not compile, the other still has to be deleted.
    if (vertex)
        gl::DeleteShader(vertex);
    if (fragment)
        gl::DeleteShader(fragment);
    return program;
}

// Without GL functions the texture name is just forgotten. Resetting the slot sets lastDrawn to 0,
// which makes it free.
void ReleaseLine(strCachedLine* line)
{
    if (line->texture && gl::FunctionsLoaded())
        gl::DeleteTextures(1, &line->texture);
    *line = strCachedLine{};
}

// The line's kept texture, rasterised and uploaded when it is not there yet
// (into the least recently drawn slot); null when it does not rasterise.
const strCachedLine* CachedLine(const char16_t* text, float pixelSize)
{
    const uint64_t now = ++g_text.draws;
    const std::u16string_view wanted(text);
    strCachedLine* oldest = &g_text.lines[0];
    for (strCachedLine& line : g_text.lines) {
        if (line.lastDrawn && line.pixelSize == pixelSize && line.text == wanted) {
            line.lastDrawn = now;
            return &line;
        }
        // Free slots hold 0 and so go before any used one, and the strict comparison keeps the
        // first of equals: stamps 7, 3, 0, 0 pick the third slot.
        if (line.lastDrawn < oldest->lastDrawn)
            oldest = &line;
    }
    // Rasterising comes before the old line is released, so a failure costs no cached line.
    // Failures are not remembered, and the same text is tried again at the next draw.
    TextBitmap bitmap;
    if (!g_text.font.Rasterize(text, pixelSize, &bitmap) || bitmap.width <= 0 || bitmap.height <= 0)
        return nullptr;
    ++g_text.rasterised;
    ReleaseLine(oldest);
    oldest->text = wanted;
    oldest->pixelSize = pixelSize;
    oldest->width = bitmap.width;
    oldest->height = bitmap.height;
    oldest->lastDrawn = now;
    gl::CreateTextures(GL_TEXTURE_2D, 1, &oldest->texture);
    gl::TextureStorage2D(oldest->texture, 1, GL_R8, bitmap.width, bitmap.height);
    // With an unpack buffer bound, GL would take the data pointer below as an offset into that
    // buffer.
    gl::BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    // The bitmap's rows are packed, one byte per pixel. Under GL's default alignment of 4, a row 5
    // pixels wide would be read as 8 bytes and the picture would skew.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl::PixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    gl::PixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    gl::TextureSubImage2D(oldest->texture, 0, 0, 0, bitmap.width, bitmap.height, GL_RED, GL_UNSIGNED_BYTE,
                          bitmap.alpha.data());
    // The cache keeps ownership, and a later miss may refill this slot, so the pointer is for use
    // before the next call.
    return oldest;
}

} // namespace

bool InitTextDrawing(const char* fontNativePath)
{
    // Makes a second call a clean restart: the old font, GL objects and cached lines go first, and
    // the counters return to 0.
    ReleaseTextDrawing();
    if (!gl::FunctionsLoaded()) {
        PlatformLog("InitTextDrawing: there is no GL context");
        return false;
    }
    if (!g_text.font.Load(fontNativePath))
        return false;
    g_text.program = LinkProgram();
    if (!g_text.program) {
        ReleaseTextDrawing();
        return false;
    }
    // The vertex array stays without attributes, as the shader builds its corners from
    // gl_VertexID, but a core profile context draws nothing without one bound.
    gl::CreateVertexArrays(1, &g_text.vertexArray);
    gl::CreateSamplers(1, &g_text.sampler);
    // The quad lands on whole pixels, so each texel is one pixel.
    gl::SamplerParameteri(g_text.sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::SamplerParameteri(g_text.sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl::SamplerParameteri(g_text.sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::SamplerParameteri(g_text.sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (!TV_GL_CHECK("InitTextDrawing")) {
        ReleaseTextDrawing();
        return false;
    }
    return true;
}

// May be called repeatedly or before any set-up. The names are zeroed even when there are no GL
// functions to delete them with.
void ReleaseTextDrawing()
{
    if (gl::FunctionsLoaded()) {
        if (g_text.program)
            gl::DeleteProgram(g_text.program);
        if (g_text.vertexArray)
            gl::DeleteVertexArrays(1, &g_text.vertexArray);
        if (g_text.sampler)
            gl::DeleteSamplers(1, &g_text.sampler);
    }
    for (strCachedLine& line : g_text.lines)
        ReleaseLine(&line);
    g_text.font.Release();
    g_text.program = g_text.vertexArray = g_text.sampler = 0;
    g_text.draws = g_text.rasterised = 0;
}

uint64_t TextLinesRasterised()
{
    return g_text.rasterised;
}

void SetTextTargetSize(int width, int height)
{
    g_TargetWidth = width;
    g_TargetHeight = height;
}

void DrawText(const char16_t* text, float pixelSize, float x, float y, uint32_t argb, int align)
{
    const bool own = g_TargetWidth > 0 && g_TargetHeight > 0;
    const int targetWidth = own ? g_TargetWidth : BackBufferWidth();
    const int targetHeight = own ? g_TargetHeight : BackBufferHeight();
    if (!g_text.program || !text || !text[0] || targetWidth <= 0 || targetHeight <= 0)
        return;
    strSavedState saved;
    // Has to precede CachedLine, which changes the unpack state on a miss; this is also why the
    // failure path below restores.
    SaveState(&saved);
    const strCachedLine* line = CachedLine(text, pixelSize);
    if (!line) {
        RestoreState(saved);
        return;
    }

    float shift = 0.0f;
    if (align == TEXT_ALIGN_CENTRE)
        shift = static_cast<float>(line->width) * 0.5f;
    else if (align == TEXT_ALIGN_RIGHT)
        shift = static_cast<float>(line->width);
    const float left = std::floor(x - shift + 0.5f);
    const float top = std::floor(y + 0.5f);

    const GLuint program = g_text.program;
    gl::ProgramUniform4f(program, 0, left, top, left + static_cast<float>(line->width),
                         top + static_cast<float>(line->height));
    gl::ProgramUniform2f(program, 1, static_cast<float>(targetWidth), static_cast<float>(targetHeight));
    // Unpacks argb into the shader's r, g, b, a order: 0x80FF0000 becomes (1, 0, 0, 0.502), a
    // half-transparent red.
    gl::ProgramUniform4f(program, 3, static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                         static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                         static_cast<float>(argb & 0xFF) / 255.0f,
                         static_cast<float>((argb >> 24) & 0xFF) / 255.0f);

    gl::UseProgram(program);
    gl::BindVertexArray(g_text.vertexArray);
    gl::BindTexture(GL_TEXTURE_2D, line->texture);   // unit 0, made active by SaveState
    gl::BindSampler(0, g_text.sampler);
    gl::Viewport(0, 0, targetWidth, targetHeight);
    gl::Enablei(GL_BLEND, 0);
    // Alpha uses GL_ONE as its source factor so that coverage accumulates: 0.5 drawn over 0.5
    // gives 0.75, where GL_SRC_ALPHA would give 0.5.
    gl::BlendFuncSeparatei(0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::BlendEquationSeparatei(0, GL_FUNC_ADD, GL_FUNC_ADD);
    gl::ColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_STENCIL_TEST);
    gl::PolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    gl::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    RestoreState(saved);
    TV_GL_CHECK("DrawText");
}

} // namespace plat::gpu
