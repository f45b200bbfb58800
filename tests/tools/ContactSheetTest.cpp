// The contact sheet: thumbnails as block means, laid in rows, the cells of
// the first picture's thumbnail size, black where no picture covers them;
// colours kept in fewer bits.
#include "tools/contact/ContactSheet.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using Rgb = std::array<int, 3>;

strSheetPicture Solid(int w, int h, const Rgb& colour, uint8_t alpha = 255)
{
    strSheetPicture p;
    p.w = w;
    p.h = h;
    for (int i = 0; i < w * h; ++i)
        p.rgba.insert(p.rgba.end(), {uint8_t(colour[0]), uint8_t(colour[1]), uint8_t(colour[2]), alpha});
    return p;
}

std::array<int, 4> Pixel(const strSheetPicture& sheet, int x, int y)
{
    const size_t at = (size_t(y) * size_t(sheet.w) + size_t(x)) * 4;
    return {sheet.rgba[at], sheet.rgba[at + 1], sheet.rgba[at + 2], sheet.rgba[at + 3]};
}

const Rgb COLOURS[6] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

TEST(ContactSheet, SixPicturesInThreeColumnsFillTwoRowsOfThumbnailsInOrder)
{
    std::vector<strSheetPicture> pictures;
    for (const Rgb& c : COLOURS)
        pictures.push_back(Solid(8, 4, c, 90));   // the sheet is opaque whatever the pictures' alpha
    const strSheetPicture sheet = MakeContactSheet(pictures, 3, 2);
    ASSERT_EQ(sheet.w, 12);
    ASSERT_EQ(sheet.h, 4);
    ASSERT_EQ(sheet.rgba.size(), 12u * 4u * 4u);
    // Each 4 x 2 cell, its corners: picture n at column n % 3, row n / 3.
    for (int n = 0; n < 6; ++n) {
        const int left = (n % 3) * 4, top = (n / 3) * 2;
        const std::pair<int, int> corners[] = {{0, 0}, {3, 0}, {0, 1}, {3, 1}};
        for (const auto& [dx, dy] : corners) {
            const Rgb& c = COLOURS[n];
            EXPECT_EQ(Pixel(sheet, left + dx, top + dy), (std::array<int, 4>{c[0], c[1], c[2], 255}))
                << "picture " << n << " at " << left + dx << ", " << top + dy;
        }
    }
}

TEST(ContactSheet, AThumbnailPixelIsItsBlocksMeanRounded)
{
    // A 4 x 4 picture, shrunk twice: four 2 x 2 blocks.
    strSheetPicture p = Solid(4, 4, {0, 0, 0});
    const auto set = [&](int x, int y, const Rgb& c) {
        const size_t at = (size_t(y) * 4 + size_t(x)) * 4;
        for (int i = 0; i < 3; ++i)
            p.rgba[at + i] = uint8_t(c[i]);
    };
    // Top left: black and white in a checker, mean 127.5, rounded up.
    set(1, 0, {255, 255, 255});
    set(0, 1, {255, 255, 255});
    // Top right: 10, 20, 30, 41 in red (mean 25.25), 0 0 0 3 in green (0.75), blue 2 2 2 1 (1.75).
    set(2, 0, {10, 0, 2});
    set(3, 0, {20, 0, 2});
    set(2, 1, {30, 0, 2});
    set(3, 1, {41, 3, 1});
    // Bottom right: all 200.
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            set(x, y, {200, 200, 200});
    const strSheetPicture sheet = MakeContactSheet({p}, 3, 2);
    ASSERT_EQ(sheet.w, 2);   // one picture: one cell across
    ASSERT_EQ(sheet.h, 2);
    EXPECT_EQ(Pixel(sheet, 0, 0), (std::array<int, 4>{128, 128, 128, 255}));
    EXPECT_EQ(Pixel(sheet, 1, 0), (std::array<int, 4>{25, 1, 2, 255}));
    EXPECT_EQ(Pixel(sheet, 0, 1), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(Pixel(sheet, 1, 1), (std::array<int, 4>{200, 200, 200, 255}));
}

TEST(ContactSheet, CellsWithoutAPictureOrBeyondASmallerOneAreBlack)
{
    // Five pictures in three columns; the second is half the first's size,
    // the fourth lacks pixels.
    std::vector<strSheetPicture> pictures;
    for (int n = 0; n < 5; ++n)
        pictures.push_back(Solid(n == 1 ? 4 : 8, n == 1 ? 2 : 4, COLOURS[n]));
    pictures[3].rgba.resize(10);
    const strSheetPicture sheet = MakeContactSheet(pictures, 3, 2);
    ASSERT_EQ(sheet.w, 12);
    ASSERT_EQ(sheet.h, 4);
    const std::array<int, 4> black{0, 0, 0, 255};
    struct Case {
        int x, y;
        std::array<int, 4> want;
    };
    const Case cases[] = {
        {4, 0, {0, 255, 0, 255}},   // the small picture's 2 x 1 thumbnail, at its cell's top left
        {5, 0, {0, 255, 0, 255}},
        {6, 0, black},              // right of it
        {4, 1, black},              // below it
        {0, 2, black},              // the picture without its pixels
        {3, 3, black},
        {4, 2, {0, 255, 255, 255}}, // the fifth picture
        {8, 2, black},              // the empty sixth cell
        {11, 3, black},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pixel(sheet, c.x, c.y), c.want) << c.x << ", " << c.y;
}

TEST(ContactSheet, NoPicturesOrNoWholeBlockGiveNoSheet)
{
    const strSheetPicture one = Solid(8, 4, COLOURS[0]);
    struct Case {
        std::vector<strSheetPicture> pictures;
        int columns, shrink;
    };
    const Case cases[] = {
        {{}, 3, 4},
        {{one}, 0, 4},
        {{one}, 3, 0},
        {{one}, 3, 5},   // 8 x 4 has no whole 5 x 5 block
    };
    for (const Case& c : cases) {
        const strSheetPicture sheet = MakeContactSheet(c.pictures, c.columns, c.shrink);
        EXPECT_TRUE(sheet.rgba.empty()) << c.pictures.size() << " pictures, " << c.columns << " columns, shrink "
                                        << c.shrink;
        EXPECT_EQ(sheet.w * sheet.h, 0);
    }
}

TEST(ContactSheet, ColoursKeptInFewerBitsRoundToTheNearestLevelAndAlphaStays)
{
    struct Case {
        int bits;
        int value, want;
    };
    const Case cases[] = {
        {5, 3, 0},     // levels 8 apart: 3 is nearer 0
        {5, 4, 8},     // half-way rounds up
        {5, 12, 16},
        {5, 251, 248},
        {5, 252, 255}, // past the last level: the top one
        {6, 2, 4},     // levels 4 apart
        {6, 129, 128},
        {7, 255, 255},
        {8, 3, 3},     // whole bits: unchanged
        {0, 3, 3},
    };
    for (const Case& c : cases) {
        strSheetPicture p = Solid(1, 1, {c.value, c.value, c.value}, uint8_t(c.value));
        KeepColourBits(&p, c.bits);
        EXPECT_EQ(Pixel(p, 0, 0), (std::array<int, 4>{c.want, c.want, c.want, c.value}))
            << c.value << " in " << c.bits << " bits";
    }
}

} // namespace
