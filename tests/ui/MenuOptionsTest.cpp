// The video, audio, game option and key-binding pages without a device: their
// items and states, their actions, the key capture of the binding page's
// drawing, and what they leave in "video.cfg" and "keys.cfg"
// (byte images from the files' documented offsets). The cursor comes from
// the mouse's look values as the game sets them; the screen is the
// recorder's 1280 x 720.
#include "core/app/App.h"
#include "core/base/TextMgr.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/CommandMgr.h"
#include "core/input/Controllers.h"
#include "core/input/Mouse.h"
#include "platform/gpu/Device.h"
#include "platform/window/KeyCodes.h"
#include "render/device/DisplayModes.h"
#include "render/device/VideoConfig.h"
#include "tests/TestSupport.h"
#include "tests/core/input/ScriptedJoystick.h"
#include "tests/ui/HudRecorder.h"
#include "ui/Menu.h"
#include "world/GameState.h"
#include "world/ProfileMgr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr float SX = CHudRecorder::SX;   // 1280 x 720
constexpr float SY = CHudRecorder::SY;

std::string T(const char* key) { return TextMgr.GetText(key); }

// Little-endian values put at a file offset.
void PutInt(std::string& bytes, size_t offset, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutByte(std::string& bytes, size_t offset, uint8_t value) { bytes[offset] = static_cast<char>(value); }

// 0.25f is 0x3E800000.
void PutQuarter(std::string& bytes, size_t offset) { PutInt(bytes, offset, 0x3E800000); }

// A version-16 "video.cfg" of 1280 x 720 with a value in every field the
// page edits; byte 61 = 1 (not the low-quality preset). The two flags the
// reader forces on (18, 40) are on already.
std::string VideoFixture()
{
    std::string b(VIDEO_CFG_BYTES, '\0');
    PutInt(b, 0, 16);
    PutInt(b, 4, 1280);
    PutInt(b, 8, 720);
    PutInt(b, 12, 0);
    PutByte(b, 16, 1);    // DrawNotImportant
    PutByte(b, 17, 1);    // SpareVideoSwitch
    PutByte(b, 18, 1);
    PutInt(b, 19, 1);     // CharacterTextureQuality
    PutInt(b, 23, 0);
    PutInt(b, 27, 1);     // TextureQuality
    PutInt(b, 31, 0);
    PutInt(b, 35, 3);     // RepeatedObjectsLevel
    PutByte(b, 39, 1);    // DrawShadows
    PutByte(b, 40, 1);
    PutByte(b, 41, 1);    // DrawBirds
    PutByte(b, 42, 1);    // DrawDust
    PutByte(b, 43, 2);    // AOEnable
    PutByte(b, 44, 0);    // SunFlareEnabled
    PutByte(b, 45, 0);    // RealisticRender
    PutByte(b, 46, 1);    // DrawBlooms
    PutByte(b, 47, 0);    // FXAAEnabled
    PutByte(b, 48, 1);    // MirrorsEnabled
    PutInt(b, 49, 0);     // FieldDetailLevel
    PutInt(b, 53, 2);     // ViewDistanceLevel
    PutInt(b, 57, 1);     // GrassDetailLevel
    PutByte(b, 61, 1);
    return b;
}

// The look values that put the cursor on a pixel.
void PutCursor(float x, float y, bool button)
{
    Mouse.m_State.yaw = x / static_cast<double>(g_Settings.ScreenWidth) * std::numbers::pi;
    Mouse.m_State.pitch = y / static_cast<double>(g_Settings.ScreenHeight) * std::numbers::pi;
    Mouse.m_State.buttons[0] = button ? 1 : 0;
}

void Frame(float x, float y, bool button)
{
    PutCursor(x, y, button);
    MenuUpdate();
}

// Press and release there, then the frame that builds a requested page.
void ClickAt(float x, float y)
{
    Frame(x, y, true);
    Frame(x, y, false);
    Frame(x, y, false);
}

const EMenuItem& Item(int32_t id)
{
    const EMenuItem* item = Menu.FindItem(id);
    if (!item) {
        ADD_FAILURE() << "no item " << id;
        static const EMenuItem none;
        return none;
    }
    return *item;
}

// A click on a centred boxed item, 8 units below its text's top.
void ClickItem(int32_t id)
{
    const EMenuItem& item = Item(id);
    ClickAt(item.m_fAnchorX, item.m_fY + 8.0f * SY);
}

std::map<int32_t, std::string> Texts()
{
    std::map<int32_t, std::string> texts;
    for (const EMenuItem* item = Menu.m_pItems; item; item = item->m_pNext)
        texts[item->m_iId] = item->m_szText;
    return texts;
}

std::set<int32_t> DisabledIds()
{
    std::set<int32_t> ids;
    for (const EMenuItem* item = Menu.m_pItems; item; item = item->m_pNext)
        if (item->m_bDisabled)
            ids.insert(item->m_iId);
    return ids;
}

// The offsets where two images differ.
std::vector<size_t> Differences(const std::string& a, const std::string& b)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i])
            at.push_back(i);
    return at;
}

class MenuOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Settings = g_Settings;
        m_GameState = g_GameState;
        std::memcpy(m_UserFolder, g_UserFolder, sizeof(g_UserFolder));
        std::memcpy(m_Modes, DisplayModes, sizeof(DisplayModes));
        m_ModeCount = NumDisplayModes;
        m_CurrentMode = CurrentDisplayMode;
        m_ModeWidth = VideoModeWidth;
        m_ModeHeight = VideoModeHeight;
        std::memcpy(m_Bindings, CommandMgr.m_Bindings, sizeof(m_Bindings));

        m_Recorder = std::make_unique<CHudRecorder>();
        m_Root = testsupport::MakeTempFolder("menuoptions");
        const std::string user = m_Root + "/Tillvane2015";
        fs::create_directories(user + "/Save");
        std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s", user.c_str());
        m_VideoFile = user + "/Save/video.cfg";
        m_KeysFile = user + "/Save/keys.cfg";
        plat::gpu::SetSoftwareDefaults(plat::gpu::SoftwareDefaults::Off);

        Menu.Off();
        Engine.m_bWorldLoaded = 0;
        Engine.m_bScriptedCamera = 0;
        Engine.m_FrameTime = 1.0f / 30.0f;
        ProfileMgr.m_bSelected = true;
        Menu.m_bPressLatch = 0;
        Menu.m_bButtonDown = Menu.m_bButtonWasDown = 0;
        Mouse.m_State = strMouseState{};

        g_Settings.Windowed = 0;
        g_Settings.LowSpecMode = 0;
        // Full screen at 1280 x 720 with three modes offered.
        FillDisplayModes({{1024, 768, 60}, {1280, 720, 60}, {1920, 1080, 60}}, &VideoModeWidth, &VideoModeHeight);
    }
    void TearDown() override
    {
        Menu.Off();
        Engine.m_bKeyboardDirectMode = 0;
        Mouse.m_State = strMouseState{};
        m_Recorder.reset();
        plat::gpu::SetSoftwareDefaults(plat::gpu::SoftwareDefaults::ByRenderer);
        testsupport::RemoveTree(m_Root);
        g_Settings = m_Settings;
        g_GameState = m_GameState;
        std::memcpy(g_UserFolder, m_UserFolder, sizeof(g_UserFolder));
        std::memcpy(DisplayModes, m_Modes, sizeof(DisplayModes));
        NumDisplayModes = m_ModeCount;
        CurrentDisplayMode = m_CurrentMode;
        VideoModeWidth = m_ModeWidth;
        VideoModeHeight = m_ModeHeight;
        std::memcpy(CommandMgr.m_Bindings, m_Bindings, sizeof(m_Bindings));
    }

    // The fixture file read as at start-up (the device keeps its size).
    void LoadVideoFixture(const std::string& bytes)
    {
        testsupport::WriteWholeFile(m_VideoFile, bytes);
        ASSERT_TRUE(LoadVideoConfig());
        g_Settings.ScreenWidth = 1280;
        g_Settings.ScreenHeight = 720;
        VideoModeWidth = 1280;
        VideoModeHeight = 720;
        CurrentDisplayMode = 1;
    }
    std::string VideoFile() const { return testsupport::ReadWholeFile(m_VideoFile); }
    std::string KeysFile() const { return testsupport::ReadWholeFile(m_KeysFile); }

    strEngineSettings m_Settings;
    strGameState m_GameState;
    char m_UserFolder[sizeof(g_UserFolder)];
    strDisplayMode m_Modes[MAX_RESOLUTIONS];
    int32_t m_ModeCount = 0, m_CurrentMode = 0;
    uint32_t m_ModeWidth = 0, m_ModeHeight = 0;
    int32_t m_Bindings[MAX_COMMANDS][2];
    std::unique_ptr<CHudRecorder> m_Recorder;
    std::string m_Root, m_VideoFile, m_KeysFile;
};

constexpr int32_t VIDEO_BACK = 27;
constexpr int32_t VIDEO_NOTE = 28;

