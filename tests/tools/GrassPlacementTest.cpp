// The sample world's grass placement, "worlds\land.w.pgr" of the assembled
// game folder, read at its offsets: version, header, grid, every grass
// point's prefab number and placed position; the grass definitions and
// models it names; the field ground pictures; the "fields_view" marker.
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr size_t HEADER = 4;      // after the version
constexpr size_t POINTS = 48;     // version + 44-byte header
constexpr size_t POINT = 12;
constexpr float PITCH = 1.7f;

uint32_t U32(const std::string& b, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(b.at(at + static_cast<size_t>(i)));
    return v;
}

float F32(const std::string& b, size_t at)
{
    const uint32_t bits = U32(b, at);
    float v = 0;
    std::memcpy(&v, &bits, sizeof(v));
    return v;
}

std::string Game(const std::string& path) { return testsupport::AssembledGameFolder() + "/" + path; }

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::replace(line.begin(), line.end(), '\t', ' ');
        lines.push_back(line);
    }
    return lines;
}

// The "prefab" names of the grass definitions in the world's field script,
// counted from the first "texture" line: prefab n is names[n - 1].
std::vector<std::string> GrassPrefabs()
{
    std::vector<std::string> names;
    bool started = false;
    for (const std::string& line : Lines(testsupport::ReadWholeFile(Game("scripts/grass/land.txt")))) {
        std::istringstream words(line);
        std::string key, value;
        words >> key >> value;
        started = started || key == "texture";
        if (started && key == "prefab")
            names.push_back(value);
    }
    return names;
}

// Where nothing may grow, from worlds\land.w: the yard's fence line and each
// field square's world box. field02, 80 x 50 m turned 15 degrees, spans
// 80 cos 15 + 50 sin 15 = 90.22 m in x and 80 sin 15 + 50 cos 15 = 69.00 m in z.
struct Box {
    const char* name;
    float x, z, halfX, halfZ;
};
constexpr Box BARE[] = {
    {"yard", 0, 6, 25, 20},          {"field01", -4, -60, 50, 30},    {"field02", 78, 8, 45.11f, 34.50f},
    {"field03", -60, 0, 20, 15},     {"field04a", -18, 60, 15, 15},   {"field04b", 18, 60, 15, 15},
    {"orchard01", -60, 60, 15, 15},
};

TEST(GrassPlacementFile, LandCoversFourHundredMetresRoundTheYard)
{
    const std::string b = testsupport::ReadWholeFile(Game("worlds/land.w.pgr"));
    ASSERT_GE(b.size(), POINTS);
    EXPECT_EQ(U32(b, 0), 1u);
    // ceil(400 / 1.7) = 236 points each way, centred on the yard (0, 6):
    // x from -118 x 1.7 = -200.6, z from 6 - 200.6 = -194.6.
    EXPECT_NEAR(F32(b, HEADER + 12), -200.6f, 1e-3f);
    EXPECT_NEAR(F32(b, HEADER + 16), 200.6f, 1e-3f);
    EXPECT_NEAR(F32(b, HEADER + 20), -194.6f, 1e-3f);
    EXPECT_NEAR(F32(b, HEADER + 24), 206.6f, 1e-3f);
    EXPECT_EQ(U32(b, HEADER + 28), 236u);
    EXPECT_EQ(U32(b, HEADER + 32), 236u);
    EXPECT_EQ(U32(b, HEADER + 36), 236u * 236u);
    EXPECT_EQ(b.size(), POINTS + 236u * 236u * POINT);   // 668,400 bytes
    for (size_t i = 0; i < 12; i += 4)
        EXPECT_TRUE(std::isfinite(F32(b, HEADER + i)));
}

