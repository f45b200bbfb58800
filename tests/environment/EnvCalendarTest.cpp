// The calendar: months and the year's end, the console's "day" and "year",
// the month and year hooks, the loan instalment and the yearly removal of
// bales away from home.
#include "tests/environment/EnvFixture.h"

#include "core/base/TextMgr.h"
#include "farm/FBMgr.h"
#include "farm/PlantMgr.h"
#include "tests/core/objects/StandInMeshes.h"
#include "tests/TestSupport.h"
#include "ui/Menu.h"
#include "tests/ui/HintText.h"

#include <string>

namespace {

// Drives the global Env through its calendar calls and the console commands, then checks its date
// fields and the effects on farm, money, hint and objects. Days and years count from 0 in Env but
// from 1 at the console. SetDay runs the month hooks itself, NextMonth moves the date without
// them, and the loan and bale tests call OnNewMonth directly after setting the month or year it
// looks at. The state is global and outlives a case, so the loops reset what they depend on first.
class EnvCalendar : public EnvFixture {};

TEST_F(EnvCalendar, DaysMonthsAndTheYearsEnd)
{
    struct Case {
        uint32_t day;
        uint32_t month, dayInMonth, dayAfter, year;
    };
    // The months have 30, 31, 30, 31, 31 and 30 days, 183 in all. Day 60 is therefore 60 - 30 =
    // 30, the last day of month 1, and day 183 wraps to day 0 of the next year.
    const Case cases[] = {
        {0, 0, 0, 0, 0},    {29, 0, 29, 29, 0},  {30, 1, 0, 30, 0},   {60, 1, 30, 60, 0},   {61, 2, 0, 61, 0},
        {91, 3, 0, 91, 0},  {121, 3, 30, 121, 0}, {122, 4, 0, 122, 0}, {153, 5, 0, 153, 0}, {182, 5, 29, 182, 0},
        {183, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        Env.m_dwYear = 0;
        Env.m_dwDayOfYear = c.day;
        Env.UpdateMonth();
        EXPECT_EQ(Env.m_dwMonth, c.month);
        EXPECT_EQ(Env.m_dwDayInMonth, c.dayInMonth);
        EXPECT_EQ(Env.m_dwDayOfYear, c.dayAfter);
        EXPECT_EQ(Env.m_dwYear, c.year);
    }
    for (uint32_t m = 0; m < MONTHS_IN_YEAR; ++m) {
        Env.m_dwDayOfYear = EEnv::m_dwMonthStart[m];
        Env.UpdateMonth();
        EXPECT_EQ(Env.m_dwMonth, m);
        EXPECT_EQ(Env.m_dwDayInMonth, 0u);
    }
}

TEST_F(EnvCalendar, TheDayAndYearCommands)
{
    struct Case {
        const char* value;
        uint32_t dayOfYear, month, dayInMonth;
    };
    // "day" n skips to day n - 1 modulo 183, taken unsigned: 0 gives
    // (2^32 - 1) mod 183 = 117.
    const Case cases[] = {
        {"1", 0, 0, 0}, {"31", 30, 1, 0}, {"200", 16, 0, 16}, {"0", 117, 3, 26}, {"183", 182, 5, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Clean();
        Env.m_fPora = 15.0f;
        g_FBMgr.Reset();
        g_FBMgr.m_ProductStock[FB_PRODUCT_FROZEN] = 0;
        g_FBMgr.m_FruitInput[0] = 2;   // one unit of frozen fruit a processed day
        Console.SetVariable("day", c.value, 0);
        EXPECT_EQ(Env.m_dwDayOfYear, c.dayOfYear);
        EXPECT_EQ(Env.m_dwMonth, c.month);
        EXPECT_EQ(Env.m_dwDayInMonth, c.dayInMonth);
        EXPECT_FLOAT_EQ(Env.m_fPora, 6.0f);
        EXPECT_EQ(Env.m_dwYear, 0u);
        // One unit means one processed day however long the skip: "183" moves the date by 182 days
        // and the stock still grows by 1. The month hooks likewise run once for a jump from month
        // 0 to month 5.
        EXPECT_EQ(g_FBMgr.m_ProductStock[FB_PRODUCT_FROZEN], 1u);
        EXPECT_EQ(AnimalDaySteps(), 0);   // the day step is not run
        // A month change runs its hooks, also back into an earlier month.
        EXPECT_EQ(AnimalMonthChanges(), c.month != 0 ? 1 : 0);
        EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::DayOfYear) + 1.0f, static_cast<float>(c.dayOfYear + 1));
    }
    // Back from month 3 to month 0: the new-year hooks run, the year stays.
    Env.m_dwDayOfYear = 100;
    // Day 100 lies in month 3 (91 to 121). The price factors are set after this call, so the
    // change checked below comes from SetDay.
    Env.UpdateMonth();
    for (float& factor : PlantMgr.m_fCropPriceFactor)
        factor = 0.5f;   // below the walk's floor: one walk lifts crops 0-9 to 0.7
    ClearStandInCalls();
    Env.SetDay(5);
    EXPECT_EQ(Env.m_dwMonth, 0u);
    EXPECT_EQ(Env.m_dwYear, 0u);
    EXPECT_FLOAT_EQ(PlantMgr.m_fCropPriceFactor[0], 0.7f);
    EXPECT_FLOAT_EQ(PlantMgr.m_fCropPriceFactor[9], 0.7f);
    EXPECT_FLOAT_EQ(PlantMgr.m_fCropPriceFactor[10], 0.5f);

    Console.SetVariable("year", "3", 0);
    EXPECT_EQ(Env.m_dwYear, 2u);
    EXPECT_FLOAT_EQ(Env.m_fPora, 6.0f);
}

TEST_F(EnvCalendar, NextMonth)
{
    struct Case {
        uint32_t month;
        uint32_t nextMonth, dayOfYear, year;
    };
    const Case cases[] = {{0, 1, 30, 0}, {2, 3, 91, 0}, {4, 5, 153, 0}, {5, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        Clean();
        Env.m_dwMonth = c.month;
        // The date goes to the first day of the next month and does not move on by a month's
        // length: day 7 of month 2 leads to day 91, not 98.
        Env.m_dwDayInMonth = 7;
        Env.NextMonth();
        EXPECT_EQ(Env.m_dwMonth, c.nextMonth);
        EXPECT_EQ(Env.m_dwDayOfYear, c.dayOfYear);
        EXPECT_EQ(Env.m_dwDayInMonth, 0u);
        EXPECT_EQ(Env.m_dwYear, c.year);
        EXPECT_EQ(StandInCallCount(), 0);   // no hooks, also at the year's end
    }
}

TEST_F(EnvCalendar, TheLoanInstalment)
{
    struct Step {
        int32_t loan, money;
        bool shown;
    };
    struct Case {
        const char* what;
        int32_t loan, money, freePlay;
        uint32_t year;
        std::vector<Step> steps;
    };
    // An instalment is 1000, or the rest of the loan if that is less, and 50 is taken with it
    // whatever its size: 10000 - 1050 = 8950, then 7900, then 7900 - 500 - 50 = 7350. The money
    // must be above the sum, so 1050 pays nothing and 1051 leaves 1.
    const Case cases[] = {
        {"after the first year", 2500, 10000, 0, 1, {{1500, 8950, true}, {500, 7900, true}, {0, 7350, true}, {0, 7350, false}}},
        {"free play in the first year", 1200, 5000, 1, 0, {{200, 3950, true}, {0, 3700, true}}},
        {"a career's first year", 2500, 10000, 0, 0, {{2500, 10000, false}}},
        {"money must exceed the instalment and the fee", 1000, 1050, 0, 1, {{1000, 1050, false}}},
        {"just enough", 1000, 1051, 0, 1, {{0, 1, true}}},
        {"no loan", 0, 500, 0, 1, {{0, 500, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clean();
        g_GameState.Loan = c.loan;
        g_GameState.Money = c.money;
        g_GameState.FreePlayFlag = c.freePlay;
        Env.m_dwYear = c.year;
        // Month 0 would also start the new-year work, such as the bale removal.
        Env.m_dwMonth = 2;
        for (const Step& s : c.steps) {
            // A hint left by the step before would pass for a new one, as in the first case's
            // fourth step, where the loan is already paid off.
            ClearHint();
            Env.OnNewMonth();
            EXPECT_EQ(g_GameState.Loan, s.loan);
            EXPECT_EQ(g_GameState.Money, s.money);
            EXPECT_EQ(!HintText().empty(), s.shown);
        }
    }
    // The hint: ">MP52", the instalment, "+5%=", the instalment and the fee,
    // ">M09", ">MP53"; the numbers in groups of three (each group followed by
    // a blank).
    Clean();
    g_GameState.Loan = 2500;
    g_GameState.Money = 10000;
    Env.m_dwYear = 1;
    Env.OnNewMonth();
    const std::string expected = std::string(TextMgr.GetText(">MP52")) + " 1 000 +5%=1 050  " +
                                 TextMgr.GetText(">M09") + " " + TextMgr.GetText(">MP53");
    EXPECT_EQ(HintText(), expected);
    // The loan goes from 1500 to 500 and then to 0, so the last hint names the smaller instalment.
    Env.OnNewMonth();
    Env.OnNewMonth();
    EXPECT_NE(HintText().find(" 500 +5%=550  "), std::string::npos) << HintText();
}

TEST_F(EnvCalendar, BalesAwayFromHomeGoAtTheNewYear)
{
    ScopedStandInMeshes meshes;
    Engine.DeleteAllObjects();
    auto add = [](const char* name, vm::Float3 position, bool bale, bool worldFile) {
        HOBJECT o = Engine.AddObjectFromFile(OBJECT_MESH, "models\\box.x", 0, 0, &position, nullptr, nullptr);
        EXPECT_NE(o, nullptr);
        if (!o)
            return o;
        std::snprintf(o->szName, sizeof(o->szName), "%s", name);
        o->bBale = bale ? 1 : 0;
        o->bWorldFile = worldFile ? 1 : 0;
        return o;
    };
    // The name is matched without regard to case: "HOME" still serves as the point from which the
    // distances are measured.
    HOBJECT home = add("HOME", {10.0f, 0.0f, 10.0f}, false, true);
    HOBJECT near = add("near", {10.0f, 89.9f, 10.0f}, true, false);
    // Exactly 100 - 10 = 90 from home, which already counts as away, while near at 89.9 stays.
    HOBJECT at90 = add("at90", {10.0f, 0.0f, 100.0f}, true, false);
    HOBJECT placed = add("placed", {500.0f, 0.0f, 10.0f}, true, true);
    HOBJECT box = add("box", {500.0f, 0.0f, 10.0f}, false, false);
    Env.m_dwMonth = 0;
    Env.OnNewMonth();
    // The removal is a mark in bDeleteMe at this point; the objects still exist, so their pointers
    // can be read.
    EXPECT_EQ(near->bDeleteMe, 0);
    EXPECT_EQ(at90->bDeleteMe, 1);
    EXPECT_EQ(placed->bDeleteMe, 0);
    EXPECT_EQ(box->bDeleteMe, 0);
    EXPECT_EQ(home->bDeleteMe, 0);

    // Without "home" every bale not placed by the world file goes; another
    // month deletes nothing.
    near->bDeleteMe = at90->bDeleteMe = 0;
    // Without its name the object is no longer found as home, though it stays in the engine.
    home->szName[0] = 0;
    Env.m_dwMonth = 1;
    Env.OnNewMonth();
    EXPECT_EQ(near->bDeleteMe, 0);
    Env.m_dwMonth = 0;
    Env.OnNewMonth();
    EXPECT_EQ(near->bDeleteMe, 1);
    EXPECT_EQ(at90->bDeleteMe, 1);
    EXPECT_EQ(placed->bDeleteMe, 0);
    Engine.DeleteAllObjects();
}

TEST_F(EnvCalendar, MonthNames)
{
    // The index wraps after six names: 6 gives the same text as 0, and 7 the same as 1.
    const char* keys[] = {">MP15", ">MP16", ">MP17", ">MP18", ">MP19", ">MP20", ">MP15", ">MP16"};
    for (uint32_t m = 0; m < 8; ++m)
        EXPECT_STREQ(EEnv::GetMonthName(m), TextMgr.GetText(keys[m])) << m;
}

} // namespace
