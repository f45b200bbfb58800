// The stations of the sample world through the game's own window, input and
// frames (fixed frame time and seed, free play): the player stands at a
// station on foot or drives "tractor01" to it, Enter opens its page and
// clicks buy, sell, load and pay exactly as the pages' prices say. Each
// step starts from 20 000 of money, no loan and a dealer bonus of 0.
// Pictures of every page go to the output folder.
#include "tests/multiplayer/SentRecords.h"
#include "tests/player/MenuPointer.h"

#include "core/base/TextMgr.h"
#include "core/objects/FinalizeObject.h"
#include "core/objects/Object.h"
#include "farm/AnimalMgr.h"
#include "farm/FBMgr.h"
#include "farm/PlantMgr.h"
#include "farm/SiloMgr.h"
#include "farm/Stations.h"
#include "farm/TreeDefs.h"
#include "player/Player.h"
#include "render/meshes/MeshSockets.h"
#include "world/GameState.h"
#include "world/ProfileMgr.h"
#include "world/SaveMgr.h"
#include "core/objects/ObjectSlots.h"
#include "tests/TestUserFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>
#include <string>

namespace playtest {

void Frames(int count) { MainLoopFrames(count, std::chrono::milliseconds(1)); }

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr int SECOND = 30;   // frames
constexpr int CMD_FORWARD = 3;

// Money 20 000, no loan, dealer bonus 0: the record every step starts from.
void FreshMoney()
{
    g_GameState.Money = 20000;
    g_GameState.Loan = 0;
    Player.m_fStatistics[SKILL_DEALER] = 0.0f;
}

// The page closed and the player on foot.
void OnFoot()
{
    if (Menu.m_bOn) {
        Menu.Off();
        Frames(2);
    }
    // Out at once beside the door, as the menus take him out: the stations'
    // buildings may stand at the door's side.
    if (Player.m_bJazda) {
        Player.GetOut(nullptr);
        ASSERT_EQ(Player.m_bJazda, 0);
        Frames(2);
    }
}

// The player on foot beside the station until it is current.
void StandAt(const char* name, int32_t kind)
{
    ASSERT_NO_FATAL_FAILURE(OnFoot());
    const HOBJECT station = Engine.FindObjectByName(name, false, false);
    ASSERT_TRUE(station) << name;
    vm::Float3 at = station->vPosition;
    at.x += 1.0f;
    at.y += 1.8f;
    Player.TeleportTo(&at);
    ASSERT_GE(FramesUntil(5 * SECOND, [&] { return CurrentStationKind() == kind; }), 0)
        << name << ": the player at " << Player.m_hObject->vPosition.x << ", " << Player.m_hObject->vPosition.z
        << " (" << Player.m_vPosition.x << ", " << Player.m_vPosition.z << "), object " << Player.m_hObject->szName
        << ", driving " << int(Player.m_bJazda) << ", station " << CStations::m_iCurrentStation << " at "
        << int(CStations::m_bAtStation);
}

// The player on foot 4 m south of the point, a second later.
void GoNear(const vm::Float3& point)
{
    vm::Float3 near{point.x, point.y + 1.8f, point.z - 4.0f};
    Player.TeleportTo(&near);
    Frames(SECOND);
}

// "tractor01" stood 2 m east of the point, alone, and driven by the player
// until the station of the kind is current; null when it cannot be.
HOBJECT DriveToPoint(const vm::Float3& point, int32_t kind, const char* name)
{
    OnFoot();
    const HOBJECT tractor = Engine.FindObjectByName("tractor01", false, false);
    EXPECT_TRUE(tractor && tractor->hTruck) << name;
    if (!tractor || !tractor->hTruck)
        return nullptr;
    if (tractor->hTruck->hRearPartner)
        Physics.Odczep(tractor, false);
    GoNear(point);
    strOrientation north;
    const vm::Float3 forward{0.0f, 0.0f, 1.0f};
    SetOrientationDirection(&forward, &north);
    Place(tractor, {point.x + 2.0f, 0.0f, point.z}, north);
    Frames(SECOND);
    ClimbInto(tractor);
    EXPECT_GE(FramesUntil(5 * SECOND, [&] { return CurrentStationKind() == kind; }), 0)
        << name << ": the tractor at " << tractor->vPosition.x << ", " << tractor->vPosition.z;
    return tractor;
}

// The same beside the station object of the name.
HOBJECT DriveTo(const char* name, int32_t kind)
{
    const HOBJECT station = Engine.FindObjectByName(name, false, false);
    EXPECT_TRUE(station) << name;
    return station ? DriveToPoint(station->vPosition, kind, name) : nullptr;
}

// Enter opens the page: a picture before and one of the page, which differ
// in at least a quarter of their pixels.
void OpenByEnter(int32_t page, const std::string& name)
{
    const std::string output = PLAYER_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);
    // The last press is let go as the game sees it, or this one reads as held.
    EXPECT_TRUE(frametest::HandleMessagesUntil([] { return CommandMgr.m_KeyStates[ENTER_KEY_CODE] == 0; }));
    ASSERT_GE(FramesUntil(10, [] { return Player.m_bEnterKeyLatch == 0; }), 0);
    const Picture before = Shoot(output + "/" + name + "_before_enter.png");
    const int opened = PressEnterForAPage();
    ASSERT_GE(opened, 0) << name << ": active " << int(g_Settings.GameActive) << ", start-up frame "
                         << MainGame.m_StartupFrames << ", latch " << int(Player.m_bEnterKeyLatch) << ", station " << CurrentStationKind() << ", save pending "
                         << int(SaveMgr.m_bSavePending) << ", sleeping " << int(Player.m_bSleeping);
    ExpectPage(page);
    Frames(SECOND);
    const Picture shown = Shoot(output + "/" + name + "_page.png");
    EXPECT_GT(DifferingPixels(before, shown, 16), static_cast<size_t>(WIDTH * HEIGHT / 4)) << name;
}

