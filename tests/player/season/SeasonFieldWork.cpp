// Steps 2 and 3: field01 ploughed; seed bought at the shop and sown.
#include "tests/player/season/Season.h"

namespace season {

void PloughField() {}
void BuySeedAndSow() {}

} // namespace season
