// Field coverings: painting, the probe and the field passes.
#include "farm/PlantMgr.h"
