// The key names, the default bindings and the "keys.cfg" file.
#include "core/input/CommandMgr.h"

#include "core/app/App.h"
#include "core/base/SaveStream.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "platform/os/Os.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int KEYS_PATH_CHARS = 512;
// 388 - 260 = 128, one key code for each controller button.
constexpr int JOYSTICK_BUTTON_KEYS = MAX_KEY_CODES - FIRST_JOYSTICK_KEY;
// A brightness outside 0.01 ... 0.95 (and a file without one) gives this.
constexpr float DEFAULT_BRIGHTNESS = 0.5f;
// Deliberately outside the accepted range, so a file without a brightness ends up with
// DEFAULT_BRIGHTNESS through the same test as a bad value.
constexpr float MISSING_BRIGHTNESS = 1.0f;
// The lower limit is accepted and the upper one is not: 0.01 stays, 0.95 becomes 0.5.
constexpr float MIN_BRIGHTNESS = 0.01f;
constexpr float MAX_BRIGHTNESS = 0.95f;

char s_KeysPath[KEYS_PATH_CHARS];

struct strKeyName {
    int32_t code;
    const char* text;   // a text key, or (for the digits) the name itself
};

// Named codes; every other code has the empty name.
constexpr strKeyName KEY_NAMES[] = {
    {12, ">CMDMinus"}, {13, ">CMDEquals"}, {15, ">CMDTAB"},
    {16, ">CMDQ"}, {17, ">CMDW"}, {18, ">CMDE"}, {19, ">CMDR"}, {20, ">CMDT"},
    {21, ">CMDY"}, {22, ">CMDU"}, {23, ">CMDI"}, {24, ">CMDO"}, {25, ">CMDP"},
    {26, ">CMDSqBracketLeft"}, {27, ">CMDSqBracketRight"}, {28, ">CMDEnter"},
    {29, ">CMDLeftControl"}, {157, ">CMDRightControl"},
    {30, ">CMDA"}, {31, ">CMDS"}, {32, ">CMDD"}, {33, ">CMDF"}, {34, ">CMDG"},
    {35, ">CMDH"}, {36, ">CMDJ"}, {37, ">CMDK"}, {38, ">CMDL"},
    {39, ">CMDSemicolon"}, {40, ">CMDApostrophe"},
    {42, ">CMDLeftShift"}, {54, ">CMDRightShift"}, {43, ">CMDBackSlash"},
    {44, ">CMDZ"}, {45, ">CMDX"}, {46, ">CMDC"}, {47, ">CMDV"}, {48, ">CMDB"}, {49, ">CMDN"}, {50, ">CMDM"},
    {51, ">CMDComma"}, {52, ">CMDDot"}, {53, ">CMDSlash"}, {56, ">CMDAlt"}, {57, ">CMDSpace"},
    {71, ">CMDNum7"}, {72, ">CMDNum8"}, {73, ">CMDNum9"}, {75, ">CMDNum4"}, {76, ">CMDNum5"},
    {77, ">CMDNum6"}, {79, ">CMDNum1"}, {80, ">CMDNum2"}, {81, ">CMDNum3"}, {82, ">CMDNum0"},
    {74, ">CMDNumMinus"}, {78, ">CMDNumPlus"}, {83, ">CMDNumDel"}, {156, ">CMDNumEnter"},
    {200, ">CMDUpArrow"}, {208, ">CMDDownArrow"}, {203, ">CMDLeftArrow"}, {205, ">CMDRightArrow"},
    {210, ">CMDInsert"}, {211, ">CMDDelete"},
    {256, ">CMDMButton0"}, {257, ">CMDMButton1"}, {258, ">CMDMButton2"},
};

// The command is the row in m_Bindings, so it must stay below MAX_COMMANDS. A key code of 0 leaves
// that place unbound.
struct strDefaultBinding {
    int32_t command;
    int32_t primary;
    int32_t secondary;
};

