// Text drawn onto the back buffer: placement in pixels from the top-left
// corner, alignment, colour and blending.

#include "HeadlessGl.h"

#include "platform/text/Font.h"
#include "platform/text/TextDraw.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <string>

// The window's own pixels are read straight from GL to check Present's flip;
// the prototypes are spelled here so the test needs no SDL or GL headers.
extern "C" void* SDL_GL_GetProcAddress(const char* proc);

namespace {

using tvtest::PixelAt;

using ReadPixelsFn = void (*)(int x, int y, int width, int height, unsigned format, unsigned type, void* pixels);
using BindFramebufferFn = void (*)(unsigned target, unsigned framebuffer);
constexpr unsigned GL_FRAMEBUFFER_ = 0x8D40;
constexpr unsigned GL_RGBA_ = 0x1908;
constexpr unsigned GL_UNSIGNED_BYTE_ = 0x1401;

constexpr float SIZE = 20.0f;
constexpr const char16_t* TEXT = u"Ąb";

class TextDrawTest : public tvtest::HeadlessGlTest {
public:
    static void SetUpTestSuite()
    {
        HeadlessGlTest::SetUpTestSuite();
        s_ready = s_ready && plat::gpu::InitTextDrawing(TILLVANE_TEST_FONT);
    }

protected:
    void SetUp() override
    {
        HeadlessGlTest::SetUp();
        ASSERT_TRUE(m_font.Load(TILLVANE_TEST_FONT));
        ASSERT_TRUE(m_font.Rasterize(TEXT, SIZE, &m_bitmap));
    }

    // Inked columns and rows of the back buffer, given its background.
    struct strInk {
        int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1, pixels = 0;
    };
    static strInk FindInk(const std::vector<uint8_t>& rgba)
    {
        strInk ink;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const tvtest::Rgba p = PixelAt(rgba, WIDTH, x, y);
                if (p.r == 0 && p.g == 0 && p.b == 0)
                    continue;
                ++ink.pixels;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        return ink;
    }

    plat::Font m_font;
    plat::TextBitmap m_bitmap;
};

// White on black, the picture is the rasterised coverage itself, placed with
// its top-left corner at (x, y): in the first rows of the read-back, upright.
TEST_F(TextDrawTest, WhiteTextOnBlackIsTheCoverageAtItsPlace)
{
    const int x = 10, y = 4;
    ASSERT_LT(y + m_bitmap.height, HEIGHT / 2 + 8);
    plat::gpu::ClearBackBuffer(0, 0, 0, 1);
    plat::gpu::DrawText(TEXT, SIZE, static_cast<float>(x), static_cast<float>(y), 0xFFFFFFFF, plat::gpu::TEXT_ALIGN_LEFT);
    const std::vector<uint8_t> rgba = ReadBack();

    int mismatched = 0, inked = 0;
    for (int py = 0; py < HEIGHT; ++py)
        for (int px = 0; px < WIDTH; ++px) {
            const int bx = px - x, by = py - y;
            const bool inside = bx >= 0 && by >= 0 && bx < m_bitmap.width && by < m_bitmap.height;
            const int coverage = inside ? m_bitmap.alpha[static_cast<size_t>(by) * m_bitmap.width + bx] : 0;
            const tvtest::Rgba p = PixelAt(rgba, WIDTH, px, py);
            mismatched += std::abs(p.r - coverage) > 1 || std::abs(p.g - coverage) > 1 || std::abs(p.b - coverage) > 1;
            inked += p.r > 0;
        }
    EXPECT_EQ(mismatched, 0);
    EXPECT_GT(inked, 40);

    // Everything drawn sits in the upper part of the picture: row 0 is the top.
    const auto ink = FindInk(rgba);
    EXPECT_LT(ink.bottom, y + m_bitmap.height);
    EXPECT_GE(ink.top, y);
}

TEST_F(TextDrawTest, AlignmentPutsTheGivenEdgeAtX)
{
    struct Case { int align; float x; float shift; };
    const int w = m_bitmap.width;
    const Case cases[] = {
        {plat::gpu::TEXT_ALIGN_LEFT, 20.0f, 0.0f},
        {plat::gpu::TEXT_ALIGN_CENTRE, 48.0f, w * 0.5f},
        {plat::gpu::TEXT_ALIGN_RIGHT, 90.0f, static_cast<float>(w)},
    };
    // Where the ink starts within the bitmap.
    int firstInkedColumn = w;
    for (int r = 0; r < m_bitmap.height; ++r)
        for (int c = 0; c < w; ++c)
            if (m_bitmap.alpha[static_cast<size_t>(r) * w + c] > 0)
                firstInkedColumn = std::min(firstInkedColumn, c);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        plat::gpu::ClearBackBuffer(0, 0, 0, 1);
        plat::gpu::DrawText(TEXT, SIZE, c.x, 30.0f, 0xFFFFFFFF, c.align);
        const auto ink = FindInk(ReadBack());
        // The text's box starts on the whole pixel nearest to x - shift.
        const int boxLeft = static_cast<int>(std::floor(c.x - c.shift + 0.5f));
        EXPECT_EQ(ink.left, boxLeft + firstInkedColumn);
        EXPECT_LT(ink.right, boxLeft + w);
        EXPECT_GE(ink.top, 30);
    }
}

