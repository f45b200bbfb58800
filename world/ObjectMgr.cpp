// The repeated-object manager: construction, the wildcards of
// "scripts\multiple_objects.txt", the placement file and clearing.
#include "world/ObjectMgr.h"

#include "core/app/Globals.h"
#include "core/base/FileDamage.h"
#include "core/base/FileUtil.h"
#include "core/base/LittleEndian.h"
#include "core/base/Log.h"
#include "core/base/SaveStream.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "core/engine/Engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Builds the wildcard table once, in the constructor, and then fills the definition table anew for
// each world. LoadOm empties the table, reads the whole placement file into memory and hands it to
// ReadOmImage, which checks the image before copying records and lets the first matching wildcard
// override a kind's distance and billboard settings. The wildcards must therefore be in place
// before a world is loaded. Each definition owns its instance array, while the engine objects
// those instances point to belong to the engine, so Clear deletes the objects before it frees the
// arrays.
constexpr const char* WILDCARD_FILE = "scripts\\multiple_objects.txt";
constexpr int WILDCARD_LINE_CHARS = 256;
constexpr size_t OM_COUNT_BYTES = 4;

// Offsets in a definition record.
constexpr size_t DEF_FLAG = 255;
// The 255-byte name is followed by the flag byte at 255. Bytes 256 to 259, and those from 268 to
// the record's end at 280, are not read.
constexpr size_t DEF_COUNT = 260;
constexpr size_t DEF_DISTANCE = 264;
// Offsets in an instance record.
constexpr size_t INST_NAME = 4;
// The 64-byte name fills bytes 4 to 67, so the position starts at 68. Bytes 80 to 159 are skipped,
// and the three axes then lie 12 bytes apart.
constexpr size_t INST_POSITION = 68;
constexpr size_t INST_FORWARD = 160;
constexpr size_t INST_SIDE = 172;
constexpr size_t INST_UP = 184;
constexpr size_t INST_FLAGS = 208;
constexpr size_t INST_FLAGS2 = 212;
constexpr size_t INST_TREE = 216;

// These are fragments, not whole file names: InstantiateBuilding looks for each one inside a
// definition's name, so one entry can select several kinds.
const char* const KEPT_BUILDINGS[] = {"buildings\\sheep_barn_up", "buildings\\shed", "buildings\\silo_bas",
                                      "buildings\\ensilag", "buildings\\gas_statio", "buildings\\car_service_home_u"};

// Reads 12 bytes without a bounds check. The caller must already know that the record lies inside
// the image.
vm::Float3 GetVector(const uint8_t* p)
{
    return vm::Float3{GetFloat(p), GetFloat(p + 4), GetFloat(p + 8)};
}

void LogRefused(const char* why, const char* fileName)
{
    char line[400];
    std::snprintf(line, sizeof(line), "Placement file refused (%s): %s", why, fileName);
    LogLine(line);
}

} // namespace

// The trailing parentheses zero both arrays. Every definition slot gets a null instance pointer,
// so that Clear and the destructor can walk the whole table before any world is loaded. The
// wildcards are read last, because the memset before them would wipe the entries.
ObjectMgr::ObjectMgr()
    : m_pVertices(new strOMVertex[OBJECTMGR_BILLBOARD_ROOM * OM_BILLBOARD_VERTICES]()),
      m_pIndices(new uint32_t[OBJECTMGR_BILLBOARD_ROOM * OM_BILLBOARD_INDICES]())
{
    std::memset(m_Defs, 0, sizeof(m_Defs));
    for (int i = 0; i < MAX_OBJECTMGR_DEFS; ++i) {
        ClearDefinition(i);
        m_AtlasRect[i] = vm::Float4{0.0f, 0.0f, 0.0f, 0.0f};
        m_BoxMin[i] = m_BoxMax[i] = vm::Float3{0.0f, 0.0f, 0.0f};
    }
    std::memset(m_Wildcards, 0, sizeof(m_Wildcards));
    ReadWildcards();
}

