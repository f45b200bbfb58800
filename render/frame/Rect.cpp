// Screen rectangles: creation, geometry and colour, the vertex buffer fill
// (axis-aligned or any quadrilateral) and drawing in a 2D batch.
#include "render/frame/Rect.h"

#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/text/TextDraw.h"
#include "render/Renderer.h"
#include "render/device/D3DMain.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"

#include <algorithm>
#include <cstring>

namespace gpu = plat::gpu;

namespace {

constexpr int32_t PICTURE_REGISTER = 0;
// While set, Draw hands rectangles to this and touches no GPU object.
ERect::DrawHook s_DrawHook = nullptr;
// The drawing surface's size; 0 x 0 while it is the screen.
uint32_t s_SurfaceWidth = 0;
uint32_t s_SurfaceHeight = 0;

// Each dimension falls back to the screen on its own when it is 0.
uint32_t SurfaceWidth() { return s_SurfaceWidth ? s_SurfaceWidth : g_Settings.ScreenWidth; }
uint32_t SurfaceHeight() { return s_SurfaceHeight ? s_SurfaceHeight : g_Settings.ScreenHeight; }

void ColourOf(uint32_t argb, float* r, float* g, float* b, float* a)
{
    *r = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    *g = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    *b = static_cast<float>(argb & 0xFF) / 255.0f;
    *a = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
}

} // namespace

ERect::~ERect()
{
    // Without a device the buffer went with it.
    if (g_pDevice)
        gpu::SafeRelease(m_pVB);
}

// On a surface 1024 wide the half is 512, so x = 256 gives 256 / 512 - 1 = -0.5.
float ERect::ClipX(float x)
{
    const uint32_t half = SurfaceWidth() / 2;
    return x * (1.0f / static_cast<float>(half)) - 1.0f;
}

// Pixels grow downwards and clip space upwards, hence the reversed sign: on a height of 768, y =
// 192 gives 1 - 192 / 384 = 0.5.
float ERect::ClipY(float y)
{
    const uint32_t half = SurfaceHeight() / 2;
    return 1.0f - y * (1.0f / static_cast<float>(half));
}

// The size in force is saved first, so surfaces can nest: a 256 x 256 one inside a 512 x 512 one
// gives 512 x 512 back. They must end in the reverse order of their creation, as scoped objects
// do.
EDrawingSurface::EDrawingSurface(uint32_t width, uint32_t height)
    : m_PrevWidth(s_SurfaceWidth), m_PrevHeight(s_SurfaceHeight)
{
    s_SurfaceWidth = width;
    s_SurfaceHeight = height;
    gpu::SetTextTargetSize(static_cast<int>(width), static_cast<int>(height));
}

EDrawingSurface::~EDrawingSurface()
{
    s_SurfaceWidth = m_PrevWidth;
    s_SurfaceHeight = m_PrevHeight;
    // After the outermost surface this passes 0 x 0, the same mark for the screen that the
    // rectangles use.
    gpu::SetTextTargetSize(static_cast<int>(m_PrevWidth), static_cast<int>(m_PrevHeight));
}

void ERect::Create(const char* textureName, float left, float top, float right, float bottom, uint32_t colour)
{
    // An earlier buffer is released before the new texture is looked up, so a rectangle whose new
    // texture is missing ends up not created instead of keeping its old look.
    if (m_bCreated) {
        gpu::SafeRelease(m_pVB);
        m_bCreated = 0;
    }
    m_Texture = Renderer.GetTexture(textureName, false);
    if (m_Texture == 0)
        return;

    // Longer names are cut to 127 characters, which leaves room for the closing zero.
    const size_t n = std::min(std::strlen(textureName), sizeof(m_TextureName) - 1);
    std::memcpy(m_TextureName, textureName, n);
    m_TextureName[n] = 0;
    m_Left = left;
    m_Top = top;
    m_Right = right;
    m_Bottom = bottom;
    ColourOf(colour, &m_R, &m_G, &m_B, &m_A);

    // The buffer starts without content: the first draw fills it.
    if (D3DMain::CreateVertexBuffer(RECT_VB_BYTES, gpu::Usage::Dynamic, &m_pVB) != G_OK) {
        Console.Print("Failed to create ERect m_pVB");
        m_pVB = nullptr;
        return;
    }
    m_bCreated = 1;
    m_bVBValid = 0;
}

void ERect::Release()
{
    if (!m_bCreated)
        return;
    if (g_pDevice)
        gpu::SafeRelease(m_pVB);
    // The pointer is dropped even when there is no device to release it with, so nothing can use
    // it later.
    m_pVB = nullptr;
    m_bCreated = 0;
}

void ERect::SetRect(float left, float top, float right, float bottom)
{
    if (!m_bCreated)
        return;
    m_Left = left;
    m_Top = top;
    m_Right = right;
    m_Bottom = bottom;
    m_bVBValid = 0;
}

// 0x80FF0000 gives red 1, green and blue 0, alpha 128 / 255, about 0.5, and returns 128. Create
// replaces the colour with its own argument.
uint8_t ERect::SetColor(uint32_t colour)
{
    ColourOf(colour, &m_R, &m_G, &m_B, &m_A);
    m_bVBValid = 0;
    return static_cast<uint8_t>(colour >> 24);
}