// On foot at the station, from a fresh record.
void OpenByEnter(const char* station, int32_t kind, int32_t page, const std::string& name)
{
    ASSERT_NO_FATAL_FAILURE(StandAt(station, kind));
    FreshMoney();
    ASSERT_NO_FATAL_FAILURE(OpenByEnter(page, name));
}

// The first enabled button showing the key's text at or below the last
// label that names `name`: the button of a list's row; null when none.
const EMenuItem* ButtonOfRow(const char* name, const char* key)
{
    const EMenuItem* row = nullptr;
    for (const EMenuItem* item = Menu.m_pItems; item; item = item->m_pNext)
        if (item->m_iType == MENU_LABEL && std::strstr(item->m_szText, name))
            row = item;
    const EMenuItem* button = nullptr;
    for (int n = 0; const EMenuItem* item = row ? ItemStartingWith(key, n) : nullptr; ++n)
        if (item->m_fY >= row->m_fY && (!button || item->m_fY < button->m_fY))
            button = item;
    return button;
}

// A lorry for the fruit chain, which the sample world does not sell: the
// bale trailer's model under a lorry's description ("truck_only"), written
// into the test's copy of the game folder before the game opens.
constexpr char LORRY_MESH[] = "prefabs\\pojazdy\\lorry01\\lorry_nocenter.x";

void WriteFixtureLorry()
{
    namespace fs = std::filesystem;
    const std::string folder = plat::NativePath("prefabs\\pojazdy\\lorry01");
    fs::create_directories(folder);
    fs::copy_file(plat::NativePath("prefabs\\pojazdy\\trailer01\\trailer_nocenter.x"), folder + "/lorry_nocenter.x",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(plat::NativePath("prefabs\\pojazdy\\trailer01\\wheel.x"), folder + "/wheel.x",
                  fs::copy_options::overwrite_existing);
    testsupport::WriteWholeFile(plat::NativePath("scripts\\vehicles\\lorry_fixture.txt"),
                                "Vehicle Lorry L-1\r\n"
                                "prefab prefabs\\pojazdy\\lorry01\\lorry_nocenter.x\r\n"
                                "tag Lorry L-1\r\n"
                                "przyczepa\r\n"
                                "truck_only\r\n"
                                "Price 30000\r\n"
                                "Mass 900\r\n"
                                "wheel prefabs\\pojazdy\\lorry01\\wheel.x wheel_fl 1\r\n"
                                "wheel prefabs\\pojazdy\\lorry01\\wheel.x wheel_fr 1\r\n"
                                "wheel prefabs\\pojazdy\\lorry01\\wheel.x wheel_rl 1\r\n"
                                "wheel prefabs\\pojazdy\\lorry01\\wheel.x wheel_rr 1\r\n"
                                "hak hak\r\n");
}

class StationPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(WriteFixtureLorry());
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane station play test", 29, WIDTH, HEIGHT, FRAME_TIME));
        ASSERT_NO_FATAL_FAILURE(DrawUntilWorldReady());
        ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());
        g_GameState.FreePlayFlag = 1;   // the quest script stands still; the small loans are offered
    }
    static void TearDownTestSuite() { CloseSampleGame(); }
};

TEST_F(StationPlay, ALoanIsTakenAndPaidBackAtTheBank)
{
    const HOBJECT bank = Engine.FindObjectByName("shop_bank01", false, false);
    ASSERT_TRUE(bank);
    bool registered = false;
    for (uint32_t i = 0; i < CStations::m_dwStations; ++i)
        if (CStations::m_Stations[i].hObject == bank) {
            registered = true;
            EXPECT_EQ(CStations::m_Stations[i].kind, STATION_BANK);
            EXPECT_FLOAT_EQ(CStations::m_Stations[i].fRadius, 5.0f);
        }
    EXPECT_TRUE(registered);

    ASSERT_NO_FATAL_FAILURE(OpenByEnter("shop_bank01", STATION_BANK, PAGE_BANK, "bank"));

    const std::string loan = std::string(TextMgr.GetText(">MS49")) + " 50 000 " + TextMgr.GetText(">M09");
    ASSERT_NO_FATAL_FAILURE(Click(loan.c_str()));
    EXPECT_EQ(g_GameState.Loan, 50000);
    EXPECT_EQ(g_GameState.Money, 70000);
    ExpectPage(PAGE_BANK);
    ASSERT_NO_FATAL_FAILURE(Click(">MS50"));
    EXPECT_EQ(g_GameState.Loan, 0);
    EXPECT_EQ(g_GameState.Money, 20000);
    Shoot(std::string(PLAYER_TEST_OUTPUT_DIR) + "/bank_paid_back.png");
}

