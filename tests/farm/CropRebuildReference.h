// The field look-ups and the crop rebuild written plainly: every field is
// transformed into its square's local space at every point, every field is
// asked at every 1.3 m step of the walk. The boxed look-ups and the boxed
// rebuild (farm/FieldBoxes.cpp, farm/PlantGrassWork.cpp) must answer
// exactly as these do; the crop rebuild tests and the field drawing
// benchmark compare the two.
#pragma once

#include "farm/PlantGrassMgr.h"
#include "farm/PlantMgr.h"

bool ReferenceFindFieldAt(const EPlantMgr& mgr, const vm::Float3& point, int32_t* index);
strPlant* ReferenceFindPlantAt(EPlantMgr& mgr, const vm::Float3& point, int32_t* fieldIndex);
// The crop walk of `grass` (its camera and crop level) over the fields of
// PlantMgr, into its tables as BuildCropInstances fills them.
void ReferenceBuildCropInstances(EPlantGrassMgr& grass);
