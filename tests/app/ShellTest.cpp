// The shell's own routines: "+connect" parsing and the controller list.
#include "core/app/App.h"
#include "core/base/TextMgr.h"
#include "core/engine/Settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConnectOption, FindsTheAddress)
{
    struct Case {
        const char* line;
        const char* address;  // null: none
    };
    // The address begins nine characters after the plus sign, whatever the ninth is:
    // "+connect_lobby 42" loses its underscore and gives "lobby 42". It runs to the end of the
    // line, and an empty rest counts as none.
    const Case cases[] = {
        {"", nullptr},
        {"+connect 10.0.0.5:27015", "10.0.0.5:27015"},
        {"+connect ", nullptr},
        {"+connect x", "x"},
        {"+connect", nullptr},
        {"+connect_lobby 42", "lobby 42"},
        {"-x +connect 1.2.3.4:5 rest", "1.2.3.4:5 rest"},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        // A marker that is not null, so a null result proves that the parser stored it.
        const char* address = "unset";
        ParseConnectOption(line.data(), &address);
        if (c.address)
            EXPECT_STREQ(address, c.address) << c.line;
        else
            EXPECT_EQ(address, nullptr) << c.line;
    }
}

TEST(JoystickList, FirstEntryIsNoControllerAndSelectionIsClamped)
{
    const int saved = g_Settings.SelectedJoystick;
    // With no controller the list has one entry, so 16 lies past its end and falls back to 0.
    g_Settings.SelectedJoystick = 16;
    BuildJoystickList();
    EXPECT_EQ(g_JoystickCount, 1);
    EXPECT_STREQ(g_JoystickList[0], TextMgr.GetText(">Lt03"));
    EXPECT_EQ(g_Settings.SelectedJoystick, 0);
    g_Settings.SelectedJoystick = saved;
}

} // namespace
