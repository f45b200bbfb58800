// Screen rectangles: the pixel-to-clip conversion and colour unpacking, and
// on the headless device whole frames of textured and tinted rectangles laid
// out for 1024 x 768 and scaled to the 96 x 64 back buffer, compared pixel by
// pixel with the picture worked out by hand (alpha blending over a known
// background included); quadrilaterals, refills after changes, rectangles
// that were never created and the state the batch leaves behind.
#include "tests/render/effects/EffectTestSupport.h"

#include "core/engine/Settings.h"
#include "render/Renderer.h"
#include "render/device/D3DMain.h"
#include "render/device/DeviceGlobals.h"
#include "render/frame/Rect.h"
#include "tools/textures/DdsWriter.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

namespace gpu = plat::gpu;
using tvtest::Rgba;

// ---- Without a device: conversion and colour ----

struct strClipCase {
    uint32_t width, height;
    float x, y;
    float clipX, clipY;
};

const strClipCase CLIP_CASES[] = {
    {1280, 720, 0.0f, 0.0f, -1.0f, 1.0f},
    {1280, 720, 1280.0f, 720.0f, 1.0f, -1.0f},
    {1280, 720, 640.0f, 360.0f, 0.0f, 0.0f},
    // Odd sizes use the integer halves: 1281 / 2 = 640, 769 / 2 = 384.
    {1281, 769, 1281.0f, 769.0f, 1.0015625f, -1.0026042f},
    {1281, 769, 640.0f, 384.0f, 0.0f, 0.0f},
};

TEST(RectMath, PixelsMapToClipSpaceWithTheIntegerHalvesOfTheBackBuffer)
{
    const strEngineSettings saved = g_Settings;
    for (const strClipCase& c : CLIP_CASES) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.x << "," << c.y);
        g_Settings.ScreenWidth = c.width;
        g_Settings.ScreenHeight = c.height;
        EXPECT_NEAR(ERect::ClipX(c.x), c.clipX, 1e-6f);
        EXPECT_NEAR(ERect::ClipY(c.y), c.clipY, 1e-6f);
    }
    g_Settings = saved;
}

// A drawing surface (a target of its own size) converts with its size while
// it lives, an inner one with its own; the screen's comes back after.
TEST(RectMath, ADrawingSurfaceConvertsWithItsSizeUntilItEnds)
{
    const strEngineSettings saved = g_Settings;
    g_Settings.ScreenWidth = 640;
    g_Settings.ScreenHeight = 360;
    {
        const EDrawingSurface panel(512, 512);
        EXPECT_FLOAT_EQ(ERect::ClipX(512.0f), 1.0f);
        EXPECT_FLOAT_EQ(ERect::ClipY(384.0f), -0.5f);
        {
            const EDrawingSurface inner(256, 128);
            EXPECT_FLOAT_EQ(ERect::ClipX(64.0f), -0.5f);
            EXPECT_FLOAT_EQ(ERect::ClipY(128.0f), -1.0f);
        }
        EXPECT_FLOAT_EQ(ERect::ClipX(256.0f), 0.0f);
        EXPECT_FLOAT_EQ(ERect::ClipY(512.0f), -1.0f);
    }
    EXPECT_FLOAT_EQ(ERect::ClipX(640.0f), 1.0f);
    EXPECT_FLOAT_EQ(ERect::ClipY(360.0f), -1.0f);
    g_Settings = saved;
}

TEST(RectMath, SetColorUnpacksArgbAndWorksOnARectangleNotCreated)
{
    ERect rect;
    EXPECT_EQ(rect.SetColor(0x80FF0000u), 128);
    EXPECT_FLOAT_EQ(rect.m_R, 1.0f);
    EXPECT_FLOAT_EQ(rect.m_G, 0.0f);
    EXPECT_FLOAT_EQ(rect.m_B, 0.0f);
    EXPECT_NEAR(rect.m_A, 0.502f, 0.0005f);
    EXPECT_EQ(rect.SetColor(0x0033CC66u), 0);
    EXPECT_FLOAT_EQ(rect.m_G, 0.8f);
    EXPECT_FLOAT_EQ(rect.m_B, 0.4f);
    EXPECT_FLOAT_EQ(rect.m_A, 0.0f);
    EXPECT_EQ(rect.m_bCreated, 0);
}

// ---- On the device ----

