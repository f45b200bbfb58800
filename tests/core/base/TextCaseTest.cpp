// Name comparison (A-Z only) and the Windows-1250 case tables of text search
// and case conversion. Letters above 127 are written as escaped bytes.
#include "core/base/TextCase.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(TextCase, StrCmpNoCaseOrdering)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"abc", "ABD", -1},
        {"ab", "abc", -1},
        {"abc", "ab", 1},
        {"GameName", "gamename", 0},
        {"", "", 0},
        {"_", "A", -1},          // 'A' folds to 'a' (97) before comparing with '_' (95)
        {"Z", "a", 1},
        {"\xA5", "a", -1},       // 0xA5 is negative as a signed byte, and not folded
        {"a", "\xA5", 1},
        {"\xA5", "\xB9", -1},    // Polish letters are not folded for names
        {"x\xFF", "x", 1},       // the shorter text is smaller even against a negative byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrCmpNoCase(c.a, c.b), c.expected) << "'" << c.a << "' vs '" << c.b << "'";
}

TEST(TextCase, TablesHoldTheFiftyPairs)
{
    BuildCaseTables();
    BuildCaseTables();   // repeated builds change nothing
    const strCaseTables& t = CaseTables();
    ASSERT_EQ(t.count, 50);
    EXPECT_EQ(t.upper[0], 'A');
    EXPECT_EQ(t.lower[25], 'z');
    EXPECT_EQ(t.upper[26], 0xA5);   // the Polish letters follow A-Z
    EXPECT_EQ(t.lower[34], 0xBF);
    EXPECT_EQ(t.upper[35], 0xC1);   // then the western ones
    EXPECT_EQ(t.lower[49], 0xFF);
    EXPECT_EQ(t.upper[50], 0);
    EXPECT_EQ(t.lower[255], 0);

    std::set<unsigned char> letters;
    for (int i = 0; i < t.count; ++i) {
        EXPECT_EQ(static_cast<unsigned char>(ToUpperChar(static_cast<char>(t.lower[i]))), t.upper[i]) << i;
        letters.insert(t.upper[i]);
        letters.insert(t.lower[i]);
    }
    EXPECT_EQ(letters.size(), 96u);   // 48 distinct pairs: two pairs stand twice
    for (int c = 1; c < 256; ++c) {
        if (letters.count(static_cast<unsigned char>(c)) == 0) {
            EXPECT_EQ(static_cast<unsigned char>(ToUpperChar(static_cast<char>(c))), c) << c;
        }
    }
    EXPECT_EQ(ToUpperChar(0), 0);
}

TEST(TextCase, UpperAndLowerStrings)
{
    struct Case {
        const char* lower;
        const char* upper;
    };
    const Case cases[] = {
        {"\xBF\xF3\xB3w", "\xAF\xD3\xA3W"},                                  // żółw / ŻÓŁW
        {"za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1",
         "ZA\xAF\xD3\xA3\xC6 G\xCA\x8CL\xA5 JA\x8F\xD1"},                     // all nine Polish letters
        {"\xE9t\xE9 \xE0 \xFC\xF6\xE4 \xFF", "\xC9T\xC9 \xC0 \xDC\xD6\xC4 \xDF"},  // western letters
        {"123 !?\xB5", "123 !?\xB5"},                                         // no letters: unchanged
    };
    for (const Case& c : cases) {
        std::string text = c.lower;
        ToUpperString(text.data());
        EXPECT_EQ(text, c.upper) << c.lower;
        ToLowerString(text.data());
        EXPECT_EQ(text, c.lower) << c.upper;
    }
    ToUpperString(nullptr);
    ToLowerString(nullptr);
}

TEST(TextCase, ContainsNoCaseFoldsAllPairs)
{
    const std::string longText = std::string(2040, 'x') + "Tractor" + std::string(2000, 'y');
    struct Case {
        std::string text;
        std::string part;
        bool expected;
    };
    const Case cases[] = {
        {"\xAF\xD3\xA3W", "\xBF\xF3\xB3", true},   // 'ŻÓŁW' contains 'żół'
        {"Old Tractor", "TRAC", true},
        {"Old Tractor", "trak", false},
        {"\xC9" "COLE", "\xE9" "co", true},
        {"", "a", false},
        {"a", "", false},
        {longText, "tractor", true},
        {longText, "yyyy", false},   // only the first 2,047 characters are searched
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContainsNoCase(c.text.c_str(), c.part.c_str()), c.expected) << c.text.substr(0, 20);
    EXPECT_FALSE(ContainsNoCase(nullptr, "a"));
}

} // namespace