ObjectMgr::~ObjectMgr()
{
    // The engine objects belong to the engine; only the arrays are ours.
    for (ObjectDef& def : m_Defs)
        delete[] def.pInstances;
}

// Drops the instance pointer without freeing it, so it suits only a slot that owns no array, as in
// the constructor.
void ObjectMgr::ClearDefinition(int index)
{
    ObjectDef& def = m_Defs[index];
    def.szName[0] = 0;
    def.bFlag = 0;
    def.pInstances = nullptr;
    def.dwCount = 0;
    def.fVisibleDistance = OBJECTMGR_DEFAULT_DISTANCE;
    def.bBillboard = 0;
}

// A line holds a pattern, a visible distance, a billboard switch and four atlas corners, in that
// order. Entries are appended at m_iNumWildcards in file order, which later decides which pattern
// wins.
void ObjectMgr::ReadWildcards()
{
    CScriptFile file;
    if (!file.Open(WILDCARD_FILE))
        return;
    // The game's globals are built before the text manager: while they are
    // being built there are no keys to expand.
    const bool keys = GlobalsConstructed();
    CFileDamage damage(WILDCARD_FILE);
    char line[WILDCARD_LINE_CHARS + 1];
    for (;;) {
        // The two readers signal the end differently: ReadNextLine by its result, while the reader
        // without keys needs AtEnd tested before each call.
        if (keys) {
            if (!file.ReadNextLine(line, WILDCARD_LINE_CHARS))
                break;
        } else {
            if (file.AtEnd())
                break;
            file.ReadLineNoKeys(line, WILDCARD_LINE_CHARS);
        }
        const char* first = GetToken(line, 0);
        if (!first[0] || std::strcmp(first, "//") == 0)
            continue;
        // Tested after blank and comment lines are skipped, so such lines behind a full table do
        // not count as wildcards left out.
        if (m_iNumWildcards >= MAX_OBJECTMGR_WILDCARDS) {
            LogLine("MAX_OBJECTMGR_WILDCARDS exceeded!");
            damage.Note("lines past the 512th wildcard left out");
            break;
        }
        strObjectWildcard& w = m_Wildcards[m_iNumWildcards];
        std::memset(&w, 0, sizeof(w));
        std::snprintf(w.szName, sizeof(w.szName), "%s", first);
        if (std::strlen(first) >= sizeof(w.szName))
            damage.Note("name patterns cut to their field");
        w.fVisibleDistance = static_cast<float>(std::strtod(GetToken(line, 1), nullptr));
        // strtod gives 0 for text that is not a number, so a missing column, a 0 and a 0.5 all
        // become 100.
        if (w.fVisibleDistance < 1.0f) {
            w.fVisibleDistance = OBJECTMGR_DEFAULT_DISTANCE;
            damage.Note("visible distances missing or below 1, 100 used");
        }
        w.bBillboard = std::strtol(GetToken(line, 2), nullptr, 10) != 0 ? 1 : 0;
        if (w.bBillboard) {
            // Either all four corners or none (the default cell): a part of
            // them is a line cut short.
            int corners = 0;
            for (int t = 3; t <= 6; ++t)
                corners += GetToken(line, t)[0] ? 1 : 0;
            if (corners != 0 && corners != 4)
                damage.Note("billboard cells with a corner missing");
            w.uLeft = static_cast<float>(std::strtod(GetToken(line, 3), nullptr));
            w.vTop = static_cast<float>(std::strtod(GetToken(line, 4), nullptr));
            w.uRight = static_cast<float>(std::strtod(GetToken(line, 5), nullptr));
            w.vBottom = static_cast<float>(std::strtod(GetToken(line, 6), nullptr));
            // Four zeros select the default cell, a quarter of the atlas each way from the corner
            // at 0, 0. Corners written as explicit zeros end here too.
            if (w.uLeft == 0.0f && w.vTop == 0.0f && w.uRight == 0.0f && w.vBottom == 0.0f) {
                w.uRight = 0.25f;
                w.vBottom = 0.25f;
            }
        }
        ++m_iNumWildcards;
    }
    damage.CheckEnd(file);
}