// A 24 x 16 picture in four 12 x 8 quarters: red, green / blue, white. A
// rectangle of 24 x 16 pixels shows each texel on one pixel, so linear
// filtering reproduces it exactly.
constexpr int PIC_W = 24, PIC_H = 16;
constexpr const char* QUARTERS_FILE = "textures\\rect_quarters.dds";

Rgba QuarterTexel(int x, int y)
{
    const bool right = x >= PIC_W / 2, bottom = y >= PIC_H / 2;
    if (!bottom)
        return right ? Rgba{0, 255, 0, 255} : Rgba{255, 0, 0, 255};
    return right ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 255, 255};
}

void WriteQuartersTexture()
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < PIC_H; ++y)
        for (int x = 0; x < PIC_W; ++x) {
            const Rgba t = QuarterTexel(x, y);
            for (int c : {t.r, t.g, t.b, t.a})
                pixels.push_back(static_cast<uint8_t>(c));
        }
    const ddsw::Desc desc = ddsw::MakeDesc(ddsw::FMT_R8G8B8A8_UNORM, PIC_W, PIC_H, 1);
    ASSERT_TRUE(ddsw::WriteFile(plat::NativePath(QUARTERS_FILE), ddsw::BuildFile(desc, pixels)));
}

// The picture expected on the back buffer, drawn by hand.
class ExpectedFrame {
public:
    ExpectedFrame(int w, int h, Rgba background) : m_W(w), m_H(h), m_Pixels(static_cast<size_t>(w) * h, background) {}

    // Pixels [x0, x1) x [y0, y1) of texel(x - x0, y - y0) tinted by the ARGB
    // colour, blended with the 2D alpha blend (source alpha and its inverse
    // for the colour, the sum of both alphas).
    template <typename Texel>
    void Rect(int x0, int y0, int x1, int y1, uint32_t argb, Texel texel)
    {
        const float tint[4] = {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                               (argb >> 24) / 255.0f};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgba t = texel(x - x0, y - y0);
                const float src[4] = {t.r / 255.0f * tint[0], t.g / 255.0f * tint[1], t.b / 255.0f * tint[2],
                                      t.a / 255.0f * tint[3]};
                Rgba& d = m_Pixels[static_cast<size_t>(y) * m_W + x];
                int* dst[4] = {&d.r, &d.g, &d.b, &d.a};
                for (int c = 0; c < 3; ++c)
                    *dst[c] = static_cast<int>(std::lround(255.0f * (src[c] * src[3] + *dst[c] / 255.0f * (1 - src[3]))));
                *dst[3] = std::min(255, static_cast<int>(std::lround(255.0f * src[3] + d.a)));
            }
    }

    // Every pixel within `tolerance`; reports the first few that differ.
    void Compare(const std::vector<uint8_t>& rgba, int tolerance) const
    {
        int bad = 0;
        for (int y = 0; y < m_H; ++y)
            for (int x = 0; x < m_W; ++x) {
                const Rgba got = tvtest::PixelAt(rgba, m_W, x, y);
                const Rgba& want = m_Pixels[static_cast<size_t>(y) * m_W + x];
                if (!tvtest::NearRgba(got, want, tolerance) && ++bad <= 8)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << got << " want " << want;
            }
        EXPECT_EQ(bad, 0);
    }

private:
    int m_W, m_H;
    std::vector<Rgba> m_Pixels;
};

Rgba White(int, int) { return {255, 255, 255, 255}; }

// Layout units of the 1024 x 768 screen in back-buffer pixels.
float LayoutX(float x) { return x * g_Settings.UIScaleX; }
float LayoutY(float y) { return y * g_Settings.UIScaleY; }

