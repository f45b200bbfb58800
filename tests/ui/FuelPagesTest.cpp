// The fuel station (20), the home fuel tank (30) and the workshop (35)
// without a device: the refuel amounts, prices and button states, what the
// actions change on the driven vehicle and its partners, on foot, and the
// pages' panels through the recorder (tests/ui/StationDrawing.h).
#include "core/base/TextMgr.h"
#include "core/engine/Engine.h"
#include "farm/Stations.h"
#include "player/Player.h"
#include "tests/ui/StationDrawing.h"
#include "tests/ui/OwnVehicle.h"
#include "tests/ui/TabletPage.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "ui/StationPages.h"
#include "world/GameState.h"
#include "world/QuestSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

constexpr int32_t REFUEL = 4, HOME_BATCH = 7;   // page 20
constexpr int32_t HOME_REFUEL = 3, WASH = 4;    // pages 30 and 35
constexpr int32_t REPAIR = 3;

std::string T(const char* key) { return TextMgr.GetText(key); }

class FuelPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_GameState = g_GameState;
        m_HomeFuel = CStations::m_fHomeFuel;
        Menu.Off();
        Engine.m_bWorldLoaded = 0;
        std::snprintf(m_Vehicle.dsc->name, sizeof(m_Vehicle.dsc->name), "tractor01");
        m_Vehicle.dsc->Tank = 100.0f;
        m_Vehicle.dsc->Price = 50000.0f;
        Player.m_bJazda = 1;
        Player.m_hObject = m_Vehicle.object.get();
        CStations::m_fHomeFuel = 1000.0f;
    }
    void TearDown() override
    {
        Menu.Off();
        Engine.m_bQuit = 0;
        Player.m_bJazda = 0;
        Player.m_hObject = nullptr;
        g_QuestSystem.pCurrent = nullptr;
        CStations::m_fHomeFuel = m_HomeFuel;
        g_GameState = m_GameState;
    }
    // Hitches the partner behind (rear) or in front of the vehicle.
    void Hitch(strOwnVehicle& partner, bool rear)
    {
        (rear ? m_Vehicle.truck.hRearPartner : m_Vehicle.truck.hFrontPartner) = partner.object.get();
        (rear ? partner.truck.hRearPartner : partner.truck.hFrontPartner) = m_Vehicle.object.get();
    }
    static void Open(int32_t page)
    {
        Menu.Off();
        OpenMenuPage(page);
    }
    static const EMenuItem& Item(int32_t id)
    {
        static const EMenuItem none{};
        const EMenuItem* item = Menu.FindItem(id);
        EXPECT_NE(item, nullptr) << id;
        return item ? *item : none;
    }
    static std::string Text(int32_t id) { return Item(id).m_szText; }

    strGameState m_GameState;
    float m_HomeFuel = 0.0f;
    strOwnVehicle m_Vehicle;
};

// An empty 100-litre tank and 60 in money: 40.0 litres for 60, money 0.
TEST_F(FuelPages, StationRefuelsWhatTheMoneyBuys)
{
    g_GameState.Money = 60;
    Open(PAGE_FUEL_STATION);
    const std::string cur = T(">M09");
    EXPECT_EQ(Text(0), T(">MS35") + ": Tractor01.");
    EXPECT_EQ(Item(0).m_dwTextColor, PanelColors[0]);
    EXPECT_EQ(Text(1), T(">MS39") + " 0 " + T(">MS36") + " (" + T(">MS37") + ": 100 " + T(">MS38") + ").");
    EXPECT_EQ(Text(2), T(">M04") + ": 60 " + cur + ".");
    EXPECT_EQ(Text(3), T(">MS42") + " 1.50 " + cur + "/" + T(">MS44") + ".");
    EXPECT_EQ(Text(REFUEL), T(">MS40") + " 40.0 " + T(">MS41") + " 60 " + cur);
    EXPECT_EQ(Text(5), T(">MS43") + " 1.20 " + cur + "/" + T(">MS44") + ".");
    EXPECT_EQ(Text(6), T(">MS46") + ": 1000 " + T(">MS38") + ".");
    EXPECT_EQ(Text(HOME_BATCH), T(">MS40") + " 1000 " + T(">MS45"));
    EXPECT_EQ(Item(REFUEL).m_fBoxFraction, 1.6f);
    EXPECT_FALSE(Item(REFUEL).m_bDisabled);
    ClickMenuItem(REFUEL);
    EXPECT_NEAR(m_Vehicle.truck.fFuel, 40.0f, 1e-4f);
    EXPECT_EQ(g_GameState.Money, 0);
    EXPECT_EQ(Menu.m_iPage, PAGE_FUEL_STATION);
    EXPECT_TRUE(Menu.m_bOn);
    EXPECT_TRUE(Item(REFUEL).m_bDisabled);   // no money left

    // With money enough the tank is filled and the charge truncated: 60.5 l
    // at 1.5 is 90.75, 90 charged.
    m_Vehicle.truck.fFuel = 39.5f;
    g_GameState.Money = 1000;
    ShowPageNow(Menu, PAGE_FUEL_STATION);
    ClickMenuItem(REFUEL);
    EXPECT_FLOAT_EQ(m_Vehicle.truck.fFuel, 100.0f);
    EXPECT_EQ(g_GameState.Money, 910);
}

