// The plant descriptor table: defaults, every keyword of "scripts\plants.txt"
// with its limits, value lines before the first plant, a missing file, the
// table's capacity, an over-long line, look-ups by name and the prefabs made
// at world entry.
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "farm/PlantDsc.h"
#include "tests/farm/FarmTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using farmtest::CFileMark;
using farmtest::CScriptSwap;

constexpr const char* PLANTS = "scripts\\plants.txt";

// Values before the first plant, tabs, CR LF and LF line ends, out-of-range
// values on both sides, a plant without value lines, an unknown keyword and
// a last line without a line end.
constexpr const char* FIXTURE =
    "move 0.5\r\n"
    "random_rotation 0\r\n"
    "; a comment line\r\n"
    "plant\tmodels\\plants\\Wheat_A.x\r\n"
    "LOD Models\\Grass\\Grass_Tuft.x\r\n"
    "random_position 3\r\n"
    "random_rotation 5\r\n"
    "move 0.25\r\n"
    "random_height -0.5\n"
    "plant models\\plants\\barley.x\n"
    "random_position -2\n"
    "random_rotation -7\n"
    "random_height 0.75\n"
    "move 1.5\n"
    "plant models\\plants\\weed.x\r\n"
    "unknown 5\r\n"
    "moves 0.5\r\n"
    "plant models\\plants\\corn.x\r\n"
    "random_position 0.5\r\n"
    "random_rotation 0";

class PlantDscs : public ::testing::Test {
protected:
    void SetUp() override { ClearPlantDscs(); }
    void TearDown() override { ClearPlantDscs(); }
};

void ExpectDefaults(const strPlantDsc& dsc, const char* what)
{
    EXPECT_STREQ(dsc.szLOD, "") << what;
    EXPECT_EQ(dsc.hPrefab, nullptr) << what;
    EXPECT_EQ(dsc.random_rotation, 1) << what;
    EXPECT_FLOAT_EQ(dsc.random_position, 2.0f) << what;
    EXPECT_FLOAT_EQ(dsc.move, 1.0f) << what;
    EXPECT_FLOAT_EQ(dsc.random_height, 0.0f) << what;
}

TEST_F(PlantDscs, KeywordsDefaultsAndLimits)
{
    ExpectDefaults(PlantDsc.Records[0], "cleared entry 0");
    EXPECT_EQ(PlantDsc.dwCount, 1u);

    CScriptSwap script(PLANTS, FIXTURE);
    ReadPlantDscs();
    ASSERT_EQ(PlantDsc.dwCount, 5u);

    // The lines before the first plant changed nothing.
    ExpectDefaults(PlantDsc.Records[0], "entry 0");
    EXPECT_STREQ(PlantDsc.Records[0].szName, "");

    const strPlantDsc& wheat = PlantDsc.Records[1];
    EXPECT_STREQ(wheat.szName, "models\\plants\\Wheat_A.x");
    EXPECT_STREQ(wheat.szLOD, "Models\\Grass\\Grass_Tuft.x");
    EXPECT_FLOAT_EQ(wheat.random_position, 1.0f);   // 3 clamped
    EXPECT_EQ(wheat.random_rotation, 1);             // 5 clamped
    EXPECT_FLOAT_EQ(wheat.move, 0.25f);
    EXPECT_FLOAT_EQ(wheat.random_height, 0.0f);     // -0.5 clamped

    const strPlantDsc& barley = PlantDsc.Records[2];
    EXPECT_STREQ(barley.szName, "models\\plants\\barley.x");
    EXPECT_STREQ(barley.szLOD, "");
    EXPECT_FLOAT_EQ(barley.random_position, 0.0f);  // -2 clamped
    EXPECT_EQ(barley.random_rotation, -1);           // -7 clamped
    EXPECT_FLOAT_EQ(barley.random_height, 0.75f);
    EXPECT_FLOAT_EQ(barley.move, 1.0f);              // 1.5 clamped

    // A plant without value lines keeps every default (random_position 2.0);
    // a longer word is not its keyword.
    EXPECT_STREQ(PlantDsc.Records[3].szName, "models\\plants\\weed.x");
    ExpectDefaults(PlantDsc.Records[3], "weed");

    // The last line counts without a line end.
    const strPlantDsc& corn = PlantDsc.Records[4];
    EXPECT_FLOAT_EQ(corn.random_position, 0.5f);
    EXPECT_EQ(corn.random_rotation, 0);
}

TEST_F(PlantDscs, MissingFileKeepsTheTableSilently)
{
    CScriptSwap script(PLANTS, FIXTURE);
    ReadPlantDscs();
    ASSERT_EQ(PlantDsc.dwCount, 5u);
    script.Replace(nullptr);
    const CFileMark log("!console.txt");
    ReadPlantDscs();
    EXPECT_EQ(PlantDsc.dwCount, 5u);
    EXPECT_STREQ(PlantDsc.Records[2].szName, "models\\plants\\barley.x");
    EXPECT_EQ(log.Since(), "");

    // Without any file only entry 0 exists and every look-up gives it.
    ClearPlantDscs();
    ReadPlantDscs();
    EXPECT_EQ(PlantDsc.dwCount, 1u);
    EXPECT_EQ(FindPlantDsc("models\\plants\\barley.x"), &PlantDsc.Records[0]);
}

