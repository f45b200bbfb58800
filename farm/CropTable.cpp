/*
 * Fills the crop table from a script, turns its model names into hidden prefab objects, and looks
 * up crop display names. ReadCrops appends names and raises each list's count; CreateCropPrefabs
 * then uses those counts to fill the handles and descriptors. ReleaseCropPrefabs drops only the
 * objects, so names and counts survive for the next creation without another read.
 */
#include "farm/CropTable.h"

#include "core/base/CNumber.h"
#include "core/base/FileDamage.h"
#include "core/base/FileUtil.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "farm/PlantGrassMgr.h"
#include "farm/PlantMgr.h"

#include <cstdio>

namespace {

// Must stay in the order of strCrop::List, since ReadCrops uses the same index for both;
// prefab_cut has to be last.
constexpr const char* CROP_LIST_KEYWORDS[CROP_LISTS] = {"prefab0", "prefab1", "prefab2", "prefab3", "prefab_cut"};
// The display names of crop kinds 0..9.
constexpr const char* CROP_NAME_KEYS[10] = {">GR01", ">GR11", ">GR21", ">GR31", ">GR41",
                                            ">GR51", ">GR61", ">GR71", ">GR81", ">GR91"};
constexpr int CROP_NAME_CHARS = 256;

} // namespace

strCropModels& strCrop::List(int index)
{
    // The index is not checked; callers loop over 0..CROP_LISTS-1.
    strCropModels* lists[CROP_LISTS] = {&prefab0, &prefab1, &prefab2, &prefab3, &prefab_cut};
    return *lists[index];
}

void ClearCrop(strCrop* crop)
{
    for (int l = 0; l < CROP_LISTS; ++l) {
        strCropModels& list = crop->List(l);
        for (int i = 0; i < CROP_LIST_MODELS; ++i) {
            list.szNames[i][0] = 0;
            // Handles are forgotten here, not deleted, so existing prefabs have to go through
            // ReleaseCropPrefabs first.
            list.hPrefabs[i] = nullptr;
            list.pDscs[i] = &PlantDsc.Records[0];
        }
        list.dwCount = 0;
    }
}

void EPlantGrassMgr::ReadCrops()
{
    CScriptFile file;
    if (!file.Open("scripts\\crops.txt")) {
        Console.Print("FAILED to read scripts\\crops.txt!");
        AppendLineToFile("!error.txt", "FAILED to read scripts\\crops.txt!");
        return;
    }
    CFileDamage damage("scripts\\crops.txt");
    // Model lines ahead of the first "crop" line land in crop 0.
    int crop = 0;
    bool cutListSeen = true;   // the last crop's "prefab_cut" list (none before the first crop)
    char line[SCRIPT_LINE_CHARS + 1];
    while (file.ReadNextLine(line, SCRIPT_LINE_CHARS)) {
        if (IsKeyword(line, "crop")) {
            const long value = CStrToLong(GetToken(line, 1));
            // Both ends clamp to the same entry: -1 and 11 each become 10, and the names that
            // follow are appended to that crop's lists.
            crop = (value < 0 || value >= MAX_CROPS) ? MAX_CROPS - 1 : static_cast<int>(value);
            if (value < 0 || value >= MAX_CROPS)
                damage.Note("crop numbers out of range, read as the last crop");
            // This judges the crop just finished, before the flag is reset for the new one.
            if (!cutListSeen)
                damage.Note("crops without a prefab_cut line");
            cutListSeen = false;
            continue;
        }
        bool known = false;
        for (int l = 0; l < CROP_LISTS; ++l) {
            if (!IsKeyword(line, CROP_LIST_KEYWORDS[l]))
                continue;
            // Set before the capacity test, so a ninth name is noted as surplus and not also as an
            // unknown line.
            known = true;
            if (l == CROP_LISTS - 1)
                cutListSeen = true;
            strCropModels& list = CropTable[crop].List(l);
            if (list.dwCount >= CROP_LIST_MODELS) {
                damage.Note("names past the 8th of a list left out");
                continue;   // a ninth name is ignored
            }
            std::snprintf(list.szNames[list.dwCount], CROP_MODEL_NAME, "%s", GetToken(line, 1));
            ++list.dwCount;
        }
        if (!known)
            damage.SkippedLine(line);
    }
    // No further "crop" line follows the last crop, so its check happens here.
    if (!cutListSeen)
        damage.Note("crops without a prefab_cut line");
    damage.CheckEnd(file);
}

void EPlantGrassMgr::CreateCropPrefabs()
{
    const vm::Float3 position{0.0f, CROP_PREFAB_Y, 0.0f};
    for (strCrop& crop : CropTable) {
        for (int l = 0; l < CROP_LISTS; ++l) {
            strCropModels& list = crop.List(l);
            for (uint32_t i = 0; i < list.dwCount && i < CROP_LIST_MODELS; ++i) {
                // The old handle is overwritten, so a repeated call needs ReleaseCropPrefabs in
                // between.
                list.hPrefabs[i] =
                    Engine.AddObjectFromFile(OBJECT_MESH, list.szNames[i], 128, 0, &position, nullptr, nullptr);
                list.pDscs[i] = FindPlantDsc(list.szNames[i]);
            }
        }
    }
}

void EPlantGrassMgr::ReleaseCropPrefabs()
{
    for (strCrop& crop : CropTable) {
        for (int l = 0; l < CROP_LISTS; ++l) {
            strCropModels& list = crop.List(l);
            // Walks all eight slots regardless of dwCount; unused ones are null and skipped.
            for (HOBJECT& prefab : list.hPrefabs) {
                if (prefab)
                    Engine.DeleteObject(prefab);
                prefab = nullptr;
            }
        }
    }
}

// The result lives in one static buffer that the next call overwrites. Kinds outside 0..9 give an
// empty string, including kind 10, which the table does hold.
const char* EPlantMgr::GetCropName(int32_t cropKind)
{
    static char s_szCropName[CROP_NAME_CHARS];
    s_szCropName[0] = 0;
    if (cropKind >= 0 && cropKind < 10)
        std::snprintf(s_szCropName, sizeof(s_szCropName), "%s", TextMgr.GetText(CROP_NAME_KEYS[cropKind]));
    return s_szCropName;
}
