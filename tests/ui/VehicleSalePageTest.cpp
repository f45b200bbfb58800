// The vehicle sale (page 54) on fixture vehicles over a flat box ground: the
// price by wear and dealer bonus, which vehicles are listed (owned, within
// twice the shop's radius, not in a career's first year), the sales that
// break hitches and let go of what a vehicle holds (log lines), the bonus a
// sale earns and the list's place after selling its last row.
#include "core/base/TextMgr.h"
#include "core/engine/Engine.h"
#include "core/input/Mouse.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "farm/Stations.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"
#include "tests/physics/world/PhysicsTestSupport.h"
#include "tests/ui/StationDrawing.h"
#include "core/base/NumberText.h"
#include "ui/Menu.h"
#include "ui/StationPages.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace physicstest;

constexpr char BOX[] = "models\\vs_box.x";
constexpr int32_t DOWN = 0, UP = 1, STORE_TAB = 2, SALE_TAB = 3;
constexpr float RADIUS = 10.0f;
const vm::Float3 SHOP{0.0f, 1.0f, 0.0f};

// Row n's sell button.
constexpr int32_t SellId(int n) { return 6 + 3 * n; }

const std::pair<const char*, const char*> kVehicles[] = {
    {"Ciagnik", "prefab models\\vs_tractor.x\ntag T\ntraktor\nplayer_can_drive\nBHP 120\nTank 200\nPrice 100000\n"},
    {"Przyczepa", "prefab models\\vs_trailer.x\ntag P\nprzyczepa\ngrain\ngrain_capacity 8000.7\nPrice 20000\n"},
    {"Prasa", "prefab models\\vs_baler.x\ntag B\nprzyczepa\nprasa\nPrice 30000\n"},
    {"Ladowacz", "prefab models\\vs_loader.x\ntag L\ntraktor\nplayer_can_drive\nCVT 1\nPrice 40000\n"},
    {"Heder", "prefab models\\vs_header.x\ntag H\nheder\nPrice 10000\n"},
    {"Wozek", "prefab models\\vs_trolley.x\ntag W\nprzyczepa\nheader_trolley\nPrice 5000\n"},
};

std::string T(const char* key) { return TextMgr.GetText(key); }

