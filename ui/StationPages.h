// What the station pages share (silos, storage, machine store and sale,
// shops, bank, fuel and workshop, fruit chain): the quest's "enter_shop"
// continuation that their builders make first, the panel they draw before
// their items, and the money rule of their charges and payments. The pages'
// own units (ui/BankPage.cpp, ui/FuelPages.cpp, ...) use these; the page
// table (ui/MenuPages.cpp) names the pages' functions.
#pragma once

#include <cstddef>
#include <cstdint>

class EMenu;
struct EMenuItem;
struct strObject;
struct strVehicleDsc;

// A quest waiting at "enter_shop" goes on with its next command; nothing
// otherwise. Every station builder but the sale point's and the field
// purchase's calls this first.
void ContinueShopQuest();

// The panel of a station page in reference units: horizontal sizes in
// vertical units (ScaleY) either side of the screen's middle (512 ScaleX).
struct strStationPanel {
    float halfWidth = 450.0f;
    float rightWidth = 0.0f;   // right of the middle when above 0, else halfWidth
    float barTop = 84.0f;      // the title bar
    float bodyTop = 108.0f;    // the body, down to bottom
    float bottom = 696.0f;
};
// The panel's left edge in pixels.
float StationPanelLeft(const strStationPanel& panel);
// What a station page draws before its items: the dark overlay over the
// screen (when darken), the title bar in PanelColors[0] and the body in
// PanelColors[2] (the HUD's box), the title key's text in upper case at
// (left + 20, bar top + 2), 15 high, in PanelColors[3], and the line (when
// given), centred 32 below the body's top in PanelColors[0], 13 high.
void DrawStationPage(EMenu& menu, const char* titleKey, bool darken, const char* line,
                     const strStationPanel& panel = {});

// The crop pictures first..first+count-1 of the HUD, size x size, one
// below the other step apart from (left + x, top); reference units, x and
// size in vertical units.
void DrawCropIcons(int first, int count, float left, float x, float top, float step, float size);

// A goods row of the silo and storage pages, in reference units from the
// panel's left edge (pixels), x in vertical units: the name with a full
// stop at (left + 140, y), the line 20 below, both plain labels in
// PanelColors[0], and the centred button on a box at (left + 640, y + 14).
void AddGoodsRow(EMenu& menu, float left, float y, const char* name, const char* line, const char* button,
                 bool disabled);
// The row of the goods row whose button has the id, the rows' ids running
// three a row from firstId; -1 for any other id or a row not below count.
int GoodsRowOfButton(int32_t id, int32_t firstId, int count);

// Money is whole: a charge or payment worked out in floating point is
// truncated toward zero (held to the int32 range).
int32_t MoneyAmount(float amount);
void ChargeMoney(float amount);
void PayMoney(float amount);

// The centre of a station page's item column and the button and label
// calls of its items (ScaleY units for y; x at 512 ScaleX).
int32_t AddStationLabel(EMenu& menu, const char* text, float y, uint32_t colour = 0);
int32_t AddStationButton(EMenu& menu, const char* text, float y, float boxFraction, bool disabled);

// Page 40, the bank (ui/BankPage.cpp): three loans and two ways of paying
// back; the loan and the money are drawn below the title.
void BuildBankPage(EMenu& menu);
void ActOnBankPage(EMenu& menu, const EMenuItem& item);
void DrawBankPage(EMenu& menu);

// Pages 20, 30 and 35 (ui/FuelPages.cpp) serve the vehicle the player
// drives and close at once without one: the fuel station (refuel at 1.5 a
// litre, 1000 litres for the home tank for 1200), the home fuel tank (a free
// refuel from the home stock, a wash) and the workshop (repair for 20 % of
// the list price times the wear, a wash).
void BuildFuelStationPage(EMenu& menu);
void ActOnFuelStationPage(EMenu& menu, const EMenuItem& item);
void DrawFuelStationPage(EMenu& menu);
void BuildFuelTankPage(EMenu& menu);
void ActOnFuelTankPage(EMenu& menu, const EMenuItem& item);
void BuildWorkshopPage(EMenu& menu);
void ActOnWorkshopPage(EMenu& menu, const EMenuItem& item);
// Pages 30 and 35: the panel and its title, without the dark overlay.
void DrawServicePage(EMenu& menu);

// The machine store's and the vehicle sale's lists show five rows from the
// first: a wheel step since the page was built moves the first row by one
// (down while five more rows follow, up while above the top), then the page
// is built again; the wheel position is kept either way.
void ScrollStationList(EMenu& menu, uint32_t& first, uint32_t count, int32_t page);
// The list can move down one row: at least five rows and more below them.
bool StationListCanGoDown(uint32_t first, uint32_t count);

