// A TrueType font rasterised with FreeType into 8-bit coverage bitmaps.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

// One line of text, rasterised. Row 0 is the top row.
struct TextBitmap {
    int width = 0;
    int height = 0;
    int baseline = 0;            // rows from the top down to the baseline
    std::vector<uint8_t> alpha;  // width * height coverage values, 0..255
};

class Font {
public:
    // Largest pixel size Rasterize and MeasureWidth accept.
    static constexpr float MAX_PIXEL_SIZE = 1024.0f;
    // Largest side of a rasterised bitmap (a GL texture must hold it).
    static constexpr int MAX_BITMAP_SIDE = 16384;

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Opens a font file (the first face in it). A loaded font is released
    // first. False, logged, when the file is missing or not a font.
    bool Load(const char* nativePath);
    void Release();
    bool IsLoaded() const;

    // Rasterises zero-terminated UTF-16 text on one line at an em size of
    // pixelSize pixels, with the font's kerning. The bitmap is as high as the
    // font's ascent plus descent (more when a glyph reaches beyond them) and
    // as wide as the pen's advance or the ink, whichever reaches further; ink
    // left of the first pen position shifts the text right. Empty text gives
    // an empty bitmap and true. False without a font, for a size outside
    // (0, MAX_PIXEL_SIZE], or when the bitmap would exceed MAX_BITMAP_SIDE.
    bool Rasterize(const char16_t* text, float pixelSize, TextBitmap* out) const;
    // The pen's advance over the text in pixels, kerning included; 0 when
    // Rasterize would fail.
    float MeasureWidth(const char16_t* text, float pixelSize) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;   // FreeType's library and face
};

} // namespace plat