class VehicleSalePage : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        m_GameState = g_GameState;
        m_Year = Env.m_dwYear;
        AddGround(400.0f);
        meshes().SetBox(BOX, {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
        for (const char* model : {"models\\vs_tractor.x", "models\\vs_trailer.x", "models\\vs_baler.x",
                                  "models\\vs_loader.x", "models\\vs_header.x", "models\\vs_trolley.x"})
            meshes().SetBox(model, {{-1.0f, 0.0f, -2.0f}, {1.0f, 1.5f, 2.0f}});
        std::string script;
        for (const auto& [name, lines] : kVehicles)
            script += std::string("Vehicle ") + name + "\n" + lines;
        LoadFixtureVehicles("vehicle_sale.txt", script);
        CStations::ResetStations();
        m_Shop = Add(BOX, SHOP);
        CStations::m_Stations[0] = strStation{m_Shop, SHOP, STATION_MACHINE_STORE, RADIUS};
        CStations::m_dwStations = 1;
        CStations::m_iCurrentStation = 0;
        CStations::m_bAtStation = 1;
        g_GameState.FreePlayFlag = 1;
        g_GameState.Money = 0;
        Env.m_dwYear = 0;
        Player.m_fStatistics[SKILL_DEALER] = 0.0f;
        Player.m_bJazda = 0;
        Menu.Off();
    }
    void TearDown() override
    {
        Menu.Off();
        Engine.m_bQuit = 0;
        Player.m_bJazda = 0;
        Player.m_hObject = nullptr;
        Player.m_fStatistics[SKILL_DEALER] = 0.0f;
        CStations::ResetStations();
        CStations::m_bAtStation = 0;
        Env.m_dwYear = m_Year;
        g_GameState = m_GameState;
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    // A fixture vehicle at the distance east of the shop, owned or not.
    static HOBJECT Vehicle(const char* name, float east, bool owned = true)
    {
        HOBJECT vehicle = FixtureVehicle(name, {SHOP.x + east, SHOP.y, SHOP.z});
        if (vehicle)
            vehicle->hTruck->bOwned = owned ? 1 : 0;
        return vehicle;
    }
    static void Hitch(HOBJECT front, HOBJECT rear)
    {
        front->hTruck->hRearPartner = rear;
        rear->hTruck->hRearPartner = front;
    }
    static void Open()
    {
        Menu.Off();
        Menu.On(PAGE_VEHICLE_SALE);
        ASSERT_EQ(Menu.m_iPage, PAGE_VEHICLE_SALE);
    }
    static void Click(int32_t id)
    {
        Menu.m_pHovered = Menu.FindItem(id);
        ASSERT_NE(Menu.m_pHovered, nullptr) << id;
        Menu.DoAction();
    }
    static std::string Text(int32_t id)
    {
        const EMenuItem* item = Menu.FindItem(id);
        EXPECT_NE(item, nullptr) << id;
        return item ? item->m_szText : "";
    }
    static std::vector<HOBJECT> Listed()
    {
        std::vector<HOBJECT> listed;
        for (uint32_t i = 0; i < Menu.m_dwSaleCount; ++i)
            listed.push_back(Menu.m_SaleEntries[i].hObject);
        return listed;
    }

    strGameState m_GameState;
    uint32_t m_Year = 0;
    HOBJECT m_Shop = nullptr;
};

// 70 % of the price, less half the wear, plus a quarter at bonus 100: 100 000
// at wear 0.5 and bonus 0 sells for 52 500 (the bonus then grows by
// 100 000 x 0.75 x 0.2 x 0.0001 = 1.5); new at bonus 100 for 87 500.
TEST_F(VehicleSalePage, PaysByWearAndBonus)
{
    const struct {
        float wear, bonus;
        const char* shown;
        int32_t paid;
        float bonusAfter;
    } cases[] = {
        {0.5f, 0.0f, "52500", 52500, 1.5f},
        {0.0f, 100.0f, "87500", 87500, 100.0f},
        {0.0f, 0.0f, "70000", 70000, 1.5f},
        // 1.125 x 70 000 x 0.875 = 68 906.25; 50 + 84 375 x 0.2 x 0.0001 x 0.5.
        {0.25f, 50.0f, "68906", 68906, 50.84375f},
    };
    for (const auto& c : cases) {
        HOBJECT tractor = Vehicle("Ciagnik", 5.0f);
        ASSERT_TRUE(tractor);
        tractor->fWear = c.wear;
        Player.m_fStatistics[SKILL_DEALER] = c.bonus;
        g_GameState.Money = 0;
        Open();
        ASSERT_EQ(Menu.m_dwSaleCount, 1u);
        EXPECT_EQ(Text(4), "T Ciagnik. " + T(">MS57") + ": " + c.shown + ". ");
        EXPECT_EQ(Text(5), T(">MS67") + " 120, " + T(">MS68") + ": 200, " + T(">MS69") + ": " + T(">MS72") + ".");
        EXPECT_EQ(Text(SellId(0)), T(">NT39"));
        Click(SellId(0));
        EXPECT_EQ(g_GameState.Money, c.paid) << c.shown;
        EXPECT_NEAR(Player.DealerBonus(), c.bonusAfter, 1e-3f) << c.shown;
        EXPECT_EQ(tractor->bActive, 0);
        EXPECT_EQ(Menu.m_dwSaleCount, 0u);
        EXPECT_EQ(Text(0), T(">NT48"));
        EXPECT_EQ(Text(1), T(">NT50"));
    }
}

// Owned vehicles within twice the radius (20 exactly included) in slot
// order; farther ones and unowned ones never. A career's first year lists
// nothing and says so; free play or a later year lists.
TEST_F(VehicleSalePage, ListsOwnedVehiclesAtTheShop)
{
    HOBJECT near = Vehicle("Przyczepa", 3.0f);
    HOBJECT foreign = Vehicle("Ciagnik", 4.0f, false);
    HOBJECT edge = Vehicle("Ciagnik", 2.0f * RADIUS);
    HOBJECT beyond = Vehicle("Ciagnik", 2.0f * RADIUS + 0.05f);
    ASSERT_TRUE(near && foreign && edge && beyond);
    const struct {
        int32_t freePlay;
        uint32_t year;
        bool listed;
    } cases[] = {{1, 0, true}, {0, 1, true}, {0, 0, false}};
    for (const auto& c : cases) {
        g_GameState.FreePlayFlag = c.freePlay;
        Env.m_dwYear = c.year;
        Open();
        SCOPED_TRACE(c.year);
        EXPECT_EQ(Text(STORE_TAB), T(">NT40"));
        EXPECT_EQ(Text(SALE_TAB), T(">NT41"));
        EXPECT_EQ(Menu.FindItem(SALE_TAB)->m_dwBoxColor, PanelColors[4]);
        EXPECT_EQ(Menu.FindItem(STORE_TAB)->m_dwBoxColor, PanelColors[1]);
        if (c.listed) {
            EXPECT_EQ(Listed(), (std::vector<HOBJECT>{near, edge}));
            EXPECT_EQ(Text(DOWN), T(">Dn"));
            EXPECT_EQ(Text(UP), T(">Up"));
            // A grain trailer shows its capacity, truncated.
            EXPECT_EQ(Text(5), T(">MS66") + " 8000.");
            EXPECT_EQ(Text(SellId(1)), T(">NT39"));
            EXPECT_EQ(Menu.FindItem(SellId(2)), nullptr);
        } else {
            EXPECT_EQ(Menu.m_dwSaleCount, 0u);
            EXPECT_EQ(Text(0), T(">NT49"));
            EXPECT_EQ(Text(1), " ");
            EXPECT_EQ(Menu.FindItem(4), nullptr);
        }
    }
    // Away from a station nothing is listed.
    CStations::m_bAtStation = 0;
    g_GameState.FreePlayFlag = 1;
    Open();
    EXPECT_EQ(Menu.m_dwSaleCount, 0u);
    // The store's tab leads back to page 50.
    Click(STORE_TAB);
    EXPECT_EQ(Menu.m_iPage, PAGE_MACHINE_STORE);
}

// The driven vehicle: the player gets out first, then it goes.
TEST_F(VehicleSalePage, SellingTheDrivenVehicleGetsThePlayerOut)
{
    HOBJECT tractor = Vehicle("Ciagnik", 5.0f);
    ASSERT_TRUE(tractor);
    Player.m_bJazda = 1;
    Player.m_hObject = tractor;
    Player.m_vPosition = tractor->vPosition;
    Open();
    Click(SellId(0));
    EXPECT_EQ(Player.m_bJazda, 0);
    EXPECT_EQ(tractor->bActive, 0);
    EXPECT_EQ(g_GameState.Money, 70000);
    EXPECT_TRUE(Logged("Kasuje obiekt models\\vs_tractor.x"));
}

// A trailer on the player's tractor is unhitched from it first; the
// tractor stays driven and keeps no partner.
TEST_F(VehicleSalePage, SellingATrailerOfTheDrivenTractorUnhitchesIt)
{
    HOBJECT tractor = Vehicle("Ciagnik", 5.0f, false);
    HOBJECT trailer = Vehicle("Przyczepa", 10.0f);
    ASSERT_TRUE(tractor && trailer);
    Hitch(tractor, trailer);
    Player.m_bJazda = 1;
    Player.m_hObject = tractor;
    Open();
    ASSERT_EQ(Listed(), std::vector<HOBJECT>{trailer});
    Click(SellId(0));
    EXPECT_TRUE(Logged("Player.m_hObject ma zaczepienie, odczepiam"));
    EXPECT_EQ(tractor->hTruck->hRearPartner, nullptr);
    EXPECT_EQ(Player.m_bJazda, 1);
    EXPECT_EQ(tractor->bActive, 1);
    EXPECT_EQ(trailer->bActive, 0);
    EXPECT_EQ(g_GameState.Money, 14000);
}

// A baler's unfinished bale goes with it; a loader lets go of the bale it
// holds and pushes it down; a header riding a trolley leaves the trolley
// empty. None of them is hitched: the missing links are logged.
TEST_F(VehicleSalePage, SellingLetsGoOfWhatTheVehicleHolds)
{
    HOBJECT baler = Vehicle("Prasa", 3.0f);
    HOBJECT loader = Vehicle("Ladowacz", 8.0f);
    HOBJECT header = Vehicle("Heder", 13.0f);
    HOBJECT trolley = Vehicle("Wozek", 30.0f, false);
    HOBJECT chamber = Add(BOX, {3.0f, 4.0f, 5.0f});
    HOBJECT held = Add(BOX, {8.0f, 4.0f, 5.0f}, OBJFLAG_SKY_DYNAMIC | 1);
    ASSERT_TRUE(baler && loader && header && trolley && chamber && held);
    if (!held->pBody)
        Physics.AddPhysicsObject(held, nullptr);
    ASSERT_TRUE(held->pBody);
    baler->hTruck->hEjectedBale = chamber;
    loader->hTruck->GrabbedObject = held;
    trolley->hTruck->hCarriedHeader = header;
    Physics.m_fTruckListTimer = 0.0f;
    Physics.RebuildTruckList();
    Open();
    ASSERT_EQ(Listed(), (std::vector<HOBJECT>{baler, loader, header}));

    Click(SellId(0));
    EXPECT_EQ(chamber->bActive, 0);
    EXPECT_EQ(baler->bActive, 0);
    EXPECT_EQ(g_GameState.Money, 21000);
    EXPECT_EQ(CountLogged("Nie ma zaczepienia #1."), 2);
    EXPECT_EQ(CountLogged("Nie ma zaczepienia #2."), 1);

    ASSERT_EQ(Listed(), (std::vector<HOBJECT>{loader, header}));
    Click(SellId(0));
    EXPECT_EQ(held->bActive, 1);
    EXPECT_LT(Body(held).vLinearVelocity.y, 0.0f);

    Click(SellId(0));
    EXPECT_EQ(trolley->hTruck->hCarriedHeader, nullptr);
    EXPECT_EQ(header->bActive, 0);
    // Each sale raises the bonus, so only the first is at 70 % exactly.
    EXPECT_GT(g_GameState.Money, 21000 + 28000 + 7000);
    EXPECT_EQ(Menu.m_dwSaleCount, 0u);
}

// Seven vehicles: the list scrolls by a click and by the wheel within its
// limits; selling the last row's vehicle moves the list one row back.
TEST_F(VehicleSalePage, ScrollsAndStepsBackAfterTheLastRowsSale)
{
    std::vector<HOBJECT> tractors;
    for (int i = 0; i < 7; ++i)
        tractors.push_back(Vehicle("Ciagnik", 2.0f + 2.5f * static_cast<float>(i)));
    Mouse.m_State.wheel = 0.0;
    Open();
    ASSERT_EQ(Menu.m_dwSaleCount, 7u);
    EXPECT_EQ(Menu.FindItem(SellId(5)), nullptr);
    Click(UP);
    EXPECT_EQ(Menu.m_dwSaleFirst, 0u);
    for (uint32_t first : {1u, 2u, 2u}) {
        Click(DOWN);
        EXPECT_EQ(Menu.m_dwSaleFirst, first);
    }
    Mouse.m_State.wheel = 1.0;
    Menu.ScrollVehicleSale();
    EXPECT_EQ(Menu.m_dwSaleFirst, 1u);
    Mouse.m_State.wheel = 0.0;
    Menu.ScrollVehicleSale();
    EXPECT_EQ(Menu.m_dwSaleFirst, 2u);
    Mouse.m_State.wheel = -1.0;
    Menu.ScrollVehicleSale();
    EXPECT_EQ(Menu.m_dwSaleFirst, 2u);

    Click(SellId(4));
    EXPECT_EQ(tractors[6]->bActive, 0);
    EXPECT_EQ(Menu.m_dwSaleCount, 6u);
    EXPECT_EQ(Menu.m_dwSaleFirst, 1u);
    EXPECT_EQ(Menu.m_SaleEntries[1].hObject, tractors[1]);
    EXPECT_EQ(Text(SellId(4)), T(">NT39"));
    EXPECT_TRUE(Logged("m_dwCarSaleNr == 1"));
}

// The panel titled as the machine store, the money, and the pictures of the
// rows shown (72 square, rows 90 apart, from the list's first row shown).
TEST_F(VehicleSalePage, Drawing)
{
    for (float east : {3.0f, 6.0f, 9.0f})
        ASSERT_TRUE(Vehicle("Ciagnik", east));
    Open();
    ASSERT_EQ(Menu.m_dwSaleCount, 3u);
    // Without a device no picture is created: the rows' pictures are marked
    // as made, the second without an icon.
    for (uint32_t i : {0u, 2u}) {
        ERect& picture = Menu.m_SaleEntries[i].m_Picture;
        std::snprintf(picture.m_TextureName, sizeof(picture.m_TextureName), "icon%u.tga", i);
        picture.m_bCreated = 1;
        picture.SetColor(0xFFFFFFFFu);
    }
    ERect& currency = Panel.m_Currency;
    std::snprintf(currency.m_TextureName, sizeof(currency.m_TextureName), "hud_currency_euro.tga");
    currency.m_bCreated = 1;
    currency.SetColor(0xFFFFFFFFu);
    Menu.m_dwSaleFirst = 0;
    g_GameState.Money = 5000;
    CStationDrawing drawing;
    DrawVehicleSalePage(Menu);
    constexpr float SY = CStationDrawing::SY;
    const float left = 218.125f + 30.0f * SY;
    const float top0 = 180.0f * SY, top2 = 360.0f * SY;
    ExpectCalls(drawing.m_Recorder.Calls(),
                {CStationDrawing::Overlay(), CStationDrawing::Bar(), CStationDrawing::Body(),
                 CStationDrawing::Title(T(">MS22")),
                 HudText(FormatThousands(5000), 1061.875f - 46.0f * SY, 86.0f * SY, CStationDrawing::COLOURS[3],
                         15.0f, 2),
                 HudPicture("hud_currency_euro.tga", 1061.875f - 40.0f * SY, 90.0f * SY, 1061.875f - 24.0f * SY,
                            103.0f * SY, 0xFFFFFFFFu),
                 HudPicture("icon0.tga", left, top0, left + 72.0f * SY, top0 + 72.0f * SY, 0xFFFFFFFFu),
                 HudPicture("icon2.tga", left, top2, left + 72.0f * SY, top2 + 72.0f * SY, 0xFFFFFFFFu)},
                "vehicle sale");
    for (uint32_t i : {0u, 2u})
        Menu.m_SaleEntries[i].m_Picture.m_bCreated = 0;
    currency.m_bCreated = 0;
}

// The figures line, later rules replacing earlier ones: a tractor's power,
// tank and gearbox (manual, CVT, CVT with ranges), a combine's capacity
// before them, the capacity alone for grain, spreaders, sprayers and
// seeders (even on a tractor), nothing for the rest.
TEST(VehicleFigures, LineByKind)
{
    const std::string hp = T(">MS67"), tank = T(">MS68"), gearbox = T(">MS69"), capacity = T(">MS66");
    const struct {
        uint8_t traktor, kombajn, grain, nawoz, sprayer, siewnik, cvt, cvt2;
        std::string line;
    } cases[] = {
        {1, 0, 0, 0, 0, 0, 0, 0, hp + " 95, " + tank + ": 150, " + gearbox + ": " + T(">MS72") + "."},
        {1, 0, 0, 0, 0, 0, 1, 0, hp + " 95, " + tank + ": 150, " + gearbox + ": " + T(">MS70") + "."},
        {1, 0, 0, 0, 0, 0, 1, 1, hp + " 95, " + tank + ": 150, " + gearbox + ": " + T(">MS71") + "."},
        {0, 1, 0, 0, 0, 0, 1, 1,
         capacity + " 6500. " + hp + " 95, " + tank + ": 150, " + gearbox + ": " + T(">MS71") + "."},
        {0, 0, 1, 0, 0, 0, 0, 0, capacity + " 6500."},
        {0, 0, 0, 1, 0, 0, 0, 0, capacity + " 6500."},
        {0, 0, 0, 0, 1, 0, 0, 0, capacity + " 6500."},
        {1, 0, 0, 0, 0, 1, 0, 0, capacity + " 6500."},
        {0, 0, 0, 0, 0, 0, 1, 0, ""},
    };
    for (const auto& c : cases) {
        auto dsc = std::make_unique<strVehicleDsc>();
        dsc->BHP = 95.9f;
        dsc->Tank = 150.5f;
        dsc->grain_capacity = 6500.99;
        dsc->traktor = c.traktor;
        dsc->kombajn = c.kombajn;
        dsc->grain = c.grain;
        dsc->nawoz = c.nawoz;
        dsc->sprayer = c.sprayer;
        dsc->siewnik = c.siewnik;
        dsc->CVT = c.cvt;
        dsc->CVT2 = c.cvt2;
        char line[256] = "x";
        VehicleFiguresLine(*dsc, line, sizeof(line));
        EXPECT_EQ(line, c.line);
    }
}

}   // namespace
