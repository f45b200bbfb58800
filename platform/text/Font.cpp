/*
 * Turns a line of UTF-16 text into an 8-bit coverage bitmap, or just its width, with FreeType.
 * Load opens a library and a face, and both Rasterize and MeasureWidth set the size and then walk
 * the same pen over the glyphs, so their advances agree. Rasterize first collects copies of the
 * glyph bitmaps, then sizes a box around them and merges them into it. The face and its current
 * size are shared by all calls on a font, and Release puts them back to empty.
 */
#include "platform/text/Font.h"

#include "platform/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace plat {

// A charSize of 0 means no size is set; SetSize never asks for less than 1, so a new face always
// gets its first size.
struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_F26Dot6 charSize = 0;   // the size last set on the face, 26.6 pixels
};

namespace {

// One rendered glyph waiting to be copied into the line's bitmap.
struct strPlacedGlyph {
    int x = 0;     // left edge of the glyph's bitmap, pixels from the pen's start
    int top = 0;   // rows of the glyph's bitmap above the baseline
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage;
};

// Next code point of UTF-16 text; a lone surrogate gives U+FFFD.
char32_t NextCodepoint(const char16_t** p)
{
    const char16_t* s = *p;
    const char32_t c = s[0];
    // Reading s[1] stays inside the text: s[0] is not the terminator here, so s[1] is the
    // terminator at worst, and that fails the test.
    if (c >= 0xD800 && c <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
        *p = s + 2;
        // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        return 0x10000 + ((c - 0xD800) << 10) + (s[1] - 0xDC00);
    }
    *p = s + 1;
    if (c >= 0xD800 && c <= 0xDFFF)
        return 0xFFFD;
    return c;
}

// Sets the face's em size; false for sizes out of range.
bool SetSize(FT_Face face, FT_F26Dot6* current, float pixelSize)
{
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(pixelSize > 0.0f && pixelSize <= Font::MAX_PIXEL_SIZE))
        return false;
    // 12.5 pixels become 800 units of 1/64. Tiny sizes are raised to 1, since 0 has a special
    // meaning to FreeType.
    const FT_F26Dot6 size = std::max<FT_F26Dot6>(1, std::lround(pixelSize * 64.0f));
    if (size == *current)
        return true;
    // At 72 dpi a point equals a pixel, so the size counts in pixels. The width of 0 means the
    // same as the height.
    if (FT_Set_Char_Size(face, 0, size, 72, 72) != 0)
        return false;
    *current = size;
    return true;
}

// Walks the text's glyphs along the pen with the font's kerning, loading each
// with `loadFlags` and handing it to onGlyph(slot, pen) at its pen position
// (26.6 pixels). Returns the pen's final position.
template <class OnGlyph>
FT_Pos WalkText(FT_Face face, const char16_t* text, FT_Int32 loadFlags, OnGlyph onGlyph)
{
    FT_Pos pen = 0;
    FT_UInt previous = 0;
    const bool kerning = FT_HAS_KERNING(face);
    const char16_t* p = text;
    while (*p) {
        const FT_UInt index = FT_Get_Char_Index(face, NextCodepoint(&p));
        // Index 0 is the font's missing glyph and also the state before the first character;
        // neither takes part in kerning.
        if (kerning && previous && index) {
            FT_Vector delta;
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta) == 0)
                pen += delta.x;
        }
        previous = index;
        if (FT_Load_Glyph(face, index, loadFlags) != 0)
            continue;
        // The next load overwrites the glyph slot, so onGlyph has to copy whatever it wants to
        // keep.
        onGlyph(face->glyph, pen);
        pen += face->glyph->advance.x;
    }
    return pen;
}

void CopyCoverage(const FT_Bitmap& bitmap, strPlacedGlyph* glyph)
{
    glyph->width = static_cast<int>(bitmap.width);
    glyph->rows = static_cast<int>(bitmap.rows);
    glyph->coverage.assign(static_cast<size_t>(glyph->width) * glyph->rows, 0);
    for (int r = 0; r < glyph->rows; ++r) {
        // Rows are pitch bytes apart, not width: they may be padded, and mono rows pack eight
        // pixels into a byte.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
        uint8_t* dst = glyph->coverage.data() + static_cast<size_t>(r) * glyph->width;
        for (int c = 0; c < glyph->width; ++c) {
            // The leftmost pixel is the top bit: column 10 is in byte 1 under the mask 0x80 >> 2 =
            // 0x20. Set bits become full coverage, so both modes end up on the same scale.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                dst[c] = (row[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
            else
                dst[c] = row[c];
        }
    }
}

} // namespace

Font::Font() : m_pImpl(std::make_unique<Impl>()) {}

Font::~Font()
{
    Release();
}