TEST_F(PlantDscs, FullTableStopsTheFile)
{
    // 254 plants fit; the 255th plant line logs the limit and ends the
    // reading, so the value line after it reaches no plant.
    std::string text;
    for (int i = 1; i <= 260; ++i)
        text += "plant p" + std::to_string(i) + "\r\nmove 0.5\r\n";
    CScriptSwap script(PLANTS, text.c_str());
    const CFileMark log("!console.txt");
    ReadPlantDscs();
    EXPECT_EQ(PlantDsc.dwCount, 255u);
    EXPECT_STREQ(PlantDsc.Records[254].szName, "p254");
    EXPECT_FLOAT_EQ(PlantDsc.Records[254].move, 0.5f);
    EXPECT_STREQ(PlantDsc.Records[255].szName, "");
    EXPECT_EQ(log.Since(), "MAX_PLANT_DSC EXCEEDED!\nscripts\\plants.txt: plants past the 254th left out (1)\n");
}

TEST_F(PlantDscs, OverLongLineIsCutAt256Characters)
{
    // "plant " and 300 letters: the line keeps 256 characters (a name of
    // 250), the 257th is dropped and the rest reads as a line of its own,
    // which names no keyword.
    const std::string name(300, 'a');
    const std::string text = "plant " + name + "\r\nplant short\r\n";
    CScriptSwap script(PLANTS, text.c_str());
    ReadPlantDscs();
    ASSERT_EQ(PlantDsc.dwCount, 3u);
    EXPECT_EQ(std::string(PlantDsc.Records[1].szName), std::string(250, 'a'));
    EXPECT_STREQ(PlantDsc.Records[2].szName, "short");
}

TEST_F(PlantDscs, FindFoldsOnlyAToZ)
{
    CScriptSwap script(PLANTS, "plant Models\\Plants\\Wheat_A.x\r\nplant \xC3" "ble.x\r\nplant models\\plants\\wheat_a.x\r\n");
    ReadPlantDscs();
    ASSERT_EQ(PlantDsc.dwCount, 4u);
    EXPECT_EQ(FindPlantDsc("MODELS\\PLANTS\\WHEAT_A.X"), &PlantDsc.Records[1]);   // the first match
    EXPECT_EQ(FindPlantDsc("\xC3" "BLE.X"), &PlantDsc.Records[2]);
    EXPECT_EQ(FindPlantDsc("\xE3" "ble.x"), &PlantDsc.Records[0]);   // a non-ASCII letter is not folded
    EXPECT_EQ(FindPlantDsc("models\\plants\\wheat"), &PlantDsc.Records[0]);
    EXPECT_EQ(FindPlantDsc(""), &PlantDsc.Records[0]);
    EXPECT_EQ(FindPlantDsc(nullptr), &PlantDsc.Records[0]);
}

TEST_F(PlantDscs, PrefabsOnlyForLodNames)
{
    // The sample grass tuft as a LOD model; a LOD model that is missing
    // leaves its prefab null, with the mesh manager's log line.
    std::string text = FIXTURE;
    text += "\r\nplant gone\r\nLOD models\\plants\\gone_lod.x\r\n";
    CScriptSwap script(PLANTS, text.c_str());
    ReadPlantDscs();
    ASSERT_EQ(PlantDsc.dwCount, 6u);
    const CFileMark log("!console.txt");
    CreatePlantDscPrefabs();
    EXPECT_EQ(PlantDsc.Records[5].hPrefab, nullptr);
    EXPECT_NE(log.Since().find("Failed to create mesh models\\plants\\gone_lod.x\n"), std::string::npos);
    const HOBJECT prefab = PlantDsc.Records[1].hPrefab;
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(prefab->ObjectType, OBJECT_MESH);
    EXPECT_STREQ(prefab->szFileName, "Models\\Grass\\Grass_Tuft.x");
    EXPECT_EQ(prefab->dwFlags, 128u);
    EXPECT_EQ(prefab->dwFlags2, 0u);
    EXPECT_FLOAT_EQ(prefab->vPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(prefab->vPosition.y, -999.0f);
    EXPECT_FLOAT_EQ(prefab->vPosition.z, 0.0f);
    for (uint32_t i : {0u, 2u, 3u, 4u})
        EXPECT_EQ(PlantDsc.Records[i].hPrefab, nullptr) << i;

    ReleasePlantDscPrefabs();
    EXPECT_EQ(PlantDsc.Records[1].hPrefab, nullptr);
    EXPECT_FALSE(prefab->bActive);
}

} // namespace
