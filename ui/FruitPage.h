// Stand-in for the menus' fruit-factory page until the menus and HUD work
// builds it: what the page does to the buildings' state, without a page.
// The page pays for the crates the station counts (the stations' work) and
// hands their fruit to the factories here. Main thread only.
#pragma once

#include <cstdint>

namespace FruitPage {

// A delivered crate: its first five fruit amounts (fruit kinds 0..4) join
// the factories' fruit inputs; an amount below 0 adds nothing.
void DeliverCrate(const int32_t* amounts);
// The page's delivery: the fruit of the crates lying at the fruit factory
// (CStations::CountFruitShopCrates) joins the fruit inputs and those crates
// are taken (CStations::TakeDeliveredGoodsAtCurrent). False, and nothing
// done, when no crate lies there.
bool DeliverCratesAtFactory();
// Takes up to `amount` of the product (0 frozen fruit, 1 canned fruit,
// 2 syrup, 3 jam) out of its stock; what was taken (0 for another product).
uint32_t TakeProduct(int32_t product, uint32_t amount);

} // namespace FruitPage