TEST_F(StationPlay, SeedACowAndSeedlingsAreBoughtAtTheAgriculturalShop)
{
    ASSERT_NO_FATAL_FAILURE(OpenByEnter("shop_agro01", STATION_AGRO_SHOP, PAGE_SHOP_SEEDS, "shop"));

    // The top row's button buys crop 0's seed.
    const float seedBefore = CStations::m_fSeeds[0];
    ASSERT_NO_FATAL_FAILURE(ClickItem(ItemStartingWith(">MS52")));
    EXPECT_EQ(g_GameState.Money, 20000 - static_cast<int32_t>(50.0f * PlantMgr.m_fCropPriceFactor[0]));
    EXPECT_GT(CStations::m_fSeeds[0], seedBefore);
    Shoot(std::string(PLAYER_TEST_OUTPUT_DIR) + "/shop_seed_bought.png");

    // The animals' tab: a cow for 1 500 while the herd is below the cowshed's
    // first limit.
    FreshMoney();
    ASSERT_NO_FATAL_FAILURE(Click(">MP68"));
    ExpectPage(PAGE_SHOP_ANIMALS);
    Frames(2);
    Shoot(std::string(PLAYER_TEST_OUTPUT_DIR) + "/shop_animals_page.png");
    const int32_t cows = CAnimalMgr::m_iCount[ANIMAL_COW];
    ASSERT_LT(cows, 5);
    const std::string cow = std::string(TextMgr.GetText(">NT14")) + " 1 " + TextMgr.GetText(">NT15");
    ASSERT_NO_FATAL_FAILURE(ClickItem(ItemStartingWith(cow.c_str())));
    EXPECT_EQ(g_GameState.Money, 20000 - 1500);
    EXPECT_EQ(CAnimalMgr::m_iCount[ANIMAL_COW], cows + 1);

    // The orchard tab: the top row's ten seedlings at ten times the kind's
    // price.
    FreshMoney();
    ASSERT_NO_FATAL_FAILURE(Click(">MP67a"));
    ExpectPage(PAGE_SHOP_ORCHARD);
    Frames(2);
    Shoot(std::string(PLAYER_TEST_OUTPUT_DIR) + "/shop_orchard_page.png");
    const int32_t seedlings = TreeDefs::SeedlingStock[0];
    ASSERT_NO_FATAL_FAILURE(ClickItem(ItemStartingWith(">MS52a")));
    EXPECT_EQ(TreeDefs::SeedlingStock[0], seedlings + 10);
    EXPECT_EQ(g_GameState.Money, 20000 - static_cast<int32_t>(TreeDefs::Defs[0].fPrice * 10.0f));
}

// At the fuel station in "tractor01": the tank filled for 1.5 a litre (the
// whole part), then 1 000 litres for the home tank for 1 200.
TEST_F(StationPlay, TheFuelStationFillsTheTractorAndTheHomeTank)
{
    const HOBJECT tractor = DriveTo("shop_fuel01", STATION_FUEL);
    ASSERT_TRUE(tractor);
    strTruck& t = *tractor->hTruck;
    t.fFuel = 20.0f;
    FreshMoney();
    ASSERT_NO_FATAL_FAILURE(OpenByEnter(PAGE_FUEL_STATION, "fuel_station"));
    const float fuel = t.fFuel;
    ASSERT_NO_FATAL_FAILURE(ClickItem(ItemStartingWith(">MS40")));
    EXPECT_NEAR(t.fFuel, t.pDsc->Tank, 0.05f);
    EXPECT_EQ(g_GameState.Money, 20000 - static_cast<int32_t>(1.5f * (t.pDsc->Tank - fuel)));

    FreshMoney();
    CStations::m_fHomeFuel = 500.0f;
    ShowPageNow(Menu, PAGE_FUEL_STATION);
    const std::string batch = std::string(TextMgr.GetText(">MS40")) + " 1000";
    ASSERT_NO_FATAL_FAILURE(ClickItem(ItemStartingWith(batch.c_str())));
    EXPECT_EQ(g_GameState.Money, 20000 - 1200);
    EXPECT_FLOAT_EQ(CStations::m_fHomeFuel, 1500.0f);
}

// At the home tank in "tractor01": a refuel from the home stock, then a wash.
TEST_F(StationPlay, TheHomeTankRefuelsAndWashesTheTractor)
{
    g_FBMgr.SetUpgradeLevel(FB_KIND_GAS_STATION, 1);
    const HOBJECT tractor = DriveTo("shop_home_fuel01", STATION_HOME_FUEL);
    ASSERT_TRUE(tractor);
    strTruck& t = *tractor->hTruck;
    t.fFuel = 30.0f;
    CStations::m_fHomeFuel = 1000.0f;
    FreshMoney();
    ASSERT_NO_FATAL_FAILURE(OpenByEnter(PAGE_FUEL_TANK, "home_tank"));
    const float fuel = t.fFuel;
    ASSERT_NO_FATAL_FAILURE(Click(">MS47"));
    EXPECT_NEAR(t.fFuel, t.pDsc->Tank, 0.05f);
    EXPECT_NEAR(CStations::m_fHomeFuel, 1000.0f - (t.pDsc->Tank - fuel), 0.05f);
    EXPECT_EQ(g_GameState.Money, 20000);
    EXPECT_EQ(Menu.m_bOn, 0);

    tractor->fDirt = 0.8f;
    ASSERT_NO_FATAL_FAILURE(OpenByEnter(PAGE_FUEL_TANK, "home_tank_again"));
    ASSERT_NO_FATAL_FAILURE(Click(">NT51"));
    EXPECT_LT(tractor->fDirt, 0.001f);
    EXPECT_EQ(Menu.m_bOn, 0);
}