// The search runs in table order, so a specific pattern has to stand before a general one: with
// "tree" listed ahead of "tree_big", a name containing "tree_big" gets the "tree" entry. The
// result points into m_Wildcards and is not the caller's to free.
const strObjectWildcard* ObjectMgr::MatchWildcard(const char* name) const
{
    if (!name || !name[0] || m_iNumWildcards <= 0)
        return nullptr;
    char lowerName[OBJECTDEF_NAME_CHARS + 1];
    std::snprintf(lowerName, sizeof(lowerName), "%s", name);
    ToLowerString(lowerName);
    for (int i = 0; i < m_iNumWildcards; ++i) {
        // The pattern is lowered in a copy, which leaves the table's text as the file wrote it.
        char pattern[OBJECTMGR_WILDCARD_CHARS];
        std::snprintf(pattern, sizeof(pattern), "%s", m_Wildcards[i].szName);
        // An empty pattern would occur in every name: it matches nothing.
        if (!pattern[0])
            continue;
        ToLowerString(pattern);
        if (std::strstr(lowerName, pattern))
            return &m_Wildcards[i];
    }
    return nullptr;
}

// An empty name returns before Clear and leaves the current definitions alone. With a name given,
// a failed read leaves the table empty.
void ObjectMgr::LoadOm(const char* worldFileName)
{
    if (!worldFileName || !worldFileName[0])
        return;
    // This has to come first: ReadOmImage overwrites the instance pointers without freeing what
    // they held.
    Clear();
    char path[300];
    std::snprintf(path, sizeof(path), "%s.om", worldFileName);
    std::vector<uint8_t> bytes;
    const EFileRead read = ReadWholeFile(path, MAX_OM_FILE_BYTES, &bytes);
    if (read == EFileRead::NotFound || read == EFileRead::AccessDenied || read == EFileRead::OpenFailed) {
        LogStr2("Nie moge otworzyc pliku do odczytu: ", path);
        return;
    }
    if (read != EFileRead::Ok) {
        LogRefused(FileReadFailureText(read), path);
        return;
    }
    if (!ReadOmImage(bytes.data(), bytes.size(), path))
        return;
    // Runs once the table is filled, since InstantiateBuilding searches the definitions up to
    // m_iNumDefs.
    for (const char* building : KEPT_BUILDINGS)
        InstantiateBuilding(building);
}