// One key may serve several commands: code 44 is bound to 32 and 80, and code 63 to 66 and 87. A
// key therefore does not identify a single command.
constexpr strDefaultBinding DEFAULT_BINDINGS[] = {
    {1, 42, 0},    // left Shift
    {3, 17, 200},  // W, Up
    {4, 31, 208},  // S, Down
    {5, 30, 203},  // A, Left
    {6, 32, 205},  // D, Right
    {8, 57, 0},    // Space
    {9, 38, 0},    // L
    {CMD_CONSOLE, KEY_GRAVE, 0},
    {11, KEY_ESCAPE, 0},
    {12, 68, 0},   // F10
    {13, 66, 0},   // F8
    {14, 257, 0},  // mouse button 1
    {16, 46, 0},   // C
    {17, 50, 0},   // M
    {18, 18, 0},   // E
    {19, 35, 0},   // H
    {20, 19, 0},   // R
    {21, 33, 0},   // F
    {22, 47, 0},   // V
    {23, 20, 0},   // T
    {24, 34, 0},   // G
    {25, 28, 0},   // Enter
    {32, 44, 0},   // Z
    {33, 16, 0},   // Q
    {35, 2, 0}, {36, 3, 0}, {37, 4, 0}, {38, 5, 0},   // 1-4
    {64, 199, 0},  // Home
    {65, 207, 0},  // End
    {66, 63, 0},   // F5
    {67, 67, 0},   // F9
    {68, 65, 0},   // F7
    {80, 44, 0},   // Z
    {83, 59, 0}, {84, 60, 0}, {85, 61, 0}, {86, 62, 0},   // F1-F4
    {87, 63, 0},   // F5
    {88, 64, 0},   // F6
    {89, 65, 0},   // F7
    {90, 66, 0},   // F8
};