// At the silo's spout with "graintrailer01" hitched: the wheat row's button
// closes the page with the loading started; the upgrades tab builds the
// corn bin for 5 000.
TEST_F(StationPlay, TheSiloLoadsTheTrailerAndBuildsABin)
{
    ASSERT_NO_FATAL_FAILURE(OnFoot());
    const HOBJECT silo = Engine.FindObjectByName("silo", false, false);
    const HOBJECT tractor = Engine.FindObjectByName("tractor01", false, false);
    const HOBJECT trailer = Engine.FindObjectByName("graintrailer01", false, false);
    ASSERT_TRUE(silo && tractor && trailer && trailer->hTruck);
    vm::Float3 spout;
    ASSERT_TRUE(GetObjectSocket(silo, "wsyp", &spout, nullptr));
    StandInLine(tractor, trailer, spout);
    Frames(SECOND);
    Physics.Zaczep(tractor, trailer);
    ASSERT_NO_FATAL_FAILURE(ClimbInto(tractor));
    ASSERT_GE(FramesUntil(SECOND, [] { return Player.m_bAtLoadingSilo == 1; }), 0);
    FreshMoney();
    ASSERT_NO_FATAL_FAILURE(OpenByEnter(PAGE_SILO, "silo"));
    ASSERT_NO_FATAL_FAILURE(ClickItem(ItemStartingWith(">MS07", 0)));
    EXPECT_EQ(Menu.m_bOn, 0);
    EXPECT_EQ(SiloMgr::m_bLoading, 1);
    EXPECT_EQ(SiloMgr::m_iLoadingKind, 0);

    ASSERT_NO_FATAL_FAILURE(OpenByEnter(PAGE_SILO, "silo_again"));
    ASSERT_NO_FATAL_FAILURE(Click(">MS03"));
    ExpectPage(PAGE_SILO_UPGRADES);
    Frames(2);
    Shoot(std::string(PLAYER_TEST_OUTPUT_DIR) + "/silo_upgrades_page.png");
    ASSERT_EQ(SiloMgr::m_Silos[0].iLevel[1], -1);
    ClearLog();
    ASSERT_NO_FATAL_FAILURE(ClickItem(ItemStartingWith(">MS17")));
    EXPECT_EQ(g_GameState.Money, 20000 - 5000);
    EXPECT_EQ(SiloMgr::m_Silos[0].iLevel[1], 0);
    EXPECT_EQ(testsupport::LinesStarting(testsupport::ReadWholeFile(plat::NativePath("!console.txt")), "Silo dokupuje"),
              1);
}

// Three round bales and a wrapped one on "trailer01", unhitched from
// "loader01" and stood at the bale buyer: the sale pays 3 x 200 + 300, the
// bales go, the trailer and the loader stay.
TEST_F(StationPlay, TheBaleBuyerTakesTheBalesOffTheTrailer)
{
    const HOBJECT buyer = Engine.FindObjectByName("bale_buyer01", false, false);
    const HOBJECT trailer = Engine.FindObjectByName("trailer01", false, false);
    const HOBJECT tractor = Engine.FindObjectByName("loader01", false, false);
    ASSERT_TRUE(buyer && trailer && trailer->hTruck && tractor && tractor->hTruck);
    ASSERT_NO_FATAL_FAILURE(OnFoot());
    if (tractor->hTruck->hRearPartner == trailer)
        Physics.Odczep(tractor, false);
    GoNear(buyer->vPosition);
    strOrientation north;
    const vm::Float3 forward{0.0f, 0.0f, 1.0f};
    SetOrientationDirection(&forward, &north);
    const vm::Float3 at{buyer->vPosition.x + 8.0f, 0.0f, buyer->vPosition.z};
    Place(trailer, at, north);
    Frames(SECOND);
    ASSERT_LT(HorizontalDistance(trailer->vPosition, at), 0.5f);
    // Side by side along the bed, dropped from just above it.
    const vm::Float3 bed{(trailer->vMeshMin.x + trailer->vMeshMax.x) * 0.5f, trailer->vMeshMax.y + 0.9f,
                         (trailer->vMeshMin.z + trailer->vMeshMax.z) * 0.5f};
    HOBJECT bales[4] = {};
    for (int i = 0; i < 4; ++i) {
        const vm::Float3 above{trailer->vPosition.x + bed.x, trailer->vPosition.y + bed.y,
                               trailer->vPosition.z + bed.z + 1.5f * (i - 1.5f)};
        bales[i] = Engine.AddObjectFromFile(OBJECT_MESH, "prefabs\\pojazdy\\baller01_A\\hay.X", 1, 0, &above, nullptr,
                                            nullptr);
        ASSERT_TRUE(bales[i]);
        Physics.AddPhysicsObject(bales[i], nullptr);
    }
    bales[3]->fShaderValue = 1.0f;   // wrapped
    Frames(2 * SECOND);
    ASSERT_NO_FATAL_FAILURE(OpenByEnter("bale_buyer01", STATION_BALE_BUYER, PAGE_SALE_POINT, "bale_buyer"));
    EXPECT_EQ(CStations::m_iDeliveredValue, 900) << "the bales at " << [&] {
        std::string at;
        for (HOBJECT bale : bales)
            at += std::to_string(bale->vPosition.x) + "," + std::to_string(bale->vPosition.y) + "," +
                  std::to_string(bale->vPosition.z) + " ";
        return at;
    }() << "; the trailer at " << trailer->vPosition.x << "," << trailer->vPosition.z;
    ASSERT_NO_FATAL_FAILURE(ClickItem(ItemStartingWith(">NT34")));
    EXPECT_EQ(g_GameState.Money, 20000 + 900);
    Frames(5);
    for (HOBJECT bale : bales)
        EXPECT_FALSE(bale->bActive && !bale->bDeleteMe);
    EXPECT_TRUE(trailer->bActive && !trailer->bDeleteMe);
    EXPECT_TRUE(tractor->bActive && !tractor->bDeleteMe);
}

