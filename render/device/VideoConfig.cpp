/*
 * Moves the video settings between g_Settings and a packed record on disk, with a strVideoConfig
 * in between. One field list, VisitFields, drives a byte counter, a reader and a writer, so the
 * three cannot drift apart. Loading fills the whole record, copies it to g_Settings, then clamps
 * levels and lays the low-quality preset over them when LowSpecMode is on. A missing or refused
 * file leads to the defaults, which are saved at once. Saving runs the other way and puts a
 * finished temporary file in the old one's place.
 */
#include "render/device/VideoConfig.h"

#include "core/app/App.h"
#include "core/base/SaveStream.h"
#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "platform/gpu/Device.h"
#include "platform/os/Os.h"
#include "render/device/DisplayModes.h"

#include <cstdio>

namespace {

constexpr int VIDEO_CFG_PATH = 512;
// Quality levels run 0..2.
constexpr int32_t MAX_VIDEO_LEVEL = 2;

char s_VideoConfigPath[VIDEO_CFG_PATH];

// The fields between the version and the optional last byte.
struct strVideoConfig {
    // The record is read and written field by field, never as one block, so the compiler's padding
    // between the bytes and the ints does not reach the file.
    int32_t width = 0;
    int32_t height = 0;
    int32_t SelectedJoystick = 0;
    uint8_t DrawNotImportant = 0;
    uint8_t SpareVideoSwitch = 0;
    uint8_t ReservedVideoFlag = 0;
    int32_t CharacterTextureQuality = 0;
    int32_t SpareLevel1 = 0;
    int32_t TextureQuality = 0;
    int32_t SpareLevel2 = 0;
    int32_t RepeatedObjectsLevel = 0;
    uint8_t DrawShadows = 0;
    uint8_t DrawGrass = 0;
    uint8_t DrawBirds = 0;
    uint8_t DrawDust = 0;
    uint8_t AOEnable = 0;
    uint8_t SunFlareEnabled = 0;
    uint8_t RealisticRender = 0;
    uint8_t DrawBlooms = 0;
    uint8_t FXAAEnabled = 0;
    uint8_t MirrorsEnabled = 0;
    int32_t FieldDetailLevel = 0;
    int32_t ViewDistanceLevel = 0;
    int32_t GrassDetailLevel = 0;
};

// The fields in file order, one list for reading, writing and the size check.
// Int: int32; Switch: a byte written 0 or 1, read as 1 when not zero; Level:
// a byte written and read as it is. Stops at the first field that fails.
template <typename Io, typename Config>
constexpr bool VisitFields(Io& io, Config& c)
{
    // The order here is the file format. The size check below notices a field added or dropped,
    // but not two fields of equal size changing places; any change of layout also needs a new
    // VIDEO_CFG_VERSION, or older files would be read into the wrong fields.
    return io.Int(c.width) && io.Int(c.height) && io.Int(c.SelectedJoystick) && io.Switch(c.DrawNotImportant) &&
           io.Switch(c.SpareVideoSwitch) && io.Switch(c.ReservedVideoFlag) && io.Int(c.CharacterTextureQuality) &&
           io.Int(c.SpareLevel1) && io.Int(c.TextureQuality) && io.Int(c.SpareLevel2) &&
           io.Int(c.RepeatedObjectsLevel) && io.Level(c.DrawShadows) && io.Switch(c.DrawGrass) &&
           io.Switch(c.DrawBirds) && io.Switch(c.DrawDust) && io.Level(c.AOEnable) && io.Switch(c.SunFlareEnabled) &&
           io.Switch(c.RealisticRender) && io.Switch(c.DrawBlooms) && io.Switch(c.FXAAEnabled) &&
           io.Switch(c.MirrorsEnabled) && io.Int(c.FieldDetailLevel) && io.Int(c.ViewDistanceLevel) &&
           io.Int(c.GrassDetailLevel);
}

// Stands in for a reader or writer and only adds up sizes; being constexpr, it lets the compiler
// run VisitFields.
struct FieldBytes {
    uint32_t bytes = 0;
    constexpr bool Int(const int32_t&) { bytes += 4; return true; }
    constexpr bool Switch(const uint8_t&) { bytes += 1; return true; }
    constexpr bool Level(const uint8_t&) { bytes += 1; return true; }
};

// Eleven ints make 44 bytes and thirteen switches and levels make 13, so the fields take 57; with
// the version and the last byte that is 4 + 57 + 1 = 62.
constexpr uint32_t RecordBytes()
{
    FieldBytes io;
    const strVideoConfig config{};
    VisitFields(io, config);
    return 4 + io.bytes + 1;   // version, fields, quality-mode byte
}
static_assert(RecordBytes() == VIDEO_CFG_BYTES, "video.cfg record size");

struct FieldReader {
    FILE* file;
    bool Int(int32_t& value) { return ReadInt32(&value, file); }
    bool Switch(uint8_t& value)
    {
        // Read into a local first, so a failed read leaves the field as it was.
        bool on = false;
        if (!ReadBool(&on, file))
            return false;
        value = on ? 1 : 0;
        return true;
    }
    bool Level(uint8_t& value) { return ReadBytes(&value, file, 1); }
};

struct FieldWriter {
    FILE* file;
    bool Int(const int32_t& value) { return WriteInt32(file, value); }
    // Any non-zero setting is stored as 1, so a switch holding 5 comes back as 1.
    bool Switch(const uint8_t& value) { return WriteBool(file, value != 0); }
    bool Level(const uint8_t& value)
    {
        // This byte goes straight to fwrite, so it is added to the count by hand, before the write
        // is known to have worked.
        SaveBytesWritten += 1;
        return std::fwrite(&value, 1, 1, file) == 1;
    }
};

// The size comes from VideoModeWidth and VideoModeHeight, not from the ScreenWidth and
// ScreenHeight that ToSettings fills, so changing only those two does not change what is saved.
strVideoConfig FromSettings()
{
    const strEngineSettings& s = g_Settings;
    strVideoConfig c;
    c.width = static_cast<int32_t>(VideoModeWidth);
    c.height = static_cast<int32_t>(VideoModeHeight);
    c.SelectedJoystick = s.SelectedJoystick;
    c.DrawNotImportant = s.DrawNotImportant;
    c.SpareVideoSwitch = s.SpareVideoSwitch;
    c.ReservedVideoFlag = s.ReservedVideoFlag;
    c.CharacterTextureQuality = s.CharacterTextureQuality;
    c.SpareLevel1 = s.SpareLevel1;
    c.TextureQuality = s.TextureQuality;
    c.SpareLevel2 = s.SpareLevel2;
    c.RepeatedObjectsLevel = s.RepeatedObjectsLevel;
    c.DrawShadows = s.DrawShadows;
    c.DrawGrass = s.DrawGrass;
    c.DrawBirds = s.DrawBirds;
    c.DrawDust = s.DrawDust;
    c.AOEnable = s.AOEnable;
    c.SunFlareEnabled = s.SunFlareEnabled;
    c.RealisticRender = s.RealisticRender;
    c.DrawBlooms = s.DrawBlooms;
    c.FXAAEnabled = s.FXAAEnabled;
    c.MirrorsEnabled = s.MirrorsEnabled;
    c.FieldDetailLevel = s.FieldDetailLevel;
    c.ViewDistanceLevel = s.ViewDistanceLevel;
    c.GrassDetailLevel = s.GrassDetailLevel;
    return c;
}

// Copies values as they were stored; LoadVideoConfig clamps afterwards. A new field must be added
// here, in FromSettings and in VisitFields together.
void ToSettings(const strVideoConfig& c)
{
    strEngineSettings& s = g_Settings;
    s.ScreenWidth = static_cast<uint32_t>(c.width);
    s.ScreenHeight = static_cast<uint32_t>(c.height);
    s.SelectedJoystick = c.SelectedJoystick;
    s.DrawNotImportant = c.DrawNotImportant;
    s.SpareVideoSwitch = c.SpareVideoSwitch;
    s.ReservedVideoFlag = c.ReservedVideoFlag;
    s.CharacterTextureQuality = c.CharacterTextureQuality;
    s.SpareLevel1 = c.SpareLevel1;
    s.TextureQuality = c.TextureQuality;
    s.SpareLevel2 = c.SpareLevel2;
    s.RepeatedObjectsLevel = c.RepeatedObjectsLevel;
    s.DrawShadows = c.DrawShadows;
    s.DrawGrass = c.DrawGrass;
    s.DrawBirds = c.DrawBirds;
    s.DrawDust = c.DrawDust;
    s.AOEnable = c.AOEnable;
    s.SunFlareEnabled = c.SunFlareEnabled;
    s.RealisticRender = c.RealisticRender;
    s.DrawBlooms = c.DrawBlooms;
    s.FXAAEnabled = c.FXAAEnabled;
    s.MirrorsEnabled = c.MirrorsEnabled;
    s.FieldDetailLevel = c.FieldDetailLevel;
    s.ViewDistanceLevel = c.ViewDistanceLevel;
    s.GrassDetailLevel = c.GrassDetailLevel;
}

// Levels compare unsigned: a stored negative level reads as the highest.
void ClampLevel(int32_t* level)
{
    // As unsigned, -1 becomes 4294967295, which is above 2, so it ends as 2 just as a stored 7
    // does.
    if (static_cast<uint32_t>(*level) > static_cast<uint32_t>(MAX_VIDEO_LEVEL))
        *level = MAX_VIDEO_LEVEL;
}

void ClampLevel(uint8_t* level)
{
    if (*level > MAX_VIDEO_LEVEL)
        *level = static_cast<uint8_t>(MAX_VIDEO_LEVEL);
}

void UserVideoConfigPath(char* path, size_t size, const char* suffix)
{
    // The suffix lands after the file name, so ".tmp" gives a neighbour in the same folder, where
    // a rename can replace the real file.
    std::snprintf(path, size, "%s\\save\\video.cfg%s", g_UserFolder, suffix);
}

} // namespace

