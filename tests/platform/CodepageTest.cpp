// Windows-1250 game texts to UTF-16.

#include "platform/text/Codepage.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace {

TEST(CodepageTest, CentralEuropeanLetters)
{
    struct Case { unsigned char byte; char16_t expected; };
    const Case cases[] = {
        {0xA5, u'\u0104'},   // Ą
        {0xB9, u'\u0105'},   // ą
        {0x8C, u'\u015A'},   // Ś
        {0x9C, u'\u015B'},   // ś
        {0x9F, u'\u017A'},   // ź
        {0x8F, u'\u0179'},   // Ź
        {0xAF, u'\u017B'},   // Ż
        {0xBF, u'\u017C'},   // ż
        {0xA3, u'\u0141'},   // Ł
        {0xB3, u'\u0142'},   // ł
        {0xCA, u'\u0118'},   // Ę
        {0xF1, u'\u0144'},   // ń
        {0xD3, u'\u00D3'},   // Ó
        {0xDF, u'\u00DF'},   // ß
        {0x80, u'\u20AC'},   // €
        {0x8A, u'\u0160'},   // Š
        {0xA0, u'\u00A0'},   // no-break space
        {0xFF, u'\u02D9'},   // dot above
    };
    // The byte is cast to int because a character type would be printed as a character, not as a
    // hex number.
    for (const Case& c : cases)
        EXPECT_EQ(plat::Cp1250ToUtf16(c.byte), c.expected) << "byte 0x" << std::hex << int(c.byte);
}

TEST(CodepageTest, AsciiIsUnchangedAndUndefinedBytesAreReplacement)
{
    for (int b = 0; b < 0x80; ++b)
        EXPECT_EQ(plat::Cp1250ToUtf16(static_cast<unsigned char>(b)), static_cast<char16_t>(b));
    // Windows-1250 assigns no character to these five bytes.
    for (unsigned char b : {0x81, 0x83, 0x88, 0x90, 0x98})
        EXPECT_EQ(plat::Cp1250ToUtf16(b), u'\uFFFD') << "byte 0x" << std::hex << int(b);
}

// Every upper byte against the C library's own Windows-1250 converter, an
// independent table.
TEST(CodepageTest, UpperHalfMatchesTheCLibrarysTable)
{
    // The target encoding comes first. Naming the byte order keeps a byte-order mark out of the
    // output, which would otherwise be read as the character.
    iconv_t cd = iconv_open("UTF-16LE", "CP1250");
    if (cd == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "the C library has no CP1250 converter";
    for (int b = 0x80; b <= 0xFF; ++b) {
        char in[1] = {static_cast<char>(b)};
        unsigned char outBytes[8] = {};
        char* inPtr = in;
        char* outPtr = reinterpret_cast<char*>(outBytes);
        // iconv moves the pointers and lowers the counts as it converts, so they are set anew for
        // each byte.
        size_t inLeft = 1, outLeft = sizeof(outBytes);
        // Null buffers put the converter back in its initial state, so a byte it refused cannot
        // affect the next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // A refused byte is expected as U+FFFD. Otherwise two bytes are joined low first: 0xB9
        // gives 05 01, which is 0x0105.
        const char16_t expected = done == static_cast<size_t>(-1)
            ? u'\uFFFD'
            : static_cast<char16_t>(outBytes[0] | (outBytes[1] << 8));
        EXPECT_EQ(plat::Cp1250ToUtf16(static_cast<unsigned char>(b)), expected)
            << "byte 0x" << std::hex << b;
    }
    iconv_close(cd);
}

// The capacity counts the terminator and the returned length does not: five units hold four
// letters, and one holds only the terminator.
TEST(CodepageTest, StringConversionIsBoundedAndTerminated)
{
    // The literal is split because a hex escape takes in every hex digit after it, and d and b are
    // such digits.
    const char* text = "\xA5" "d\xB9" "b\x9F";   // "Ądąbź"
    struct Case { size_t capacity; const char16_t* expected; };
    const Case cases[] = {
        {16, u"Ądąbź"},
        {6, u"Ądąbź"},   // exactly fits with the terminator
        {5, u"Ądąb"},
        {2, u"Ą"},
        {1, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        // Longer than the largest capacity, 16, so that the unit just past the capacity can be
        // read in each case.
        char16_t out[18];
        std::fill(std::begin(out), std::end(out), u'#');
        const size_t written = plat::Cp1250ToUtf16String(text, out, c.capacity);
        const std::u16string expected(c.expected);
        EXPECT_EQ(written, expected.size());
        EXPECT_EQ(std::u16string(out), expected);
        EXPECT_EQ(out[c.capacity], u'#');   // nothing written past the capacity
    }
}

TEST(CodepageTest, StringConversionEdgeCases)
{
    char16_t out[4] = {u'#', u'#', u'#', u'#'};
    // With no capacity not even a terminator may be written.
    EXPECT_EQ(plat::Cp1250ToUtf16String("abc", out, 0), 0u);
    EXPECT_EQ(out[0], u'#');
    // A null text still leaves a terminated, empty string.
    EXPECT_EQ(plat::Cp1250ToUtf16String(nullptr, out, 4), 0u);
    EXPECT_EQ(out[0], u'\0');
    EXPECT_EQ(plat::Cp1250ToUtf16String("abc", nullptr, 4), 0u);
}

} // namespace