// Little-endian fields of an image in memory.
class FieldReader {
public:
    // The bytes are borrowed, not copied, and must outlive the reader.
    FieldReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool Int(int32_t* value)
    {
        // The position never passes the size, so this unsigned subtraction cannot wrap. A failed
        // read changes neither the value nor the position.
        if (m_Size - m_Pos < 4)
            return false;
        // Built byte by byte, so neither the alignment of the data nor the machine's byte order
        // matters: 23, 0, 0, 0 gives 23.
        const uint8_t* p = m_Data + m_Pos;
        *value = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                      (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
        m_Pos += 4;
        return true;
    }
    bool Float(float* value)
    {
        int32_t bits = 0;
        if (!Int(&bits))
            return false;
        // Copies the bit pattern; a cast would convert the integer's value instead.
        std::memcpy(value, &bits, sizeof(*value));
        return true;
    }
    bool Bool(uint8_t* value)
    {
        if (m_Pos >= m_Size)
            return false;
        *value = m_Data[m_Pos++] ? 1 : 0;
        return true;
    }
    size_t Used() const { return m_Pos; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Pos = 0;
};

// The counterpart of FieldReader. It has no bounds check, so the buffer must hold everything that
// is written to it.
class FieldWriter {
public:
    explicit FieldWriter(uint8_t* out) : m_Out(out) {}
    void Int(int32_t value)
    {
        // Unsigned, so the shifts are well defined for negative values too. Key code 387 is
        // written as 131, 1, 0, 0.
        const uint32_t v = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            m_Out[m_Pos++] = static_cast<uint8_t>(v >> (8 * i));
    }
    void Float(float value)
    {
        int32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        Int(bits);
    }
    void Bool(uint8_t value) { m_Out[m_Pos++] = value ? 1 : 0; }
    size_t Used() const { return m_Pos; }

private:
    uint8_t* m_Out;
    size_t m_Pos = 0;
};

// Gathers what one file holds from two places: the bindings from the manager and the options from
// g_Settings.
strKeysFile FromSettings(const CCommandMgr& mgr)
{
    const strEngineSettings& s = g_Settings;
    strKeysFile f{};
    std::memcpy(f.bindings, mgr.m_Bindings, sizeof(f.bindings));
    f.MouseFlag = s.MouseFlag;
    f.MSensitivity = s.MSensitivity;
    f.MSmoothness = s.MSmoothness;
    f.MusicEnabled = s.MusicEnabled;
    f.sound = s.sound;
    f.KeysOption1 = s.KeysOption1;
    f.MusicVolume = s.MusicVolume;
    f.SoundVolume = s.SoundVolume;
    // BuildKeysFile writes the optional fields without looking at these flags; they are set so
    // that the record describes the full file.
    f.hasBrightness = f.hasKeysOption2 = f.hasKeysFactor = true;
    f.Brightness = s.Brightness;
    f.KeysOption2 = s.KeysOption2;
    f.KeysFactor = s.KeysFactor;
    return f;
}

void ToSettings(const strKeysFile& f, CCommandMgr* mgr)
{
    strEngineSettings& s = g_Settings;
    // Copied without a check, because ParseKeysFile has already refused any code outside the
    // table.
    std::memcpy(mgr->m_Bindings, f.bindings, sizeof(f.bindings));
    s.MSensitivity = f.MSensitivity;
    s.MSmoothness = f.MSmoothness;
    s.MusicEnabled = f.MusicEnabled;
    s.sound = f.sound;
    s.KeysOption1 = f.KeysOption1;
    s.MusicVolume = f.MusicVolume;
    s.SoundVolume = f.SoundVolume;
    // A missing value becomes 1.0, which the next test turns into 0.5; a stored 0.7 passes
    // unchanged.
    s.Brightness = f.hasBrightness ? f.Brightness : MISSING_BRIGHTNESS;
    if (s.Brightness < MIN_BRIGHTNESS || s.Brightness >= MAX_BRIGHTNESS)
        s.Brightness = DEFAULT_BRIGHTNESS;
    // Kept from older versions of the options: the flag never survives a load.
    s.MouseFlag = 0;
    // The two last fields differ when absent: KeysOption2 becomes 1, while KeysFactor keeps the
    // value g_Settings already has.
    s.KeysOption2 = f.hasKeysOption2 ? f.KeysOption2 : 1;
    if (f.hasKeysFactor)
        s.KeysFactor = f.KeysFactor;
}

// The defaults, written back over a missing or refused file.
void ReplaceWithDefaults(CCommandMgr* mgr)
{
    // Resets only the key names and bindings. The mouse, sound and brightness options keep their
    // current values, and SaveKeys writes those into the new file.
    mgr->SetDefaults();
    mgr->SaveKeys();
}

} // namespace

EKeysFileResult ParseKeysFile(const uint8_t* data, size_t size, strKeysFile* out, int32_t* badCode,
                              size_t* bytesUsed)
{
    FieldReader in(data, size);
    strKeysFile f{};
    int32_t version = 0;
    *bytesUsed = 0;
    // Tested before the length, so an empty or three-byte file counts as WrongVersion with 0 bytes
    // used, and a file of another version reports 4.
    if (!in.Int(&version) || version != KEYS_CFG_VERSION) {
        *bytesUsed = in.Used();
        return EKeysFileResult::WrongVersion;
    }
    // Everything up to SoundVolume must be there.
    if (size < KEYS_CFG_MIN_BYTES)
        return EKeysFileResult::CutShort;
    // The read results can be ignored from here through SoundVolume: 4 bytes of version, 388 x 8 =
    // 3,104 of bindings and 20 of options make exactly the 3,128 bytes checked above.
    for (auto& binding : f.bindings) {
        for (int32_t& code : binding) {
            in.Int(&code);
            // Codes index m_KeyStates and m_KeyNames, so one bad code refuses the file. *out is
            // not written until every field has been read, so the caller never gets half a set.
            if (code < 0 || code >= MAX_KEY_CODES) {
                *badCode = code;
                *bytesUsed = in.Used();
                return EKeysFileResult::BadKeyCode;
            }
        }
    }
    in.Bool(&f.MouseFlag);
    in.Float(&f.MSensitivity);
    in.Float(&f.MSmoothness);
    in.Bool(&f.MusicEnabled);
    in.Bool(&f.sound);
    in.Bool(&f.KeysOption1);
    in.Float(&f.MusicVolume);
    in.Float(&f.SoundVolume);
    // The tail ends at 3,132, 3,133 and 3,137 bytes. Each field is tried only if the one before it
    // was there: with 3,130 bytes Brightness fails, and without the && its first leftover byte
    // would be taken for KeysOption2.
    f.hasBrightness = in.Float(&f.Brightness);
    f.hasKeysOption2 = f.hasBrightness && in.Bool(&f.KeysOption2);
    f.hasKeysFactor = f.hasKeysOption2 && in.Float(&f.KeysFactor);
    *bytesUsed = in.Used();
    *out = f;
    return EKeysFileResult::Ok;
}

// The order and widths must match ParseKeysFile field by field, since the format carries no names
// or lengths. Together the fields fill the buffer exactly, so a new field also needs new size
// constants.
void BuildKeysFile(const strKeysFile& f, uint8_t out[KEYS_CFG_BYTES])
{
    FieldWriter w(out);
    w.Int(KEYS_CFG_VERSION);
    for (const auto& binding : f.bindings)
        for (const int32_t code : binding)
            w.Int(code);
    w.Bool(f.MouseFlag);
    w.Float(f.MSensitivity);
    w.Float(f.MSmoothness);
    w.Bool(f.MusicEnabled);
    w.Bool(f.sound);
    w.Bool(f.KeysOption1);
    w.Float(f.MusicVolume);
    w.Float(f.SoundVolume);
    w.Float(f.Brightness);
    w.Bool(f.KeysOption2);
    w.Float(f.KeysFactor);
}

const char* GetKeysPath()
{
    if (g_UserFolder[0]) {
        std::snprintf(s_KeysPath, sizeof(s_KeysPath), "%s\\save\\keys.cfg", g_UserFolder);
        // Opened only to find out whether it exists. The fallback path below is returned untested,
        // so the caller must still handle a failed open.
        if (FILE* file = plat::OpenFile(s_KeysPath, "rb")) {
            std::fclose(file);
            return s_KeysPath;
        }
    }
    std::snprintf(s_KeysPath, sizeof(s_KeysPath), "save\\keys.cfg");
    return s_KeysPath;
}

void CCommandMgr::SetDefaults()
{
    // Leaves the codes without an entry with an empty name, and supplies the terminator for the
    // one-character digit names below.
    std::memset(m_KeyNames, 0, sizeof(m_KeyNames));
    // The remainder puts 0 after 9: digit 0 gives code 2 the name "1", and digit 9 gives code 11
    // the name "0".
    for (int digit = 0; digit < 10; ++digit) {
        // Codes 2-10 are the keys 1-9, code 11 the key 0.
        m_KeyNames[2 + digit][0] = static_cast<char>('0' + (digit + 1) % 10);
    }
    // Texts from the language files longer than a name are cut to 63 characters.
    for (const strKeyName& name : KEY_NAMES)
        std::snprintf(m_KeyNames[name.code], KEY_NAME_CHARS, "%s", TextMgr.GetText(name.text));
    const char* button = TextMgr.GetText(">CMDJButton");
    // Buttons are numbered from 0 in the names, so code 260 ends in "0" and code 387 in "127".
    for (int n = 0; n < JOYSTICK_BUTTON_KEYS; ++n)
        std::snprintf(m_KeyNames[FIRST_JOYSTICK_KEY + n], KEY_NAME_CHARS, "%s %i", button, n);

    // Commands missing from the table end up unbound instead of keeping an earlier binding.
    std::memset(m_Bindings, 0, sizeof(m_Bindings));
    for (const strDefaultBinding& b : DEFAULT_BINDINGS) {
        m_Bindings[b.command][0] = b.primary;
        m_Bindings[b.command][1] = b.secondary;
    }
}

void CCommandMgr::LoadKeys()
{
    FILE* file = plat::OpenFile(GetKeysPath(), "rb");
    if (!file) {
        ReplaceWithDefaults(this);
        return;
    }
    // The format's bytes at most: anything after them is never read.
    uint8_t image[KEYS_CFG_BYTES];
    // A short read is no error here; ParseKeysFile judges the file by the number of bytes that
    // arrived.
    const size_t size = std::fread(image, 1, sizeof(image), file);
    std::fclose(file);

    // Left unset on purpose: it is filled only when the result is Ok, and only that case reads it.
    strKeysFile fields;
    int32_t badCode = 0;
    size_t used = 0;
    const EKeysFileResult result = ParseKeysFile(image, size, &fields, &badCode, &used);
    // Counts the bytes the parser used, not those read from the disk: a bad code in the very first
    // binding adds 8.
    SaveBytesRead += static_cast<uint32_t>(used);
    switch (result) {
    case EKeysFileResult::Ok:
        // Replaces the bindings and options but not m_KeyNames, which SetDefaults fills.
        ToSettings(fields, this);
        return;
    case EKeysFileResult::WrongVersion:
        break;
    case EKeysFileResult::CutShort:
        LogInt("keys.cfg is cut short, defaults used; bytes: ", static_cast<int32_t>(size));
        break;
    case EKeysFileResult::BadKeyCode:
        LogInt("keys.cfg holds a key code out of range, defaults used: ", badCode);
        break;
    }
    ReplaceWithDefaults(this);
}

void CCommandMgr::SaveKeys()
{
    // Without a per-user folder there is nowhere to save: the game folder's
    // copy is only ever read.
    if (!g_UserFolder[0])
        return;
    char path[KEYS_PATH_CHARS];
    char temp[KEYS_PATH_CHARS];
    std::snprintf(path, sizeof(path), "%s\\save\\keys.cfg", g_UserFolder);
    // In the same folder as the target, so the final rename does not have to move data between
    // drives.
    std::snprintf(temp, sizeof(temp), "%s\\save\\keys.cfg.tmp", g_UserFolder);

    uint8_t image[KEYS_CFG_BYTES];
    BuildKeysFile(FromSettings(*this), image);
    FILE* file = plat::OpenFile(temp, "wb");
    if (!file)
        return;
    // The new file replaces the old one only once it is whole.
    bool written = std::fwrite(image, 1, sizeof(image), file) == sizeof(image);
    SaveBytesWritten += static_cast<uint32_t>(sizeof(image));
    // The call stands to the left of && so that it runs even after a failed write. The same order
    // below makes sure the file is closed in every case.
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    // The file is closed by now, since Windows normally refuses to rename an open one. An
    // incomplete temporary file never reaches the rename, so the previous keys.cfg stays as it
    // was.
    if (!written || !plat::RenameFile(temp, path)) {
        Console.Print("Failed to save keys.cfg");
        plat::RemoveFile(temp);
    }
}