// On foot on "field02": the page prices it by area and soil class, the
// button buys it and the row is sent to the other players.
TEST_F(StationPlay, AFieldIsBoughtOnFoot)
{
    ASSERT_NO_FATAL_FAILURE(OnFoot());
    const HOBJECT field = Engine.FindObjectByName("field02", false, false);
    ASSERT_TRUE(field);
    vm::Float3 at = field->vPosition;
    at.y += 20.0f;
    EPlantMgr::ProjectToGround(&at);
    at.y += 1.8f;
    Player.TeleportTo(&at);
    // The field is found among the fields drawn: frames are drawn here.
    Frames(15);
    DrawFrames(2);
    ASSERT_GE(FramesUntil(5 * SECOND, [] { return Player.m_bOnBuyableField == 1; }), 0)
        << "the player at " << Player.m_vPosition.x << ", " << Player.m_vPosition.z << " on row "
        << PlantMgr.m_dwCurrentField;
    const uint32_t row = PlantMgr.m_dwCurrentField;
    ASSERT_LT(row, static_cast<uint32_t>(MAX_GRASS));
    ASSERT_EQ(PlantMgr.m_Grass[row].bBought, 0);
    FreshMoney();
    ASSERT_NO_FATAL_FAILURE(OpenByEnter(PAGE_FIELD_PURCHASE, "field_purchase"));
    const float factors[] = {1.4f, 1.2f, 1.0f, 0.85f, 0.7f};
    const float price =
        std::max(PlantMgr.m_FieldState[row].fAreaHa * 10000.0f * factors[PlantMgr.m_Grass[row].bySoilClass], 500.0f);
    multitest::SentRecords sent;
    ASSERT_NO_FATAL_FAILURE(Click(">MS93"));
    EXPECT_EQ(g_GameState.Money, 20000 - static_cast<int32_t>(price));
    EXPECT_EQ(PlantMgr.m_Grass[row].bBought, 1);
    const std::vector<multitest::SentRecord> bought = sent.OfType(513);
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0].U32(4), row);
    EXPECT_EQ(bought[0].Byte(8), 0);
}

// At the yard storage in "tractor01" with "seeder01" on its three-point
// linkage: a row's button fills the seeder from crop 0's stock, the unload
// button puts the whole load back.
TEST_F(StationPlay, TheYardStorageLoadsAndUnloadsTheSeeder)
{
    const HOBJECT seeder = Engine.FindObjectByName("seeder01", false, false);
    ASSERT_TRUE(seeder && seeder->hTruck);
    const HOBJECT tractor = DriveTo("shop_magazine01", STATION_NONE);
    ASSERT_TRUE(tractor);
    strTruck& t = *tractor->hTruck;
    const vm::Float3 linkage = ModelToWorld(tractor, t.Zaczep3P.vLocal);
    Place(seeder, Along(linkage, tractor->Orientation.vForward, -(seeder->hTruck->Zaczep3P.vLocal.z + 0.3f)),
          tractor->Orientation);
    Frames(2);
    Physics.Zaczep3P(tractor, seeder);
    ASSERT_EQ(t.hRearPartner, seeder);
    ASSERT_GE(FramesUntil(5 * SECOND, [] { return CurrentStationKind() == STATION_STORAGE; }), 0);
    strTruck& s = *seeder->hTruck;
    s.CargoMass = 0.0;
    s.CargoFill = 0.0;
    CStations::m_fSeeds[0] = 500.0f;
    FreshMoney();
    ASSERT_NO_FATAL_FAILURE(OpenByEnter(PAGE_STORAGE, "storage"));
    ASSERT_NO_FATAL_FAILURE(ClickItem(ItemStartingWith(">MS32")));
    EXPECT_GT(s.CargoMass, 0.0);
    EXPECT_NEAR(CStations::m_fSeeds[0] + s.CargoMass, 500.0, 0.01);
    EXPECT_EQ(s.iCargoKind, 0);
    Shoot(std::string(PLAYER_TEST_OUTPUT_DIR) + "/storage_loaded.png");
    ASSERT_NO_FATAL_FAILURE(Click(">MS31"));
    EXPECT_EQ(s.CargoMass, 0.0);
    EXPECT_NEAR(CStations::m_fSeeds[0], 500.0f, 0.01f);
    EXPECT_EQ(g_GameState.Money, 20000);
}

