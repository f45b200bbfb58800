// The hired workers' machines and the crop-dusting plane.
#include "tools/models/SampleModels.h"

namespace xgen {

std::vector<SampleFile> BuildHiredModels()
{
    return {};
}

} // namespace xgen
