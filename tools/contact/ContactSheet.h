// Pictures laid side by side on one sheet, each shrunk to a thumbnail: the
// season's step pictures shown together in the README.
#pragma once

#include <cstdint>
#include <vector>

struct strSheetPicture {
    std::vector<uint8_t> rgba;   // rows top first, tightly packed
    int w = 0;
    int h = 0;
};

// The pictures shrunk `shrink` times on each side (a thumbnail pixel is the
// mean of the picture's shrink x shrink block, rounded; a part block at the
// right or bottom edge is left out) and laid in rows of `columns`, left to
// right and top to bottom. Every cell has the first picture's thumbnail
// size: a thumbnail of another size is cut to it at its top left, and what a
// cell's thumbnail leaves uncovered, and a last row's empty cells, are black.
// The sheet is opaque. No pictures, a first picture smaller than one block,
// or columns or shrink below 1 give an empty sheet.
strSheetPicture MakeContactSheet(const std::vector<strSheetPicture>& pictures, int columns, int shrink);

// Each colour channel of the picture rounded to the nearest of 2^bits levels
// (multiples of 2^(8 - bits), the top one 255), alpha left alone: a picture
// that a PNG file keeps in far fewer bytes. Bits outside 1..7 leave it be.
void KeepColourBits(strSheetPicture* picture, int bits);