const char* GetVideoConfigPath()
{
    if (g_UserFolder[0]) {
        UserVideoConfigPath(s_VideoConfigPath, sizeof(s_VideoConfigPath), "");
        // Opened only to learn whether it can be read, and closed again; the caller opens it anew.
        // On failure the same buffer is refilled with the relative path.
        if (FILE* file = plat::OpenFile(s_VideoConfigPath, "rb")) {
            std::fclose(file);
            return s_VideoConfigPath;
        }
    }
    std::snprintf(s_VideoConfigPath, sizeof(s_VideoConfigPath), "save\\video.cfg");
    return s_VideoConfigPath;
}

bool LoadVideoConfig()
{
    FILE* file = plat::OpenFile(GetVideoConfigPath(), "rb");
    if (!file) {
        SetDefaultVideoConfig();
        return false;
    }
    int32_t version = 0;
    // Checked before any other field, since the layout below is only valid for this version.
    if (!ReadInt32(&version, file) || version != VIDEO_CFG_VERSION) {
        std::fclose(file);
        SetDefaultVideoConfig();
        return false;
    }
    // Every field is read before any setting changes: a file cut short is
    // refused whole and treated as a foreign one.
    strVideoConfig config;
    FieldReader reader{file};
    if (!VisitFields(reader, config)) {
        std::fclose(file);
        Console.Print("video.cfg is cut short: defaults used");
        SetDefaultVideoConfig();
        return false;
    }
    // The quality-mode byte is optional: older files end before it.
    const int notLowSpec = std::fgetc(file);
    std::fclose(file);

    ToSettings(config);
    // fgetc bypasses the read helpers, so the byte is counted here. Its sense is inverted: 0 turns
    // LowSpecMode on, while any other value, or no byte at all, leaves LowSpecMode as it was.
    if (notLowSpec != EOF) {
        SaveBytesRead += 1;
        if (notLowSpec == 0)
            g_Settings.LowSpecMode = 1;
    }
    // Logged before the clamp, so a stored 5 shows as 5 although 2 is what remains in the
    // settings.
    LogInt("po odczytaniu AOEnabled == ", g_Settings.AOEnable);

    // Forced on whatever the file holds, as is DrawGrass below.
    g_Settings.ReservedVideoFlag = 1;
    ClampLevel(&g_Settings.SpareLevel1);
    ClampLevel(&g_Settings.FieldDetailLevel);
    ClampLevel(&g_Settings.ViewDistanceLevel);
    ClampLevel(&g_Settings.GrassDetailLevel);
    ClampLevel(&g_Settings.AOEnable);
    ClampLevel(&g_Settings.DrawShadows);
    g_Settings.DrawGrass = 1;

    // Comes last because the preset must win over the levels just read and clamped. It changes
    // memory only; the file is not rewritten here.
    if (g_Settings.LowSpecMode)
        SetLowVideoQuality();
    return true;
}

