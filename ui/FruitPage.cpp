/*
 * Adds the fruit of delivered crates to the unsigned stocks of g_FBMgr and takes products out of
 * them. A delivery reads the crates' amounts and books them before the crates are taken.
 */
#include "ui/FruitPage.h"

#include "farm/FBMgr.h"
#include "farm/Stations.h"

#include <algorithm>

namespace FruitPage {

void DeliverCrate(const int32_t* amounts)
{
    if (!amounts)
        return;
    for (int k = 0; k < MAX_FRUIT_KINDS; ++k)
        if (amounts[k] > 0)
            g_FBMgr.m_FruitInput[k] += static_cast<uint32_t>(amounts[k]);
}

bool DeliverCratesAtFactory()
{
    int32_t amounts[STATION_FRUIT_KINDS] = {};
    if (!CStations::CountFruitShopCrates(amounts))
        return false;
    DeliverCrate(amounts);
    CStations::TakeDeliveredGoodsAtCurrent();
    return true;
}

uint32_t TakeProduct(int32_t product, uint32_t amount)
{
    if (product < 0 || product >= FB_PRODUCTS)
        return 0;
    uint32_t& stock = g_FBMgr.m_ProductStock[product];
    // Capping at the stock keeps the unsigned subtraction from wrapping: 50 asked of 30 gives 30
    // and leaves 0.
    const uint32_t taken = std::min(stock, amount);
    stock -= taken;
    return taken;
}

} // namespace FruitPage