TEST_F(TextDrawTest, ColourAndAlphaBlendOverTheBackground)
{
    // A pixel the text covers fully.
    int fullX = -1, fullY = -1;
    for (int i = 0; i < m_bitmap.width * m_bitmap.height && fullX < 0; ++i)
        if (m_bitmap.alpha[i] == 255) {
            fullX = i % m_bitmap.width;
            fullY = i / m_bitmap.width;
        }
    ASSERT_GE(fullX, 0);

    plat::gpu::ClearBackBuffer(0, 0, 1, 1);
    plat::gpu::DrawText(TEXT, SIZE, 0.0f, 0.0f, 0x80FF0000, plat::gpu::TEXT_ALIGN_LEFT);   // half-transparent red
    const std::vector<uint8_t> rgba = ReadBack();
    const tvtest::Rgba p = PixelAt(rgba, WIDTH, fullX, fullY);
    EXPECT_NEAR(p.r, 128, 2);
    EXPECT_EQ(p.g, 0);
    EXPECT_NEAR(p.b, 127, 2);
    const tvtest::Rgba far = PixelAt(rgba, WIDTH, WIDTH - 1, HEIGHT - 1);
    EXPECT_EQ(far.r, 0);
    EXPECT_EQ(far.b, 255);
}

// A long text, then a short one: each draws at its own size.
TEST_F(TextDrawTest, LongTextThenShortText)
{
    std::u16string longText;
    for (int i = 0; i < 40; ++i)
        longText += u"Ąbźż";
    plat::gpu::ClearBackBuffer(0, 0, 0, 1);
    plat::gpu::DrawText(longText.c_str(), 40.0f, 0.0f, 0.0f, 0xFFFFFFFF, plat::gpu::TEXT_ALIGN_LEFT);
    EXPECT_GT(FindInk(ReadBack()).pixels, 500);

    plat::gpu::ClearBackBuffer(0, 0, 0, 1);
    plat::gpu::DrawText(TEXT, SIZE, 5.0f, 5.0f, 0xFFFFFFFF, plat::gpu::TEXT_ALIGN_LEFT);
    const auto ink = FindInk(ReadBack());
    EXPECT_GE(ink.left, 5);
    EXPECT_LT(ink.right, 5 + m_bitmap.width);
    EXPECT_LT(ink.bottom, 5 + m_bitmap.height);

    plat::gpu::DrawText(u"", SIZE, 5.0f, 5.0f, 0xFFFFFFFF, plat::gpu::TEXT_ALIGN_LEFT);
    plat::gpu::DrawText(nullptr, SIZE, 5.0f, 5.0f, 0xFFFFFFFF, plat::gpu::TEXT_ALIGN_LEFT);
}

