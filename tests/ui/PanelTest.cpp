// The HUD panel's services: the colours file, LCD text and the hint box,
// read through the drawing recorder.
#include "core/base/TextMgr.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"
#include "tests/ui/HintText.h"
#include "tests/ui/HudRecorder.h"
#include "ui/Panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr float SX = CHudRecorder::SX;
constexpr float SY = CHudRecorder::SY;

// "scripts\panel_colors.txt" in the game folder the tests run in.
std::string ColorsPath() { return plat::NativePath("scripts\\panel_colors.txt"); }

class PanelColorsFile : public ::testing::Test {
protected:
    void SetUp() override { m_Sample = testsupport::ReadWholeFile(ColorsPath()); }
    void TearDown() override
    {
        testsupport::WriteWholeFile(ColorsPath(), m_Sample);
        CPanel::ReadColorsFile();
    }
    std::string m_Sample;
};

// One unsigned number a line, in base 0; a line missing at the end reads
// as 0; no file keeps the defaults.
TEST_F(PanelColorsFile, EachLineIsOneColourInDecimalHexOrOctal)
{
    struct Case {
        const char* text;   // null: no file
        uint32_t colours[PANEL_COLORS];
    };
    const Case cases[] = {
        {"0x11223344\r\n0XAABBCCDD\r\n0xffffffff\r\n0x0\r\n0x80\r\n", {0x11223344u, 0xAABBCCDDu, 0xFFFFFFFFu, 0, 0x80}},
        {"4294967295\r\n16\r\n3474277669\r\n0\r\n255\r\n", {0xFFFFFFFFu, 16, 0xCF154525u, 0, 255}},
        // Octal: 0777 = 511, 010 = 8, 037777777777 = 2^32 - 1.
        {"0777\r\n010\r\n037777777777\r\n00\r\n0\r\n", {511, 8, 0xFFFFFFFFu, 0, 0}},
        // Three lines: colours 3 and 4 become zero (invisible).
        {"0x01\r\n0x02\r\n0x03\r\n", {1, 2, 3, 0, 0}},
        // Text after the number is ignored; a line without one reads 0.
        {"12 apples\r\nnone\r\n  0x10\r\n\r\n7\r\n", {12, 0, 16, 0, 7}},
        // No file: the colours stay as they were.
        {nullptr, {0xDEADBEEFu, 0xDEADBEEFu, 0xDEADBEEFu, 0xDEADBEEFu, 0xDEADBEEFu}},
    };
    for (const Case& c : cases) {
        std::fill(PanelColors, PanelColors + PANEL_COLORS, 0xDEADBEEFu);
        if (c.text)
            testsupport::WriteWholeFile(ColorsPath(), c.text);
        else
            std::remove(ColorsPath().c_str());
        CPanel::ReadColorsFile();
        for (int i = 0; i < PANEL_COLORS; ++i)
            EXPECT_EQ(PanelColors[i], c.colours[i]) << (c.text ? c.text : "(no file)") << " colour " << i;
    }
}

// The sample file holds the defaults.
TEST_F(PanelColorsFile, TheSampleFileHoldsTheDefaults)
{
    EXPECT_EQ(m_Sample, "0xCF252525\r\n0xCF3C797E\r\n0x80FFFFFF\r\n0xCFE0E0E0\r\n0xCF3CA531\r\n");
    CPanel::ReadColorsFile();
    for (int i = 0; i < PANEL_COLORS; ++i)
        EXPECT_EQ(PanelColors[i], PANEL_DEFAULT_COLORS[i]) << i;
}

