// The sample textures of the assembled game folder, read by the DDS reader:
// one of each kind and format the generator writes, with their sizes,
// levels and texel values decoded on the CPU.
#include "core/base/FileUtil.h"
#include "platform/os/Os.h"
#include "render/textures/DdsReader.h"
#include "tests/render/textures/TexelDecode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using CheckFn = void (*)(const strDdsFile& file, const strDdsTexture& t);

// One row of the table below. The numbers are what the reader must report for the file, and
// `check` then looks at the decoded texels. Rows are filled by position, so a new field has to be
// added to each of them.
struct SampleCase {
    const char* name;    // below "textures\"
    EDdsKind kind;
    ETextureFormat format;
    // `items` counts cube faces as well as array slices, so the cube map has 6. `mips` is 7 for a
    // full chain from 64 texels: 64, 32, 16, 8, 4, 2, 1.
    uint32_t width, height, depth, items, mips;
    // A plain function pointer, so the lambdas in the table can't capture; whatever they need has
    // to come from the two arguments.
    CheckFn check;
};

// `index` counts subresources: item by item, and within an item from the largest level to the
// smallest, so level m of item i is i * mipCount + m.
strTexelF Texel(const strDdsFile& file, const strDdsTexture& t, size_t index, uint32_t x, uint32_t y, uint32_t z = 0)
{
    strTexelF texel;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and can't
    // stand in a function that returns one. The caller goes on after a failed decode.
    EXPECT_TRUE(DecodeTexel(file, t, index, x, y, z, &texel)) << index << ": " << x << "," << y << "," << z;
    return texel;
}

strTexelF Mean(const strDdsFile& file, const strDdsTexture& t, size_t index)
{
    strTexelF mean;
    EXPECT_TRUE(MeanTexel(file, t, index, &mean)) << index;
    return mean;
}

void ExpectRgba(const strTexelF& t, float r, float g, float b, float a, float tolerance)
{
    // EXPECT_NEAR accepts a difference equal to the tolerance, so a tolerance of 0 asks for the
    // exact value.
    EXPECT_NEAR(t.r, r, tolerance);
    EXPECT_NEAR(t.g, g, tolerance);
    EXPECT_NEAR(t.b, b, tolerance);
    EXPECT_NEAR(t.a, a, tolerance);
}

// Brown: more red than green, more green than blue.
void ExpectBrown(const strTexelF& t)
{
    EXPECT_GT(t.r, t.g);
    EXPECT_GT(t.g, t.b);
}

// Every texel of the top level a unit normal (0..1 for -1..1) facing out of
// the surface, and not all of them straight out. Block compression
// interpolates between normals, which shortens them a little.
void CheckNormalMap(const strDdsFile& file, const strDdsTexture& t)
{
    // Rounding to 8 bits moves a channel by up to 1/510, which doubles to about 0.004 on the -1..1
    // scale. Three axes together stay below 0.01, so 0.02 is enough without block compression.
    const float tolerance = IsBlockCompressed(t.format) ? 0.15f : 0.02f;
    const strDdsSubresource& s = t.subresources[0];
    int tilted = 0;
    for (uint32_t y = 0; y < s.height; ++y)
        for (uint32_t x = 0; x < s.width; ++x) {
            const strTexelF n = Texel(file, t, 0, x, y);
            const float nx = 2 * n.r - 1, ny = 2 * n.g - 1, nz = 2 * n.b - 1;
            // ASSERT leaves this function at the first bad texel; otherwise a broken map of 128 x
            // 128 could report 16384 failures.
            ASSERT_NEAR(std::sqrt(nx * nx + ny * ny + nz * nz), 1.0f, tolerance) << x << "," << y;
            ASSERT_GT(nz, 0.2f) << x << "," << y;
            // For a unit normal, 0.97 is a tilt of about 14 degrees. The comparison adds 1 or 0.
            tilted += nz < 0.97f;
        }
    // More than a tenth of the texels must be tilted: over 1638 of a 128 x 128 map, over 409 of a
    // 64 x 64 one. A flat map would pass the checks in the loop but fails here.
    EXPECT_GT(tilted, static_cast<int>(s.width * s.height / 10));
}

