// Key bindings: the key names and default bindings, the "keys.cfg" file
// (read, refused, written back, found in the per-user or the game folder)
// and the command test over the key states.
#include "core/app/App.h"
#include "core/base/TextMgr.h"
#include "core/engine/Settings.h"
#include "core/input/CommandMgr.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A "keys.cfg" image with the defaults and the given options.
std::vector<uint8_t> KeysImage(const strKeysFile& fields, size_t size = KEYS_CFG_BYTES)
{
    std::vector<uint8_t> image(KEYS_CFG_BYTES);
    BuildKeysFile(fields, image.data());
    image.resize(size);
    return image;
}

void PutInt(std::vector<uint8_t>* image, size_t offset, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        (*image)[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

void PutFloat(std::vector<uint8_t>* image, size_t offset, float value)
{
    int32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    PutInt(image, offset, bits);
}

class KeyBindings : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_SavedSettings = g_Settings;
        std::memcpy(m_SavedUserFolder, g_UserFolder, sizeof(g_UserFolder));
        m_Root = testsupport::MakeTempFolder("keys");
        fs::create_directories(m_Root + "/Tillvane2015/save");
        std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s\\Tillvane2015", m_Root.c_str());
        plat::RemoveFile("save\\keys.cfg");
        CommandMgr.SetDefaults();
        m_Defaults = Fields();
        plat::RemoveFile("!console.txt");
    }
    void TearDown() override
    {
        g_Settings = m_SavedSettings;
        std::memcpy(g_UserFolder, m_SavedUserFolder, sizeof(g_UserFolder));
        plat::RemoveFile("save\\keys.cfg");
        testsupport::RemoveTree(m_Root);
        CommandMgr.SetDefaults();
        std::memset(CommandMgr.m_KeyStates, 0, sizeof(CommandMgr.m_KeyStates));
    }

    std::string UserKeysPath() const { return m_Root + "/Tillvane2015/save/keys.cfg"; }
    void WriteUserKeys(const std::vector<uint8_t>& image) const
    {
        testsupport::WriteWholeFile(UserKeysPath(), std::string(image.begin(), image.end()));
    }
    std::vector<uint8_t> UserKeys() const
    {
        const std::string bytes = testsupport::ReadWholeFile(UserKeysPath());
        return {bytes.begin(), bytes.end()};
    }
    // The fields the settings and bindings would be written as.
    static strKeysFile Fields()
    {
        strKeysFile f{};
        std::memcpy(f.bindings, CommandMgr.m_Bindings, sizeof(f.bindings));
        f.MouseFlag = g_Settings.MouseFlag;
        f.MSensitivity = g_Settings.MSensitivity;
        f.MSmoothness = g_Settings.MSmoothness;
        f.MusicEnabled = g_Settings.MusicEnabled;
        f.sound = g_Settings.sound;
        f.KeysOption1 = g_Settings.KeysOption1;
        f.MusicVolume = g_Settings.MusicVolume;
        f.SoundVolume = g_Settings.SoundVolume;
        f.Brightness = g_Settings.Brightness;
        f.KeysOption2 = g_Settings.KeysOption2;
        f.KeysFactor = g_Settings.KeysFactor;
        return f;
    }
    static bool Logged(const std::string& text)
    {
        return testsupport::ReadWholeFile(plat::NativePath("!console.txt")).find(text) != std::string::npos;
    }

    std::string m_Root;
    strKeysFile m_Defaults{};
    strEngineSettings m_SavedSettings;
    char m_SavedUserFolder[sizeof(g_UserFolder)] = {};
};

TEST_F(KeyBindings, NamesAndDefaultBindings)
{
    const char* digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    for (int code = 2; code <= 11; ++code)
        EXPECT_STREQ(CommandMgr.m_KeyNames[code], digits[code - 2]) << code;
    // Escape, F1, F10 and the grave key can only be bound by the defaults.
    for (int code : {1, 59, 68, 41})
        EXPECT_STREQ(CommandMgr.m_KeyNames[code], "") << code;
    EXPECT_STREQ(CommandMgr.m_KeyNames[17], TextMgr.GetText(">CMDW"));
    EXPECT_STREQ(CommandMgr.m_KeyNames[256], TextMgr.GetText(">CMDMButton0"));
    EXPECT_STREQ(CommandMgr.m_KeyNames[259], "");
    EXPECT_EQ(std::string(CommandMgr.m_KeyNames[260]), std::string(TextMgr.GetText(">CMDJButton")) + " 0");
    EXPECT_EQ(std::string(CommandMgr.m_KeyNames[387]), std::string(TextMgr.GetText(">CMDJButton")) + " 127");

    struct Binding {
        int command, primary, secondary;
    };
    const Binding bindings[] = {{1, 42, 0},   {3, 17, 200}, {4, 31, 208}, {5, 30, 203}, {6, 32, 205},
                                {8, 57, 0},   {9, 38, 0},   {10, 41, 0},  {11, 1, 0},   {14, 257, 0},
                                {17, 50, 0},  {25, 28, 0},  {32, 44, 0},  {80, 44, 0},  {38, 5, 0},
                                {64, 199, 0}, {83, 59, 0},  {87, 63, 0},  {90, 66, 0},  {2, 0, 0},
                                {69, 0, 0},   {387, 0, 0}};
    for (const Binding& b : bindings) {
        EXPECT_EQ(CommandMgr.m_Bindings[b.command][0], b.primary) << b.command;
        EXPECT_EQ(CommandMgr.m_Bindings[b.command][1], b.secondary) << b.command;
    }
}

