// The crop table: every keyword of "scripts\crops.txt", crop numbers out of
// range, full model lists, an over-long line, the missing file's log and
// "!error.txt" lines, the prefabs and descriptor links made at world entry,
// and the crop names.
#include "core/base/TextMgr.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "farm/CropTable.h"
#include "farm/PlantGrassMgr.h"
#include "farm/PlantMgr.h"
#include "tests/farm/FarmTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using farmtest::CFileMark;
using farmtest::CScriptSwap;

constexpr const char* CROPS = "scripts\\crops.txt";

// Models before the first crop line go to crop 0; crop lines out of range
// select crop 10; a list takes at most 8 names; tabs, CR LF and LF.
constexpr const char* FIXTURE =
    "prefab0 models\\plants\\early.x\r\n"
    "crop 3\r\n"
    "prefab0\tmodels\\grass\\Grass_Tuft.x\r\n"
    "prefab1 models\\plants\\wheat_b.x\r\n"
    "prefab2 models\\plants\\wheat_c.x\n"
    "prefab3 models\\plants\\wheat_d.x\n"
    "prefab_cut models\\plants\\stubble.x\n"
    "prefab_cuts models\\plants\\not_a_list.x\n"
    "crop 12\r\n"
    "prefab1 twelve.x\r\n"
    "crop -1\r\n"
    "prefab1 minus.x\r\n"
    "crop 10\r\n"
    "prefab2 m1\r\nprefab2 m2\r\nprefab2 m3\r\nprefab2 m4\r\nprefab2 m5\r\n"
    "prefab2 m6\r\nprefab2 m7\r\nprefab2 m8\r\nprefab2 m9\r\n"
    "crop 0\r\n"
    "prefab3 last.x";

class CropTable : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        for (strCrop& crop : PlantGrassMgr.CropTable)
            ClearCrop(&crop);
        ClearPlantDscs();
    }
    static strCrop& Crop(int kind) { return PlantGrassMgr.CropTable[kind]; }
};

TEST_F(CropTable, KeywordsAndLimits)
{
    CScriptSwap script(CROPS, FIXTURE);
    PlantGrassMgr.ReadCrops();

    EXPECT_EQ(Crop(0).prefab0.dwCount, 1u);
    EXPECT_STREQ(Crop(0).prefab0.szNames[0], "models\\plants\\early.x");
    EXPECT_EQ(Crop(0).prefab3.dwCount, 1u);   // the last line, without a line end
    EXPECT_STREQ(Crop(0).prefab3.szNames[0], "last.x");

    const strCrop& wheat = Crop(3);
    EXPECT_STREQ(wheat.prefab0.szNames[0], "models\\grass\\Grass_Tuft.x");
    EXPECT_STREQ(wheat.prefab1.szNames[0], "models\\plants\\wheat_b.x");
    EXPECT_STREQ(wheat.prefab2.szNames[0], "models\\plants\\wheat_c.x");
    EXPECT_STREQ(wheat.prefab3.szNames[0], "models\\plants\\wheat_d.x");
    EXPECT_STREQ(wheat.prefab_cut.szNames[0], "models\\plants\\stubble.x");
    for (const strCropModels* list : {&wheat.prefab0, &wheat.prefab1, &wheat.prefab2, &wheat.prefab3, &wheat.prefab_cut})
        EXPECT_EQ(list->dwCount, 1u);

    // 12 and -1 both select crop 10, which then holds both names in order.
    const strCrop& last = Crop(10);
    ASSERT_EQ(last.prefab1.dwCount, 2u);
    EXPECT_STREQ(last.prefab1.szNames[0], "twelve.x");
    EXPECT_STREQ(last.prefab1.szNames[1], "minus.x");
    // A ninth name is ignored.
    ASSERT_EQ(last.prefab2.dwCount, 8u);
    EXPECT_STREQ(last.prefab2.szNames[0], "m1");
    EXPECT_STREQ(last.prefab2.szNames[7], "m8");

    for (int kind : {1, 2, 4, 5, 6, 7, 8, 9})
        for (int l = 0; l < CROP_LISTS; ++l)
            EXPECT_EQ(Crop(kind).List(l).dwCount, 0u) << kind << " " << l;
}

TEST_F(CropTable, OverLongLineIsCutAt256Characters)
{
    // "prefab0 " and 300 letters: a name of 248; the rest after the dropped
    // 257th character is a line of its own that names no keyword.
    const std::string text = "crop 2\r\nprefab0 " + std::string(300, 'b') + "\r\nprefab0 short.x\r\n";
    CScriptSwap script(CROPS, text.c_str());
    PlantGrassMgr.ReadCrops();
    ASSERT_EQ(Crop(2).prefab0.dwCount, 2u);
    EXPECT_EQ(std::string(Crop(2).prefab0.szNames[0]), std::string(248, 'b'));
    EXPECT_STREQ(Crop(2).prefab0.szNames[1], "short.x");
}

