// The sale point (page 65) and the field purchase (page 70): the goods'
// value offered and paid (a value of 0 still takes the goods), the field's
// price by area, soil class and dealer bonus with its floor of 500, the soil
// class held to E, the buttons against the money, and what a purchase as a
// field or as an orchard changes and sends.
#include "core/base/NumberText.h"
#include "core/base/TextMgr.h"
#include "core/engine/StandInCalls.h"
#include "farm/PlantMgr.h"
#include "farm/Stations.h"
#include "player/Player.h"
#include "tests/multiplayer/SentRecords.h"
#include "tests/physics/world/PhysicsTestSupport.h"
#include "tests/ui/StationDrawing.h"
#include "ui/Menu.h"
#include "ui/StationPages.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace physicstest;

constexpr int32_t ACCEPT = 1;
constexpr int32_t AREA = 1, PRICE = 2, AS_FIELD = 3, AS_ORCHARD = 4;
constexpr uint32_t FIELD = 1;

std::string T(const char* key) { return TextMgr.GetText(key); }

void Open(int32_t page)
{
    Menu.Off();
    Menu.On(page);
}

void Click(int32_t id)
{
    Menu.m_pHovered = Menu.FindItem(id);
    ASSERT_NE(Menu.m_pHovered, nullptr) << id;
    Menu.DoAction();
}

const EMenuItem& Item(int32_t id)
{
    static const EMenuItem none{};
    const EMenuItem* item = Menu.FindItem(id);
    EXPECT_NE(item, nullptr) << id;
    return item ? *item : none;
}

// Goods lying at a bale and crate buyer.
class SalePointPage : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        m_GameState = g_GameState;
        meshes().SetBox("models\\sp_box.x", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
        CStations::ResetStations();
        m_Buyer = Add("models\\sp_box.x", {0.0f, 0.0f, 0.0f});
        CStations::m_Stations[0] = strStation{m_Buyer, {0.0f, 0.0f, 0.0f}, STATION_BALE_BUYER, 10.0f};
        CStations::m_dwStations = 1;
        CStations::m_iCurrentStation = 0;
        CStations::m_bAtStation = 1;
        g_GameState.Money = 1000;
    }
    void TearDown() override
    {
        Menu.Off();
        Engine.m_bQuit = 0;
        CStations::ResetStations();
        CStations::m_bAtStation = 0;
        CStations::m_iDeliveredValue = 0;
        CStations::m_bCratesDelivered = 0;
        g_GameState = m_GameState;
        PhysicsWorld::TearDown();
    }
    HOBJECT SmallBale(vm::Float3 at)
    {
        HOBJECT bale = Add("models\\sp_box.x", at, OBJFLAG_SKY_DYNAMIC | 1);
        if (bale)
            bale->bSmallBale = 1;
        return bale;
    }

    strGameState m_GameState;
    HOBJECT m_Buyer = nullptr;
};

// The value offered with its key (fruit crates among the goods or not) and
// paid; a value of 0 still takes the goods; either way the menu closes.
TEST_F(SalePointPage, PaysTheValueAndTakesTheGoods)
{
    const struct {
        int32_t value;
        uint8_t crates;
        const char* key;
    } cases[] = {{700, 0, ">NT34"}, {12500, 1, ">NT34a"}, {0, 0, ">NT34"}};
    for (const auto& c : cases) {
        HOBJECT bale = SmallBale({3.0f, 0.5f, 0.0f});
        ASSERT_TRUE(bale);
        CStations::m_iDeliveredValue = c.value;
        CStations::m_bCratesDelivered = c.crates;
        g_GameState.Money = 1000;
        Open(PAGE_SALE_POINT);
        ASSERT_EQ(Menu.m_iPage, PAGE_SALE_POINT);
        EXPECT_EQ(std::string(Item(0).m_szText), " ");
        EXPECT_EQ(std::string(Item(ACCEPT).m_szText),
                  T(c.key) + " " + FormatThousands(c.value) + " " + T(">M09") + ".");
        EXPECT_FALSE(Item(ACCEPT).m_bDisabled);
        Click(ACCEPT);
        EXPECT_EQ(g_GameState.Money, 1000 + c.value);
        EXPECT_EQ(bale->bDeleteMe, 1) << c.value;
        EXPECT_EQ(Menu.m_bOn, 0);
        bale->bDeleteMe = 0;
        Engine.DeleteObject(bale);
    }
}

