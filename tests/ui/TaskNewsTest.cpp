// Task news: the five lines and their age, the panel and the prompt by age,
// and the save section's 324 bytes against images written out by offset.
#include "ui/TaskNews.h"

#include "audio/SoundCache.h"
#include "core/app/App.h"
#include "core/base/SaveStream.h"
#include "core/base/TextMgr.h"
#include "core/engine/Settings.h"
#include "core/input/CommandMgr.h"
#include "render/frame/Rect.h"
#include "tests/ui/HudRecorder.h"
#include "ui/Panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- The section as the stream stores it ----

// One 64-byte line: the text, its terminator, `behind` up to the 63rd byte
// and a zero last byte (as every line the game keeps ends).
std::string Line(const std::string& text, char behind = 0)
{
    std::string line = text + '\0';
    line.resize(63, behind);
    return line + '\0';
}
std::string F32(float value)
{
    uint32_t u = 0;
    std::memcpy(&u, &value, 4);
    return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF), static_cast<char>((u >> 16) & 0xFF),
            static_cast<char>(u >> 24)};
}
std::string Lines() { return std::string(reinterpret_cast<const char*>(TaskNews::s_News), 320); }

// The bytes in a stream of their own, at its start.
FILE* Stream(const std::string& bytes)
{
    FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    if (!file)
        return nullptr;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    return file;
}
std::string SavedBytes()
{
    FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    if (!file)
        return {};
    EXPECT_TRUE(TaskNews::Save(file));
    const long size = std::ftell(file);
    std::string bytes(static_cast<size_t>(size), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

// ---- What the panel draws ----

struct strText {
    std::string text;
    uint32_t argb;
    float x, y, size;
    bool centre, right;
};
std::vector<strText> g_Texts;
void RecordText(const char* text, uint32_t argb, float x, float y, float size, bool centre, bool right)
{
    g_Texts.push_back({text, argb, x, y, size, centre, right});
}

constexpr uint32_t COLORS[5] = {0xC1252525u, 0xC23C797Eu, 0x83FFFFFFu, 0xC4E0E0E0u, 0xC53CA531u};

class TaskNewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Settings = g_Settings;
        std::memcpy(m_Binding, CommandMgr.m_Bindings[TaskNews::TABLET_COMMAND], sizeof(m_Binding));
        std::memcpy(m_KeyNames, CommandMgr.m_KeyNames, sizeof(m_KeyNames));
        // 1280 x 720: SX 1.25, SY 0.9375.
        g_Settings.ScreenWidth = 1280;
        g_Settings.ScreenHeight = 720;
        g_Settings.UIScaleX = 1.25f;
        g_Settings.UIScaleY = 0.9375f;
        std::memcpy(m_Colors, PanelColors, sizeof(m_Colors));
        std::memcpy(PanelColors, COLORS, sizeof(COLORS));
        TaskNews::Reset();
        g_Texts.clear();
        SetScreenTextHook(RecordText);
    }
    void TearDown() override
    {
        SetScreenTextHook(nullptr);
        std::memcpy(PanelColors, m_Colors, sizeof(m_Colors));
        g_Settings = m_Settings;
        std::memcpy(CommandMgr.m_Bindings[TaskNews::TABLET_COMMAND], m_Binding, sizeof(m_Binding));
        std::memcpy(CommandMgr.m_KeyNames, m_KeyNames, sizeof(m_KeyNames));
        TaskNews::Reset();
        CSoundCache::Clear();
    }

    strEngineSettings m_Settings;
    int32_t m_Binding[2] = {};
    char m_KeyNames[MAX_KEY_CODES][KEY_NAME_CHARS] = {};
    uint32_t m_Colors[PANEL_COLORS] = {};
};

TEST_F(TaskNewsTest, SixAddsKeepTheLastFiveNewestFirst)
{
    for (const char* text : {"one", "two", "three", "four", "five"})
        TaskNews::Add(text);
    TaskNews::Advance(4.0f);
    TaskNews::Add("six");
    EXPECT_EQ(Lines(), Line("six") + Line("five") + Line("four") + Line("three") + Line("two"));
    EXPECT_EQ(TaskNews::s_fTimer, 0.0f);

    // A long text is cut to 63 characters; a key's text goes in as it is.
    TaskNews::Add(std::string(70, 'x').c_str());
    EXPECT_EQ(std::string(TaskNews::s_News[0]), std::string(63, 'x'));
    TaskNews::AddKey("NT38");
    EXPECT_STREQ(TaskNews::s_News[0], "Wait for the next year.");
    EXPECT_EQ(std::string(TaskNews::s_News[1]), std::string(63, 'x'));
    EXPECT_STREQ(TaskNews::s_News[2], "six");
}

