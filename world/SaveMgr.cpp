// The save manager's slot paths, requests, countdown, peek and delete, and
// the table of the owners' sections.
#include "world/SaveMgr.h"

#include "core/app/App.h"
#include "core/base/SaveStream.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "environment/Env.h"
#include "environment/GroundMgr.h"
#include "farm/AnimalMgr.h"
#include "farm/FBMgr.h"
#include "farm/PlantMgr.h"
#include "farm/RuchAI.h"
#include "farm/SiloMgr.h"
#include "farm/Stations.h"
#include "farm/TreeDefs.h"
#include "physics/Physics.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "ui/Menu.h"
#include "ui/TaskNews.h"
#include "world/GameState.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"
#include "world/QuestSystem.h"

#include <cstdio>

namespace {

// Row order is file order. WriteStream's first loop stops at the first number above 19 and a later
// loop writes the rest, so rows up to 19 must stay ahead of 25. The stream has no markers or
// lengths, so moving a row makes existing saves unreadable. The lambdas capture nothing, which
// lets them convert to plain function pointers.
constexpr strSaveSection OWNER_SECTIONS[SAVE_OWNER_SECTIONS] = {
    {8, "game object", [](FILE* f) { return MainGame.Save(f); }, [](FILE* f) { return MainGame.Load(f); }},
    {9, "animals", CAnimalMgr::Save, CAnimalMgr::Load},
    {10, "physics", [](FILE* f) { return Physics.Save(f); }, [](FILE* f) { return Physics.Load(f); }},
    {11, "player", [](FILE* f) { return Player.Save(f); }, [](FILE* f) { return Player.Load(f); }},
    {12, "silos", SiloMgr::Save, SiloMgr::Load},
    {13, "ground decals", [](FILE* f) { return g_PGroundMgr.Save(f); }, [](FILE* f) { return g_PGroundMgr.Load(f); }},
    {14, "task news", TaskNews::Save, TaskNews::Load},
    {15, "stations", CStations::Save, CStations::Load},
    {16, "fields", [](FILE* f) { return PlantMgr.Save(f); }, [](FILE* f) { return PlantMgr.Load(f); }},
    {17, "seedling stock", TreeDefs::Save, TreeDefs::Load},
    {18, "quests", QuestSystem::Save, QuestSystem::Load},
    {19, "environment", [](FILE* f) { return Env.Save(f); }, [](FILE* f) { return Env.Load(f); }},
    {25, "building levels", [](FILE* f) { return g_FBMgr.SaveUpgradeLevels(f); },
     [](FILE* f) { return g_FBMgr.LoadUpgradeLevels(f); }},
};

// A writable copy of the constant table, filled on the first SaveOwnerSections call.
strSaveSection s_OwnerSections[SAVE_OWNER_SECTIONS] = {};
bool s_bOwnerSectionsSet = false;

// The slot's digits: the profile index (-1 when none is selected) and the mode.
int ProfileDigit() { return ProfileMgr.m_CurrentIndex; }
int ModeDigit() { return g_GameState.FreePlayFlag; }

// The per-user file when it can be opened, else the game folder's.
const char* SlotPath(char* buffer, size_t size, const char* suffix, bool forReading)
{
    // The buffer is filled even when this returns false, so a path for writing is returned without
    // a per-user folder too.
    const bool user = SaveMgr.GetUserSlotPath(suffix, buffer, size);
    if (!forReading || (user && plat::FileExists(buffer)))
        return buffer;
    // Overwrites the per-user path in the same buffer. Profile 2 in mode 1 gives
    // "save\save21.sav"; with no profile and mode 0 it is "save\save-10.sav".
    std::snprintf(buffer, size, "save\\save%i%i%s", ProfileDigit(), ModeDigit(), suffix);
    return buffer;
}

void DeleteIfExists(const char* path)
{
    if (plat::FileExists(path))
        plat::RemoveFile(path);
}

} // namespace

// Rows changed through the returned pointer stay changed until ResetSaveOwnerSections, because the
// table is filled here only once.
strSaveSection* SaveOwnerSections()
{
    if (!s_bOwnerSectionsSet)
        ResetSaveOwnerSections();
    return s_OwnerSections;
}

