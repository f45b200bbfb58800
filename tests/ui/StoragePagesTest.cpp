// The farm storage pages (10 and 12) without a device: which machine they
// serve, the load buttons' rules, what loading and unloading move between
// the machine and the stocks, and the panel through the recorder.
#include "core/base/TextMgr.h"
#include "farm/PlantMgr.h"
#include "farm/Stations.h"
#include "farm/TreeDefs.h"
#include "player/Player.h"
#include "tests/ui/OwnVehicle.h"
#include "tests/ui/StationDrawing.h"
#include "tests/ui/TabletPage.h"
#include "ui/Menu.h"
#include "ui/StationPages.h"
#include "world/QuestSystem.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t UNLOAD = 1, SEED_TAB = 2, ORCHARD_TAB = 3, FERTILISER = 35;

int32_t LoadButton(int row) { return 6 + 3 * row; }

std::string T(const char* key) { return TextMgr.GetText(key); }

// The machine line starts with a capital.
std::string MachineLine(std::string text)
{
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

class StoragePages : public ::testing::Test {
protected:
    void SetUp() override
    {
        Menu.Off();
        Engine.m_bWorldLoaded = 0;
        std::memcpy(m_Seeds, CStations::m_fSeeds, sizeof(m_Seeds));
        std::memcpy(m_Seedlings, TreeDefs::SeedlingStock, sizeof(m_Seedlings));
        m_Fertiliser = CStations::m_fFertiliser;
        m_Defs = TreeDefs::dwDefs;
        for (int g = 0; g < STATION_SEED_KINDS; ++g) {
            CStations::m_fSeeds[g] = 0.0f;
            std::snprintf(Menu.m_szGoodNames[g], MENU_TEXT_CHARS, "good%d", g);
        }
        std::memset(TreeDefs::SeedlingStock, 0, sizeof(TreeDefs::SeedlingStock));
        CStations::m_fFertiliser = 0.0f;
        TreeDefs::dwDefs = 3;
        for (uint32_t k = 0; k < 3; ++k)
            std::snprintf(TreeDefs::Defs[k].szName, TREE_DEF_NAME_CHARS, "tree%u", k);
        std::snprintf(m_Tractor.dsc->name, DSC_NAME, "tractor01");
        std::snprintf(m_Seeder.dsc->name, DSC_NAME, "seeder01");
        m_Seeder.dsc->siewnik = m_Seeder.truck.siewnik = 1;
        m_Seeder.dsc->grain_capacity = 1000.0;
        m_Seeder.dsc->suitable_for[0] = m_Seeder.dsc->suitable_for[3] = 1;
        Hitch(m_Seeder);
        Player.m_bJazda = 1;
        Player.m_hObject = m_Tractor.object.get();
    }
    void TearDown() override
    {
        Menu.Off();
        Engine.m_bQuit = 0;
        Player.m_bJazda = 0;
        Player.m_hObject = nullptr;
        g_QuestSystem.pCurrent = nullptr;
        std::memcpy(CStations::m_fSeeds, m_Seeds, sizeof(m_Seeds));
        std::memcpy(TreeDefs::SeedlingStock, m_Seedlings, sizeof(m_Seedlings));
        CStations::m_fFertiliser = m_Fertiliser;
        TreeDefs::dwDefs = m_Defs;
        for (uint32_t k = 0; k < 3; ++k)
            TreeDefs::Defs[k].szName[0] = 0;
    }
    void Hitch(strOwnVehicle& machine) { m_Tractor.truck.hRearPartner = machine.object.get(); }
    // A tree planter hitched to the tractor, holding the kind.
    void HitchPlanter(double seedlings, int32_t kind)
    {
        std::snprintf(m_Planter.dsc->name, DSC_NAME, "planter01");
        m_Planter.dsc->sadzi_drzewka = 1;
        m_Planter.truck.sadzarka = 1;
        m_Planter.dsc->grain_capacity = 20.0;
        m_Planter.truck.CargoMass = seedlings;
        m_Planter.truck.CargoFill = seedlings / 20.0;
        m_Planter.truck.iCargoKind = kind;
        Hitch(m_Planter);
    }
    static void Open(int32_t page)
    {
        Menu.Off();
        OpenMenuPage(page);
    }
    static std::string Text(int32_t id) { return TabletItem(id).m_szText; }

    float m_Seeds[STATION_SEED_KINDS] = {};
    int32_t m_Seedlings[MAX_TREE_DEFS] = {};
    float m_Fertiliser = 0.0f;
    uint32_t m_Defs = 0;
    strOwnVehicle m_Tractor, m_Seeder, m_Planter;
};

// The tractor's hitched seeder is served; a seeder driven itself is served
// (its own hitch ignored); a tractor without a machine closes the menu, and
// so does an action once the machine is gone.
TEST_F(StoragePages, ChoosesTheDrivenOrHitchedMachine)
{
    m_Seeder.truck.CargoMass = 250.0;
    m_Seeder.truck.CargoFill = 0.25;
    m_Seeder.truck.iCargoKind = 3;
    Open(PAGE_STORAGE);
    EXPECT_EQ(Text(0), MachineLine(T(">MS26") + ": seeder01 " + T(">MS27") + " 250.00 " + T(">MS28") + " " +
                                   PlantMgr.GetCropName(3) + "."));

    strOwnVehicle other;
    m_Seeder.truck.hRearPartner = other.object.get();
    Player.m_hObject = m_Seeder.object.get();
    Open(PAGE_STORAGE);
    EXPECT_EQ(Text(0), MachineLine(T(">MS26") + ": seeder01 " + T(">MS27") + " 250.00 " + T(">MS28") + " " +
                                   PlantMgr.GetCropName(3) + "."));
    m_Seeder.truck.hRearPartner = nullptr;

    // A machine with neither seeder nor planter flag holds nothing to show.
    Player.m_hObject = m_Tractor.object.get();
    strOwnVehicle spreader;
    std::snprintf(spreader.dsc->name, DSC_NAME, "spreader01");
    Hitch(spreader);
    Open(PAGE_STORAGE);
    EXPECT_EQ(Text(0), MachineLine(T(">MS26") + ": spreader01."));
    EXPECT_TRUE(TabletItem(UNLOAD).m_bDisabled);

    m_Tractor.truck.hRearPartner = nullptr;
    Menu.Off();
    Menu.On(PAGE_STORAGE);
    EXPECT_FALSE(Menu.m_bOn);
    Menu.On(PAGE_ORCHARD_STORE);
    EXPECT_FALSE(Menu.m_bOn);

    Hitch(m_Seeder);
    CStations::m_fSeeds[0] = 100.0f;
    Open(PAGE_STORAGE);
    m_Tractor.truck.hRearPartner = nullptr;
    ClickMenuItem(LoadButton(0));
    EXPECT_FALSE(Menu.m_bOn);
    EXPECT_EQ(CStations::m_fSeeds[0], 100.0f);
}

// Page 10's seed button: stock above 0.01, an empty machine (below 0.001)
// or one holding the good, a good the description accepts, no orchard
// machine. The seeder accepts goods 0 and 3.
TEST_F(StoragePages, SeedButtonRules)
{
    const struct {
        const char* what;
        float stock;
        double fill;
        int32_t kind;
        int good;
        bool enabled;
    } cases[] = {
        {"empty machine", 100.0f, 0.0009, 3, 0, true},
        {"holds another good", 100.0f, 0.001, 3, 0, false},
        {"half full of the good", 100.0f, 0.5, 3, 3, true},
        {"full of the good", 100.0f, 1.0, 3, 3, true},
        {"stock 0.01", 0.01f, 0.0, 0, 0, false},
        {"stock above 0.01", 0.0101f, 0.0, 0, 0, true},
        {"not accepted", 100.0f, 0.0, 0, 1, false},
    };
    for (const auto& c : cases) {
        CStations::m_fSeeds[c.good] = c.stock;
        m_Seeder.truck.CargoFill = c.fill;
        m_Seeder.truck.iCargoKind = c.kind;
        Open(PAGE_STORAGE);
        EXPECT_EQ(!TabletItem(LoadButton(c.good)).m_bDisabled, c.enabled) << c.what;
        CStations::m_fSeeds[c.good] = 0.0f;
    }
    HitchPlanter(0.0, 0);
    m_Planter.dsc->suitable_for[0] = 1;
    CStations::m_fSeeds[0] = 100.0f;
    Open(PAGE_STORAGE);
    EXPECT_TRUE(TabletItem(LoadButton(0)).m_bDisabled);
}

// A 1000 kg seeder holding 300 of good 3 takes 700 from a stock of 900;
// from 200 it takes all 200; unloading puts the whole load back.
TEST_F(StoragePages, LoadAndUnloadSeed)
{
    m_Seeder.truck.CargoMass = 300.0;
    m_Seeder.truck.CargoFill = 0.3;
    m_Seeder.truck.iCargoKind = 3;
    CStations::m_fSeeds[3] = 900.0f;
    Open(PAGE_STORAGE);
    EXPECT_EQ(Text(LoadButton(3) - 1), T(">MS29") + ": 900.00 " + T(">MS30") + ".");
    ClickMenuItem(LoadButton(3));
    EXPECT_DOUBLE_EQ(m_Seeder.truck.CargoMass, 1000.0);
    EXPECT_DOUBLE_EQ(m_Seeder.truck.CargoFill, 1.0);
    EXPECT_FLOAT_EQ(CStations::m_fSeeds[3], 200.0f);
    EXPECT_EQ(Menu.m_iPage, PAGE_STORAGE);
    EXPECT_EQ(Menu.m_fPageTimer, 1.0f);

    ClickMenuItem(UNLOAD);
    EXPECT_EQ(m_Seeder.truck.CargoMass, 0.0);
    EXPECT_EQ(m_Seeder.truck.CargoFill, 0.0);
    EXPECT_FLOAT_EQ(CStations::m_fSeeds[3], 1200.0f);

    CStations::m_fSeeds[0] = 200.0f;
    ShowPageNow(Menu, PAGE_STORAGE);
    ClickMenuItem(LoadButton(0));
    EXPECT_DOUBLE_EQ(m_Seeder.truck.CargoMass, 200.0);
    EXPECT_DOUBLE_EQ(m_Seeder.truck.CargoFill, 0.2);
    EXPECT_EQ(m_Seeder.truck.iCargoKind, 0);
    EXPECT_EQ(CStations::m_fSeeds[0], 0.0f);
}

// A hopper kind outside the tables (12, -1) is shown and unloaded as kind
// 0; a planter's kind outside its definitions likewise.
TEST_F(StoragePages, OutsideKindsUnloadAsKindZero)
{
    for (int32_t kind : {12, -1, 10}) {
        CStations::m_fSeeds[0] = 0.0f;
        m_Seeder.truck.CargoMass = 40.0;
        m_Seeder.truck.CargoFill = 0.04;
        m_Seeder.truck.iCargoKind = kind;
        Open(PAGE_STORAGE);
        EXPECT_EQ(Text(0), MachineLine(T(">MS26") + ": seeder01 " + T(">MS27") + " 40.00 " + T(">MS28") + " " +
                                       PlantMgr.GetCropName(0) + "."))
            << kind;
        ClickMenuItem(UNLOAD);
        EXPECT_FLOAT_EQ(CStations::m_fSeeds[0], 40.0f) << kind;
        EXPECT_EQ(m_Seeder.truck.CargoMass, 0.0) << kind;
    }
    for (int32_t kind : {3, -1}) {
        TreeDefs::SeedlingStock[0] = 0;
        HitchPlanter(5.0, kind);
        Open(PAGE_ORCHARD_STORE);
        ClickMenuItem(UNLOAD);
        EXPECT_EQ(TreeDefs::SeedlingStock[0], 5) << kind;
    }
}

// A tree planter unloads into the seedlings (rounded), not the seeds, from
// either page; its line names the tree kind.
TEST_F(StoragePages, PlanterUnloadsIntoSeedlings)
{
    HitchPlanter(6.6, 2);
    TreeDefs::SeedlingStock[2] = 3;
    Open(PAGE_STORAGE);
    EXPECT_EQ(Text(0), MachineLine(T(">MS26") + ": planter01 " + T(">MS27") + " tree2 7 " + T(">MS30b") + "."));
    EXPECT_EQ(Text(UNLOAD), T(">MS31a"));
    ClickMenuItem(UNLOAD);
    EXPECT_EQ(TreeDefs::SeedlingStock[2], 10);
    EXPECT_EQ(CStations::m_fSeeds[2], 0.0f);
    EXPECT_EQ(m_Planter.truck.CargoMass, 0.0);
    EXPECT_EQ(m_Planter.truck.CargoFill, 0.0);
}

// Room for 3.6 seedlings from a stock of 10: the planter holds 20, the
// stock 6 (3.6 taken as 4). The button needs a count, an orchard machine,
// and one holding less than 1 seedling or the same kind.
TEST_F(StoragePages, SeedlingLoading)
{
    HitchPlanter(16.4, 1);
    TreeDefs::SeedlingStock[1] = 10;
    TreeDefs::SeedlingStock[2] = 10;
    Open(PAGE_ORCHARD_STORE);
    EXPECT_EQ(Text(LoadButton(1) - 2), "tree1.");
    EXPECT_EQ(Text(LoadButton(1) - 1), T(">MS29a") + ": 10 " + T(">MS30b"));
    EXPECT_FALSE(TabletItem(LoadButton(1)).m_bDisabled);
    EXPECT_TRUE(TabletItem(LoadButton(2)).m_bDisabled);   // holds another kind
    EXPECT_TRUE(TabletItem(LoadButton(0)).m_bDisabled);   // none in stock
    EXPECT_EQ(Menu.FindItem(LoadButton(3)), nullptr);
    ClickMenuItem(LoadButton(1));
    EXPECT_DOUBLE_EQ(m_Planter.truck.CargoMass, 20.0);
    EXPECT_DOUBLE_EQ(m_Planter.truck.CargoFill, 1.0);
    EXPECT_EQ(TreeDefs::SeedlingStock[1], 6);
    EXPECT_EQ(Menu.m_iPage, PAGE_ORCHARD_STORE);

    m_Planter.truck.CargoMass = 0.99;
    ShowPageNow(Menu, PAGE_ORCHARD_STORE);
    EXPECT_FALSE(TabletItem(LoadButton(2)).m_bDisabled);
    Hitch(m_Seeder);
    ShowPageNow(Menu, PAGE_ORCHARD_STORE);
    EXPECT_TRUE(TabletItem(LoadButton(1)).m_bDisabled);   // not an orchard machine
}

// Fertiliser: the room up to the capacity from the stock; a capacity below
// 1 is raised to 1; disabled for a seeder or an empty stock.
TEST_F(StoragePages, FertiliserLoading)
{
    strOwnVehicle spreader;
    spreader.dsc->nawoz = 1;
    spreader.dsc->grain_capacity = 500.0;
    spreader.truck.dTankContent = 100.0;
    spreader.truck.dFillFactor = 0.2;
    Hitch(spreader);
    CStations::m_fFertiliser = 1000.0f;
    Open(PAGE_STORAGE);
    EXPECT_EQ(Text(FERTILISER - 1), T(">MS33") + ": 1000.00 " + T(">MS30") + ".");
    EXPECT_FALSE(TabletItem(FERTILISER).m_bDisabled);
    ClickMenuItem(FERTILISER);
    EXPECT_DOUBLE_EQ(spreader.truck.dTankContent, 500.0);
    EXPECT_DOUBLE_EQ(spreader.truck.dFillFactor, 1.0);
    EXPECT_FLOAT_EQ(CStations::m_fFertiliser, 600.0f);

    spreader.dsc->grain_capacity = 0.5;
    spreader.truck.dTankContent = 0.0;
    ShowPageNow(Menu, PAGE_STORAGE);
    ClickMenuItem(FERTILISER);
    EXPECT_EQ(spreader.dsc->grain_capacity, 1.0);
    EXPECT_DOUBLE_EQ(spreader.truck.dTankContent, 0.5);
    EXPECT_DOUBLE_EQ(spreader.truck.dFillFactor, 0.5);
    EXPECT_FLOAT_EQ(CStations::m_fFertiliser, 599.5f);

    CStations::m_fFertiliser = 0.0f;
    ShowPageNow(Menu, PAGE_STORAGE);
    EXPECT_TRUE(TabletItem(FERTILISER).m_bDisabled);
    CStations::m_fFertiliser = 100.0f;
    Hitch(m_Seeder);
    ShowPageNow(Menu, PAGE_STORAGE);
    EXPECT_TRUE(TabletItem(FERTILISER).m_bDisabled);
    m_Tractor.truck.hRearPartner = nullptr;
}

// The tabs: each requests the other page (built by the next frame), the
// page's own tab does nothing; the shown tab is in PanelColors[4]. A quest
// waiting at "enter_shop" goes on.
TEST_F(StoragePages, TabsAndQuest)
{
    QuestCommand enterShop{}, wait{};
    enterShop.command = QC_ENTER_SHOP;
    wait.command = QC_WAIT;
    enterShop.next = &wait;
    g_QuestSystem.pCurrent = &enterShop;
    Open(PAGE_STORAGE);
    EXPECT_EQ(g_QuestSystem.pCurrent, &wait);
    EXPECT_EQ(TabletItem(SEED_TAB).m_dwBoxColor, PanelColors[4]);
    EXPECT_EQ(TabletItem(ORCHARD_TAB).m_dwBoxColor, PanelColors[0]);
    ClickMenuItem(SEED_TAB);
    EXPECT_EQ(Menu.m_iRequestedPage, PAGE_NONE);
    ClickMenuItem(ORCHARD_TAB);
    EXPECT_EQ(Menu.m_iRequestedPage, PAGE_ORCHARD_STORE);
    Menu.BuildPage();
    EXPECT_EQ(Menu.m_iPage, PAGE_ORCHARD_STORE);
    EXPECT_EQ(TabletItem(SEED_TAB).m_dwBoxColor, PanelColors[0]);
    EXPECT_EQ(TabletItem(ORCHARD_TAB).m_dwBoxColor, PanelColors[4]);
    ClickMenuItem(SEED_TAB);
    EXPECT_EQ(Menu.m_iRequestedPage, PAGE_STORAGE);
}

// The panel from 512 SX - 465 SY to 512 SX + 387.5 SY, bar 74-94, body to
// 704, the title, and on page 10 the pictures 0-9 (42 high, 42 apart from
// 166); page 12 has none. No dark overlay.
TEST_F(StoragePages, Drawing)
{
    CStationDrawing drawing;
    constexpr float SY = CStationDrawing::SY;
    const float left = 640.0f - 465.0f * SY, right = 640.0f + 387.5f * SY;
    const uint32_t* colours = CStationDrawing::COLOURS;
    const char* const icons[] = {"icon_wheat.tga", "icon_corn.tga",  "icon_barley.tga", "icon_rape.tga",
                                 "icon_pea.tga",   "icon_soy.tga",   "icon_lupin.tga",  "icon_grass.tga",
                                 "icon_potato.tga", "icon_beetroot.tga"};
    std::string title = T(">MS18");
    for (char& ch : title)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (int32_t page : {PAGE_STORAGE, PAGE_ORCHARD_STORE}) {
        Menu.m_iPage = page;
        drawing.m_Recorder.Clear();
        DrawStoragePage(Menu);
        std::vector<strHudCall> want = {HudBox(left, 74.0f * SY, right, 94.0f * SY, colours[0]),
                                        HudBox(left, 94.0f * SY, right, 704.0f * SY, colours[2]),
                                        HudText(title, left + 20.0f * SY, 76.0f * SY, colours[3], 15.0f, 0)};
        for (int g = 0; page == PAGE_STORAGE && g < 10; ++g) {
            const float top = (166.0f + 42.0f * static_cast<float>(g)) * SY;
            want.push_back(HudPicture(icons[g], left + 60.0f * SY, top, left + 102.0f * SY, top + 42.0f * SY,
                                      0xFFFFFFFFu));
        }
        ExpectCalls(drawing.m_Recorder.Calls(), want, page == PAGE_STORAGE ? "seed" : "orchard");
    }
    Menu.m_iPage = PAGE_MAIN;
}

} // namespace