// The picture of the last level is the mean of the top level's.
void ExpectSmallestIsMean(const strDdsFile& file, const strDdsTexture& t, size_t item, float tolerance)
{
    // For item 2 of a file with 7 levels the top level is subresource 14 and the last one 20.
    const strTexelF top = Mean(file, t, item * t.mipCount);
    // Texel (0, 0) stands for the whole level, which holds just when the chain goes down to 1 x 1.
    // The one-level files in the table therefore don't use this check.
    const strTexelF last = Texel(file, t, item * t.mipCount + t.mipCount - 1, 0, 0);
    ExpectRgba(last, top.r, top.g, top.b, top.a, tolerance);
}

const SampleCase SAMPLE_CASES[] = {
    {"bialy.dds", EDdsKind::Tex2D, ETextureFormat::B8G8R8A8_UNORM, 64, 64, 1, 1, 7,
     [](const strDdsFile& f, const strDdsTexture& t) {
         // White averages to exactly 1 at each level, so no tolerance is given.
         for (size_t level = 0; level < t.mipCount; ++level)
             ExpectRgba(Mean(f, t, level), 1, 1, 1, 1, 0);
     }},
    {"czarne.dds", EDdsKind::Tex2D, ETextureFormat::BC1_UNORM, 64, 64, 1, 1, 7,
     [](const strDdsFile& f, const strDdsTexture& t) { ExpectRgba(Mean(f, t, 0), 0, 0, 0, 1, 0); }},
    {"checker.dds", EDdsKind::Tex2D, ETextureFormat::BC1_UNORM, 64, 64, 1, 1, 7,
     [](const strDdsFile& f, const strDdsTexture& t) {
         // BC1 keeps its colours as 5:6:5 bits. 200 becomes 24 of 31 in red, which reads back as
         // about 197, and 60 becomes 7 of 31, about 58. Both are within the 4 steps allowed.
         constexpr float LIGHT = 200 / 255.0f, DARK = 60 / 255.0f, TOLERANCE = 4 / 255.0f;
         // Squares are 8 texels wide and light where column plus row of the square is even: (15,
         // 8) lies in square (1, 1), light, and (63, 0) in square (7, 0), dark.
         ExpectRgba(Texel(f, t, 0, 0, 0), LIGHT, LIGHT, LIGHT, 1, TOLERANCE);
         ExpectRgba(Texel(f, t, 0, 8, 0), DARK, DARK, DARK, 1, TOLERANCE);
         ExpectRgba(Texel(f, t, 0, 15, 8), LIGHT, LIGHT, LIGHT, 1, TOLERANCE);
         ExpectRgba(Texel(f, t, 0, 63, 0), DARK, DARK, DARK, 1, TOLERANCE);
         // At level 3 each square is one texel.
         ExpectRgba(Texel(f, t, 3, 0, 0), LIGHT, LIGHT, LIGHT, 1, TOLERANCE);
         ExpectRgba(Texel(f, t, 3, 1, 0), DARK, DARK, DARK, 1, TOLERANCE);
         ExpectRgba(Texel(f, t, 3, 1, 1), LIGHT, LIGHT, LIGHT, 1, TOLERANCE);
     }},
    {"checker_normal.dds", EDdsKind::Tex2D, ETextureFormat::BC7_UNORM, 64, 64, 1, 1, 7,
     [](const strDdsFile& f, const strDdsTexture& t) {
         // The flat normal (0, 0, 1) is stored as 128, 128, 255, as no 8-bit value gives exactly
         // 0.
         ExpectRgba(Mean(f, t, 0), 128 / 255.0f, 128 / 255.0f, 1, 1, 2 / 255.0f);
     }},
    {"palette_texture.dds", EDdsKind::Tex2D, ETextureFormat::B8G8R8A8_UNORM, 256, 16, 1, 1, 1,
     [](const strDdsFile& f, const strDdsTexture& t) {
         // The picture is 16 tiles side by side, each 16 x 16: blue picks the tile, red the column
         // in it, green the row. Red 5, green 9, blue 3 is at x = 3 * 16 + 5 = 53, y = 9 and must
         // read 5/15, 9/15, 3/15.
         for (uint32_t r : {0u, 5u, 15u})
             for (uint32_t g : {0u, 9u, 15u})
                 for (uint32_t b : {0u, 3u, 15u})
                     ExpectRgba(Texel(f, t, 0, b * 16 + r, g), r / 15.0f, g / 15.0f, b / 15.0f, 1, 1e-6f);
     }},
    {"special_global_dirt.dds", EDdsKind::Tex2D, ETextureFormat::BC3_UNORM, 128, 128, 1, 1, 8,
     [](const strDdsFile& f, const strDdsTexture& t) {
         // Stains where the alpha is high, clean surface where it is 0.
         int clean = 0, dirty = 0;
         for (uint32_t y = 0; y < 128; ++y)
             for (uint32_t x = 0; x < 128; ++x) {
                 const float a = Texel(f, t, 0, x, y).a;
                 // Alphas from 0.05 to 0.95, the soft edges of the stains, count for neither side.
                 clean += a < 0.05f;
                 dirty += a > 0.95f;
             }
         // Each kind must cover more than 1638 of the 16384 texels, so neither an empty nor a
         // fully opaque alpha channel passes.
         EXPECT_GT(clean, 128 * 128 / 10);
         EXPECT_GT(dirty, 128 * 128 / 10);
         ExpectBrown(Mean(f, t, 0));
         ExpectSmallestIsMean(f, t, 0, 0.03f);
     }},
    {"special_global_dirt_normal.dds", EDdsKind::Tex2D, ETextureFormat::BC7_UNORM, 128, 128, 1, 1, 8,
     CheckNormalMap},
    {"sys_ambient.dds", EDdsKind::Cube, ETextureFormat::R16G16B16A16_FLOAT, 32, 32, 1, 6, 6,
     [](const strDdsFile& f, const strDdsTexture& t) {
         // Faces +X, -X, +Y, -Y, +Z, -Z: blue sky above, brighter than 1 at
         // the zenith, dark ground below, the horizon across the side faces.
         const strTexelF sky = Mean(f, t, 2 * t.mipCount);
         // With 6 levels a face, +Y starts at subresource 12 and -Y at 18.
         const strTexelF ground = Mean(f, t, 3 * t.mipCount);
         EXPECT_GT(sky.b, sky.r);
         // Texel (16, 16) is next to the centre of the 32 x 32 face, straight up. A value above 1
         // shows that the float format came through without clamping.
         EXPECT_GT(Texel(f, t, 2 * t.mipCount, 16, 16).b, 1.0f);
         EXPECT_LT(ground.b, ground.r);
         EXPECT_GT(sky.r + sky.g + sky.b, 2 * (ground.r + ground.g + ground.b));
         // The four side faces. Row 0 is their upper edge towards the sky and row 31 the lower
         // edge towards the ground, so a face stored upside down fails.
         for (int face : {0, 1, 4, 5}) {
             const size_t top = static_cast<size_t>(face) * t.mipCount;
             EXPECT_GT(Texel(f, t, top, 16, 0).b, Texel(f, t, top, 16, 31).b) << face;
         }
         ExpectSmallestIsMean(f, t, 0, 0.01f);
     }},
    {"ter_sand_grass001.dds", EDdsKind::Tex2D, ETextureFormat::BC1_UNORM, 128, 128, 1, 1, 8,
     [](const strDdsFile& f, const strDdsTexture& t) {
         const strTexelF m = Mean(f, t, 0);
         EXPECT_GT(m.g, m.r);
         EXPECT_GT(m.r, m.b);
         ExpectSmallestIsMean(f, t, 0, 0.03f);
     }},
    {"ter_sand_grass001_normal.dds", EDdsKind::Tex2D, ETextureFormat::BC7_UNORM, 128, 128, 1, 1, 8,
     CheckNormalMap},
    {"ter_stone001_normal.dds", EDdsKind::Tex2D, ETextureFormat::B8G8R8A8_UNORM, 128, 128, 1, 1, 8,
     CheckNormalMap},
    {"wood_planks_normal.dds", EDdsKind::Tex2D, ETextureFormat::BC7_UNORM, 128, 128, 1, 1, 8, CheckNormalMap},
    {"soil_ploughed.dds", EDdsKind::Tex2D, ETextureFormat::B5G6R5_UNORM, 128, 128, 1, 1, 8,
     [](const strDdsFile& f, const strDdsTexture& t) {
         ExpectBrown(Mean(f, t, 0));
         // Furrows run along the rows: the picture changes far more down a
         // column than along a row.
         float down = 0, along = 0;
         // Both loops stop one short of the edge so that the neighbours at x + 1 and y + 1 exist.
         // Both sums then cover the same 127 x 127 texels and can be compared directly.
         for (uint32_t y = 0; y + 1 < 128; ++y)
             for (uint32_t x = 0; x + 1 < 128; ++x) {
                 const float here = Texel(f, t, 0, x, y).r;
                 down += std::fabs(Texel(f, t, 0, x, y + 1).r - here);
                 along += std::fabs(Texel(f, t, 0, x + 1, y).r - here);
             }
         EXPECT_GT(down, 2 * along);
         ExpectSmallestIsMean(f, t, 0, 0.03f);
     }},
    {"wood_planks.dds", EDdsKind::Tex2D, ETextureFormat::BC7_UNORM, 128, 128, 1, 1, 8,
     [](const strDdsFile& f, const strDdsTexture& t) {
         ExpectBrown(Mean(f, t, 0));
         // Dark gaps between the four boards.
         for (uint32_t edge : {0u, 32u, 64u, 96u}) {
             // Sums over a whole row even out the grain of the wood. Both have 128 terms, so their
             // ratio is that of the row means.
             float gap = 0, board = 0;
             for (uint32_t x = 0; x < 128; ++x) {
                 gap += Texel(f, t, 0, x, edge).r;
                 // Each board is 32 rows high, so 16 rows below its gap is its middle: rows 16,
                 // 48, 80 and 112.
                 board += Texel(f, t, 0, x, edge + 16).r;
             }
             EXPECT_LT(gap, 0.6f * board) << edge;
         }
     }},
    {"hedge_leaves.dds", EDdsKind::Tex2D, ETextureFormat::BC3_UNORM, 128, 128, 1, 1, 8,
     [](const strDdsFile& f, const strDdsTexture& t) {
         int holes = 0, leaves = 0;
         for (uint32_t y = 0; y < 128; ++y)
             for (uint32_t x = 0; x < 128; ++x) {
                 const strTexelF texel = Texel(f, t, 0, x, y);
                 holes += texel.a < 0.05f;
                 // The colour is tested where the leaf is opaque; in holes and along edges it is
                 // left open.
                 if (texel.a > 0.95f) {
                     ++leaves;
                     EXPECT_GT(texel.g, texel.r);
                     EXPECT_GT(texel.g, texel.b);
                 }
             }
         // More than 819 texels must be holes and more than 8192 leaves, so the picture is mostly
         // hedge but not solid.
         EXPECT_GT(holes, 128 * 128 / 20);
         EXPECT_GT(leaves, 128 * 128 / 2);
     }},
    {"crop_stages.dds", EDdsKind::Tex2DArray, ETextureFormat::BC1_UNORM, 64, 64, 1, 4, 7,
     [](const strDdsFile& f, const strDdsTexture& t) {
         // Subresources 0, 14 and 21, the top levels of items 0, 2 and 3. Item 1 is covered by the
         // loop at the end.
         const strTexelF sown = Mean(f, t, 0), green = Mean(f, t, 2 * t.mipCount), ripe = Mean(f, t, 3 * t.mipCount);
         ExpectBrown(sown);
         // Sown soil and ripe crop both count as brown; the red limits, below 0.5 and above 0.6,
         // tell them apart.
         EXPECT_LT(sown.r, 0.5f);
         EXPECT_GT(green.g, green.r);
         ExpectBrown(ripe);
         EXPECT_GT(ripe.r, 0.6f);
         for (size_t item = 0; item < 4; ++item)
             ExpectSmallestIsMean(f, t, item, 0.03f);
     }},
    {"fx_wind_flow.dds", EDdsKind::Tex2D, ETextureFormat::BC5_UNORM, 64, 64, 1, 1, 7,
     [](const strDdsFile& f, const strDdsTexture& t) {
         // From the west: x (red) always positive, y (green) either way.
         float lo = 1, hi = 0;
         for (uint32_t y = 0; y < 64; ++y)
             for (uint32_t x = 0; x < 64; ++x) {
                 const strTexelF texel = Texel(f, t, 0, x, y);
                 // 0.5 stands for no flow, so above it x is positive. ASSERT ends this check at
                 // the first bad texel.
                 ASSERT_GT(texel.r, 0.5f) << x << "," << y;
                 // BC5 stores two channels. The blue is filled in by the decoder rather than read
                 // from the file, so it can be compared exactly.
                 ASSERT_EQ(texel.b, 0.0f);
                 lo = std::min(lo, texel.g);
                 hi = std::max(hi, texel.g);
             }
         // The extremes lie on both sides of 0.5, so the flow turns both ways across the wind.
         EXPECT_LT(lo, 0.45f);
         EXPECT_GT(hi, 0.55f);
     }},
    {"fx_water.dds", EDdsKind::Tex2D, ETextureFormat::BC1_UNORM, 64, 64, 1, 1, 7,
     [](const strDdsFile& f, const strDdsTexture& t) {
         const strTexelF m = Mean(f, t, 0);
         EXPECT_GT(m.b, m.r);
         EXPECT_GT(m.g, m.r);
     }},
    {"fx_water_normal.dds", EDdsKind::Tex2D, ETextureFormat::B8G8R8A8_UNORM, 64, 64, 1, 1, 7, CheckNormalMap},
    {"fx_noise_volume.dds", EDdsKind::Tex3D, ETextureFormat::R8_UNORM, 32, 32, 32, 1, 6,
     [](const strDdsFile& f, const strDdsTexture& t) {
         const strTexelF m = Mean(f, t, 0);
         EXPECT_NEAR(m.r, 0.5f, 0.15f);
         // The same x and y, 16 slices apart: equal values would suggest that z is ignored.
         EXPECT_NE(Texel(f, t, 0, 5, 5, 0).r, Texel(f, t, 0, 5, 5, 16).r);
         // The depth of a volume halves with each level, 32 to 16 here, whereas the item count of
         // an array stays the same.
         EXPECT_EQ(t.subresources[1].depth, 16u);
         // Level 5 is a single texel, 32 >> 5 = 1 along each axis. R8 has just red; green and blue
         // read as 0 and alpha as 1.
         ExpectRgba(Texel(f, t, 5, 0, 0, 0), m.r, 0, 0, 1, 0.02f);
     }},
    // Square: the 16:9 picture in rows 56 to 199, black above and below.
    {"lang_en.dds", EDdsKind::Tex2D, ETextureFormat::BC1_UNORM, 256, 256, 1, 1, 1,
     [](const strDdsFile& f, const strDdsTexture& t) {
         // A 16:9 picture 256 wide is 144 rows high, which leaves (256 - 144) / 2 = 56 rows on
         // either side. Row 58 is just inside its top and row 196 just inside its bottom.
         const strTexelF sky = Texel(f, t, 0, 8, 58), field = Texel(f, t, 0, 128, 196);
         EXPECT_GT(sky.b, sky.r);
         EXPECT_LT(field.b, field.r);
         // Rows 20 and 230 lie in the black bars.
         ExpectRgba(Texel(f, t, 0, 8, 20), 0, 0, 0, 1, 0.02f);
         ExpectRgba(Texel(f, t, 0, 8, 230), 0, 0, 0, 1, 0.02f);
     }},
};

