// The bank (page 40) without a device: which loans and payments are offered
// for a loan and money, the four ways through the page, the quest's
// "enter_shop" continuation, and the page's drawing through the recorder
// (tests/ui/StationDrawing.h).
#include "core/base/TextMgr.h"
#include "core/engine/Engine.h"
#include "tests/ui/StationDrawing.h"
#include "tests/ui/TabletPage.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "ui/StationPages.h"
#include "world/GameState.h"
#include "world/QuestSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int32_t LOAN_50K = 2, LOAN_100K = 3, LOAN_250K = 4, PAY_ALL = 5, PAY_10K = 6;

std::string T(const char* key) { return TextMgr.GetText(key); }

class BankPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_GameState = g_GameState;
        Menu.Off();
        Engine.m_bWorldLoaded = 0;
    }
    void TearDown() override
    {
        Menu.Off();
        Engine.m_bQuit = 0;
        g_QuestSystem.pCurrent = nullptr;
        g_GameState = m_GameState;
    }
    static void Open(bool freePlay, int32_t loan, int32_t money)
    {
        g_GameState.FreePlayFlag = freePlay ? 1 : 0;
        g_GameState.Loan = loan;
        g_GameState.Money = money;
        Menu.Off();
        OpenMenuPage(PAGE_BANK);
    }
    // The enabled buttons among ids 2-6 as a text of 0 and 1.
    static std::string Offered()
    {
        std::string s;
        for (int32_t id = LOAN_50K; id <= PAY_10K; ++id) {
            const EMenuItem* item = Menu.FindItem(id);
            s += !item ? '?' : item->m_bDisabled ? '0' : '1';
        }
        return s;
    }
    static void Expect(int32_t loan, int32_t money)
    {
        EXPECT_EQ(g_GameState.Loan, loan);
        EXPECT_EQ(g_GameState.Money, money);
    }

    strGameState m_GameState;
};

TEST_F(BankPage, OffersByLoanMoneyAndGame)
{
    const struct {
        bool freePlay;
        int32_t loan, money;
        const char* offered;   // 50 000, 100 000, 250 000, all back, 10 000 back
    } cases[] = {
        {true, 0, 20000, "11100"},        {true, 49999, 60000, "11011"},   {true, 50000, 60000, "10011"},
        {true, 99999, 0, "10000"},        {true, 100000, 200000, "00011"}, {false, 0, 20000, "00100"},
        {false, 250000, 260000, "00011"}, {true, 15000, 12000, "11001"},   {true, 15000, 15000, "11011"},
        {true, 10000, 9999, "11000"},     {true, -5, 20000, "11110"},     {false, 1, 0, "00000"},
    };
    for (const auto& c : cases) {
        Open(c.freePlay, c.loan, c.money);
        EXPECT_EQ(Offered(), c.offered) << "free " << c.freePlay << " loan " << c.loan << " money " << c.money;
    }
}

TEST_F(BankPage, ItemsAndTexts)
{
    Open(true, 0, 20000);
    EXPECT_EQ(Menu.m_iItemCount, 7);
    for (int32_t id : {0, 1}) {
        const EMenuItem* blank = Menu.FindItem(id);
        ASSERT_NE(blank, nullptr);
        EXPECT_EQ(blank->m_iType, MENU_LABEL);
        EXPECT_STREQ(blank->m_szText, " ");
    }
    const std::string currency = T(">M09");
    const struct {
        int32_t id;
        std::string text;
    } buttons[] = {
        {LOAN_50K, T(">MS49") + " 50 000 " + currency},   {LOAN_100K, T(">MS49") + " 100 000 " + currency},
        {LOAN_250K, T(">MS49") + " 250 000 " + currency}, {PAY_ALL, T(">MS50")},
        {PAY_10K, T(">NT52") + " 10 000 " + currency},
    };
    for (const auto& b : buttons) {
        const EMenuItem* item = Menu.FindItem(b.id);
        ASSERT_NE(item, nullptr) << b.id;
        EXPECT_EQ(item->m_iType, MENU_BUTTON);
        EXPECT_EQ(item->m_szText, b.text);
        EXPECT_EQ(item->m_fBoxFraction, 1.0f);
    }
}