// At the home workshop (car service level 1) in "tractor01" with
// "graintrailer01" hitched, both a quarter worn: the repair costs 0.2 x the
// tractor's price x its wear and leaves both unworn.
TEST_F(StationPlay, TheWorkshopRepairsTheTractorAndItsTrailer)
{
    // The first level's building stands in the old one's place.
    const HOBJECT workshop = Engine.FindObjectByName("workshop01", false, false);
    ASSERT_TRUE(workshop);
    const vm::Float3 at = workshop->vPosition;
    g_FBMgr.SetUpgradeLevel(FB_KIND_CAR_SERVICE, 1);
    const HOBJECT trailer = Engine.FindObjectByName("graintrailer01", false, false);
    ASSERT_TRUE(trailer && trailer->hTruck);
    const HOBJECT tractor = DriveToPoint(at, STATION_HOME_WORKSHOP, "workshop01");
    ASSERT_TRUE(tractor);
    StandInLine(tractor, trailer, Along(tractor->vPosition, tractor->Orientation.vForward, -5.0f));
    Frames(SECOND);
    Physics.Zaczep(tractor, trailer);
    ASSERT_EQ(tractor->hTruck->hRearPartner, trailer);
    ASSERT_GE(FramesUntil(5 * SECOND, [] { return CurrentStationKind() == STATION_HOME_WORKSHOP; }), 0);
    tractor->fWear = 0.25f;
    trailer->fWear = 0.25f;
    FreshMoney();
    ASSERT_NO_FATAL_FAILURE(OpenByEnter(PAGE_WORKSHOP, "workshop"));
    ASSERT_NO_FATAL_FAILURE(Click(">MP129"));
    EXPECT_EQ(g_GameState.Money, 20000 - static_cast<int32_t>(0.2f * tractor->hTruck->pDsc->Price * 0.25f));
    EXPECT_LT(tractor->fWear, 0.001f);
    EXPECT_LT(trailer->fWear, 0.001f);
    EXPECT_EQ(Menu.m_bOn, 0);
}