TEST_F(CropTable, MissingFileLogsTwice)
{
    CScriptSwap script(CROPS, nullptr);
    const CFileMark log("!console.txt");
    const CFileMark errors("!error.txt");
    PlantGrassMgr.ReadCrops();
    EXPECT_EQ(log.Since(), "FAILED to read scripts\\crops.txt!\n");
    EXPECT_EQ(errors.Since(), "FAILED to read scripts\\crops.txt!\n");
    for (int kind = 0; kind < MAX_CROPS; ++kind)
        for (int l = 0; l < CROP_LISTS; ++l)
            EXPECT_EQ(Crop(kind).List(l).dwCount, 0u);
}

TEST_F(CropTable, PrefabsAndDescriptorLinks)
{
    CScriptSwap plants("scripts\\plants.txt", "plant MODELS\\GRASS\\GRASS_TUFT.X\r\nplant models\\plants\\stubble.x\r\n");
    ReadPlantDscs();
    CScriptSwap script(CROPS, FIXTURE);
    PlantGrassMgr.ReadCrops();
    ASSERT_EQ(Crop(3).prefab0.pDscs[0], &PlantDsc.Records[0]);   // cleared: entry 0

    // Only the sample grass tuft exists: every other model logs and gets no
    // prefab, and the world goes on.
    const CFileMark log("!console.txt");
    PlantGrassMgr.CreateCropPrefabs();
    EXPECT_NE(log.Since().find("Failed to create mesh models\\plants\\stubble.x\n"), std::string::npos);
    const strCrop& wheat = Crop(3);
    EXPECT_EQ(wheat.prefab0.pDscs[0], &PlantDsc.Records[1]);     // A-Z folded
    EXPECT_EQ(wheat.prefab_cut.pDscs[0], &PlantDsc.Records[2]);
    EXPECT_EQ(wheat.prefab1.pDscs[0], &PlantDsc.Records[0]);     // not described
    const HOBJECT prefab = wheat.prefab0.hPrefabs[0];
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(prefab->ObjectType, OBJECT_MESH);
    EXPECT_STREQ(prefab->szFileName, "models\\grass\\Grass_Tuft.x");
    EXPECT_EQ(prefab->dwFlags, 128u);
    EXPECT_EQ(prefab->dwFlags2, 0u);
    EXPECT_FLOAT_EQ(prefab->vPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(prefab->vPosition.y, -9999.0f);
    EXPECT_FLOAT_EQ(prefab->vPosition.z, 0.0f);
    EXPECT_EQ(wheat.prefab_cut.hPrefabs[0], nullptr);
    EXPECT_EQ(Crop(10).prefab2.pDscs[7], &PlantDsc.Records[0]);

    PlantGrassMgr.ReleaseCropPrefabs();
    EXPECT_FALSE(prefab->bActive);
    for (int kind = 0; kind < MAX_CROPS; ++kind)
        for (int l = 0; l < CROP_LISTS; ++l)
            for (HOBJECT h : Crop(kind).List(l).hPrefabs)
                EXPECT_EQ(h, nullptr);
    EXPECT_EQ(wheat.prefab0.pDscs[0], &PlantDsc.Records[1]);     // the links stay
}

TEST_F(CropTable, SampleFolderDescribesEveryModel)
{
    // The game folder's own scripts: crops 0..10 with all five lists, every
    // model on disk and described, crop 10 starting as a weed.
    ReadPlantDscs();
    PlantGrassMgr.ReadCrops();
    const CFileMark log("!console.txt");
    CreatePlantDscPrefabs();
    PlantGrassMgr.CreateCropPrefabs();
    EXPECT_EQ(log.Since().find("Failed to create mesh"), std::string::npos) << log.Since();
    for (int kind = 0; kind < MAX_CROPS; ++kind) {
        for (int l = 0; l < CROP_LISTS; ++l) {
            const strCropModels& list = Crop(kind).List(l);
            ASSERT_GE(list.dwCount, 1u) << kind << " " << l;
            for (uint32_t i = 0; i < list.dwCount; ++i) {
                EXPECT_NE(list.hPrefabs[i], nullptr) << list.szNames[i];
                EXPECT_NE(list.pDscs[i], &PlantDsc.Records[0]) << list.szNames[i];
                EXPECT_NE(list.pDscs[i]->hPrefab, nullptr) << list.szNames[i];
            }
        }
    }
    EXPECT_STREQ(Crop(10).prefab0.szNames[0], "prefabs\\plants\\weed.x");
    PlantGrassMgr.ReleaseCropPrefabs();
    ReleasePlantDscPrefabs();
}

TEST(CropNames, TextKeysOfKindsZeroToNine)
{
    const char* keys[10] = {">GR01", ">GR11", ">GR21", ">GR31", ">GR41", ">GR51", ">GR61", ">GR71", ">GR81", ">GR91"};
    for (int kind = 0; kind < 10; ++kind) {
        const std::string name = PlantMgr.GetCropName(kind);
        EXPECT_EQ(name, TextMgr.GetText(keys[kind])) << kind;
        EXPECT_FALSE(name.empty()) << kind;   // the sample language has every name
    }
    EXPECT_STREQ(PlantMgr.GetCropName(10), "");
    EXPECT_STREQ(PlantMgr.GetCropName(-1), "");
    // One static buffer: an empty name empties it.
    const char* buffer = PlantMgr.GetCropName(0);
    PlantMgr.GetCropName(11);
    EXPECT_STREQ(buffer, "");
}

} // namespace