// The home tank's 1000 litres for 1200: offered below 20 000 litres with
// 1200 in money; 19 500 still buys (20 500).
TEST_F(FuelPages, StationSellsHomeFuel)
{
    const struct {
        float stock;
        int32_t money;
        bool offered;
    } cases[] = {{19500.0f, 5000, true}, {20000.0f, 5000, false}, {0.0f, 1200, true}, {0.0f, 1199, false}};
    for (const auto& c : cases) {
        CStations::m_fHomeFuel = c.stock;
        g_GameState.Money = c.money;
        Open(PAGE_FUEL_STATION);
        EXPECT_EQ(!Item(HOME_BATCH).m_bDisabled, c.offered) << c.stock << " " << c.money;
    }
    CStations::m_fHomeFuel = 19500.0f;
    g_GameState.Money = 5000;
    Open(PAGE_FUEL_STATION);
    ClickMenuItem(HOME_BATCH);
    EXPECT_FLOAT_EQ(CStations::m_fHomeFuel, 20500.0f);
    EXPECT_EQ(g_GameState.Money, 3800);
    EXPECT_TRUE(Item(HOME_BATCH).m_bDisabled);
}

// A stock of 30 and an empty 100-litre tank: 30 litres move, the stock is
// 0, the menu closes; nothing is charged.
TEST_F(FuelPages, HomeTankRefuelsFromItsStock)
{
    CStations::m_fHomeFuel = 30.0f;
    g_GameState.Money = 500;
    m_Vehicle.truck.fFuel = 0.0f;
    Open(PAGE_FUEL_TANK);
    EXPECT_EQ(Text(1), T(">MS39") + " 0.00 " + T(">MS36") + " (" + T(">MS37") + ": 100 " + T(">MS38") + ").");
    EXPECT_EQ(Text(2), T(">MS46") + ": 30.00 " + T(">MS38") + ".");
    EXPECT_EQ(Text(HOME_REFUEL), T(">MS47"));
    EXPECT_EQ(Text(WASH), T(">NT51"));
    ClickMenuItem(HOME_REFUEL);
    EXPECT_FLOAT_EQ(m_Vehicle.truck.fFuel, 30.0f);
    EXPECT_EQ(CStations::m_fHomeFuel, 0.0f);
    EXPECT_EQ(g_GameState.Money, 500);
    EXPECT_FALSE(Menu.m_bOn);
}

TEST_F(FuelPages, FullTankOffersNoRefuel)
{
    m_Vehicle.truck.fFuel = 100.0f;
    g_GameState.Money = 5000;
    Open(PAGE_FUEL_STATION);
    EXPECT_TRUE(Item(REFUEL).m_bDisabled);
    Open(PAGE_FUEL_TANK);
    EXPECT_TRUE(Item(HOME_REFUEL).m_bDisabled);
    EXPECT_FALSE(Item(WASH).m_bDisabled);
}

// Wear 0.25 and a list price of 50 000: 25 % and 2500; the repair clears the
// wear of the vehicle and of both its partners, charging only the vehicle.
TEST_F(FuelPages, WorkshopRepairsVehicleAndPartners)
{
    strOwnVehicle rear, front;
    Hitch(rear, true);
    Hitch(front, false);
    m_Vehicle.object->fWear = 0.25f;
    rear.object->fWear = 0.5f;
    front.object->fWear = 0.75f;
    g_GameState.Money = 2500;
    Open(PAGE_WORKSHOP);
    EXPECT_EQ(Text(1), T(">MP127") + " 25%.");
    EXPECT_EQ(Text(2), T(">MP128") + ": 2 500  " + T(">M09") + ".");
    EXPECT_EQ(Text(REPAIR), T(">MP129"));
    EXPECT_FALSE(Item(REPAIR).m_bDisabled);
    ClickMenuItem(REPAIR);
    EXPECT_EQ(g_GameState.Money, 0);
    for (const strObject* o : {m_Vehicle.object.get(), rear.object.get(), front.object.get()})
        EXPECT_EQ(o->fWear, 0.0f);
    EXPECT_GT(rear.truck.dwAwakeCounter, 0u);
    EXPECT_GT(front.truck.dwAwakeCounter, 0u);
    EXPECT_FALSE(Menu.m_bOn);
    m_Vehicle.truck.hRearPartner = m_Vehicle.truck.hFrontPartner = nullptr;
}