// The fruit chain with the fixture lorry: two pallet boxes at the fruit
// factory go into its inputs (a bale beside them stays), the factory's
// products are loaded onto the lorry (the page closes after each), and the
// train station buys the load for 5, 8, 10 and 15 a unit.
TEST_F(StationPlay, TheFruitFactoryFillsTheLorryAndTheTrainStationBuysTheLoad)
{
    const HOBJECT factory = Engine.FindObjectByName("shop_fruits", false, false);
    const HOBJECT train = Engine.FindObjectByName("train_station", false, false);
    ASSERT_TRUE(factory && train);
    ASSERT_NO_FATAL_FAILURE(OnFoot());
    GoNear(factory->vPosition);
    strOrientation north;
    const vm::Float3 forward{0.0f, 0.0f, 1.0f};
    SetOrientationDirection(&forward, &north);
    vm::Float3 at{factory->vPosition.x + 6.0f, 20.0f, factory->vPosition.z};
    EPlantMgr::ProjectToGround(&at);
    at.y += 0.5f;
    const HOBJECT lorry = Engine.AddObjectFromFile(OBJECT_MESH, LORRY_MESH, 5, 0, &at, nullptr, &north);
    ASSERT_TRUE(lorry);
    std::snprintf(lorry->szName, sizeof(lorry->szName), "%s", "lorry01");
    FinalizeObject(lorry);
    ASSERT_TRUE(lorry->hTruck && lorry->hTruck->pDsc && lorry->hTruck->pDsc->truck_only);
    lorry->hTruck->bOwned = 1;
    // Two boxes of fruit and a bale 4 m west of the factory.
    const int32_t contents[2][STATION_FRUIT_KINDS] = {{10, 20, 0, 0, 0}, {0, 0, 30, 0, 5}};
    HOBJECT boxes[2] = {};
    for (int i = 0; i < 2; ++i) {
        vm::Float3 p{factory->vPosition.x - 4.0f, 20.0f, factory->vPosition.z - 2.0f + 4.0f * i};
        EPlantMgr::ProjectToGround(&p);
        p.y += 0.6f;
        boxes[i] = Engine.AddObjectFromFile(OBJECT_MESH, "prefabs\\pojazdy\\palletbox\\palletbox.x",
                                            OBJFLAG_SKY_DYNAMIC | 1, 0, &p, nullptr, nullptr);
        ASSERT_TRUE(boxes[i]);
        Physics.AddPhysicsObject(boxes[i], nullptr);
        boxes[i]->bPalletBox = 1;
        std::copy(std::begin(contents[i]), std::end(contents[i]), boxes[i]->iPalletContents);
    }
    vm::Float3 b{factory->vPosition.x - 4.0f, 20.0f, factory->vPosition.z + 6.0f};
    EPlantMgr::ProjectToGround(&b);
    b.y += 0.9f;
    const HOBJECT bale = Engine.AddObjectFromFile(OBJECT_MESH, "prefabs\\pojazdy\\baller01_A\\hay.X", 1, 0, &b,
                                                  nullptr, nullptr);
    ASSERT_TRUE(bale);
    Physics.AddPhysicsObject(bale, nullptr);
    Frames(SECOND);

    uint32_t inputs[STATION_FRUIT_KINDS];
    std::copy(std::begin(g_FBMgr.m_FruitInput), std::end(g_FBMgr.m_FruitInput), inputs);
    const uint32_t products[STATION_CRATE_KINDS] = {100, 200, 300, 400};
    std::copy(std::begin(products), std::end(products), g_FBMgr.m_ProductStock);
    ASSERT_NO_FATAL_FAILURE(OpenByEnter("shop_fruits", STATION_FRUIT_FACTORY, PAGE_FRUIT_FACTORY, "fruit_factory"));
    ASSERT_NO_FATAL_FAILURE(Click(">FC019"));
    const uint32_t delivered[STATION_FRUIT_KINDS] = {10, 20, 30, 0, 5};
    for (int k = 0; k < STATION_FRUIT_KINDS; ++k)
        EXPECT_EQ(g_FBMgr.m_FruitInput[k], inputs[k] + delivered[k]) << "fruit " << k;
    EXPECT_EQ(Menu.m_bOn, 0);
    ASSERT_NO_FATAL_FAILURE(OpenByEnter(PAGE_FRUIT_FACTORY, "fruit_factory_again"));
    ASSERT_NO_FATAL_FAILURE(ClickItem(ItemStartingWith(">FC021")));
    for (int k = 0; k < STATION_CRATE_KINDS; ++k) {
        EXPECT_EQ(lorry->hTruck->FruitCrateCounts[k], static_cast<int32_t>(products[k])) << "product " << k;
        EXPECT_EQ(g_FBMgr.m_ProductStock[k], 0u) << "product " << k;
    }
    Shoot(std::string(PLAYER_TEST_OUTPUT_DIR) + "/fruit_factory_loaded.png");
    Frames(5);
    for (HOBJECT box : boxes)
        EXPECT_FALSE(box->bActive && !box->bDeleteMe);
    EXPECT_TRUE(bale->bActive && !bale->bDeleteMe);

    // The lorry at the train station: the load sold, the lorry emptied.
    ASSERT_NO_FATAL_FAILURE(OnFoot());
    GoNear(train->vPosition);
    Place(lorry, {train->vPosition.x + 6.0f, 0.0f, train->vPosition.z}, north);
    Frames(SECOND);
    ASSERT_NO_FATAL_FAILURE(OpenByEnter("train_station", STATION_TRAIN, PAGE_TRAIN_STATION, "train_station"));
    ASSERT_NO_FATAL_FAILURE(ClickItem(ItemStartingWith(">FC020")));
    EXPECT_EQ(g_GameState.Money, 20000 + 5 * 100 + 8 * 200 + 10 * 300 + 15 * 400);
    for (int k = 0; k < STATION_CRATE_KINDS; ++k)
        EXPECT_EQ(lorry->hTruck->FruitCrateCounts[k], 0) << "product " << k;
}