// Free play without a loan: after 50 000 the larger loans go (50 000 is not
// below 50 000, the loan is above 0); 50 000 more are offered up to 100 000.
TEST_F(BankPage, FreePlayBorrowsUpToOneHundredThousand)
{
    Open(true, 0, 1000);
    ClickMenuItem(LOAN_50K);
    Expect(50000, 51000);
    EXPECT_EQ(Menu.m_iPage, PAGE_BANK);
    EXPECT_EQ(Menu.m_fPageTimer, 1.0f);
    EXPECT_EQ(Offered(), "10011");
    ClickMenuItem(LOAN_50K);
    Expect(100000, 101000);
    EXPECT_EQ(Offered(), "00011");
}

// A career game takes only the 250 000 loan, then nothing until it is paid
// back completely.
TEST_F(BankPage, CareerTakesTheLargeLoanOnce)
{
    Open(false, 0, 1000);
    EXPECT_EQ(Offered(), "00100");
    ClickMenuItem(LOAN_250K);
    Expect(250000, 251000);
    EXPECT_EQ(Offered(), "00011");
    ClickMenuItem(PAY_10K);
    Expect(240000, 241000);
    EXPECT_EQ(Offered(), "00011");
    ClickMenuItem(PAY_ALL);
    Expect(0, 1000);
    EXPECT_EQ(Offered(), "00100");
}

// Loan 15 000 and money 12 000: 10 000 back leaves 5000, then the whole
// loan once the money covers it.
TEST_F(BankPage, PaysBackInPartsThenWhole)
{
    Open(true, 15000, 12000);
    EXPECT_EQ(Offered(), "11001");
    ClickMenuItem(PAY_10K);
    Expect(5000, 2000);
    EXPECT_EQ(Offered(), "11000");
    g_GameState.Money = 5000;
    ShowPageNow(Menu, PAGE_BANK);
    EXPECT_EQ(Offered(), "11010");
    ClickMenuItem(PAY_ALL);
    Expect(0, 0);
}

// A negative loan (not made by this page) offers the 250 000 loan and no
// part payment.
TEST_F(BankPage, NegativeLoan)
{
    Open(false, -100, 0);
    EXPECT_EQ(Offered(), "00110");
    ClickMenuItem(LOAN_250K);
    Expect(249900, 250000);
}

// Building the page lets a quest that waits at "enter_shop" go on; a quest
// waiting for anything else stays.
TEST_F(BankPage, QuestWaitingForTheShopGoesOn)
{
    QuestCommand enterShop{}, wait{}, nextWait{};
    enterShop.command = QC_ENTER_SHOP;
    wait.command = QC_WAIT;
    nextWait.command = QC_WAIT;
    enterShop.next = &wait;
    wait.previous = &enterShop;
    wait.next = &nextWait;
    nextWait.previous = &wait;
    g_QuestSystem.pCurrent = &enterShop;
    Open(true, 0, 0);
    EXPECT_EQ(g_QuestSystem.pCurrent, &wait);
    Open(true, 0, 0);
    EXPECT_EQ(g_QuestSystem.pCurrent, &wait);
}

// Charges and payments worked out in floating point change the money by
// their whole part, truncated toward zero.
TEST(StationMoney, ChargesAndPaymentsAreTruncatedTowardZero)
{
    const int32_t saved = g_GameState.Money;
    const struct {
        float amount;
        int32_t whole;
    } cases[] = {{90.75f, 90}, {0.99f, 0}, {-2.7f, -2}, {1200.0f, 1200}};
    for (const auto& c : cases) {
        EXPECT_EQ(MoneyAmount(c.amount), c.whole) << c.amount;
        g_GameState.Money = 1000;
        ChargeMoney(c.amount);
        EXPECT_EQ(g_GameState.Money, 1000 - c.whole) << c.amount;
        PayMoney(c.amount);
        EXPECT_EQ(g_GameState.Money, 1000) << c.amount;
    }
    g_GameState.Money = saved;
}

TEST_F(BankPage, Drawing)
{
    CStationDrawing drawing;
    g_GameState.Loan = 15000;
    g_GameState.Money = 1234567;
    DrawBankPage(Menu);
    const std::string line =
        T(">MS48") + ": 15 000  " + T(">M09") + ". " + T(">M04") + ": 1 234 567  " + T(">M09") + ".";
    ExpectCalls(drawing.m_Recorder.Calls(),
                {CStationDrawing::Overlay(), CStationDrawing::Bar(), CStationDrawing::Body(),
                 CStationDrawing::Title(T(">MS21")),
                 HudText(line, 640.0f, 140.0f * CStationDrawing::SY, CStationDrawing::COLOURS[0], 13.0f, 1)},
                "bank page");
}

} // namespace
