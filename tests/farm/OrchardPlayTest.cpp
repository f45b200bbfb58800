// The sample orchard "orchard01" in a new game, through the game's own
// window, input and frames. Apple trees are planted into eight of its tree
// slots by direct call (two rows of four, a lane between them); with the
// calendar set three years on they stand grown, and the orchard update
// hangs fruit on them by the day of the year (none up to day 110, 80 on day
// 150, 100 on day 151). Pictures of a tree with and without its fruit,
// taken from one spot, differ where the fruit hangs. Then the picking
// platform "platform01", hitched behind "tractor01" (direct call), is driven
// down the lane by the player: the four pickers standing on it pick the
// trees within their reach ("PlantMgr::ZbierzOwoce ") into its two pallet
// boxes; unhitched with Q, the pickers leave and the first box holding more
// than 10 is set down behind it.
#include "tests/player/PlayTestSupport.h"

#include "core/console/Console.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "environment/Env.h"
#include "farm/PlantMgr.h"
#include "farm/TreeDefs.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "platform/os/Os.h"
#include "render/frame/Camera.h"
#include "render/skin/SkinMesh.h"
#include "tests/TestSupport.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace playtest {

void Frames(int count) { MainLoopFrames(count, std::chrono::milliseconds(1)); }

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr int SECOND = 30;   // frames
constexpr int CMD_FORWARD = 3, CMD_BRAKE = 4, CMD_USE = 18, CMD_ATTACH = 33;
constexpr uint8_t APPLE = 0;   // the first kind of "scripts\orchard.txt"
// The tree columns and rows planted: tree slots (every fourth column of
// every second row), the two rows with one row of slots between them.
constexpr uint32_t COLUMNS[] = {8, 12, 16, 20};
constexpr uint32_t ROWS[] = {2, 4};
const char* const CLIPS[] = {"W_idle_siedzi",        "W_idle_stoi",         "W_idle_stoi2",    "W_sadzi_drzewo_prawo",
                             "W_sadzi_drzewo_lewo", "W_zbiera_jablko1", "W_zbiera_jablko2"};

// The amounts of the log's "PlantMgr::ZbierzOwoce <n>" lines.
std::vector<int> PickedAmounts()
{
    std::vector<int> amounts;
    std::istringstream log(testsupport::ReadWholeFile(plat::NativePath("!console.txt")));
    const std::string prefix = "PlantMgr::ZbierzOwoce ";
    for (std::string line; std::getline(log, line);)
        if (line.rfind(prefix, 0) == 0)
            amounts.push_back(std::atoi(line.c_str() + prefix.size()));
    return amounts;
}

// On foot beside the vehicle's left door, looking at its cab, E climbs in.
void ClimbIn(HOBJECT vehicle)
{
    const vm::Float3 door = Along(vehicle->vPosition, vehicle->Orientation.vRight, -2.2f);
    StandAndLook(door, {vehicle->vPosition.x, vehicle->vPosition.y + 1.2f, vehicle->vPosition.z});
    SetKey(sdltest::SC_E, CMD_USE, true);
    Frames(2);
    SetKey(sdltest::SC_E, CMD_USE, false);
    ASSERT_GE(FramesUntil(400, [] { return Player.m_bJazda == 1; }), 0);
    ASSERT_EQ(Player.m_hObject, vehicle);
}

void Brake()
{
    SetKey(sdltest::SC_S, CMD_BRAKE, true);
    EXPECT_GE(FramesUntil(10 * SECOND, [] { return std::abs(Player.m_fSpeed) < 0.1f; }), 0);
    SetKey(sdltest::SC_S, CMD_BRAKE, false);
    Frames(3);
}


// The orchard update runs at the next frame.
void RefreshOrchards()
{
    PlantMgr.m_bRefreshOrchards = 1;
    Frames(1);
}

int PalletTotal(HOBJECT box)
{
    int total = 0;
    for (int k = 0; k < PALLET_COUNTERS; ++k)
        total += box->iPalletContents[k];
    return total;
}

// The active pallet boxes of the object table that the machine does not carry.
std::vector<HOBJECT> LoosePalletBoxes(const strTruck& carrier)
{
    std::vector<HOBJECT> boxes;
    for (int32_t slot = FIRST_MESH; slot < Engine.m_MeshMark; ++slot) {
        HOBJECT o = &Engine.m_hObjects[slot];
        if (!o->bActive || !o->bPalletBox)
            continue;
        bool carried = false;
        for (HOBJECT b : carrier.PalletBoxes)
            carried = carried || b == o;
        if (!carried)
            boxes.push_back(o);
    }
    return boxes;
}

class OrchardPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane orchard play test", 19, WIDTH, HEIGHT, FRAME_TIME));
    }
    static void TearDownTestSuite() { CloseSampleGame(); }
};