void ExpectSample(const SampleCase& c)
{
    const std::string path = std::string("textures\\") + c.name;
    strDdsFile file;
    strDdsTexture t;
    // Without a parsed file nothing below makes sense. ASSERT returns from this function alone, so
    // the loop in the test goes on with the next sample.
    ASSERT_EQ(ReadDDSTexture(path.c_str(), &file, &t), G_OK);
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_EQ(t.format, c.format) << TextureFormatName(t.format);
    // No sample needs converting for the GPU: the upload format is the file's own.
    EXPECT_EQ(t.uploadFormat, c.format);
    EXPECT_EQ(t.width, c.width);
    EXPECT_EQ(t.height, c.height);
    EXPECT_EQ(t.depth, c.depth);
    EXPECT_EQ(t.arraySize, c.items);
    EXPECT_EQ(t.mipCount, c.mips);
    // ASSERT, because `back()` and the checks index this list without testing its length. The cube
    // has 6 * 6 = 36 entries; the volume has 6, one for each level and not for each slice.
    ASSERT_EQ(t.subresources.size(), size_t{c.items} * c.mips);
    const strDdsSubresource& last = t.subresources.back();
    // The last subresource ends where the file ends, so the computed sizes add up with no byte
    // left over.
    EXPECT_EQ(last.offset + last.size, file.bytes.size());
    c.check(file, t);
}