// The machine store "shop_car01": the tractor of "tractor01"'s description
// bought for its price (the dealer bonus then 0.36) stands owned at
// "shop_car01_out_car" within 30 frames and is driven 5 m; "plough01",
// parked at the store with no wear, is sold on the sale tab for 0.7 of its
// price and is gone. Saved, then loaded into a fresh start of the world: the
// bought tractor owned at its place, the plough gone, the money, the loan
// and the stocks as saved.
TEST_F(StationPlay, ATractorIsBoughtAtTheMachineStoreAndThePloughSoldThenSavedAndLoaded)
{
    const HOBJECT store = Engine.FindObjectByName("shop_car01", false, false);
    const HOBJECT marker = Engine.FindObjectByName("shop_car01_out_car", false, false);
    const HOBJECT model = Engine.FindObjectByName("tractor01", false, false);
    ASSERT_TRUE(store && marker && model && model->hTruck);
    const strVehicleDsc* tractorDsc = model->hTruck->pDsc;
    const std::string output = PLAYER_TEST_OUTPUT_DIR;

    // The car marker before the purchase, seen from the store.
    ASSERT_NO_FATAL_FAILURE(StandAt("shop_car01", STATION_MACHINE_STORE));
    LookAt(marker->vPosition);
    Frames(2);
    const Picture markerBefore = Shoot(output + "/car_marker_before.png");
    FreshMoney();
    ASSERT_NO_FATAL_FAILURE(OpenByEnter(PAGE_MACHINE_STORE, "machine_store"));

    // The buy button of the row naming the tractor's description.
    const EMenuItem* buy = ButtonOfRow(tractorDsc->name, ">MS40");
    ASSERT_NE(buy, nullptr) << tractorDsc->name;
    std::vector<HOBJECT> before;
    WalkLiveSlots(Engine, true, [&](strObject& o) {
        if (o.bActive)
            before.push_back(&o);
        return true;
    });
    ASSERT_NO_FATAL_FAILURE(ClickItem(buy));
    EXPECT_EQ(g_GameState.Money, 20000 - static_cast<int32_t>(tractorDsc->Price));
    EXPECT_NEAR(Player.DealerBonus(), 0.36f, 1e-4f);
    HOBJECT bought = nullptr;
    WalkLiveSlots(Engine, true, [&](strObject& o) {
        if (o.bActive && o.hTruck && o.hTruck->pDsc == tractorDsc &&
            std::find(before.begin(), before.end(), &o) == before.end())
            bought = &o;
        return true;
    });
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(bought->hTruck->bOwned, 1);
    Menu.Off();
    // On its wheels at the marker within 30 frames: no further fall.
    Frames(30);
    const float settledY = bought->vPosition.y;
    Frames(10);
    EXPECT_NEAR(bought->vPosition.y, settledY, 0.05f);
    EXPECT_LT(HorizontalDistance(bought->vPosition, marker->vPosition), 2.0f);
    LookAt(marker->vPosition);
    Frames(2);
    const Picture markerAfter = Shoot(output + "/car_marker_after.png");
    EXPECT_GT(DifferingPixels(markerBefore, markerAfter, 16), static_cast<size_t>(WIDTH * HEIGHT / 100));

    // Driven 5 m with W.
    ASSERT_NO_FATAL_FAILURE(ClimbInto(bought));
    const vm::Float3 start = bought->vPosition;
    SetKey(sdltest::SC_W, CMD_FORWARD, true);
    const int drove = FramesUntil(10 * SECOND, [&] { return HorizontalDistance(bought->vPosition, start) >= 5.0f; });
    SetKey(sdltest::SC_W, CMD_FORWARD, false);
    EXPECT_GE(drove, 0);
    Frames(SECOND);

    // "plough01" parked at the store, sold on the sale tab.
    const HOBJECT plough = Engine.FindObjectByName("plough01", false, false);
    ASSERT_TRUE(plough && plough->hTruck);
    ASSERT_NO_FATAL_FAILURE(OnFoot());
    strOrientation north;
    const vm::Float3 forward{0.0f, 0.0f, 1.0f};
    SetOrientationDirection(&forward, &north);
    GoNear(store->vPosition);
    Place(plough, {store->vPosition.x - 5.0f, 0.0f, store->vPosition.z + 4.0f}, north);
    plough->fWear = 0.0f;
    plough->hTruck->bOwned = 1;
    Frames(SECOND);
    ASSERT_NO_FATAL_FAILURE(StandAt("shop_car01", STATION_MACHINE_STORE));
    FreshMoney();
    ASSERT_NO_FATAL_FAILURE(OpenByEnter(PAGE_MACHINE_STORE, "machine_store_again"));
    ASSERT_NO_FATAL_FAILURE(Click(">NT41"));
    ExpectPage(PAGE_VEHICLE_SALE);
    Frames(2);
    Shoot(output + "/vehicle_sale_page.png");
    const strVehicleDsc* ploughDsc = plough->hTruck->pDsc;
    const EMenuItem* sell = ButtonOfRow(ploughDsc->name, ">NT39");
    ASSERT_NE(sell, nullptr) << ploughDsc->name;
    ASSERT_NO_FATAL_FAILURE(ClickItem(sell));
    EXPECT_EQ(g_GameState.Money, 20000 + static_cast<int32_t>(0.7f * ploughDsc->Price));
    Frames(5);
    EXPECT_EQ(Engine.FindObjectByName("plough01", false, false), nullptr);
    ASSERT_NO_FATAL_FAILURE(OnFoot());

    // Saved, and loaded into a fresh start of the world.
    const testsupport::CTestUserFolder user("station_save");
    ProfileMgr.m_CurrentIndex = 0;
    g_GameState.Loan = 10000;
    const std::string boughtName = bought->szName;
    const vm::Float3 boughtAt = bought->vPosition;
    const int32_t money = g_GameState.Money;
    const float seed = CStations::m_fSeeds[0];
    const float homeFuel = CStations::m_fHomeFuel;
    ASSERT_TRUE(SaveMgr.Save());
    ASSERT_TRUE(StartWorld(&Engine, "*"));
    ASSERT_EQ(Engine.FindObjectByName(boughtName.c_str(), false, false), nullptr);
    SaveMgr.Load();
    ASSERT_TRUE(testsupport::Logged("Saved game loaded."));
    ASSERT_NO_FATAL_FAILURE(Frames(60));
    const HOBJECT loaded = Engine.FindObjectByName(boughtName.c_str(), false, false);
    ASSERT_TRUE(loaded && loaded->hTruck);
    EXPECT_EQ(loaded->hTruck->pDsc, tractorDsc);
    EXPECT_EQ(loaded->hTruck->bOwned, 1);
    EXPECT_LT(HorizontalDistance(loaded->vPosition, boughtAt), 0.5f);
    EXPECT_EQ(Engine.FindObjectByName("plough01", false, false), nullptr);
    EXPECT_EQ(g_GameState.Money, money);
    EXPECT_EQ(g_GameState.Loan, 10000);
    EXPECT_FLOAT_EQ(CStations::m_fSeeds[0], seed);
    EXPECT_FLOAT_EQ(CStations::m_fHomeFuel, homeFuel);
}

} // namespace
