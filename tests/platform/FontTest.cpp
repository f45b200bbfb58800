// Rasterising text with FreeType on the CPU, with the font the game ships.

#include "platform/text/Font.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr float SIZE = 32.0f;

class FontTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_font.Load(TILLVANE_TEST_FONT)); }

    plat::TextBitmap Raster(const char16_t* text, float size = SIZE) const
    {
        plat::TextBitmap bitmap;
        EXPECT_TRUE(m_font.Rasterize(text, size, &bitmap));
        EXPECT_EQ(bitmap.alpha.size(), static_cast<size_t>(bitmap.width) * bitmap.height);
        return bitmap;
    }

    plat::Font m_font;
};

int InkedPixels(const plat::TextBitmap& b)
{
    return static_cast<int>(std::count_if(b.alpha.begin(), b.alpha.end(), [](uint8_t a) { return a > 0; }));
}

// Inked pixels in rows [first, last).
int InkedPixelsInRows(const plat::TextBitmap& b, int first, int last)
{
    int count = 0;
    for (int r = std::max(first, 0); r < std::min(last, b.height); ++r)
        for (int c = 0; c < b.width; ++c)
            count += b.alpha[static_cast<size_t>(r) * b.width + c] > 0;
    return count;
}

TEST_F(FontTest, RasterisesPolishTextWithCoverage)
{
    const plat::TextBitmap bitmap = Raster(u"Ąb");
    EXPECT_GT(bitmap.width, 20);
    // DejaVu Sans's line (ascent + descent) is about 1.16 em.
    EXPECT_GE(bitmap.height, 34);
    EXPECT_LE(bitmap.height, 42);
    EXPECT_GT(bitmap.baseline, bitmap.height / 2);
    EXPECT_LT(bitmap.baseline, bitmap.height);
    EXPECT_GT(InkedPixels(bitmap), 100);
    EXPECT_EQ(*std::max_element(bitmap.alpha.begin(), bitmap.alpha.end()), 255);
}

TEST_F(FontTest, RowsRunTopDownAroundTheBaseline)
{
    // The ogonek of Ą hangs below the baseline; 'b' stands on it, and the
    // tall stroke of 'b' reaches the upper rows.
    const plat::TextBitmap ogonek = Raster(u"Ą");
    EXPECT_GT(InkedPixelsInRows(ogonek, ogonek.baseline + 1, ogonek.height), 0);
    const plat::TextBitmap b = Raster(u"b");
    EXPECT_EQ(InkedPixelsInRows(b, b.baseline + 1, b.height), 0);
    EXPECT_GT(InkedPixelsInRows(b, 0, b.baseline / 3 + 2), 0);
}

TEST_F(FontTest, WidthGrowsWithTheText)
{
    const plat::TextBitmap one = Raster(u"Ąb");
    const plat::TextBitmap two = Raster(u"ĄbĄb");
    EXPECT_GT(two.width, one.width + one.width / 2);
    EXPECT_EQ(two.height, one.height);
    EXPECT_GT(Raster(u"Ąb", 64.0f).width, one.width);

    // The bitmap is as wide as the pen's advance, give or take the last
    // glyph's overhang.
    EXPECT_NEAR(m_font.MeasureWidth(u"Ąb", SIZE), static_cast<float>(one.width), 2.0f);
    EXPECT_GT(m_font.MeasureWidth(u"ĄbĄb", SIZE), m_font.MeasureWidth(u"Ąb", SIZE));
}

TEST_F(FontTest, KerningPullsPairsTogether)
{
    EXPECT_LT(m_font.MeasureWidth(u"AV", SIZE),
              m_font.MeasureWidth(u"A", SIZE) + m_font.MeasureWidth(u"V", SIZE));
}

// Each letter of the game's language has its own glyph, not the box drawn for
// characters the font lacks (U+FFFF is never in a font).
TEST_F(FontTest, PolishLettersAreNotTheMissingGlyph)
{
    const plat::TextBitmap missing = Raster(u"\uFFFF");
    for (const char16_t* letter : {u"Ą", u"ą", u"Ć", u"ć", u"Ę", u"ę", u"Ł", u"ł", u"Ń", u"ń",
                                   u"Ó", u"ó", u"Ś", u"ś", u"Ź", u"ź", u"Ż", u"ż"}) {
        const plat::TextBitmap bitmap = Raster(letter);
        EXPECT_GT(InkedPixels(bitmap), 0);
        EXPECT_TRUE(bitmap.width != missing.width || bitmap.alpha != missing.alpha)
            << "U+" << std::hex << static_cast<int>(letter[0]) << " drew the missing glyph";
    }
}

TEST_F(FontTest, EmptyTextGivesAnEmptyBitmap)
{
    plat::TextBitmap bitmap;
    bitmap.width = 5;
    bitmap.alpha.assign(5, 1);
    EXPECT_TRUE(m_font.Rasterize(u"", SIZE, &bitmap));
    EXPECT_EQ(bitmap.width, 0);
    EXPECT_EQ(bitmap.height, 0);
    EXPECT_TRUE(bitmap.alpha.empty());
    EXPECT_EQ(m_font.MeasureWidth(u"", SIZE), 0.0f);

    // Spaces advance the pen and ink nothing.
    const plat::TextBitmap spaces = Raster(u"   ");
    EXPECT_GT(spaces.width, 0);
    EXPECT_EQ(InkedPixels(spaces), 0);
}

TEST_F(FontTest, RefusesSizesOutOfRange)
{
    for (float size : {0.0f, -4.0f, plat::Font::MAX_PIXEL_SIZE * 2.0f}) {
        plat::TextBitmap bitmap;
        EXPECT_FALSE(m_font.Rasterize(u"Ąb", size, &bitmap)) << size;
        EXPECT_EQ(bitmap.width, 0);
        EXPECT_EQ(m_font.MeasureWidth(u"Ąb", size), 0.0f);
    }
}

TEST(FontLoadTest, MissingOrReleasedFontDrawsNothing)
{
    plat::Font font;
    plat::TextBitmap bitmap;
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_FALSE(font.Rasterize(u"Ąb", SIZE, &bitmap));
    EXPECT_FALSE(font.Load("/nonexistent/folder/NoFont.ttf"));
    EXPECT_FALSE(font.IsLoaded());

    ASSERT_TRUE(font.Load(TILLVANE_TEST_FONT));
    EXPECT_TRUE(font.IsLoaded());
    font.Release();
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_FALSE(font.Rasterize(u"Ąb", SIZE, &bitmap));
    EXPECT_EQ(font.MeasureWidth(u"Ąb", SIZE), 0.0f);
}

} // namespace
