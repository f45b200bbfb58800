/*
 * Builds one sheet of reduced pictures laid out row by row, and separately rounds the colour
 * channels of a picture to coarser steps. Both work on four bytes per pixel and treat the fourth,
 * alpha, apart from the other three. Neither function calls the other.
 */
#include "tools/contact/ContactSheet.h"

#include <algorithm>
#include <cstddef>

strSheetPicture MakeContactSheet(const std::vector<strSheetPicture>& pictures, int columns, int shrink)
{
    strSheetPicture sheet;
    if (pictures.empty() || columns < 1 || shrink < 1)
        return sheet;
    // The first picture sets the cell size for the whole sheet; later ones are cropped at right
    // and bottom, or leave black there, but never rescaled to fit.
    const int cellW = pictures[0].w / shrink, cellH = pictures[0].h / shrink;
    if (cellW < 1 || cellH < 1)
        return sheet;
    const int count = static_cast<int>(pictures.size());
    const int across = std::min(columns, count);
    // Rounds up so a partly filled last row counts: 7 pictures in 3 columns give 9 / 3 = 3 rows.
    const int down = (count + columns - 1) / columns;
    sheet.w = across * cellW;
    sheet.h = down * cellH;
    sheet.rgba.assign(static_cast<size_t>(sheet.w) * static_cast<size_t>(sheet.h) * 4, 0);
    for (size_t p = 3; p < sheet.rgba.size(); p += 4)
        sheet.rgba[p] = 255;

    const int block = shrink * shrink;
    for (int n = 0; n < count; ++n) {
        const strSheetPicture& picture = pictures[n];
        if (picture.rgba.size() < static_cast<size_t>(picture.w) * static_cast<size_t>(picture.h) * 4)
            continue;   // a picture without all its pixels stays a black cell
        const int thumbW = std::min(cellW, picture.w / shrink), thumbH = std::min(cellH, picture.h / shrink);
        const int left = (n % columns) * cellW, top = (n / columns) * cellH;
        for (int y = 0; y < thumbH; ++y)
            for (int x = 0; x < thumbW; ++x) {
                int sum[3] = {};
                for (int by = 0; by < shrink; ++by)
                    for (int bx = 0; bx < shrink; ++bx) {
                        const size_t from = (static_cast<size_t>(y * shrink + by) * static_cast<size_t>(picture.w) +
                                             static_cast<size_t>(x * shrink + bx)) * 4;
                        for (int c = 0; c < 3; ++c)
                            sum[c] += picture.rgba[from + c];
                    }
                const size_t to =
                    (static_cast<size_t>(top + y) * static_cast<size_t>(sheet.w) + static_cast<size_t>(left + x)) * 4;
                // Adding half the block rounds the average to nearest: with shrink 2, a sum of 11
                // gives 13 / 4 = 3, not 2.
                for (int c = 0; c < 3; ++c)
                    sheet.rgba[to + c] = static_cast<uint8_t>((sum[c] + block / 2) / block);
            }
    }
    return sheet;
}

void KeepColourBits(strSheetPicture* picture, int bits)
{
    if (bits < 1 || bits > 7)
        return;
    // With 3 bits the step is 32, so 100 becomes 96, while 250 rounds up to 256 and needs the cap
    // at 255 to fit a byte.
    const int step = 1 << (8 - bits);
    for (size_t p = 0; p < picture->rgba.size(); ++p)
        if (p % 4 != 3)
            picture->rgba[p] = static_cast<uint8_t>(std::min(255, (picture->rgba[p] + step / 2) / step * step));
}
