// Steps 4 and 5: the crop ripened; cut, unloaded, carried and sold.
#include "tests/player/season/Season.h"

namespace season {

void WaitForRipeCrop() {}
void HarvestAndSell() {}

} // namespace season
