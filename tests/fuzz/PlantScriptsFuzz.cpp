// The plant and crop scripts: "scripts\plants.txt" into the plant descriptor
// table and "scripts\crops.txt" into the crop table, then the look-ups the
// drawing makes over them.
#include "tests/fuzz/FuzzTarget.h"

#include "farm/CropTable.h"
#include "farm/PlantDsc.h"
#include "farm/PlantGrassMgr.h"

namespace {

void ClearCrops()
{
    for (strCrop& crop : PlantGrassMgr.CropTable)
        ClearCrop(&crop);
}

} // namespace

FUZZ_TARGET(plants_txt)(const uint8_t* data, size_t size)
{
    // The table is global and outlives an input, so it is emptied before the read as well as after
    // it.
    ClearPlantDscs();
    fuzz::WriteGameFile("scripts\\plants.txt", data, size);
    ReadPlantDscs();
    // Record 0 is the nameless default and counts as one, so even an empty script gives a count of
    // 1.
    FUZZ_CHECK(PlantDsc.dwCount >= 1 && PlantDsc.dwCount <= MAX_PLANT_DSC);
    const strPlantDsc& none = PlantDsc.Records[0];
    FUZZ_CHECK(none.szName[0] == 0 && none.szLOD[0] == 0 && none.random_position == 2.0f);
    for (uint32_t i = 0; i < PlantDsc.dwCount; ++i) {
        const strPlantDsc& dsc = PlantDsc.Records[i];
        FUZZ_CHECK(fuzz::IsTerminated(dsc.szName, sizeof(dsc.szName)));
        FUZZ_CHECK(fuzz::IsTerminated(dsc.szLOD, sizeof(dsc.szLOD)));
        FUZZ_CHECK(dsc.random_rotation >= -1 && dsc.random_rotation <= 1);
        // A NaN fails both comparisons, so these range checks also prove that the parsed numbers
        // are real ones.
        FUZZ_CHECK(dsc.move >= 0.0f && dsc.move <= 1.0f);
        FUZZ_CHECK(dsc.random_height >= 0.0f && dsc.random_height <= 1.0f);
        // 2.0 lies outside the normal range and is the value record 0 holds, so a record may keep
        // it too.
        FUZZ_CHECK((dsc.random_position >= 0.0f && dsc.random_position <= 1.0f) || dsc.random_position == 2.0f);
        // Names may repeat, and the look-up must then give an earlier record or this one: if
        // records 3 and 5 share a name, the search from 5 may return 3, never a later one.
        const strPlantDsc* found = FindPlantDsc(dsc.szName);
        FUZZ_CHECK(found && found <= &dsc);
    }
    ClearPlantDscs();
}

FUZZ_TARGET(crops_txt)(const uint8_t* data, size_t size)
{
    // With no named plants in the table, each model's descriptor must fall back to record 0, which
    // is checked below.
    ClearPlantDscs();
    ClearCrops();
    fuzz::WriteGameFile("scripts\\crops.txt", data, size);
    PlantGrassMgr.ReadCrops();
    for (strCrop& crop : PlantGrassMgr.CropTable) {
        for (int l = 0; l < CROP_LISTS; ++l) {
            const strCropModels& list = crop.List(l);
            FUZZ_CHECK(list.dwCount <= CROP_LIST_MODELS);
            // The loop covers the list's whole room, not just dwCount, so that unused places are
            // checked too.
            for (uint32_t i = 0; i < CROP_LIST_MODELS; ++i) {
                FUZZ_CHECK(fuzz::IsTerminated(list.szNames[i], CROP_MODEL_NAME));
                // Reading the script stores names only; no prefab may be loaded by it.
                FUZZ_CHECK(list.hPrefabs[i] == nullptr);
                FUZZ_CHECK(list.pDscs[i] == &PlantDsc.Records[0]);
                FUZZ_CHECK(i < list.dwCount || list.szNames[i][0] == 0);
            }
        }
    }
    ClearCrops();
}