TEST_F(OrchardPlay, PlantedTreesBearFruitAndThePlatformPicksThemIntoItsBoxes)
{
    const std::string output = FARM_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);
    // The fields' cells are read in the drawn world-ready frame.
    ASSERT_NO_FATAL_FAILURE(DrawUntilWorldReady());
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_NEW_GAME - STARTUP_WORLD_READY) + 2));
    g_GameState.FreePlayFlag = 1;   // the quest script stands still
    ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());
    Env.m_fPora = 10.0f;   // mid-morning: no 6:00 step during the test

    // ---- Planting by direct call ---------------------------------------------
    const int field = PlantMgr.FindField("orchard01");
    ASSERT_GE(field, 0);
    const uint32_t f = static_cast<uint32_t>(field);
    PlantMgr.ZamienPoleNaSad(f);   // a new game made it an orchard already: nothing then
    ASSERT_EQ(PlantMgr.m_Orchards[f].bIsOrchard, 1);
    strDrzewko* trees = PlantMgr.m_pOrchardTrees[f];
    ASSERT_NE(trees, nullptr);
    const uint32_t width = PlantMgr.m_Orchards[f].dwSzer;
    ASSERT_GE(width, 21u);
    ASSERT_GE(PlantMgr.m_Orchards[f].dwWys, 5u);
    ASSERT_GE(TreeDefs::dwDefs, 1u);
    ASSERT_EQ(TreeDefs::Defs[APPLE].bBush, 0);

    const uint8_t plantYear = static_cast<uint8_t>(Env.m_dwYear & 0xFFu);
    std::vector<strDrzewko*> planted;
    for (uint32_t row : ROWS)
        for (uint32_t column : COLUMNS) {
            strDrzewko& tree = trees[column + row * width];
            ASSERT_EQ(tree.bTreeSlot, 1) << column << ", " << row;
            ASSERT_GE(tree.byKind, TreeDefs::dwDefs) << "an empty slot";
            tree.byKind = APPLE;
            tree.byFruit = 0;
            tree.byPlantDay = static_cast<uint8_t>(Env.m_dwDayOfYear);
            tree.byPlantYear = plantYear;
            tree.byPickYear = plantYear;
            planted.push_back(&tree);
        }
    ASSERT_NO_FATAL_FAILURE(RefreshOrchards());
    for (const strDrzewko* tree : planted) {
        EXPECT_NE(TreeObject(tree->hDrzewko), nullptr);
        EXPECT_EQ(tree->byModel & 0x0F, 0) << "a seedling";
        EXPECT_EQ(tree->byFruit, 0);
    }

    // ---- Three years on: grown, fruit by the day of the year -------------------
    Env.m_dwYear += 3;
    const uint8_t yearByte = static_cast<uint8_t>(Env.m_dwYear & 0xFFu);
    const struct {
        uint32_t day;
        uint8_t fruit;
    } days[] = {{110, 0}, {150, 80}, {151, 100}};
    for (const auto& c : days) {
        Env.m_dwDayOfYear = c.day;
        Env.UpdateMonth();
        ASSERT_NO_FATAL_FAILURE(RefreshOrchards());
        for (const strDrzewko* tree : planted) {
            ASSERT_NE(TreeObject(tree->hDrzewko), nullptr) << "day " << c.day;
            EXPECT_EQ(tree->byModel & 0x0F, 2) << "grown, day " << c.day;
            EXPECT_EQ(tree->byFruit, c.fruit) << "day " << c.day;
            EXPECT_EQ(TreeObject(tree->hFruit) != nullptr, c.fruit > 0) << "day " << c.day;
        }
    }

    // ---- Pictures: a tree with its fruit and without ----------------------------
    // From the far side of the lane, between two trees of the first row,
    // looking at the second row's tree in the middle.
    const strDrzewko& pictured = *planted[4 + 1];
    const strDrzewko& across = *planted[1];
    const float away = across.vPosition.z < pictured.vPosition.z ? -0.5f : 0.5f;
    const vm::Float3 spot{(across.vPosition.x + planted[2]->vPosition.x) * 0.5f, across.vPosition.y,
                          across.vPosition.z + away};
    StandAndLook(spot, {pictured.vPosition.x, pictured.vPosition.y + 3.0f, pictured.vPosition.z});
    ASSERT_NO_FATAL_FAILURE(RefreshOrchards());
    const HOBJECT fruit = TreeObject(pictured.hFruit);
    ASSERT_NE(fruit, nullptr);
    ASSERT_NO_FATAL_FAILURE(DrawFrames(SECOND));
    // The box from the view the pictures are taken with (the look may still
    // have eased on while the frames were drawn).
    ScreenBox fruitBox(WIDTH, HEIGHT);
    fruitBox.AddCorners(fruit);
    const Picture withFruit = Shoot(output + "/orchard_1_fruit.png");
    Env.m_dwDayOfYear = 110;
    ASSERT_NO_FATAL_FAILURE(RefreshOrchards());
    EXPECT_EQ(TreeObject(pictured.hFruit), nullptr);
    ASSERT_NO_FATAL_FAILURE(DrawFrames(SECOND));
    const Picture withoutFruit = Shoot(output + "/orchard_2_no_fruit.png");
    ASSERT_LT(fruitBox.x0, fruitBox.x1);
    ASSERT_LT(fruitBox.y0, fruitBox.y1);
    // The small fruit hang among the leaves: one pixel in 40 of the box at least.
    EXPECT_GT(fruitBox.Differing(withFruit, withoutFruit), fruitBox.Area() / 40)
        << fruitBox.Differing(withFruit, withoutFruit) << " of " << fruitBox.Area() << " in the box " << fruitBox.x0 << "," << fruitBox.y0 << " - " << fruitBox.x1 << "," << fruitBox.y1;
    Env.m_dwDayOfYear = 151;
    Env.UpdateMonth();
    ASSERT_NO_FATAL_FAILURE(RefreshOrchards());
    for (const strDrzewko* tree : planted)
        ASSERT_EQ(tree->byFruit, 100);

    // ---- The picking platform behind the tractor --------------------------------
    const HOBJECT tractor = Engine.FindObjectByName("tractor01", false, false);
    const HOBJECT platform = Engine.FindObjectByName("platform01", false, false);
    ASSERT_TRUE(tractor && tractor->hTruck);
    ASSERT_TRUE(platform && platform->hTruck);
    strTruck& t = *tractor->hTruck;
    strTruck& p = *platform->hTruck;
    ASSERT_EQ(p.pDsc->tree_platform, 1);
    ASSERT_EQ(p.pDsc->orchard, 1);
    // Unhitched, the platform has neither pickers nor boxes.
    for (HOBJECT w : p.OrchardWorkers)
        EXPECT_EQ(w, nullptr);

    // Both stand in the lane facing east, the platform's hook 0.3 m behind
    // the tractor's, the platform's pickers 8 m short of the first trees.
    const float laneZ = (planted[0]->vPosition.z + planted[4]->vPosition.z) * 0.5f;
    const float firstX = planted[0]->vPosition.x, lastX = planted[3]->vPosition.x;
    strOrientation east;
    const vm::Float3 forward{1.0f, 0.0f, 0.0f};
    SetOrientationDirection(&forward, &east);
    const vm::Float3 platformAt{firstX - 8.0f, 0.0f, laneZ};
    Place(platform, platformAt, east);
    const float tractorX = platformAt.x + p.Hak.vLocal.z + 0.3f - t.Hak.vLocal.z;
    Place(tractor, {tractorX, 0.0f, laneZ}, east);
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
    // Hitched by direct call: the player's own hitching takes an orchard
    // machine only behind an orchard tractor, which "tractor01" is not.
    ClearLog();
    Physics.Zaczep(tractor, platform);
    ASSERT_EQ(t.hRearPartner, platform);
    ASSERT_EQ(p.hRearPartner, tractor);
    ASSERT_NO_FATAL_FAILURE(ClimbIn(tractor));
    ASSERT_NO_FATAL_FAILURE(Frames(2 * SECOND));   // no key acts in the first second
    ASSERT_NO_FATAL_FAILURE(CameraMode(3));
    EXPECT_EQ(PlantMgr.m_dwCurrentField.load(), f);

    // Four pickers at the sockets "w1" to "w4", standing figures with every
    // clip and both hands; two boxes at "palletbox1" and "palletbox2".
    for (int k = 0; k < 4; ++k) {
        const HOBJECT w = p.OrchardWorkers[k];
        ASSERT_NE(w, nullptr) << k;
        ASSERT_EQ(w->ObjectType, OBJECT_SKINMESH) << k;
        ASSERT_TRUE(w->pSkinMesh && w->pSkinMesh->m_pAnimation) << k;
        for (const char* clip : CLIPS)
            EXPECT_TRUE(w->pSkinMesh->HasAnimation(clip)) << k << " " << clip;
        for (const char* hand : {"Reka", "RekaL"}) {
            vm::Float3 at{0.0f, 0.0f, 0.0f};
            EXPECT_TRUE(w->pSkinMesh->GetSocket(hand, &at, nullptr)) << k << " " << hand;
            EXPECT_LT(HorizontalDistance(at, w->vPosition), 1.0f) << k << " " << hand;
            EXPECT_GT(at.y, w->vPosition.y + 0.5f) << k << " " << hand;
        }
        // On the deck, 1 m up.
        EXPECT_NEAR(w->vPosition.y, platform->vPosition.y + 1.0f, 0.2f) << k;
    }
    for (int k = 4; k < TRUCK_ORCHARD_WORKERS; ++k)
        EXPECT_EQ(p.OrchardWorkers[k], nullptr) << k;
    EXPECT_EQ(p.PalletBoxCount, 2u);
    ASSERT_NE(p.PalletBoxes[0], nullptr);
    ASSERT_NE(p.PalletBoxes[1], nullptr);
    for (int k = 2; k < TRUCK_PALLET_BOXES; ++k)
        EXPECT_EQ(p.PalletBoxes[k], nullptr) << k;
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(p.PalletBoxes[k]->bPalletBox, 1);
        EXPECT_EQ(PalletTotal(p.PalletBoxes[k]), 0);
    }
    const std::vector<HOBJECT> looseBefore = LoosePalletBoxes(p);
    int looseApplesBefore = 0;
    for (HOBJECT box : looseBefore)
        looseApplesBefore += box->iPalletContents[APPLE];
    EXPECT_TRUE(PickedAmounts().empty()) << "nothing within reach yet";

    // Down the lane at walking pace: W held while slower than 1.5 m/s,
    // until the pickers at the back are 6 m past the last trees.
    const int took = FramesUntil(60 * SECOND, [&] {
        const bool slow = Player.m_fSpeed < 1.5f;
        if (slow != CommandMgr.IsCommandHeld(CMD_FORWARD))
            SetKey(sdltest::SC_W, CMD_FORWARD, slow);
        return platform->vPosition.x > lastX + 6.0f;
    });
    SetKey(sdltest::SC_W, CMD_FORWARD, false);
    EXPECT_GE(took, 0);
    Brake();
    EXPECT_LT(std::abs(platform->vPosition.z - laneZ), 1.0f) << "kept to the lane";

    // Every tree was picked this year, at most 10 a pick; all that was
    // picked lies in the boxes, the apples' counter.
    const std::vector<int> picks = PickedAmounts();
    EXPECT_GE(picks.size(), planted.size());
    int picked = 0;
    for (int a : picks) {
        EXPECT_GE(a, 1);
        EXPECT_LE(a, 10);
        picked += a;
    }
    for (const strDrzewko* tree : planted)
        EXPECT_EQ(tree->byPickYear, yearByte);
    int inBoxes = 0;
    for (int k = 0; k < 2; ++k) {
        const HOBJECT box = p.PalletBoxes[k];
        ASSERT_NE(box, nullptr);
        inBoxes += box->iPalletContents[APPLE];
        EXPECT_EQ(box->iPalletTotal, box->iPalletContents[APPLE]) << k;
        EXPECT_EQ(PalletTotal(box), box->iPalletContents[APPLE]) << "apples only, box " << k;
    }
    // (A box that went over 300 was set down behind the platform.)
    for (HOBJECT box : LoosePalletBoxes(p))
        inBoxes += box->iPalletContents[APPLE];
    inBoxes -= looseApplesBefore;
    EXPECT_GT(picked, 0);
    EXPECT_EQ(inBoxes, picked);
    Shoot(output + "/orchard_3_picked.png");

    // Q unhitches it: the pickers leave; the first box holding more than 10
    // is set down behind the platform, the other stays on it and goes.
    const int first = p.PalletBoxes[0]->iPalletTotal, second = p.PalletBoxes[1]->iPalletTotal;
    const std::vector<HOBJECT> looseAfterPicking = LoosePalletBoxes(p);
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    ASSERT_EQ(t.hRearPartner, nullptr);
    ASSERT_NO_FATAL_FAILURE(Frames(2));
    for (HOBJECT w : p.OrchardWorkers)
        EXPECT_EQ(w, nullptr);
    for (HOBJECT b : p.PalletBoxes)
        EXPECT_EQ(b, nullptr);
    std::vector<HOBJECT> setDown;
    for (HOBJECT box : LoosePalletBoxes(p))
        if (std::find(looseAfterPicking.begin(), looseAfterPicking.end(), box) == looseAfterPicking.end())
            setDown.push_back(box);
    const int expected = first > 10 ? first : second > 10 ? second : 0;
    ASSERT_EQ(setDown.size(), expected > 0 ? 1u : 0u) << first << " and " << second;
    if (expected > 0) {
        EXPECT_EQ(setDown[0]->iPalletTotal, expected);
        const vm::Float3 behind = Along(platform->vPosition, platform->Orientation.vForward, -6.0f);
        EXPECT_LT(HorizontalDistance(setDown[0]->vPosition, behind), 1.0f);
    }
}

} // namespace
