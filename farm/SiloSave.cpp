// The saved game's section 12: the silos' bins, upgrades and contents.
//
//   int32 count of registered silos; 0 when none is registered or the first
//         table entry has no object, and then nothing follows
//   then for each of the 16 table entries:
//     byte  1 when the entry has a silo object, 0 when free (nothing follows)
//     int32 n, n characters: the silo object's name, without terminator
//     6 x (int32 level -1..3, float contents) for bins 0-5 (goods kinds 0-5)
//     4 x float: the contents of goods kinds 6, 7, 8 and 9
//
// Every int32 and float adds 4 to the stream's byte counter and the name its
// length field and characters; the entry's flag byte is not counted.
#include "farm/SiloMgr.h"

#include "core/base/Log.h"
#include "core/base/SaveStream.h"
#include "core/base/TextCase.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"

#include <cstdio>

namespace {

constexpr int SILO_OTHER_GOODS = SILO_GOODS - SILO_BINS;   // kinds 6-9
constexpr size_t SILO_NAME_CHARS = SAVE_STRING_CHARS + 1;

// The entry's flag byte, outside the byte counter.
bool WriteEntryFlag(FILE* file, uint8_t flag) { return std::fwrite(&flag, 1, 1, file) == 1; }
bool ReadEntryFlag(FILE* file, uint8_t* flag) { return std::fread(flag, 1, 1, file) == 1; }

// The registered silo whose object has the name (ignoring case), -1 when none.
int32_t FindEntryByName(const char* name)
{
    for (uint32_t i = 0; i < SiloMgr::m_dwSilo && i < static_cast<uint32_t>(MAX_SILO); ++i) {
        const HOBJECT silo = SiloMgr::m_Silos[i].hSilo;
        if (silo && StrCmpNoCase(silo->szName, name) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// What the section holds of one entry.
struct strSavedSilo {
    char szName[SILO_NAME_CHARS] = {};
    int32_t iLevel[SILO_BINS] = {};
    float fBins[SILO_BINS] = {};
    float fOther[SILO_OTHER_GOODS] = {};
};

bool ReadSavedValues(FILE* file, strSavedSilo* saved)
{
    for (int b = 0; b < SILO_BINS; ++b)
        if (!ReadInt32(&saved->iLevel[b], file) || !ReadFloat(&saved->fBins[b], file))
            return false;
    for (float& value : saved->fOther)
        if (!ReadFloat(&value, file))
            return false;
    return true;
}

void ApplySaved(const strSavedSilo& saved)
{
    const int32_t index = FindEntryByName(saved.szName);
    if (index < 0) {
        LogLine("Nie znalazlem zarejestrowanego");
        return;
    }
    LogLine("Znalazlem silo, ustawiam.");
    strSilo& silo = SiloMgr::m_Silos[index];
    for (int b = 0; b < SILO_BINS; ++b) {
        const int32_t level = saved.iLevel[b];
        if (level < 0 || level >= SILO_UPGRADES)
            continue;
        SiloMgr::Dokup(silo.hSilo, b, level);
        LogInt("Upgrade ", level);
        silo.fContents[b] = saved.fBins[b];
        LogFloat("Zawartosc ", silo.fContents[b]);
    }
    for (int k = 0; k < SILO_OTHER_GOODS; ++k) {
        silo.fContents[SILO_BINS + k] = saved.fOther[k];
        LogFloat("Zawartosc ", saved.fOther[k]);
    }
}

} // namespace

bool SiloMgr::Save(FILE* file)
{
    if (!file)
        return false;
    const int32_t count = m_dwSilo == 0 || !m_Silos[0].hSilo ? 0 : static_cast<int32_t>(m_dwSilo);
    bool ok = WriteInt32(file, count);
    if (count == 0)
        return ok;
    for (const strSilo& silo : m_Silos) {
        ok = WriteEntryFlag(file, silo.hSilo ? 1 : 0) && ok;
        if (!silo.hSilo)
            continue;
        LogStr2("Zapisuje silo ", silo.hSilo->szName);
        ok = WriteString(file, silo.hSilo->szName) && ok;
        for (int b = 0; b < SILO_BINS; ++b) {
            ok = WriteInt32(file, silo.iLevel[b]) && ok;
            LogUnsigned("upgrade ", static_cast<uint32_t>(silo.iLevel[b]));
            ok = WriteFloat(file, silo.fContents[b]) && ok;
            LogFloat("Zawartosc ", silo.fContents[b]);
        }
        for (int k = SILO_BINS; k < SILO_GOODS; ++k) {
            ok = WriteFloat(file, silo.fContents[k]) && ok;
            LogFloat("Zawartosc ", silo.fContents[k]);
        }
    }
    return ok;
}

bool SiloMgr::Load(FILE* file)
{
    int32_t count = 0;
    if (!ReadInt32(&count, file))
        return false;
    if (count == 0)
        return true;
    LogLine("SiloMgr.Load");
    for (int entry = 0; entry < MAX_SILO; ++entry) {
        uint8_t flag = 0;
        if (!ReadEntryFlag(file, &flag))
            return false;
        if (flag == 0)
            continue;
        strSavedSilo saved;
        if (!ReadString(file, saved.szName, sizeof(saved.szName)))
            return false;
        LogStr4("Odczytano nazwe obiektu silosa ", "\"", saved.szName, "\"");
        const HOBJECT object = Engine.FindObjectByName(saved.szName, false, false);
        LogLine(object ? "Jest hObject" : "Brak hObject");
        RegisterSilo(object);
        LogLine("Po first update");
        if (!ReadSavedValues(file, &saved))
            return false;
        LogStr2("odczytalem silo ", saved.szName);
        ApplySaved(saved);
    }
    LogLine("exit SiloMgr.Load");
    return true;
}