class RectDrawTest : public tvtest::GameEffectsFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GameEffectsFixture::SetUp());
        D3DMain::CreateSamplers();
        g_Settings.ScreenWidth = WIDTH;
        g_Settings.ScreenHeight = HEIGHT;
        g_Settings.UIScaleX = WIDTH / 1024.0f;
        g_Settings.UIScaleY = HEIGHT / 768.0f;
        WriteQuartersTexture();
        Renderer.AddTextureFile(".\\textures\\rect_quarters.dds");
        Renderer.AddTextureFile(".\\textures\\bialy.dds");
    }

    void TearDown() override
    {
        Renderer.ReleaseTextures();
        Renderer.FreeTextureDescriptions();
        for (gpu::Sampler** s : {&g_pPointSampler, &g_pLinearSampler, &g_pAnisotropicSampler, &g_pComparisonSampler})
            gpu::SafeRelease(*s);
        g_Settings = strEngineSettings();
        GameEffectsFixture::TearDown();
    }

    // Creates a rectangle from layout units.
    static void CreateLaidOut(ERect& rect, const char* texture, float left, float top, float right, float bottom,
                              uint32_t colour)
    {
        rect.Create(texture, LayoutX(left), LayoutY(top), LayoutX(right), LayoutY(bottom), colour);
        ASSERT_EQ(rect.m_bCreated, 1) << texture;
    }

    static constexpr Rgba BACKGROUND = {51, 102, 153, 255};
    void ClearToBackground() { ClearBack(0.2f, 0.4f, 0.6f, 1.0f); }
};

TEST_F(RectDrawTest, TexturedAndTintedRectanglesLandOnTheirScaledPixels)
{
    ERect picture, cyanPicture, halfRed, quarterGreen;
    // 256 x 192 layout units are 24 x 16 pixels of the 96 x 64 back buffer.
    CreateLaidOut(picture, "rect_quarters.tga", 128, 96, 384, 288, 0xFFFFFFFFu);
    CreateLaidOut(cyanPicture, "rect_quarters.tga", 640, 384, 896, 576, 0xFF00FFFFu);
    // Sharing edges with both pictures: no gap, no overlap.
    CreateLaidOut(halfRed, "bialy.tga", 384, 288, 640, 480, 0x80FF0000u);
    // Drawn last, over the first picture's lower right and the red one.
    CreateLaidOut(quarterGreen, "bialy.tga", 256, 192, 512, 384, 0x4000FF00u);

    ClearToBackground();
    ERect::BeginDraw();
    for (ERect* r : {&picture, &cyanPicture, &halfRed, &quarterGreen})
        r->Draw(true);
    ERect::EndDraw();

    ExpectedFrame want(WIDTH, HEIGHT, BACKGROUND);
    want.Rect(12, 8, 36, 24, 0xFFFFFFFFu, QuarterTexel);
    want.Rect(60, 32, 84, 48, 0xFF00FFFFu, QuarterTexel);
    want.Rect(36, 24, 60, 40, 0x80FF0000u, White);
    want.Rect(24, 16, 48, 32, 0x4000FF00u, White);
    want.Compare(ReadBack(), 2);
}

TEST_F(RectDrawTest, ARectangleIsRefilledAfterItMovesOrChangesColour)
{
    ERect rect;
    CreateLaidOut(rect, "bialy.tga", 0, 0, 256, 192, 0xFFFF0000u);
    ERect::BeginDraw();
    rect.Draw(true);

    struct strStep {
        const char* name;
        float left, top, right, bottom;   // layout units
        uint32_t colour;
        int x0, y0, x1, y1;               // pixels
    } const steps[] = {
        {"moved", 512, 384, 1024, 768, 0xFFFF0000u, 48, 32, 96, 64},
        {"recoloured", 512, 384, 1024, 768, 0xFF0000FFu, 48, 32, 96, 64},
        {"shrunk to one pixel", 0, 0, 1024.0f / WIDTH, 768.0f / HEIGHT, 0xFF00FF00u, 0, 0, 1, 1},
    };
    for (const strStep& s : steps) {
        SCOPED_TRACE(s.name);
        rect.SetRect(LayoutX(s.left), LayoutY(s.top), LayoutX(s.right), LayoutY(s.bottom));
        rect.SetColor(s.colour);
        EXPECT_EQ(rect.m_bVBValid, 0);
        ClearToBackground();
        rect.Draw(true);
        EXPECT_EQ(rect.m_bVBValid, 1);
        ExpectedFrame want(WIDTH, HEIGHT, BACKGROUND);
        want.Rect(s.x0, s.y0, s.x1, s.y1, s.colour, White);
        want.Compare(ReadBack(), 2);
    }
    ERect::EndDraw();
}