// Page 3: the header, thirteen label and button pairs 35 units apart from
// y 114.5, back at 114.5 + 12 x 35 + 1.8 x 35 = 597.5 and the note 28 above
// it while the chosen size is not the screen's.
TEST_F(MenuOptions, VideoPageItemsAndStates)
{
    struct Case {
        const char* what;
        bool windowed, lowSpec;
        uint32_t chosenWidth, chosenHeight;
        std::set<int32_t> disabled;
        bool note;
    };
    const Case cases[] = {
        {"full screen, the screen's mode", false, false, 1280, 720, {}, false},
        {"another mode chosen", false, false, 1920, 1080, {}, true},
        {"windowed", true, false, 1280, 720, {2}, false},
        {"low-quality preset", false, true, 1280, 720, {6, 8, 10, 12, 14, 16, 18, 20, 22, 24}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_Settings.Windowed = c.windowed ? 1 : 0;
        g_Settings.LowSpecMode = c.lowSpec ? 1 : 0;
        VideoModeWidth = c.chosenWidth;
        VideoModeHeight = c.chosenHeight;
        Menu.On(PAGE_VIDEO);
        ASSERT_EQ(Menu.m_iPage, PAGE_VIDEO);
        const auto texts = Texts();
        ASSERT_EQ(texts.size(), c.note ? 29u : 28u);
        EXPECT_EQ(texts.at(0), T(">MOVideo") + ":");
        EXPECT_EQ(texts.at(1), T(">LT01"));
        EXPECT_EQ(texts.at(3), T(">LGC"));
        EXPECT_EQ(texts.at(25), T(">MV23"));
        EXPECT_EQ(texts.at(VIDEO_BACK), T(">MMBack"));
        if (c.note) {
            EXPECT_EQ(texts.at(VIDEO_NOTE), T(">MOVInfo"));
        }
        EXPECT_EQ(DisabledIds(), c.disabled);

        const EMenuItem& header = Item(0);
        EXPECT_FLOAT_EQ(header.m_fX, 512.0f * SX);
        EXPECT_FLOAT_EQ(header.m_fY, 84.0f * SY);
        for (int32_t row = 0; row < 13; ++row) {
            const EMenuItem& label = Item(1 + 2 * row);
            const EMenuItem& button = Item(2 + 2 * row);
            const float y = (114.5f + 35.0f * static_cast<float>(row)) * SY;
            EXPECT_EQ(label.m_iType, MENU_LABEL);
            EXPECT_TRUE(label.m_bRightAligned && !label.m_bCentred && !label.IsBoxed());
            EXPECT_FLOAT_EQ(label.m_fX, 512.0f * SX);
            EXPECT_FLOAT_EQ(label.m_fY, y);
            EXPECT_EQ(button.m_iType, MENU_BUTTON);
            EXPECT_TRUE(button.m_bCentred && button.IsBoxed());
            EXPECT_FLOAT_EQ(button.m_fBoxFraction, 0.7f);
            EXPECT_FLOAT_EQ(button.m_fX, (row < 2 || row == 12 ? 612.0f : 632.0f) * SX) << row;
            EXPECT_FLOAT_EQ(button.m_fY, y);
        }
        EXPECT_FLOAT_EQ(Item(VIDEO_BACK).m_fY, 597.5f * SY);
        EXPECT_TRUE(Item(VIDEO_BACK).IsBoxed() && Item(VIDEO_BACK).m_bCentred);
        if (c.note) {
            EXPECT_FLOAT_EQ(Item(VIDEO_NOTE).m_fY, 569.5f * SY);
            EXPECT_FLOAT_EQ(Item(VIDEO_NOTE).m_fScale, 0.75f);
        }
        // A rebuild gives the same ids and texts.
        Menu.m_iRequestedPage = PAGE_VIDEO;
        Menu.m_bClearOnBuild = 1;
        Menu.BuildPage();
        EXPECT_EQ(Texts(), texts);
        Menu.Off();
    }
}

// The value texts by setting: quality rows Off / low / high, detail rows
// their three levels, switches Off / On, the display mode its list name.
TEST_F(MenuOptions, VideoValueTexts)
{
    g_Settings.DrawShadows = 1;
    g_Settings.AOEnable = 2;
    g_Settings.SpareVideoSwitch = 0;
    g_Settings.FieldDetailLevel = 0;
    g_Settings.ViewDistanceLevel = 1;
    g_Settings.GrassDetailLevel = 2;
    g_Settings.RealisticRender = 1;
    CurrentDisplayMode = 2;
    Menu.On(PAGE_VIDEO);
    const auto texts = Texts();
    EXPECT_EQ(texts.at(2), "1920x1080");
    EXPECT_EQ(texts.at(4), T(">MOff"));
    EXPECT_EQ(texts.at(6), T(">LV05"));
    EXPECT_EQ(texts.at(8), T(">MOff"));
    EXPECT_EQ(texts.at(10), T(">LV04"));
    EXPECT_EQ(texts.at(20), T(">MV17a"));
    EXPECT_EQ(texts.at(22), T(">MV17b"));
    EXPECT_EQ(texts.at(24), T(">MV17c"));
    EXPECT_EQ(texts.at(26), T(">MOn"));
}

// Each row clicked, then back: "video.cfg" differs from the fixture only at
// the row's offsets, with the stepped value there.
TEST_F(MenuOptions, EachVideoRowWritesOnlyItsOffsets)
{
    struct Case {
        int32_t id;
        const char* what;
        std::vector<std::pair<size_t, int32_t>> ints;
        std::vector<std::pair<size_t, uint8_t>> bytes;
    };
    const Case cases[] = {
        {2, "display mode 1280 x 720 -> 1920 x 1080", {{4, 1920}, {8, 1080}}, {}},
        {6, "shadows 1 -> 2", {}, {{39, 2}}},
        {8, "stored switch 1 -> 0", {}, {{17, 0}}},
        {10, "ambient occlusion 2 -> 0", {}, {{43, 0}}},
        {12, "sun flare 0 -> 1", {}, {{44, 1}}},
        {14, "mirrors 1 -> 0", {}, {{48, 0}}},
        {16, "edge smoothing 0 -> 1", {}, {{47, 1}}},
        {18, "blooms 1 -> 0", {}, {{46, 0}}},
        {20, "field detail 0 -> 1", {{49, 1}}, {}},
        {22, "view distance 2 -> 0", {{53, 0}}, {}},
        {24, "grass 1 -> 2", {{57, 2}}, {}},
        {26, "realistic render 0 -> 1", {}, {{45, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = VideoFixture();
        LoadVideoFixture(before);
        Menu.On(PAGE_VIDEO);
        ClickItem(c.id);
        ASSERT_EQ(Menu.m_iPage, PAGE_VIDEO);
        EXPECT_EQ(VideoFile(), before) << "written before back";
        ClickItem(VIDEO_BACK);
        EXPECT_EQ(Menu.m_iPage, PAGE_MAIN);
        std::string expected = before;
        for (const auto& [offset, value] : c.ints)
            PutInt(expected, offset, value);
        for (const auto& [offset, value] : c.bytes)
            PutByte(expected, offset, value);
        const std::string after = VideoFile();
        EXPECT_EQ(after, expected);
        EXPECT_FALSE(Differences(after, before).empty());
        Menu.Off();
    }
}

// The preset switched on writes the low-quality values and byte 61 = 0; its
// rows are dimmed. From such a file, switching it off writes 1, and the next
// start reads the preset off.
TEST_F(MenuOptions, LowQualityPresetBothWays)
{
    const std::string before = VideoFixture();
    LoadVideoFixture(before);
    Menu.On(PAGE_VIDEO);
    ClickItem(4);
    EXPECT_EQ(DisabledIds(), (std::set<int32_t>{6, 8, 10, 12, 14, 16, 18, 20, 22, 24}));
    ClickItem(VIDEO_BACK);
    Menu.Off();

    std::string low = before;
    PutByte(low, 16, 0);
    PutByte(low, 17, 0);
    PutInt(low, 19, 2);
    PutInt(low, 23, 2);
    PutInt(low, 27, 2);
    PutInt(low, 31, 2);
    PutByte(low, 39, 0);
    PutByte(low, 41, 0);
    PutByte(low, 42, 0);
    PutByte(low, 43, 0);
    PutByte(low, 44, 0);
    PutByte(low, 46, 0);
    PutByte(low, 47, 0);
    PutByte(low, 48, 0);
    PutInt(low, 49, 0);
    PutInt(low, 53, 0);
    PutInt(low, 57, 0);
    PutByte(low, 61, 0);
    ASSERT_EQ(VideoFile(), low);

    // A start on the low file: the preset is on; the page switches it off.
    g_Settings.LowSpecMode = 0;
    LoadVideoFixture(low);
    ASSERT_EQ(g_Settings.LowSpecMode, 1);
    Menu.On(PAGE_VIDEO);
    ClickItem(4);
    EXPECT_EQ(Texts().at(4), T(">MOff"));
    EXPECT_TRUE(DisabledIds().empty());
    ClickItem(VIDEO_BACK);
    std::string off = low;
    PutByte(off, 61, 1);
    EXPECT_EQ(VideoFile(), off);

    g_Settings.LowSpecMode = 0;
    ASSERT_TRUE(LoadVideoConfig());
    EXPECT_EQ(g_Settings.LowSpecMode, 0);
}

// Stepping past the last mode returns to the first; the note shows while the
// chosen size differs from the screen's. Escape chooses the screen's mode
// again and leaves for page 0 without writing the file; other changes stay.
TEST_F(MenuOptions, DisplayModeStepsAndEscapeWritesNothing)
{
    const std::string before = VideoFixture();
    LoadVideoFixture(before);
    Menu.On(PAGE_VIDEO);
    const char* const sizes[] = {"1920x1080", "1024x768", "1280x720"};
    for (const char* size : sizes) {
        ClickItem(2);
        EXPECT_EQ(Texts().at(2), size);
        EXPECT_EQ(Menu.FindItem(VIDEO_NOTE) != nullptr, std::string(size) != "1280x720") << size;
    }
    ClickItem(2);
    ClickItem(6);
    EXPECT_EQ(VideoModeWidth, 1920u);
    EXPECT_EQ(g_Settings.DrawShadows, 2);

    Menu.OnKey(plat::VK_ESCAPE);
    Frame(0.0f, 0.0f, false);
    EXPECT_EQ(Menu.m_iPage, PAGE_MAIN);
    EXPECT_EQ(VideoModeWidth, 1280u);
    EXPECT_EQ(VideoModeHeight, 720u);
    EXPECT_EQ(CurrentDisplayMode, 1);
    EXPECT_EQ(g_Settings.DrawShadows, 2);
    EXPECT_EQ(VideoFile(), before);
}

// No listed mode (none of 1024 x 720 or more): the row shows the size the
// file keeps and stepping leaves it; back writes it unchanged.
TEST_F(MenuOptions, EmptyModeListShowsTheKeptSize)
{
    FillDisplayModes({{800, 600, 60}}, &VideoModeWidth, &VideoModeHeight);
    ASSERT_EQ(NumDisplayModes, 0);
    const std::string before = VideoFixture();
    LoadVideoFixture(before);
    CurrentDisplayMode = 0;
    Menu.On(PAGE_VIDEO);
    EXPECT_EQ(Texts().at(2), "1280x720");
    ClickItem(2);
    EXPECT_EQ(Texts().at(2), "1280x720");
    EXPECT_EQ(VideoModeWidth, 1280u);
    EXPECT_EQ(VideoModeHeight, 720u);
    EXPECT_EQ(Menu.FindItem(VIDEO_NOTE), nullptr);
    ClickItem(VIDEO_BACK);
    EXPECT_EQ(VideoFile(), before);
}

// Page 4: the switches' texts follow their settings, the sliders sit under
// their labels (left 392 units, width 240 and height 18 vertical units).
TEST_F(MenuOptions, AudioPageItemsAndSwitches)
{
    g_Settings.sound = 1;
    g_Settings.MusicEnabled = 0;
    Menu.On(PAGE_AUDIO);
    const std::map<int32_t, std::string> expected = {
        {0, T(">MOAudio") + ":"}, {1, T(">MAO1")}, {2, T(">MAO2")},
        {3, T(">MAO3o")},         {4, T(">MAO4")}, {5, T(">MMBack")},
    };
    EXPECT_EQ(Texts(), expected);
    const float ys[] = {200, 280, 316, 442, 478, 658};
    for (int32_t id = 0; id < 6; ++id) {
        EXPECT_FLOAT_EQ(Item(id).m_fY, ys[id] * SY) << id;
        EXPECT_FLOAT_EQ(Item(id).m_fAnchorX, 512.0f * SX) << id;
        EXPECT_TRUE(Item(id).m_bCentred);
        EXPECT_EQ(Item(id).IsBoxed(), id == 1 || id == 3 || id == 5) << id;
    }
    ASSERT_EQ(Menu.m_iSliderCount, 2);
    const float tops[] = {352, 514};
    float* const values[] = {&g_Settings.SoundVolume, &g_Settings.MusicVolume};
    for (int i = 0; i < 2; ++i) {
        const strMenuSlider& s = Menu.m_Sliders[i];
        EXPECT_FLOAT_EQ(s.m_fLeft, 392.0f * SX);
        EXPECT_FLOAT_EQ(s.m_fTop, tops[i] * SY);
        EXPECT_FLOAT_EQ(s.m_fWidth, 240.0f * SY);
        EXPECT_FLOAT_EQ(s.m_fHeight, 18.0f * SY);
        EXPECT_EQ(s.m_pValue, values[i]);
    }

    ClickItem(1);
    ClickItem(3);
    EXPECT_EQ(g_Settings.sound, 0);
    EXPECT_EQ(g_Settings.MusicEnabled, 1);
    EXPECT_EQ(Texts().at(1), T(">MAO1o"));
    EXPECT_EQ(Texts().at(3), T(">MAO3"));
    ClickItem(5);
    EXPECT_EQ(Menu.m_iPage, PAGE_MAIN);
}

// Page 5: the header, five labels 72 apart from y 260 each with its slider
// 36 below, back (box 0) at 692; the sliders edit brightness, the mouse
// sensitivity and the three handling options.
TEST_F(MenuOptions, GameOptionsPageItems)
{
    Menu.On(PAGE_GAME_OPTIONS);
    const std::map<int32_t, std::string> expected = {
        {0, T(">MOGOptions")}, {1, T(">M16")}, {2, T(">M14")},   {3, T(">M52")},
        {4, T(">M53")},        {5, T(">M18")}, {6, T(">MMBack")},
    };
    EXPECT_EQ(Texts(), expected);
    float* const values[] = {&g_Settings.Brightness, &g_Settings.MSensitivity, &g_GameState.SteeringSpeedOption,
                             &g_GameState.SteeringReturnOption, &g_GameState.ControllerSteeringOption};
    ASSERT_EQ(Menu.m_iSliderCount, 5);
    for (int i = 0; i < 5; ++i) {
        const float y = 260.0f + 72.0f * static_cast<float>(i);
        EXPECT_FLOAT_EQ(Item(1 + i).m_fY, y * SY);
        const strMenuSlider& s = Menu.m_Sliders[i];
        EXPECT_FLOAT_EQ(s.m_fLeft, 392.0f * SX);
        EXPECT_FLOAT_EQ(s.m_fTop, (y + 36.0f) * SY);
        EXPECT_FLOAT_EQ(s.m_fWidth, 240.0f * SY);
        EXPECT_FLOAT_EQ(s.m_fHeight, 18.0f * SY);
        EXPECT_EQ(s.m_pValue, values[i]);
    }
    EXPECT_FLOAT_EQ(Item(6).m_fY, 692.0f * SY);
    EXPECT_EQ(Item(6).m_iBox, 0);
    ClickItem(6);
    EXPECT_EQ(Menu.m_iPage, PAGE_MAIN);
}

// Sliders dragged to a quarter and the audio switches flipped: when the menu
// closes "keys.cfg" holds 0.25 at 3109 (mouse), 3120 (music), 3124 (sound)
// and 3128 (brightness), the switches at 3117 (music) and 3118 (sound), and
// nothing else changed.
TEST_F(MenuOptions, SlidersAndSwitchesReachKeysFile)
{
    g_Settings.sound = 1;
    g_Settings.MusicEnabled = 1;
    g_Settings.SoundVolume = g_Settings.MusicVolume = 0.8f;
    g_Settings.Brightness = g_Settings.MSensitivity = 0.5f;
    CommandMgr.SaveKeys();
    const std::string before = KeysFile();
    ASSERT_EQ(before.size(), KEYS_CFG_BYTES);

    // A quarter along a slider: 60 vertical units right of its left end.
    auto dragQuarter = [](int slider) {
        const strMenuSlider& s = Menu.m_Sliders[slider];
        const float x = s.m_fLeft + 60.0f * SY;
        const float y = s.m_fTop + 9.0f * SY;
        Frame(x, y, true);
        Frame(x, y, false);
    };
    Menu.On(PAGE_AUDIO);
    dragQuarter(0);
    EXPECT_FLOAT_EQ(g_Settings.SoundVolume, 0.25f);
    dragQuarter(1);
    ClickItem(1);
    ClickItem(3);
    ClickItem(5);
    Menu.Off();
    Menu.On(PAGE_GAME_OPTIONS);
    dragQuarter(0);
    dragQuarter(1);
    dragQuarter(2);
    EXPECT_FLOAT_EQ(g_GameState.SteeringSpeedOption, 0.25f);
    Menu.Off();

    std::string expected = before;
    PutQuarter(expected, 3109);
    PutQuarter(expected, 3120);
    PutQuarter(expected, 3124);
    PutQuarter(expected, 3128);
    PutByte(expected, 3117, 0);
    PutByte(expected, 3118, 0);
    EXPECT_EQ(KeysFile(), expected);
}

// The key-binding page on the default bindings, with eight scripted
// controllers listed after entry 0 (no controller).
class MenuKeys : public MenuOptions {
protected:
    void SetUp() override
    {
        MenuOptions::SetUp();
        std::memcpy(m_JoystickList, g_JoystickList, sizeof(m_JoystickList));
        m_JoystickCount = g_JoystickCount;
        m_Joystick = g_Settings.SelectedJoystick;
        ReleaseDirectInput();
        for (int i = 0; i < 8; ++i)
            AddJoystickDevice(std::make_unique<testjoy::ScriptedJoystick>(("pad " + std::to_string(i)).c_str()));
        g_Settings.SelectedJoystick = 0;
        BuildJoystickList();
        CommandMgr.SetDefaults();
        std::memset(CommandMgr.m_KeyStates, 0, sizeof(CommandMgr.m_KeyStates));
    }
    void TearDown() override
    {
        Menu.Off();
        Menu.m_Frames[1].m_bCreated = 0;
        std::memset(CommandMgr.m_KeyStates, 0, sizeof(CommandMgr.m_KeyStates));
        ReleaseDirectInput();
        std::memcpy(g_JoystickList, m_JoystickList, sizeof(m_JoystickList));
        g_JoystickCount = m_JoystickCount;
        g_Settings.SelectedJoystick = m_Joystick;
        MenuOptions::TearDown();
    }
    // One frame of the page: the update, then its drawing (the capture).
    void PageFrame(float x, float y, bool button)
    {
        Frame(x, y, button);
        m_Recorder->Clear();
        Menu.Render();
    }
    // The key column's text of row r as drawn last.
    const strHudCall* KeyText(int row)
    {
        for (const strHudCall& c : m_Recorder->Calls())
            if (c.kind == EHudCall::Text && c.left == 572.0f * SX && c.top == (200.0f + 24.0f * row) * SY)
                return &c;
        ADD_FAILURE() << "no key text of row " << row;
        return nullptr;
    }

    char m_JoystickList[MAX_JOYSTICK_LIST][JOYSTICK_NAME_CHARS];
    int m_JoystickCount = 0;
    int32_t m_Joystick = 0;
};

// Page 6: OK and Cancel at y 664, the controller label and its button (box
// fraction 1.3) at y 136; the keyboard is read in direct mode.
TEST_F(MenuKeys, ItemsAndDirectMode)
{
    g_Settings.SelectedJoystick = 3;
    Menu.On(PAGE_KEYS);
    const std::map<int32_t, std::string> expected = {
        {0, T(">MOK")}, {1, T(">MCancel")}, {2, T(">Lt02")}, {3, "pad 2"}};
    EXPECT_EQ(Texts(), expected);
    const float xs[] = {312, 712, 312, 612};
    const float ys[] = {664, 664, 136, 136};
    for (int32_t id = 0; id < 4; ++id) {
        EXPECT_FLOAT_EQ(Item(id).m_fAnchorX, xs[id] * SX) << id;
        EXPECT_FLOAT_EQ(Item(id).m_fY, ys[id] * SY) << id;
        EXPECT_TRUE(Item(id).m_bCentred);
        EXPECT_EQ(Item(id).IsBoxed(), id != 2);
    }
    EXPECT_FLOAT_EQ(Item(3).m_fBoxFraction, 1.3f);
    EXPECT_EQ(Engine.m_bKeyboardDirectMode, 1);
    EXPECT_EQ(Menu.m_bKeyWaiting, 0);
    EXPECT_EQ(Menu.m_bKeyLatch, 0);
}

// Clicking row 0's key, releasing and pressing Z (44): Z becomes the primary
// key of command 3 and leaves commands 32 and 80 (row 6 then shows "-----");
// the mouse button held during the click is never bound. OK writes
// "keys.cfg": 44 at 28, 0 at 260 and 644, the secondary key 200 at 32 stays.
TEST_F(MenuKeys, BindingRowZeroToZ)
{
    CommandMgr.SaveKeys();
    const std::string before = KeysFile();
    ASSERT_EQ(before.size(), KEYS_CFG_BYTES);
    Menu.On(PAGE_KEYS);
    Menu.m_Frames[1].m_bCreated = 1;
    const float x = 600.0f * SX, y = 210.0f * SY;   // row 0's key

    CommandMgr.m_KeyStates[256] = 1;                 // the mouse button as a key
    PageFrame(x, y, true);
    EXPECT_EQ(Menu.m_bKeyWaiting, 1);
    EXPECT_EQ(Menu.m_iKeyRow, 0);
    ASSERT_TRUE(KeyText(0));
    EXPECT_EQ(KeyText(0)->colour, 0xFF00FF00u);
    PageFrame(x, y, true);
    CommandMgr.m_KeyStates[256] = 0;
    PageFrame(x, y, false);
    EXPECT_EQ(Menu.m_bKeyWaiting, 1);
    EXPECT_EQ(CommandMgr.m_Bindings[3][0], 17);

    CommandMgr.m_KeyStates[44] = 1;
    PageFrame(x, y, false);
    CommandMgr.m_KeyStates[44] = 0;
    EXPECT_EQ(Menu.m_bKeyWaiting, 0);
    EXPECT_EQ(CommandMgr.m_Bindings[3][0], 44);
    EXPECT_EQ(CommandMgr.m_Bindings[3][1], 200);
    EXPECT_EQ(CommandMgr.m_Bindings[32][0], 0);
    EXPECT_EQ(CommandMgr.m_Bindings[80][0], 0);
    ASSERT_TRUE(KeyText(6));
    EXPECT_EQ(KeyText(6)->name, "-----");
    EXPECT_EQ(KeyText(0)->name, CommandMgr.m_KeyNames[44]);
    EXPECT_EQ(KeysFile(), before) << "written before OK";

    ClickItem(0);
    EXPECT_EQ(Menu.m_iPage, PAGE_MAIN);
    std::string expected = before;
    PutInt(expected, 28, 44);
    PutInt(expected, 260, 0);
    PutInt(expected, 644, 0);
    EXPECT_EQ(KeysFile(), expected);
}

// A click beside the key column ends the wait: the next key binds nothing.
// Cancel leaves without writing "keys.cfg"; closing the menu writes it.
TEST_F(MenuKeys, ClickBesideTheRowsBindsNothing)
{
    Menu.On(PAGE_KEYS);
    int32_t bindings[MAX_COMMANDS][2];
    std::memcpy(bindings, CommandMgr.m_Bindings, sizeof(bindings));
    const float x = 800.0f * SX, y = 210.0f * SY;
    PageFrame(x, y, true);
    EXPECT_EQ(Menu.m_bKeyWaiting, 0);
    EXPECT_EQ(Menu.m_iKeyRow, 0);
    PageFrame(x, y, false);
    CommandMgr.m_KeyStates[44] = 1;
    PageFrame(x, y, false);
    PageFrame(x, y, false);
    CommandMgr.m_KeyStates[44] = 0;
    EXPECT_EQ(std::memcmp(bindings, CommandMgr.m_Bindings, sizeof(bindings)), 0);

    ClickItem(1);
    EXPECT_EQ(Menu.m_iPage, PAGE_MAIN);
    EXPECT_FALSE(fs::exists(m_KeysFile));
    Menu.Off();
    EXPECT_EQ(KeysFile().size(), KEYS_CFG_BYTES);
}

// The controller button steps through the list: entry 1 selects controller
// 0; after the last entry (8) comes entry 0, no controller. Each step writes
// both files, the list entry at "video.cfg" offset 12.
TEST_F(MenuKeys, ControllerStepWrapsAndWritesBothFiles)
{
    ASSERT_EQ(g_JoystickCount, 9);
    Menu.On(PAGE_KEYS);
    ClickItem(3);
    EXPECT_EQ(g_Settings.SelectedJoystick, 1);
    EXPECT_EQ(g_Controllers.selected, 0);
    EXPECT_EQ(Texts().at(3), "pad 0");
    ASSERT_EQ(VideoFile().size(), VIDEO_CFG_BYTES);
    EXPECT_EQ(VideoFile().substr(12, 4), std::string("\x01\0\0\0", 4));

    g_Settings.SelectedJoystick = 8;
    fs::remove(m_KeysFile);
    ClickItem(3);
    EXPECT_EQ(Menu.m_iPage, PAGE_KEYS);
    EXPECT_EQ(g_Settings.SelectedJoystick, 0);
    EXPECT_EQ(SelectedJoystick(), nullptr);
    EXPECT_EQ(Texts().at(3), T(">Lt03"));
    EXPECT_EQ(VideoFile().substr(12, 4), std::string("\0\0\0\0", 4));
    EXPECT_EQ(KeysFile().size(), KEYS_CFG_BYTES);
}

} // namespace