TEST(DdsSamples, EachKindAndFormatReadsWithItsSizeLevelsAndTexels)
{
    for (const SampleCase& c : SAMPLE_CASES) {
        // Names the sample in each failure message, as the checks themselves don't.
        SCOPED_TRACE(c.name);
        ExpectSample(c);
    }
}

TEST(DdsSamples, SeasonalVariantsFollowTheSeason)
{
    // Spring greener than summer, autumn dry and yellow.
    strTexelF means[3];
    // In order spring, summer, autumn; the name without a suffix is the summer one.
    const char* names[3] = {"textures\\ter_sand_grass001_spring.dds", "textures\\ter_sand_grass001.dds",
                            "textures\\ter_sand_grass001_autumn.dds"};
    for (int i = 0; i < 3; ++i) {
        strDdsFile file;
        strDdsTexture t;
        ASSERT_EQ(ReadDDSTexture(names[i], &file, &t), G_OK) << names[i];
        means[i] = Mean(file, t, 0);
    }
    // Green minus red serves as the measure of greenness. It must fall from each season to the
    // next, and for autumn the last check has it below zero.
    EXPECT_GT(means[0].g - means[0].r, means[1].g - means[1].r);
    EXPECT_GT(means[1].g - means[1].r, means[2].g - means[2].r);
    EXPECT_GT(means[2].r, means[2].g);
}

