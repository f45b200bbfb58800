/*
 * Turns delivered goods into money.
 */
#include "ui/SalePage.h"

#include "farm/Stations.h"
#include "world/GameState.h"

namespace SalePage {

int32_t PayOut()
{
    // Read once, before the goods go, so credit and return value agree.
    const int32_t paid = CStations::m_iDeliveredValue;
    g_GameState.Money += paid;
    CStations::TakeDeliveredGoods();
    return paid;
}

} // namespace SalePage