// The image is a 4-byte count, then for each definition a 280-byte record followed directly by its
// 252-byte instance records. One definition with two instances takes 4 + 280 + 504 = 788 bytes.
// Bytes after the last record are ignored.
bool ObjectMgr::ReadOmImage(const uint8_t* data, size_t size, const char* fileName)
{
    // The whole file is checked before anything is taken: a count over the
    // table or a block running past the end refuses the file, and the world
    // has no repeated objects, as with a missing file.
    if (!data || size < OM_COUNT_BYTES) {
        LogRefused("short file", fileName);
        return false;
    }
    const uint32_t count = GetU32(data);
    SaveBytesRead += static_cast<uint32_t>(OM_COUNT_BYTES);
    if (count > static_cast<uint32_t>(MAX_OBJECTMGR_DEFS)) {
        LogRefused("more than 512 definitions", fileName);
        return false;
    }
    size_t offset = OM_COUNT_BYTES;
    for (uint32_t d = 0; d < count; ++d) {
        // The offset never passes size, because every step forward is checked first, so this
        // unsigned subtraction cannot wrap.
        if (size - offset < OM_DEF_RECORD_BYTES) {
            LogRefused("short file", fileName);
            return false;
        }
        const uint64_t instances = GetU32(data + offset + DEF_COUNT);
        offset += OM_DEF_RECORD_BYTES;
        // Dividing the bytes left avoids multiplying an unchecked count, which could overflow.
        // With 504 bytes left, two instances fit and a count of 3 is refused.
        if (instances > (size - offset) / OM_INSTANCE_RECORD_BYTES) {
            LogRefused("short file", fileName);
            return false;
        }
        offset += static_cast<size_t>(instances) * OM_INSTANCE_RECORD_BYTES;
    }

    // The second walk takes the same steps as the first, so its reads need no further checks.
    offset = OM_COUNT_BYTES;
    for (uint32_t d = 0; d < count; ++d) {
        ObjectDef& def = m_Defs[d];
        const uint8_t* rec = data + offset;
        std::memcpy(def.szName, rec, OBJECTDEF_NAME_CHARS);
        def.szName[OBJECTDEF_NAME_CHARS - 1] = 0;   // the file's name may lack its terminator
        def.bFlag = rec[DEF_FLAG];
        def.dwCount = GetU32(rec + DEF_COUNT);
        def.fVisibleDistance = GetFloat(rec + DEF_DISTANCE);
        def.bBillboard = 0;
        offset += OM_DEF_RECORD_BYTES;

        def.pInstances = def.dwCount ? new strObjectInstance[def.dwCount]() : nullptr;
        for (uint32_t i = 0; i < def.dwCount; ++i) {
            strObjectInstance& inst = def.pInstances[i];
            const uint8_t* p = data + offset;
            std::memcpy(inst.szName, p + INST_NAME, OBJECT_INSTANCE_NAME_CHARS);
            inst.szName[OBJECT_INSTANCE_NAME_CHARS - 1] = 0;
            inst.vPosition = GetVector(p + INST_POSITION);
            inst.vForward = GetVector(p + INST_FORWARD);
            inst.vSide = GetVector(p + INST_SIDE);
            inst.vUp = GetVector(p + INST_UP);
            inst.vScale = vm::Float3{1.0f, 1.0f, 1.0f};   // the file's scale is not used
            inst.dwFlags = GetU32(p + INST_FLAGS);
            inst.dwFlags2 = GetU32(p + INST_FLAGS2);
            inst.bTree = p[INST_TREE];
            inst.hObject = nullptr;
            offset += OM_INSTANCE_RECORD_BYTES;
        }

        // A match replaces the file's distance and clears the flag, so CreateInstanceObject leaves
        // the instance flags as stored. Without a match the file's distance stands and the kind
        // has no billboards.
        if (const strObjectWildcard* w = MatchWildcard(def.szName)) {
            def.bBillboard = w->bBillboard;
            def.fVisibleDistance = w->fVisibleDistance;
            def.bFlag = 0;
            if (def.bBillboard)
                m_AtlasRect[d] = vm::Float4{w->uLeft, w->vTop, w->uRight, w->vBottom};
        }
        m_bRebuildVB = 1;
    }
    m_iNumDefs = static_cast<int32_t>(count);
    return true;
}

// Walks all 512 slots; an unused one has a count of 0 and a null array. Objects marked bKeep are
// deleted here as well, since that mark only holds them back in Update.
void ObjectMgr::Clear()
{
    m_bDeleting = 1;
    for (int d = 0; d < MAX_OBJECTMGR_DEFS; ++d) {
        ObjectDef& def = m_Defs[d];
        def.szName[0] = 0;
        for (uint32_t i = 0; i < def.dwCount; ++i) {
            strObjectInstance& inst = def.pInstances[i];
            if (inst.hObject) {
                Engine.DeleteObject(inst.hObject);
                inst.hObject = nullptr;
            }
        }
        delete[] def.pInstances;
        def.pInstances = nullptr;
        def.dwCount = 0;
    }
    m_iNumDefs = 0;
    m_bDeleting = 0;
}

// With the billboard count at 0, RenderBillboards returns without drawing.
void ObjectMgr::ClearCounters()
{
    m_dwNumBillboards = 0;
    m_dwNumIndices = 0;
}
