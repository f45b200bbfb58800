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
    // BuildKeysFile gets no length, so the buffer always has room for a whole file and is cut
    // afterwards. A size of 3130, for example, keeps the first two bytes of Brightness and drops
    // the rest.
    std::vector<uint8_t> image(KEYS_CFG_BYTES);
    BuildKeysFile(fields, image.data());
    image.resize(size);
    return image;
}

// Writes the low byte first, the order the file uses: 400 (0x190) becomes 90 01 00 00. The cast to
// unsigned keeps the shift well defined for negative values, so -1 becomes four FF bytes. The
// vector must already reach offset + 4, as nothing here grows it.
void PutInt(std::vector<uint8_t>* image, size_t offset, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        (*image)[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// Goes through the float's bit pattern, so the file holds exactly the value given and not a
// rounded integer.
void PutFloat(std::vector<uint8_t>* image, size_t offset, float value)
{
    int32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    PutInt(image, offset, bits);
}

// Runs each test on the real global settings, bindings and key states, but with the user folder
// moved to a temporary one. SetUp keeps copies of g_Settings and g_UserFolder, and TearDown puts
// them back. The helpers read and write the user's "keys.cfg" directly, so a test can compare what
// LoadKeys and SaveKeys did with the bytes on disk.
class KeyBindings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copies must be taken before anything below changes the globals, or TearDown would
        // restore the test's own values.
        m_SavedSettings = g_Settings;
        std::memcpy(m_SavedUserFolder, g_UserFolder, sizeof(g_UserFolder));
        m_Root = testsupport::MakeTempFolder("keys");
        fs::create_directories(m_Root + "/Tillvane2015/save");
        // The engine joins its paths with backslashes, while UserKeysPath names the same file with
        // forward slashes for the standard library. The folder name here and in UserKeysPath must
        // stay the same.
        std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s\\Tillvane2015", m_Root.c_str());
        // The file in the game folder is the fallback when the user has none, so one left from
        // another run would be loaded in place of the defaults.
        plat::RemoveFile("save\\keys.cfg");
        CommandMgr.SetDefaults();
        // Taken right after SetDefaults, so the bindings are the default ones. The options are
        // those g_Settings held at this moment.
        m_Defaults = Fields();
        plat::RemoveFile("!console.txt");
    }
    void TearDown() override
    {
        g_Settings = m_SavedSettings;
        std::memcpy(g_UserFolder, m_SavedUserFolder, sizeof(g_UserFolder));
        plat::RemoveFile("save\\keys.cfg");
        testsupport::RemoveTree(m_Root);
        // Rebuilds the key names as well as the bindings, which LongNameTextsAreCut relies on: it
        // leaves cut names behind.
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
        // Has to name each option that the file stores. One left out would stay at its initial
        // value here and make the byte comparisons with saved files fail.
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
    // Looks for the text anywhere in the log, so whatever stands before or after it on the line
    // doesn't matter. An older message would match too, which is why the log is removed before the
    // step under test.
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
    // The digit row runs 1 to 9 and then 0, so code 2 is "1" and code 11 is "0", the last entry of
    // the array.
    for (int code = 2; code <= 11; ++code)
        EXPECT_STREQ(CommandMgr.m_KeyNames[code], digits[code - 2]) << code;
    // Escape, F1, F10 and the grave key can only be bound by the defaults.
    for (int code : {1, 59, 68, 41})
        EXPECT_STREQ(CommandMgr.m_KeyNames[code], "") << code;
    // Names are compared with the text table and not with fixed words, so the test holds for
    // whatever language is loaded.
    EXPECT_STREQ(CommandMgr.m_KeyNames[17], TextMgr.GetText(">CMDW"));
    EXPECT_STREQ(CommandMgr.m_KeyNames[256], TextMgr.GetText(">CMDMButton0"));
    EXPECT_STREQ(CommandMgr.m_KeyNames[259], "");
    // Controller buttons start at code 260 and are numbered from 0, so code 387 is button 387 -
    // 260 = 127.
    EXPECT_EQ(std::string(CommandMgr.m_KeyNames[260]), std::string(TextMgr.GetText(">CMDJButton")) + " 0");
    EXPECT_EQ(std::string(CommandMgr.m_KeyNames[387]), std::string(TextMgr.GetText(">CMDJButton")) + " 127");

    // Every named keyboard and mouse code and the text key it takes its name from.
    const struct {
        int code;
        const char* key;
    } named[] = {
        {12, ">CMDMinus"}, {13, ">CMDEquals"}, {15, ">CMDTAB"}, {16, ">CMDQ"}, {17, ">CMDW"}, {18, ">CMDE"},
        {19, ">CMDR"}, {20, ">CMDT"}, {21, ">CMDY"}, {22, ">CMDU"}, {23, ">CMDI"}, {24, ">CMDO"}, {25, ">CMDP"},
        {26, ">CMDSqBracketLeft"}, {27, ">CMDSqBracketRight"}, {28, ">CMDEnter"}, {29, ">CMDLeftControl"},
        {157, ">CMDRightControl"}, {30, ">CMDA"}, {31, ">CMDS"}, {32, ">CMDD"}, {33, ">CMDF"}, {34, ">CMDG"},
        {35, ">CMDH"}, {36, ">CMDJ"}, {37, ">CMDK"}, {38, ">CMDL"}, {39, ">CMDSemicolon"}, {40, ">CMDApostrophe"},
        {42, ">CMDLeftShift"}, {54, ">CMDRightShift"}, {43, ">CMDBackSlash"}, {44, ">CMDZ"}, {45, ">CMDX"},
        {46, ">CMDC"}, {47, ">CMDV"}, {48, ">CMDB"}, {49, ">CMDN"}, {50, ">CMDM"}, {51, ">CMDComma"},
        {52, ">CMDDot"}, {53, ">CMDSlash"}, {56, ">CMDAlt"}, {57, ">CMDSpace"}, {71, ">CMDNum7"}, {72, ">CMDNum8"},
        {73, ">CMDNum9"}, {75, ">CMDNum4"}, {76, ">CMDNum5"}, {77, ">CMDNum6"}, {79, ">CMDNum1"}, {80, ">CMDNum2"},
        {81, ">CMDNum3"}, {82, ">CMDNum0"}, {74, ">CMDNumMinus"}, {78, ">CMDNumPlus"}, {83, ">CMDNumDel"},
        {156, ">CMDNumEnter"}, {200, ">CMDUpArrow"}, {208, ">CMDDownArrow"}, {203, ">CMDLeftArrow"},
        {205, ">CMDRightArrow"}, {210, ">CMDInsert"}, {211, ">CMDDelete"}, {256, ">CMDMButton0"},
        {257, ">CMDMButton1"}, {258, ">CMDMButton2"},
    };
    // Indexed by key code, although sized with MAX_COMMANDS; the highest code marked below is 258.
    bool hasName[MAX_COMMANDS] = {};
    for (int code = 2; code <= 11; ++code)
        hasName[code] = true;
    for (const auto& n : named) {
        EXPECT_STREQ(CommandMgr.m_KeyNames[n.code], TextMgr.GetText(n.key)) << n.code;
        hasName[n.code] = true;
    }
    // Stops before the controller codes, since those are named by number and not listed above. Any
    // code below them that gains a name must be added to the list or this loop fails.
    for (int code = 0; code < FIRST_JOYSTICK_KEY; ++code) {
        if (!hasName[code]) {
            EXPECT_STREQ(CommandMgr.m_KeyNames[code], "") << code;
        }
    }

    // The whole default table; every command not in it has no key.
    struct Binding {
        int command, primary, secondary;
    };
    // Each row gives command, primary and secondary key, with 0 for no key: command 3 is held by
    // 17 (W) or 200 (Up). One key may serve several commands, as 44 does for commands 32 and 80,
    // so the codes are not unique.
    const Binding bindings[] = {
        {1, 42, 0},  {3, 17, 200}, {4, 31, 208}, {5, 30, 203}, {6, 32, 205}, {8, 57, 0},   {9, 38, 0},
        {10, 41, 0}, {11, 1, 0},   {12, 68, 0},  {13, 66, 0},  {14, 257, 0}, {16, 46, 0},  {17, 50, 0},
        {18, 18, 0}, {19, 35, 0},  {20, 19, 0},  {21, 33, 0},  {22, 47, 0},  {23, 20, 0},  {24, 34, 0},
        {25, 28, 0}, {32, 44, 0},  {33, 16, 0},  {35, 2, 0},   {36, 3, 0},   {37, 4, 0},   {38, 5, 0},
        {64, 199, 0}, {65, 207, 0}, {66, 63, 0}, {67, 67, 0},  {68, 65, 0},  {80, 44, 0},  {83, 59, 0},
        {84, 60, 0}, {85, 61, 0},  {86, 62, 0},  {87, 63, 0},  {88, 64, 0},  {89, 65, 0},  {90, 66, 0},
    };
    bool bound[MAX_COMMANDS] = {};
    for (const Binding& b : bindings) {
        EXPECT_EQ(CommandMgr.m_Bindings[b.command][0], b.primary) << b.command;
        EXPECT_EQ(CommandMgr.m_Bindings[b.command][1], b.secondary) << b.command;
        bound[b.command] = true;
    }
    for (int command = 0; command < MAX_COMMANDS; ++command) {
        if (!bound[command]) {
            EXPECT_EQ(CommandMgr.m_Bindings[command][0], 0) << command;
            EXPECT_EQ(CommandMgr.m_Bindings[command][1], 0) << command;
        }
    }
}

// A name keeps at most 63 characters. For controller buttons the cut applies to the text and
// number together: 70 letters followed by " 127" leave 63 letters and no number.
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
    // Only the pointers are swapped, for the length of one SetDefaults call, which builds the
    // names anew from the texts.
    button->text = longButton.data();
    q->text = longQ.data();
    CommandMgr.SetDefaults();
    // The long strings die with this test, so the table must point at its own texts again before
    // that. The names checked below still show the long texts, so they are copies.
    button->text = savedButton;
    q->text = savedQ;
    EXPECT_EQ(std::string(CommandMgr.m_KeyNames[FIRST_JOYSTICK_KEY + 127]), std::string(63, 'b'));
    EXPECT_EQ(std::string(CommandMgr.m_KeyNames[16]), std::string(63, 'q'));
    // The name after the cut one must still begin with its own text.
    EXPECT_EQ(CommandMgr.m_KeyNames[17][0], TextMgr.GetText(">CMDW")[0]);
}