TEST_F(TaskNewsTest, AnEmptyAddChangesNothing)
{
    TaskNews::Add("Plough field 2");
    TaskNews::Advance(3.0f);
    const std::string before = Lines();
    TaskNews::Add("");
    TaskNews::Add(nullptr);
    TaskNews::AddKey("");
    TaskNews::AddKey(nullptr);
    TaskNews::AddKey("NoSuchTextKey");   // an undefined key gives an empty text
    EXPECT_EQ(Lines(), before);
    EXPECT_EQ(TaskNews::s_fTimer, 3.0f);
}

// The panel from 0 to 10 s inclusive with a line; the prompt below 10 s,
// line or not.
TEST_F(TaskNewsTest, PanelAndPromptByAge)
{
    CommandMgr.m_Bindings[TaskNews::TABLET_COMMAND][0] = 15;
    std::snprintf(CommandMgr.m_KeyNames[15], KEY_NAME_CHARS, "%s", "Tab");
    const std::string prompt = "'Tab': Tasks on the tablet.";
    struct strCase {
        float age;
        bool line;
        bool panel, prompt;
    };
    const strCase cases[] = {
        {-0.5f, true, false, true}, {0.0f, true, true, true},   {9.99f, true, true, true},
        {10.0f, true, true, false}, {10.01f, true, false, false}, {5.0f, false, false, true},
        {NAN, true, false, false},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "age " << c.age << (c.line ? " with a line" : " without a line"));
        TaskNews::Reset();
        if (c.line)
            TaskNews::Add("Plough field 2");
        TaskNews::s_fTimer = c.age;
        EXPECT_EQ(TaskNews::PanelShown(), c.panel);
        char line[256] = "unchanged";
        EXPECT_EQ(TaskNews::BuildPrompt(line, sizeof(line)), c.prompt);
        EXPECT_EQ(std::string(line), c.prompt ? prompt : "unchanged");
        g_Texts.clear();
        TaskNews::Draw(Panel);
        EXPECT_EQ(g_Texts.size(), c.panel ? 2u : 0u);
    }

    // After a world entry with no news: neither.
    TaskNews::Reset();
    char line[256];
    EXPECT_FALSE(TaskNews::PanelShown());
    EXPECT_FALSE(TaskNews::BuildPrompt(line, sizeof(line)));

    // A binding outside the key table names key 0.
    TaskNews::s_fTimer = 1.0f;
    CommandMgr.m_Bindings[TaskNews::TABLET_COMMAND][0] = 400;
    std::snprintf(CommandMgr.m_KeyNames[0], KEY_NAME_CHARS, "%s", "none");
    ASSERT_TRUE(TaskNews::BuildPrompt(line, sizeof(line)));
    EXPECT_STREQ(line, "'none': Tasks on the tablet.");
}

// At 1280 x 720 (SX 1.25, SY 0.9375): the body (480.625, 393.75) to
// (799.375, 468.75) in colour 2, the title bar (480.625, 376.875) to
// (799.375, 393.75) in colour 0, then ">G04" and line 0 centred at x 640.
TEST_F(TaskNewsTest, PanelLayout)
{
    TaskNews::Add("Sell the wheat");
    TaskNews::Add("Plough field 2");
    CHudRecorder recorder;
    TaskNews::Draw(Panel);
    ExpectCalls(recorder.Calls(),
                {HudBox(480.625f, 393.75f, 799.375f, 468.75f, COLORS[2]),
                 HudBox(480.625f, 376.875f, 799.375f, 393.75f, COLORS[0]),
                 HudText("New task", 640.0f, 378.75f, COLORS[3], 13.0f, 1),
                 HudText("Plough field 2", 640.0f, 421.875f, COLORS[0], 13.0f, 1)},   // only the newest line
                "the news panel");
}