void ResetSaveOwnerSections()
{
    for (int i = 0; i < SAVE_OWNER_SECTIONS; ++i)
        s_OwnerSections[i] = OWNER_SECTIONS[i];
    s_bOwnerSectionsSet = true;
}

CSaveMgr::CSaveMgr() = default;
CSaveMgr::~CSaveMgr() = default;

// The caller owns the returned file and closes it.
FILE* CSaveMgr::OpenSlotFileForReading(const char* suffix, char* path, size_t size) const
{
    return plat::OpenFile(SlotPath(path, size, suffix, true), "rb");
}

bool CSaveMgr::GetUserSlotPath(const char* suffix, char* path, size_t size) const
{
    // Formed even without a per-user folder, for the log lines.
    std::snprintf(path, size, "%s\\save\\save%i%i%s", g_UserFolder, ProfileDigit(), ModeDigit(), suffix);
    // An empty folder text means there is no per-user folder; the path already formed must then
    // not be used for files.
    return g_UserFolder[0] != 0;
}

const char* CSaveMgr::GetSavePath(bool forReading)
{
    // The next call overwrites this buffer. GetNamesPath has its own, so both paths can be held at
    // once.
    static char path[SAVE_PATH_CHARS];
    return SlotPath(path, sizeof(path), ".sav", forReading);
}

const char* CSaveMgr::GetNamesPath(bool forReading)
{
    static char path[SAVE_PATH_CHARS];
    return SlotPath(path, sizeof(path), ".sav.nms", forReading);
}

// Reads just the first two values in the order WriteStream puts them, version and then mode. A
// short file or another version gives -1, the same as a missing file.
int32_t CSaveMgr::PeekSave()
{
    FILE* file = plat::OpenFile(GetSavePath(true), "rb");
    if (!file)
        return -1;
    int32_t version = 0;
    int32_t mode = -1;
    const bool read = ReadInt32(&version, file) && ReadInt32(&mode, file);
    std::fclose(file);
    return read && version == SAVE_VERSION ? mode : -1;
}

// Asked at the request and again by Save, so a mission that fails during the countdown still
// prevents the write.
bool CSaveMgr::RefusesSaving() const
{
    return Engine.m_bScriptedCamera || Player.m_bTransition || g_GameState.GameFailed ||
           Panel.m_bWideScreen != 0;
}

void CSaveMgr::RequestSave()
{
    // A request made now is dropped, not delayed.
    if (RefusesSaving())
        return;
    // A second request while one is pending starts the countdown from 5 seconds again.
    m_bSavePending = 1;
    m_fCountdown = SAVE_COUNTDOWN;
    // The workers' and planes' work goes into the fields before the save.
    CRuchAI::FinishAllJobs();
}

void CSaveMgr::Update()
{
    if (!m_bSavePending)
        return;
    // The countdown stands still during a transition, while the hint below stays up.
    if (!Player.m_bTransition)
        m_fCountdown -= Engine.m_FrameTime;
    if (m_fCountdown > 0.0f) {
        HintBox("MSave", false);
        return;
    }
    const bool written = Save();
    // Cleared whether or not the write succeeded, so a failed save is not tried again each frame.
    m_bSavePending = 0;
    m_fCountdown = 0.0f;
    // Only a save that was written says so.
    if (written)
        HintBox("MSaved", false);
}

// Both copies have to go: reading falls back to the game folder, so a stream left there would show
// up as the slot's save again. Files with other suffixes are left alone.
void CSaveMgr::DeleteSave()
{
    char path[SAVE_PATH_CHARS];
    std::snprintf(path, sizeof(path), "save\\save%i%i.sav", ProfileDigit(), ModeDigit());
    DeleteIfExists(path);
    if (GetUserSlotPath(".sav", path, sizeof(path)))
        DeleteIfExists(path);
}

// The returned file belongs to its writer in m_SideFiles, and Save closes it; the caller only
// writes to it.
FILE* CSaveMgr::OpenSideFile(const char* path)
{
    if (!m_bWriting || !path)
        return nullptr;
    auto writer = std::make_unique<CSaveFileWriter>();
    if (!writer->Open(path)) {
        // Makes Save abandon the stream and every side file, even if the caller ignores the null.
        m_bSideFileFailed = true;
        return nullptr;
    }
    // Fetched before the move, which leaves writer empty.
    FILE* file = writer->File();
    m_SideFiles.push_back(std::move(writer));
    return file;
}
