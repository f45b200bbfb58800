// Page 40, the bank: taking a loan adds its amount to the money and to the
// loan, paying back takes it from both. The two smaller loans are for free
// play; a career game takes the 250 000 loan, and only without a loan. The
// monthly instalment is the calendar's. A button that cannot be used is
// disabled, and the action does not test again.
#include "ui/StationPages.h"

#include "core/base/NumberText.h"
#include "core/base/TextMgr.h"
#include "ui/Menu.h"
#include "world/GameState.h"

#include <cstdio>
#include <string>

namespace {

constexpr float BLANK_Y = 108.0f;     // ScaleY units
constexpr float BLANK_ROW = 20.0f;
constexpr float FIRST_BUTTON_Y = 200.0f;
constexpr float BUTTON_ROW = 50.0f;
constexpr float BUTTON_BOX = 1.0f;
constexpr int LINE_CHARS = 256;

constexpr int32_t SMALL_LOAN = 50000, MEDIUM_LOAN = 100000, LARGE_LOAN = 250000;
constexpr int32_t PART_PAYMENT = 10000;

enum : int32_t { BANK_LOAN_50K = 2, BANK_LOAN_100K, BANK_LOAN_250K, BANK_PAY_ALL, BANK_PAY_10K };

// "<key> <amount> <currency>" as the loan and part-payment buttons read.
std::string AmountText(const char* key, const char* amount)
{
    char text[LINE_CHARS];
    std::snprintf(text, sizeof(text), "%s %s %s", TextMgr.GetText(key), amount, TextMgr.GetText(">M09"));
    return text;
}

void Borrow(int32_t amount)
{
    g_GameState.Money += amount;
    g_GameState.Loan += amount;
}

void PayBack(int32_t amount)
{
    g_GameState.Money -= amount;
    g_GameState.Loan -= amount;
}

} // namespace

void BuildBankPage(EMenu& menu)
{
    ContinueShopQuest();
    // The title and the loan line are drawn by the page's drawing.
    AddStationLabel(menu, " ", BLANK_Y);
    AddStationLabel(menu, " ", BLANK_Y + BLANK_ROW);
    const strGameState& g = g_GameState;
    const bool freePlay = g.FreePlayFlag != 0;
    const struct {
        std::string text;
        bool enabled;
    } buttons[] = {
        {AmountText(">MS49", "50 000"), g.Loan < 100000 && freePlay},
        {AmountText(">MS49", "100 000"), g.Loan < 50000 && freePlay},
        {AmountText(">MS49", "250 000"), g.Loan <= 0},
        {TextMgr.GetText(">MS50"), g.Money >= g.Loan && g.Loan != 0},
        {AmountText(">NT52", "10 000"), g.Money >= PART_PAYMENT && g.Loan >= PART_PAYMENT},
    };
    float y = FIRST_BUTTON_Y;
    for (const auto& button : buttons) {
        AddStationButton(menu, button.text.c_str(), y, BUTTON_BOX, !button.enabled);
        y += BUTTON_ROW;
    }
}

void ActOnBankPage(EMenu& menu, const EMenuItem& item)
{
    switch (item.m_iId) {
    case BANK_LOAN_50K: Borrow(SMALL_LOAN); break;
    case BANK_LOAN_100K: Borrow(MEDIUM_LOAN); break;
    case BANK_LOAN_250K: Borrow(LARGE_LOAN); break;
    case BANK_PAY_ALL: PayBack(g_GameState.Loan); break;
    case BANK_PAY_10K: PayBack(PART_PAYMENT); break;
    default: return;
    }
    ShowPageNow(menu, PAGE_BANK);
}

void DrawBankPage(EMenu& menu)
{
    char line[LINE_CHARS];
    const char* currency = TextMgr.GetText(">M09");
    // FormatThousands keeps one buffer: the loan's text is copied first.
    const std::string loan = FormatThousands(g_GameState.Loan);
    std::snprintf(line, sizeof(line), "%s: %s %s. %s: %s %s.", TextMgr.GetText(">MS48"), loan.c_str(), currency,
                  TextMgr.GetText(">M04"), FormatThousands(g_GameState.Money), currency);
    DrawStationPage(menu, ">MS21", true, line);
}
