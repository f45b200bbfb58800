// Names and identities of engine objects: the name prefixes of
// "save\NamePrefixes.cfg", unique names, and `Pesel` in the save stream.
#include "core/engine/Engine.h"

#include "core/base/SaveStream.h"
#include "core/console/Console.h"
#include "platform/os/Os.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* NAME_PREFIXES_FILE = "save\\NamePrefixes.cfg";
constexpr int NAME_PREFIX_BYTES = 4;
constexpr int NAME_PREFIX_COUNT = 4;
constexpr char DEFAULT_NAME_PREFIXES[NAME_PREFIX_COUNT][NAME_PREFIX_BYTES] = {"m", "sm", "l", "spr"};

// The file is a raw image of the member, 4 prefixes of 4 bytes, so the copies and the write below
// rely on this size.
static_assert(sizeof(EEngine::m_NamePrefixes) == NAME_PREFIX_COUNT * NAME_PREFIX_BYTES, "16-byte prefix file");

} // namespace

void EEngine::LoadNamePrefixes()
{
    if (FILE* file = plat::OpenFile(NAME_PREFIXES_FILE, "rb")) {
        // Read into a local array first, so a short file never leaves the member half overwritten.
        char bytes[NAME_PREFIX_COUNT][NAME_PREFIX_BYTES];
        const bool whole = ReadBytes(bytes, file, sizeof(bytes));
        std::fclose(file);
        if (whole) {
            // Each prefix holds at most three characters: a full 4-byte text
            // is cut so it always ends in its zero byte.
            std::memcpy(m_NamePrefixes, bytes, sizeof(bytes));
            for (char* prefix : m_NamePrefixes)
                prefix[NAME_PREFIX_BYTES - 1] = 0;
            return;
        }
        // A short file is reported and left on disk as it is; only an absent one is written anew
        // below.
        Console.Print("save\\NamePrefixes.cfg too short, default prefixes used");
        std::memcpy(m_NamePrefixes, DEFAULT_NAME_PREFIXES, sizeof(m_NamePrefixes));
        return;
    }
    std::memcpy(m_NamePrefixes, DEFAULT_NAME_PREFIXES, sizeof(m_NamePrefixes));
    // The defaults are already in memory, so failing to create the file costs nothing but the
    // file.
    if (FILE* file = plat::OpenFile(NAME_PREFIXES_FILE, "wb")) {
        std::fwrite(m_NamePrefixes, 1, sizeof(m_NamePrefixes), file);
        SaveBytesWritten += sizeof(m_NamePrefixes);
        std::fclose(file);
    }
}

void EEngine::MakeObjectName(HOBJECT object, int32_t number)
{
    if (!object)
        return;
    // The old name is cleared before the search, or the object could find itself and count its own
    // name as taken. An empty name never matches.
    object->szName[0] = 0;
    const char* prefix = "";
    switch (object->ObjectType) {
    case OBJECT_MESH: prefix = m_NamePrefixes[0]; break;
    case OBJECT_SKINMESH: prefix = m_NamePrefixes[1]; break;
    case OBJECT_LIGHT: prefix = m_NamePrefixes[2]; break;
    case OBJECT_SPRITE: prefix = m_NamePrefixes[3]; break;
    // Other kinds, such as projectors, get no prefix, so number 7 gives "0007".
    default: break;
    }
    char candidate[OBJECT_NAME];
    // Counts up from the given number until no searched object has the name: with prefix "m" and
    // number 7, if "m0007" is taken, "m0008" is tried. Four digits are a minimum width, so 12345
    // gives "m12345".
    for (;; ++number) {
        std::snprintf(candidate, sizeof(candidate), "%s%04d", prefix, number);
        if (!FindObjectByName(candidate, false, false))
            break;
    }
    std::memcpy(object->szName, candidate, sizeof(candidate));
}

bool WritePesel(FILE* file, const strPesel* pesel)
{
    if (!file || !pesel)
        return false;
    bool ok = WriteInt32(file, static_cast<int32_t>(pesel->dwTime));
    // The write stands left of && so it is still attempted after an earlier failure, while ok
    // remembers that failure.
    ok = WriteInt32(file, static_cast<int32_t>(pesel->dwRand)) && ok;
    return WriteInt32(file, static_cast<int32_t>(pesel->dwSlot)) && ok;
}

bool ReadPesel(FILE* file, strPesel* pesel)
{
    if (!file || !pesel)
        return false;
    // All three values are read before *pesel is assigned, so a failed read leaves the caller's
    // identity unchanged. The order must match WritePesel: time, rand, slot.
    int32_t values[3];
    for (int32_t& value : values)
        if (!ReadInt32(&value, file))
            return false;
    *pesel = strPesel{static_cast<uint32_t>(values[0]), static_cast<uint32_t>(values[1]),
                      static_cast<uint32_t>(values[2])};
    return true;
}