// Each known character draws its glyph width x advance after the last; the
// others draw nothing and leave the pen where it is.
TEST(PanelLcdText, GlyphsAdvanceAndUnknownCharactersAreSkipped)
{
    CHudRecorder rec;
    const uint32_t colour = 0xFF142B1Fu;
    struct Case {
        const char* text;
        std::vector<strHudCall> calls;
    };
    const Case cases[] = {
        // x 100, y 50, glyphs 10 x 20, advance 1.5: 15 pixels apart.
        {"12.5=",
         {HudPicture("hud_1.tga", 100, 50, 110, 70, colour), HudPicture("hud_2.tga", 115, 50, 125, 70, colour),
          HudPicture("hud_dot.tga", 130, 50, 140, 70, colour), HudPicture("hud_5.tga", 145, 50, 155, 70, colour),
          HudPicture("hud_percent.tga", 160, 50, 170, 70, colour)}},
        {"a 1", {HudPicture("hud_1.tga", 100, 50, 110, 70, colour)}},
        {"Z:/0", {HudPicture("hud_Z.tga", 100, 50, 110, 70, colour), HudPicture("hud_colon.tga", 115, 50, 125, 70, colour),
                  HudPicture("hud_slash.tga", 130, 50, 140, 70, colour), HudPicture("hud_0.tga", 145, 50, 155, 70, colour)}},
        {"", {}},
    };
    for (const Case& c : cases) {
        rec.Clear();
        Panel.DrawLcdText(c.text, 100.0f, 50.0f, 10.0f, 20.0f, colour, 1.5f);
        ExpectCalls(rec.Calls(), c.calls, c.text);
    }
    rec.Clear();
    Panel.DrawLcdText(nullptr, 100.0f, 50.0f, 10.0f, 20.0f, colour, 1.5f);
    EXPECT_TRUE(rec.Calls().empty());
}

class HintBoxTest : public ::testing::Test {
protected:
    void SetUp() override { ClearHint(); }
    void TearDown() override { ClearHint(); }
    static std::string Line(int i) { return Panel.m_Hint[i]; }
};

// Lines of at most 72 characters, cut at the last blank within the first
// 73; no blank gives an empty line and one character is skipped; four cuts
// at most; 5 s a line.
TEST_F(HintBoxTest, TextsAreCutIntoLinesOfSeventyTwo)
{
    const std::string a72(72, 'a'), b32(32, 'b'), c72(72, 'c');
    const std::string blank40 = std::string(40, 'a') + " " + b32;   // 73, blank at index 40
    const std::string four = a72 + " " + c72 + " " + a72 + " " + c72;
    const std::string five = four + " tail";
    struct Case {
        std::string text;
        std::vector<std::string> lines;
        float seconds;
    };
    const Case cases[] = {
        {a72, {a72}, 5.0f},
        {blank40, {std::string(40, 'a'), b32}, 10.0f},
        {std::string(300, 'x'), {"", "", "", ""}, 20.0f},
        {four, {a72, c72, a72, c72}, 20.0f},
        {five, {a72, c72, a72, c72}, 20.0f},
        // A blank at index 72 is the 73rd character: the line is the 72 before it.
        {a72 + " " + b32, {a72, b32}, 10.0f},
        // A blank only at index 0 is not looked at: each cut skips one
        // character, so a long word leaves its lines empty.
        {" " + std::string(73, 'y'), {"", "", std::string(72, 'y')}, 15.0f},
    };
    for (const Case& c : cases) {
        HintBox(c.text.c_str(), true);
        ASSERT_EQ(Panel.m_dwHintLines, c.lines.size()) << c.text;
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(Line(static_cast<int>(i)), c.lines[i]) << c.text << " line " << i;
        EXPECT_EQ(Line(4), "");
        EXPECT_EQ(Panel.m_fHintTime, c.seconds) << c.text;
    }
}

