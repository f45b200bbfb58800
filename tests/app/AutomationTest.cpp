// The command line: automation options and the game's own part.
#include "core/app/Automation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds copies of both texts, because the parser writes into buffers that live only as long as the
// call to Parse.
struct Parsed {
    bool ok;
    std::string data, gameLine;
};

Parsed Parse(std::vector<std::string> args)
{
    // The program name takes the first place, as in a real argv; the expected game lines show that
    // it is not passed on.
    args.insert(args.begin(), "tillvane");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so they are taken after the insert, which moves
    // the elements, and args must stay unchanged until the parser returns.
    for (std::string& a : args)
        argv.push_back(a.data());
    // The 64-byte buffers are part of the test: the 100-character folder and the 80-character game
    // argument in RefusesBadValues are too long for them.
    char data[64], line[64], error[128];
    Parsed p;
    p.ok = ParseAutomationOptions(static_cast<int>(argv.size()), argv.data(), data, sizeof(data), line, sizeof(line),
                                  error, sizeof(error));
    p.data = data;
    p.gameLine = line;
    return p;
}

TEST(AutomationOptions, ReadsOptionsAndKeepsTheGameLine)
{
    Parsed p = Parse({"--data", "game", "+connect", "127.0.0.1:27015", "--frames", "30", "--size", "640x480",
                      "--fixed-dt", "0.02", "--seed", "7", "--screenshot", "out.png"});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.data, "game");
    EXPECT_EQ(p.gameLine, "+connect 127.0.0.1:27015");
    EXPECT_EQ(g_Automation.frames, 30);
    EXPECT_EQ(g_Automation.width, 640);
    EXPECT_EQ(g_Automation.height, 480);
    EXPECT_DOUBLE_EQ(g_Automation.fixedFrameTime, 0.02);
    EXPECT_TRUE(g_Automation.hasSeed);
    EXPECT_EQ(g_Automation.seed, 7u);
    EXPECT_STREQ(g_Automation.screenshot, "out.png");
    // The options are global to the process, so they go back to their defaults for the next test.
    g_Automation = strAutomation{};
}

TEST(AutomationOptions, RefusesBadValues)
{
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"},          {"--frames", "0"},       {"--frames", "3x"},  {"--size", "640"},
        {"--size", "10x10"},   {"--size", "640x480x"},  {"--fixed-dt", "0"}, {"--fixed-dt", "-1"},
        {"--seed", "abc"},     {"--data", std::string(100, 'd')},            {std::string(80, 'x')},
    };
    for (const auto& args : bad)
        EXPECT_FALSE(Parse(args).ok) << args[0];
    g_Automation = strAutomation{};
}

} // namespace