bool Font::Load(const char* nativePath)
{
    // Dropping the old face first means that a failed load leaves the font empty, not still
    // holding the earlier one.
    Release();
    if (!nativePath)
        return false;
    if (FT_Init_FreeType(&m_pImpl->library) != 0) {
        PlatformLog("Font: FreeType could not start");
        m_pImpl->library = nullptr;
        return false;
    }
    if (FT_New_Face(m_pImpl->library, nativePath, 0, &m_pImpl->face) != 0) {
        PlatformLog("Font: cannot load \"%s\"", nativePath);
        m_pImpl->face = nullptr;
        Release();
        return false;
    }
    // WalkText looks glyphs up by Unicode code point, so a face without such a map is turned down.
    if (FT_Select_Charmap(m_pImpl->face, FT_ENCODING_UNICODE) != 0) {
        PlatformLog("Font: \"%s\" has no Unicode character map", nativePath);
        Release();
        return false;
    }
    return true;
}

void Font::Release()
{
    // The face goes first, because closing the library also destroys the faces it still has.
    if (m_pImpl->face)
        FT_Done_Face(m_pImpl->face);
    if (m_pImpl->library)
        FT_Done_FreeType(m_pImpl->library);
    *m_pImpl = Impl{};
}

bool Font::IsLoaded() const
{
    return m_pImpl->face != nullptr;
}

// Although const, this changes the face's size and glyph slot, so calls on one font must not
// overlap.
bool Font::Rasterize(const char16_t* text, float pixelSize, TextBitmap* out) const
{
    if (!out)
        return false;
    *out = TextBitmap{};
    FT_Face face = m_pImpl->face;
    if (!face || !SetSize(face, &m_pImpl->charSize, pixelSize))
        return false;
    if (!text || !text[0])
        return true;

    std::vector<strPlacedGlyph> glyphs;
    const FT_Pos pen = WalkText(face, text, FT_LOAD_RENDER, [&glyphs](FT_GlyphSlot slot, FT_Pos at) {
        const FT_Bitmap& bitmap = slot->bitmap;
        // A space has no ink and is skipped here, but WalkText still moves the pen past it.
        if (bitmap.width == 0 || bitmap.rows == 0 ||
            (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO))
            return;
        strPlacedGlyph glyph;
        // The pen is cut down to a whole pixel: at 200 units (3.125 pixels) with a left bearing of
        // -1, the glyph starts at 2.
        glyph.x = static_cast<int>(at >> 6) + slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        CopyCoverage(bitmap, &glyph);
        glyphs.push_back(std::move(glyph));
    });

    // The box: the font's line height and the pen's advance, grown to hold
    // any ink that reaches beyond them.
    const FT_Size_Metrics& metrics = face->size->metrics;
    // Adding 63 before the shift rounds up, so 641 units take 11 pixels. The descender is negative
    // below the baseline, hence its changed sign.
    int above = static_cast<int>((metrics.ascender + 63) >> 6);
    int below = static_cast<int>((-metrics.descender + 63) >> 6);
    int left = 0;
    int right = static_cast<int>((pen + 63) >> 6);
    for (const strPlacedGlyph& g : glyphs) {
        above = std::max(above, g.top);
        // The rows under the baseline: a glyph of 12 rows with its top at 9 reaches 3 below.
        below = std::max(below, g.rows - g.top);
        left = std::min(left, g.x);
        right = std::max(right, g.x + g.width);
    }
    const int width = right - left;
    const int height = above + below;
    // Tested before the bitmap is allocated; on failure out stays empty.
    if (width > MAX_BITMAP_SIDE || height > MAX_BITMAP_SIDE) {
        PlatformLog("Font: text of %d x %d pixels exceeds MAX_BITMAP_SIDE (%d)", width, height,
                    MAX_BITMAP_SIDE);
        return false;
    }
    if (width <= 0 || height <= 0)
        return true;

    out->width = width;
    out->height = height;
    out->baseline = above;
    out->alpha.assign(static_cast<size_t>(width) * height, 0);
    for (const strPlacedGlyph& g : glyphs) {
        // Moves the pen's coordinates into the box. With left at -2, a glyph at -2 lands in column
        // 0, and as the box was grown around every glyph, no write falls outside it.
        const int x0 = g.x - left;
        const int y0 = above - g.top;
        for (int r = 0; r < g.rows; ++r) {
            uint8_t* dst = out->alpha.data() + static_cast<size_t>(y0 + r) * width + x0;
            const uint8_t* src = g.coverage.data() + static_cast<size_t>(r) * g.width;
            // Where neighbours overlap the stronger coverage wins; a plain copy would let one
            // glyph's empty corner erase the other's ink.
            for (int c = 0; c < g.width; ++c)
                dst[c] = std::max(dst[c], src[c]);
        }
    }
    return true;
}

float Font::MeasureWidth(const char16_t* text, float pixelSize) const
{
    FT_Face face = m_pImpl->face;
    if (!face || !text || !SetSize(face, &m_pImpl->charSize, pixelSize))
        return 0.0f;
    // Loads without rendering, as only the advances count. The result keeps its fraction and
    // ignores overhanging ink, so Rasterize's bitmap can be wider.
    const FT_Pos pen = WalkText(face, text, FT_LOAD_DEFAULT, [](FT_GlyphSlot, FT_Pos) {});
    return static_cast<float>(pen) / 64.0f;
}

} // namespace plat
