// The quest section of a saved game (the current command by its id, the
// warzones, the flags and timers) and the names file ".sav.nms" with the
// names for the next bought combine and tractor.
#include "world/QuestSystem.h"

#include "core/base/SaveStream.h"
#include "core/console/Console.h"
#include "platform/os/Os.h"
#include "world/SaveMgr.h"

#include <cstring>

namespace {

constexpr size_t WARZONE_BYTES = 1 + WARZONE_NAME + 4;
static_assert(WARZONE_BYTES == 520, "stored warzone record");

bool WriteWarzone(FILE* file, const strWarzone& zone)
{
    bool ok = WriteBool(file, zone.bActive != 0);
    ok = WriteBytes(file, zone.szName, sizeof(zone.szName)) && ok;
    return WriteFloat(file, zone.fRadius) && ok;
}

bool ReadWarzone(FILE* file, strWarzone* zone)
{
    bool active = false;
    if (!ReadBool(&active, file) || !ReadBytes(zone->szName, file, sizeof(zone->szName)) ||
        !ReadFloat(&zone->fRadius, file))
        return false;
    zone->bActive = active;
    // Read raw: the name ends within its field.
    zone->szName[WARZONE_NAME - 1] = 0;
    return true;
}

} // namespace

bool QuestSystem::Save(FILE* file)
{
    const strQuestSystem& q = g_QuestSystem;
    bool ok = WriteBool(file, q.pCurrent != nullptr);
    if (q.pCurrent)
        ok = WriteInt32(file, q.pCurrent->id) && ok;
    for (const strWarzone& zone : q.Warzones)
        ok = WriteWarzone(file, zone) && ok;
    ok = WriteBool(file, q.bActive) && ok;
    ok = WriteBool(file, q.bFailOnShot) && ok;
    ok = WriteBool(file, q.bShotTaken) && ok;
    ok = WriteFloat(file, q.fShotTimer) && ok;
    ok = WriteFloat(file, q.fShotLimit) && ok;
    ok = WriteFloat(file, q.fWaitTimer) && ok;

    // The names file is one of the save's side files.
    FILE* names = SaveMgr.OpenSideFile(SaveMgr.GetNamesPath(false));
    if (!names)
        return false;
    ok = WriteString(names, q.szBoughtCombineName) && ok;
    return WriteString(names, q.szBoughtTractorName) && ok;
}

bool QuestSystem::Load(FILE* file)
{
    strQuestSystem& q = g_QuestSystem;
    bool hasCurrent = false;
    if (!ReadBool(&hasCurrent, file))
        return false;
    if (hasCurrent) {
        int32_t id = 0;
        if (!ReadInt32(&id, file))
            return false;
        q.pCurrent = nullptr;
        for (QuestCommand* c = q.pHead; c; c = c->next)
            if (c->id == id) {
                q.pCurrent = c;
                break;
            }
    }
    for (strWarzone& zone : q.Warzones)
        if (!ReadWarzone(file, &zone))
            return false;
    bool active = false, failOnShot = false, shotTaken = false;
    if (!ReadBool(&active, file) || !ReadBool(&failOnShot, file) || !ReadBool(&shotTaken, file) ||
        !ReadFloat(&q.fShotTimer, file) || !ReadFloat(&q.fShotLimit, file) || !ReadFloat(&q.fWaitTimer, file))
        return false;
    q.bActive = active;
    q.bFailOnShot = failOnShot;
    q.bShotTaken = shotTaken;

    // The names file, when there is one.
    // The names file, when there is one; a damaged one keeps the names as
    // they were (the stream itself is whole).
    const char* path = SaveMgr.GetNamesPath(true);
    if (FILE* names = plat::OpenFile(path, "rb")) {
        char combine[QUEST_MACHINE_NAME] = {};
        char tractor[QUEST_MACHINE_NAME] = {};
        const bool read = ReadString(names, combine, sizeof(combine)) && ReadString(names, tractor, sizeof(tractor));
        std::fclose(names);
        if (read) {
            std::memcpy(q.szBoughtCombineName, combine, sizeof(combine));
            std::memcpy(q.szBoughtTractorName, tractor, sizeof(tractor));
        } else {
            LogStr2("Damaged save names file ", path);
        }
    }
    return true;
}