// The money (thousands grouped) with the currency picture at the right end
// of the panel's title bar.
void DrawStationMoney(const strStationPanel& panel = {});

// A machine's figures as the machine store and the vehicle sale show them,
// later rules replacing earlier ones: a tractor's power, tank and gearbox, a
// combine's capacity before them, then the capacity alone for a grain
// trailer, a spreader or sprayer and a seeder; empty for the others.
void VehicleFiguresLine(const strVehicleDsc& dsc, char* line, size_t size);

// Page 54, the vehicle sale (ui/VehicleSalePage.cpp): the owned vehicles at
// the machine shop, five rows at a time, each sold for 70 % of its price,
// less half its wear, plus up to 25 % through the dealer bonus. What a
// vehicle sells for now.
float VehicleSalePrice(const strObject& object);
void BuildVehicleSalePage(EMenu& menu);
void ActOnVehicleSalePage(EMenu& menu, const EMenuItem& item);
void DrawVehicleSalePage(EMenu& menu);

// Page 65, the sale point, and page 70, the field purchase
// (ui/SalePointPage.cpp): the goods delivered at the station sold for their
// value; the field the player stands at bought as a field or an orchard.
void BuildSalePointPage(EMenu& menu);
void ActOnSalePointPage(EMenu& menu, const EMenuItem& item);
void DrawSalePointPage(EMenu& menu);
void BuildFieldPurchasePage(EMenu& menu);
void ActOnFieldPurchasePage(EMenu& menu, const EMenuItem& item);
void DrawFieldPurchasePage(EMenu& menu);

// Pages 8, 9 and 11 (ui/SiloPages.cpp): the current silo's grain (8) or
// potatoes and beets (11), loaded into the hitched trailer once the menu
// closes; the bin upgrades of the silo within reach of the spout (9).
void BuildSiloPage(EMenu& menu);
void ActOnSiloPage(EMenu& menu, const EMenuItem& item);
void BuildSiloUpgradesPage(EMenu& menu);
void ActOnSiloUpgradesPage(EMenu& menu, const EMenuItem& item);
void BuildRootCropStorePage(EMenu& menu);
void ActOnRootCropStorePage(EMenu& menu, const EMenuItem& item);
// The three pages' panel, title and the goods' pictures.
void DrawSiloPage(EMenu& menu);

// Pages 10 and 12 (ui/StoragePages.cpp): the farm storage fills the machine
// the player uses (the driven one, or the one hitched to it) with seed and
// fertiliser (10) or orchard seedlings (12), and takes its load back; the
// menu closes without such a machine.
void BuildStoragePage(EMenu& menu);
void ActOnStoragePage(EMenu& menu, const EMenuItem& item);
void BuildOrchardStorePage(EMenu& menu);
void ActOnOrchardStorePage(EMenu& menu, const EMenuItem& item);
void DrawStoragePage(EMenu& menu);

// Pages 60, 61 and 62 (ui/ShopPages.cpp), the shop's tabs: seed of the ten
// crops, then fertiliser, animals, the weather station and two animal
// supplies, then tree seedlings; prices times the menu's PriceLevel and the
// dealer's discount. Purchases of page 61 grow the dealer bonus.
void BuildSeedShopPage(EMenu& menu);
void ActOnSeedShopPage(EMenu& menu, const EMenuItem& item);
void DrawSeedShopPage(EMenu& menu);
void BuildAnimalShopPage(EMenu& menu);
void ActOnAnimalShopPage(EMenu& menu, const EMenuItem& item);
void DrawAnimalShopPage(EMenu& menu);
void BuildOrchardShopPage(EMenu& menu);
void ActOnOrchardShopPage(EMenu& menu, const EMenuItem& item);
void DrawOrchardShopPage(EMenu& menu);

// Pages 75 and 76 (ui/FruitPages.cpp): the fruit factory delivers the crates
// lying at it into its fruit inputs, loads its products onto the lorry there
// or unloads it; the train station buys the lorry's products. Both act on
// the lorry the stations choose and close the menu.
void BuildFruitFactoryPage(EMenu& menu);
void ActOnFruitFactoryPage(EMenu& menu, const EMenuItem& item);
void DrawFruitFactoryPage(EMenu& menu);
void BuildTrainStationPage(EMenu& menu);
void ActOnTrainStationPage(EMenu& menu, const EMenuItem& item);
void DrawTrainStationPage(EMenu& menu);

// Page 50, the machine store (ui/MachineStorePage.cpp): the machines of the
// chosen category at the dealer's discount, delivered at the shop's markers.
void BuildMachineStorePage(EMenu& menu);
void ActOnMachineStorePage(EMenu& menu, const EMenuItem& item);
void DrawMachineStorePage(EMenu& menu);