TEST_F(KeyBindings, LongNameTextsAreCut)
{
    // Texts longer than a name, as a language file may give them.
    strTextKey* button = TextMgr.FindKey(">CMDJButton");
    strTextKey* q = TextMgr.FindKey(">CMDQ");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(q, nullptr);
    char* savedButton = button->text;
    char* savedQ = q->text;
    std::string longButton(70, 'b'), longQ(80, 'q');
    button->text = longButton.data();
    q->text = longQ.data();
    CommandMgr.SetDefaults();
    button->text = savedButton;
    q->text = savedQ;
    EXPECT_EQ(std::string(CommandMgr.m_KeyNames[FIRST_JOYSTICK_KEY + 127]), std::string(63, 'b'));
    EXPECT_EQ(std::string(CommandMgr.m_KeyNames[16]), std::string(63, 'q'));
    EXPECT_EQ(CommandMgr.m_KeyNames[17][0], TextMgr.GetText(">CMDW")[0]);
}

TEST_F(KeyBindings, CommandIsHeldThroughEitherKey)
{
    EXPECT_FALSE(CommandMgr.IsCommandHeld(3));
    CommandMgr.m_KeyStates[200] = 1;   // only the secondary key, Up
    EXPECT_TRUE(CommandMgr.IsCommandHeld(3));
    CommandMgr.m_KeyStates[200] = 0;
    CommandMgr.m_Bindings[3][1] = FIRST_JOYSTICK_KEY;   // controller button 0
    CommandMgr.m_KeyStates[FIRST_JOYSTICK_KEY] = 1;
    EXPECT_TRUE(CommandMgr.IsCommandHeld(3));
    // Code 0 never counts, even with its state set.
    CommandMgr.m_KeyStates[0] = 1;
    EXPECT_FALSE(CommandMgr.IsCommandHeld(2));
    EXPECT_FALSE(CommandMgr.IsCommandHeld(-1));
    EXPECT_FALSE(CommandMgr.IsCommandHeld(MAX_COMMANDS));
}

TEST_F(KeyBindings, FilesReadRefusedOrCut)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        bool refused;                  // defaults used and written back
        float brightness;              // when read
        uint8_t keysOption2;
        float keysFactor;
        const char* log;               // a line that must be logged, or null
    };
    strKeysFile own = m_Defaults;
    own.bindings[3][0] = 44;
    own.MouseFlag = 1;
    own.MSensitivity = 0.7f;
    own.Brightness = 0.3f;
    own.KeysOption2 = 0;
    own.KeysFactor = 2.5f;

    std::vector<uint8_t> version22 = KeysImage(own);
    PutInt(&version22, 0, 22);
    std::vector<uint8_t> code400 = KeysImage(own);
    PutInt(&code400, 4 + 8 * 3 + 4, 400);   // command 3's secondary
    std::vector<uint8_t> codeNegative = KeysImage(own);
    PutInt(&codeNegative, 4 + 8 * 387, -1);
    std::vector<uint8_t> bright95 = KeysImage(own);
    PutFloat(&bright95, 3128, 0.95f);
    std::vector<uint8_t> bright94 = KeysImage(own);
    PutFloat(&bright94, 3128, 0.94f);

    const Case cases[] = {
        {"whole file", KeysImage(own), false, 0.3f, 0, 2.5f, nullptr},
        {"ends after SoundVolume", KeysImage(own, 3128), false, 0.5f, 1, 1.0f, nullptr},
        {"ends inside Brightness", KeysImage(own, 3130), false, 0.5f, 1, 1.0f, nullptr},
        {"ends after Brightness", KeysImage(own, 3132), false, 0.3f, 1, 1.0f, nullptr},
        {"ends inside KeysFactor", KeysImage(own, 3135), false, 0.3f, 0, 1.0f, nullptr},
        {"brightness 0.95", bright95, false, 0.5f, 0, 2.5f, nullptr},
        {"brightness 0.94", bright94, false, 0.94f, 0, 2.5f, nullptr},
        {"version 22", version22, true, 0, 0, 0, nullptr},
        {"code 400", code400, true, 0, 0, 0, "keys.cfg holds a key code out of range, defaults used: 400"},
        {"code -1", codeNegative, true, 0, 0, 0, "keys.cfg holds a key code out of range, defaults used: -1"},
        {"3,000 bytes", KeysImage(own, 3000), true, 0, 0, 0, "keys.cfg is cut short, defaults used; bytes: 3000"},
        {"empty", {}, true, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Settings = strEngineSettings{};
        CommandMgr.SetDefaults();
        g_Settings.KeysFactor = 1.0f;
        plat::RemoveFile("!console.txt");
        WriteUserKeys(c.image);
        CommandMgr.LoadKeys();
        if (c.refused) {
            // The defaults, and they are what the file now holds.
            EXPECT_EQ(CommandMgr.m_Bindings[3][0], 17);
            EXPECT_EQ(CommandMgr.m_Bindings[3][1], 200);
            EXPECT_EQ(UserKeys(), KeysImage(Fields()));
        } else {
            EXPECT_EQ(CommandMgr.m_Bindings[3][0], 44);
            EXPECT_FLOAT_EQ(g_Settings.MSensitivity, 0.7f);
            EXPECT_FLOAT_EQ(g_Settings.Brightness, c.brightness);
            EXPECT_EQ(g_Settings.KeysOption2, c.keysOption2);
            EXPECT_FLOAT_EQ(g_Settings.KeysFactor, c.keysFactor);
            // Never kept from the file.
            EXPECT_EQ(g_Settings.MouseFlag, 0);
        }
        if (c.log) {
            EXPECT_TRUE(Logged(c.log));
        }
    }
}