// Reads RECT_VB_BYTES from the pointer, so it needs all six vertices. When mapping fails the valid
// byte keeps the value it had.
void ERect::WriteVertices(const strRectVertex* vertices)
{
    void* data = nullptr;
    if (D3DMain::MapDiscard(pImmediateContext, m_pVB, &data) != G_OK || !data) {
        Console.Print("ERect::FillVB failed to map m_pVB!");
        return;
    }
    std::memcpy(data, vertices, RECT_VB_BYTES);
    pImmediateContext->Unmap(m_pVB);
    m_bVBValid = 1;
}

// Pixels become clip space here and not in Draw, with the surface size in force at this moment.
void ERect::FillVB()
{
    if (!m_bCreated || !m_pVB)
        return;
    const float l = ClipX(m_Left), r = ClipX(m_Right);
    const float t = ClipY(m_Top), b = ClipY(m_Bottom);
    // Both triangles run clockwise on the screen, so back-face culling treats them alike. Swapping
    // left and right alone would turn both round.
    const strRectVertex v[RECT_VERTICES] = {
        {l, t, 0.0f, m_R, m_G, m_B, m_A, 0.0f, 0.0f}, {r, b, 0.0f, m_R, m_G, m_B, m_A, 1.0f, 1.0f},
        {l, b, 0.0f, m_R, m_G, m_B, m_A, 0.0f, 1.0f}, {r, b, 0.0f, m_R, m_G, m_B, m_A, 1.0f, 1.0f},
        {l, t, 0.0f, m_R, m_G, m_B, m_A, 0.0f, 0.0f}, {r, t, 0.0f, m_R, m_G, m_B, m_A, 1.0f, 0.0f},
    };
    WriteVertices(v);
}

// The four edges in m_Left to m_Bottom are not touched. The valid byte set by WriteVertices is
// what keeps Draw from replacing this shape with them.
void ERect::FillVBCorners(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                          float uLeft, float uRight, float vTop, float vBottom)
{
    if (!m_bCreated || !m_pVB)
        return;
    const float p1x = ClipX(x1), p1y = ClipY(y1), p2x = ClipX(x2), p2y = ClipY(y2);
    const float p3x = ClipX(x3), p3y = ClipY(y3), p4x = ClipX(x4), p4y = ClipY(y4);
    // The triangles are P1 P3 P4 and P1 P2 P3, sharing the diagonal from P1 to P3.
    const strRectVertex v[RECT_VERTICES] = {
        {p1x, p1y, 1.0f, m_R, m_G, m_B, m_A, uLeft, vTop},  {p3x, p3y, 1.0f, m_R, m_G, m_B, m_A, uRight, vBottom},
        {p4x, p4y, 1.0f, m_R, m_G, m_B, m_A, uLeft, vBottom}, {p1x, p1y, 1.0f, m_R, m_G, m_B, m_A, uLeft, vTop},
        {p2x, p2y, 1.0f, m_R, m_G, m_B, m_A, uRight, vTop}, {p3x, p3y, 1.0f, m_R, m_G, m_B, m_A, uRight, vBottom},
    };
    WriteVertices(v);
}

void ERect::SetDrawHook(DrawHook hook) { s_DrawHook = hook; }

void ERect::Draw(bool withTexture)
{
    // Tested before the buffer and the context, so the hook works where neither exists.
    if (s_DrawHook) {
        if (m_bCreated)
            s_DrawHook(*this, withTexture);
        return;
    }
    if (!m_bCreated || !m_pVB || !pImmediateContext)
        return;
    // A failed fill leaves the valid byte clear: the previous content is
    // drawn and the fill is tried again next time.
    if (!m_bVBValid)
        FillVB();
    if (withTexture)
        Renderer.SetTexture(pImmediateContext, m_Texture, PICTURE_REGISTER);
    const uint32_t stride = RECT_VERTEX_BYTES, offset = 0;
    pImmediateContext->SetVertexBuffers(0, 1, &m_pVB, &stride, &offset);
    pImmediateContext->SetTopology(gpu::Topology::TriangleList);
    pImmediateContext->Draw(RECT_VERTICES, 0);
}

// Draw sets only the texture, the vertex buffer and the topology, and relies on everything bound
// here.
void ERect::BeginDraw()
{
    gpu::Context* ctx = pImmediateContext;
    if (!ctx)
        return;
    ctx->SetInputLayout(g_pSpriteVertexLayout);
    EffectMgr.Apply(g_iRectEffect, ctx);
    ctx->SetBlendState(g_pBlendAlpha2D);
    ctx->SetDepthStencilState(g_pDepthOff, 1);
    ctx->SetSamplers(gpu::Stage::Pixel, 0, 1, &g_pLinearSampler);
    ctx->SetSamplers(gpu::Stage::Pixel, 1, 1, &g_pAnisotropicSampler);
    ctx->SetRasterizerState(g_pRasterizerCullBack);
}

// Only blend and depth go back. The layout, effect, samplers and rasterizer state stay as
// BeginDraw set them, so the next pass must bind its own.
void ERect::EndDraw()
{
    gpu::Context* ctx = pImmediateContext;
    if (!ctx)
        return;
    ctx->SetBlendState(g_pBlendOpaque);
    ctx->SetDepthStencilState(g_pDepthDefault, 1);
}
