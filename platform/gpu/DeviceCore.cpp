// The device's life: the GL conventions it fixes for the whole context, its
// own GL objects, the back-buffer views and the immediate context.
#include "platform/gpu/Context.h"
#include "platform/gpu/ContextState.h"
#include "platform/gpu/Device.h"

#include "platform/Log.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/gpu/BackBufferGl.h"

namespace plat::gpu {

// Sets up and tears down the one device over an existing GL context. CreateDevice allocates a
// strDeviceState, fixes the GL conventions, fills the shadowed state with defaults and writes it
// out, wraps the back buffer and publishes g_pContextState. Resource code reads that pointer to
// reach the live context and takes null to mean that there is no device. ReleaseDevice undoes this
// and clears the pointer. The accessors return pointers into the same allocation, so they are good
// only until ReleaseDevice.
strContextState* g_pContextState = nullptr;

// The back-buffer textures and views are held by value and point at each other, so the struct must
// stay where it was allocated. Device and Context are separate allocations, which ReleaseDevice
// deletes explicitly.
struct strDeviceState {
    Device* device = nullptr;
    Context* context = nullptr;
    strContextState contextState;
    Texture backColour;
    Texture backDepth;
    RenderTargetView backTarget;
    DepthStencilView backDepthTarget;
    ShaderResourceView backDepthResource;
};

namespace {

constexpr GLsizeiptr ZERO_BUFFER_BYTES = 256;

// Borrows the back buffer's GL texture names and marks them external, because the device did not
// create them. Names and size are read once, here. The depth target and the depth resource refer
// to the same texture.
void WrapBackBuffer(strDeviceState& d)
{
    const uint32_t w = static_cast<uint32_t>(BackBufferWidth());
    const uint32_t h = static_cast<uint32_t>(BackBufferHeight());

    d.backColour.name = BackBufferColourTextureName();
    d.backColour.target = GL_TEXTURE_2D;
    d.backColour.desc = {TextureKind::Tex2D, Format::Rgba8, w, h, 1, 1, 1, BIND_RENDER_TARGET | BIND_SHADER_RESOURCE};
    d.backColour.external = true;

    d.backDepth.name = BackBufferDepthTextureName();
    d.backDepth.target = GL_TEXTURE_2D;
    d.backDepth.desc = {TextureKind::Tex2D, Format::D24S8, w, h, 1, 1, 1, BIND_DEPTH_STENCIL | BIND_SHADER_RESOURCE};
    d.backDepth.external = true;

    d.backTarget.target = {&d.backColour, d.backColour.name, false, 0, -1, 0, 0, true};
    d.backDepthTarget.target = {&d.backDepth, d.backDepth.name, false, 0, -1, 0, 0, true};
    d.backDepthResource = {&d.backDepth, d.backDepth.name, false, 0, 1, 0, 1, true};
}

} // namespace

Device* CreateDevice()
{
    if (g_pContextState) {
        PlatformLog("CreateDevice: the device already exists");
        return nullptr;
    }
    if (!gl::FunctionsLoaded() || BackBufferWidth() <= 0) {
        PlatformLog("CreateDevice: there is no GL context with a back buffer");
        return nullptr;
    }
    // Checked under its own label so that an error left by earlier GL calls is not blamed on the
    // setup below.
    TV_GL_CHECK("before CreateDevice");

    strDeviceState* d = new strDeviceState;
    d->device = new Device;
    d->device->m_pState = d;
    d->context = new Context;
    d->context->m_pState = &d->contextState;
    strContextState& s = d->contextState;
    s.context = d->context;

    // The original's conventions for the whole context: clip y = +1 is the top
    // row, depth 0..1, clockwise front faces; sRGB targets encode on write;
    // the all-ones index cuts strips; flat attributes come from the first
    // vertex; cube maps filter across their faces.
    gl::ClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    gl::FrontFace(GL_CW);
    gl::Enable(GL_FRAMEBUFFER_SRGB);
    // The restart index follows the index type: 0xFFFF for 16-bit indices, 0xFFFFFFFF for 32-bit
    // ones.
    gl::Enable(GL_PRIMITIVE_RESTART_FIXED_INDEX);
    gl::ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    gl::Enable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    // Rows are tightly packed. With GL's default alignment of 4, a row of 5 one-byte texels would
    // be taken as 8 bytes.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);

    gl::GetIntegerv(GL_MAX_VERTEX_ATTRIBS, &s.maxVertexAttribs);
    gl::CreateProgramPipelines(1, &s.pipeline);
    // The core profile draws only with a vertex-array object bound, so this one stands in until a
    // layout is set.
    gl::CreateVertexArrays(1, &s.emptyLayout.vertexArray);
    gl::CreateBuffers(1, &s.zeroBuffer);
    static const uint8_t zeros[ZERO_BUFFER_BYTES] = {};
    gl::NamedBufferData(s.zeroBuffer, ZERO_BUFFER_BYTES, zeros, GL_STATIC_DRAW);

    for (int i = 0; i < MAX_RENDER_TARGETS; ++i)
        s.defaultBlend.gl[i] = GlBlendOf(TargetBlendDesc{});
    s.defaultDepthStencil.gl = GlDepthStencilOf(DepthStencilDesc{});
    s.defaultRasterizer.gl = GlRasterOf(RasterizerDesc{});
    // The shadow state is filled completely, including the vertex array made above, before
    // GlWriteAll sends it, so that shadow and GL start out in agreement.
    for (int i = 0; i < MAX_RENDER_TARGETS; ++i)
        s.gl.blend[i] = s.defaultBlend.gl[i];
    s.gl.depthStencil = s.defaultDepthStencil.gl;
    s.gl.raster = s.defaultRasterizer.gl;
    s.gl.vertexArray = s.emptyLayout.vertexArray;
    GlWriteAll(s.gl, s.pipeline);

    WrapBackBuffer(*d);
    // Published before the last check, so a failed setup goes through ReleaseDevice in the same
    // state as a normal shutdown.
    g_pContextState = &s;

    if (!TV_GL_CHECK("CreateDevice")) {
        PlatformLog("CreateDevice: the GL context refused the device's setup");
        ReleaseDevice(d->device);
        return nullptr;
    }
    return d->device;
}

void ReleaseDevice(Device* device)
{
    if (!device)
        return;
    strDeviceState* d = device->m_pState;
    strContextState& s = d->contextState;
    if (gl::FunctionsLoaded()) {
        // Bindings are dropped before the objects behind them are deleted. Without GL functions
        // only the memory below is freed.
        d->context->ClearState();
        DeleteAllFramebuffers(s);
        GlBindFramebuffer(s.gl, 0);
        GlBindVertexArray(s.gl, 0);
        gl::BindProgramPipeline(0);
        gl::DeleteProgramPipelines(1, &s.pipeline);
        gl::DeleteVertexArrays(1, &s.emptyLayout.vertexArray);
        gl::DeleteBuffers(1, &s.zeroBuffer);
        TV_GL_CHECK("ReleaseDevice");
    }
    // Layouts still alive keep their GL objects until released; they no
    // longer belong to a device.
    for (InputLayout* l = s.layouts; l;) {
        // Read before the links are cleared. With both links null, a layout released later touches
        // no neighbour, even if another device exists by then.
        InputLayout* next = l->next;
        l->prev = l->next = nullptr;
        l = next;
    }
    if (g_pContextState == &s)
        g_pContextState = nullptr;
    // d goes last: it holds both pointers and the context state that the context points to.
    delete d->context;
    delete d->device;
    delete d;
}

Context* Device::ImmediateContext()
{
    return m_pState->context;
}

RenderTargetView* Device::BackBufferTarget()
{
    return &m_pState->backTarget;
}

DepthStencilView* Device::BackBufferDepth()
{
    return &m_pState->backDepthTarget;
}

ShaderResourceView* Device::BackBufferDepthResource()
{
    return &m_pState->backDepthResource;
}

Texture* Device::BackBufferTexture()
{
    return &m_pState->backColour;
}

// Its description keeps the D24S8 format and the size read when the device was created.
Texture* Device::BackBufferDepthTexture()
{
    return &m_pState->backDepth;
}

} // namespace plat::gpu