void SaveVideoConfig()
{
    // Without a per-user folder there is nowhere to save: the game folder's
    // copy is only ever read.
    if (!g_UserFolder[0])
        return;
    char path[VIDEO_CFG_PATH];
    char temp[VIDEO_CFG_PATH];
    UserVideoConfigPath(path, sizeof(path), "");
    UserVideoConfigPath(temp, sizeof(temp), ".tmp");

    // The new file is written beside the old one and replaces it only once
    // it is whole.
    FILE* file = plat::OpenFile(temp, "wb");
    if (!file)
        return;
    const strVideoConfig config = FromSettings();
    FieldWriter writer{file};
    // The first failed write skips the rest. The last byte is the inverse of LowSpecMode, matching
    // the load: mode on is written as 0.
    bool written = WriteInt32(file, VIDEO_CFG_VERSION) && VisitFields(writer, config) &&
                   WriteBool(file, g_Settings.LowSpecMode == 0);
    // The call stands left of the && so that it runs even after a failed write. The same order
    // below makes sure the file is closed, which must happen before it is renamed or removed.
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (!written || !plat::RenameFile(temp, path)) {
        Console.Print("Failed to save video.cfg");
        plat::RemoveFile(temp);
    }
}

// Settings not named here, such as RepeatedObjectsLevel, keep their current values and are saved
// with them.
void SetDefaultVideoConfig()
{
    strEngineSettings& s = g_Settings;
    s.SpareVideoSwitch = 1;
    s.DrawNotImportant = 1;
    s.ReservedVideoFlag = 1;
    s.CharacterTextureQuality = 0;
    s.SpareLevel1 = 0;
    s.TextureQuality = 0;
    s.SpareLevel2 = 0;
    s.ScreenWidth = 0;
    s.ScreenHeight = 0;
    // A software rasteriser starts with LowSpecMode on, as if the
    // player had switched it on; an existing file is always taken as it is.
    if (plat::gpu::UsesSoftwareDefaults()) {
        // The preset has to follow the assignments above, as it overwrites several of them. Saving
        // with LowSpecMode at 1 writes the last byte as 0, so the next load turns the mode on
        // again.
        s.LowSpecMode = 1;
        SetLowVideoQuality();
    }
    SaveVideoConfig();
}

// Does not touch LowSpecMode, the resolution, SelectedJoystick, RealisticRender or
// RepeatedObjectsLevel. The scales run in opposite directions: the texture qualities go to 2 for
// low quality, while field detail, view distance and grass detail go to 0.
void SetLowVideoQuality()
{
    strEngineSettings& s = g_Settings;
    s.SpareVideoSwitch = 0;
    s.DrawNotImportant = 0;
    s.ReservedVideoFlag = 1;
    s.CharacterTextureQuality = 2;
    s.SpareLevel1 = 2;
    s.TextureQuality = 2;
    s.SpareLevel2 = 2;
    s.DrawShadows = 0;
    s.DrawGrass = 1;
    s.DrawBirds = 0;
    s.DrawDust = 0;
    s.AOEnable = 0;
    s.DrawBlooms = 0;
    s.FXAAEnabled = 0;
    s.SunFlareEnabled = 0;
    s.MirrorsEnabled = 0;
    s.FieldDetailLevel = 0;
    s.ViewDistanceLevel = 0;
    s.GrassDetailLevel = 0;
}
