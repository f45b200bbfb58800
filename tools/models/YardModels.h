// The farm-yard models of the sample world "worlds\land.w": the ground, the
// house, the shed, a fence segment, a crate, the yard lamp, the hand cart,
// the yard bell and the marker that world files place invisible objects with.
#pragma once

#include "tools/models/SampleModels.h"

#include <vector>

namespace xgen {

std::vector<SampleFile> BuildYardModels();

} // namespace xgen
