// "video.cfg": the byte layout, the round trip, the defaults for missing,
// foreign and cut-short files, the read-time clamps, the per-user then
// game-folder lookup and the replace-only-when-whole save.
#include "core/app/App.h"
#include "core/base/SaveStream.h"
#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "platform/gpu/Device.h"
#include "platform/os/Os.h"
#include "platform/window/Window.h"
#include "render/device/DisplayModes.h"
#include "render/device/VideoConfig.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A file image built from the documented offsets, independent of the code.
struct VideoImage {
    // Every byte starts as 0, so a field that is not set explicitly reads as 0 or off.
    std::string bytes = std::string(VIDEO_CFG_BYTES, '\0');

    // Writes the lowest byte first, whatever the byte order of the machine. Int(4, 1600) stores
    // 0x640 as 40 06 00 00 at offsets 4 to 7. The caller keeps offset + 3 inside the image, as
    // nothing is checked here.
    VideoImage& Int(size_t offset, int32_t value)
    {
        // Shifting the unsigned value keeps negative input well defined: -1 becomes four bytes of
        // FF.
        const uint32_t v = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }
    VideoImage& Byte(size_t offset, uint8_t value)
    {
        bytes[offset] = static_cast<char>(value);
        return *this;
    }
    // Shortens the image in place and returns the same object, like the other setters. A test that
    // still needs the full image has to make a copy first.
    VideoImage& CutTo(size_t size)
    {
        bytes.resize(size);
        return *this;
    }
};

// The inverse of VideoImage::Int. Each char goes through uint8_t first, since a signed char of FF
// would otherwise widen to FFFFFFFF and spoil the higher bytes. The caller makes sure that four
// bytes exist at the offset.
int32_t IntAt(const std::string& bytes, size_t offset)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
    return static_cast<int32_t>(v);
}

uint8_t ByteAt(const std::string& bytes, size_t offset)
{
    return static_cast<uint8_t>(bytes[offset]);
}

// A well-formed version-16 file with a value in every field.
VideoImage GoodImage()
{
    // The fields follow each other without padding, so the three single bytes at 16 to 18 put the
    // next integer at 19. Integers stand at 0 to 15, 19 to 38 and 49 to 60, single bytes at 16 to
    // 18, 39 to 48 and 61, which makes 62 bytes.
    VideoImage image;
    image.Int(0, VIDEO_CFG_VERSION).Int(4, 1600).Int(8, 900).Int(12, 3);
    image.Byte(16, 0).Byte(17, 1).Byte(18, 1);
    image.Int(19, 1).Int(23, 2).Int(27, 1).Int(31, 2).Int(35, 3);
    image.Byte(39, 2).Byte(40, 1).Byte(41, 0).Byte(42, 1).Byte(43, 2);
    image.Byte(44, 0).Byte(45, 1).Byte(46, 0).Byte(47, 1).Byte(48, 1);
    // The last byte is stored inverted: 1 means that LowSpecMode is off.
    image.Int(49, 1).Int(53, 0).Int(57, 2).Byte(61, 1);
    return image;
}

// Searches the whole ring for a line equal to the text; a line that merely contains it does not
// count.
bool ConsoleShows(const char* text)
{
    for (int i = 0; i < CONSOLE_RING_LINES; ++i)
        if (std::strcmp(Console.RingLine(i), text) == 0)
            return true;
    return false;
}