TEST(DdsSamples, AnimationFramesDiffer)
{
    const char* names[] = {"textures\\fx_water.dds", "textures\\fx_water_frame01.dds", "textures\\fx_water_frame02.dds",
                           "textures\\fx_water_frame03.dds", "textures\\fx_water_frame04.dds"};
    // No BC1 colour is negative, so the first frame passes. Each later frame is compared with the
    // one before it, not with all the others.
    float previous = -1;
    for (const char* name : names) {
        strDdsFile file;
        strDdsTexture t;
        ASSERT_EQ(ReadDDSTexture(name, &file, &t), G_OK) << name;
        const float texel = Texel(file, t, 0, 10, 10).r;
        EXPECT_NE(texel, previous) << name;
        previous = texel;
    }
}

TEST(DdsSamples, EveryTextureInTheGameFolderReads)
{
    const std::vector<plat::FolderEntry> entries = plat::ListFolder("textures", "*.dds");
    // An empty or wrong folder would let the loop below pass without reading anything.
    EXPECT_GE(entries.size(), 30u);
    for (const plat::FolderEntry& entry : entries) {
        const std::string path = "textures\\" + entry.name;
        // A texture file named outside these characters ends the game at start-up.
        EXPECT_TRUE(IsValidFileName(path.c_str())) << path;
        strDdsFile file;
        strDdsTexture t;
        ASSERT_EQ(ReadDDSTexture(path.c_str(), &file, &t), G_OK) << path;
        strTexelF mean;
        // The smallest level of the last item lies furthest into the list of subresources, and
        // being small it is quick to decode.
        EXPECT_TRUE(MeanTexel(file, t, t.subresources.size() - 1, &mean)) << path;
    }
}

} // namespace