// Keys are looked up with ">" before them; ready texts are shown as given;
// an empty text hides the box; texts beyond 511 characters are cut.
TEST_F(HintBoxTest, KeysReadyTextsAndHiding)
{
    HintBox("MP114", false);
    const std::string mp114 = TextMgr.GetText(">MP114");
    ASSERT_GT(mp114.size(), 72u) << "the sample text is two lines";
    EXPECT_EQ(Panel.m_dwHintLines, 2u);
    EXPECT_EQ(HintText(), mp114);

    // The animals' starving line (ready text) shows whole.
    const std::string starving = std::string(TextMgr.GetText(">MP72")) + " " + TextMgr.GetText(">MP73") + " " +
                                 TextMgr.GetText(">MP74");
    HintBox(starving.c_str(), true);
    EXPECT_EQ(HintText(), starving);

    // A key that is not defined gives an empty text: one empty line, 5 s.
    HintBox("NoSuchHintKey", false);
    EXPECT_EQ(Panel.m_dwHintLines, 1u);
    EXPECT_EQ(Line(0), "");
    EXPECT_EQ(Panel.m_fHintTime, 5.0f);

    HintBox("Ready text", true);
    EXPECT_EQ(Panel.m_fHintTime, 5.0f);
    HintBox("", true);
    EXPECT_EQ(Panel.m_fHintTime, 0.0f);
    HintBox("Ready text", true);
    HintBox(nullptr, false);
    EXPECT_EQ(Panel.m_fHintTime, 0.0f);
}

// The box: 480 SX wide from 20 SX (320 for one line under 22 characters),
// body 120-200 SY in colour 2, title bar 102-120 SY in colour 0, ">MINFO"
// centred at 104 SY, lines at 36 SX from 122 SY + 8 SY per missing line,
// 16 SY apart, empty ones skipped; the time runs down by the frame time.
TEST_F(HintBoxTest, TheBoxLayout)
{
    CHudRecorder rec;
    const std::string info = TextMgr.GetText(">MINFO");
    ASSERT_FALSE(info.empty());
    const uint32_t c0 = PanelColors[0], c2 = PanelColors[2], c3 = PanelColors[3];
    auto frame = [&](float width) {
        return std::vector<strHudCall>{
            HudBox(20 * SX, 120 * SY, 20 * SX + width * SX, 200 * SY, c2),
            HudBox(20 * SX, 102 * SY, 20 * SX + width * SX, 120 * SY, c0),
            HudText(info, 20 * SX + width * SX * 0.5f, 104 * SY, c3, 12.0f, 1),
        };
    };
    auto with = [](std::vector<strHudCall> calls, const std::vector<strHudCall>& more) {
        calls.insert(calls.end(), more.begin(), more.end());
        return calls;
    };
    const std::string t21(21, 'n'), t22(22, 'w');
    const std::string two = std::string(40, 'a') + " " + std::string(32, 'b');
    struct Case {
        std::string text;
        std::vector<strHudCall> calls;
    };
    const Case cases[] = {
        {t21, with(frame(320), {HudText(t21, 36 * SX, (122 + 24) * SY, c0, 12.0f, 0)})},
        {t22, with(frame(480), {HudText(t22, 36 * SX, (122 + 24) * SY, c0, 12.0f, 0)})},
        {two, with(frame(480), {HudText(std::string(40, 'a'), 36 * SX, (122 + 16) * SY, c0, 12.0f, 0),
                                HudText(std::string(32, 'b'), 36 * SX, (122 + 32) * SY, c0, 12.0f, 0)})},
        // Four empty lines: only the box.
        {std::string(300, 'x'), frame(480)},
        // Three lines, the middle one empty (a 73-character word): it keeps
        // its place.
        {std::string(30, 'a') + " " + std::string(73, 'b'),
         with(frame(480), {HudText(std::string(30, 'a'), 36 * SX, (122 + 8) * SY, c0, 12.0f, 0),
                           HudText(std::string(72, 'b'), 36 * SX, (122 + 40) * SY, c0, 12.0f, 0)})},
    };
    Panel.m_fFrameTime = 0.25f;
    for (const Case& c : cases) {
        HintBox(c.text.c_str(), true);
        const float before = Panel.m_fHintTime;
        rec.Clear();
        Panel.DrawHintBox();
        ExpectCalls(rec.Calls(), c.calls, c.text.c_str());
        EXPECT_EQ(Panel.m_fHintTime, before - 0.25f);
    }
    Panel.m_fFrameTime = 0.0f;
}

} // namespace