// Gives every test its own per-user folder on disk and points g_UserFolder at it, so that the real
// configuration is neither read nor overwritten. The settings and the VideoMode pair are saved
// before and restored after.
class VideoConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_SavedSettings = g_Settings;
        std::memcpy(m_SavedUserFolder, g_UserFolder, sizeof(g_UserFolder));
        // The stored resolution lives outside g_Settings, so restoring the struct alone would not
        // bring it back.
        m_SavedModeWidth = VideoModeWidth;
        m_SavedModeHeight = VideoModeHeight;

        m_Root = testsupport::MakeTempFolder("videocfg");
        m_UserFolder = m_Root + "/Tillvane2015";
        // The Save folder is made in advance, so the tests can write the per-user file into it
        // directly.
        fs::create_directories(m_UserFolder + "/Save");
        std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s", m_UserFolder.c_str());
        m_UserFile = m_UserFolder + "/Save/video.cfg";
        m_GameFile = plat::NativePath("save\\video.cfg");
        // A file left in the game folder would be read as the fallback and change the outcome of
        // the missing-file cases. Removing a file that does not exist is no error.
        fs::remove(m_GameFile);
        VideoModeWidth = 0;
        VideoModeHeight = 0;
        // The usual defaults, whatever driver an earlier test left behind.
        plat::gpu::SetSoftwareDefaults(plat::gpu::SoftwareDefaults::Off);
    }

    void TearDown() override
    {
        // Runs after every test, although only the software rasteriser test opens a window.
        plat::DestroyMainWindow();
        // SetUp switches the software defaults off for this fixture; here the choice goes back to
        // the renderer.
        plat::gpu::SetSoftwareDefaults(plat::gpu::SoftwareDefaults::ByRenderer);
        // This file is named by a path relative to the game folder, not under m_Root, so removing
        // the tree would not take it along.
        fs::remove(m_GameFile);
        testsupport::RemoveTree(m_Root);
        g_Settings = m_SavedSettings;
        std::memcpy(g_UserFolder, m_SavedUserFolder, sizeof(g_UserFolder));
        VideoModeWidth = m_SavedModeWidth;
        VideoModeHeight = m_SavedModeHeight;
    }

    // Reads from disk at each call, so a test sees the file as the latest save or load left it.
    std::string UserFileBytes() const { return testsupport::ReadWholeFile(m_UserFile); }

    strEngineSettings m_SavedSettings;
    char m_SavedUserFolder[sizeof(g_UserFolder)];
    uint32_t m_SavedModeWidth = 0, m_SavedModeHeight = 0;
    std::string m_Root, m_UserFolder, m_UserFile, m_GameFile;
};