// The repair is offered only for a price above 0 that the money covers.
TEST_F(FuelPages, WorkshopRepairOffer)
{
    const struct {
        float wear;
        int32_t money;
        bool offered;
    } cases[] = {{0.25f, 2500, true}, {0.25f, 2499, false}, {0.0f, 1000, false}, {0.00009f, 1000, false}};
    for (const auto& c : cases) {
        m_Vehicle.object->fWear = c.wear;
        g_GameState.Money = c.money;
        Open(PAGE_WORKSHOP);
        EXPECT_EQ(!Item(REPAIR).m_bDisabled, c.offered) << c.wear << " " << c.money;
    }
}

// Washing on either home page: the vehicle and its partners clean, free.
TEST_F(FuelPages, WashCleansVehicleAndPartners)
{
    for (int32_t page : {PAGE_FUEL_TANK, PAGE_WORKSHOP}) {
        strOwnVehicle rear, front;
        Hitch(rear, true);
        Hitch(front, false);
        for (strObject* o : {m_Vehicle.object.get(), rear.object.get(), front.object.get()})
            o->fDirt = 0.8f;
        m_Vehicle.object->fWear = 0.5f;
        g_GameState.Money = 100000;
        Open(page);
        ClickMenuItem(WASH);
        for (const strObject* o : {m_Vehicle.object.get(), rear.object.get(), front.object.get()})
            EXPECT_EQ(o->fDirt, 0.0f) << page;
        EXPECT_EQ(m_Vehicle.object->fWear, 0.5f) << page;
        EXPECT_EQ(g_GameState.Money, 100000) << page;
        EXPECT_FALSE(Menu.m_bOn) << page;
        m_Vehicle.truck.hRearPartner = m_Vehicle.truck.hFrontPartner = nullptr;
    }
}

// On foot each page closes at once (a waiting quest still goes on), and an
// action closes the menu without changing anything.
TEST_F(FuelPages, OnFootTheMenuCloses)
{
    QuestCommand enterShop{}, wait{};
    enterShop.command = QC_ENTER_SHOP;
    wait.command = QC_WAIT;
    enterShop.next = &wait;
    wait.previous = &enterShop;
    Player.m_bJazda = 0;
    for (int32_t page : {PAGE_FUEL_STATION, PAGE_FUEL_TANK, PAGE_WORKSHOP}) {
        g_QuestSystem.pCurrent = &enterShop;
        Menu.Off();
        Menu.On(page);
        EXPECT_FALSE(Menu.m_bOn) << page;
        EXPECT_EQ(g_QuestSystem.pCurrent, &wait) << page;
    }
    Player.m_bJazda = 1;
    g_GameState.Money = 1000;
    for (int32_t page : {PAGE_FUEL_STATION, PAGE_FUEL_TANK, PAGE_WORKSHOP}) {
        Open(page);
        Player.m_bJazda = 0;
        ClickMenuItem(page == PAGE_FUEL_STATION ? REFUEL : HOME_REFUEL);
        EXPECT_FALSE(Menu.m_bOn) << page;
        EXPECT_EQ(m_Vehicle.truck.fFuel, 0.0f) << page;
        EXPECT_EQ(g_GameState.Money, 1000) << page;
        Player.m_bJazda = 1;
    }
}

// Page 20 darkens the screen; pages 30 and 35 draw only the panel. Titles
// in upper case.
TEST_F(FuelPages, Drawing)
{
    CStationDrawing drawing;
    DrawFuelStationPage(Menu);
    ExpectCalls(drawing.m_Recorder.Calls(),
                {CStationDrawing::Overlay(), CStationDrawing::Bar(), CStationDrawing::Body(),
                 CStationDrawing::Title(T(">MS19"))},
                "fuel station");
    drawing.m_Recorder.Clear();
    DrawServicePage(Menu);
    ExpectCalls(drawing.m_Recorder.Calls(),
                {CStationDrawing::Bar(), CStationDrawing::Body(), CStationDrawing::Title(T(">MS20"))}, "service page");
}

} // namespace
