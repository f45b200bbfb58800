// The plant descriptor table: per plant model its name, the level-of-detail
// model its engine prefab is made from and the placement parameters that the
// grass and crop drawing uses. Read once from "scripts\plants.txt" at engine
// start; the prefabs are made at world entry and deleted at world exit.
#pragma once

#include "core/objects/ObjectHandle.h"

#include <cstdint>

constexpr int PLANT_DSC_NAME = 256;        // characters of a name, the terminating zero included
constexpr int PLANT_DSC_RECORDS = 256;     // records of the table, entry 0 included
constexpr uint32_t MAX_PLANT_DSC = 255;    // the count a "plant" line may not pass (entries 1..254)
constexpr float PLANT_DSC_PREFAB_Y = -999.0f;   // where the hidden prefabs stand

struct strPlantDsc {
    char szName[PLANT_DSC_NAME] = {};      // model (prefab) name, the key of FindPlantDsc
    char szLOD[PLANT_DSC_NAME] = {};       // level-of-detail model the prefab is made from
    HOBJECT hPrefab = nullptr;             // made at world entry
    int32_t random_rotation = 1;           // -1, 0 or 1
    float random_position = 2.0f;          // 0..1 when the script sets it
    float move = 1.0f;                     // 0..1
    float random_height = 0.0f;            // 0..1
};

// Entry 0 is the "none" descriptor and stays at the defaults; failed look-ups
// give it, so a descriptor pointer is never null.
struct strPlantDscTable {
    strPlantDsc Records[PLANT_DSC_RECORDS];
    uint32_t dwCount = 1;
};

extern strPlantDscTable PlantDsc;

// Every record to the defaults, the count 1.
void ClearPlantDscs();
// Reads "scripts\plants.txt"; a missing file leaves the table as it is.
void ReadPlantDscs();
// World entry: a hidden mesh object for each entry with a LOD name.
void CreatePlantDscPrefabs();
// World exit: deletes those objects.
void ReleasePlantDscPrefabs();
// The first entry whose name equals `name` (A-Z folded); entry 0 for none,
// a null or an empty name.
strPlantDsc* FindPlantDsc(const char* name);
