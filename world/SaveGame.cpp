// Writing a saved game: the stream's sections in their order, then the side
// files, all through temporary files renamed only once every one is whole.
#include "world/SaveMgr.h"

#include "core/actions/ActionContext.h"
#include "core/base/SaveStream.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "farm/FBMgr.h"
#include "platform/os/Os.h"
#include "world/GameAI.h"
#include "world/GameState.h"

#include <chrono>
#include <cstring>

namespace {

constexpr int MOUSE_BUTTON_BYTES = 4;

// Section 6: the local time as eight little-endian uint16 (year, month, day
// of week, day, hour, minute, second, milliseconds).
bool WriteSaveTime(FILE* file)
{
    const plat::LocalTime t = plat::GetLocalTime();
    const std::chrono::year_month_day date{std::chrono::year{t.year}, std::chrono::month{static_cast<unsigned>(t.month)},
                                           std::chrono::day{static_cast<unsigned>(t.day)}};
    const unsigned weekday = date.ok() ? std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding() : 0;
    const int fields[8] = {t.year, t.month, static_cast<int>(weekday), t.day, t.hour, t.minute, t.second, t.millisecond};
    uint8_t bytes[16];
    for (int i = 0; i < 8; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(fields[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(fields[i] >> 8);
    }
    return WriteBytes(file, bytes, sizeof(bytes));
}

const char* LevelText()
{
    const strAILevel* level = GameAI::SelectedLevel();
    return level ? level->levelD : "";
}

} // namespace

bool CSaveMgr::WriteStream(FILE* file)
{
    bool ok = WriteInt32(file, SAVE_VERSION);
    ok = WriteInt32(file, g_GameState.FreePlayFlag) && ok;
    ok = WriteInt32(file, g_Settings.Difficulty) && ok;
    ok = WriteString(file, Engine.m_CurrentWorld) && ok;
    ok = WriteString(file, LevelText()) && ok;
    ok = WriteSaveTime(file) && ok;
    ok = WriteGameState(file, g_GameState) && ok;

    const strSaveSection* sections = SaveOwnerSections();
    // Sections 8 to 19; each section's counter starts at 0.
    for (int i = 0; i < SAVE_OWNER_SECTIONS && sections[i].number <= 19; ++i) {
        SaveBytesWritten = 0;
        ok = sections[i].write(file) && ok;
    }
    SaveBytesWritten = 0;
    ok = WriteString(file, g_ActionContext.szDirectionPointer) && ok;
    // The snapshot with its button bytes written as 0; the live mouse state
    // is not touched.
    SaveBytesWritten = 0;
    uint8_t mouse[SAVE_MOUSE_BYTES];
    std::memcpy(mouse, m_MouseSnapshot, sizeof(mouse));
    std::memset(mouse, 0, MOUSE_BUTTON_BYTES);
    ok = WriteBytes(file, mouse, sizeof(mouse)) && ok;
    SaveBytesWritten = 0;
    ok = WriteInt32(file, g_Settings.Difficulty) && ok;
    SaveBytesWritten = 0;
    ok = WriteFloat(file, g_Settings.GlobalTimeSpeed) && ok;
    SaveBytesWritten = 0;
    ok = WriteBool(file, g_Settings.DrawSkylightLitObjects) && ok;
    ok = WriteBool(file, g_Settings.DrawAmbientLitObjects) && ok;
    ok = WriteBool(file, g_Settings.UseSkyLight) && ok;
    for (int i = 0; i < SAVE_OWNER_SECTIONS; ++i) {
        if (sections[i].number <= 19)
            continue;
        SaveBytesWritten = 0;
        ok = sections[i].write(file) && ok;
    }
    return ok;
}

bool CSaveMgr::Save()
{
    if (RefusesSaving())
        return false;
    char path[SAVE_PATH_CHARS];
    CSaveFileWriter stream;
    if (!GetUserSlotPath(".sav", path, sizeof(path)) || !stream.Open(path)) {
        LogStr2("Can't open save output file ", path);
        return false;
    }

    m_bWriting = 1;
    m_bSideFileFailed = false;
    m_SideFiles.clear();
    if (!WriteStream(stream.File()))
        stream.Fail();
    bool whole = stream.Close();
    // The fruit buildings' side file follows the closed stream.
    whole = whole && g_FBMgr.Save();
    for (auto& side : m_SideFiles)
        whole = side->Close() && whole;
    whole = whole && !m_bSideFileFailed;

    // The stream replaces the old one first, then each side file; nothing
    // replaces anything unless every file was written whole.
    if (whole && stream.Replace()) {
        for (auto& side : m_SideFiles)
            if (!side->Replace())
                LogStr2("Can't write save file ", side->TargetPath().c_str());
    } else {
        stream.Abandon();
        for (auto& side : m_SideFiles)
            side->Abandon();
        whole = false;
        LogStr2("Can't write save file ", path);
    }
    m_SideFiles.clear();
    m_bWriting = 0;
    return whole;
}