// A field row of its own: area, soil class, not bought.
class FieldPurchasePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_GameState = g_GameState;
        m_Fields = PlantMgr.m_dwGrass.load();
        m_Current = PlantMgr.m_dwCurrentField.load();
        m_Field = PlantMgr.m_Grass[FIELD];
        m_Area = PlantMgr.m_FieldState[FIELD].fAreaHa;
        PlantMgr.m_dwGrass = 2;
        PlantMgr.m_dwCurrentField = FIELD;
        PlantMgr.m_Grass[FIELD].bBought = 0;
        Player.m_fStatistics[SKILL_DEALER] = 0.0f;
        Engine.m_bWorldLoaded = 0;
        ClearStandInCalls();
    }
    void TearDown() override
    {
        Menu.Off();
        Engine.m_bQuit = 0;
        PlantMgr.m_dwGrass = m_Fields;
        PlantMgr.m_dwCurrentField = m_Current;
        PlantMgr.m_Grass[FIELD] = m_Field;
        PlantMgr.m_FieldState[FIELD].fAreaHa = m_Area;
        Player.m_fStatistics[SKILL_DEALER] = 0.0f;
        g_GameState = m_GameState;
    }
    static void Field(float area, uint8_t soil, float bonus, int32_t money)
    {
        PlantMgr.m_FieldState[FIELD].fAreaHa = area;
        PlantMgr.m_Grass[FIELD].bySoilClass = soil;
        Player.m_fStatistics[SKILL_DEALER] = bonus;
        g_GameState.Money = money;
        Open(PAGE_FIELD_PURCHASE);
    }

    strGameState m_GameState;
    uint32_t m_Fields = 0, m_Current = 0;
    strField m_Field{};
    float m_Area = 0.0f;
};

// (1 - 0.25 c) x area x 10 000 x the class's factor, at least 500; the
// buttons are offered from the truncated price on.
TEST_F(FieldPurchasePage, PricesByAreaSoilAndBonus)
{
    const struct {
        float area;
        uint8_t soil;
        float bonus;
        int32_t price;
        uint8_t storedSoil;
        const char* letter;
    } cases[] = {
        {0.03f, 2, 0.0f, 500, 2, "C"},     {0.03f, 0, 100.0f, 500, 0, "A"},  {1.0f, 0, 0.0f, 14000, 0, "A"},
        {1.0f, 0, 100.0f, 10500, 0, "A"},  {1.0f, 7, 0.0f, 7000, 4, "E"},    {1.0f, 1, 0.0f, 12000, 1, "B"},
        // 0.875 x 25 000 x 0.85 = 18 593.75.
        {2.5f, 3, 50.0f, 18593, 3, "D"},
    };
    for (const auto& c : cases) {
        for (int32_t money : {c.price, c.price - 1}) {
            Field(c.area, c.soil, c.bonus, money);
            SCOPED_TRACE(c.price);
            ASSERT_EQ(Menu.m_iPage, PAGE_FIELD_PURCHASE);
            EXPECT_EQ(Menu.m_dwFieldRow, static_cast<int32_t>(FIELD));
            EXPECT_EQ(PlantMgr.m_Grass[FIELD].bySoilClass, c.storedSoil);
            EXPECT_EQ(static_cast<int32_t>(Menu.m_fFieldPrice), c.price);
            char area[32];
            std::snprintf(area, sizeof(area), "%.2f", static_cast<double>(c.area));
            EXPECT_EQ(std::string(Item(AREA).m_szText),
                      T(">MS90") + ": " + area + " " + T(">MS91") + ". " + T(">MS98") + ": " + c.letter + ".");
            EXPECT_EQ(Item(AREA).m_dwTextColor, PanelColors[0]);
            const std::string price = FormatThousands(c.price);
            EXPECT_EQ(std::string(Item(PRICE).m_szText), T(">MS92") + ": " + price + " " + T(">M09") + " (" +
                                                             T(">M04") + ": " + FormatThousands(money) + " " +
                                                             T(">M09") + ").");
            const bool disabled = money < c.price;
            EXPECT_EQ(Item(AS_FIELD).m_bDisabled, disabled ? 1 : 0);
            EXPECT_EQ(Item(AS_ORCHARD).m_bDisabled, disabled ? 1 : 0);
            EXPECT_EQ(Item(AS_FIELD).m_fBoxFraction, 1.6f);
        }
    }
}