TEST(GrassPlacementFile, LandGrassStandsOffTheFieldsAndYardWithKnownPrefabs)
{
    const std::string b = testsupport::ReadWholeFile(Game("worlds/land.w.pgr"));
    ASSERT_GE(b.size(), POINTS);
    const float minX = F32(b, HEADER + 12), minZ = F32(b, HEADER + 20);
    const uint32_t columns = U32(b, HEADER + 28), rows = U32(b, HEADER + 32);
    ASSERT_EQ(b.size(), POINTS + size_t{columns} * rows * POINT);

    const std::vector<std::string> prefabs = GrassPrefabs();
    ASSERT_EQ(prefabs.size(), 5u);
    uint32_t grass = 0, onBare = 0, badPrefab = 0, badHeight = 0;
    std::set<int> offsets, heightScales, directionsX;
    std::set<uint8_t> used;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c) {
            const size_t at = POINTS + (size_t{r} * columns + c) * POINT;
            const uint8_t prefab = static_cast<uint8_t>(b[at + 4]);
            if (prefab == 0 || prefab == 255)
                continue;
            ++grass;
            used.insert(prefab);
            if (prefab > prefabs.size() || prefabs[prefab - 1u][0] == '*')
                ++badPrefab;
            // Offset byte: bits 4-6 x in 0.25 m steps, bit 7 x negative;
            // bits 0-2 z, bit 3 z negative.
            const uint8_t o = static_cast<uint8_t>(b[at + 8]);
            const float ox = ((o >> 4) & 7) * 0.25f * ((o & 0x80) ? -1.0f : 1.0f);
            const float oz = (o & 7) * 0.25f * ((o & 0x08) ? -1.0f : 1.0f);
            const float x = minX + static_cast<float>(c) * PITCH + ox, z = minZ + static_cast<float>(r) * PITCH + oz;
            // A tuft reaches 0.25 m out from where it stands.
            for (const Box& box : BARE)
                if (std::fabs(x - box.x) < box.halfX + 0.25f && std::fabs(z - box.z) < box.halfZ + 0.25f) {
                    ++onBare;
                    ADD_FAILURE() << "grass at (" << x << ", " << z << ") on " << box.name;
                }
            // The terrain lies within -40..120 m over this area; the yard's
            // surroundings are flat at 0.
            const float y = F32(b, at);
            if (!std::isfinite(y) || y < -40.0f || y > 120.0f)
                ++badHeight;
            offsets.insert(o);
            heightScales.insert(static_cast<int8_t>(b[at + 9]));
            directionsX.insert(static_cast<int8_t>(b[at + 5]));
        }
    EXPECT_EQ(onBare, 0u);
    EXPECT_EQ(badPrefab, 0u);
    EXPECT_EQ(badHeight, 0u);
    // Fields and yard take about 18,000 of the 160,000 m2; most of the rest is grass.
    const double share = static_cast<double>(grass) / (static_cast<double>(columns) * rows);
    EXPECT_GT(share, 0.7);
    EXPECT_LT(share, 0.9);
    EXPECT_EQ(used, (std::set<uint8_t>{1, 2, 3, 5}));
    EXPECT_GT(offsets.size(), 30u);        // signs and steps both ways
    EXPECT_GT(heightScales.size(), 50u);
    EXPECT_GT(directionsX.size(), 100u);
}

bool IsDds(const std::string& path)
{
    const std::string b = testsupport::ReadWholeFile(path);
    return b.size() > 128 && b.compare(0, 4, "DDS ") == 0;
}

TEST(GrassPlacementFile, GrassPrefabsHaveModelsAndLevelOfDetailModels)
{
    // plants.txt: a "plant" line, then its "LOD" line.
    std::vector<std::pair<std::string, std::string>> plants;
    for (const std::string& line : Lines(testsupport::ReadWholeFile(Game("scripts/plants.txt")))) {
        std::istringstream words(line);
        std::string key, value;
        words >> key >> value;
        if (key == "plant")
            plants.emplace_back(Lower(value), "");
        else if (key == "LOD" && !plants.empty())
            plants.back().second = value;
    }
    const auto file = [](std::string name) {
        std::replace(name.begin(), name.end(), '\\', '/');
        return Game(Lower(name));
    };
    for (const std::string& name : GrassPrefabs()) {
        SCOPED_TRACE(name);
        if (name[0] == '*')
            continue;
        EXPECT_TRUE(std::filesystem::is_regular_file(file(name)));
        const auto dsc =
            std::find_if(plants.begin(), plants.end(), [&](const auto& p) { return p.first == Lower(name); });
        ASSERT_NE(dsc, plants.end());
        ASSERT_FALSE(dsc->second.empty());
        EXPECT_TRUE(std::filesystem::is_regular_file(file(dsc->second)));
    }
    EXPECT_TRUE(IsDds(Game("textures/grass_tuft.dds")));
}

