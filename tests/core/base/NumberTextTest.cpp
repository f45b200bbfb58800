// Number texts for menus and the HUD, and numbers read in the "C" locale.
#include "core/base/CNumber.h"
#include "core/base/NumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <string>

namespace {

TEST(NumberText, FormatThousands)
{
    struct Case {
        int value;
        const char* expected;
    };
    // From 100 up, every group is followed by a space, the last one too, so 100 gives "100 " while
    // 99 gives "99". Zero and negative values give "0".
    const Case cases[] = {
        {-5, "0"},         {0, "0"},           {5, "5"},
        {99, "99"},        {100, "100 "},      {1234, "1 234 "},
        {123456, "123 456 "}, {1234567, "1 234 567 "}, {INT_MAX, "2 147 483 647 "},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FormatThousands(c.value), c.expected) << c.value;
}

TEST(NumberText, FormatMoney)
{
    struct Case {
        float amount;
        const char* expected;
    };
    // A whole amount of 100 or more keeps the trailing space of the grouped form, while a fraction
    // drops it: "1 234" and then ".50". Cents are cut, not rounded, so 12.0699997 shows 06; 7.01
    // is held slightly above its value and keeps 01.
    const Case cases[] = {
        {20000.0f, "20 000 "},
        {0.5f, "0.50"},
        {-3.5f, "0"},
        {1234.5f, "1 234.50"},
        {12.07f, "12.06"},     // held as 12.0699997
        {7.01f, "7.01"},
        {100.25f, "100.25"},
        {1e10f, "2 147 483 647 "},   // beyond the int range: held at its end
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FormatMoney(c.amount), c.expected) << c.amount;
}

TEST(NumberText, FormatTwoDecimals)
{
    struct Case {
        double value;
        const char* expected;
    };
    // Rounding can carry into the whole part, as in 9.995 to "10.00", and a negative value that
    // rounds to zero keeps its sign.
    const Case cases[] = {
        {1.995, "2.00"},
        {-0.004, "-0.00"},
        {0.0, "0.00"},
        {0.5, "0.50"},
        {1.005, "1.01"},      // 1.00499999999999989 is 1.0050000000 to 11 digits
        {9.995, "10.00"},
        {99.9999, "100.00"},
        {123.456, "123.46"},
        {-2.5, "-2.50"},
        {12345678901.236, "12345678901.00"},   // decimals beyond 11 digits are zero
        {1e20, "100000000000000000000.00"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FormatTwoDecimals(c.value), c.expected) << c.value;
}

TEST(NumberText, TwoDigitText)
{
    EXPECT_STREQ(TwoDigitText(7), "07");
    EXPECT_STREQ(TwoDigitText(0), "00");
    EXPECT_STREQ(TwoDigitText(12), "12");
    // The padding sets a minimum width of two; longer numbers are not cut.
    EXPECT_STREQ(TwoDigitText(123), "123");
}

// Restores the process locale when the test ends.
class ProcessLocale {
public:
    // A null locale argument asks for the current name without changing it. The name is copied
    // into a string because later setlocale calls may overwrite the returned text.
    ProcessLocale() : m_Saved(std::setlocale(LC_ALL, nullptr)) {}
    ~ProcessLocale() { std::setlocale(LC_ALL, m_Saved.c_str()); }
    // Switches to an installed locale whose decimal point is a comma.
    bool SelectCommaLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "pl_PL.UTF-8", "pl_PL.utf8", "fr_FR.UTF-8",
                                 "fr_FR.utf8", "C.UTF-8"}) {
            // A locale that is not installed gives null and changes nothing. An installed one must
            // also really use a comma, or the test would prove nothing.
            if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',')
                return true;
        }
        // A candidate without a comma may have become active in the loop, so the saved locale is
        // put back before reporting failure.
        std::setlocale(LC_ALL, m_Saved.c_str());
        return false;
    }

private:
    std::string m_Saved;
};

struct NumberCase {
    const char* text;
    double number;
    long integer;
};
// The two parsers stop at different places: "1e3" is 1000 as a double but 1 as an integer, which
// ends at the "e". "3,75" ends at the comma for both, where a comma locale would read 3.75.
const NumberCase kNumberCases[] = {
    {"1.5", 1.5, 1},
    {"  -2.25xyz", -2.25, -2},
    {"3,75", 3.0, 3},
    {"1e3", 1000.0, 1},
    {"42abc", 42.0, 42},
    {"", 0.0, 0},
    {"abc", 0.0, 0},
};

// Both tests below run this same table, so the results must match with and without a comma locale.
void ExpectCNumbers()
{
    for (const NumberCase& c : kNumberCases) {
        EXPECT_DOUBLE_EQ(CStrToDouble(c.text), c.number) << c.text;
        EXPECT_EQ(CStrToLong(c.text), c.integer) << c.text;
    }
}

TEST(CNumber, ParsesWithCRules)
{
    ExpectCNumbers();
    EXPECT_EQ(CStrToDouble(nullptr), 0.0);
    EXPECT_EQ(CStrToLong(nullptr), 0);
}

TEST(CNumber, ParsesWithCRulesUnderACommaLocale)
{
    // Declared before the switch, so its destructor restores the locale on the skip path too.
    ProcessLocale locale;
    if (!locale.SelectCommaLocale())
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    ExpectCNumbers();
}

} // namespace
