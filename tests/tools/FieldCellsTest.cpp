// The sample world's starting field cells, "worlds\land.w.grs" of the
// assembled game folder: the header, each field's record image at its
// offsets, the cell grids over the squares of "worlds\land.w" and the cells'
// flags; and the field script's unpacking order.
#include "tests/TestSupport.h"
#include "tools/fields/FieldCells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr size_t IMAGE = 11192;
constexpr size_t CELL = 20;

struct Reader {
    const std::string& bytes;
    uint32_t U32(size_t at) const
    {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<uint8_t>(bytes.at(at + static_cast<size_t>(i)));
        return v;
    }
    int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
    float F32(size_t at) const
    {
        const uint32_t bits = U32(at);
        float v = 0;
        std::memcpy(&v, &bits, sizeof(v));
        return v;
    }
    bool ZeroRange(size_t from, size_t to) const
    {
        for (size_t i = from; i < to; ++i)
            if (bytes.at(i) != 0)
                return false;
        return true;
    }
};

// Worked from scripts\grass\land.txt and the squares of worlds\land.w: cells
// cover the square's world box at a 1.3 m pitch, ceil(extent / 1.3). field02
// (80 x 50 m turned 15 degrees) has the box 80 cos 15 + 50 sin 15 = 90.22 by
// 80 sin 15 + 50 cos 15 = 69.00 m, so 70 x 54 cells.
struct ExpectedField {
    const char* name;
    int32_t grows;
    float width, height;   // the script's, also the square's x and z scale
    uint32_t columns, rows;
};
constexpr ExpectedField FIELDS[] = {
    {"field01", -4, 100, 60, 77, 47},  {"field02", -4, 80, 50, 70, 54},   {"field03", -1, 40, 30, 31, 24},
    {"field04a", -4, 30, 30, 24, 24},  {"orchard01", -5, 30, 30, 24, 24}, {"field04b", -4, 30, 30, 24, 24},
};