TEST_F(KeyBindings, SaveThenLoadIsByteExact)
{
    CommandMgr.m_Bindings[3][1] = FIRST_JOYSTICK_KEY + 5;
    CommandMgr.m_Bindings[100][0] = 387;
    g_Settings.MSensitivity = 0.25f;
    g_Settings.MSmoothness = 0.75f;
    g_Settings.MusicEnabled = 0;
    g_Settings.SoundVolume = 0.125f;
    g_Settings.Brightness = 0.6f;
    g_Settings.KeysOption1 = 0;
    g_Settings.KeysFactor = 3.0f;
    CommandMgr.SaveKeys();
    const std::vector<uint8_t> first = UserKeys();
    ASSERT_EQ(first.size(), KEYS_CFG_BYTES);
    EXPECT_EQ(first[0], 23);
    EXPECT_EQ(first, KeysImage(Fields()));

    g_Settings = strEngineSettings{};
    CommandMgr.SetDefaults();
    CommandMgr.LoadKeys();
    EXPECT_EQ(CommandMgr.m_Bindings[3][1], FIRST_JOYSTICK_KEY + 5);
    EXPECT_EQ(CommandMgr.m_Bindings[100][0], 387);
    EXPECT_FLOAT_EQ(g_Settings.SoundVolume, 0.125f);
    CommandMgr.SaveKeys();
    EXPECT_EQ(UserKeys(), first);
    EXPECT_FALSE(fs::exists(UserKeysPath() + ".tmp"));
}

TEST_F(KeyBindings, GameFolderFileIsTheFallbackAndSavesGoToTheUserFolder)
{
    strKeysFile own = m_Defaults;
    own.bindings[8][0] = 45;
    const std::vector<uint8_t> image = KeysImage(own);
    testsupport::WriteWholeFile(plat::NativePath("save\\keys.cfg"), std::string(image.begin(), image.end()));

    EXPECT_STREQ(GetKeysPath(), "save\\keys.cfg");
    CommandMgr.LoadKeys();
    EXPECT_EQ(CommandMgr.m_Bindings[8][0], 45);
    EXPECT_FALSE(fs::exists(UserKeysPath()));

    CommandMgr.SaveKeys();
    EXPECT_TRUE(fs::exists(UserKeysPath()));
    EXPECT_EQ(std::string(GetKeysPath()), std::string(g_UserFolder) + "\\save\\keys.cfg");

    // Missing everywhere: the defaults, written to the user folder only.
    plat::RemoveFile("save\\keys.cfg");
    fs::remove(UserKeysPath());
    CommandMgr.m_Bindings[8][0] = 0;
    CommandMgr.LoadKeys();
    EXPECT_EQ(CommandMgr.m_Bindings[8][0], 57);
    EXPECT_TRUE(fs::exists(UserKeysPath()));
    EXPECT_FALSE(plat::FileExists("save\\keys.cfg"));
}

TEST(KeysFileParse, CountsTheBytesItUsed)
{
    strKeysFile fields{};
    std::vector<uint8_t> image(KEYS_CFG_BYTES);
    BuildKeysFile(fields, image.data());
    int32_t bad = 0;
    size_t used = 0;
    strKeysFile out{};
    EXPECT_EQ(ParseKeysFile(image.data(), image.size(), &out, &bad, &used), EKeysFileResult::Ok);
    EXPECT_EQ(used, KEYS_CFG_BYTES);
    EXPECT_EQ(ParseKeysFile(image.data(), 3128, &out, &bad, &used), EKeysFileResult::Ok);
    EXPECT_EQ(used, 3128u);
    EXPECT_FALSE(out.hasBrightness);
    EXPECT_EQ(ParseKeysFile(image.data(), 3, &out, &bad, &used), EKeysFileResult::WrongVersion);
}

} // namespace