TEST(FieldGroundTextures, TheFieldDrawingsPicturesAreInTheGameFolder)
{
    const char* names[] = {
        "ter_gleba_ugor", "ter_gleba_ugor_normal", "ter_gleba_zaorane", "ter_gleba_zaorane_normal",
        "ter_gleba_skultywowane", "ter_gleba_skultywowane_normal", "ter_gleba_obsiane", "ter_gleba_obsiane_normal",
        "ter_farmland001", "ter_farmland001_normal", "ter_grass002_spring", "ter_grass002_normal", "det_fields",
        "ter_paint_ugor", "ter_paint_orka_pole", "ter_paint_orka_plugiem", "ter_paint_kultywacja",
        "ter_paint_sianie", "special_tire_paint", "special_tire_tractor_paint", "ter_paint_sad",
        "spr_fertilizer_lezy", "tc_clouds",
    };
    for (const char* name : names)
        EXPECT_TRUE(IsDds(Game(std::string("textures/") + name + ".dds"))) << name;

    // The ploughed ground's normal map keeps the furrow height in alpha:
    // 32-bit BGRA behind the 128-byte header, 128 x 128 on top; alpha spans
    // trough to ridge.
    const std::string b = testsupport::ReadWholeFile(Game("textures/ter_gleba_zaorane_normal.dds"));
    ASSERT_GE(b.size(), 128u + 128u * 128u * 4u);
    EXPECT_EQ(U32(b, 12), 128u);   // height
    EXPECT_EQ(U32(b, 16), 128u);   // width
    EXPECT_EQ(U32(b, 88), 32u);    // bits a texel
    EXPECT_EQ(U32(b, 104), 0xFF000000u);   // alpha mask
    uint8_t lo = 255, hi = 0;
    for (size_t i = 0; i < 128u * 128u; ++i) {
        const uint8_t a = static_cast<uint8_t>(b[128 + i * 4 + 3]);
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    EXPECT_LT(lo, 64);
    EXPECT_GT(hi, 192);
}

TEST(FieldsViewMarker, StandsSixMetresOverTheSouthGateFacingBothFields)
{
    float x = 0, y = 0, z = 0, pitch = 0, yaw = 0;
    bool found = false, inside = false;
    for (const std::string& line : Lines(testsupport::ReadWholeFile(Game("worlds/land.w")))) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "mesh")
            inside = false;
        if (key == "name") {
            std::string name;
            words >> name;
            inside = name == "fields_view";
            found = found || inside;
        }
        if (!inside)
            continue;
        if (key == "xpos")
            words >> x;
        if (key == "ypos")
            words >> y;
        if (key == "zpos")
            words >> z;
        if (key == "rotation_angles")
            words >> pitch >> yaw;
    }
    ASSERT_TRUE(found);
    // The gate is the gap x -7.5..0 in the south fence (z -14); the ground
    // outside it lies at 0.
    EXPECT_GE(x, -7.5f);
    EXPECT_LE(x, 0.0f);
    EXPECT_LT(z, -14.0f);
    EXPECT_GT(z, -24.0f);
    EXPECT_FLOAT_EQ(y, 6.0f);
    EXPECT_GT(pitch, 0.0f);   // looking down
    // Yaw 0 looks along +z, 90 along +x: field01's centre (-4, -60) and
    // field02's (78, 8) both within 60 degrees of the view's middle.
    const auto off = [&](float fx, float fz) {
        const float bearing = std::atan2(fx - x, fz - z) * 180.0f / 3.14159265f;
        return std::fabs(std::remainder(bearing - yaw, 360.0f));
    };
    EXPECT_LT(off(-4, -60), 60.0f);
    EXPECT_LT(off(78, 8), 60.0f);
}

} // namespace