TEST(FieldCellsFile, LandHoldsTheSixFieldsAtTheRecordOffsets)
{
    const std::string bytes = testsupport::ReadWholeFile(testsupport::AssembledGameFolder() + "/worlds/land.w.grs");
    ASSERT_GE(bytes.size(), 8u);
    const Reader r{bytes};
    EXPECT_EQ(r.I32(0), 27);
    ASSERT_EQ(r.U32(4), 6u);

    size_t at = 8;
    for (const ExpectedField& f : FIELDS) {
        SCOPED_TRACE(f.name);
        ASSERT_LE(at + IMAGE + 4, bytes.size());
        EXPECT_EQ(r.I32(at + 0), f.grows);
        EXPECT_TRUE(r.ZeroRange(at + 4, at + 8));   // not bought, owner needed, padding
        EXPECT_STREQ(bytes.c_str() + at + 56, f.name);
        EXPECT_TRUE(r.ZeroRange(at + 56 + std::strlen(f.name), at + 10296));   // the other 159 names
        EXPECT_EQ(r.U32(at + 10296), 1u);
        EXPECT_FLOAT_EQ(r.F32(at + 20), f.width / 2);
        EXPECT_FLOAT_EQ(r.F32(at + 28), f.height / 2);
        EXPECT_TRUE(r.ZeroRange(at + 24, at + 28));
        EXPECT_TRUE(r.ZeroRange(at + 32, at + 44));
        EXPECT_EQ(r.U32(at + 44), f.columns);
        EXPECT_EQ(r.U32(at + 48), f.rows);
        EXPECT_FLOAT_EQ(r.F32(at + 10300), f.width);
        EXPECT_FLOAT_EQ(r.F32(at + 10304), f.height);
        EXPECT_EQ(static_cast<uint8_t>(bytes[at + 10308]), 0);   // soil class: worked out on reading
        EXPECT_FLOAT_EQ(r.F32(at + 10312), 1.0f);
        EXPECT_EQ(static_cast<uint8_t>(bytes[at + 10316]), 1);
        EXPECT_TRUE(r.ZeroRange(at + 10317, at + 10320));
        EXPECT_EQ(r.I32(at + 10320), 1);
        EXPECT_TRUE(r.ZeroRange(at + 10324, at + IMAGE));   // pointers, counts, cut lists
        const float centreX = r.F32(at + 8), centreZ = r.F32(at + 16);
        at += IMAGE;

        const uint32_t cells = r.U32(at);
        at += 4;
        EXPECT_EQ(cells, f.columns * f.rows);
        ASSERT_LE(at + static_cast<size_t>(cells) * CELL, bytes.size());
        uint32_t inside = 0, ploughed = 0, insidePloughed = 0;
        for (uint32_t k = 0; k < cells; ++k) {
            const size_t c = at + static_cast<size_t>(k) * CELL;
            const uint32_t flags = r.U32(c + 12);
            EXPECT_EQ(flags & ~0x9u, 0u) << k;
            EXPECT_EQ(r.I32(c + 16), 0) << k;
            inside += flags & 1u;
            ploughed += (flags >> 3) & 1u;
            insidePloughed += (flags & 9u) == 9u;
        }
        if (std::strcmp(f.name, "field02") == 0) {
            EXPECT_GT(inside, 0u);
            EXPECT_EQ(insidePloughed, inside);   // every cell of the field is ploughed
            EXPECT_EQ(ploughed, inside);         // and no cell outside it
            // 80 x 50 m / 1.69 m2 = 2,367 cells, give or take the 200 cells
            // along its 260 m edge.
            EXPECT_NEAR(static_cast<double>(inside), 2367.0, 200.0);
        } else {
            EXPECT_EQ(ploughed, 0u);
        }
        if (std::strcmp(f.name, "field01") == 0) {
            // 100 x 60 m / 1.69 m2 = 3,550 cells, give or take the edge
            // cells: the centres of all 77 columns (the last 99.45 m from the
            // edge) lie inside, those of row 46 (60.45 m) outside: 77 x 46.
            EXPECT_NEAR(static_cast<double>(inside), 100.0 * 60.0 / 1.69, 77.0 + 47.0);
            EXPECT_EQ(inside, 77u * 46u);
        }
        if (std::strcmp(f.name, "field02") != 0) {
            // An unturned square's box starts at its corner: cell (0, 0) is
            // 0.65 m in from it, cell (1, 0) 1.3 m further along x, cell
            // (0, 1) 1.3 m further along z.
            EXPECT_NEAR(r.F32(at + 0), centreX - f.width / 2 + 0.65f, 1e-3f);
            EXPECT_NEAR(r.F32(at + 8), centreZ - f.height / 2 + 0.65f, 1e-3f);
            EXPECT_NEAR(r.F32(at + CELL + 0), centreX - f.width / 2 + 1.95f, 1e-3f);
            EXPECT_NEAR(r.F32(at + f.columns * CELL + 8), centreZ - f.height / 2 + 1.95f, 1e-3f);
            EXPECT_EQ(r.U32(at + 12) & 1u, 1u);
        }
        at += static_cast<size_t>(cells) * CELL;
    }
    EXPECT_EQ(at, bytes.size());
}

TEST(FieldCellsFile, ScriptEntriesUnpackIntoOneFieldPerMesh)
{
    // An entry of three names keeps the first and appends the third, then
    // the second, after every entry of the script.
    const std::vector<fgen::FieldDef> fields = fgen::ReadFieldScript(
        "world worlds\\x.w\r\nmesh ignored 0\r\ngrows -4\r\nwidth 30\r\nmesh a 0\r\nmesh b 0\r\nmesh c 0\r\n"
        "grows -5\r\nrandom 0.5\r\nmesh d 1\r\n");
    ASSERT_EQ(fields.size(), 4u);
    const char* names[] = {"a", "d", "c", "b"};
    const int32_t grows[] = {-4, -5, -4, -4};
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(fields[i].meshes.size(), 1u) << i;
        EXPECT_EQ(fields[i].meshes[0], names[i]) << i;
        EXPECT_EQ(fields[i].iGrows, grows[i]) << i;
    }
    EXPECT_FLOAT_EQ(fields[2].fWidth, 30.0f);
    EXPECT_FLOAT_EQ(fields[3].fRandom, 1.0f);
    EXPECT_FLOAT_EQ(fields[1].fRandom, 0.5f);
}

} // namespace