// The frame's prompts open with the news prompt while the news is young.
TEST_F(TaskNewsTest, TheFramesPromptsOpenWithTheNewsPrompt)
{
    CommandMgr.m_Bindings[TaskNews::TABLET_COMMAND][0] = 15;
    std::snprintf(CommandMgr.m_KeyNames[15], KEY_NAME_CHARS, "%s", "Tab");
    Panel.ClearMessages();
    TaskNews::Add("Plough field 2");
    Panel.BuildPrompts();
    ASSERT_EQ(Panel.m_dwPrompts, 1u);
    EXPECT_STREQ(Panel.m_Prompts[0], "'Tab': Tasks on the tablet.");
    Panel.ClearMessages();
    TaskNews::s_fTimer = 10.0f;
    Panel.BuildPrompts();
    EXPECT_EQ(Panel.m_dwPrompts, 0u);
}

// The section: line 0 "Plough field 2" with 0xAB behind its terminator,
// line 1 "Sell wheat", lines 2 and 3 empty, line 4 "Old" with 0x5A behind,
// then the age 4.5 (00 00 90 40); the next section's bytes follow.
TEST_F(TaskNewsTest, TheSectionReadsAndWritesItsBytes)
{
    const std::string image = Line("Plough field 2", '\xAB') + Line("Sell wheat") + Line("") + Line("") +
                              Line("Old", 'Z') + std::string("\x00\x00\x90\x40", 4);
    ASSERT_EQ(image.size(), 324u);
    FILE* file = Stream(image + "next");
    ASSERT_NE(file, nullptr);
    SaveBytesRead = 0;
    ASSERT_TRUE(TaskNews::Load(file));
    EXPECT_EQ(std::ftell(file), 324);
    std::fclose(file);
    EXPECT_EQ(SaveBytesRead, 324u);
    EXPECT_STREQ(TaskNews::s_News[0], "Plough field 2");
    EXPECT_STREQ(TaskNews::s_News[1], "Sell wheat");
    EXPECT_STREQ(TaskNews::s_News[4], "Old");
    EXPECT_EQ(TaskNews::s_fTimer, 4.5f);
    // Written again byte for byte, the bytes behind the terminators too.
    SaveBytesWritten = 0;
    EXPECT_EQ(SavedBytes(), image);
    EXPECT_EQ(SaveBytesWritten, 324u);

    // A fresh world with one new line, 2 s old.
    TaskNews::Reset();
    TaskNews::Add("Harvest");
    TaskNews::Advance(2.0f);
    EXPECT_EQ(SavedBytes(), Line("Harvest") + std::string(256, '\0') + std::string("\x00\x00\x00\x40", 4));

    EXPECT_FALSE(TaskNews::Save(nullptr));
    EXPECT_FALSE(TaskNews::Load(nullptr));
}

// A damaged section: lines without terminators read back each ending at its
// 64th byte; a section cut short is refused and keeps the news.
TEST_F(TaskNewsTest, DamagedSections)
{
    const std::string unterminated = std::string(320, 'A') + F32(2.0f);
    FILE* file = Stream(unterminated);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(TaskNews::Load(file));
    std::fclose(file);
    for (const char* line : TaskNews::s_News)
        EXPECT_EQ(std::string(line), std::string(63, 'A'));
    EXPECT_EQ(TaskNews::s_fTimer, 2.0f);
    std::string terminated;
    for (int i = 0; i < 5; ++i)
        terminated += std::string(63, 'A') + '\0';
    EXPECT_EQ(SavedBytes(), terminated + F32(2.0f));

    TaskNews::Reset();
    TaskNews::Add("Plough field 2");
    TaskNews::Advance(1.0f);
    const std::string before = Lines();
    for (size_t size : {0u, 100u, 320u, 323u}) {
        SCOPED_TRACE(size);
        file = Stream(std::string(324, 'B').substr(0, size));
        ASSERT_NE(file, nullptr);
        EXPECT_FALSE(TaskNews::Load(file));
        std::fclose(file);
        EXPECT_EQ(Lines(), before);
        EXPECT_EQ(TaskNews::s_fTimer, 1.0f);
    }
}

// World entry: the lines cleared, the chime's wave cached, the age 10.
TEST_F(TaskNewsTest, ResetEmptiesTheNewsAndCachesTheChime)
{
    TaskNews::Add("Plough field 2");
    CSoundCache::Clear();
    EXPECT_TRUE(TaskNews::Reset());
    EXPECT_EQ(Lines(), std::string(320, '\0'));
    EXPECT_EQ(TaskNews::s_fTimer, 10.0f);
    EXPECT_TRUE(CSoundCache::IsCached("sounds\\special\\new_task.wav"));
}

} // namespace