// Lines drawn again come from their kept textures: the same text at the
// same size is rasterised once, wherever and however it is drawn; another
// size is another line. Of 128 kept lines the least recently drawn gives way,
// so a line drawn now and then stays while the others pass through.
TEST_F(TextDrawTest, LinesDrawnAgainAreNotRasterisedAgain)
{
    const auto draw = [](const char16_t* text, float size, float x) {
        plat::gpu::DrawText(text, size, x, 5.0f, 0xFFFFFFFF, plat::gpu::TEXT_ALIGN_LEFT);
    };
    plat::gpu::ClearBackBuffer(0, 0, 0, 1);
    const uint64_t start = plat::gpu::TextLinesRasterised();
    draw(TEXT, SIZE, 5.0f);
    const strInk first = FindInk(ReadBack());
    EXPECT_EQ(plat::gpu::TextLinesRasterised(), start + 1);

    plat::gpu::ClearBackBuffer(0, 0, 0, 1);
    draw(TEXT, SIZE, 25.0f);
    const strInk again = FindInk(ReadBack());
    EXPECT_EQ(plat::gpu::TextLinesRasterised(), start + 1);
    EXPECT_EQ(again.left, first.left + 20);
    EXPECT_EQ(again.pixels, first.pixels);
    draw(TEXT, SIZE + 1.0f, 5.0f);
    EXPECT_EQ(plat::gpu::TextLinesRasterised(), start + 2);

    // 200 other lines, TEXT at SIZE drawn after every tenth.
    for (int i = 0; i < 200; ++i) {
        draw(std::u16string(u"line ").append(std::u16string(1, static_cast<char16_t>(u'A' + i % 26)))
                 .append(std::u16string(1, static_cast<char16_t>(u'a' + i / 26)))
                 .c_str(),
             SIZE, 5.0f);
        if (i % 10 == 9)
            draw(TEXT, SIZE, 5.0f);
    }
    EXPECT_EQ(plat::gpu::TextLinesRasterised(), start + 202);
    draw(TEXT, SIZE + 1.0f, 5.0f);   // given way long ago
    EXPECT_EQ(plat::gpu::TextLinesRasterised(), start + 203);
}

// Present copies the picture to the window with the one vertical flip: the
// window's GL rows run bottom-up, so its last row is the back buffer's row 0.
// The offscreen driver draws into a single-buffered surface whose pixels
// survive the swap, so they can be read after Present.
TEST_F(TextDrawTest, PresentShowsThePictureUpright)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "offscreen")
        GTEST_SKIP() << "the window's pixels are only readable after a swap with the offscreen driver";
    auto readPixels = reinterpret_cast<ReadPixelsFn>(SDL_GL_GetProcAddress("glReadPixels"));
    auto bindFramebuffer = reinterpret_cast<BindFramebufferFn>(SDL_GL_GetProcAddress("glBindFramebuffer"));
    ASSERT_TRUE(readPixels && bindFramebuffer);

    plat::gpu::ClearBackBuffer(0, 0, 0, 1);
    plat::gpu::DrawText(TEXT, SIZE, 3.0f, 2.0f, 0xFFFFFFFF, plat::gpu::TEXT_ALIGN_LEFT);
    const std::vector<uint8_t> picture = ReadBack();
    plat::gpu::Present();

    std::vector<uint8_t> window(static_cast<size_t>(WIDTH) * HEIGHT * 4);
    bindFramebuffer(GL_FRAMEBUFFER_, 0);
    readPixels(0, 0, WIDTH, HEIGHT, GL_RGBA_, GL_UNSIGNED_BYTE_, window.data());
    plat::gpu::BindBackBuffer();

    int mismatched = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            mismatched += PixelAt(window, WIDTH, x, HEIGHT - 1 - y).r != PixelAt(picture, WIDTH, x, y).r;
    EXPECT_EQ(mismatched, 0);
    EXPECT_GT(FindInk(picture).pixels, 40);
}

} // namespace
