// The page table.
#include "ui/MenuPages.h"

#include "ui/Menu.h"
#include "ui/MenuMainPages.h"
#include "ui/MenuOptionsPages.h"
#include "ui/MenuProfilesPage.h"
#include "ui/MenuTablet.h"
#include "ui/StationPages.h"

namespace {

// Ties menu page numbers to the functions that build a page, react to its clicks and draw its
// extras. FindMenuPage compares numbers and does not index, so rows may stand in any order, but of
// two rows with the same number the later would not be reached. Some pages share functions, such
// as BuildConfirmPage for the quit and save questions, so a change there affects both pages. A
// null last function means the page has nothing to draw before its items.
const strMenuPage PAGES[] = {
    {PAGE_MAIN, "main menu", BuildMainMenuPage, ActOnMainMenuPage, nullptr},
    {PAGE_VIDEO, "video options", BuildVideoPage, ActOnVideoPage, nullptr},
    {PAGE_AUDIO, "audio options", BuildAudioPage, ActOnAudioPage, nullptr},
    {PAGE_GAME_OPTIONS, "game options", BuildGameOptionsPage, ActOnGameOptionsPage, nullptr},
    {PAGE_KEYS, "key bindings", BuildKeysPage, ActOnKeysPage, DrawKeysPage},
    {PAGE_SILO, "silo", BuildSiloPage, ActOnSiloPage, DrawSiloPage},
    {PAGE_SILO_UPGRADES, "silo upgrades", BuildSiloUpgradesPage, ActOnSiloUpgradesPage, DrawSiloPage},
    {PAGE_STORAGE, "seed and fertiliser storage", BuildStoragePage, ActOnStoragePage, DrawStoragePage},
    {PAGE_SILO_OTHER, "silo of two goods", BuildRootCropStorePage, ActOnRootCropStorePage, DrawSiloPage},
    {PAGE_ORCHARD_STORE, "orchard store", BuildOrchardStorePage, ActOnOrchardStorePage, DrawStoragePage},
    {PAGE_FUEL_STATION, "fuel station", BuildFuelStationPage, ActOnFuelStationPage, DrawFuelStationPage},
    {PAGE_FUEL_TANK, "own fuel tank", BuildFuelTankPage, ActOnFuelTankPage, DrawServicePage},
    {PAGE_WORKSHOP, "workshop", BuildWorkshopPage, ActOnWorkshopPage, DrawServicePage},
    {PAGE_BANK, "bank", BuildBankPage, ActOnBankPage, DrawBankPage},
    {PAGE_MACHINE_STORE, "machine store", BuildMachineStorePage, ActOnMachineStorePage, DrawMachineStorePage},
    {PAGE_VEHICLE_SALE, "vehicle sale", BuildVehicleSalePage, ActOnVehicleSalePage, DrawVehicleSalePage},
    {PAGE_SHOP_SEEDS, "shop: seeds", BuildSeedShopPage, ActOnSeedShopPage, DrawSeedShopPage},
    {PAGE_SHOP_ANIMALS, "shop: animals", BuildAnimalShopPage, ActOnAnimalShopPage, DrawAnimalShopPage},
    {PAGE_SHOP_ORCHARD, "shop: orchard", BuildOrchardShopPage, ActOnOrchardShopPage, DrawOrchardShopPage},
    {PAGE_SALE_POINT, "sale point", BuildSalePointPage, ActOnSalePointPage, DrawSalePointPage},
    {PAGE_FIELD_PURCHASE, "field purchase", BuildFieldPurchasePage, ActOnFieldPurchasePage,
     DrawFieldPurchasePage},
    {PAGE_FRUIT_FACTORY, "fruit factory", BuildFruitFactoryPage, ActOnFruitFactoryPage, DrawFruitFactoryPage},
    {PAGE_TRAIN_STATION, "train station", BuildTrainStationPage, ActOnTrainStationPage, DrawTrainStationPage},
    {PAGE_TABLET_OVERVIEW, "tablet: overview", BuildTabletOverview, ActOnTabletOverview, DrawTabletOverview},
    {PAGE_TABLET_FIELDS, "tablet: fields", BuildTabletMapPage, ActOnTabletMapPage, DrawTabletFields},
    {PAGE_TABLET_VEHICLES, "tablet: vehicles", BuildTabletMapPage, ActOnTabletMapPage, DrawTabletVehicles},
    {PAGE_TABLET_CONTRACTS, "tablet: contracts", BuildTabletContracts, ActOnTabletContracts, DrawTabletContracts},
    {PAGE_TABLET_SERVICES, "tablet: services", BuildTabletServices, ActOnTabletServices, DrawTabletServices},
    {PAGE_TABLET_ANIMALS, "tablet: animals", BuildTabletAnimals, ActOnTabletAnimals, DrawTabletAnimals},
    {PAGE_TABLET_BUILDINGS, "tablet: buildings", BuildTabletBuildings, ActOnTabletBuildings, DrawTabletBuildings},
    {PAGE_TABLET_HELP, "tablet: help", BuildTabletHelp, ActOnTabletHelp, DrawTabletHelp},
    {PAGE_PROFILES, "profiles", BuildProfilesPage, ActOnProfilesPage, DrawProfilesPage},
    {PAGE_QUIT_CONFIRM, "quit confirmation", BuildConfirmPage, ActOnConfirmPage, nullptr},
    {PAGE_CAREER_START, "career start", BuildCareerStartPage, ActOnGameStartPage, nullptr},
    {PAGE_FREE_START, "free game start", BuildFreeStartPage, ActOnGameStartPage, nullptr},
    {PAGE_SAVE_CONFIRM, "save confirmation", BuildConfirmPage, ActOnConfirmPage, nullptr},
    {PAGE_WORLD_CHOICE, "world choice", BuildWorldChoicePage, ActOnWorldChoicePage, nullptr},
    {PAGE_MULTIPLAYER, "multiplayer", BuildMultiplayerPage, ActOnMultiplayerPage, nullptr},
    {PAGE_SERVERS_INTERNET, "internet servers", BuildServerListPage, ActOnServerListPage, DrawServerListPage},
    {PAGE_SERVERS_LAN, "LAN servers", BuildServerListPage, ActOnServerListPage, DrawServerListPage},
};

// Null while the table alone decides. The entry belongs to whoever set it and is not copied, so it
// has to stay alive until another call replaces it or clears it.
const strMenuPage* s_pOverride = nullptr;

} // namespace

// Hands out a pointer to the entry itself, either a table row, which lives as long as the program,
// or the override, which lives as long as its owner keeps it. Callers have to expect null.
const strMenuPage* FindMenuPage(int32_t page)
{
    // Asked before the table, so an override can replace a listed page or supply a number the
    // table lacks. Requests for other numbers fall through to the table.
    if (s_pOverride && s_pOverride->m_iPage == page)
        return s_pOverride;
    // The loop variable has to be a reference: its address is returned, and the address of a copy
    // would dangle.
    for (const strMenuPage& entry : PAGES)
        if (entry.m_iPage == page)
            return &entry;
    return nullptr;
}

// There is room for one override. A second call drops the first entry, even when the two are for
// different pages.
void SetMenuPageOverride(const strMenuPage* entry) { s_pOverride = entry; }