// The file is checked by offset before it is loaded again. A round trip alone would also pass if
// two fields were swapped in both the writer and the reader.
TEST_F(VideoConfig, SaveWritesTheDocumentedLayoutAndLoadReadsItBack)
{
    // Saving takes the resolution from the VideoMode pair, while loading puts it into ScreenWidth
    // and ScreenHeight, so the two ends are checked through different variables.
    VideoModeWidth = 1920;
    VideoModeHeight = 1080;
    // A reference to the global, so the assignments below are what SaveVideoConfig writes.
    strEngineSettings& s = g_Settings;
    s.SelectedJoystick = 4;
    s.DrawNotImportant = 0;
    s.SpareVideoSwitch = 7;   // switches are written as 0 or 1
    s.ReservedVideoFlag = 1;
    s.CharacterTextureQuality = 1;
    s.SpareLevel1 = 2;
    s.TextureQuality = 2;
    s.SpareLevel2 = 1;
    s.RepeatedObjectsLevel = 5;
    s.DrawShadows = 2;
    s.DrawGrass = 1;
    s.DrawBirds = 0;
    s.DrawDust = 1;
    s.AOEnable = 1;
    s.SunFlareEnabled = 0;
    s.RealisticRender = 1;
    s.DrawBlooms = 0;
    s.FXAAEnabled = 1;
    s.MirrorsEnabled = 1;
    s.FieldDetailLevel = 0;
    s.ViewDistanceLevel = 1;
    s.GrassDetailLevel = 2;
    s.LowSpecMode = 0;
    // A real copy, needed because s is scrambled before the file is read back.
    const strEngineSettings written = s;

    // The byte counters are running totals, so only the difference across one call says anything.
    const uint32_t writtenBefore = SaveBytesWritten;
    SaveVideoConfig();
    EXPECT_EQ(SaveBytesWritten - writtenBefore, VIDEO_CFG_BYTES);
    const std::string bytes = UserFileBytes();
    ASSERT_EQ(bytes.size(), VIDEO_CFG_BYTES);
    // The save goes through a temporary file next to the target, and a successful one leaves
    // nothing of it behind.
    EXPECT_FALSE(fs::exists(m_UserFile + ".tmp"));

    struct IntField { size_t offset; int32_t value; };
    const IntField ints[] = {{0, 16}, {4, 1920}, {8, 1080}, {12, 4}, {19, 1}, {23, 2}, {27, 2},
                             {31, 1}, {35, 5}, {49, 0}, {53, 1}, {57, 2}};
    for (const IntField& f : ints)
        EXPECT_EQ(IntAt(bytes, f.offset), f.value) << "offset " << f.offset;
    struct ByteField { size_t offset; uint8_t value; };
    // Offset 17 holds 1 although the setting was 7, and offset 61 holds 1 because LowSpecMode is
    // 0. The levels at 39 and 43 keep their number and are not reduced to a switch.
    const ByteField flags[] = {{16, 0}, {17, 1}, {18, 1}, {39, 2}, {40, 1}, {41, 0}, {42, 1}, {43, 1},
                               {44, 0}, {45, 1}, {46, 0}, {47, 1}, {48, 1}, {61, 1}};
    for (const ByteField& f : flags)
        EXPECT_EQ(ByteAt(bytes, f.offset), f.value) << "offset " << f.offset;

    // Scramble everything, then read the file back.
    s = strEngineSettings{};
    // Each of these differs from what was saved, such as joystick 9 against 4 and field detail 2
    // against 0, so a field that the load skips is noticed.
    s.SelectedJoystick = 9;
    s.TextureQuality = 1;
    s.RealisticRender = 0;
    s.MirrorsEnabled = 0;
    s.FieldDetailLevel = 2;
    const uint32_t readBefore = SaveBytesRead;
    EXPECT_TRUE(LoadVideoConfig());
    EXPECT_EQ(SaveBytesRead - readBefore, VIDEO_CFG_BYTES);

    // These two were never assigned in this test, so 1920 and 1080 can only have come out of the
    // file.
    EXPECT_EQ(s.ScreenWidth, 1920u);
    EXPECT_EQ(s.ScreenHeight, 1080u);
    EXPECT_EQ(s.SelectedJoystick, written.SelectedJoystick);
    EXPECT_EQ(s.DrawNotImportant, 0);
    // The 7 does not survive the round trip, which is why this is compared with 1 and not with the
    // saved copy.
    EXPECT_EQ(s.SpareVideoSwitch, 1);
    EXPECT_EQ(s.CharacterTextureQuality, written.CharacterTextureQuality);
    EXPECT_EQ(s.SpareLevel1, written.SpareLevel1);
    EXPECT_EQ(s.TextureQuality, written.TextureQuality);
    EXPECT_EQ(s.SpareLevel2, written.SpareLevel2);
    EXPECT_EQ(s.RepeatedObjectsLevel, written.RepeatedObjectsLevel);
    EXPECT_EQ(s.DrawShadows, written.DrawShadows);
    EXPECT_EQ(s.DrawBirds, written.DrawBirds);
    EXPECT_EQ(s.DrawDust, written.DrawDust);
    EXPECT_EQ(s.AOEnable, written.AOEnable);
    EXPECT_EQ(s.SunFlareEnabled, written.SunFlareEnabled);
    EXPECT_EQ(s.RealisticRender, written.RealisticRender);
    EXPECT_EQ(s.DrawBlooms, written.DrawBlooms);
    EXPECT_EQ(s.FXAAEnabled, written.FXAAEnabled);
    EXPECT_EQ(s.MirrorsEnabled, written.MirrorsEnabled);
    EXPECT_EQ(s.FieldDetailLevel, written.FieldDetailLevel);
    EXPECT_EQ(s.ViewDistanceLevel, written.ViewDistanceLevel);
    EXPECT_EQ(s.GrassDetailLevel, written.GrassDetailLevel);
    EXPECT_EQ(s.LowSpecMode, 0);
}

// One field of the file: where it stands, how wide it is, a value of its own
// (levels at most 2, switches 1) and the setting it is written from and read
// into.
struct VideoField {
    const char* name;
    size_t offset;
    int width;
    int32_t value;
    // The setter feeds what a save writes and the getter reads what a load fills. For most fields
    // that is one variable, but the two resolution fields set the VideoMode pair and get
    // ScreenWidth and ScreenHeight.
    void (*set)(int32_t value);
    int32_t (*get)();
};

// Expands to two lambdas with a comma between them, which fill the set and get members of a table
// row. The cast through decltype fits one int32_t interface to settings of different types.
#define VIDEO_SETTING(field)                                                                               \
    [](int32_t v) { g_Settings.field = static_cast<decltype(g_Settings.field)>(v); },                      \
        [] { return static_cast<int32_t>(g_Settings.field); }