// Bought as a field: the truncated price charged, the field the player's,
// the row sent, the menu closed, the bonus unchanged. As an orchard the same
// charge and send. Off any field the page closes at once.
TEST_F(FieldPurchasePage, BuysAndSendsTheRow)
{
    for (int32_t id : {AS_FIELD, AS_ORCHARD}) {
        multitest::SentRecords sent;
        PlantMgr.m_Grass[FIELD].bBought = 0;
        Field(2.5f, 3, 50.0f, 20000);
        Click(id);
        EXPECT_EQ(g_GameState.Money, 20000 - 18593);
        EXPECT_EQ(PlantMgr.m_Grass[FIELD].bBought, 1);
        EXPECT_EQ(Menu.m_bOn, 0);
        EXPECT_FLOAT_EQ(Player.DealerBonus(), 50.0f);
        // 513: the row at 4, the orchard flag at the buyer at 8 (a field
        // without cells here stays a plain field).
        const std::vector<multitest::SentRecord> bought = sent.OfType(513);
        ASSERT_EQ(bought.size(), 1u);
        EXPECT_EQ(bought[0].bytes.size(), 9u);
        EXPECT_TRUE(bought[0].reliable);
        EXPECT_EQ(bought[0].U32(4), static_cast<uint32_t>(FIELD));
        EXPECT_EQ(bought[0].Byte(8), 0);
    }
    PlantMgr.m_dwCurrentField = 2;
    Open(PAGE_FIELD_PURCHASE);
    EXPECT_EQ(Menu.m_bOn, 0);
}

// Both pages: the panel with their title, then the money at the bar's right
// end and the currency picture beside it.
TEST_F(FieldPurchasePage, Drawing)
{
    CStationDrawing drawing;
    ERect& currency = Panel.m_Currency;
    std::snprintf(currency.m_TextureName, sizeof(currency.m_TextureName), "hud_currency_euro.tga");
    currency.m_bCreated = 1;
    currency.SetColor(0xFFFFFFFFu);
    g_GameState.Money = 1234567;
    constexpr float SY = CStationDrawing::SY;
    const float right = 1061.875f;
    const struct {
        void (*draw)(EMenu&);
        const char* title;
    } pages[] = {{DrawSalePointPage, ">NT33"}, {DrawFieldPurchasePage, ">MS89"}};
    for (const auto& page : pages) {
        drawing.m_Recorder.Clear();
        page.draw(Menu);
        ExpectCalls(drawing.m_Recorder.Calls(),
                    {CStationDrawing::Overlay(), CStationDrawing::Bar(), CStationDrawing::Body(),
                     CStationDrawing::Title(T(page.title)),
                     HudText(FormatThousands(1234567), right - 46.0f * SY, 86.0f * SY, CStationDrawing::COLOURS[3],
                             15.0f, 2),
                     HudPicture("hud_currency_euro.tga", right - 40.0f * SY, 90.0f * SY, right - 24.0f * SY,
                                103.0f * SY, 0xFFFFFFFFu)},
                    page.title);
    }
    currency.m_bCreated = 0;
}

}   // namespace
