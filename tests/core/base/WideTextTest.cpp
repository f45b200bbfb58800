// Game texts as UTF-16 for drawing.
#include "core/base/WideText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WideText, ConvertsWindows1250AndCutsAt999)
{
    EXPECT_EQ(ToWide(nullptr), nullptr);
    // F3 becomes U+00F3, but AF, B3 and 8C map outside Latin-1. The literal breaks before A
    // because \x8CA would read as one escape.
    EXPECT_EQ(std::u16string(ToWide("\xAF\xF3\xB3w \x8C" "A")), u"\u017B\u00F3\u0142w \u015AA");
    EXPECT_EQ(std::u16string(ToWide("")), u"");
    const std::string longText(1500, 'q');
    EXPECT_EQ(std::u16string(ToWide(longText.c_str())), std::u16string(999, u'q'));
}

} // namespace