// Works on command 3, whose default keys are 17 and 200, and sets key states directly in place of
// real input.
TEST_F(KeyBindings, CommandIsHeldThroughEitherKey)
{
    EXPECT_FALSE(CommandMgr.IsCommandHeld(3));
    CommandMgr.m_KeyStates[200] = 1;   // only the secondary key, Up
    EXPECT_TRUE(CommandMgr.IsCommandHeld(3));
    CommandMgr.m_KeyStates[200] = 0;
    // A controller button may take the secondary place of a keyboard key, since both share one
    // range of codes and one table of states.
    CommandMgr.m_Bindings[3][1] = FIRST_JOYSTICK_KEY;   // controller button 0
    CommandMgr.m_KeyStates[FIRST_JOYSTICK_KEY] = 1;
    EXPECT_TRUE(CommandMgr.IsCommandHeld(3));
    // Code 0 never counts, even with its state set.
    CommandMgr.m_KeyStates[0] = 1;
    EXPECT_FALSE(CommandMgr.IsCommandHeld(2));
    // Command numbers outside the table give false and must not index the bindings.
    EXPECT_FALSE(CommandMgr.IsCommandHeld(-1));
    EXPECT_FALSE(CommandMgr.IsCommandHeld(MAX_COMMANDS));
}

// Loads one prepared file per case. A usable file replaces bindings and options, while a refused
// one leaves the defaults, which are written back over it.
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
    // Each changed value differs from what the load gives without the file, so a pass shows that
    // it was really read. Command 3, for instance, gets 44 where the default is 17.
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
    // Offset 32: four bytes of version, three commands of eight bytes, then the four bytes of the
    // primary key.
    PutInt(&code400, 4 + 8 * 3 + 4, 400);   // command 3's secondary
    std::vector<uint8_t> codeNegative = KeysImage(own);
    // Offset 3100 is the primary key of command 387, the last in the file, so the range check has
    // to reach the end of the table.
    PutInt(&codeNegative, 4 + 8 * 387, -1);
    std::vector<uint8_t> bright95 = KeysImage(own);
    // Brightness sits at 3128: the 388 bindings end at 4 + 388 × 8 = 3108, followed by 12 bytes of
    // options up to MusicVolume and 8 bytes for the two volumes.
    PutFloat(&bright95, 3128, 0.95f);
    std::vector<uint8_t> bright94 = KeysImage(own);
    PutFloat(&bright94, 3128, 0.94f);

    // The fields after SoundVolume may be missing, and each counts only when all its bytes are
    // there. At 3130 bytes Brightness has two of its four and gives 0.5. At 3135 KeysOption2 is
    // read as 0, but KeysFactor has two of four and stays 1. A Brightness of 0.95 is replaced by
    // 0.5, while 0.94 is kept. The zeros in refused rows are not checked.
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
        // Settings and bindings carry over from the case before, so they are reset to keep one
        // file's values from passing for the next one's.
        g_Settings = strEngineSettings{};
        CommandMgr.SetDefaults();
        // A file that ends before KeysFactor must end up with 1, so that value is set before the
        // load.
        g_Settings.KeysFactor = 1.0f;
        // A message from an earlier case must not satisfy this one.
        plat::RemoveFile("!console.txt");
        WriteUserKeys(c.image);
        CommandMgr.LoadKeys();
        if (c.refused) {
            // The defaults, and they are what the file now holds.
            EXPECT_EQ(CommandMgr.m_Bindings[3][0], 17);
            EXPECT_EQ(CommandMgr.m_Bindings[3][1], 200);
            // Fields is read after the load, so this compares the file with the settings now in
            // force. The file is whole again, 3137 bytes, even where the refused one had 3000 or
            // none.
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

// Saves, wipes the settings and bindings, loads and saves again; both files must have the same
// bytes. MouseFlag is left alone here, because a load clears it and a 1 in the first file would
// not come back in the second.
TEST_F(KeyBindings, SaveThenLoadIsByteExact)
{
    CommandMgr.m_Bindings[3][1] = FIRST_JOYSTICK_KEY + 5;
    // 387 is the highest key code, put on a command that has no default key.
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
    // The low byte of the version, 23.
    EXPECT_EQ(first[0], 23);
    EXPECT_EQ(first, KeysImage(Fields()));

    // Without this reset the values checked below could be those still in memory and not those
    // from the file.
    g_Settings = strEngineSettings{};
    CommandMgr.SetDefaults();
    CommandMgr.LoadKeys();
    EXPECT_EQ(CommandMgr.m_Bindings[3][1], FIRST_JOYSTICK_KEY + 5);
    EXPECT_EQ(CommandMgr.m_Bindings[100][0], 387);
    EXPECT_FLOAT_EQ(g_Settings.SoundVolume, 0.125f);
    CommandMgr.SaveKeys();
    EXPECT_EQ(UserKeys(), first);
    // No temporary file may stay beside the saved one.
    EXPECT_FALSE(fs::exists(UserKeysPath() + ".tmp"));
}

// "keys.cfg" written out by hand at the file's offsets: version 23, two
// bindings, then the options, each with its own value.
TEST_F(KeyBindings, FileFieldsSitAtTheirOffsets)
{
    // Filled by offset and not through BuildKeysFile, so a change that moved a field in both
    // reader and writer would still be caught.
    std::vector<uint8_t> image(3137, 0);
    PutInt(&image, 0, 23);
    PutInt(&image, 28, 17);                  // command 3 primary: 4 + 3 × 8
    PutInt(&image, 32, 200);                 // command 3 secondary
    PutInt(&image, 3104, 387);               // command 387 secondary: 4 + 387 × 8 + 4
    image[3108] = 1;                         // MouseFlag
    // The floats are given as bit patterns of fractions that binary holds exactly, so the checks
    // below can ask for equality and not just closeness.
    PutInt(&image, 3109, 0x3E800000);        // MSensitivity 0.25
    PutInt(&image, 3113, 0x3F400000);        // MSmoothness 0.75
    image[3117] = 1;                         // MusicEnabled
    image[3118] = 0;                         // sound
    image[3119] = 0;                         // KeysOption1
    PutInt(&image, 3120, 0x3F000000);        // MusicVolume 0.5
    PutInt(&image, 3124, 0x3E000000);        // SoundVolume 0.125
    PutInt(&image, 3128, 0x3EC00000);        // Brightness 0.375
    image[3132] = 0;                         // KeysOption2
    PutInt(&image, 3133, 0x40000000);        // KeysFactor 2

    WriteUserKeys(image);
    // SetUp has put the default bindings in place, and the load must replace the whole table: the
    // zeros in the file clear command 1 as well.
    CommandMgr.LoadKeys();
    EXPECT_EQ(CommandMgr.m_Bindings[3][0], 17);
    EXPECT_EQ(CommandMgr.m_Bindings[3][1], 200);
    EXPECT_EQ(CommandMgr.m_Bindings[387][0], 0);
    EXPECT_EQ(CommandMgr.m_Bindings[387][1], 387);
    EXPECT_EQ(CommandMgr.m_Bindings[1][0], 0);   // not the default 42
    EXPECT_EQ(g_Settings.MouseFlag, 0);          // never kept from the file
    EXPECT_EQ(g_Settings.MSensitivity, 0.25f);
    EXPECT_EQ(g_Settings.MSmoothness, 0.75f);
    EXPECT_EQ(g_Settings.MusicEnabled, 1);
    EXPECT_EQ(g_Settings.sound, 0);
    EXPECT_EQ(g_Settings.KeysOption1, 0);
    EXPECT_EQ(g_Settings.MusicVolume, 0.5f);
    EXPECT_EQ(g_Settings.SoundVolume, 0.125f);
    EXPECT_EQ(g_Settings.Brightness, 0.375f);
    EXPECT_EQ(g_Settings.KeysOption2, 0);
    EXPECT_EQ(g_Settings.KeysFactor, 2.0f);

    // Written back with MouseFlag set again, the same bytes.
    g_Settings.MouseFlag = 1;
    CommandMgr.SaveKeys();
    EXPECT_EQ(UserKeys(), image);

    // The three switches after MSmoothness, one at a time, both ways.
    const struct {
        size_t offset;
        // A pointer to the member lets one loop check each switch beside the file offset it
        // belongs to.
        uint8_t strEngineSettings::*field;
    } switches[] = {{3117, &strEngineSettings::MusicEnabled},
                    {3118, &strEngineSettings::sound},
                    {3119, &strEngineSettings::KeysOption1}};
    for (const auto& on : switches) {
        SCOPED_TRACE(on.offset);
        std::vector<uint8_t> one = image;
        // The image has MusicEnabled set, so all three bytes are cleared before one is turned on.
        one[3117] = one[3118] = one[3119] = 0;
        one[on.offset] = 1;
        WriteUserKeys(one);
        CommandMgr.LoadKeys();
        // Exactly the switch at the chosen offset may be 1. With 3118 set, sound is 1 and the
        // other two are 0, so two swapped fields would show.
        for (const auto& sw : switches)
            EXPECT_EQ(g_Settings.*sw.field, sw.offset == on.offset ? 1 : 0) << sw.offset;
        // The load cleared MouseFlag, but byte 3108 of the image is 1, so it is set again before
        // the bytes are compared.
        g_Settings.MouseFlag = 1;
        CommandMgr.SaveKeys();
        EXPECT_EQ(UserKeys(), one);
    }
}

TEST_F(KeyBindings, GameFolderFileIsTheFallbackAndSavesGoToTheUserFolder)
{
    strKeysFile own = m_Defaults;
    // The default key of command 8 is 57, so 45 can only come from the file in the game folder.
    own.bindings[8][0] = 45;
    const std::vector<uint8_t> image = KeysImage(own);
    testsupport::WriteWholeFile(plat::NativePath("save\\keys.cfg"), std::string(image.begin(), image.end()));

    // The path depends on which files exist at the time of the call: with none in the user folder
    // it names the game folder, and after the save below it names the user's file.
    EXPECT_STREQ(GetKeysPath(), "save\\keys.cfg");
    CommandMgr.LoadKeys();
    EXPECT_EQ(CommandMgr.m_Bindings[8][0], 45);
    // Loading a good file from the game folder must not copy it to the user folder; only a save
    // does that.
    EXPECT_FALSE(fs::exists(UserKeysPath()));

    CommandMgr.SaveKeys();
    EXPECT_TRUE(fs::exists(UserKeysPath()));
    EXPECT_EQ(std::string(GetKeysPath()), std::string(g_UserFolder) + "\\save\\keys.cfg");

    // Missing everywhere: the defaults, written to the user folder only.
    plat::RemoveFile("save\\keys.cfg");
    fs::remove(UserKeysPath());
    // Cleared so that the 57 below has to come from the load.
    CommandMgr.m_Bindings[8][0] = 0;
    CommandMgr.LoadKeys();
    EXPECT_EQ(CommandMgr.m_Bindings[8][0], 57);
    EXPECT_TRUE(fs::exists(UserKeysPath()));
    EXPECT_FALSE(plat::FileExists("save\\keys.cfg"));
}

// Needs no fixture, as the parser and builder work on plain buffers and touch no file or setting.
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
    // Stops just before Brightness, which is accepted; the count then ends at 3128 and
    // hasBrightness tells the caller that no value was read. The output struct is reused, so a
    // flag left by the full parse has to be cleared.
    EXPECT_EQ(ParseKeysFile(image.data(), 3128, &out, &bad, &used), EKeysFileResult::Ok);
    EXPECT_EQ(used, 3128u);
    EXPECT_FALSE(out.hasBrightness);
    // Three bytes can't hold the four-byte version, so this counts as a wrong version and not as a
    // file cut short.
    EXPECT_EQ(ParseKeysFile(image.data(), 3, &out, &bad, &used), EKeysFileResult::WrongVersion);
}

} // namespace
