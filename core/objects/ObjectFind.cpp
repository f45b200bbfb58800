// Finding engine objects by name, identity and file.
//
// Every find is a scan in slot order over the live part of each slot range
// (up to its high-water mark; sprites are never searched), so it always gives
// the first match, whatever was written into the records directly. The scan
// reads only the first line of each record, where the identity fields lie,
// and asks for the records ahead of it early so memory latency overlaps.
#include "core/engine/Engine.h"

#include "core/base/TextCase.h"
#include "core/objects/FinalizeObject.h"
#include "core/objects/ObjectSlots.h"
#include "physics/Physics.h"

namespace {

inline char FoldAZ(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

// `folded` is the wanted name with a-z already folded; equal ignoring the case of A-Z.
inline bool NameEquals(const char* name, const char* folded)
{
    for (int i = 0; i < OBJECT_NAME; ++i) {
        const char c = FoldAZ(name[i]);
        if (c != folded[i])
            return false;
        if (c == 0)
            return true;
    }
    return false;   // a name field without its zero byte matches nothing
}

// The first live record in slot order that matches.
template <typename Match>
HOBJECT ScanSearched(const EEngine& engine, bool withProjectors, Match match)
{
    HOBJECT found = nullptr;
    WalkLiveSlots(engine, withProjectors, [&](const strObject& object) {
        if (!object.bActive || !match(object))
            return true;
        found = const_cast<HOBJECT>(&object);
        return false;
    });
    return found;
}

} // namespace

HOBJECT EEngine::FindObjectByName(const char* name, bool onlyDrawable, bool onlyVehicles) const
{
    if (!name || !name[0])
        return nullptr;   // an empty name never matches: objects with empty names are unnamed
    char folded[OBJECT_NAME];
    int length = 0;
    while (length < OBJECT_NAME - 1 && name[length]) {
        folded[length] = FoldAZ(name[length]);
        ++length;
    }
    if (name[length])
        return nullptr;   // longer than any name field holds
    folded[length] = 0;

    // Projectors are the one kind the drawable-only search leaves out.
    return ScanSearched(*this, !onlyDrawable, [&](const strObject& object) {
        if (!NameEquals(object.szName, folded))
            return false;
        if (onlyDrawable && object.ObjectType != OBJECT_MESH && object.ObjectType != OBJECT_LIGHT &&
            object.ObjectType != OBJECT_SKINMESH)
            return false;
        return !onlyVehicles || FindVehicleDsc(object.szFileName) != nullptr;
    });
}

HOBJECT EEngine::FindObjectByPesel(const strPesel* pesel) const
{
    if (!pesel)
        return nullptr;
    const strPesel wanted = *pesel;
    return ScanSearched(*this, true, [&](const strObject& object) { return object.Pesel == wanted; });
}

HOBJECT EEngine::FindOrAddMeshByFile(const char* fileName)
{
    if (!fileName || !fileName[0])
        return nullptr;
    for (int32_t slot = FIRST_MESH; slot < m_MeshMark; ++slot) {
        strObject& object = m_hObjects[slot];
        if (object.bActive && StrCmpNoCase(object.szFileName, fileName) == 0)
            return &object;
    }
    const vm::Float3 hidden{0.0f, -99.0f, 0.0f};
    HOBJECT object = AddObjectFromFile(OBJECT_MESH, fileName, 0, OBJFLAGS2_FILE_MESH, &hidden, nullptr, nullptr);
    if (!object)
        return nullptr;
    FinalizeObject(object);
    return object;
}