// Fields that a load does not limit get four different bytes, such as 0x13141516, so a wrong byte
// order or an offset that is off by one shows up. SpareLevel1 and the three detail levels are held
// to 2 when read, so they carry 2, as a larger value would not come back unchanged.
const VideoField VIDEO_FIELDS[] = {
    {"width", 4, 4, 1366, [](int32_t v) { VideoModeWidth = static_cast<uint32_t>(v); },
     [] { return static_cast<int32_t>(g_Settings.ScreenWidth); }},
    {"height", 8, 4, 768, [](int32_t v) { VideoModeHeight = static_cast<uint32_t>(v); },
     [] { return static_cast<int32_t>(g_Settings.ScreenHeight); }},
    {"SelectedJoystick", 12, 4, 0x0D0C0B0A, VIDEO_SETTING(SelectedJoystick)},
    {"DrawNotImportant", 16, 1, 1, VIDEO_SETTING(DrawNotImportant)},
    {"SpareVideoSwitch", 17, 1, 1, VIDEO_SETTING(SpareVideoSwitch)},
    {"ReservedVideoFlag", 18, 1, 1, VIDEO_SETTING(ReservedVideoFlag)},
    {"CharacterTextureQuality", 19, 4, 0x13141516, VIDEO_SETTING(CharacterTextureQuality)},
    {"SpareLevel1", 23, 4, 2, VIDEO_SETTING(SpareLevel1)},
    {"TextureQuality", 27, 4, 0x1B1C1D1E, VIDEO_SETTING(TextureQuality)},
    {"SpareLevel2", 31, 4, 0x1F202122, VIDEO_SETTING(SpareLevel2)},
    {"RepeatedObjectsLevel", 35, 4, 0x23242526, VIDEO_SETTING(RepeatedObjectsLevel)},
    {"DrawShadows", 39, 1, 2, VIDEO_SETTING(DrawShadows)},
    {"DrawGrass", 40, 1, 1, VIDEO_SETTING(DrawGrass)},
    {"DrawBirds", 41, 1, 1, VIDEO_SETTING(DrawBirds)},
    {"DrawDust", 42, 1, 1, VIDEO_SETTING(DrawDust)},
    {"AOEnable", 43, 1, 2, VIDEO_SETTING(AOEnable)},
    {"SunFlareEnabled", 44, 1, 1, VIDEO_SETTING(SunFlareEnabled)},
    {"RealisticRender", 45, 1, 1, VIDEO_SETTING(RealisticRender)},
    {"DrawBlooms", 46, 1, 1, VIDEO_SETTING(DrawBlooms)},
    {"FXAAEnabled", 47, 1, 1, VIDEO_SETTING(FXAAEnabled)},
    {"MirrorsEnabled", 48, 1, 1, VIDEO_SETTING(MirrorsEnabled)},
    {"FieldDetailLevel", 49, 4, 2, VIDEO_SETTING(FieldDetailLevel)},
    {"ViewDistanceLevel", 53, 4, 2, VIDEO_SETTING(ViewDistanceLevel)},
    {"GrassDetailLevel", 57, 4, 2, VIDEO_SETTING(GrassDetailLevel)},
};

#undef VIDEO_SETTING

// Field by field: with every video setting 0 but one, the file is the
// 62-byte image of the table (version 16 at 0, the one field, the
// quality-mode byte 1 at 61) and reading that image sets that setting alone
// (the file forces `ReservedVideoFlag` and `DrawGrass` on).
TEST_F(VideoConfig, EachFieldStandsAtItsOffset)
{
    // Each round makes one save and one load with a single field set, so a failure names the field
    // that is misplaced or overlaps another.
    for (const VideoField& field : VIDEO_FIELDS) {
        SCOPED_TRACE(field.name);
        for (const VideoField& other : VIDEO_FIELDS)
            other.set(0);
        // LowSpecMode has no row in the table. It must be 0 so that byte 61 is written as 1 and
        // the low-quality preset does not replace the values on loading.
        g_Settings.LowSpecMode = 0;
        field.set(field.value);
        SaveVideoConfig();

        VideoImage expected;
        expected.Int(0, 16).Byte(61, 1);
        if (field.width == 4)
            expected.Int(field.offset, field.value);
        else
            expected.Byte(field.offset, static_cast<uint8_t>(field.value));
        ASSERT_EQ(expected.bytes.size(), 62u);
        // The whole file is compared, so a field that also spills into its neighbours fails as
        // well.
        EXPECT_EQ(UserFileBytes(), expected.bytes);

        // Every setting now holds its own non-zero value, so the zeros expected below must really
        // have been read from the file.
        for (const VideoField& other : VIDEO_FIELDS)
            other.set(other.value);
        // The setters of the resolution rows reach only the VideoMode pair, so the loaded size is
        // given a stale value by hand.
        g_Settings.ScreenWidth = g_Settings.ScreenHeight = 1;
        // The load is fed the expected image and not the file just saved, so a mistake in saving
        // cannot hide one in loading.
        testsupport::WriteWholeFile(m_UserFile, expected.bytes);
        ASSERT_TRUE(LoadVideoConfig());
        for (const VideoField& other : VIDEO_FIELDS) {
            // Offsets 18 and 40 are ReservedVideoFlag and DrawGrass, which come back as 1 even
            // where the file holds 0.
            const bool forced = other.offset == 18 || other.offset == 40;
            // The condition groups as (same field or forced) ? value : 0. In the round for
            // DrawShadows that wants 2 for it, 1 for each of the two forced switches and 0 for the
            // rest.
            const int32_t want = &other == &field || forced ? other.value : 0;
            EXPECT_EQ(other.get(), want) << other.name;
        }
        EXPECT_EQ(g_Settings.LowSpecMode, 0);
    }
}