TEST_F(RectDrawTest, AQuadrilateralKeepsItsCornersUntilTheNextChange)
{
    ERect rect;
    CreateLaidOut(rect, "rect_quarters.tga", 256, 192, 768, 576, 0xFFFFFFFFu);   // pixels (24,16)-(72,48)
    ERect::BeginDraw();
    // A diamond inside the rectangle: P1 top, P2 right, P3 bottom, P4 left,
    // with the picture's corners on them.
    rect.FillVBCorners(48, 16, 72, 32, 48, 48, 24, 32, 0.0f, 1.0f, 0.0f, 1.0f);
    ClearToBackground();
    rect.Draw(true);
    std::vector<uint8_t> pixels = ReadBack();
    const struct {
        int x, y;
        Rgba want;
    } probes[] = {
        {48, 19, {255, 0, 0, 255}},       // near P1: the picture's top left
        {68, 32, {0, 255, 0, 255}},       // near P2: top right
        {48, 45, {255, 255, 255, 255}},   // near P3: bottom right
        {28, 32, {0, 0, 255, 255}},       // near P4: bottom left
        {25, 17, BACKGROUND},             // the rectangle's corners lie outside the diamond
        {70, 46, BACKGROUND},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(tvtest::NearRgba(Pixel(pixels, p.x, p.y), p.want, 3))
            << "at " << p.x << "," << p.y << ": " << Pixel(pixels, p.x, p.y) << " want " << p.want;

    // A new colour brings the axis-aligned rectangle back.
    rect.SetColor(0xFFFFFFFFu);
    ClearToBackground();
    rect.Draw(true);
    ERect::EndDraw();
    pixels = ReadBack();
    EXPECT_TRUE(tvtest::NearRgba(Pixel(pixels, 25, 17), {255, 0, 0, 255}, 2)) << Pixel(pixels, 25, 17);
    EXPECT_TRUE(tvtest::NearRgba(Pixel(pixels, 70, 46), {255, 255, 255, 255}, 2)) << Pixel(pixels, 70, 46);
}

TEST_F(RectDrawTest, ARectangleWithoutATextureIsNeverCreatedAndDrawsNothing)
{
    ERect rect;
    rect.Create("", 0, 0, WIDTH, HEIGHT, 0xFFFF0000u);
    EXPECT_EQ(rect.m_bCreated, 0);
    EXPECT_EQ(rect.m_pVB, nullptr);
    rect.SetRect(10, 10, 20, 20);
    EXPECT_EQ(rect.m_Right, 0.0f);

    // Creating again over a created rectangle with no texture drops it too.
    ERect again;
    CreateLaidOut(again, "bialy.tga", 0, 0, 1024, 768, 0xFFFF0000u);
    again.Create(nullptr, 0, 0, WIDTH, HEIGHT, 0xFFFF0000u);
    EXPECT_EQ(again.m_bCreated, 0);
    EXPECT_EQ(again.m_pVB, nullptr);

    ClearToBackground();
    ERect::BeginDraw();
    rect.Draw(true);
    again.Draw(true);
    ERect::EndDraw();
    ExpectedFrame(WIDTH, HEIGHT, BACKGROUND).Compare(ReadBack(), 1);
}

// Without the texture the caller's binding stays; after the batch the opaque
// blend is back, so a half-transparent draw replaces the background.
TEST_F(RectDrawTest, DrawingWithoutTheTextureKeepsTheCallersAndEndDrawRestoresOpaqueBlending)
{
    ERect picture, plain;
    CreateLaidOut(picture, "rect_quarters.tga", 0, 0, 256, 192, 0xFFFFFFFFu);
    CreateLaidOut(plain, "bialy.tga", 256, 192, 512, 384, 0x80FFFFFFu);

    ClearToBackground();
    ERect::BeginDraw();
    picture.Draw(true);
    plain.Draw(false);   // still the quarters picture, tinted half-transparent white
    ERect::EndDraw();
    ExpectedFrame want(WIDTH, HEIGHT, BACKGROUND);
    want.Rect(0, 0, 24, 16, 0xFFFFFFFFu, QuarterTexel);
    want.Rect(24, 16, 48, 32, 0x80FFFFFFu, QuarterTexel);
    want.Compare(ReadBack(), 2);

    ClearToBackground();
    plain.Draw(false);
    const Rgba got = Pixel(ReadBack(), 30, 18);   // the red quarter, unblended
    EXPECT_TRUE(tvtest::NearRgba(got, {255, 0, 0, 128}, 2)) << got;
}

} // namespace
