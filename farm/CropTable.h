// The crop table: per crop kind the models of its four growth stages and of
// its cut state, each model linked to its plant descriptor. Read once from
// "scripts\crops.txt" at engine start; the prefabs are made at every world
// entry and deleted at every world exit by the grass manager.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "farm/PlantDsc.h"

#include <cstdint>

constexpr int MAX_CROPS = 11;             // crop kinds 0..10
constexpr int CROP_LIST_MODELS = 8;       // names a model list holds
constexpr int CROP_MODEL_NAME = 256;      // characters of a name, the terminating zero included
constexpr int CROP_LISTS = 5;             // prefab0..prefab3 and prefab_cut
constexpr float CROP_PREFAB_Y = -9999.0f; // where the hidden prefabs stand

// One model list of a crop.
struct strCropModels {
    char szNames[CROP_LIST_MODELS][CROP_MODEL_NAME];
    HOBJECT hPrefabs[CROP_LIST_MODELS];
    strPlantDsc* pDscs[CROP_LIST_MODELS];   // entry 0 of PlantDsc when not found
    uint32_t dwCount;
};

struct strCrop {
    strCropModels prefab0;      // growth stages 0..3
    strCropModels prefab1;
    strCropModels prefab2;
    strCropModels prefab3;
    strCropModels prefab_cut;   // after cutting

    // The lists in the order above (0..CROP_LISTS-1).
    strCropModels& List(int index);
};

// Empties all five lists: names empty, prefabs none, descriptors entry 0,
// counts 0.
void ClearCrop(strCrop* crop);