// Files that cannot be used: the defaults are applied over the current
// settings, the file's values never reach them, and a whole version-16 file
// with the defaults replaces the per-user one.
TEST_F(VideoConfig, UnusableFilesGiveTheDefaultsAndAreRewritten)
{
    struct Case {
        const char* what;
        bool present;
        std::string bytes;
    };
    VideoImage foreign = GoodImage();
    // Everything except the version stays valid, so the version number alone has to cause the
    // refusal.
    foreign.Int(0, 15);
    // 61 bytes would still be a usable file, because only the last byte is optional. At 60 bytes
    // the integer at offset 57 lacks its highest byte, so this is the longest file that has to be
    // refused.
    const Case cases[] = {
        {"missing", false, ""},
        {"version 15", true, foreign.bytes},
        {"empty", true, ""},
        {"version only", true, GoodImage().CutTo(4).bytes},
        {"cut inside the width", true, GoodImage().CutTo(6).bytes},
        {"cut after the texture levels", true, GoodImage().CutTo(35).bytes},
        {"cut one byte before the optional byte", true, GoodImage().CutTo(60).bytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The load in the previous round has written a complete file here, which would spoil the
        // missing case.
        fs::remove(m_UserFile);
        if (c.present)
            testsupport::WriteWholeFile(m_UserFile, c.bytes);
        strEngineSettings& s = g_Settings;
        s = strEngineSettings{};
        // 777 x 555 is neither the default 0 x 0 nor the 1600 x 900 of the image, so the result
        // tells defaults, file values and untouched settings apart.
        s.ScreenWidth = 777;
        s.ScreenHeight = 555;
        s.DrawNotImportant = 0;
        s.SpareVideoSwitch = 0;
        s.TextureQuality = 2;
        s.CharacterTextureQuality = 2;
        s.SelectedJoystick = 6;       // not a default: kept
        s.FieldDetailLevel = 1;       // kept
        s.RealisticRender = 0;        // kept (the good image has 1)

        // False means that the settings did not come from a file; the call has still changed them
        // and written a new file.
        EXPECT_FALSE(LoadVideoConfig());
        EXPECT_EQ(s.ScreenWidth, 0u);
        EXPECT_EQ(s.ScreenHeight, 0u);
        EXPECT_EQ(s.DrawNotImportant, 1);
        EXPECT_EQ(s.SpareVideoSwitch, 1);
        EXPECT_EQ(s.ReservedVideoFlag, 1);
        EXPECT_EQ(s.TextureQuality, 0);
        EXPECT_EQ(s.CharacterTextureQuality, 0);
        // The image cut at 35 bytes contains a complete 2 for this level. The 0 shows that fields
        // read before the cut are thrown away too.
        EXPECT_EQ(s.SpareLevel1, 0);
        EXPECT_EQ(s.SpareLevel2, 0);
        EXPECT_EQ(s.SelectedJoystick, 6);
        EXPECT_EQ(s.FieldDetailLevel, 1);
        EXPECT_EQ(s.RealisticRender, 0);

        const std::string bytes = UserFileBytes();
        ASSERT_EQ(bytes.size(), VIDEO_CFG_BYTES);
        EXPECT_EQ(IntAt(bytes, 0), VIDEO_CFG_VERSION);
        EXPECT_EQ(IntAt(bytes, 4), 0);
        EXPECT_EQ(IntAt(bytes, 8), 0);
        // The new file holds the settings in force after the defaults were applied, so the
        // joystick that was kept is stored as 6.
        EXPECT_EQ(IntAt(bytes, 12), 6);
        EXPECT_EQ(ByteAt(bytes, 16), 1);
        EXPECT_EQ(IntAt(bytes, 19), 0);
        EXPECT_EQ(IntAt(bytes, 27), 0);
        // The same goes for the field detail: the kept 1 is written, not the image's value or a
        // default.
        EXPECT_EQ(IntAt(bytes, 49), 1);
    }
}

// On a software rasteriser a newly written file starts with LowSpecMode on
// and the low-quality preset; a file the player saved is read as it is;
// real GPUs get the usual defaults.
TEST_F(VideoConfig, ASoftwareRasteriserStartsNewFilesInTheLowSpecMode)
{
    // The headless driver is Mesa's llvmpipe: the renderer's own check decides.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The window has to exist before the first load, because in the ByRenderer cases the GL
    // renderer decides which defaults apply.
    ASSERT_TRUE(plat::CreateMainWindow({"Tillvane video.cfg test", 64, 64, false}));

    VideoImage foreign = GoodImage();
    foreign.Int(0, 15);
    VideoImage playerOff = GoodImage();   // LowSpecMode switched off: last byte 1
    playerOff.Byte(61, 1);
    struct Case {
        const char* what;
        plat::gpu::SoftwareDefaults mode;
        bool present;
        std::string bytes;
        bool lowSpec;
    };
    // The third case shows that the check concerns new files only: a stored choice stands even on
    // a software rasteriser. The fourth runs on the same driver as the others and stands in for a
    // real GPU by turning the check off.
    const Case cases[] = {
        {"new folder, the driver decides", plat::gpu::SoftwareDefaults::ByRenderer, false, "", true},
        {"version 15, the driver decides", plat::gpu::SoftwareDefaults::ByRenderer, true, foreign.bytes, true},
        {"saved with the mode off", plat::gpu::SoftwareDefaults::ByRenderer, true, playerOff.bytes, false},
        {"new folder, a real GPU", plat::gpu::SoftwareDefaults::Off, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::gpu::SetSoftwareDefaults(c.mode);
        fs::remove(m_UserFile);
        if (c.present)
            testsupport::WriteWholeFile(m_UserFile, c.bytes);
        strEngineSettings& s = g_Settings;
        s = strEngineSettings{};   // the shipped settings
        // The result is not checked, since it differs by case: a missing or foreign file gives
        // false and the saved one gives true.
        LoadVideoConfig();
        EXPECT_EQ(s.LowSpecMode, c.lowSpec ? 1 : 0);

        const std::string bytes = UserFileBytes();
        ASSERT_EQ(bytes.size(), VIDEO_CFG_BYTES);
        if (c.lowSpec) {
            // The low-quality preset, written out.
            struct IntField { size_t offset; int32_t value; };
            // The texture levels go to 2 while the detail levels go to 0, because the two scales
            // run in opposite directions: a higher texture level is the coarser one, a higher
            // detail level the richer one.
            const IntField ints[] = {{0, 16}, {19, 2}, {23, 2}, {27, 2}, {31, 2}, {49, 0}, {53, 0}, {57, 0}};
            for (const IntField& f : ints)
                EXPECT_EQ(IntAt(bytes, f.offset), f.value) << "offset " << f.offset;
            struct ByteField { size_t offset; uint8_t value; };
            // Offsets 18 and 40 stay 1 even in the preset, and the 0 at offset 61 is the inverted
            // form of LowSpecMode being on. RealisticRender at 45 is left out, as the preset does
            // not set it.
            const ByteField flags[] = {{16, 0}, {17, 0}, {18, 1}, {39, 0}, {40, 1}, {41, 0}, {42, 0},
                                       {43, 0}, {44, 0}, {46, 0}, {47, 0}, {48, 0}, {61, 0}};
            for (const ByteField& f : flags)
                EXPECT_EQ(ByteAt(bytes, f.offset), f.value) << "offset " << f.offset;
            // The preset must be in the live settings as well as in the file, or it would take
            // effect only at the next start.
            EXPECT_EQ(s.DrawShadows, 0);
            EXPECT_EQ(s.AOEnable, 0);
            EXPECT_EQ(s.FXAAEnabled, 0);
            EXPECT_EQ(s.ViewDistanceLevel, 0);
        } else if (c.present) {
            // Read as it is and left alone.
            EXPECT_EQ(bytes, c.bytes);
            // These are the values of the image, 2 at offsets 39 and 43 and 1 at 47, and not the
            // preset's zeros.
            EXPECT_EQ(s.DrawShadows, 2);
            EXPECT_EQ(s.AOEnable, 2);
            EXPECT_EQ(s.FXAAEnabled, 1);
            EXPECT_EQ(s.GrassDetailLevel, 2);
        } else {
            // Today's defaults: the shipped shadows, occlusion and anti-aliasing stay on.
            EXPECT_EQ(ByteAt(bytes, 61), 1);
            EXPECT_EQ(ByteAt(bytes, 16), 1);
            EXPECT_EQ(ByteAt(bytes, 17), 1);
            EXPECT_EQ(ByteAt(bytes, 39), 1);
            EXPECT_EQ(ByteAt(bytes, 43), 1);
            EXPECT_EQ(ByteAt(bytes, 47), 1);
            // The field detail keeps the 2 of a fresh settings struct, as the defaults do not
            // touch that level.
            EXPECT_EQ(IntAt(bytes, 49), 2);
            EXPECT_EQ(s.DrawShadows, 1);
            EXPECT_EQ(s.FieldDetailLevel, 2);
        }
    }
}

// One image full of out-of-range values is loaded with four different endings, so the limits and
// the effect of the last byte are seen together.
TEST_F(VideoConfig, LoadClampsLevelsAndHandlesTheOptionalLastByte)
{
    struct Case {
        const char* what;
        VideoImage image;
        bool lowSpec;
    };
    VideoImage odd = GoodImage();
    // The single bytes: occlusion 7 and shadows 9 are above their limit of 2, birds 5 is a switch
    // that is neither 0 nor 1, and the two switches that are forced on are stored as 0.
    odd.Byte(43, 7).Byte(39, 9).Byte(40, 0).Byte(41, 5).Byte(18, 0);
    // The integer levels: 5 and 3 are too large, -1 is negative, and the 1 lies within the range
    // as a control.
    odd.Int(23, 5).Int(49, -1).Int(53, 1).Int(57, 3);
    // Byte and CutTo change the image they are called on, so each row works on its own copy and
    // odd stays as it was for the next.
    const Case cases[] = {
        {"odd values", odd, false},
        {"61 bytes", VideoImage(odd).CutTo(61), false},
        {"last byte 0", VideoImage(odd).Byte(61, 0), true},
        {"last byte 5", VideoImage(odd).Byte(61, 5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::WriteWholeFile(m_UserFile, c.image.bytes);
        strEngineSettings& s = g_Settings;
        s = strEngineSettings{};
        ASSERT_TRUE(LoadVideoConfig());
        // The line shows the number as it stood in the file, so it is written before the value is
        // limited to 2.
        EXPECT_TRUE(ConsoleShows("po odczytaniu AOEnabled == 7"));
        // Only a stored 0 turns the mode on. A missing byte counts as off, so a 61-byte file loads
        // like one that ends in a non-zero byte.
        EXPECT_EQ(s.LowSpecMode, c.lowSpec ? 1 : 0);
        EXPECT_EQ(s.ReservedVideoFlag, 1);
        EXPECT_EQ(s.DrawGrass, 1);
        EXPECT_EQ(s.RealisticRender, 1);        // never touched by the preset
        // 3 is above the limit of 2 that holds for the other levels and comes back unchanged, so
        // this level is not clamped to it.
        EXPECT_EQ(s.RepeatedObjectsLevel, 3);
        EXPECT_EQ(s.SelectedJoystick, 3);
        if (c.lowSpec) {
            // The low-quality preset over the stored values.
            EXPECT_EQ(s.TextureQuality, 2);
            EXPECT_EQ(s.CharacterTextureQuality, 2);
            EXPECT_EQ(s.SpareLevel1, 2);
            EXPECT_EQ(s.DrawShadows, 0);
            EXPECT_EQ(s.AOEnable, 0);
            EXPECT_EQ(s.DrawBirds, 0);
            // The image holds 1 here and for the mirrors, so these zeros come from the preset and
            // not from the file.
            EXPECT_EQ(s.FXAAEnabled, 0);
            EXPECT_EQ(s.MirrorsEnabled, 0);
            EXPECT_EQ(s.FieldDetailLevel, 0);
            EXPECT_EQ(s.ViewDistanceLevel, 0);
            EXPECT_EQ(s.GrassDetailLevel, 0);
        } else {
            EXPECT_EQ(s.AOEnable, 2);
            EXPECT_EQ(s.DrawShadows, 2);
            EXPECT_EQ(s.DrawBirds, 1);            // any non-zero byte is on
            EXPECT_EQ(s.SpareLevel1, 2);
            // As an unsigned number -1 is 4294967295, which is above 2 and so becomes 2. A signed
            // comparison would let the -1 through.
            EXPECT_EQ(s.FieldDetailLevel, 2);     // -1 compares as the largest
            EXPECT_EQ(s.ViewDistanceLevel, 1);
            EXPECT_EQ(s.GrassDetailLevel, 2);
            EXPECT_EQ(s.TextureQuality, 1);       // not a clamped level
            EXPECT_EQ(s.MirrorsEnabled, 1);
        }
    }
}

// The per-user file wins when it opens; otherwise the game folder's is read,
// and the game folder's file is never written.
TEST_F(VideoConfig, LooksInThePerUserFolderThenTheGameFolder)
{
    struct Case {
        const char* what;
        bool userFolderKnown;
        bool userFile;
        bool gameFile;
        // The first three flags set the scene; this one and the width are the expected result.
        bool readsUserFile;
        uint32_t width;   // loaded ScreenWidth
    };
    // In the third row the per-user file exists on disk but its folder is not known, so it must
    // not be found. In the last row the width of 0 comes from the defaults.
    const Case cases[] = {
        {"both files", true, true, true, true, 1600},
        {"only the game folder's", true, false, true, false, 1280},
        {"no per-user folder", false, true, true, false, 1280},
        {"neither", true, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are removed in every round, so each case starts with exactly the files its
        // row names.
        fs::remove(m_UserFile);
        fs::remove(m_GameFile);
        std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s", c.userFolderKnown ? m_UserFolder.c_str() : "");
        if (c.userFile)
            testsupport::WriteWholeFile(m_UserFile, GoodImage().bytes);
        // The game folder's image differs in its size, 1280 against 1600, so the loaded width
        // tells which of the two files was read.
        const std::string gameBytes = VideoImage(GoodImage()).Int(4, 1280).Int(8, 720).bytes;
        if (c.gameFile)
            testsupport::WriteWholeFile(m_GameFile, gameBytes);

        // Asked before the load, because with neither file present the load writes a per-user
        // file, and the answer could then change. The path has backslashes and a small "save"
        // although the folder on disk is "Save", so opening it relies on the platform layer to
        // match both.
        const std::string path = GetVideoConfigPath();
        if (c.readsUserFile)
            EXPECT_EQ(path, m_UserFolder + "\\save\\video.cfg");
        else
            EXPECT_EQ(path, "save\\video.cfg");

        // 1 is not an expected width in any row, so a load that leaves the setting alone is
        // noticed.
        g_Settings.ScreenWidth = 1;
        LoadVideoConfig();
        EXPECT_EQ(g_Settings.ScreenWidth, c.width);
        // Even where the defaults are written out, they go to the per-user folder: an existing
        // game file keeps its bytes and a missing one is not created.
        if (c.gameFile)
            EXPECT_EQ(testsupport::ReadWholeFile(m_GameFile), gameBytes);
        else
            EXPECT_FALSE(fs::exists(m_GameFile));
    }
}

// The new contents go to a temporary file that replaces the old one only when it is complete, so a
// save that cannot even begin leaves the last good file in place.
TEST_F(VideoConfig, AFailedSaveKeepsThePreviousFile)
{
    const std::string good = GoodImage().bytes;
    testsupport::WriteWholeFile(m_UserFile, good);
    // The temporary file cannot be created: a folder stands in its place.
    fs::create_directories(m_UserFile + ".tmp");
    // The image on disk holds 1 for this level, so the value at offset 27 tells the old file from
    // the new one.
    g_Settings.TextureQuality = 2;
    SaveVideoConfig();
    // All the bytes are compared, so a file that was truncated or partly overwritten would fail
    // too.
    EXPECT_EQ(UserFileBytes(), good);

    // Once it can be written, the whole new file replaces the old one.
    fs::remove(m_UserFile + ".tmp");
    // The same call now succeeds without any reset in between, so the failed attempt left no state
    // that blocks later saves.
    SaveVideoConfig();
    const std::string bytes = UserFileBytes();
    ASSERT_EQ(bytes.size(), VIDEO_CFG_BYTES);
    EXPECT_EQ(IntAt(bytes, 27), 2);
    EXPECT_FALSE(fs::exists(m_UserFile + ".tmp"));
}

} // namespace
